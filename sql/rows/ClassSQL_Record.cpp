/*
 * Builds INSERT, UPDATE, DELETE and SELECT statements from a row's fields and flags, runs them
 * through the row's TSQL_Core and puts what comes back into the fields. A write first calls its
 * Before hook, then collects the fields and the SQL, runs the statement and calls the After hook,
 * so a hook can still change what is sent. Reads open a query, demand exactly one row and match
 * its columns to fields by name. Fields that the row lacks are ignored on reading, while
 * JoinFields adds them. The stream methods put table, identity and deleted names in front of the
 * base class's field list.
 */
#include "sql/rows/ClassSQL_Record.h"
#include "sql/rows/IdentityInsert.h"

#include "foundation/files/StdFileRoutines.h"
#include "foundation/files/StreamIo.h"
#include "sql/rows/RowModelStream.h"
#include "sql/rows/SqlNames.h"

#include <algorithm>

namespace bcv {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// The column a field is written to: an empty ColumnName means that the column has the field's own
// name. Placeholders use Name in either case, so a field Qty with ColumnName Quantity gives column
// Quantity and parameter :Qty.
const QString &ColumnOf(const TSQL_Field &AField)
{
    return CheckedSqlName(AField.ColumnName.isEmpty() ? AField.Name : AField.ColumnName);
}

// Columns and placeholders are built in the same pass, so the two lists keep the same order and
// length. The placeholder is the field's Name because ParametersOf hands over parameters under
// that name.
QString InsertSQL(const QString &ATableName, const QList<const TSQL_Field *> &AFields)
{
    QString columns;
    QString parameters;
    columns.reserve(10240);
    parameters.reserve(5120);
    for (const TSQL_Field *field : AFields) {
        // Each pass adds text to both lists, so a non-empty column list means that both need a
        // separator.
        if (!columns.isEmpty()) {
            columns += QLatin1String(", ");
            parameters += QLatin1String(", ");
        }
        columns += QLatin1Char('[') + ColumnOf(*field) + QLatin1Char(']');
        parameters += QLatin1Char(':') + CheckedSqlName(field->Name);
    }
    return QStringLiteral("INSERT INTO ") + BracketedSqlName(ATableName) + QLatin1String(" (") + kCrLf + columns + kCrLf
        + QLatin1String(") VALUES (") + kCrLf + parameters + QLatin1Char(')');
}

// The identity goes into the WHERE clause as a number and not as a placeholder, so the parameters
// that belong to this text are those of AFields alone. ExecUpdate turns down an empty AFields
// before it calls this.
QString UpdateSQL(const QString &ATableName, const QString &AIdentityName, qint64 AIdentityValue,
    const QList<const TSQL_Field *> &AFields)
{
    QString sql;
    sql.reserve(10240);
    sql += QLatin1String("UPDATE ") + BracketedSqlName(ATableName) + QLatin1String(" SET") + kCrLf;
    for (qsizetype i = 0; i < AFields.size(); ++i) {
        if (i > 0)
            sql += QLatin1String(", ") + kCrLf;
        sql += QLatin1Char('[') + ColumnOf(*AFields[i]) + QLatin1String("]=:") + CheckedSqlName(AFields[i]->Name);
    }
    sql += kCrLf + QLatin1String("WHERE ") + BracketedSqlName(AIdentityName) + QLatin1Char('=')
        + QString::number(AIdentityValue);
    return sql;
}

} // namespace

// ---- Construction -------------------------------------------------------------------------------

TSQL_Record::TSQL_Record(TSQL_Core *ASQL_Core, int AFieldCount) : TSQL_Fields(AFieldCount), FSQL_Core(ASQL_Core) { }

// Leaves the identity and deleted positions unset; IdentityField() and DeletedField() then find
// them by name.
TSQL_Record::TSQL_Record(TSQL_Core *ASQL_Core, const QString &ATableName, const QString &AIdentityName,
    qint64 AIdentityValue, const QString &ADeletedName, bool ADeletedValue, int AFieldCount)
    : TSQL_Fields(AFieldCount), FSQL_Core(ASQL_Core)
{
    DeclareIdentityAndDeleted(ATableName, AIdentityName, AIdentityValue, ADeletedName, ADeletedValue);
}

