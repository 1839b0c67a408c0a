/*
 * Holds one database row in either of two forms. The compact form keeps the values in FValues and
 * the declarations in a shape that rows can share; the expanded form keeps one TSQL_Field object
 * for each field in FObjects. A request for a field pointer expands the row, and clearing it or
 * copying into it makes it compact again. The methods ending in At hide the form but do not check
 * the index, so callers first turn a name or index into a valid position. ChangeDecls and
 * AppendField keep declarations and values in step.
 */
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

// These names go into error texts. The typed readers and writers share them, so a missing field in
// GetStringByName is reported under GetValueByName.
constexpr const char *kGetValueByName = "GetValueByName";
constexpr const char *kSetValueByName = "SetValueByName";

// Reading a text, "False" and "0" compare equal to False as the variant comparison converts them;
// a value that reads as no Boolean at all is not False.
bool VariantEqualsFalse(const Variant &AValue)
{
    // Only a failed cast counts as "not False"; other exceptions pass on to the caller.
    try {
        return !AValue.ToBool();
    } catch (const EVariantTypeCastError &) {
        return false;
    }
}

// The counterpart of NullOrId: a zero is stored as Null and comes back as zero, so a caller cannot
// tell the two apart.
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

// ANullValue matters for Null alone. A text that reads as no Boolean is not equal to False and
// therefore gives True.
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

// The declared type is what counts: a GUID kept as text in a ftWideString field is refused before
// its value is looked at.
TGUID GuidOf(TFieldType AType, const Variant &AValue, const char *AOperation)
{
    if (AType != ftGuid)
        throw Exception(QStringLiteral("Parameter type is not GUID in TSQL_Fields.") + QLatin1String(AOperation));
    TGUID guid;
    VariantToGuid(AValue, guid);
    return guid;
}

// Tests the whole value, so a time without a day, such as 0.25, is not empty and gives the text of
// day 0. DateString differs in this.
QString DateAsIso8601(const Variant &AValue)
{
    const TDateTime value = DateTimeOrZero(AValue);
    return value == 0 ? QString() : DateToYmdText(false, value);
}

// Cuts the time off before the test, so 0.25 becomes day 0 and gives an empty text.
QString DateString(const Variant &AValue)
{
    const TDateTime day = std::floor(DateTimeOrZero(AValue));
    return day == 0 ? QString() : DateToYmdText(false, day);
}

// An ID of zero stands for "no reference" and is stored as Null, not as the number 0.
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

// The trimmed text is what gets stored: " a " becomes "a", and a text of spaces alone becomes
// Null.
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

// Declared as not returning, so callers may use the index after their check without another
// branch.
[[noreturn]] void RaiseFieldNotFound(const QString &AName)
{
    throw Exception(QStringLiteral("Field \"%1\" not found").arg(AName));
}

} // namespace

TSQL_Fields::TSQL_Fields(int AInitialCapacity) : FShape(TSQL_RowShapePtr::Empty())
{
    // A negative capacity counts as 0; cast to size_t as it is, it would ask for an enormous
    // block.
    FValues.reserve(size_t(std::max(AInitialCapacity, 0)));
}

TSQL_Fields::~TSQL_Fields() = default;

// ---- Storage ------------------------------------------------------------------------------------

int TSQL_Fields::CheckedIndex(int AIndex) const
{
    // Guards the methods ending in At, which index their containers directly. The message speaks
    // of a dictionary, though it is raised for a field position of this row.
    if (AIndex < 0 || AIndex >= GetFieldCount())
        throw Exception(QStringLiteral("Index %1 is out of bounds (Count = %2) in %3")
                            .arg(AIndex)
                            .arg(GetFieldCount())
                            .arg(QLatin1String("TStdUniqueKeyRefDictionary<TKey, TValue, PValue>.GetValueByIndex")));
    return AIndex;
}

// Expects a checked index and returns a copy, so changing the result does not change the row.
Variant TSQL_Fields::ValueAt(int AIndex) const
{
    return FObjects ? (*FObjects)[size_t(AIndex)].Value : FValues[size_t(AIndex)].Get();
}

// Marks the field as modified even when the new value equals the old one; there is no comparison.
void TSQL_Fields::StoreAt(int AIndex, const Variant &AValue)
{
    if (FObjects) {
        TSQL_Field &field = (*FObjects)[size_t(AIndex)];
        field.Value = AValue;
        field.Modified = true;
    } else {
        TSQL_FieldValue &value = FValues[size_t(AIndex)];
        value.Set(AValue);
        value.SetModified(true);
    }
}

// Asks the compact value directly and so avoids building a Variant just to test it.
bool TSQL_Fields::IsNullAt(int AIndex) const
{
    return FObjects ? (*FObjects)[size_t(AIndex)].Value.IsNull() : FValues[size_t(AIndex)].IsNull();
}

QString TSQL_Fields::StringAt(int AIndex) const
{
    // The short way for a compact value that already holds text; anything else goes through a
    // Variant, where Null becomes an empty text.
    if (!FObjects && FValues[size_t(AIndex)].HoldsText())
        return FValues[size_t(AIndex)].Text();
    return StringOf(ValueAt(AIndex));
}

qint64 TSQL_Fields::IdOrZeroAt(int AIndex) const
{
    // Saves the detour through a Variant for the usual case of an ID held as an integer.
    if (!FObjects && FValues[size_t(AIndex)].HoldsInteger())
        return FValues[size_t(AIndex)].Integer();
    return IdOrZero(ValueAt(AIndex));
}

bool TSQL_Fields::ModifiedAt(int AIndex) const
{
    return FObjects ? (*FObjects)[size_t(AIndex)].Modified : FValues[size_t(AIndex)].Modified();
}

// Touches the flag alone; the value stays as it is.
void TSQL_Fields::SetModifiedAt(int AIndex, bool AModified)
{
    if (FObjects)
        (*FObjects)[size_t(AIndex)].Modified = AModified;
    else
        FValues[size_t(AIndex)].SetModified(AModified);
}

