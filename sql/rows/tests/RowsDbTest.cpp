// Rows and tables against the throwaway MariaDB: every field type through INSERT, SELECT, UPDATE and
// DELETE, the single-row readers, failures, table loads by foreign key and by ids in batches, streams
// stored in a blob column, and the identity of an insert into a table whose trigger writes the change
// log.
#include "foundation/files/StreamIo.h"
#include "sql/driver/tests/DriverTestSupport.h"
#include "sql/rows/ClassSQL_Table.h"
#include "sql/rows/RowModelStream.h"
#include "sql/schema/DbSchemaConnection.h"
#include "sql/schema/SchemaCreation.h"

#include <QBuffer>
#include <gtest/gtest.h>

using namespace bcv;
using namespace bcv::test;

namespace {

// Writes rows and tables to a real database, reads them into other objects and compares, with
// plain SQL through Exec and QueryColumn as the independent view. TAllTypesRow describes the table
// ALL_TYPES and logs its hooks; RowsDatabase creates that table and FullRow fills a row for it.
// Table tests pass a creator that makes an empty row of the wanted class for the rows being
// loaded. RowsSchemaDatabase runs on the tables of CreateSchema instead. In both fixtures the
// tables must exist before a test uses FCore, so SetUp connects it last.
QString MessageOf(const std::function<void()> &AAction)
{
    try {
        AAction();
    } catch (const Exception &e) {
        return e.Message();
    }
    return QStringLiteral("<no exception>");
}

const QString kTable = QStringLiteral("ALL_TYPES");

/// A row class with one field of every type the system uses, declared the way entity rows are.
class TAllTypesRow : public TSQL_Record
{
public:
    // The 17 is the identity, the deleted flag and the 15 fields added below. The IDX_ variables
    // are passed along and can be used as field positions once a row has been constructed.
    explicit TAllTypesRow(TSQL_Core *ACore)
        : TSQL_Record(ACore, kTable, QStringLiteral("ID"), 0, IDX_ID, QStringLiteral("DELETED"), false, IDX_DELETED, 17)
    {
        AddField(QStringLiteral("S_STRING"), ftString, Variant::Null(), IDX_STRING);
        AddField(QStringLiteral("S_INT"), ftInteger, Variant::Null(), IDX_INT);
        AddField(QStringLiteral("S_BOOL"), ftBoolean, Variant::Null(), IDX_BOOL);
        AddField(QStringLiteral("S_FLOAT"), ftFloat, Variant::Null(), IDX_FLOAT);
        AddField(QStringLiteral("S_MONEY"), ftCurrency, Variant::Null(), IDX_MONEY);
        AddField(QStringLiteral("S_DATE"), ftDate, Variant::Null(), IDX_DATE);
        AddField(QStringLiteral("S_DATETIME"), ftDateTime, Variant::Null(), IDX_DATETIME);
        AddField(QStringLiteral("S_BLOB"), ftBlob, Variant::Null(), IDX_BLOB);
        AddField(QStringLiteral("S_WIDE"), ftWideString, Variant::Null(), IDX_WIDE);
        AddField(QStringLiteral("S_LARGE"), ftLargeint, Variant::Null(), IDX_LARGE);
        AddField(QStringLiteral("S_GUID"), ftGuid, Variant::Null(), IDX_GUID);
        AddField(QStringLiteral("S_FIXED"), ftFixedWideChar, Variant::Null(), IDX_FIXED);
        AddField(QStringLiteral("S_ANY"), ftUnknown, Variant::Null(), IDX_ANY);
        AddField(QStringLiteral("ALIAS"), ftWideString, Variant::Null(), IDX_ALIAS);
        AddField(QStringLiteral("PARENT_ID"), ftLargeint, Variant::Null(), IDX_PARENT);
        // Field and column names differ here, so statements must use S_COLUMN while the row is
        // still asked for ALIAS.
        SetColumnName(QStringLiteral("ALIAS"), QStringLiteral("S_COLUMN"));
    }

    // Names its class outright, so a subclass that does not override this is copied as a plain
    // TAllTypesRow.
    std::unique_ptr<TSQL_Record> GetCopy() const override
    {
        auto copy = std::make_unique<TAllTypesRow>(FSQL_Core);
        copy->CopyFrom(*this);
        return copy;
    }

    // The four hooks just log their names, which lets a test check both how often and in what
    // order they ran.
    void BeforeReadFields() override { Hooks << QStringLiteral("before-read"); }
    void AfterReadFields() override { Hooks << QStringLiteral("after-read"); }
    void BeforeWrite() override { Hooks << QStringLiteral("before-write"); }
    void AfterWrite() override { Hooks << QStringLiteral("after-write"); }

