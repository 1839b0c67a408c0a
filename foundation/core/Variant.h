// The self-typed value of rows, parameters and settings: the automation variant's type codes
// (Empty and Null apart), because stored variant streams carry those codes.
#pragma once

#include "foundation/core/Currency.h"
#include "foundation/core/DateTime.h"
#include "foundation/core/Exception.h"

#include <QByteArray>
#include <QString>
#include <variant>

namespace bcv {

/// Type codes of a Variant, as written into variant streams.
enum TVarType : quint16 {
    varEmpty = 0,
    varNull = 1,
    varSmallint = 2, ///< signed 16-bit
    varInteger = 3, ///< signed 32-bit
    varSingle = 4, ///< 32-bit float
    varDouble = 5,
    varCurrency = 6,
    varDate = 7, ///< TDateTime
    varOleStr = 8, ///< UTF-16 text (automation form)
    varBoolean = 11,
    varShortInt = 16, ///< signed 8-bit
    varByte = 17, ///< unsigned 8-bit
    varWord = 18, ///< unsigned 16-bit
    varLongWord = 19, ///< unsigned 32-bit
    varInt64 = 20,
    varString = 256, ///< 8-bit text in the system code page
    varUString = 258, ///< UTF-16 text
    varTypeMask = 0x0FFF,
    varArray = 0x2000,
    varByRef = 0x4000,
};

/// The type word of a byte array: an array of unsigned 8-bit elements with low bound 0.
inline constexpr quint16 varByteArray = varArray | varByte;

/// Raised when a variant cannot be read as the type asked for.
class EVariantTypeCastError : public Exception
{
public:
    using Exception::Exception;
};

/// A typed value or Empty or Null. A value type: copies are independent; any thread, one at a time.
/// Texts and byte arrays share their storage implicitly (Qt's copy-on-write).
class Variant
{
public:
    Variant() = default; ///< Empty
    Variant(bool value) : FType(varBoolean), FValue(qint64(value ? 1 : 0)) { }
    Variant(qint32 value) : FType(varInteger), FValue(qint64(value)) { }
    Variant(qint64 value) : FType(varInt64), FValue(value) { }
    Variant(double value) : FType(varDouble), FValue(value) { }
    Variant(Currency value) : FType(varCurrency), FValue(value.Raw) { }
    Variant(const QString &value) : FType(varUString), FValue(value) { }
    Variant(const char *) = delete; // say QStringLiteral or QByteArray
    /// A byte array (type word 0x2011).
    Variant(const QByteArray &value) : FType(varByteArray), FValue(value) { }

    static Variant Null()
    {
        Variant v;
        v.FType = varNull;
        return v;
    }
    static Variant FromDateTime(TDateTime value);
    /// An integer of the given integer type code (2, 3, 16 to 20), range-checked against it.
    static Variant FromInteger(quint16 type, qint64 value);
    static Variant FromSingle(float value);
    /// 8-bit text in the system code page (varString).
    static Variant FromAnsiString(const QByteArray &value);
    /// UTF-16 text in the automation form (varOleStr).
    static Variant FromOleStr(const QString &value);

    quint16 VarType() const { return FType; }
    bool IsEmpty() const { return FType == varEmpty; }
    bool IsNull() const { return FType == varNull; }
    bool IsEmptyOrNull() const { return FType <= varNull; }
    bool IsByteArray() const { return FType == varByteArray; }
    bool IsText() const { return FType == varOleStr || FType == varUString || FType == varString; }
    bool IsInteger() const;
    bool IsFloat() const { return FType == varSingle || FType == varDouble; }
    bool IsNumeric() const { return IsInteger() || IsFloat() || FType == varCurrency; }

    /// Conversions in the manner of the automation variant: numbers convert among themselves and
    /// from texts in the invariant form; Empty reads as 0, "" or false. Null and values that do not
    /// convert raise EVariantTypeCastError ("Could not convert variant of type (Null) into type (Int64)").
    qint64 ToInt64() const;
    qint32 ToInt32() const;
    double ToDouble() const;
    bool ToBool() const;
    Currency ToCurrency() const;
    TDateTime ToDateTime() const;
    /// Text form: numbers in the invariant form, dates as "yyyy-MM-dd" or "yyyy-MM-dd hh:mm:ss",
    /// booleans as "True"/"False", Empty as "". Null raises. Byte arrays raise.
    QString ToString() const;
    /// The text of a UTF-16 text (varUString, varOleStr) without copying it; null for every other type.
    const QString *TextIfUnicode() const { return std::get_if<QString>(&FValue); }
    /// The bytes of a byte array or an 8-bit text; Null raises.
    QByteArray ToByteArray() const;

    /// Same type code and same value. Null equals Null, Empty equals Empty.
    bool operator==(const Variant &other) const;
    bool operator!=(const Variant &other) const { return !(*this == other); }

    /// The name of a type code as messages write it ("Int64", "OleStr", "Array Byte" …).
    static QString TypeName(quint16 type);

private:
    [[noreturn]] void CastError(quint16 target) const;

    quint16 FType = varEmpty;
    // Integers, booleans and currency (raw) as qint64; floats and dates as double; texts as QString;
    // byte arrays and 8-bit texts as QByteArray.
    std::variant<std::monostate, qint64, double, QString, QByteArray> FValue;
};

} // namespace bcv