// In the expanded form the objects are the authority on type, column and flags, because a holder
// of a field pointer can change them there without the layout knowing.
TFieldType TSQL_Fields::TypeAt(int AIndex) const
{
    return FObjects ? (*FObjects)[size_t(AIndex)].DataType : FShape->Layout->Decl(AIndex).DataType;
}

// The reference leads into the object or the layout, so it must not be kept across a change of the
// declarations.
const QString &TSQL_Fields::ColumnAt(int AIndex) const
{
    return FObjects ? (*FObjects)[size_t(AIndex)].ColumnName : FShape->Layout->Decl(AIndex).ColumnName;
}

bool TSQL_Fields::SelectableAt(int AIndex) const
{
    return FObjects ? (*FObjects)[size_t(AIndex)].Selectable : FShape->Layout->Decl(AIndex).Selectable;
}

bool TSQL_Fields::UpdateableAt(int AIndex) const
{
    return FObjects ? (*FObjects)[size_t(AIndex)].Updateable : FShape->Layout->Decl(AIndex).Updateable;
}

TSQL_Parameter TSQL_Fields::ParameterAt(int AIndex) const
{
    // The return type takes over the parameter part alone; the Modified, Selectable and Updateable
    // flags are left behind.
    if (FObjects)
        return (*FObjects)[size_t(AIndex)];
    const TSQL_FieldDecl &decl = FShape->Layout->Decl(AIndex);
    TSQL_Parameter parameter;
    parameter.Name = decl.Name;
    parameter.Value = FValues[size_t(AIndex)].Get();
    parameter.DataType = decl.DataType;
    parameter.ColumnName = decl.ColumnName;
    return parameter;
}

// Hands AChange one declaration after another and puts the result into the form in use. An
// expanded row changes its own objects; a compact one gets another layout and with it another
// shape, so rows that share the old shape are not affected.
void TSQL_Fields::ChangeDecls(const std::function<void(int AIndex, TSQL_FieldDecl &ADecl)> &AChange)
{
    if (FObjects) {
        for (int i = 0; i < GetFieldCount(); ++i) {
            TSQL_Field &field = (*FObjects)[size_t(i)];
            TSQL_FieldDecl decl {field.Name, field.ColumnName, field.DataType, field.Selectable, field.Updateable};
            AChange(i, decl);
            // The name is not written back: lookups by name still go through the layout, which
            // does not change on this path.
            field.ColumnName = decl.ColumnName;
            field.DataType = decl.DataType;
            field.Selectable = decl.Selectable;
            field.Updateable = decl.Updateable;
        }
        return;
    }
    const TSQL_FieldLayoutPtr layout
        = TSQL_FieldLayout::Changed(FShape.LayoutPtr(), [&](std::vector<TSQL_FieldDecl> &ADecls) {
              for (size_t i = 0; i < ADecls.size(); ++i)
                  AChange(int(i), ADecls[i]);
          });
    // Number and order of the fields are the same as before, so FValues still matches the new
    // layout.
    Reshape(layout, FShape.NamesPtr(), IdentityIndex(), DeletedIndex(), ClassValues());
}

void TSQL_Fields::Reshape(const TSQL_FieldLayoutPtr &ALayout, const TSQL_RowNamesPtr &ANames, int AIdentityIndex,
    int ADeletedIndex, const TSQL_RowClassValues &AClassValues)
{
    // Compares before asking for a shape, so a call that changes nothing keeps the present one.
    if (*FShape != TSQL_RowShape {ALayout.get(), ANames.get(), AIdentityIndex, ADeletedIndex, AClassValues})
        FShape = TSQL_RowShapePtr::Of(ALayout, ANames, AIdentityIndex, ADeletedIndex, AClassValues);
}

// Turns a compact row into an expanded one on the first call and returns the objects. Later calls
// find them in place. A deque is used because adding at its end leaves pointers to existing
// elements valid, so those from GetField survive an AppendField.
std::deque<TSQL_Field> &TSQL_Fields::FieldObjects()
{
    if (!FObjects) {
        auto objects = std::make_unique<std::deque<TSQL_Field>>();
        for (int i = 0; i < GetFieldCount(); ++i) {
            const TSQL_FieldDecl &decl = FShape->Layout->Decl(i);
            TSQL_Field &field = objects->emplace_back();
            field.Name = decl.Name;
            field.Value = FValues[size_t(i)].Get();
            field.DataType = decl.DataType;
            field.ColumnName = decl.ColumnName;
            field.Modified = FValues[size_t(i)].Modified();
            field.Selectable = decl.Selectable;
            field.Updateable = decl.Updateable;
        }
        // Put in place only when the last object is built; an exception before that leaves the row
        // compact and whole.
        FObjects = std::move(objects);
        // From here on the objects hold the values, and a second copy would go stale.
        FValues = {};
    }
    return *FObjects;
}

// An unknown name gives nullptr and leaves the form alone; a known one expands the whole row.
// Assigning Value through the pointer does not set Modified, so the caller has to do that.
PSQL_Field TSQL_Fields::GetField(const QString &AFieldName)
{
    const int index = FShape->Layout->IndexOf(AFieldName);
    return index < 0 ? nullptr : &FieldObjects()[size_t(index)];
}

// May rebuild the storage although it is const, so it counts as a write when threads share a row.
const TSQL_Field *TSQL_Fields::GetField(const QString &AFieldName) const
{
    return const_cast<TSQL_Fields *>(this)->GetField(AFieldName);
}

PSQL_Field TSQL_Fields::GetField(int AIndex)
{
    return &FieldObjects()[size_t(CheckedIndex(AIndex))];
}

void TSQL_Fields::AppendField(const TSQL_FieldDecl &ADecl, TSQL_FieldValue AValue)
{
    // Made before the value is added and installed last: if this fails, the fields and the shape
    // still agree.
    TSQL_RowShapePtr shape = TSQL_RowShapePtr::WithField(FShape, ADecl);
    if (FObjects) {
        TSQL_Field &field = FObjects->emplace_back();
        field.Name = ADecl.Name;
        field.Value = AValue.Get();
        field.DataType = ADecl.DataType;
        field.ColumnName = ADecl.ColumnName;
        field.Modified = AValue.Modified();
        field.Selectable = ADecl.Selectable;
        field.Updateable = ADecl.Updateable;
    } else {
        // The value takes the same position as the new declaration, at the end; the two lists are
        // matched by index alone.
        FValues.push_back(std::move(AValue));
    }
    FShape = std::move(shape);
}