    // Grows over the life of the row; a test that looks at one call clears it first.
    QStringList Hooks;
    // Shared by the rows of this class and -1 until the first one is constructed.
    static inline int IDX_ID = -1, IDX_DELETED = -1, IDX_STRING = -1, IDX_INT = -1, IDX_BOOL = -1, IDX_FLOAT = -1,
                      IDX_MONEY = -1, IDX_DATE = -1, IDX_DATETIME = -1, IDX_BLOB = -1, IDX_WIDE = -1, IDX_LARGE = -1,
                      IDX_GUID = -1, IDX_FIXED = -1, IDX_ANY = -1, IDX_ALIAS = -1, IDX_PARENT = -1;
};

// Takes a function instead of an object, so that several parts, such as a header and a table, can
// go into one stream.
QByteArray StreamOf(const std::function<void(QIODevice &)> &AWrite)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    AWrite(buffer);
    return buffer.data();
}

class RowsDatabase : public DriverDatabase
{
protected:
    void SetUp() override
    {
        DriverDatabase::SetUp();
        // The return inside the base SetUp does not stop this one, so a skipped or failed start is
        // checked before tables are created.
        if (IsSkipped() || HasFatalFailure())
            return;
        CreateSettingsTable(205);
        // The UNIQUE on S_STRING is what the duplicate key test runs into. S_MONEY is a BIGINT
        // because money is stored as its raw integer, and DATETIME(3) keeps milliseconds.
        Exec(QStringLiteral(
            "CREATE TABLE ALL_TYPES (ID BIGINT NOT NULL AUTO_INCREMENT PRIMARY KEY, DELETED TINYINT(1) NOT NULL "
            "DEFAULT 0,"
            " S_STRING VARCHAR(100) NULL UNIQUE, S_INT INT, S_BOOL TINYINT(1), S_FLOAT DOUBLE, S_MONEY BIGINT,"
            " S_DATE DATE, S_DATETIME DATETIME(3), S_BLOB LONGBLOB, S_WIDE LONGTEXT, S_LARGE BIGINT,"
            " S_GUID VARCHAR(38), S_FIXED CHAR(10), S_ANY VARCHAR(40), S_COLUMN VARCHAR(40), PARENT_ID BIGINT)"));
        FCore.Connect();
    }

    /// A row with a value in every field; S_STRING makes it unique.
    std::unique_ptr<TAllTypesRow> FullRow(const QString &AKey)
    {
        auto row = std::make_unique<TAllTypesRow>(&FCore);
        row->SetStringByName(QStringLiteral("S_STRING"), AKey);
        row->SetIntegerOrZeroByName(QStringLiteral("S_INT"), -123456);
        row->SetValueByName(QStringLiteral("S_BOOL"), Variant(true));
        // As a double this sum is not exactly 0.3, so digits lost on the way to the server or back
        // would show.
        row->SetDoubleOrZeroByName(QStringLiteral("S_FLOAT"), 0.1 + 0.2);
        // The raw value counts ten-thousandths: -98765432 is -9876.5432.
        row->SetMoneyByName(QStringLiteral("S_MONEY"), Currency::FromRaw(-98765432));
        row->SetDateTimeOrZeroByName(QStringLiteral("S_DATE"), 45351);
        // The fraction .75 is 18:00, and half of 1/86400 of a day is half a second, so the time is
        // 18:00:00.500 and needs the column's three decimals.
        row->SetDateTimeOrZeroByName(QStringLiteral("S_DATETIME"), 45351.75 + 0.5 / 86400);
        // Eight bytes starting with a zero; the explicit length keeps the value from ending there.
        row->SetValueByName(QStringLiteral("S_BLOB"), Variant(QByteArray("\x00\xff\x01 blob", 8)));
        // Beyond several scripts and a four-byte character, this holds a quote, a backslash, a
        // colon before a word and brackets, which have meaning in SQL text, parameters or names
        // and must come back untouched.
        row->SetStringByName(QStringLiteral("S_WIDE"), QStringLiteral("Ærø Ø Ù 日本語 😀 ' \\ :NOT_A_PARAM [x]"));
        // This is 2^53 + 1, the first whole number a double cannot hold; a detour through a double
        // would give ...992.
        row->SetIdOrZeroByName(QStringLiteral("S_LARGE"), 9007199254740993);
        row->SetGuidOrZeroByName(
            QStringLiteral("S_GUID"), TGUID(QStringLiteral("{12345678-9ABC-DEF0-1234-56789ABCDEF0}")));
        row->SetStringByName(QStringLiteral("S_FIXED"), QStringLiteral("fixed"));
        // An integer in a field of unknown type on a VARCHAR column: it comes back as text, so it
        // is checked later by reading it as an integer.
        row->SetValueByName(QStringLiteral("S_ANY"), Variant(qint32(77)));
        row->SetStringByName(QStringLiteral("ALIAS"), QStringLiteral("through an alias"));
        return row;
    }