// Also fixes the identity and deleted positions, so that later access needs no search by name. The
// index variables are meant to be shared by rows declared alike: the first row fills them in and
// later rows must agree.
TSQL_Record::TSQL_Record(TSQL_Core *ASQL_Core, const QString &ATableName, const QString &AIdentityName,
    qint64 AIdentityValue, int &AIdentityIndex, const QString &ADeletedName, bool ADeletedValue, int &ADeletedIndex,
    int AFieldCount)
    : TSQL_Fields(AFieldCount), FSQL_Core(ASQL_Core)
{
    DeclareIdentityAndDeleted(ATableName, AIdentityName, AIdentityValue, ADeletedName, ADeletedValue);
    // With both variables at -1, the first row stores 0 for the identity and 1 for the deleted
    // flag, the order in which DeclareIdentityAndDeleted adds them. A later row that finds another
    // position raises, since code reading by these indexes would hit the wrong field.
    const auto keep = [](int ANewIndex, int &AIndex) {
        if (AIndex == -1)
            AIndex = ANewIndex;
        else if (AIndex != ANewIndex)
            throw Exception(QStringLiteral("Indexing is corrupt TSQL_Record.Create"));
    };
    const int identityIndex = GetIndexByName(AIdentityName);
    const int deletedIndex = ADeletedName.isEmpty() ? -1 : GetIndexByName(ADeletedName);
    SetIdentityAndDeletedIndexes(identityIndex, deletedIndex);
    keep(identityIndex, AIdentityIndex);
    // A row without a deleted flag sets the variable to -1 whatever it held, and no comparison
    // takes place.
    if (ADeletedName.isEmpty())
        ADeletedIndex = -1;
    else
        keep(deletedIndex, ADeletedIndex);
}

// The base class cannot be copied, so it starts empty with room for the source's fields and
// CopyFrom fills it. The copy uses the same TSQL_Core object as the source.
TSQL_Record::TSQL_Record(const TSQL_Record &ADatabaseRecord)
    : TSQL_Fields(ADatabaseRecord.GetFieldCount()), FSQL_Core(ADatabaseRecord.FSQL_Core)
{
    CopyFrom(ADatabaseRecord);
}

TSQL_Record::~TSQL_Record() = default;

// Needs a row without these fields, as AddField raises for a name already present. The identity is
// declared first, which gives it position 0 in a new row.
void TSQL_Record::DeclareIdentityAndDeleted(const QString &ATableName, const QString &AIdentityName,
    qint64 AIdentityValue, const QString &ADeletedName, bool ADeletedValue)
{
    SetRowNames(ATableName, AIdentityName, ADeletedName);
    AddField(AIdentityName, ftLargeint, Variant(AIdentityValue));
    if (!ADeletedName.isEmpty())
        AddField(ADeletedName, ftBoolean, Variant(ADeletedValue));
}

// ClearFields empties the identity and deleted names but not the table name, which is why that is
// reset separately. The connection stays, so the row can be declared or loaded again.
void TSQL_Record::Clear()
{
    ClearFields();
    SetTableName(QString());
}

// The identity does not count, but a deleted flag does: a flag holding False is a value, so such a
// row gives false here. A row without fields gives true.
bool TSQL_Record::HasAllNullValues() const
{
    const int identity = IdentityField();
    for (int i = 0; i < GetFieldCount(); ++i)
        if (i != identity && !IsNullAt(i))
            return false;
    return true;
}

// Takes the names, table name included, and the connection as well as the fields. The class values
// remain those of this row, as CopyFieldsFrom leaves them alone.
void TSQL_Record::CopyFrom(const TSQL_Record &ADatabaseRecord)
{
    CopyFieldsFrom(ADatabaseRecord, ADatabaseRecord.RowNames());
    FSQL_Core = ADatabaseRecord.FSQL_Core;
}