// ---- Bookkeeping --------------------------------------------------------------------------------

void TSQL_Fields::ClearFields()
{
    // Pointers handed out by GetField end with the objects here.
    FValues.clear();
    FObjects.reset();
    // The table name outlives the clearing, while the identity and deleted names go and both
    // indexes return to -1, which means "not known by position".
    const TSQL_RowNamesPtr names = TSQL_RowNames::Of(RowTableName(), QString(), QString());
    Reshape(TSQL_FieldLayout::Empty(), names, -1, -1, ClassValues());
}

void TSQL_Fields::SetRowNames(const QString &ATableName, const QString &AIdentityName, const QString &ADeletedName)
{
    const TSQL_RowNames &names = *FShape->Names;
    // Looks for differences first, so setting the same names again does not ask for another names
    // object.
    if (names.TableName != ATableName || names.IdentityName != AIdentityName || names.DeletedName != ADeletedName)
        SetRowNames(TSQL_RowNames::Of(ATableName, AIdentityName, ADeletedName));
}

void TSQL_Fields::SetRowNames(const TSQL_RowNamesPtr &ANames)
{
    Reshape(FShape.LayoutPtr(), ANames, IdentityIndex(), DeletedIndex(), ClassValues());
}

// The indexes are taken as given and checked when they are used. A value of -1 makes the lookup
// fall back on the name.
void TSQL_Fields::SetIdentityAndDeletedIndexes(int AIdentityIndex, int ADeletedIndex)
{
    Reshape(FShape.LayoutPtr(), FShape.NamesPtr(), AIdentityIndex, ADeletedIndex, ClassValues());
}

void TSQL_Fields::SetClassValues(const TSQL_RowClassValues &AValues)
{
    Reshape(FShape.LayoutPtr(), FShape.NamesPtr(), IdentityIndex(), DeletedIndex(), AValues);
}

// The row keeps its own table name and takes the identity and deleted names from the source, so a
// copy between tables still belongs to its own table.
void TSQL_Fields::CopyFrom(const TSQL_Fields &ASQL_Fields)
{
    if (&ASQL_Fields == this)
        return;
    const TSQL_RowNames &names = *ASQL_Fields.FShape->Names;
    CopyFieldsFrom(ASQL_Fields,
        names.TableName == RowTableName() ? ASQL_Fields.RowNames()
                                          : TSQL_RowNames::Of(RowTableName(), names.IdentityName, names.DeletedName));
}

// Takes fields, values, modified flags and both indexes from the source, and the names from
// ANames. The class values remain those of this row.
void TSQL_Fields::CopyFieldsFrom(const TSQL_Fields &ASQL_Fields, const TSQL_RowNamesPtr &ANames)
{
    // Copying a row onto itself changes the names at most. Going on would destroy the objects
    // before they are read.
    if (&ASQL_Fields == this) {
        SetRowNames(ANames);
        return;
    }
    const TSQL_RowShape &source = *ASQL_Fields.FShape;
    // The target becomes compact whatever form it had, so field pointers taken from it earlier are
    // no longer valid.
    FObjects.reset();
    // The declarations in the objects of an expanded source may have moved away from its layout,
    // so a layout is made from the objects and not taken over.
    if (ASQL_Fields.FObjects) {
        std::vector<TSQL_FieldDecl> decls;
        TSQL_FieldValues values;
        decls.reserve(ASQL_Fields.FObjects->size());
        values.reserve(ASQL_Fields.FObjects->size());
        for (const TSQL_Field &field : *ASQL_Fields.FObjects) {
            decls.push_back({field.Name, field.ColumnName, field.DataType, field.Selectable, field.Updateable});
            values.push_back(TSQL_FieldValue(field.Value, field.Modified));
        }
        // The callback replaces the whole list, so the source's layout serves only as the starting
        // point.
        const TSQL_FieldLayoutPtr layout = TSQL_FieldLayout::Changed(
            ASQL_Fields.FShape.LayoutPtr(), [&](std::vector<TSQL_FieldDecl> &ADecls) { ADecls = std::move(decls); });
        FValues = std::move(values);
        Reshape(layout, ANames, source.IdentityIndex, source.DeletedIndex, ClassValues());
    } else if (ANames.get() == source.Names && ClassValues() == source.ClassValues) {
        FValues = ASQL_Fields.FValues;
        FShape = ASQL_Fields.FShape; // a copy of a row of the same class shares its shape
    } else {
        // The layout can still be shared; only names or class values differ, and these need a
        // shape of their own.
        FValues = ASQL_Fields.FValues;
        Reshape(ASQL_Fields.FShape.LayoutPtr(), ANames, source.IdentityIndex, source.DeletedIndex, ClassValues());
    }
}

// Raises for an unknown name, so the result can be used as an index without a test for -1.
int TSQL_Fields::GetIndexByName(const QString &AName) const
{
    return FieldOrNotFound(AName);
}

TFieldType TSQL_Fields::GetFieldTypeByName(const QString &AName) const
{
    return TypeAt(FieldByName(AName, "GetFieldTypeByName"));
}

QStringList TSQL_Fields::GetFieldNames(const QStringList &AExceptFieldNames) const
{
    QStringList names;
    names.reserve(GetFieldCount());
    for (int i = 0; i < GetFieldCount(); ++i) {
        const QString &name = NameAt(i);
        // Compared with regard to case, so an exception has to be spelled as the field was
        // declared.
        if (!AExceptFieldNames.contains(name))
            names << name;
    }
    return names;
}

// Finds the position or raises; AOperation does nothing but name the caller in the message.
int TSQL_Fields::FieldByName(const QString &AName, const char *AOperation) const
{
    const int index = FShape->Layout->IndexOf(AName);
    if (index < 0)
        throw Exception(
            QStringLiteral("Field name not found in TSQL_Fields.%1: \"%2\"").arg(QLatin1String(AOperation), AName));
    return index;
}