    // Rows and tables keep a pointer to this core. It belongs to the fixture and so outlives the
    // locals of a test.
    TSQL_Core FCore {&FSettings, 205};
};

TEST_F(RowsDatabase, EveryFieldTypeInsertsReadsBackUpdatesOnlyModifiedFieldsAndDeletes)
{
    std::unique_ptr<TAllTypesRow> written = FullRow(QStringLiteral("first"));
    // Asks for the new identity, which is returned and also set in the row.
    const qint64 id = written->ExecInsert(true);
    EXPECT_EQ(QueryColumn(QStringLiteral("SELECT ID FROM ALL_TYPES")), QStringList {QString::number(id)});
    EXPECT_EQ(written->GetIdentityValue(), id);
    EXPECT_EQ(QueryColumn(QStringLiteral("SELECT S_MONEY FROM ALL_TYPES")), QStringList {"-98765432"});
    EXPECT_EQ(QueryColumn(QStringLiteral("SELECT S_COLUMN FROM ALL_TYPES")), QStringList {"through an alias"});

    TAllTypesRow read(&FCore);
    read.SetIdentityValue(id);
    // Setting the identity marked it modified; after this the row carries nothing but the key for
    // the SELECT.
    read.ResetModified();
    read.ExecSelect();
    // One ExecSelect runs the read hooks twice, in nested order: both before hooks come ahead of
    // the first after hook.
    EXPECT_EQ(read.Hooks, (QStringList {"before-read", "before-read", "after-read", "after-read"}));
    for (int i = 0; i < read.GetFieldCount(); ++i) {
        const TSQL_Field *field = read.GetField(i);
        EXPECT_TRUE(field->Modified) << "reading marks fields modified";
        // The text of these fields may differ between what was set and what the server returns, so
        // they are compared by value further down.
        if (field->DataType == ftGuid || field->DataType == ftBoolean || field->DataType == ftBlob
            || field->Name == QStringLiteral("S_ANY"))
            continue; // compared below by their readers
        EXPECT_EQ(field->GetValueText(), written->GetField(i)->GetValueText()) << field->Name.toStdString();
    }
    EXPECT_EQ(read.GetStringByName(QStringLiteral("S_WIDE")), written->GetStringByName(QStringLiteral("S_WIDE")));
    EXPECT_EQ(read.GetValueByName(QStringLiteral("S_BLOB")), written->GetValueByName(QStringLiteral("S_BLOB")));
    EXPECT_EQ(read.GetMoneyByName(QStringLiteral("S_MONEY")), Currency::FromRaw(-98765432));
    EXPECT_EQ(read.GetDateTimeOrZeroByName(QStringLiteral("S_DATETIME")),
        written->GetDateTimeOrZeroByName(QStringLiteral("S_DATETIME")));
    EXPECT_EQ(
        read.GetGuidOrZeroByName(QStringLiteral("S_GUID")), written->GetGuidOrZeroByName(QStringLiteral("S_GUID")));
    EXPECT_TRUE(read.GetBoolOrFalseByName(QStringLiteral("S_BOOL")));
    EXPECT_FALSE(read.GetDeletedValue());
    EXPECT_EQ(read.GetIntegerOrZeroByName(QStringLiteral("S_ANY")), 77);

    // Another workstation changes S_INT; an update of S_WIDE alone must not write it back.
    Exec(QStringLiteral("UPDATE ALL_TYPES SET S_INT = 99"));
    // The SELECT marked the fields modified. Without this reset the update would also send the
    // S_INT read earlier, -123456, and overwrite the 99.
    read.ResetModified();
    read.SetStringByName(QStringLiteral("S_WIDE"), QStringLiteral("changed"));
    read.Hooks.clear();
    // The answer is the number of rows changed.
    EXPECT_EQ(read.ExecUpdate(), 1);
    EXPECT_EQ(read.Hooks, (QStringList {"before-write", "after-write"}));
    EXPECT_EQ(
        QueryColumn(QStringLiteral("SELECT CONCAT(S_INT, '/', S_WIDE) FROM ALL_TYPES")), QStringList {"99/changed"});

    // With nothing marked, ExecUpdate throws instead of answering 0, so a caller cannot take it
    // for a row that was not found.
    read.ResetModified();
    EXPECT_EQ(MessageOf([&] { read.ExecUpdate(); }),
        QStringLiteral("Nothing to update in table ALL_TYPES for ID=%1: no updateable field is modified").arg(id));

    // This class has a deleted flag, so the row stays in the table with DELETED = 1. Its S_INT is
    // still 99 although the object holds an older value.
    EXPECT_EQ(read.ExecDelete(), 1);
    EXPECT_EQ(QueryColumn(QStringLiteral("SELECT CONCAT(DELETED, '/', S_INT) FROM ALL_TYPES")), QStringList {"1/99"})
        << "marked, nothing else written";

    // A row template without deleted flag removes the row.
    TSQL_Record plain(&FCore, kTable, QStringLiteral("ID"), id, QString(), false, 1);
    EXPECT_EQ(plain.ExecDelete(), 1);
    EXPECT_EQ(QueryColumn(QStringLiteral("SELECT COUNT(*) FROM ALL_TYPES")), QStringList {"0"});
    // The object still has the identity of the removed row; finding no row is an exception, not an
    // unchanged object.
    EXPECT_EQ(MessageOf([&] { read.ExecSelect(); }), QStringLiteral("Query returned no rows"));
}

