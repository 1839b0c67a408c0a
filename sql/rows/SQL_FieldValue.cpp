/*
 * Turns a Variant into a tagged cell and back. Set picks the union member by the Variant's type
 * code and records it in FKind, while FType keeps the exact code so that Get can rebuild the same
 * kind of Variant from shared storage. FKind says what the cell owns, so Free must run before
 * another member of the union is written, and FKind must match the member afterwards.
 */
#include "sql/rows/SQL_FieldValue.h"

#include <limits>

namespace bcv {

namespace {

using TTextData = QTypedArrayData<char16_t>;

// Finds the first character from the block's header alone, since the cell keeps no character
// pointer. This holds only for texts that start at the beginning of their block, which SetText
// ensures.
char16_t *TextStart(QArrayData *AData)
{
    return TTextData::dataStart(AData, alignof(TTextData::AlignmentDummy));
}

} // namespace

// Leaves FType alone; callers that go on to store a value set it themselves.
void TSQL_FieldValue::Free() noexcept
{
    switch (FKind) {
    case kText:
        if (FText) {
            // Adopt the reference this cell holds; the pointer gives it back as it goes.
            QStringPrivate release(static_cast<TTextData *>(FText), TextStart(FText), FTextSize);
        }
        break;
    case kBytes:
        delete FBytes;
        break;
    case kOther:
        delete FOther;
        break;
    default:
        break;
    }
    FKind = kNone;
    FTextSize = 0;
    FInt = 0;
}

void TSQL_FieldValue::SetText(const QString &AText)
{
    QString text = AText;
    if (text.size() > 0) {
        QStringPrivate &data = text.data_ptr();
        // Raw or offset characters (literals, texts cut at the front) and texts past 2^31 - 1 characters
        // are not a block this cell can refer to by its start: copy them into one.
        if (!data.d_ptr() || data.freeSpaceAtBegin() != 0 || text.size() > std::numeric_limits<qint32>::max()) {
            // FTextSize has 32 bits, so a longer text is kept as a whole Variant; HoldsText is
            // then false and Get returns that Variant.
            if (text.size() > std::numeric_limits<qint32>::max()) {
                Variant *other = new Variant(AText);
                Free();
                FOther = other;
                FKind = kOther;
                return;
            }
            // Building from pointer and length makes a deep copy, which has its own block with the
            // characters at its start.
            text = QString(text.constData(), text.size());
        }
    }
    QArrayData *block = nullptr;
    // Null gives -1 and empty gives 0; neither has a block, so the size alone tells them apart.
    qint32 size = text.isNull() ? -1 : qint32(text.size());
    if (size > 0) {
        block = text.data_ptr().d_ptr();
        // The cell's own reference, as the local text gives its one up on return.
        block->ref();
    }
    Free();
    FText = block;
    FTextSize = size;
    FKind = kText;
}

QString TSQL_FieldValue::Text() const
{
    if (FKind != kText)
        return QString();
    if (!FText)
        return FTextSize < 0 ? QString() : QStringLiteral("");
    // QStringPrivate adopts a reference without adding one, so the count is raised first;
    // otherwise the returned string would release the cell's reference.
    FText->ref();
    return QString(QStringPrivate(static_cast<TTextData *>(FText), TextStart(FText), FTextSize));
}

// Does not copy FModified; the callers do that.
void TSQL_FieldValue::CopyValue(const TSQL_FieldValue &AOther)
{
    switch (AOther.FKind) {
    case kText:
        if (AOther.FText)
            AOther.FText->ref();
        Free();
        FText = AOther.FText;
        FTextSize = AOther.FTextSize;
        break;
    case kBytes:
        if (FKind == kBytes) {
            *FBytes = *AOther.FBytes;
        } else {
            // Allocated before Free, so that a failed allocation leaves the old value in place.
            QByteArray *bytes = new QByteArray(*AOther.FBytes);
            Free();
            FBytes = bytes;
        }
        break;
    case kOther: {
        Variant *other = new Variant(*AOther.FOther);
        Free();
        FOther = other;
        break;
    }
    default:
        Free();
        // Carries doubles too: FInt covers the same eight bytes as FDouble.
        FInt = AOther.FInt;
        break;
    }
    FKind = AOther.FKind;
    FType = AOther.FType;
}

// FKind selects the union member and FType the kind of Variant: FInt 1 comes back as True under
// varBoolean, but as the integer 1 under varInteger.
Variant TSQL_FieldValue::Get() const
{
    switch (FKind) {
    case kInteger:
        if (FType == varBoolean)
            return Variant(FInt != 0);
        if (FType == varCurrency)
            return Variant(Currency::FromRaw(FInt));
        return Variant::FromInteger(FType, FInt);
    case kDouble:
        if (FType == varDate)
            return Variant::FromDateTime(FDouble);
        if (FType == varSingle)
            return Variant::FromSingle(float(FDouble));
        return Variant(FDouble);
    case kText:
        return FType == varOleStr ? Variant::FromOleStr(Text()) : Variant(Text());
    case kBytes:
        return FType == varString ? Variant::FromAnsiString(*FBytes) : Variant(*FBytes);
    case kOther:
        return *FOther;
    default:
        // Null and empty both have kNone; only FType separates them.
        return FType == varNull ? Variant::Null() : Variant();
    }
}

void TSQL_FieldValue::Set(const Variant &AValue)
{
    const quint16 type = AValue.VarType();
    switch (type) {
    case varEmpty:
    case varNull:
        Free();
        break;
    case varBoolean:
        Free();
        FInt = AValue.ToBool() ? 1 : 0;
        FKind = kInteger;
        break;
    case varCurrency:
        Free();
        // The raw integer goes in unscaled and comes back through FromRaw, so no rounding happens.
        FInt = AValue.ToCurrency().Raw;
        FKind = kInteger;
        break;
    case varSmallint:
    case varInteger:
    case varShortInt:
    case varByte:
    case varWord:
    case varLongWord:
    case varInt64:
        Free();
        FInt = AValue.ToInt64();
        FKind = kInteger;
        break;
    case varSingle:
    case varDouble:
        Free();
        FDouble = AValue.ToDouble();
        FKind = kDouble;
        break;
    case varDate:
        Free();
        FDouble = AValue.ToDateTime();
        FKind = kDouble;
        break;
    case varOleStr:
    case varUString:
        SetText(AValue.ToString());
        break;
    case varString:
    case varByteArray:
        // A cell that already holds bytes keeps its QByteArray object and only takes the new
        // contents.
        if (FKind == kBytes) {
            *FBytes = AValue.ToByteArray();
        } else {
            QByteArray *bytes = new QByteArray(AValue.ToByteArray());
            Free();
            FBytes = bytes;
            FKind = kBytes;
        }
        break;
    // Types without a form of their own are kept as a complete Variant on the heap.
    default: {
        Variant *other = new Variant(AValue);
        Free();
        FOther = other;
        FKind = kOther;
        break;
    }
    }
    FType = type;
}

} // namespace bcv