// The same lookup as FieldByName with a different message, used by the methods that change flags.
int TSQL_Fields::FieldOrNotFound(const QString &AName) const
{
    const int index = FShape->Layout->IndexOf(AName);
    if (index < 0)
        RaiseFieldNotFound(AName);
    return index;
}

// The index goes before the name, and -1 means that the row has no identity field. A set index
// that lies outside the fields raises instead of falling back on the name.
int TSQL_Fields::IdentityField() const
{
    if (IdentityIndex() >= 0)
        return CheckedIndex(IdentityIndex());
    return IdentityName().isEmpty() ? -1 : FShape->Layout->IndexOf(IdentityName());
}

int TSQL_Fields::DeletedField() const
{
    if (DeletedIndex() >= 0)
        return CheckedIndex(DeletedIndex());
    return DeletedName().isEmpty() ? -1 : FShape->Layout->IndexOf(DeletedName());
}

// ---- Declaring fields ---------------------------------------------------------------------------

int TSQL_Fields::DeclareField(const QString &AFieldName, TFieldType ADataType, const Variant &AFieldValue,
    bool ASelectable, bool AUpdateable, const char *AOperation)
{
    // Names must be unique in the row; checked before anything is added, so a refusal leaves the
    // row unchanged.
    if (HasField(AFieldName))
        throw Exception(Format(QStringLiteral("Cannot add field \"%s\" in TSQL_Fields.%s: this field already exists"),
            {AFieldName, AOperation}));
    // A declared field starts as modified and without a column name of its own.
    AppendField({AFieldName, QString(), ADataType, ASelectable, AUpdateable}, TSQL_FieldValue(AFieldValue, true));
    return GetFieldCount() - 1;
}

// Keeps an index variable true for each row that uses it. It starts at -1 and takes the position
// of the first declaration; later ones must arrive at the same place. If the first row put the
// field at 3, a row that puts it at 4 raises. The field has already been added by then.
void TSQL_Fields::CheckIndexVariable(int ANewIndex, int &AIndex, const QString &AFieldName, const char *AOperation)
{
    if (AIndex == -1)
        AIndex = ANewIndex;
    else if (AIndex != ANewIndex)
        throw Exception(QStringLiteral("Indexing is corrupt TSQL_Fields.%1 for field %2")
                            .arg(QLatin1String(AOperation), AFieldName));
}

// The four families of Add methods differ in two flags alone, selectable and updateable: both
// here, no updating for AddNonUpdateableField, no selecting for AddNonSelectableField and neither
// for AddNonPersistentField.
int TSQL_Fields::AddField(const QString &AFieldName, TFieldType ADataType, const Variant &AFieldValue)
{
    return DeclareField(AFieldName, ADataType, AFieldValue, true, true, "AddField");
}

void TSQL_Fields::AddField(const QString &AFieldName, TFieldType ADataType, const Variant &AFieldValue, int &AIndex)
{
    CheckIndexVariable(AddField(AFieldName, ADataType, AFieldValue), AIndex, AFieldName, "AddField");
}

int TSQL_Fields::AddNonUpdateableField(const QString &AFieldName, TFieldType ADataType, const Variant &AFieldValue)
{
    return DeclareField(AFieldName, ADataType, AFieldValue, true, false, "AddNonUpdateableField");
}

void TSQL_Fields::AddNonUpdateableField(
    const QString &AFieldName, TFieldType ADataType, const Variant &AFieldValue, int &AIndex)
{
    CheckIndexVariable(
        AddNonUpdateableField(AFieldName, ADataType, AFieldValue), AIndex, AFieldName, "AddNonUpdateableField");
}

int TSQL_Fields::AddNonSelectableField(const QString &AFieldName, TFieldType ADataType, const Variant &AFieldValue)
{
    return DeclareField(AFieldName, ADataType, AFieldValue, false, true, "AddNonSelectableField");
}

void TSQL_Fields::AddNonSelectableField(
    const QString &AFieldName, TFieldType ADataType, const Variant &AFieldValue, int &AIndex)
{
    CheckIndexVariable(
        AddNonSelectableField(AFieldName, ADataType, AFieldValue), AIndex, AFieldName, "AddNonSelectableField");
}

// The field lives in memory only as far as its flags go; it otherwise reads and writes like the
// others.
int TSQL_Fields::AddNonPersistentField(const QString &AFieldName, TFieldType ADataType, const Variant &AFieldValue)
{
    return DeclareField(AFieldName, ADataType, AFieldValue, false, false, "AddNonPersistentField");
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
    // The names are resolved before the first change, so an unknown one raises while the flags are
    // still as they were.
    QList<int> indexes;
    for (const QString &name : ANonSelectableFields)
        indexes << FieldOrNotFound(name);
    ChangeDecls([&](int AIndex, TSQL_FieldDecl &ADecl) {
        if (indexes.contains(AIndex))
            ADecl.Selectable = false;
    });
}

void TSQL_Fields::SetNonSelectable(int ANonSelectableFieldIndex)
{
    // An index outside the row is passed over in silence, while the overload that takes a name
    // raises for an unknown one.
    if (ANonSelectableFieldIndex >= 0 && ANonSelectableFieldIndex < GetFieldCount())
        ChangeDecls([&](int AIndex, TSQL_FieldDecl &ADecl) {
            if (AIndex == ANonSelectableFieldIndex)
                ADecl.Selectable = false;
        });
}

void TSQL_Fields::SetNonSelectable(const QString &ANonSelectableFieldName)
{
    SetNonSelectable(FieldOrNotFound(ANonSelectableFieldName));
}

// Only switches off: a listed field keeps the flag it had. The identity is spared by its index, so
// where it is known by name alone it has to be listed.
void TSQL_Fields::SetOtherFieldsNonSelectable(const QStringList &ASelectableFields)
{
    ChangeDecls([&](int AIndex, TSQL_FieldDecl &ADecl) {
        if (AIndex != IdentityIndex() && !ASelectableFields.contains(ADecl.Name))
            ADecl.Selectable = false;
    });
}