TEST_F(RowsDatabase, UpdateOrInsertAndTheSingleRowReaders)
{
    TAllTypesRow row(&FCore);
    // A Null identity makes ExecUpdateOrInsert insert. The call sets the new identity in the row,
    // so the second call further down updates that row and answers the same id.
    row.SetValueByIndex(TAllTypesRow::IDX_ID, Variant::Null());
    row.SetStringByName(QStringLiteral("S_STRING"), QStringLiteral("a"));
    const qint64 id = row.ExecUpdateOrInsert(true);
    ASSERT_GT(id, 0);
    row.ResetModified();
    row.SetIntegerOrZeroByName(QStringLiteral("S_INT"), 5);
    EXPECT_EQ(row.ExecUpdateOrInsert(true), id);
    // Shows that the second call changed the row that was there: one row has the 5.
    EXPECT_EQ(QueryColumn(QStringLiteral("SELECT COUNT(*) FROM ALL_TYPES WHERE S_INT = 5")), QStringList {"1"});

    TAllTypesRow other(&FCore);
    other.SetStringByName(QStringLiteral("S_STRING"), QStringLiteral("b"));
    other.ExecInsert(false);
    EXPECT_TRUE(other.GetValueByIndex(TAllTypesRow::IDX_ID).IsNull()) << "no identity asked for";

    // The table now holds the rows "a" and "b", which the unfiltered SELECT below needs in order
    // to be refused.
    TSQL_QueryPtr query = FCore.CreateQuery();
    TAllTypesRow target(&FCore);
    EXPECT_EQ(MessageOf([&] { target.LoadSQL(*query, QStringLiteral("SELECT * FROM [ALL_TYPES]")); }),
        QStringLiteral("Query returned more than one row"));
    // The same query object is used again below, so the failed load must not leave it open.
    EXPECT_FALSE(query->Active()) << "closed on failure";
    TAllTypesRow narrow(&FCore);
    narrow.SetStringByName(QStringLiteral("S_WIDE"), QStringLiteral("kept"));
    // Columns are matched to fields by name: EXTRA has no field and is passed over, while S_WIDE
    // has no column and keeps its value.
    narrow.LoadSQL(
        *query, QStringLiteral("SELECT [ID], [S_STRING], 'x' AS [EXTRA] FROM [ALL_TYPES] WHERE [S_STRING] = 'b'"));
    EXPECT_EQ(narrow.GetStringByName(QStringLiteral("S_STRING")), QStringLiteral("b"));
    EXPECT_EQ(narrow.GetStringByName(QStringLiteral("S_WIDE")), QStringLiteral("kept")) << "no column, no change";
    EXPECT_FALSE(narrow.HasField(QStringLiteral("EXTRA")));

    // Row "a" alone has S_INT = 5, so the single-row reader accepts the result.
    TSQL_WhereQueryBuilder where;
    where.AddCondition(
        QStringLiteral("S_INT"), Variant(qint32(5)), ftInteger, QStringLiteral("="), QStringLiteral("AND"));
    TAllTypesRow byBuilder(&FCore);
    byBuilder.LoadSQL(byBuilder.CreateSelectQueryBuilder(where, QStringLiteral("[ID]")));
    EXPECT_EQ(byBuilder.GetIdentityValue(), id);
}

