// The named, variant-valued fields of one row: the base of every entity row, with Null-aware typed
// accessors, per-field flags that decide what the generated SQL selects and writes, and the
// field-list stream.
#pragma once

#include "foundation/core/Variant.h"
#include "foundation/text/CommonRoutines.h"
#include "sql/driver/SQL_Parameters.h"
#include "sql/rows/SQL_FieldLayout.h"
#include "sql/rows/SQL_FieldValue.h"

#include <QIODevice>
#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

namespace bcv {

/// One field: the parameter part (name, value, type, column name) and three flags. Made by its
/// TSQL_Fields when a caller asks for a field object (GetField); its name must not be changed.
struct TSQL_Field : TSQL_Parameter {
    bool Modified = true; ///< set since the last ResetModified; INSERT and UPDATE write only these
    bool Selectable = true; ///< read by SELECT statements
    bool Updateable = true; ///< written by INSERT and UPDATE statements
};
using PSQL_Field = TSQL_Field *;

/// The fields of one row, found by exact (case-sensitive) name through a hash dictionary or by
/// position in declaration order, which every iteration, stream and SQL column list follows.
///
/// Row classes declare their fields once, in a fixed order, and afterwards change only values and
/// flags; with an index variable per field (see AddField) hot paths read by position. The
/// by-index accessors take a position 0 to GetFieldCount() - 1; another raises bcv::Exception.
///
/// Null means "no value": the ...OrZero setters store Null for 0, an empty text or the zero GUID, and
/// the typed getters read Null back as those values. A value "equals False" when it is the Boolean
/// False or a number equal to 0 (texts: "False" or "0").
///
/// No lock: one thread at a time; rows shared between threads are guarded by the table or cache that
/// holds them. Failures raise bcv::Exception with the messages documented per method. Not copyable:
/// use CopyFrom.
///
/// Storage: what rows declared alike have in common (names, types, flags, column names, the index by
/// name, the table, identity and deleted names and positions) is one shared TSQL_RowShape; a row holds
/// a 16-byte value per field with its modified mark. Field objects exist only once a caller asks for one
/// through GetField: from then on this row keeps its fields as objects (pointers stay valid until the
/// fields are cleared); copies made of it are compact again.
class TSQL_Fields
{
public:
    /// Called with each field in index order.
    using TIterateHandler = std::function<void(PSQL_Field AField)>;
    using TForEachHandler = std::function<void(int AIndex, PSQL_Field AField)>;

    /// Empty, with room for AInitialCapacity fields before the dictionary grows.
    explicit TSQL_Fields(int AInitialCapacity);
    virtual ~TSQL_Fields();
    TSQL_Fields(const TSQL_Fields &) = delete;
    TSQL_Fields &operator=(const TSQL_Fields &) = delete;

    // ---- Bookkeeping

    /// Removes every field; identity and deleted names emptied, indexes -1.
    void ClearFields();
    /// Replaces the fields by copies of the other object's (flags and column names included), then
    /// takes its identity and deleted names and indexes.
    void CopyFrom(const TSQL_Fields &ASQL_Fields);

    int GetFieldCount() const { return FShape->Layout->Count(); }
    bool HasField(const QString &AName) const { return FShape->Layout->IndexOf(AName) >= 0; }
    /// The field, or nullptr. The pointer stays valid until the fields are cleared.
    PSQL_Field GetField(const QString &AFieldName);
    const TSQL_Field *GetField(const QString &AFieldName) const;
    PSQL_Field GetField(int AIndex);
    const TSQL_Field *GetField(int AIndex) const { return const_cast<TSQL_Fields *>(this)->GetField(AIndex); }
    QString GetNameByIndex(int AIndex) const { return FShape->Layout->Decl(CheckedIndex(AIndex)).Name; }
    /// The position of the name, -1 when absent.
    int IndexOfName(const QString &AName) const { return FShape->Layout->IndexOf(AName); }
    /// Raises "Field "NAME" not found".
    int GetIndexByName(const QString &AName) const;
    /// Raises "Field name not found in TSQL_Fields.GetFieldTypeByName: "NAME"".
    TFieldType GetFieldTypeByName(const QString &AName) const;
    TFieldType GetFieldTypeByIndex(int AIndex) const { return TypeAt(CheckedIndex(AIndex)); }
    /// The names in index order without those listed.
    QStringList GetFieldNames(const QStringList &AExceptFieldNames = {}) const;