// Unlike the list overload, this one also switches the chosen field on if it was off.
void TSQL_Fields::SetOtherFieldsNonSelectable(int ASelectableFieldIndex)
{
    ChangeDecls([&](int AIndex, TSQL_FieldDecl &ADecl) {
        if (AIndex != IdentityIndex())
            ADecl.Selectable = AIndex == ASelectableFieldIndex;
    });
}

void TSQL_Fields::SetOtherFieldsNonSelectable(const QString &ASelectableFieldName)
{
    // An unknown name gives -1, which matches no field, so everything but the identity is switched
    // off.
    SetOtherFieldsNonSelectable(FShape->Layout->IndexOf(ASelectableFieldName));
}

void TSQL_Fields::SetUpdateable(const QStringList &AUpdateableFields, bool AUpdateable)
{
    QList<int> indexes;
    for (const QString &name : AUpdateableFields)
        indexes << FieldOrNotFound(name);
    // Fields that are not named keep their flag, whichever way AUpdateable goes.
    ChangeDecls([&](int AIndex, TSQL_FieldDecl &ADecl) {
        if (indexes.contains(AIndex))
            ADecl.Updateable = AUpdateable;
    });
}

// Sets both flags alike on the whole row, the identity included.
void TSQL_Fields::SetPersistent(bool APersistent)
{
    ChangeDecls([&](int, TSQL_FieldDecl &ADecl) {
        ADecl.Selectable = APersistent;
        ADecl.Updateable = APersistent;
    });
}

void TSQL_Fields::SetPersistent(const QStringList &APersistentFields, bool APersistent)
{
    // Resolved up front so that a wrong name cannot leave the list half applied.
    QList<int> indexes;
    for (const QString &name : APersistentFields)
        indexes << FieldOrNotFound(name);
    ChangeDecls([&](int AIndex, TSQL_FieldDecl &ADecl) {
        if (indexes.contains(AIndex)) {
            ADecl.Selectable = APersistent;
            ADecl.Updateable = APersistent;
        }
    });
}

void TSQL_Fields::SetColumnName(const QString &AFieldName, const QString &AColumnName)
{
    // Looked up outside the callback, so an unknown field raises before a new layout is made.
    const int index = FShape->Layout->IndexOf(AFieldName);
    if (index < 0)
        throw Exception(QStringLiteral("Field not found: ") + AFieldName);
    ChangeDecls([&](int AIndex, TSQL_FieldDecl &ADecl) {
        if (AIndex == index)
            ADecl.ColumnName = AColumnName;
    });
}

void TSQL_Fields::SetModified()
{
    for (int i = 0; i < GetFieldCount(); ++i)
        SetModifiedAt(i, true);
}

// Makes the present values the starting point: afterwards HasModified is False until something is
// stored again.
void TSQL_Fields::ResetModified()
{
    for (int i = 0; i < GetFieldCount(); ++i)
        SetModifiedAt(i, false);
}

bool TSQL_Fields::HasModified() const
{
    for (int i = 0; i < GetFieldCount(); ++i)
        if (ModifiedAt(i))
            return true;
    return false;
}

void TSQL_Fields::SetAllValuesToNull()
{
    // Goes through StoreAt, so the fields count as modified afterwards, those that were Null
    // already included.
    for (int i = 0; i < GetFieldCount(); ++i)
        StoreAt(i, Variant::Null());
}

// ---- Values -------------------------------------------------------------------------------------

Variant TSQL_Fields::GetValueByName(const QString &AName) const
{
    return ValueAt(FieldByName(AName, kGetValueByName));
}

void TSQL_Fields::SetValueByName(const QString &AName, const Variant &AValue)
{
    StoreAt(FieldByName(AName, kSetValueByName), AValue);
}

void TSQL_Fields::SetValueByIndex(int AIndex, const Variant &AValue)
{
    StoreAt(CheckedIndex(AIndex), AValue);
}

qint64 TSQL_Fields::GetIdOrZeroByName(const QString &AName) const
{
    return IdOrZeroAt(FieldByName(AName, kGetValueByName));
}

qint64 TSQL_Fields::GetIdOrZeroByIndex(int AIndex) const
{
    return IdOrZeroAt(CheckedIndex(AIndex));
}

// Zero replaces Null only; other values are converted, and a conversion that fails is not turned
// into zero.
qint32 TSQL_Fields::GetIntegerOrZeroByName(const QString &AName) const
{
    return IntegerOrZero(ValueAt(FieldByName(AName, kGetValueByName)));
}

qint32 TSQL_Fields::GetIntegerOrZeroByIndex(int AIndex) const
{
    return IntegerOrZero(ValueAt(CheckedIndex(AIndex)));
}

// Has no test for Null, unlike GetIntegerOrZeroByIndex; Null goes straight to the conversion.
qint32 TSQL_Fields::GetIntegerByIndex(int AIndex) const
{
    return ValueAt(CheckedIndex(AIndex)).ToInt32();
}

qint32 TSQL_Fields::GetOrdinalOrZeroByName(const QString &AName) const
{
    // The sign is dropped, so a stored -3 is read as 3.
    return std::abs(GetIntegerOrZeroByName(AName));
}

double TSQL_Fields::GetDoubleOrZeroByName(const QString &AName) const
{
    return DoubleOrZero(ValueAt(FieldByName(AName, kGetValueByName)));
}

double TSQL_Fields::GetDoubleOrZeroByIndex(int AIndex) const
{
    return DoubleOrZero(ValueAt(CheckedIndex(AIndex)));
}

TDateTime TSQL_Fields::GetDateTimeOrZeroByName(const QString &AName) const
{
    return DateTimeOrZero(ValueAt(FieldByName(AName, kGetValueByName)));
}

TDateTime TSQL_Fields::GetDateTimeOrZeroByIndex(int AIndex) const
{
    return DateTimeOrZero(ValueAt(CheckedIndex(AIndex)));
}

Currency TSQL_Fields::GetMoneyByName(const QString &AName) const
{
    return GetVarNullOrZeroCurrency(ValueAt(FieldByName(AName, kGetValueByName)));
}

Currency TSQL_Fields::GetMoneyByIndex(int AIndex) const
{
    return GetVarNullOrZeroCurrency(ValueAt(CheckedIndex(AIndex)));
}