TEST_F(RowsDatabase, AFailedStatementRaisesTheServersMessageAndKeepsTheRow)
{
    FullRow(QStringLiteral("same"))->ExecInsert(true);
    // Has the same S_STRING as the stored row, so the server refuses it for the UNIQUE column.
    std::unique_ptr<TAllTypesRow> duplicate = FullRow(QStringLiteral("same"));
    duplicate->Hooks.clear();
    try {
        duplicate->ExecInsert(true);
        // Reached just when the insert did not throw; otherwise control is already in the handler.
        FAIL() << "a duplicate key was accepted";
    } catch (const EDbError &e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("Duplicate entry 'same'"))) << e.what();
        EXPECT_FALSE(e.Message().startsWith(QStringLiteral("1. "))) << "attempted once: one message";
    }
    EXPECT_EQ(duplicate->Hooks, QStringList {"before-write"}) << "the after hook does not run";
    // The failed insert leaves the identity at 0 and the values as they were, so the caller can
    // correct the row and save it again.
    EXPECT_EQ(duplicate->GetIdentityValue(), 0);
    EXPECT_EQ(duplicate->GetStringByName(QStringLiteral("S_STRING")), QStringLiteral("same"));
    EXPECT_EQ(QueryColumn(QStringLiteral("SELECT COUNT(*) FROM ALL_TYPES")), QStringList {"1"});

    // A row that cannot take the new identity fails before the INSERT, not after it ran.
    TSQL_Record noIdentity(&FCore, 1);
    noIdentity.SetTableName(kTable);
    // The row knows its table and one field but no identity field, and it is asked to return an
    // identity.
    noIdentity.AddField(QStringLiteral("S_STRING"), ftWideString, Variant(QStringLiteral("orphan")));
    EXPECT_EQ(MessageOf([&] { noIdentity.ExecInsert(true); }),
        QStringLiteral("Cannot set identity value because identity field name is not defined"));
    // Still the one row from the start: the check came before the statement, so "orphan" was not
    // stored without anyone knowing its id.
    EXPECT_EQ(QueryColumn(QStringLiteral("SELECT COUNT(*) FROM ALL_TYPES")), QStringList {"1"});
}

TEST_F(RowsDatabase, ATableLoadReadsTheColumnsItsRowsSelectUnderTheirFieldNames)
{
    Exec(QStringLiteral("INSERT INTO ALL_TYPES (S_STRING, S_INT, S_COLUMN) VALUES ('one', 5, 'mapped')"));
    TSQL_Table table(
        &FCore,
        [this] {
            auto row = std::make_unique<TAllTypesRow>(&FCore);
            // The stored S_INT is 5. Since the field is left out of the SELECT, the loaded row
            // must show Null; a 5 would mean the column was read after all.
            row->SetNonSelectable(QStringLiteral("S_INT"));
            // Passes the row on as its base type, so the lambda returns the pointer type of a
            // creator.
            return std::unique_ptr<TSQL_Record>(row.release());
        },
        kTable, QStringLiteral("ID"), QStringLiteral("DELETED"), QString(), 0);
    TSQL_QueryPtr query = FCore.CreateQuery();
    table.Load(*query);
    ASSERT_EQ(table.GetCount(), 1);
    const TSQL_Record *row = table.GetItem(0);
    EXPECT_EQ(row->GetStringByName(QStringLiteral("S_STRING")), QStringLiteral("one"));
    EXPECT_EQ(row->GetStringByName(QStringLiteral("ALIAS")), QStringLiteral("mapped"))
        << "a field on a column of another name";
    EXPECT_TRUE(row->GetValueByName(QStringLiteral("S_INT")).IsNull())
        << "a field that is not selected stays as declared";
}

