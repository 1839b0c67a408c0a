// One row of one table: the fields bound to a table name, an identity field and an optional deleted
// flag, with the SELECT, INSERT, UPDATE and DELETE of that row generated from the field declarations
// and run through the query runner.
#pragma once

#include "foundation/files/VariantArray.h"
#include "sql/driver/SQL_Core.h"
#include "sql/rows/ClassSQL_Fields.h"

#include <QList>
#include <functional>
#include <memory>

namespace bcv {

class TSQL_Table;

/// A row of a table. Every statement is generated once in the SQL Server form (bracketed names, named
/// ":NAME" parameters, CR LF between lines) and rewritten for MySQL by the driver when it runs. Values
/// travel only as parameters; the table, field, column, identity and deleted names that go into the
/// text must be plain identifiers ([A-Za-z0-9_]), else "Invalid identifier in SQL: "NAME"" is raised
/// before anything runs. The identity of UPDATE and DELETE goes into the text as a number.
///
/// Statements run through TSQL_Core's runner, so they are retried as every statement is (transient
/// failures only, never inside a transaction) and fail with its EDbError. Forms without a query take
/// one from the core's pool and give it back whatever happens; forms with one use the caller's.
///
/// A row has no lock and is used by one thread at a time. A row owned by a TSQL_Table (SQL_Table()
/// set) is freed by that table; any other by its creator. Not copyable: GetCopy or CopyFrom.
///
/// Subclasses override the virtual slots below; a subclass overriding one overload of ExecInsert,
/// ExecUpdate, ExecSelect or ExecDelete adds `using TSQL_Record::ExecInsert;` (and so on) to keep the
/// forms without a query visible.
class TSQL_Record : public TSQL_Fields
{
public:
    /// Empty fields with room for AFieldCount, no table name. ASQL_Core is borrowed and may be null
    /// for rows that never run a statement.
    TSQL_Record(TSQL_Core *ASQL_Core, int AFieldCount);
    /// Declares the identity field (ftLargeint, AIdentityValue also when 0) and, when ADeletedName is
    /// not empty, the deleted flag (ftBoolean). Both are found by name. Row templates are built so.
    TSQL_Record(TSQL_Core *ASQL_Core, const QString &ATableName, const QString &AIdentityName, qint64 AIdentityValue,
        const QString &ADeletedName, bool ADeletedValue, int AFieldCount);
    /// As above, with the identity and deleted positions kept in the row and in the class's index
    /// variables (set when -1, else checked: "Indexing is corrupt TSQL_Record.Create"). Without a
    /// deleted name both deleted indexes become -1. Entity rows are built so.
    TSQL_Record(TSQL_Core *ASQL_Core, const QString &ATableName, const QString &AIdentityName, qint64 AIdentityValue,
        int &AIdentityIndex, const QString &ADeletedName, bool ADeletedValue, int &ADeletedIndex, int AFieldCount);
    /// A copy of the other row through the virtual CopyFrom (of this class: constructors do not
    /// dispatch to subclasses).
    explicit TSQL_Record(const TSQL_Record &ADatabaseRecord);
    TSQL_Record &operator=(const TSQL_Record &) = delete;
    ~TSQL_Record() override;

    const QString &TableName() const { return RowTableName(); }
    void SetTableName(const QString &ATableName) { SetRowNames(ATableName, IdentityName(), DeletedName()); }
    /// The table that owns the row, or nullptr.
    TSQL_Table *SQL_Table() const { return FSQL_Table; }
    TSQL_Core *SQL_Core() const { return FSQL_Core; }
    void SetSQL_Core(TSQL_Core *ASQL_Core) { FSQL_Core = ASQL_Core; }

    /// Removes every field, empties both names, the indexes and the table name; core and owner stay.
    void Clear();
    /// PrepareForUpdate is ResetModified: owners call it after loading to track changes.
    void PrepareForUpdate() { ResetModified(); }
    /// Whether every field other than the identity is Null.
    bool HasAllNullValues() const;

    // ---- Virtual slots
    virtual void BeforeReadFields() { }
    virtual void AfterReadFields() { }
    virtual void BeforeWrite() { }
    virtual void AfterWrite() { }
    virtual void BeforeDelete() { }
    virtual void AfterDelete() { }
    /// The fields (TSQL_Fields::CopyFrom), the core and the table name; never the owning table.
    virtual void CopyFrom(const TSQL_Record &ADatabaseRecord);
    /// A new row with the same content and no owner; subclasses return their own class. The caller
    /// owns it.
    virtual std::unique_ptr<TSQL_Record> GetCopy() const;
    /// Every value Null; record classes override it with their column defaults.
    virtual void SetAllValuesToDefault();
    /// Runs the INSERT of the modified updateable fields. With ASelectIdentity the identity the INSERT
    /// generated (in this session and scope: never one a trigger made) becomes the row's identity and
    /// the result; without it the identity becomes Null and the result is 0. Raises "Incomplete switch
    /// for SQL driver code: N" for another driver kind (before anything runs) and "Cannot set identity
    /// value because identity field name is not defined" for a row without identity.
    virtual qint64 ExecInsert(TSQL_Query &AQuery, bool ASelectIdentity);
    /// Runs the UPDATE of the modified updateable fields; the rows affected. A row with nothing to
    /// write raises "Nothing to update in table T for ID=N: no updateable field is modified" before
    /// anything is sent.
    virtual qint32 ExecUpdate(TSQL_Query &AQuery);
    /// Reads the row whose identity this row holds: "Query returned no rows" when there is none. The
    /// read hooks run twice (before, before, after, after).
    virtual void ExecSelect(TSQL_Query &AQuery);
    /// Marks the row deleted (UPDATE of the flag) when it has a deleted flag, else deletes it; the rows
    /// affected. Modified flags are reset first, so only the flag is written.
    virtual qint32 ExecDelete(TSQL_Query &AQuery);
    /// The SELECT and FROM of this row's table (every selectable column, identity included) and nothing
    /// else. The caller owns the value.
    virtual TSQL_SelectQueryBuilder CreateSelectQueryBuilder() const;