    const QString &IdentityName() const { return FShape->Names->IdentityName; }
    int IdentityIndex() const { return FShape->IdentityIndex; }
    const QString &DeletedName() const { return FShape->Names->DeletedName; }
    int DeletedIndex() const { return FShape->DeletedIndex; }
    /// Whether the row has a deleted flag (by index or by name).
    bool HasDeletedField() const { return FShape->DeletedIndex >= 0 || !FShape->Names->DeletedName.isEmpty(); }

    // ---- Declaring fields: each appends a field (value copied, Modified true, column name empty).
    // A name already present raises "Cannot add field "NAME" in TSQL_Fields.AddField: this field
    // already exists" (with the operation's own name) and adds nothing. The forms without an index
    // variable return the new index; the others set AIndex when it is -1 and otherwise raise
    // "Indexing is corrupt TSQL_Fields.AddField for field NAME" when it differs (the field stays
    // declared).

    int AddField(const QString &AFieldName, TFieldType ADataType, const Variant &AFieldValue);
    void AddField(const QString &AFieldName, TFieldType ADataType, const Variant &AFieldValue, int &AIndex);
    /// Selectable, not updateable.
    int AddNonUpdateableField(const QString &AFieldName, TFieldType ADataType, const Variant &AFieldValue);
    void AddNonUpdateableField(
        const QString &AFieldName, TFieldType ADataType, const Variant &AFieldValue, int &AIndex);
    /// Updateable, not selectable.
    int AddNonSelectableField(const QString &AFieldName, TFieldType ADataType, const Variant &AFieldValue);
    void AddNonSelectableField(
        const QString &AFieldName, TFieldType ADataType, const Variant &AFieldValue, int &AIndex);
    /// Neither: a value that travels with the row without being a column of its table.
    int AddNonPersistentField(const QString &AFieldName, TFieldType ADataType, const Variant &AFieldValue);
    void AddNonPersistentField(
        const QString &AFieldName, TFieldType ADataType, const Variant &AFieldValue, int &AIndex);

    // ---- Flags

    /// Each named field becomes non-selectable; an absent name raises "Field "NAME" not found".
    void SetNonSelectable(const QStringList &ANonSelectableFields);
    /// An index out of range is ignored.
    void SetNonSelectable(int ANonSelectableFieldIndex);
    void SetNonSelectable(const QString &ANonSelectableFieldName);
    /// Every field except the identity (recognised by IdentityIndex() only) and those named becomes
    /// non-selectable; the named ones keep their flag. Unknown names are ignored.
    void SetOtherFieldsNonSelectable(const QStringList &ASelectableFields);
    /// As above, but the one field given (when it exists) becomes selectable.
    void SetOtherFieldsNonSelectable(int ASelectableFieldIndex);
    void SetOtherFieldsNonSelectable(const QString &ASelectableFieldName);
    /// Raises "Field "NAME" not found" for an absent name.
    void SetUpdateable(const QStringList &AUpdateableFields, bool AUpdateable);
    /// Selectable and Updateable of every field.
    void SetPersistent(bool APersistent);
    /// The same for the named fields; raises "Field "NAME" not found".
    void SetPersistent(const QStringList &APersistentFields, bool APersistent);
    /// Raises "Field not found: NAME".
    void SetColumnName(const QString &AFieldName, const QString &AColumnName);
    void SetModified();
    void ResetModified();
    bool HasModified() const;
    /// Every value Null and every field modified.
    void SetAllValuesToNull();

    // ---- Values. By-name forms raise "Field name not found in TSQL_Fields.GetValueByName: "NAME""
    // (SetValueByName for writers) for an absent name. Every writer marks the field modified and
    // leaves DataType as it is.

    Variant GetValueByName(const QString &AName) const;
    Variant GetValueByIndex(int AIndex) const { return ValueAt(CheckedIndex(AIndex)); }
    void SetValueByName(const QString &AName, const Variant &AValue);
    void SetValueByIndex(int AIndex, const Variant &AValue);