TEST_F(RowsDatabase, LoadedRowsAreOfTheCreatorsClassAndShareNoValuesEvenWhenTheirCopiesAreNot)
{
    Exec(QStringLiteral("INSERT INTO ALL_TYPES (S_STRING) VALUES ('one'), ('two')"));
    // Leaves GetCopy to its base, so a copy of it is a TAllTypesRow.
    struct TMarkedRow : TAllTypesRow {
        using TAllTypesRow::TAllTypesRow;
    };
    // In the first round the creator's class and the class of a copy are the same; in the second
    // they differ. A table that cloned rows with GetCopy would pass the first and fail the second.
    for (const bool marked : {false, true}) {
        const auto creator
            = [&] { return std::unique_ptr<TSQL_Record>(marked ? new TMarkedRow(&FCore) : new TAllTypesRow(&FCore)); };
        // The same creator is tested on two ways of loading: Load with the table's own statement
        // here, and AddRecordsFromSqlQuery with a given one below.
        TSQL_Table loaded(&FCore, creator, kTable, QStringLiteral("ID"), QStringLiteral("DELETED"), QString(), 0);
        TSQL_QueryPtr query = FCore.CreateQuery();
        loaded.Load(*query);
        TSQL_Table added(&FCore, creator, kTable, QStringLiteral("ID"), QStringLiteral("DELETED"), QString(), 0);
        TSQL_Parameters statement;
        // The temporary row exists just to describe the columns; the finished statement is in the
        // parameters before the row is destroyed.
        TAllTypesRow(&FCore).CreateSelectQueryBuilder().GetParameters(statement);
        added.AddRecordsFromSqlQuery(statement);
        for (TSQL_Table *table : {&loaded, &added}) {
            ASSERT_EQ(table->GetCount(), 2);
            // The cast succeeds for TMarkedRow objects alone, so it must give a pointer in the
            // second round and null in the first.
            for (int i = 0; i < 2; ++i)
                EXPECT_EQ(dynamic_cast<TMarkedRow *>(table->GetItem(i)) != nullptr, marked) << i;
            // Changes one row and looks at the other: if loaded rows shared their values,
            // "changed" would show in both.
            table->GetItem(0)->SetStringByName(QStringLiteral("S_STRING"), QStringLiteral("changed"));
            EXPECT_EQ(table->GetItem(1)->GetStringByName(QStringLiteral("S_STRING")), QStringLiteral("two"));
            EXPECT_TRUE(table->GetItem(1)->GetValueByName(QStringLiteral("S_INT")).IsNull());
        }
    }
}