// Creates a plain TSQL_Record even when called on a derived row that does not override it.
std::unique_ptr<TSQL_Record> TSQL_Record::GetCopy() const
{
    return std::make_unique<TSQL_Record>(*this);
}

// The identity becomes Null too, so ExecUpdateOrInsert would insert this row afterwards.
void TSQL_Record::SetAllValuesToDefault()
{
    SetAllValuesToNull();
}

TSQL_Core &TSQL_Record::Core() const
{
    if (!FSQL_Core)
        throw Exception(
            QStringLiteral("Cannot run a statement for table %1: the row has no database connection").arg(TableName()));
    return *FSQL_Core;
}

// ---- SQL text -----------------------------------------------------------------------------------

QList<const TSQL_Field *> TSQL_Record::WriteFields() const
{
    // The identity is left out of both INSERT and UPDATE, even when it is modified and updateable.
    const int identity = IdentityField();
    QList<const TSQL_Field *> fields;
    for (int i = 0; i < GetFieldCount(); ++i)
        if (i != identity && UpdateableAt(i) && ModifiedAt(i))
            fields << GetField(i);
    return fields;
}

// Copies the parameter part of each field in list order. Pass the same list that the SQL text was
// built from, so that placeholders and values belong together.
TSQL_ParamArray TSQL_Record::ParametersOf(const QList<const TSQL_Field *> &AFields) const
{
    TSQL_ParamArray params;
    params.reserve(AFields.size());
    for (const TSQL_Field *field : AFields)
        params << static_cast<const TSQL_Parameter &>(*field);
    return params;
}

// Shows the statement for the flags and values as they are now. BeforeWrite is not called, so
// ExecInsert may send something else if that hook changes fields; the same goes for
// CreateUpdateSQL and ExecUpdate.
QString TSQL_Record::CreateInsertSQL() const
{
    return InsertSQL(TableName(), WriteFields());
}

QString TSQL_Record::CreateUpdateSQL() const
{
    return UpdateSQL(TableName(), IdentityName(), GetIdentityValue(), WriteFields());
}

QString TSQL_Record::CreateDeleteSQL() const
{
    QString sql;
    sql.reserve(1024);
    // A row with a deleted flag is kept in the table and only marked. That form has one
    // placeholder, named after the flag field, which ExecDelete must supply; the DELETE form has
    // none.
    if (const int deleted = DeletedField(); deleted >= 0)
        sql += QLatin1String("UPDATE ") + BracketedSqlName(TableName()) + QLatin1String(" SET ")
            + BracketedSqlName(NameAt(deleted)) + QLatin1String("=:") + NameAt(deleted);
    else
        sql += QLatin1String("DELETE FROM ") + BracketedSqlName(TableName());
    sql += QLatin1String(" WHERE ") + BracketedSqlName(IdentityName()) + QLatin1Char('=')
        + QString::number(GetIdentityValue());
    return sql;
}

QString TSQL_Record::GetSelectFields(bool AIncludeIdentityField) const
{
    QString sb;
    sb.reserve(10240);
    GetSelectFields(sb, AIncludeIdentityField);
    return sb;
}

void TSQL_Record::GetSelectFields(QString &ASb, bool AIncludeIdentityField) const
{
    // No position equals -1, so including the identity means that nothing is skipped on its
    // account. An identity that is not selectable stays out either way.
    const int identity = AIncludeIdentityField ? -1 : IdentityField();
    const QString table = BracketedSqlName(TableName()) + QLatin1Char('.');
    bool first = true;
    for (int i = 0; i < GetFieldCount(); ++i) {
        if (!SelectableAt(i) || i == identity)
            continue;
        if (!first)
            ASb += QLatin1String(", ");
        first = false;
        const QString &column = ColumnAt(i);
        // A renamed column is given the field's name as alias, because ReadFields looks up result
        // columns by field name and would otherwise pass over it.
        if (column.isEmpty())
            ASb += table + BracketedSqlName(NameAt(i));
        else
            ASb += table + BracketedSqlName(column) + QLatin1String(" AS ") + BracketedSqlName(NameAt(i));
    }
}

