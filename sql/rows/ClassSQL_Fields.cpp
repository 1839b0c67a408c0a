#include "sql/rows/ClassSQL_Fields.h"

#include "sql/driver/SQL_Core.h"

#include "foundation/files/StdFileRoutines.h"
#include "foundation/files/StreamIo.h"
#include "foundation/text/Format.h"
#include "foundation/text/TextRoutines.h"
#include "sql/driver/ValueTexts.h"
#include "sql/rows/RowModelStream.h"

#include <cmath>
#include <cstdlib>
#include <limits>

namespace bcv {

namespace {

constexpr const char *kGetValueByName = "GetValueByName";
constexpr const char *kSetValueByName = "SetValueByName";

// Reading a text, "False" and "0" compare equal to False as the variant comparison converts them;
// a value that reads as no Boolean at all is not False.
bool VariantEqualsFalse(const Variant &AValue)
{
    try {
        return !AValue.ToBool();
    } catch (const EVariantTypeCastError &) {
        return false;
    }
}

qint64 IdOrZero(const Variant &AValue)
{
    return AValue.IsNull() ? 0 : AValue.ToInt64();
}

qint32 IntegerOrZero(const Variant &AValue)
{
    return AValue.IsNull() ? 0 : AValue.ToInt32();
}

double DoubleOrZero(const Variant &AValue)
{
    return AValue.IsNull() ? 0 : AValue.ToDouble();
}

TDateTime DateTimeOrZero(const Variant &AValue)
{
    return AValue.IsNull() ? 0 : AValue.ToDateTime();
}

bool BoolOr(const Variant &AValue, bool ANullValue)
{
    return AValue.IsNull() ? ANullValue : !VariantEqualsFalse(AValue);
}

QString YesNo(const Variant &AValue)
{
    return BoolOr(AValue, false) ? QStringLiteral("Yes") : QStringLiteral("No");
}

QString StringOf(const Variant &AValue)
{
    return AValue.IsNull() ? QString() : AValue.ToString();
}

TGUID GuidOf(const TSQL_Field &AField, const char *AOperation)
{
    if (AField.DataType != ftGuid)
        throw Exception(QStringLiteral("Parameter type is not GUID in TSQL_Fields.") + QLatin1String(AOperation));
    TGUID guid;
    VariantToGuid(AField.Value, guid);
    return guid;
}

QString DateAsIso8601(const Variant &AValue)
{
    const TDateTime value = DateTimeOrZero(AValue);
    return value == 0 ? QString() : DateToYmdText(false, value);
}

QString DateString(const Variant &AValue)
{
    const TDateTime day = std::floor(DateTimeOrZero(AValue));
    return day == 0 ? QString() : DateToYmdText(false, day);
}

Variant NullOrId(qint64 AValue)
{
    return AValue == 0 ? Variant::Null() : Variant(AValue);
}

Variant NullOrInteger(qint32 AValue)
{
    return AValue == 0 ? Variant::Null() : Variant(AValue);
}

Variant NullOrDouble(double AValue)
{
    return AValue == 0 ? Variant::Null() : Variant(AValue);
}

Variant NullOrDateTime(TDateTime AValue)
{
    return AValue == 0 ? Variant::Null() : Variant::FromDateTime(AValue);
}

Variant NullOrText(const QString &AValue)
{
    const QString text = Trim(AValue);
    return text.isEmpty() ? Variant::Null() : Variant(text);
}

Variant GuidVariant(const TGUID &AValue)
{
    Variant value;
    GuidToVariant(AValue, value);
    return value;
}

void Store(TSQL_Field &AField, const Variant &AValue)
{
    AField.Value = AValue;
    AField.Modified = true;
}

[[noreturn]] void RaiseFieldNotFound(const QString &AName)
{
    throw Exception(QStringLiteral("Field \"%1\" not found").arg(AName));
}

} // namespace

TSQL_Fields::TSQL_Fields(int AInitialCapacity) : FFields(AInitialCapacity, false) { }

TSQL_Fields::~TSQL_Fields() = default;

// ---- Bookkeeping --------------------------------------------------------------------------------

void TSQL_Fields::ClearFields()
{
    FFields.Clear();
    FIdentityName.clear();
    FIdentityIndex = -1;
    FDeletedName.clear();
    FDeletedIndex = -1;
}

void TSQL_Fields::CopyFrom(const TSQL_Fields &ASQL_Fields)
{
    if (&ASQL_Fields == this)
        return;
    FFields.Clear();
    for (int i = 0; i < ASQL_Fields.GetFieldCount(); ++i) {
        const TSQL_Field *field = ASQL_Fields.GetField(i);
        FFields.Add(field->Name, *field);
    }
    FIdentityName = ASQL_Fields.FIdentityName;
    FIdentityIndex = ASQL_Fields.FIdentityIndex;
    FDeletedName = ASQL_Fields.FDeletedName;
    FDeletedIndex = ASQL_Fields.FDeletedIndex;
}

int TSQL_Fields::GetIndexByName(const QString &AName) const
{
    const qsizetype index = FFields.GetIndexByKey(AName, false);
    if (index < 0)
        RaiseFieldNotFound(AName);
    return int(index);
}

TFieldType TSQL_Fields::GetFieldTypeByName(const QString &AName) const
{
    return FieldByName(AName, "GetFieldTypeByName").DataType;
}

QStringList TSQL_Fields::GetFieldNames(const QStringList &AExceptFieldNames) const
{
    QStringList names;
    names.reserve(GetFieldCount());
    for (int i = 0; i < GetFieldCount(); ++i) {
        const QString &name = GetField(i)->Name;
        if (!AExceptFieldNames.contains(name))
            names << name;
    }
    return names;
}

const TSQL_Field &TSQL_Fields::FieldByName(const QString &AName, const char *AOperation) const
{
    return const_cast<TSQL_Fields *>(this)->FieldByName(AName, AOperation);
}

TSQL_Field &TSQL_Fields::FieldByName(const QString &AName, const char *AOperation)
{
    if (PSQL_Field field = FFields.GetValueByKeyOrNIL(AName))
        return *field;
    throw Exception(
        QStringLiteral("Field name not found in TSQL_Fields.%1: \"%2\"").arg(QLatin1String(AOperation), AName));
}

TSQL_Field &TSQL_Fields::FieldOrNotFound(const QString &AName)
{
    if (PSQL_Field field = FFields.GetValueByKeyOrNIL(AName))
        return *field;
    RaiseFieldNotFound(AName);
}

const TSQL_Field *TSQL_Fields::IdentityField() const
{
    if (FIdentityIndex >= 0)
        return GetField(FIdentityIndex);
    return FIdentityName.isEmpty() ? nullptr : GetField(FIdentityName);
}

const TSQL_Field *TSQL_Fields::DeletedField() const
{
    if (FDeletedIndex >= 0)
        return GetField(FDeletedIndex);
    return FDeletedName.isEmpty() ? nullptr : GetField(FDeletedName);
}

// ---- Declaring fields ---------------------------------------------------------------------------

PSQL_Field TSQL_Fields::DeclareField(const QString &AFieldName, TFieldType ADataType, const Variant &AFieldValue,
    bool ASelectable, bool AUpdateable, const char *AOperation)
{
    PSQL_Field field = FFields.TryAppend(AFieldName);
    if (!field)
        throw Exception(Format(QStringLiteral("Cannot add field \"%s\" in TSQL_Fields.%s: this field already exists"),
            {AFieldName, AOperation}));
    field->Name = AFieldName;
    field->DataType = ADataType;
    field->Value = AFieldValue;
    field->Modified = true;
    field->Selectable = ASelectable;
    field->Updateable = AUpdateable;
    return field;
}

void TSQL_Fields::CheckIndexVariable(int ANewIndex, int &AIndex, const QString &AFieldName, const char *AOperation)
{
    if (AIndex == -1)
        AIndex = ANewIndex;
    else if (AIndex != ANewIndex)
        throw Exception(QStringLiteral("Indexing is corrupt TSQL_Fields.%1 for field %2")
                            .arg(QLatin1String(AOperation), AFieldName));
}

int TSQL_Fields::AddField(const QString &AFieldName, TFieldType ADataType, const Variant &AFieldValue)
{
    DeclareField(AFieldName, ADataType, AFieldValue, true, true, "AddField");
    return GetFieldCount() - 1;
}

void TSQL_Fields::AddField(const QString &AFieldName, TFieldType ADataType, const Variant &AFieldValue, int &AIndex)
{
    CheckIndexVariable(AddField(AFieldName, ADataType, AFieldValue), AIndex, AFieldName, "AddField");
}

int TSQL_Fields::AddNonUpdateableField(const QString &AFieldName, TFieldType ADataType, const Variant &AFieldValue)
{
    DeclareField(AFieldName, ADataType, AFieldValue, true, false, "AddNonUpdateableField");
    return GetFieldCount() - 1;
}

void TSQL_Fields::AddNonUpdateableField(
    const QString &AFieldName, TFieldType ADataType, const Variant &AFieldValue, int &AIndex)
{
    CheckIndexVariable(
        AddNonUpdateableField(AFieldName, ADataType, AFieldValue), AIndex, AFieldName, "AddNonUpdateableField");
}

int TSQL_Fields::AddNonSelectableField(const QString &AFieldName, TFieldType ADataType, const Variant &AFieldValue)
{
    DeclareField(AFieldName, ADataType, AFieldValue, false, true, "AddNonSelectableField");
    return GetFieldCount() - 1;
}

void TSQL_Fields::AddNonSelectableField(
    const QString &AFieldName, TFieldType ADataType, const Variant &AFieldValue, int &AIndex)
{
    CheckIndexVariable(
        AddNonSelectableField(AFieldName, ADataType, AFieldValue), AIndex, AFieldName, "AddNonSelectableField");
}

int TSQL_Fields::AddNonPersistentField(const QString &AFieldName, TFieldType ADataType, const Variant &AFieldValue)
{
    DeclareField(AFieldName, ADataType, AFieldValue, false, false, "AddNonPersistentField");
    return GetFieldCount() - 1;
}

void TSQL_Fields::AddNonPersistentField(
    const QString &AFieldName, TFieldType ADataType, const Variant &AFieldValue, int &AIndex)
{
    CheckIndexVariable(
        AddNonPersistentField(AFieldName, ADataType, AFieldValue), AIndex, AFieldName, "AddNonPersistentField");
}

// ---- Flags --------------------------------------------------------------------------------------

void TSQL_Fields::SetNonSelectable(const QStringList &ANonSelectableFields)
{
    for (const QString &name : ANonSelectableFields)
        FieldOrNotFound(name).Selectable = false;
}

void TSQL_Fields::SetNonSelectable(int ANonSelectableFieldIndex)
{
    if (ANonSelectableFieldIndex >= 0 && ANonSelectableFieldIndex < GetFieldCount())
        GetField(ANonSelectableFieldIndex)->Selectable = false;
}

void TSQL_Fields::SetNonSelectable(const QString &ANonSelectableFieldName)
{
    FieldOrNotFound(ANonSelectableFieldName).Selectable = false;
}

void TSQL_Fields::SetOtherFieldsNonSelectable(const QStringList &ASelectableFields)
{
    for (int i = 0; i < GetFieldCount(); ++i) {
        PSQL_Field field = GetField(i);
        if (i != FIdentityIndex && !ASelectableFields.contains(field->Name))
            field->Selectable = false;
    }
}

void TSQL_Fields::SetOtherFieldsNonSelectable(int ASelectableFieldIndex)
{
    for (int i = 0; i < GetFieldCount(); ++i)
        if (i != FIdentityIndex)
            GetField(i)->Selectable = i == ASelectableFieldIndex;
}

void TSQL_Fields::SetOtherFieldsNonSelectable(const QString &ASelectableFieldName)
{
    SetOtherFieldsNonSelectable(int(FFields.GetIndexByKey(ASelectableFieldName, false)));
}

void TSQL_Fields::SetUpdateable(const QStringList &AUpdateableFields, bool AUpdateable)
{
    for (const QString &name : AUpdateableFields)
        FieldOrNotFound(name).Updateable = AUpdateable;
}

void TSQL_Fields::SetPersistent(bool APersistent)
{
    for (int i = 0; i < GetFieldCount(); ++i) {
        PSQL_Field field = GetField(i);
        field->Selectable = APersistent;
        field->Updateable = APersistent;
    }
}

void TSQL_Fields::SetPersistent(const QStringList &APersistentFields, bool APersistent)
{
    for (const QString &name : APersistentFields) {
        TSQL_Field &field = FieldOrNotFound(name);
        field.Selectable = APersistent;
        field.Updateable = APersistent;
    }
}

void TSQL_Fields::SetColumnName(const QString &AFieldName, const QString &AColumnName)
{
    PSQL_Field field = FFields.GetValueByKeyOrNIL(AFieldName);
    if (!field)
        throw Exception(QStringLiteral("Field not found: ") + AFieldName);
    field->ColumnName = AColumnName;
}

void TSQL_Fields::SetModified()
{
    for (int i = 0; i < GetFieldCount(); ++i)
        GetField(i)->Modified = true;
}

void TSQL_Fields::ResetModified()
{
    for (int i = 0; i < GetFieldCount(); ++i)
        GetField(i)->Modified = false;
}

bool TSQL_Fields::HasModified() const
{
    for (int i = 0; i < GetFieldCount(); ++i)
        if (GetField(i)->Modified)
            return true;
    return false;
}

void TSQL_Fields::SetAllValuesToNull()
{
    for (int i = 0; i < GetFieldCount(); ++i)
        Store(*GetField(i), Variant::Null());
}

// ---- Values -------------------------------------------------------------------------------------

Variant TSQL_Fields::GetValueByName(const QString &AName) const
{
    return FieldByName(AName, kGetValueByName).Value;
}

void TSQL_Fields::SetValueByName(const QString &AName, const Variant &AValue)
{
    Store(FieldByName(AName, kSetValueByName), AValue);
}

void TSQL_Fields::SetValueByIndex(int AIndex, const Variant &AValue)
{
    Store(*GetField(AIndex), AValue);
}

qint64 TSQL_Fields::GetIdOrZeroByName(const QString &AName) const
{
    return IdOrZero(FieldByName(AName, kGetValueByName).Value);
}

qint64 TSQL_Fields::GetIdOrZeroByIndex(int AIndex) const
{
    return IdOrZero(GetField(AIndex)->Value);
}

qint32 TSQL_Fields::GetIntegerOrZeroByName(const QString &AName) const
{
    return IntegerOrZero(FieldByName(AName, kGetValueByName).Value);
}

qint32 TSQL_Fields::GetIntegerOrZeroByIndex(int AIndex) const
{
    return IntegerOrZero(GetField(AIndex)->Value);
}

qint32 TSQL_Fields::GetIntegerByIndex(int AIndex) const
{
    return GetField(AIndex)->Value.ToInt32();
}

qint32 TSQL_Fields::GetOrdinalOrZeroByName(const QString &AName) const
{
    return std::abs(GetIntegerOrZeroByName(AName));
}

double TSQL_Fields::GetDoubleOrZeroByName(const QString &AName) const
{
    return DoubleOrZero(FieldByName(AName, kGetValueByName).Value);
}

double TSQL_Fields::GetDoubleOrZeroByIndex(int AIndex) const
{
    return DoubleOrZero(GetField(AIndex)->Value);
}

TDateTime TSQL_Fields::GetDateTimeOrZeroByName(const QString &AName) const
{
    return DateTimeOrZero(FieldByName(AName, kGetValueByName).Value);
}

TDateTime TSQL_Fields::GetDateTimeOrZeroByIndex(int AIndex) const
{
    return DateTimeOrZero(GetField(AIndex)->Value);
}

Currency TSQL_Fields::GetMoneyByName(const QString &AName) const
{
    return GetVarNullOrZeroCurrency(FieldByName(AName, kGetValueByName).Value);
}

Currency TSQL_Fields::GetMoneyByIndex(int AIndex) const
{
    return GetVarNullOrZeroCurrency(GetField(AIndex)->Value);
}

bool TSQL_Fields::GetBoolOrFalseByName(const QString &AName) const
{
    return BoolOr(FieldByName(AName, kGetValueByName).Value, false);
}

bool TSQL_Fields::GetBoolOrFalseByIndex(int AIndex) const
{
    return BoolOr(GetField(AIndex)->Value, false);
}

bool TSQL_Fields::GetBoolOrTrueByName(const QString &AName) const
{
    return BoolOr(FieldByName(AName, kGetValueByName).Value, true);
}

bool TSQL_Fields::GetBoolOrTrueByIndex(int AIndex) const
{
    return BoolOr(GetField(AIndex)->Value, true);
}

QString TSQL_Fields::GetYesNoByName(const QString &AName) const
{
    return YesNo(FieldByName(AName, kGetValueByName).Value);
}

QString TSQL_Fields::GetYesNoByIndex(int AIndex) const
{
    return YesNo(GetField(AIndex)->Value);
}

QString TSQL_Fields::GetStringByName(const QString &AName) const
{
    return StringOf(FieldByName(AName, kGetValueByName).Value);
}

QString TSQL_Fields::GetStringByIndex(int AIndex) const
{
    return StringOf(GetField(AIndex)->Value);
}

TGUID TSQL_Fields::GetGuidOrZeroByName(const QString &AName) const
{
    return GuidOf(FieldByName(AName, "GetGuidOrZeroByName"), "GetGuidOrZeroByName");
}

TGUID TSQL_Fields::GetGuidOrZeroByIndex(int AIndex) const
{
    return GuidOf(*GetField(AIndex), "GetGuidOrZeroByIndex");
}

QString TSQL_Fields::GetDateAsIso8601ByName(const QString &AName) const
{
    return DateAsIso8601(FieldByName(AName, kGetValueByName).Value);
}

QString TSQL_Fields::GetDateAsIso8601ByIndex(int AIndex) const
{
    return DateAsIso8601(GetField(AIndex)->Value);
}

QString TSQL_Fields::GetDateTimeAsIso8601ByName(const QString &AName) const
{
    const TDateTime value = GetDateTimeOrZeroByName(AName);
    return value == 0 ? QString() : DateTimeToIso8601Text(true, value);
}

QString TSQL_Fields::GetDateStringByName(const QString &AName) const
{
    return DateString(FieldByName(AName, kGetValueByName).Value);
}

QString TSQL_Fields::GetDateStringByIndex(int AIndex) const
{
    return DateString(GetField(AIndex)->Value);
}

void TSQL_Fields::SetIdOrZeroByName(const QString &AName, qint64 AValue)
{
    Store(FieldByName(AName, kSetValueByName), NullOrId(AValue));
}

void TSQL_Fields::SetIdOrZeroByIndex(int AIndex, qint64 AValue)
{
    Store(*GetField(AIndex), NullOrId(AValue));
}

void TSQL_Fields::SetIntegerOrZeroByName(const QString &AName, qint32 AValue)
{
    Store(FieldByName(AName, kSetValueByName), NullOrInteger(AValue));
}

void TSQL_Fields::SetIntegerOrZeroByIndex(int AIndex, qint32 AValue)
{
    Store(*GetField(AIndex), NullOrInteger(AValue));
}

void TSQL_Fields::SetIntegerByIndex(int AIndex, qint32 AValue)
{
    Store(*GetField(AIndex), Variant(AValue));
}

void TSQL_Fields::SetOrdinalOrZeroByName(const QString &AName, qint32 AValue)
{
    // The absolute value of the smallest integer does not fit; it is stored as the 64-bit magnitude.
    const qint64 magnitude = std::abs(qint64(AValue));
    Store(FieldByName(AName, kSetValueByName),
        magnitude == 0                                        ? Variant::Null()
            : magnitude <= std::numeric_limits<qint32>::max() ? Variant(qint32(magnitude))
                                                              : Variant(magnitude));
}

void TSQL_Fields::SetDoubleOrZeroByName(const QString &AName, double AValue)
{
    Store(FieldByName(AName, kSetValueByName), NullOrDouble(AValue));
}

void TSQL_Fields::SetDoubleOrZeroByIndex(int AIndex, double AValue)
{
    Store(*GetField(AIndex), NullOrDouble(AValue));
}

void TSQL_Fields::SetDateTimeOrZeroByName(const QString &AName, TDateTime AValue)
{
    Store(FieldByName(AName, kSetValueByName), NullOrDateTime(AValue));
}

void TSQL_Fields::SetDateTimeOrZeroByIndex(int AIndex, TDateTime AValue)
{
    Store(*GetField(AIndex), NullOrDateTime(AValue));
}

void TSQL_Fields::SetMoneyByName(const QString &AName, Currency AValue)
{
    Store(FieldByName(AName, kSetValueByName), Variant(AValue));
}

void TSQL_Fields::SetMoneyByIndex(int AIndex, Currency AValue)
{
    Store(*GetField(AIndex), Variant(AValue));
}

void TSQL_Fields::SetStringByName(const QString &AName, const QString &AValue)
{
    Store(FieldByName(AName, kSetValueByName), NullOrText(AValue));
}

void TSQL_Fields::SetStringByIndex(int AIndex, const QString &AValue)
{
    Store(*GetField(AIndex), NullOrText(AValue));
}

void TSQL_Fields::SetGuidOrZeroByName(const QString &AName, const TGUID &AValue)
{
    Store(FieldByName(AName, "SetGuidByName"), GuidVariant(AValue));
}

void TSQL_Fields::SetGuidOrZeroByIndex(int AIndex, const TGUID &AValue)
{
    Store(*GetField(AIndex), GuidVariant(AValue));
}

// ---- Try readers --------------------------------------------------------------------------------

Variant TSQL_Fields::TryValueByName(const QString &AName, const Variant &ADefault) const
{
    const TSQL_Field *field = GetField(AName);
    return field && !field->Value.IsNull() ? field->Value : ADefault;
}

qint64 TSQL_Fields::TryIdByName(const QString &AName, qint64 ADefault) const
{
    const TSQL_Field *field = GetField(AName);
    return field && !field->Value.IsNull() ? field->Value.ToInt64() : ADefault;
}

bool TSQL_Fields::TryBoolByName(const QString &AName, bool ADefault) const
{
    const TSQL_Field *field = GetField(AName);
    return field && !field->Value.IsNull() ? !VariantEqualsFalse(field->Value) : ADefault;
}

qint32 TSQL_Fields::TryIntegerByName(const QString &AName, qint32 ADefault) const
{
    const TSQL_Field *field = GetField(AName);
    return field && !field->Value.IsNull() ? field->Value.ToInt32() : ADefault;
}

QString TSQL_Fields::TryStringByName(const QString &AName, const QString &ADefault) const
{
    const TSQL_Field *field = GetField(AName);
    return field && !field->Value.IsNull() ? field->Value.ToString() : ADefault;
}

TDateTime TSQL_Fields::TryDateTimeByName(const QString &AName, TDateTime ADefault) const
{
    const TSQL_Field *field = GetField(AName);
    return field && !field->Value.IsNull() ? field->Value.ToDateTime() : ADefault;
}

Currency TSQL_Fields::TryMoneyByName(const QString &AName, Currency ADefault) const
{
    const TSQL_Field *field = GetField(AName);
    return field && !field->Value.IsNull() ? field->Value.ToCurrency() : ADefault;
}

double TSQL_Fields::TryDoubleByName(const QString &AName, double ADefault) const
{
    const TSQL_Field *field = GetField(AName);
    return field && !field->Value.IsNull() ? field->Value.ToDouble() : ADefault;
}

bool TSQL_Fields::TryStringByNameOrEmpty(const QString &AName, QString &AValue) const
{
    const TSQL_Field *field = GetField(AName);
    AValue = field ? StringOf(field->Value) : QString();
    return field != nullptr;
}

// ---- Identity and deleted flag ------------------------------------------------------------------

qint64 TSQL_Fields::GetIdentityValue() const
{
    if (FIdentityIndex >= 0)
        return IdOrZero(GetField(FIdentityIndex)->Value);
    if (!FIdentityName.isEmpty())
        return IdOrZero(FieldByName(FIdentityName, kGetValueByName).Value);
    return 0;
}

void TSQL_Fields::SetIdentityValue(qint64 AValue)
{
    if (FIdentityIndex >= 0)
        SetIdOrZeroByIndex(FIdentityIndex, AValue);
    else if (!FIdentityName.isEmpty())
        SetIdOrZeroByName(FIdentityName, AValue);
    else
        throw Exception(QStringLiteral("Cannot set identity value because identity field name is not defined"));
}

bool TSQL_Fields::GetDeletedValue() const
{
    if (FDeletedIndex >= 0)
        return BoolOr(GetField(FDeletedIndex)->Value, false);
    if (!FDeletedName.isEmpty())
        return BoolOr(FieldByName(FDeletedName, kGetValueByName).Value, false);
    return false;
}

void TSQL_Fields::SetDeletedValue(bool AValue)
{
    if (FDeletedIndex >= 0)
        SetValueByIndex(FDeletedIndex, Variant(AValue));
    else if (!FDeletedName.isEmpty())
        SetValueByName(FDeletedName, Variant(AValue));
}

// ---- Iteration, text, combining rows ------------------------------------------------------------

void TSQL_Fields::Iterate(const TIterateHandler &AIterateHandler)
{
    for (int i = 0; i < GetFieldCount(); ++i)
        AIterateHandler(GetField(i));
}

void TSQL_Fields::ForEach(const TForEachHandler &AForEachHandler)
{
    for (int i = 0; i < GetFieldCount(); ++i)
        AForEachHandler(i, GetField(i));
}

QString TSQL_Fields::AsString() const
{
    QStringList parts;
    parts.reserve(GetFieldCount());
    for (int i = 0; i < GetFieldCount(); ++i) {
        const TSQL_Field *field = GetField(i);
        parts << field->Name + QLatin1Char('=') + field->GetValueText();
    }
    return parts.join(QLatin1String(", "));
}

QString TSQL_Fields::AsString(const QStringList &AFieldNames) const
{
    QStringList parts;
    parts.reserve(AFieldNames.size());
    for (const QString &name : AFieldNames) {
        const TSQL_Field *field = GetField(name);
        if (!field)
            throw Exception(QStringLiteral("Field not found: ") + name);
        parts << field->Name + QLatin1Char('=') + field->GetValueText();
    }
    return parts.join(QLatin1String(", "));
}

void TSQL_Fields::SyncModifiedFieldsFrom(TSQL_Fields &ASQL_Fields)
{
    for (int i = 0; i < GetFieldCount(); ++i) {
        TSQL_Field &own = *GetField(i);
        TSQL_Field &other = *ASQL_Fields.GetField(i);
        if (other.Modified)
            Store(own, other.Value);
        else
            Store(other, own.Value);
    }
}

void TSQL_Fields::JoinFields(const TSQL_Fields &ASQL_Fields)
{
    try {
        for (int i = 0; i < ASQL_Fields.GetFieldCount(); ++i) {
            const TSQL_Field &other = *ASQL_Fields.GetField(i);
            if (PSQL_Field own = GetField(other.Name)) {
                Store(*own, other.Value);
            } else {
                PSQL_Field added = DeclareField(other.Name, other.DataType, other.Value, true, true, "AddField");
                added->Selectable = false;
                added->Updateable = false;
            }
        }
    } catch (const EAbort &) {
        throw;
    } catch (const Exception &e) {
        throw Exception(QStringLiteral("Error loading fields in TSQL_Fields.JoinFields: ") + e.Message());
    }
}

void TSQL_Fields::DuplicateField(const QString &ASourceFieldName, const QString &ADestFieldName)
{
    const TSQL_Field *source = GetField(ASourceFieldName);
    if (!source)
        RaiseFieldNotFound(ASourceFieldName);
    const TFieldType type = source->DataType;
    const Variant value = source->Value; // the declaration may grow the dictionary
    PSQL_Field added = DeclareField(ADestFieldName, type, value, true, true, "AddField");
    added->Selectable = false;
    added->Updateable = false;
}

// ---- Streams ------------------------------------------------------------------------------------

void TSQL_Fields::SaveToStream(QIODevice &AStream) const
{
    WriteRowModelStreamHeader(AStream, kSqlFieldsStreamLabel, 1);
    StreamWriteLE<qint32>(AStream, GetFieldCount());
    for (int i = 0; i < GetFieldCount(); ++i) {
        WriteRowModelStreamHeader(AStream, kSqlFieldStreamLabel, 1);
        GetField(i)->TSQL_Parameter::SaveToStream(AStream);
    }
}

void TSQL_Fields::LoadFromStream(QIODevice &AStream)
{
    const quint16 version = ReadRowModelStreamHeader(AStream, kSqlFieldsStreamLabel, {1, 2}, "fields");
    if (version == 2) {
        FIdentityName = ReadTextFromStream(AStream);
        FIdentityIndex = StreamReadLE<qint32>(AStream);
        FDeletedName = ReadTextFromStream(AStream);
        FDeletedIndex = StreamReadLE<qint32>(AStream);
        ReadTextFromStream(AStream);
        StreamReadLE<qint32>(AStream);
    }
    const qint32 count = StreamReadLE<qint32>(AStream);
    for (qint32 i = 0; i < count; ++i) {
        ReadRowModelStreamHeader(AStream, kSqlFieldStreamLabel, {1}, "field");
        TSQL_Field field;
        field.TSQL_Parameter::LoadFromStream(AStream);
        FFields.Add(field.Name, field);
    }
}

void TSQL_Fields::InitSqlParamValueAsFieldType(PSQL_Field AField, TFieldType AFieldType, const Variant &AValue,
    const Variant &ADefaultValue, const TSQL_Parameter::TValueConverter &AConverter)
{
    switch (AFieldType) {
    case ftString:
    case ftWideString:
        AField->InitValueAsString(AValue, ADefaultValue, AConverter);
        break;
    case ftBoolean:
        AField->InitValueAsBoolean(AValue, ADefaultValue, AConverter);
        break;
    case ftInteger:
        AField->InitValueAsInteger(AValue, ADefaultValue, AConverter);
        break;
    case ftLargeint:
        AField->InitValueAsInt64(AValue, ADefaultValue, AConverter);
        break;
    case ftDateTime:
        AField->InitValueAsDateTime(AValue, ADefaultValue, AConverter);
        break;
    case ftDate:
        AField->InitValueAsDate(AValue, ADefaultValue, AConverter);
        break;
    default:
        throw Exception(QStringLiteral("Unknown field type in TSQLParameter.InitSqlParamValueAsFieldType"));
    }
    AField->Modified = true;
}

} // namespace bcv