bool TSQL_Fields::GetBoolOrFalseByName(const QString &AName) const
{
    return BoolOr(ValueAt(FieldByName(AName, kGetValueByName)), false);
}

bool TSQL_Fields::GetBoolOrFalseByIndex(int AIndex) const
{
    return BoolOr(ValueAt(CheckedIndex(AIndex)), false);
}

// Differs from GetBoolOrFalseByName for Null alone; a stored False is False in both.
bool TSQL_Fields::GetBoolOrTrueByName(const QString &AName) const
{
    return BoolOr(ValueAt(FieldByName(AName, kGetValueByName)), true);
}

bool TSQL_Fields::GetBoolOrTrueByIndex(int AIndex) const
{
    return BoolOr(ValueAt(CheckedIndex(AIndex)), true);
}

// Null reads as "No", the same as a stored False.
QString TSQL_Fields::GetYesNoByName(const QString &AName) const
{
    return YesNo(ValueAt(FieldByName(AName, kGetValueByName)));
}

QString TSQL_Fields::GetYesNoByIndex(int AIndex) const
{
    return YesNo(ValueAt(CheckedIndex(AIndex)));
}

QString TSQL_Fields::GetStringByName(const QString &AName) const
{
    return StringAt(FieldByName(AName, kGetValueByName));
}

QString TSQL_Fields::GetStringByIndex(int AIndex) const
{
    return StringAt(CheckedIndex(AIndex));
}

// Raises for a field that was not declared as ftGuid, so "OrZero" does not cover a wrong type.
TGUID TSQL_Fields::GetGuidOrZeroByName(const QString &AName) const
{
    const int index = FieldByName(AName, "GetGuidOrZeroByName");
    return GuidOf(TypeAt(index), ValueAt(index), "GetGuidOrZeroByName");
}

TGUID TSQL_Fields::GetGuidOrZeroByIndex(int AIndex) const
{
    const int index = CheckedIndex(AIndex);
    return GuidOf(TypeAt(index), ValueAt(index), "GetGuidOrZeroByIndex");
}

QString TSQL_Fields::GetDateAsIso8601ByName(const QString &AName) const
{
    return DateAsIso8601(ValueAt(FieldByName(AName, kGetValueByName)));
}

QString TSQL_Fields::GetDateAsIso8601ByIndex(int AIndex) const
{
    return DateAsIso8601(ValueAt(CheckedIndex(AIndex)));
}

QString TSQL_Fields::GetDateTimeAsIso8601ByName(const QString &AName) const
{
    const TDateTime value = GetDateTimeOrZeroByName(AName);
    // The first argument adds the "Z" for UTC, as in "2024-03-05T07:08:09.045Z". The value itself
    // is not converted, so it should be in UTC already.
    return value == 0 ? QString() : DateTimeToIso8601Text(true, value);
}

QString TSQL_Fields::GetDateStringByName(const QString &AName) const
{
    // A value with a time but no day gives an empty text here, unlike GetDateAsIso8601ByName.
    return DateString(ValueAt(FieldByName(AName, kGetValueByName)));
}

QString TSQL_Fields::GetDateStringByIndex(int AIndex) const
{
    return DateString(ValueAt(CheckedIndex(AIndex)));
}

// Writing 0 clears the reference: the field becomes Null and counts as modified.
void TSQL_Fields::SetIdOrZeroByName(const QString &AName, qint64 AValue)
{
    StoreAt(FieldByName(AName, kSetValueByName), NullOrId(AValue));
}

void TSQL_Fields::SetIdOrZeroByIndex(int AIndex, qint64 AValue)
{
    StoreAt(CheckedIndex(AIndex), NullOrId(AValue));
}

void TSQL_Fields::SetIntegerOrZeroByName(const QString &AName, qint32 AValue)
{
    StoreAt(FieldByName(AName, kSetValueByName), NullOrInteger(AValue));
}

void TSQL_Fields::SetIntegerOrZeroByIndex(int AIndex, qint32 AValue)
{
    StoreAt(CheckedIndex(AIndex), NullOrInteger(AValue));
}

// Stores 0 as the number 0, where SetIntegerOrZeroByIndex would store Null. The choice matters
// when zero is a real value.
void TSQL_Fields::SetIntegerByIndex(int AIndex, qint32 AValue)
{
    StoreAt(CheckedIndex(AIndex), Variant(AValue));
}

void TSQL_Fields::SetOrdinalOrZeroByName(const QString &AName, qint32 AValue)
{
    // The absolute value of the smallest integer does not fit; it is stored as the 64-bit magnitude.
    const qint64 magnitude = std::abs(qint64(AValue));
    // -5 is stored as 5. For -2147483648 the magnitude is 2147483648, one above the largest 32-bit
    // integer, so the last branch keeps it as 64-bit.
    StoreAt(FieldByName(AName, kSetValueByName),
        magnitude == 0                                        ? Variant::Null()
            : magnitude <= std::numeric_limits<qint32>::max() ? Variant(qint32(magnitude))
                                                              : Variant(magnitude));
}

void TSQL_Fields::SetDoubleOrZeroByName(const QString &AName, double AValue)
{
    StoreAt(FieldByName(AName, kSetValueByName), NullOrDouble(AValue));
}

void TSQL_Fields::SetDoubleOrZeroByIndex(int AIndex, double AValue)
{
    StoreAt(CheckedIndex(AIndex), NullOrDouble(AValue));
}

// Zero is midnight of 1899-12-30 and stands for "no time", so that one moment cannot be stored
// through this setter.
void TSQL_Fields::SetDateTimeOrZeroByName(const QString &AName, TDateTime AValue)
{
    StoreAt(FieldByName(AName, kSetValueByName), NullOrDateTime(AValue));
}

void TSQL_Fields::SetDateTimeOrZeroByIndex(int AIndex, TDateTime AValue)
{
    StoreAt(CheckedIndex(AIndex), NullOrDateTime(AValue));
}

// An amount of zero stays zero and does not become Null, unlike IDs, integers, doubles and dates.
void TSQL_Fields::SetMoneyByName(const QString &AName, Currency AValue)
{
    StoreAt(FieldByName(AName, kSetValueByName), Variant(AValue));
}