// Keys on the same field are alternatives (OR), keys on different fields must all hold (AND). With
// keys A=5, A=7 and B=0 the clause is (((A=5)) OR ((A=7))) AND (((B=0) OR (B IS NULL))). Key
// values are written into the text as integers, so the statement needs no parameters.
// AOrderCondition is added as given, without the words ORDER BY.
QString TSQL_Record::CreateSelectSQL(const QList<TIndexedVariant> &AForeignKeys, const QString &AOrderCondition) const
{
    QString sql;
    sql.reserve(10240);
    sql += QLatin1String("SELECT ");
    GetSelectFields(sql, true);
    sql += kCrLf + QLatin1String("FROM ") + BracketedSqlName(TableName()) + kCrLf;
    if (!AForeignKeys.isEmpty()) {
        // Conditions grouped by field in the order the fields first appear.
        QList<int> order;
        QList<QStringList> groups;
        for (const TIndexedVariant &key : AForeignKeys) {
            const QString name = BracketedSqlName(GetNameByIndex(key.Index));
            // Null and 0 both mean "no reference", in line with the ...OrZero accessors, so either
            // one finds rows holding 0 as well as rows holding Null.
            const qint64 value = key.Value.IsNull() ? 0 : key.Value.ToInt64();
            const QString condition = value != 0 ? QStringLiteral("((%1=%2))").arg(name).arg(value)
                                                 : QStringLiteral("((%1=0) OR (%1 IS NULL))").arg(name);
            // The position in order is also the position in groups; the two lists must grow
            // together.
            const qsizetype group = order.indexOf(key.Index);
            if (group < 0) {
                order << key.Index;
                groups << QStringList {condition};
            } else {
                groups[group] << condition;
            }
        }
        QStringList parts;
        // Equal sizes mean that no field occurs twice, so each group has a single condition and
        // needs no further parentheses. Three keys on two fields give 2 against 3, and then all
        // groups are wrapped.
        const bool grouped = groups.size() != AForeignKeys.size();
        for (const QStringList &group : std::as_const(groups))
            parts << (grouped ? QLatin1Char('(') + group.join(QLatin1String(" OR ")) + QLatin1Char(')')
                              : group.first());
        sql += QLatin1String("WHERE ") + parts.join(QLatin1String(" AND "));
    }
    if (!AOrderCondition.isEmpty())
        sql += kCrLf + QLatin1String("ORDER BY ") + AOrderCondition;
    return sql;
}

TSQL_SelectQueryBuilder TSQL_Record::CreateSelectQueryBuilder() const
{
    TSQL_SelectQueryBuilder builder;
    builder.SelectSQL = QStringLiteral("SELECT ") + GetSelectFields(true);
    builder.FromSQL = QStringLiteral("FROM ") + BracketedSqlName(TableName());
    return builder;
}

TSQL_SelectQueryBuilder TSQL_Record::CreateSelectQueryBuilder(
    const TSQL_WhereQueryBuilder &AWhereQueryBuilder, const QString &AOrderCondition) const
{
    TSQL_SelectQueryBuilder builder = CreateSelectQueryBuilder();
    builder.Combine(AWhereQueryBuilder, QStringLiteral("AND"));
    // An ordering already in the builder stays in front, so AOrderCondition decides only between
    // rows that it leaves equal.
    if (!AOrderCondition.isEmpty())
        builder.OrderBySQL = builder.OrderBySQL.isEmpty() ? AOrderCondition
                                                          : builder.OrderBySQL + QLatin1String(", ") + AOrderCondition;
    return builder;
}

// ---- Running statements -------------------------------------------------------------------------

qint64 TSQL_Record::ExecStatement(TSQL_Query &AQuery, const QString &ASQLString, const TSQL_ParamArray &AParams)
{
    TSQL_Core &core = Core();
    return AParams.isEmpty() ? core.sqlExec(AQuery, ASQLString) : core.sqlExec(AQuery, ASQLString, AParams);
}