    /// Null gives 0; others converted (EVariantTypeCastError when they do not convert).
    qint64 GetIdOrZeroByName(const QString &AName) const;
    qint64 GetIdOrZeroByIndex(int AIndex) const;
    qint32 GetIntegerOrZeroByName(const QString &AName) const;
    qint32 GetIntegerOrZeroByIndex(int AIndex) const;
    /// For fields that hold a value: Null raises the conversion error.
    qint32 GetIntegerByIndex(int AIndex) const;
    /// The absolute value.
    qint32 GetOrdinalOrZeroByName(const QString &AName) const;
    double GetDoubleOrZeroByName(const QString &AName) const;
    double GetDoubleOrZeroByIndex(int AIndex) const;
    TDateTime GetDateTimeOrZeroByName(const QString &AName) const;
    TDateTime GetDateTimeOrZeroByIndex(int AIndex) const;
    /// Double and currency values convert; any other value equal to 0 gives 0; anything else raises
    /// "Variant is not of type currency in GetVarNullOrZeroCurrency: VarType=" and the type code.
    Currency GetMoneyByName(const QString &AName) const;
    Currency GetMoneyByIndex(int AIndex) const;
    /// Null gives False; otherwise True unless the value equals False.
    bool GetBoolOrFalseByName(const QString &AName) const;
    bool GetBoolOrFalseByIndex(int AIndex) const;
    /// Null gives True; otherwise True unless the value equals False.
    bool GetBoolOrTrueByName(const QString &AName) const;
    bool GetBoolOrTrueByIndex(int AIndex) const;
    /// "Yes", or "No" for Null and values equal to False.
    QString GetYesNoByName(const QString &AName) const;
    QString GetYesNoByIndex(int AIndex) const;
    /// Null gives an empty text.
    QString GetStringByName(const QString &AName) const;
    QString GetStringByIndex(int AIndex) const;
    /// The field must be of type ftGuid, else "Parameter type is not GUID in
    /// TSQL_Fields.GetGuidOrZeroByName" (…ByIndex); an absent name raises "Field name not found in
    /// TSQL_Fields.GetGuidOrZeroByName: "NAME"". Null gives the zero GUID.
    TGUID GetGuidOrZeroByName(const QString &AName) const;
    TGUID GetGuidOrZeroByIndex(int AIndex) const;
    /// Empty for Null and 0, else the date part as YYYY-MM-DD.
    QString GetDateAsIso8601ByName(const QString &AName) const;
    QString GetDateAsIso8601ByIndex(int AIndex) const;
    /// Empty for Null and 0, else YYYY-MM-DDTHH:NN:SS.ZZZ followed by "Z".
    QString GetDateTimeAsIso8601ByName(const QString &AName) const;
    /// The value rounded down to whole days; empty for Null and when that is 0, else YYYY-MM-DD.
    QString GetDateStringByName(const QString &AName) const;
    QString GetDateStringByIndex(int AIndex) const;

    /// Null for 0.
    void SetIdOrZeroByName(const QString &AName, qint64 AValue);
    void SetIdOrZeroByIndex(int AIndex, qint64 AValue);
    void SetIntegerOrZeroByName(const QString &AName, qint32 AValue);
    void SetIntegerOrZeroByIndex(int AIndex, qint32 AValue);
    /// Stores 0 too.
    void SetIntegerByIndex(int AIndex, qint32 AValue);
    /// Null for 0; a negative value is stored as its absolute value.
    void SetOrdinalOrZeroByName(const QString &AName, qint32 AValue);
    void SetDoubleOrZeroByName(const QString &AName, double AValue);
    void SetDoubleOrZeroByIndex(int AIndex, double AValue);
    void SetDateTimeOrZeroByName(const QString &AName, TDateTime AValue);
    void SetDateTimeOrZeroByIndex(int AIndex, TDateTime AValue);
    /// Stores 0 too.
    void SetMoneyByName(const QString &AName, Currency AValue);
    void SetMoneyByIndex(int AIndex, Currency AValue);
    /// Trimmed of characters up to code 32; Null when nothing remains.
    void SetStringByName(const QString &AName, const QString &AValue);
    void SetStringByIndex(int AIndex, const QString &AValue);
    /// Null for the zero GUID, else its 16 bytes; DataType is not checked. An absent name raises
    /// "Field name not found in TSQL_Fields.SetGuidByName: "NAME"".
    void SetGuidOrZeroByName(const QString &AName, const TGUID &AValue);
    void SetGuidOrZeroByIndex(int AIndex, const TGUID &AValue);