TEST_F(RowsDatabase, ATableLoadsByForeignKeyAndByIdsInBatchesFindsRowsAndStoresItsStream)
{
    // The seq_1_to_40 table is MariaDB's generated number sequence. Row 7, for example, gets
    // S_LARGE 3, PARENT_ID 1, a raw S_MONEY of 70000 and seven letters w.
    Exec(QStringLiteral(
        "INSERT INTO ALL_TYPES (S_STRING, S_LARGE, PARENT_ID, S_MONEY, S_WIDE)"
        " SELECT CONCAT('row ', seq), seq % 4, seq % 3, seq * 10000, REPEAT('w', seq) FROM seq_1_to_40"));
    const auto creator = [this] { return std::unique_ptr<TSQL_Record>(new TAllTypesRow(&FCore)); };
    TSQL_QueryPtr query = FCore.CreateQuery();

    // The foreign key name and the value 1 limit Load to the children of parent 1.
    TSQL_Table children(
        &FCore, creator, kTable, QStringLiteral("ID"), QStringLiteral("DELETED"), QStringLiteral("PARENT_ID"), 1);
    // Both indexes are created while the table is empty, so it is the load that fills them.
    auto *byLarge = children.TableIndexes().CreateNonUniqueIdTableIndex(QStringLiteral("S_LARGE"));
    auto *byName = children.TableIndexes().CreateUniqueStringTableIndex(QStringLiteral("S_STRING"));
    children.Load(*query);
    // Of 1 to 40, the numbers with remainder 1 when divided by 3 are 1, 4, 7 up to 40: fourteen.
    EXPECT_EQ(children.GetCount(), 14);
    EXPECT_EQ(children.FindRecordsWithIdFieldValue(QStringLiteral("PARENT_ID"), 1).size(), 14);
    TSQL_Record *row7 = byName->Find(QStringLiteral("row 7"));
    ASSERT_NE(row7, nullptr);
    // Compares pointers: the name index and the look-up by identity must lead to the same row
    // object.
    EXPECT_EQ(children.FindRecordByEntityID(row7->GetIdentityValue()), row7);
    EXPECT_EQ(row7->GetMoneyByName(QStringLiteral("S_MONEY")), Currency::FromInt(7));
    // 8 % 3 is 2, so this row belongs to parent 2 and was not loaded.
    EXPECT_EQ(byName->Find(QStringLiteral("row 8")), nullptr) << "another parent";
    int threes = 0;
    // Counts just the visited rows whose value really is 3, so an index that led to wrong rows
    // would fall short.
    byLarge->Iterate(
        3, [&](TSQL_Record *ARecord) { threes += ARecord->GetIdOrZeroByName(QStringLiteral("S_LARGE")) == 3; });
    EXPECT_EQ(threes, 3) << "7, 19 and 31";

    // An empty foreign key name sets no condition, so Load brings in all 40 rows.
    TSQL_Table all(&FCore, creator, kTable, QStringLiteral("ID"), QStringLiteral("DELETED"), QString(), 0);
    all.Load(*query);
    EXPECT_EQ(all.GetCount(), 40);

    // Nine ids in batches of 4: the last short batch joins the one before.
    TStdUniqueIdList ids(16, true);
    // Takes items 0, 4, 8 up to 32, so the nine identities come from across the table and not from
    // one run.
    for (int i = 0; i < 9; ++i)
        ids.Add(all.GetItem(i * 4)->GetIdentityValue());
    TSQL_Table picked(&FCore, creator, kTable, QStringLiteral("ID"), QStringLiteral("DELETED"), QString(), 0);
    int batches = 0;
    // Nine ids in fours would leave one over; it goes with the second batch, so the function runs
    // with 4 ids and then with 5.
    ids.Batch(4, [&](const TStdUniqueIdList &ABatch) {
        TSQL_SelectQueryBuilder builder = TAllTypesRow(&FCore).CreateSelectQueryBuilder();
        builder.AddIdListCondition(QStringLiteral("ID"), ABatch);
        TSQL_Parameters statement;
        builder.GetParameters(statement);
        // Adds to the rows already there, so the two batches together make the nine.
        picked.AddRecordsFromSqlQuery(statement);
        ++batches;
    });
    EXPECT_EQ(batches, 2);
    EXPECT_EQ(picked.GetCount(), 9);
    // The ninth id is the one left over, so this fails if the short rest is dropped.
    EXPECT_TRUE(picked.HasRecordByEntityID(ids.GetKeyByIndex(8)));

    // The stream of a loaded table reads back byte for byte, and survives a blob column.
    const QByteArray stream = StreamOf([&](QIODevice &AStream) { children.SaveToStream(AStream); });
    // Made without names, which it takes from the stream; otherwise the bytes saved again below
    // could not match.
    TSQL_Table copy(&FCore, creator, QString(), QString(), QString(), QString(), 0);
    QBuffer in;
    in.setData(stream);
    in.open(QIODevice::ReadOnly);
    copy.LoadFromStream(in);
    EXPECT_EQ(StreamOf([&](QIODevice &AStream) { copy.SaveToStream(AStream); }), stream);

    TAllTypesRow holder(&FCore);
    holder.SetIdentityValue(row7->GetIdentityValue());
    // After this reset the blob is the one modified field, so the update leaves the other columns
    // of row 7 alone.
    holder.ResetModified();
    holder.SetValueByName(QStringLiteral("S_BLOB"), Variant(stream));
    EXPECT_EQ(holder.ExecUpdate(), 1);
    TAllTypesRow reread(&FCore);
    reread.SetIdentityValue(row7->GetIdentityValue());
    reread.ExecSelect();
    // Equal bytes show that the binary stream, zero bytes included, passes unchanged through the
    // parameter and the column.
    EXPECT_EQ(reread.GetValueByName(QStringLiteral("S_BLOB")).ToByteArray(), stream);
}

/// Tests on a database made by the creation script, whose tracked tables have change-log triggers.
class RowsSchemaDatabase : public DriverDatabase
{
protected:
    void SetUp() override
    {
        DriverDatabase::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The schema is built over a connection local to this function; FCore connects once the
        // tables are there.
        std::unique_ptr<TDbConnection> connection = OtherConnection();
        TDbSchemaConnection schema(*connection);
        CreateSchema(schema, TSchemaDialect::MySQL);
        FCore.Connect();
    }

    TSQL_Core FCore {&FSettings, 205};
};