qint64 TSQL_Record::ExecInsert(TSQL_Query &AQuery, bool ASelectIdentity)
{
    return ExecInsertFollowedBy(AQuery, ASelectIdentity, {});
}

// Runs the INSERT and stores the new identity in the row. AFollowUp is passed on only when
// ASelectIdentity is set; without it the result is 0.
qint64 TSQL_Record::ExecInsertFollowedBy(
    TSQL_Query &AQuery, bool ASelectIdentity, const std::function<void(qint64 AIdentity)> &AFollowUp)
{
    TSQL_Core &core = Core();
    const TSqlDriverType driver = core.GetSqlDriverType();
    // Checked before any hook or statement, so a driver without identity support here fails with
    // nothing sent. An INSERT that does not ask for the identity accepts any driver.
    if (ASelectIdentity && driver != sdtMySql && driver != sdtSqlServer)
        throw Exception(QStringLiteral("Incomplete switch for SQL driver code: ") + QString::number(int(driver)));
    // The identity is set after the INSERT; a row that has none must fail before the INSERT runs.
    if (IdentityIndex() < 0 && IdentityName().isEmpty())
        SetIdentityValue(0);
    BeforeWrite();
    // Collected after BeforeWrite, so that fields set by the hook are written too. Text and
    // parameters both come from this one list.
    const QList<const TSQL_Field *> fields = WriteFields();
    const QString sql = InsertSQL(TableName(), fields);
    const TSQL_ParamArray params = ParametersOf(fields);
    qint64 identity = 0;
    if (ASelectIdentity)
        identity = ExecIdentityInsert(core, AQuery, sql, params, TableName(), IdentityName(), AFollowUp);
    else
        ExecStatement(AQuery, sql, params);
    // Without ASelectIdentity this stores Null, since identity is still 0, and replaces any
    // identity the row had before.
    SetIdentityValue(identity);
    AfterWrite();
    return identity;
}

qint32 TSQL_Record::ExecUpdate(TSQL_Query &AQuery)
{
    // Called for its exception alone: a row without a connection fails before BeforeWrite has
    // changed anything.
    Core();
    BeforeWrite();
    const QList<const TSQL_Field *> fields = WriteFields();
    const qint64 identity = GetIdentityValue();
    // An empty SET list is a syntax error on both servers; say what is wrong before sending it.
    if (fields.isEmpty())
        throw Exception(QStringLiteral("Nothing to update in table %1 for ID=%2: no updateable field is modified")
                            .arg(TableName())
                            .arg(identity));
    const qint64 rows
        = ExecStatement(AQuery, UpdateSQL(TableName(), IdentityName(), identity, fields), ParametersOf(fields));
    // Runs whatever the row count is. An UPDATE that matches no row raises nothing here, so a
    // caller who cares must look at the result.
    AfterWrite();
    return qint32(rows);
}

qint32 TSQL_Record::ExecDelete(TSQL_Query &AQuery)
{
    Core();
    BeforeDelete();
    // Drops the marks of pending changes, which a delete does not write. With a deleted flag,
    // SetDeletedValue then marks that field as the only modified one.
    ResetModified();
    TSQL_ParamArray params;
    // Takes the same decision as CreateDeleteSQL, so the parameter is there exactly when the text
    // has its placeholder. The flag must be set before ParameterAt copies it.
    if (const int deleted = DeletedField(); deleted >= 0) {
        SetDeletedValue(true);
        params << ParameterAt(deleted);
    }
    const qint64 rows = ExecStatement(AQuery, CreateDeleteSQL(), params);
    AfterDelete();
    return qint32(rows);
}