    // Readers that never raise for an absent name: the default when the field is absent or Null,
    // otherwise the value converted to the result type. The names and signatures are those the
    // grid columns read rows through, so an adapter only forwards.

    Variant TryValueByName(const QString &AName, const Variant &ADefault) const;
    qint64 TryIdByName(const QString &AName, qint64 ADefault) const;
    /// True unless the value equals False.
    bool TryBoolByName(const QString &AName, bool ADefault) const;
    qint32 TryIntegerByName(const QString &AName, qint32 ADefault) const;
    QString TryStringByName(const QString &AName, const QString &ADefault) const;
    TDateTime TryDateTimeByName(const QString &AName, TDateTime ADefault) const;
    /// Any value that converts to currency, without GetMoneyByName's type check.
    Currency TryMoneyByName(const QString &AName, Currency ADefault) const;
    double TryDoubleByName(const QString &AName, double ADefault) const;
    /// True with the value as text (Null gives "") when the field exists; false with "" otherwise.
    bool TryStringByNameOrEmpty(const QString &AName, QString &AValue) const;

    /// With IdentityIndex() known the value there, else by IdentityName() (absent name raises as
    /// GetValueByName), else 0. Null gives 0.
    qint64 GetIdentityValue() const;
    /// Null for 0, by index or name; raises "Cannot set identity value because identity field name is
    /// not defined" when the row has neither.
    void SetIdentityValue(qint64 AValue);
    /// False without a deleted flag or for Null; else True unless the value equals False.
    bool GetDeletedValue() const;
    /// A Boolean, field modified; nothing without a deleted flag.
    void SetDeletedValue(bool AValue);

    // ---- Iteration, text, combining rows

    void Iterate(const TIterateHandler &AIterateHandler);
    void ForEach(const TForEachHandler &AForEachHandler);

    /// "NAME=value, NAME=value" in index order; values as TSQL_Parameter::GetValueText.
    QString AsString() const;
    /// The same for the given fields in the given order; raises "Field not found: NAME".
    QString AsString(const QStringList &AFieldNames) const;

    /// Makes two rows of the same layout agree position by position: where the other row's field is
    /// modified its value wins (copied here and marked modified), elsewhere this row's value is copied
    /// into the other row (marked modified there).
    virtual void SyncModifiedFieldsFrom(TSQL_Fields &ASQL_Fields);
    /// Takes over the other row's values (marked modified) and adds the fields it lacks as
    /// non-persistent fields. Raises "Error loading fields in TSQL_Fields.JoinFields: " + message.
    virtual void JoinFields(const TSQL_Fields &ASQL_Fields);
    /// Adds a non-persistent, modified copy of a field under a new name. Raises "Field "NAME" not
    /// found" for the source, the AddField message for a destination already present.
    void DuplicateField(const QString &ASourceFieldName, const QString &ADestFieldName);

    // ---- Streams

    /// The field list, version 1: label 0xFAFBFC0A, version, count, one field stream per field
    /// (label 0xFAFBFC09, version 1, the parameter stream). Column names and flags are not stored.
    void SaveToStream(QIODevice &AStream) const;
    /// Reads a field list of version 1 or 2 and appends its fields (column name empty, all flags
    /// set); version 2 also sets the identity and deleted names and indexes. Raises "Failed to read
    /// fields from stream: invalid fields label" / "… invalid fields version", "Failed to read field
    /// from stream: invalid field label" / "… invalid field version", the parameter stream's messages,
    /// EStreamError for a short stream, and "Key already exists in TStdUniqueKeyGenericDictionary<TKey,
    /// TValue>.Add" for a name already present. What was read before a failure stays.
    void LoadFromStream(QIODevice &AStream);