TEST_F(RowsSchemaDatabase, AnInsertAnswersItsOwnIdentityNotTheChangeLogTriggers)
{
    // The change log's identities run far ahead, so picking up the trigger's would show.
    Exec(QStringLiteral("ALTER TABLE DBCMT AUTO_INCREMENT = 500000"));

    // An invoice keeping its items as a framed identity-table stream, as the billing rows do.
    const auto makeItem = [this] {
        // Static, so the items the creator makes later use the same index variables.
        static int idIdx = -1, delIdx = -1;
        auto item = std::make_unique<TSQL_Record>(&FCore, QStringLiteral("GL_INVOICE_ITEMS"), QStringLiteral("II_ID"),
            0, idIdx, QStringLiteral("II_DELETED"), false, delIdx, 4);
        item->AddField(QStringLiteral("II_RATE"), ftCurrency, Variant::Null());
        item->AddField(QStringLiteral("II_COMMENTS"), ftWideString, Variant::Null());
        return item;
    };
    TSQL_IdentityTable items(&FCore, makeItem, QStringLiteral("GL_INVOICE_ITEMS"), QStringLiteral("II_ID"),
        QStringLiteral("II_DELETED"), QString(), true, 0);
    // The raw rates 1250000, 2500000 and 3750000 are 125, 250 and 375. Added without an identity,
    // the items are numbered -1, -2 and -3.
    for (int i = 1; i <= 3; ++i) {
        auto item = makeItem();
        item->SetMoneyByName(QStringLiteral("II_RATE"), Currency::FromRaw(i * 1250000));
        item->SetStringByName(QStringLiteral("II_COMMENTS"), QStringLiteral("item %1").arg(i));
        items.AddRecord(item.release(), true);
    }
    // The header goes in front of the table in the same stream, so reading must take them in that
    // order.
    const QByteArray framed = StreamOf([&](QIODevice &AStream) {
        WriteRowModelStreamHeader(AStream, 0xFAFBFC07, 1);
        items.SaveToStream(AStream);
    });

    TSQL_Record invoice(&FCore, QStringLiteral("GL_INVOICES2"), QStringLiteral("INVOICE_ID"), 0,
        QStringLiteral("INVOICE_DELETED"), false, 6);
    invoice.AddField(QStringLiteral("CUSTOMER_ID"), ftLargeint, Variant(qint64(12)));
    invoice.AddField(QStringLiteral("INVOICE_ITEMS"), ftBlob, Variant(framed));
    invoice.AddField(QStringLiteral("INVOICE_CREATED_TIMESTAMP_UTC"), ftDateTime, Variant::FromDateTime(45351.5));
    invoice.AddField(QStringLiteral("INVOICE_UPDATED_TIMESTAMP_UTC"), ftDateTime, Variant::FromDateTime(45351.5));
    const qint64 id = invoice.ExecInsert(true);
    EXPECT_EQ(QueryColumn(QStringLiteral("SELECT INVOICE_ID FROM GL_INVOICES2")), QStringList {QString::number(id)});
    // One log row is expected. Its own identity is past 499999 while the entity id it names is the
    // invoice's, so the two cannot be confused.
    EXPECT_EQ(
        QueryColumn(QStringLiteral("SELECT CONCAT(DBCMT_ID > 499999, '/', DBCMT_ENTITY_TYPE, '/', DBCMT_ENTITY_ID)"
                                   " FROM DBCMT")),
        QStringList {QStringLiteral("1/33/%1").arg(id)})
        << "the trigger wrote the change log";

    // A row with just the identity, the deleted flag and the blob, so the SELECT asks for nothing
    // else of the invoice.
    TSQL_Record reread(&FCore, QStringLiteral("GL_INVOICES2"), QStringLiteral("INVOICE_ID"), id,
        QStringLiteral("INVOICE_DELETED"), false, 3);
    reread.AddField(QStringLiteral("INVOICE_ITEMS"), ftBlob, Variant::Null());
    reread.ExecSelect();
    const QByteArray stored = reread.GetValueByName(QStringLiteral("INVOICE_ITEMS")).ToByteArray();
    EXPECT_EQ(stored, framed);

    QBuffer in;
    in.setData(stored);
    in.open(QIODevice::ReadOnly);
    // Checks the label, accepts version 1 alone and leaves the buffer at the start of the table,
    // where LoadFromStream continues.
    EXPECT_EQ(ReadRowModelStreamHeader(in, 0xFAFBFC07, {1}, "invoice items"), 1);
    TSQL_IdentityTable back(&FCore, makeItem, QString(), QString(), QString(), QString(), true, 0);
    back.LoadFromStream(in);
    ASSERT_EQ(back.GetCount(), 3);
    // Identity -2 is the second item: 2 * 1250000 is 2500000 raw, which is 250.
    EXPECT_EQ(back.FindRecordByEntityID(-2)->GetMoneyByName(QStringLiteral("II_RATE")), Currency::FromInt(250));
    // The counter came back as 3 with the stream, so the next item is -4 and does not collide with
    // a stored one.
    EXPECT_EQ(back.AddRecord(makeItem().release(), true), -4);
}

} // namespace