// Reloads the row by its current identity, which must be set beforehand: Null is searched for as
// 0. ReadFields calls the read hooks again inside this pair, so overrides must cope with nested
// calls.
void TSQL_Record::ExecSelect(TSQL_Query &AQuery)
{
    BeforeReadFields();
    TSQL_SelectQueryBuilder builder = CreateSelectQueryBuilder();
    builder.AddCondition(BracketedSqlName(TableName()) + QLatin1Char('.') + BracketedSqlName(IdentityName()),
        Variant(GetIdentityValue()), ftLargeint, QStringLiteral("="), QStringLiteral("AND"));
    LoadSQL(AQuery, builder);
    AfterReadFields();
}

// The forms without a query create one for the duration of the call, and raise through Core() when
// the row has no connection.
qint64 TSQL_Record::ExecInsert(bool ASelectIdentity)
{
    TSQL_QueryPtr query = Core().CreateQuery();
    return ExecInsert(*query, ASelectIdentity);
}

qint32 TSQL_Record::ExecUpdate()
{
    TSQL_QueryPtr query = Core().CreateQuery();
    return ExecUpdate(*query);
}

void TSQL_Record::ExecSelect()
{
    TSQL_QueryPtr query = Core().CreateQuery();
    ExecSelect(*query);
}

qint32 TSQL_Record::ExecDelete()
{
    TSQL_QueryPtr query = Core().CreateQuery();
    return ExecDelete(*query);
}

// The identity alone decides: 0 or Null inserts, anything else updates. An UPDATE that finds no
// row does not turn into an INSERT, and the identity is returned all the same.
qint64 TSQL_Record::ExecUpdateOrInsert(TSQL_Query &AQuery, bool ASelectIdentity)
{
    const qint64 identity = GetIdentityValue();
    if (identity != 0) {
        ExecUpdate(AQuery);
        return identity;
    }
    return ExecInsert(AQuery, ASelectIdentity);
}

qint64 TSQL_Record::ExecUpdateOrInsert(bool ASelectIdentity)
{
    TSQL_QueryPtr query = Core().CreateQuery();
    return ExecUpdateOrInsert(*query, ASelectIdentity);
}

// ---- Reading ------------------------------------------------------------------------------------

namespace {

/// Reads the only row of the open query through AReadRow; the query is closed in every case.
template<typename TReadRow> void ReadOnlyRow(TSQL_Query &AQuery, TReadRow AReadRow)
{
    try {
        if (AQuery.Eof())
            throw Exception(QStringLiteral("Query returned no rows"));
        AReadRow();
        // A second row is noticed only after AReadRow has run, so the exception below leaves the
        // target with the values of the first row.
        AQuery.Next();
        if (!AQuery.Eof())
            throw Exception(QStringLiteral("Query returned more than one row"));
    } catch (...) {
        AQuery.Close();
        throw;
    }
    AQuery.Close();
}

} // namespace

void TSQL_Record::LoadSQL(TSQL_Query &AQuery, const TSQL_SelectQueryBuilder &ASelectQueryBuilder)
{
    TSQL_Parameters parameters;
    ASelectQueryBuilder.GetParameters(parameters);
    // ReadOnlyRow closes the query only once it has been opened, so a failure while opening has to
    // be handled here.
    try {
        Core().sqlOpen(AQuery, parameters);
    } catch (...) {
        AQuery.Close();
        throw;
    }
    ReadOnlyRow(AQuery, [&] { ReadFields(AQuery); });
}

void TSQL_Record::LoadSQL(const TSQL_SelectQueryBuilder &ASelectQueryBuilder)
{
    TSQL_QueryPtr query = Core().CreateQuery();
    LoadSQL(*query, ASelectQueryBuilder);
}

void TSQL_Record::LoadSQL(TSQL_Query &AQuery, const QString &SQLString)
{
    try {
        Core().sqlOpen(AQuery, SQLString);
    } catch (...) {
        AQuery.Close();
        throw;
    }
    ReadOnlyRow(AQuery, [&] { ReadFields(AQuery); });
}

void TSQL_Record::LoadSQL(const QString &SQLString)
{
    TSQL_QueryPtr query = Core().CreateQuery();
    LoadSQL(*query, SQLString);
}

