// The value of one field as a row stores it: 16 bytes with the Variant's type code and the modified
// mark; numbers inline, texts as a reference to their (implicitly shared) character data, byte arrays in
// their own storage.
#pragma once

#include "foundation/core/Variant.h"

namespace bcv {

/// One thread at a time. Get gives back a Variant equal to the one Set stored (type code included).
class TSQL_FieldValue
{
public:
    TSQL_FieldValue() : FInt(0) { }
    explicit TSQL_FieldValue(const Variant &AValue, bool AModified = true) : FModified(AModified), FInt(0)
    {
        Set(AValue);
    }
    TSQL_FieldValue(const TSQL_FieldValue &AOther) : FModified(AOther.FModified), FInt(0) { CopyValue(AOther); }
    TSQL_FieldValue(TSQL_FieldValue &&AOther) noexcept
        : FType(AOther.FType),
          FKind(AOther.FKind),
          FModified(AOther.FModified),
          FTextSize(AOther.FTextSize),
          FInt(AOther.FInt)
    {
        AOther.FKind = kNone;
        AOther.FType = varNull;
    }
    TSQL_FieldValue &operator=(const TSQL_FieldValue &AOther)
    {
        if (this != &AOther) {
            CopyValue(AOther);
            FModified = AOther.FModified;
        }
        return *this;
    }
    TSQL_FieldValue &operator=(TSQL_FieldValue &&AOther) noexcept
    {
        if (this != &AOther) {
            Free();
            FType = AOther.FType;
            FKind = AOther.FKind;
            FModified = AOther.FModified;
            FTextSize = AOther.FTextSize;
            FInt = AOther.FInt;
            AOther.FKind = kNone;
            AOther.FType = varNull;
        }
        return *this;
    }
    ~TSQL_FieldValue() { Free(); }

    Variant Get() const;
    /// Stores the value; the modified mark is left as it is.
    void Set(const Variant &AValue);

    quint16 VarType() const { return FType; }
    bool IsNull() const { return FType == varNull; }
    /// The integer of an integer type (not Boolean or currency).
    bool HoldsInteger() const { return FKind == kInteger && FType != varBoolean && FType != varCurrency; }
    qint64 Integer() const { return FInt; }
    /// Whether the value is a UTF-16 text; Text() then gives it (sharing its characters).
    bool HoldsText() const { return FKind == kText; }
    QString Text() const;

    bool Modified() const { return FModified; }
    void SetModified(bool AModified) { FModified = AModified; }

private:
    enum : quint8 { kNone, kInteger, kDouble, kText, kBytes, kOther };

    void Free() noexcept;
    void CopyValue(const TSQL_FieldValue &AOther);
    /// Holds the text's characters (a reference, or a copy when they are not a heap block of their own).
    void SetText(const QString &AText);

    quint16 FType = varNull;
    quint8 FKind = kNone;
    bool FModified = true;
    // A text's length; -1 for the null text. Its characters start at the beginning of FText's block.
    qint32 FTextSize = 0;
    union {
        qint64 FInt;
        double FDouble;
        QArrayData *FText; // null for an empty text
        QByteArray *FBytes;
        Variant *FOther;
    };
};

static_assert(sizeof(TSQL_FieldValue) == 16);

} // namespace bcv
