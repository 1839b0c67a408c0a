#include "sql/rows/SQL_FieldValue.h"

namespace bcv {

void TSQL_FieldValue::Free() noexcept
{
    switch (FKind) {
    case kText:
        delete FText;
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
    FInt = 0;
}

void TSQL_FieldValue::CopyValue(const TSQL_FieldValue &AOther)
{
    switch (AOther.FKind) {
    case kText:
        if (FKind == kText) {
            *FText = *AOther.FText;
        } else {
            QString *text = new QString(*AOther.FText);
            Free();
            FText = text;
        }
        break;
    case kBytes:
        if (FKind == kBytes) {
            *FBytes = *AOther.FBytes;
        } else {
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
        FInt = AOther.FInt;
        break;
    }
    FKind = AOther.FKind;
    FType = AOther.FType;
}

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
        return FType == varOleStr ? Variant::FromOleStr(*FText) : Variant(*FText);
    case kBytes:
        return FType == varString ? Variant::FromAnsiString(*FBytes) : Variant(*FBytes);
    case kOther:
        return *FOther;
    default:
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
        if (FKind == kText) {
            *FText = AValue.ToString();
        } else {
            QString *text = new QString(AValue.ToString());
            Free();
            FText = text;
            FKind = kText;
        }
        break;
    case varString:
    case varByteArray:
        if (FKind == kBytes) {
            *FBytes = AValue.ToByteArray();
        } else {
            QByteArray *bytes = new QByteArray(AValue.ToByteArray());
            Free();
            FBytes = bytes;
            FKind = kBytes;
        }
        break;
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