void TSQL_Fields::SetMoneyByIndex(int AIndex, Currency AValue)
{
    StoreAt(CheckedIndex(AIndex), Variant(AValue));
}

// Leading and trailing blanks are lost, and an empty text is stored as Null; GetStringByName then
// gives an empty text again.
void TSQL_Fields::SetStringByName(const QString &AName, const QString &AValue)
{
    StoreAt(FieldByName(AName, kSetValueByName), NullOrText(AValue));
}

void TSQL_Fields::SetStringByIndex(int AIndex, const QString &AValue)
{
    StoreAt(CheckedIndex(AIndex), NullOrText(AValue));
}

void TSQL_Fields::SetGuidOrZeroByName(const QString &AName, const TGUID &AValue)
{
    // The declared type is not checked when writing, only when reading. The operation is reported
    // as SetGuidByName.
    StoreAt(FieldByName(AName, "SetGuidByName"), GuidVariant(AValue));
}

void TSQL_Fields::SetGuidOrZeroByIndex(int AIndex, const TGUID &AValue)
{
    StoreAt(CheckedIndex(AIndex), GuidVariant(AValue));
}

// ---- Try readers --------------------------------------------------------------------------------

Variant TSQL_Fields::TryValueByName(const QString &AName, const Variant &ADefault) const
{
    // A missing field and a Null one both give the default, so the result does not tell which it
    // was.
    const int index = FShape->Layout->IndexOf(AName);
    return index >= 0 && !IsNullAt(index) ? ValueAt(index) : ADefault;
}

qint64 TSQL_Fields::TryIdByName(const QString &AName, qint64 ADefault) const
{
    const int index = FShape->Layout->IndexOf(AName);
    // The default does not cover a failed conversion: a value that is present is converted outside
    // any handler.
    return index >= 0 && !IsNullAt(index) ? ValueAt(index).ToInt64() : ADefault;
}

bool TSQL_Fields::TryBoolByName(const QString &AName, bool ADefault) const
{
    const int index = FShape->Layout->IndexOf(AName);
    // A text that reads as no Boolean gives True here as well, not the default.
    return index >= 0 && !IsNullAt(index) ? !VariantEqualsFalse(ValueAt(index)) : ADefault;
}

qint32 TSQL_Fields::TryIntegerByName(const QString &AName, qint32 ADefault) const
{
    const int index = FShape->Layout->IndexOf(AName);
    return index >= 0 && !IsNullAt(index) ? ValueAt(index).ToInt32() : ADefault;
}

QString TSQL_Fields::TryStringByName(const QString &AName, const QString &ADefault) const
{
    const int index = FShape->Layout->IndexOf(AName);
    return index >= 0 && !IsNullAt(index) ? ValueAt(index).ToString() : ADefault;
}

TDateTime TSQL_Fields::TryDateTimeByName(const QString &AName, TDateTime ADefault) const
{
    const int index = FShape->Layout->IndexOf(AName);
    return index >= 0 && !IsNullAt(index) ? ValueAt(index).ToDateTime() : ADefault;
}

Currency TSQL_Fields::TryMoneyByName(const QString &AName, Currency ADefault) const
{
    const int index = FShape->Layout->IndexOf(AName);
    return index >= 0 && !IsNullAt(index) ? ValueAt(index).ToCurrency() : ADefault;
}

double TSQL_Fields::TryDoubleByName(const QString &AName, double ADefault) const
{
    const int index = FShape->Layout->IndexOf(AName);
    return index >= 0 && !IsNullAt(index) ? ValueAt(index).ToDouble() : ADefault;
}

// The result tells whether the field exists, not whether it holds anything: a Null field gives
// True with an empty text. AValue is overwritten in both cases.
bool TSQL_Fields::TryStringByNameOrEmpty(const QString &AName, QString &AValue) const
{
    const int index = FShape->Layout->IndexOf(AName);
    AValue = index >= 0 ? StringOf(ValueAt(index)) : QString();
    return index >= 0;
}

// ---- Identity and deleted flag ------------------------------------------------------------------

qint64 TSQL_Fields::GetIdentityValue() const
{
    // Stricter than IdentityField: a name that is set but not among the fields raises, while a row
    // without any identity gives 0.
    int index = -1;
    if (IdentityIndex() >= 0)
        index = CheckedIndex(IdentityIndex());
    else if (!IdentityName().isEmpty())
        index = FieldByName(IdentityName(), kGetValueByName);
    else
        return 0;
    return IdOrZeroAt(index);
}

void TSQL_Fields::SetIdentityValue(qint64 AValue)
{
    // Both branches store 0 as Null, so setting 0 makes the row one without an identity. With
    // neither index nor name there is nowhere to store the value, so it raises and does not lose
    // it.
    if (IdentityIndex() >= 0)
        SetIdOrZeroByIndex(IdentityIndex(), AValue);
    else if (!IdentityName().isEmpty())
        SetIdOrZeroByName(IdentityName(), AValue);
    else
        throw Exception(QStringLiteral("Cannot set identity value because identity field name is not defined"));
}

// The index goes before the name, as for the identity. A row without a deleted flag, or with Null
// in it, counts as not deleted.
bool TSQL_Fields::GetDeletedValue() const
{
    if (DeletedIndex() >= 0)
        return BoolOr(ValueAt(CheckedIndex(DeletedIndex())), false);
    if (!DeletedName().isEmpty())
        return BoolOr(ValueAt(FieldByName(DeletedName(), kGetValueByName)), false);
    return false;
}

void TSQL_Fields::SetDeletedValue(bool AValue)
{
    // A row without a deleted flag ignores the call, and GetDeletedValue goes on returning False.
    if (DeletedIndex() >= 0)
        SetValueByIndex(DeletedIndex(), Variant(AValue));
    else if (!DeletedName().isEmpty())
        SetValueByName(DeletedName(), Variant(AValue));
}

// ---- Iteration, text, combining rows ------------------------------------------------------------