    qint64 ExecInsert(bool ASelectIdentity);
    qint32 ExecUpdate();
    void ExecSelect();
    qint32 ExecDelete();
    /// ExecUpdate (answering the identity) when the row has an identity other than 0, else ExecInsert.
    qint64 ExecUpdateOrInsert(TSQL_Query &AQuery, bool ASelectIdentity);
    qint64 ExecUpdateOrInsert(bool ASelectIdentity);

    /// The virtual builder, the given conditions combined into it with "AND", the order text appended
    /// to its order list (after ", " when there is one).
    TSQL_SelectQueryBuilder CreateSelectQueryBuilder(
        const TSQL_WhereQueryBuilder &AWhereQueryBuilder, const QString &AOrderCondition) const;

    // ---- SQL text; none runs anything

    /// "INSERT INTO [T] (" CR LF columns CR LF ") VALUES (" CR LF parameters ")": the modified updateable
    /// fields other than the identity, as "[column]" and ":NAME".
    QString CreateInsertSQL() const;
    /// "UPDATE [T] SET" CR LF "[column]=:NAME, " … CR LF "WHERE [ID]=" identity; the same fields.
    QString CreateUpdateSQL() const;
    /// With a deleted flag "UPDATE [T] SET [D]=:D WHERE [ID]=" identity, else "DELETE FROM [T] WHERE
    /// [ID]=" identity.
    QString CreateDeleteSQL() const;
    /// The selectable fields as "[T].[NAME]" or "[T].[COLUMN] AS [NAME]", separated by ", "; the identity
    /// only when asked for.
    QString GetSelectFields(bool AIncludeIdentityField) const;
    void GetSelectFields(QString &ASb, bool AIncludeIdentityField) const;
    /// "SELECT " columns CR LF "FROM [T]" CR LF, then "WHERE " and the key conditions when there are
    /// keys, then CR LF "ORDER BY " and the order text when it is given. Each key names a field by
    /// position and a value (Null counts as 0): "(([N]=v))", or "(([N]=0) OR ([N] IS NULL))" for 0.
    /// Keys of one field are grouped and joined by " OR ", groups by " AND ". The order text is the
    /// program's own SQL, never outside input.
    QString CreateSelectSQL(const QList<TIndexedVariant> &AForeignKeys, const QString &AOrderCondition) const;

    // ---- Reading

    /// Runs a SELECT that must return exactly one row and reads it into this row: "Query returned no
    /// rows", "Query returned more than one row". The query is closed in every case.
    void LoadSQL(TSQL_Query &AQuery, const TSQL_SelectQueryBuilder &ASelectQueryBuilder);
    void LoadSQL(const TSQL_SelectQueryBuilder &ASelectQueryBuilder);
    void LoadSQL(TSQL_Query &AQuery, const QString &SQLString);
    void LoadSQL(const QString &SQLString);
    /// Copies the query's current row into the fields of the same names (exact comparison), converted
    /// for the field type, and marks them modified; other columns are ignored, other fields kept.
    /// Raises "Error loading fields in TSQL_Record.ReadFields: " + message (the after hook does not run).
    void ReadFields(TSQL_Query &AQuery);
    /// The same from another row's fields of the same names.
    void ReadFields(const TSQL_Fields &ARecord);
    /// TSQL_Fields::JoinFields between the read hooks; AfterReadFields runs also when it fails.
    void JoinFields(const TSQL_Fields &ASQL_Fields) override;

    // ---- Streams

    /// Row version 1: label 0xFAFBFC02, table name, identity name and index, deleted name and index, an
    /// empty reserved text and -1, then the field list.
    void SaveToStream(QIODevice &AStream) const;
    /// Reads row version 1 or 2 into this (empty) row. Raises "Failed to read record from stream:
    /// invalid record label" / "… invalid record version" and what the field list raises.
    void LoadFromStream(QIODevice &AStream);

protected:
    /// The core, or "Cannot run a statement for table T: the row has no database connection".
    TSQL_Core &Core() const;
    /// Runs an INSERT, UPDATE or DELETE with the fields whose names it uses as parameters; the rows
    /// affected.
    qint64 ExecStatement(TSQL_Query &AQuery, const QString &ASQLString, const TSQL_ParamArray &AParams);
    /// TSQL_Record::ExecInsert with AFollowUp run on AQuery inside the insert's transaction once the
    /// identity is known (ExecIdentityInsert); without ASelectIdentity it never runs.
    qint64 ExecInsertFollowedBy(
        TSQL_Query &AQuery, bool ASelectIdentity, const std::function<void(qint64 AIdentity)> &AFollowUp);

    TSQL_Table *FSQL_Table = nullptr; // not owned: the owner
    TSQL_Core *FSQL_Core = nullptr; // borrowed

private:
    friend class TSQL_Table;
    friend class TSQL_TableRecords;

    /// The fields INSERT and UPDATE write: modified, updateable, not the identity.
    QList<const TSQL_Field *> WriteFields() const;
    TSQL_ParamArray ParametersOf(const QList<const TSQL_Field *> &AFields) const;
    void DeclareIdentityAndDeleted(const QString &ATableName, const QString &AIdentityName, qint64 AIdentityValue,
        const QString &ADeletedName, bool ADeletedValue);
};

} // namespace bcv