    /// Converts an outside value to the target type with the parameter conversions and stores it in
    /// the field, whose DataType becomes the target (ftWideString for both text types) and which
    /// becomes modified. Targets: ftString, ftWideString, ftBoolean, ftInteger, ftLargeint, ftDateTime,
    /// ftDate; another raises "Unknown field type in TSQLParameter.InitSqlParamValueAsFieldType". A
    /// failed conversion raises and changes nothing.
    static void InitSqlParamValueAsFieldType(PSQL_Field AField, TFieldType AFieldType, const Variant &AValue,
        const Variant &ADefaultValue, const TSQL_Parameter::TValueConverter &AConverter = {});

protected:
    /// The position of the field of that name; raises "Field name not found in
    /// TSQL_Fields.<AOperation>: "NAME"".
    int FieldByName(const QString &AName, const char *AOperation) const;
    /// The identity field's position as the SQL generation finds it: by index when known, else by
    /// name; -1 when the row has none.
    int IdentityField() const;
    int DeletedField() const;

    // Per position (0 to GetFieldCount() - 1, unchecked): what the row holds, in either storage.
    Variant ValueAt(int AIndex) const;
    /// Stores the value and marks the field modified.
    void StoreAt(int AIndex, const Variant &AValue);
    bool IsNullAt(int AIndex) const;
    /// The value as GetStringByIndex reads it.
    QString StringAt(int AIndex) const;
    /// The value as GetIdOrZeroByIndex reads it.
    qint64 IdOrZeroAt(int AIndex) const;
    bool ModifiedAt(int AIndex) const;
    void SetModifiedAt(int AIndex, bool AModified);
    const QString &NameAt(int AIndex) const { return FShape->Layout->Decl(AIndex).Name; }
    TFieldType TypeAt(int AIndex) const;
    const QString &ColumnAt(int AIndex) const;
    bool SelectableAt(int AIndex) const;
    bool UpdateableAt(int AIndex) const;
    /// The parameter (name, value, type, column name) of a field.
    TSQL_Parameter ParameterAt(int AIndex) const;
    /// Raises the index message for a position outside 0 to GetFieldCount() - 1.
    int CheckedIndex(int AIndex) const;

    /// The row's table (TSQL_Record's), identity and deleted names, shared by the rows that have the same.
    const QString &RowTableName() const { return FShape->Names->TableName; }
    void SetRowNames(const QString &ATableName, const QString &AIdentityName, const QString &ADeletedName);
    void SetRowNames(const TSQL_RowNamesPtr &ANames);
    const TSQL_RowNamesPtr &RowNames() const { return FShape.NamesPtr(); }
    /// The identity and deleted positions this row keeps (-1: found by name).
    void SetIdentityAndDeletedIndexes(int AIdentityIndex, int ADeletedIndex);
    /// The values a derived row class keeps per class; a change gives this row alone other values.
    const TSQL_RowClassValues &ClassValues() const { return FShape->ClassValues; }
    void SetClassValues(const TSQL_RowClassValues &AValues);
    /// Takes the other row's fields, flags and identity and deleted names and indexes, with ANames as
    /// this row's names (the table name included); the class values stay this row's.
    void CopyFieldsFrom(const TSQL_Fields &ASQL_Fields, const TSQL_RowNamesPtr &ANames);

private:
    int DeclareField(const QString &AFieldName, TFieldType ADataType, const Variant &AFieldValue, bool ASelectable,
        bool AUpdateable, const char *AOperation);
    void AppendField(const TSQL_FieldDecl &ADecl, TSQL_FieldValue AValue);
    static void CheckIndexVariable(int ANewIndex, int &AIndex, const QString &AFieldName, const char *AOperation);
    /// Field-not-found: "Field "NAME" not found".
    int FieldOrNotFound(const QString &AName) const;
    /// Changes the declarations of this row only.
    void ChangeDecls(const std::function<void(int AIndex, TSQL_FieldDecl &ADecl)> &AChange);
    /// Makes the field objects; from then on they hold this row.
    std::deque<TSQL_Field> &FieldObjects();
    /// Gives this row the shape of these parts; the other rows keep theirs.
    void Reshape(const TSQL_FieldLayoutPtr &ALayout, const TSQL_RowNamesPtr &ANames, int AIdentityIndex,
        int ADeletedIndex, const TSQL_RowClassValues &AClassValues);

    TSQL_RowShapePtr FShape; // layout, names, identity and deleted positions, class values
    TSQL_FieldValues FValues; // compact storage, empty while field objects exist
    std::unique_ptr<std::deque<TSQL_Field>> FObjects;
};

} // namespace bcv