// Stores each result column in the field of the same name, converted to that field's type. Columns
// without a field are ignored and fields without a column keep their value. StoreAt marks what it
// stores as modified.
void TSQL_Record::ReadFields(TSQL_Query &AQuery)
{
    BeforeReadFields();
    try {
        const TSQL_Core &core = Core();
        const int count = AQuery.FieldCount();
        for (int i = 0; i < count; ++i) {
            const TDbField &column = AQuery.Field(i);
            if (const int field = IndexOfName(column.Name()); field >= 0)
                StoreAt(field, core.ConvertFieldValueFromQuery(TypeAt(field), column.Value()));
        }
    } catch (const EAbort &) {
        throw;
    } catch (const Exception &e) {
        throw Exception(QStringLiteral("Error loading fields in TSQL_Record.ReadFields: ") + e.Message());
    }
    AfterReadFields();
}

// Matches by name, so the two rows may have different layouts. Values are taken over without the
// type conversion that the query form makes.
void TSQL_Record::ReadFields(const TSQL_Fields &ARecord)
{
    BeforeReadFields();
    try {
        for (int i = 0; i < ARecord.GetFieldCount(); ++i)
            if (const int field = IndexOfName(ARecord.GetNameByIndex(i)); field >= 0)
                StoreAt(field, ARecord.GetValueByIndex(i));
    } catch (const EAbort &) {
        throw;
    } catch (const Exception &e) {
        throw Exception(QStringLiteral("Error loading fields in TSQL_Record.ReadFields: ") + e.Message());
    }
    AfterReadFields();
}

// Unlike ReadFields, calls AfterReadFields on failure too, so the hooks stay paired.
void TSQL_Record::JoinFields(const TSQL_Fields &ASQL_Fields)
{
    BeforeReadFields();
    try {
        TSQL_Fields::JoinFields(ASQL_Fields);
    } catch (...) {
        AfterReadFields();
        throw;
    }
    AfterReadFields();
}

// ---- Streams ------------------------------------------------------------------------------------

void TSQL_Record::SaveToStream(QIODevice &AStream) const
{
    // LoadFromStream reads these parts back in this order for version 1, so neither order nor
    // width may change under that number. The empty text and the -1 fill two places that the
    // reader skips.
    WriteRowModelStreamHeader(AStream, kSqlRecordStreamLabel, 1);
    WriteTextToStream(AStream, TableName());
    WriteTextToStream(AStream, IdentityName());
    StreamWriteLE<qint32>(AStream, IdentityIndex());
    WriteTextToStream(AStream, DeletedName());
    StreamWriteLE<qint32>(AStream, DeletedIndex());
    WriteTextToStream(AStream, QString());
    StreamWriteLE<qint32>(AStream, -1);
    TSQL_Fields::SaveToStream(AStream);
}

// Appends to the fields already present, so a row that still has one of the stored names raises;
// call Clear first to reuse a row.
void TSQL_Record::LoadFromStream(QIODevice &AStream)
{
    const quint16 version = ReadRowModelStreamHeader(AStream, kSqlRecordStreamLabel, {1, 2}, "record");
    SetTableName(ReadTextFromStream(AStream));
    // In version 2 the identity and deleted names and positions are not stored here but come with
    // the field list.
    if (version == 1) {
        // Each call contains just one read, because C++ does not fix the order in which arguments
        // are evaluated and two reads in one call could be swapped. The other arguments hand back
        // the present values unchanged.
        SetRowNames(TableName(), ReadTextFromStream(AStream), DeletedName());
        SetIdentityAndDeletedIndexes(StreamReadLE<qint32>(AStream), DeletedIndex());
        SetRowNames(TableName(), IdentityName(), ReadTextFromStream(AStream));
        SetIdentityAndDeletedIndexes(IdentityIndex(), StreamReadLE<qint32>(AStream));
        // Read and dropped, to bring the stream to the start of the field list.
        ReadTextFromStream(AStream);
        StreamReadLE<qint32>(AStream);
    }
    TSQL_Fields::LoadFromStream(AStream);
}

} // namespace bcv