void TSQL_Fields::Iterate(const TIterateHandler &AIterateHandler)
{
    // GetField expands the row on the first round, so the handler gets a pointer it can write
    // through. The count is read anew each time, so fields added by the handler are visited too.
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
    for (int i = 0; i < GetFieldCount(); ++i)
        parts << NameAt(i) + QLatin1Char('=') + ParameterAt(i).GetValueText();
    return parts.join(QLatin1String(", "));
}

QString TSQL_Fields::AsString(const QStringList &AFieldNames) const
{
    QStringList parts;
    parts.reserve(AFieldNames.size());
    // The text follows the order of the given names and repeats a name that is listed twice.
    for (const QString &name : AFieldNames) {
        const int index = FShape->Layout->IndexOf(name);
        if (index < 0)
            throw Exception(QStringLiteral("Field not found: ") + name);
        parts << NameAt(index) + QLatin1Char('=') + ParameterAt(index).GetValueText();
    }
    return parts.join(QLatin1String(", "));
}

// Works in both directions and by position, so the two rows must declare the same fields in the
// same order. A field modified in the other row is copied here; otherwise this row's value goes
// there. With 1, 2 here and 5 (modified), 6 there, both end up with 5, 2. The receiving field is
// marked as modified.
void TSQL_Fields::SyncModifiedFieldsFrom(TSQL_Fields &ASQL_Fields)
{
    for (int i = 0; i < GetFieldCount(); ++i) {
        // Raises when the other row is shorter; the fields before that point have already been
        // exchanged.
        ASQL_Fields.CheckedIndex(i);
        if (ASQL_Fields.ModifiedAt(i))
            StoreAt(i, ASQL_Fields.ValueAt(i));
        else
            ASQL_Fields.StoreAt(i, ValueAt(i));
    }
}

// A name that both rows have gets the other row's value; the type and flags here stay. A new name
// is added as neither selectable nor updateable, so joined data does not become part of this row's
// statements through its flags.
void TSQL_Fields::JoinFields(const TSQL_Fields &ASQL_Fields)
{
    try {
        for (int i = 0; i < ASQL_Fields.GetFieldCount(); ++i) {
            const QString &name = ASQL_Fields.NameAt(i);
            const int own = FShape->Layout->IndexOf(name);
            if (own >= 0)
                StoreAt(own, ASQL_Fields.ValueAt(i));
            else
                DeclareField(name, ASQL_Fields.TypeAt(i), ASQL_Fields.ValueAt(i), false, false, "AddField");
        }
    } catch (const EAbort &) {
        // Passed on unchanged, so that it keeps its type instead of becoming a plain Exception
        // with the text below.
        throw;
    } catch (const Exception &e) {
        // Fields joined before the failure remain in the row.
        throw Exception(QStringLiteral("Error loading fields in TSQL_Fields.JoinFields: ") + e.Message());
    }
}

void TSQL_Fields::DuplicateField(const QString &ASourceFieldName, const QString &ADestFieldName)
{
    const int source = FShape->Layout->IndexOf(ASourceFieldName);
    if (source < 0)
        RaiseFieldNotFound(ASourceFieldName);
    // Type and value are taken over, but not the column name or the flags: the duplicate is
    // neither selectable nor updateable.
    DeclareField(ADestFieldName, TypeAt(source), ValueAt(source), false, false, "AddField");
}

// ---- Streams ------------------------------------------------------------------------------------

void TSQL_Fields::SaveToStream(QIODevice &AStream) const
{
    // Layout: row header, number of fields, then for each field a header of its own and the
    // parameter. Row names, flags and modified marks are not written, so reading cannot bring them
    // back.
    WriteRowModelStreamHeader(AStream, kSqlFieldsStreamLabel, 1);
    StreamWriteLE<qint32>(AStream, GetFieldCount());
    for (int i = 0; i < GetFieldCount(); ++i) {
        WriteRowModelStreamHeader(AStream, kSqlFieldStreamLabel, 1);
        ParameterAt(i).SaveToStream(AStream);
    }
}

void TSQL_Fields::LoadFromStream(QIODevice &AStream)
{
    const quint16 version = ReadRowModelStreamHeader(AStream, kSqlFieldsStreamLabel, {1, 2}, "fields");
    if (version == 2) {
        // The stream holds the identity name, its index, the deleted name and its index, in this
        // order. Each read has its own statement because C++ does not fix the order in which
        // arguments are evaluated.
        SetRowNames(RowTableName(), ReadTextFromStream(AStream), DeletedName());
        SetIdentityAndDeletedIndexes(StreamReadLE<qint32>(AStream), DeletedIndex());
        SetRowNames(RowTableName(), IdentityName(), ReadTextFromStream(AStream));
        SetIdentityAndDeletedIndexes(IdentityIndex(), StreamReadLE<qint32>(AStream));
        // This text and the number after it are read only to get past them; skipping the reads
        // would make the count come from the wrong place.
        ReadTextFromStream(AStream);
        StreamReadLE<qint32>(AStream);
    }
    const qint32 count = StreamReadLE<qint32>(AStream);
    // The fields are added to those already in the row, which is not cleared first. A count of
    // zero or less adds nothing.
    for (qint32 i = 0; i < count; ++i) {
        ReadRowModelStreamHeader(AStream, kSqlFieldStreamLabel, {1}, "field");
        TSQL_Parameter field;
        field.LoadFromStream(AStream);
        // Applies to fields that were there before loading as well as to repeats in the stream.
        // Fields read before the clash stay in the row.
        if (HasField(field.Name))
            throw Exception(QStringLiteral("Key already exists in TStdUniqueKeyGenericDictionary<TKey, TValue>.Add"));
        // The flags are not in the stream, so a loaded field is selectable, updateable and
        // modified, whatever it was when saved.
        AppendField({field.Name, QString(), field.DataType, true, true}, TSQL_FieldValue(field.Value, true));
    }
}

// Picks the initialiser by the wanted type, not by the type of the value; the initialiser then
// converts and also deals with the default and the converter. Types without an initialiser here,
// such as ftGuid and ftBlob, raise.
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
    // Set here because the initialisers belong to the parameter, which has no such flag. A
    // conversion that raises does not get this far, so the mark stays as it was.
    AField->Modified = true;
}

} // namespace bcv
