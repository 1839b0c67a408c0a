// The SQL a row generates (no database needed), its construction forms, and the change-monitor
// declarations.
#include "sql/rows/ClassSQL_Record.h"
#include "sql/rows/ClassDBC_MonitorDeclarations.h"

#include <gtest/gtest.h>

using namespace bcv;

namespace {

// Runs the action and hands back the message of the Exception it throws, so that a refusal can be
// compared as plain text. If nothing is thrown, the marker text comes back and the comparison
// shows it. Only Exception and types derived from it are caught; anything else leaves the helper
// and fails the test.
QString MessageOf(const std::function<void()> &AAction)
{
    try {
        AAction();
    } catch (const Exception &e) {
        return e.Message();
    }
    return QStringLiteral("<no exception>");
}

QString Lines(std::initializer_list<const char *> ALines)
{
    // CR LF goes between the lines and not after the last, so an empty entry in the list stands
    // for an empty line in the statement.
    QStringList lines;
    for (const char *line : ALines)
        lines << QString::fromUtf8(line);
    return lines.join(QStringLiteral("\r\n"));
}

/// Table T, identity ID 42, deleted flag D, fields A, B and ALIAS (column COL), all reset.
std::unique_ptr<TSQL_Record> Row(bool AWithDeleted = true)
{
    auto row = std::make_unique<TSQL_Record>(nullptr, QStringLiteral("T"), QStringLiteral("ID"), 42,
        AWithDeleted ? QStringLiteral("D") : QString(), false, 5);
    row->AddField(QStringLiteral("A"), ftWideString, Variant::Null());
    row->AddField(QStringLiteral("B"), ftInteger, Variant::Null());
    row->AddField(QStringLiteral("ALIAS"), ftWideString, Variant::Null());
    // Field name and column name differ on purpose: the statements put the column in brackets but
    // build the parameter from the field name, as in [COL]=:ALIAS.
    row->SetColumnName(QStringLiteral("ALIAS"), QStringLiteral("COL"));
    // The tests count on a row with nothing modified, because the INSERT and UPDATE lists then
    // hold just the fields a test sets afterwards.
    row->ResetModified();
    return row;
}

TEST(SqlRecord, InsertAndUpdateWriteOnlyModifiedUpdateableFieldsNeverTheIdentity)
{
    auto row = Row();
    row->SetStringByName(QStringLiteral("A"), QStringLiteral("a"));
    row->SetIntegerOrZeroByName(QStringLiteral("B"), 1);
    row->SetIdentityValue(42); // modified, but never written
    EXPECT_EQ(row->CreateInsertSQL(), Lines({"INSERT INTO [T] (", "[A], [B]", ") VALUES (", ":A, :B)"}));
    // UPDATE puts each assignment on its own line and leaves the comma and a space at the end of
    // the line before, whereas INSERT keeps its lists on one line. The identity stands in the
    // WHERE as a literal, not as a parameter.
    EXPECT_EQ(row->CreateUpdateSQL(), Lines({"UPDATE [T] SET", "[A]=:A, ", "[B]=:B", "WHERE [ID]=42"}));

    // B is still modified here, so its absence from the next statement comes from the updateable
    // mark alone.
    row->SetUpdateable({QStringLiteral("B")}, false);
    EXPECT_EQ(row->CreateInsertSQL(), Lines({"INSERT INTO [T] (", "[A]", ") VALUES (", ":A)"}));

    row->ResetModified();
    row->SetStringByName(QStringLiteral("ALIAS"), QStringLiteral("x"));
    EXPECT_EQ(row->CreateUpdateSQL(), Lines({"UPDATE [T] SET", "[COL]=:ALIAS", "WHERE [ID]=42"}));
    EXPECT_EQ(row->CreateInsertSQL(), Lines({"INSERT INTO [T] (", "[COL]", ") VALUES (", ":ALIAS)"}));
    row->ResetModified();
    // With no modified field the generator neither throws nor returns an empty text: the SET list
    // becomes an empty line.
    EXPECT_EQ(row->CreateUpdateSQL(), Lines({"UPDATE [T] SET", "", "WHERE [ID]=42"}));
}

TEST(SqlRecord, DeleteMarksTheFlagOrRemovesTheRow)
{
    // The deleted field's name given at construction chooses the form: with D the row is flagged
    // through the parameter :D, with an empty name a real DELETE is generated.
    auto row = Row(true);
    row->SetIdentityValue(7);
    EXPECT_EQ(row->CreateDeleteSQL(), QStringLiteral("UPDATE [T] SET [D]=:D WHERE [ID]=7"));
    auto hard = Row(false);
    hard->SetIdentityValue(7);
    EXPECT_EQ(hard->CreateDeleteSQL(), QStringLiteral("DELETE FROM [T] WHERE [ID]=7"));
    // Identity 0 gets no special treatment in the text; the WHERE simply names it.
    hard->SetIdentityValue(0);
    EXPECT_EQ(hard->CreateDeleteSQL(), QStringLiteral("DELETE FROM [T] WHERE [ID]=0"));
}

TEST(SqlRecord, SelectListsSelectableColumnsWithAliases)
{
    auto row = Row();
    row->AddNonPersistentField(QStringLiteral("SHOWN"), ftWideString, Variant::Null());
    // With false the identity column is left out, while the full SELECT in head begins with it.
    // SHOWN is in neither list, as it is not persistent.
    EXPECT_EQ(row->GetSelectFields(false), QStringLiteral("[T].[D], [T].[A], [T].[B], [T].[COL] AS [ALIAS]"));
    const QString head
        = QStringLiteral("SELECT [T].[ID], [T].[D], [T].[A], [T].[B], [T].[COL] AS [ALIAS]\r\nFROM [T]\r\n");
    EXPECT_EQ(row->CreateSelectSQL({}, QString()), head);
    // The head already ends in CR LF and the ORDER BY part brings its own, so without keys an
    // empty line stands between them.
    EXPECT_EQ(row->CreateSelectSQL({}, QStringLiteral("[A] DESC")), head + QStringLiteral("\r\nORDER BY [A] DESC"));

    // These are field indexes in the order of declaration: ID is 0, D is 1, A is 2 and B is 3.
    const int a = 2, b = 3;
    // Keys on the same field are alternatives joined by OR, and the groups of different fields are
    // joined by AND. A nullable key of 0 also matches NULL, and so does the qint32 key 0 on B,
    // while the key 5 does not. In the last case A has two keys, and the group of B gets the extra
    // brackets too although it has one.
    const struct {
        QList<TIndexedVariant> Keys;
        const char *Where;
    } cases[] = {
        {{TIndexedVariant::Create(a, Variant(qint64(5)))}, "WHERE (([A]=5))"},
        {{TIndexedVariant::CreateNullable(a, qint64(0))}, "WHERE (([A]=0) OR ([A] IS NULL))"},
        {{TIndexedVariant::Create(a, Variant(qint32(5))), TIndexedVariant::Create(b, Variant(qint32(0)))},
            "WHERE (([A]=5)) AND (([B]=0) OR ([B] IS NULL))"},
        {{TIndexedVariant::Create(a, Variant(qint64(1))), TIndexedVariant::Create(a, Variant(qint64(2))),
             TIndexedVariant::Create(b, Variant(qint64(3)))},
            "WHERE ((([A]=1)) OR (([A]=2))) AND ((([B]=3)))"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(row->CreateSelectSQL(c.Keys, QString()), head + QString::fromUtf8(c.Where));
        EXPECT_EQ(row->CreateSelectSQL(c.Keys, QStringLiteral("[B]")),
            head + QString::fromUtf8(c.Where) + QStringLiteral("\r\nORDER BY [B]"));
    }
}

TEST(SqlRecord, SelectBuilderHoldsTheHeadAndCombinesConditionsAndOrder)
{
    auto row = Row();
    TSQL_WhereQueryBuilder where;
    where.AddCondition(QStringLiteral("B"), Variant(qint32(3)), ftInteger, QStringLiteral("="), QStringLiteral("AND"));
    TSQL_SelectQueryBuilder builder = row->CreateSelectQueryBuilder(where, QStringLiteral("[A]"));
    TSQL_Parameters statement;
    builder.GetParameters(statement);
    // The condition's parameter name is taken from the builder instead of being written out, so
    // the test does not depend on how names are made.
    const QString parameter = where.Parameters.first().Name;
    EXPECT_EQ(statement.SQLString,
        QStringLiteral("SELECT [T].[ID], [T].[D], [T].[A], [T].[B], [T].[COL] AS [ALIAS]\r\nFROM [T]\r\nWHERE ([B] = "
                       ":%1)\r\nORDER BY [A]\r\n")
            .arg(parameter));
    // The check must stop the test, since first() on an empty list is undefined.
    ASSERT_EQ(statement.ParamArray.size(), 1);
    EXPECT_EQ(statement.ParamArray.first().Value, Variant(qint32(3)));
}

TEST(SqlRecord, NamesThatAreNoPlainIdentifiersNeverReachAStatement)
{
    // Each case spoils one name and keeps the others plain. The last one shows that a table name
    // must come without brackets, which the generator adds itself.
    const struct {
        const char *Table, *Field, *Column;
    } cases[] = {
        {"T]; DROP TABLE X; --", "A", ""},
        {"T", "A]=1, [B", ""},
        {"T", "A", "COL] --"},
        {"T", "", ""},
        {"[T]", "A", ""},
    };
    for (const auto &c : cases) {
        // Declaring the row, the field and the column happens outside MessageOf, so bad names must
        // be accepted here and refused only when a text is generated.
        TSQL_Record row(nullptr, QString::fromUtf8(c.Table), QStringLiteral("ID"), 1, QString(), false, 2);
        row.AddField(QString::fromUtf8(c.Field), ftWideString, Variant(QStringLiteral("v")));
        row.SetColumnName(QString::fromUtf8(c.Field), QString::fromUtf8(c.Column));
        for (const auto &generate :
            std::initializer_list<std::function<QString()>> {[&] { return row.CreateInsertSQL(); },
                [&] { return row.CreateUpdateSQL(); }, [&] { return row.GetSelectFields(true); }})
            EXPECT_TRUE(MessageOf([&] { generate(); }).startsWith(QStringLiteral("Invalid identifier in SQL: \"")))
                << c.Table << " / " << c.Field << " / " << c.Column;
    }
}

TEST(SqlRecord, ConstructionFormsAndCopies)
{
    // An index variable of -1 means not yet known, and the constructor fills in the position the
    // field got.
    int idIdx = -1, delIdx = -1;
    TSQL_Record first(
        nullptr, QStringLiteral("T"), QStringLiteral("ID"), 0, idIdx, QStringLiteral("D"), false, delIdx, 3);
    EXPECT_EQ(idIdx, 0);
    EXPECT_EQ(delIdx, 1);
    EXPECT_EQ(first.GetValueByIndex(0), Variant(qint64(0))) << "the identity is declared with 0, not Null";
    EXPECT_EQ(first.IdentityIndex(), 0);
    // A variable that already holds another position is refused: 5 does not fit an identity at 0.
    // The same variable with the right value is accepted, as idIdx shows in the construction after
    // this one.
    int otherIdx = 5;
    EXPECT_EQ(MessageOf([&] {
        TSQL_Record(nullptr, QStringLiteral("T"), QStringLiteral("ID"), 0, otherIdx, QString(), false, delIdx, 1);
    }),
        QStringLiteral("Indexing is corrupt TSQL_Record.Create"));
    // Without a deleted field the constructor sets the index back to -1, although the first row
    // had left 1 in it.
    TSQL_Record noDeleted(nullptr, QStringLiteral("T"), QStringLiteral("ID"), 0, idIdx, QString(), false, delIdx, 1);
    EXPECT_EQ(delIdx, -1);
    EXPECT_FALSE(noDeleted.HasDeletedField());

    first.AddField(QStringLiteral("A"), ftWideString, Variant::Null());
    EXPECT_TRUE(first.HasAllNullValues() == false) << "the deleted flag holds False";
    // Index 1 is the deleted flag. Once it is Null, the identity 9 is the one value left that is
    // not Null.
    first.SetValueByIndex(1, Variant::Null());
    first.SetIdentityValue(9);
    EXPECT_TRUE(first.HasAllNullValues()) << "the identity does not count";

    const std::unique_ptr<TSQL_Record> copy = first.GetCopy();
    EXPECT_EQ(copy->TableName(), QStringLiteral("T"));
    EXPECT_EQ(copy->GetIdentityValue(), 9);
    EXPECT_EQ(copy->IdentityIndex(), 0);
    EXPECT_EQ(copy->SQL_Table(), nullptr);
    // Clear drops the field declarations and the table name, not just the values.
    copy->Clear();
    EXPECT_EQ(copy->GetFieldCount(), 0);
    EXPECT_TRUE(copy->TableName().isEmpty());
}

TEST(SqlRecord, StatementsNeedADatabaseConnection)
{
    auto row = Row();
    // One modified field gives the INSERT something to write, so the refusal is about the null
    // connection passed in Row().
    row->SetStringByName(QStringLiteral("A"), QStringLiteral("a"));
    EXPECT_EQ(MessageOf([&] { row->ExecInsert(true); }),
        QStringLiteral("Cannot run a statement for table T: the row has no database connection"));
}

TEST(MonitorDeclarations, EntityTypeTextsAndLoadTransactionTypes)
{
    const struct {
        TDBC_EntityType Type;
        const char *Text;
    } texts[] = {{etUnknown, "Unknown"}, {__InvoiceDeprecated, "InvoiceDeprecated"},
        {etCalendarAccount, "CalendarAccount"}, {etCustomer, "Customer"}, {TDBC_EntityType(34), "Note"},
        {__TaskPriorityDeprecated, "TaskPriorityDeprecated"}, {etOrgLinkClientUser, "OrgLinkClientUser"},
        {TDBC_EntityType(64), "User"}, {etOffice, "Office"}};
    for (const auto &t : texts)
        EXPECT_EQ(DbcEntityTypeToText(t.Type), QString::fromUtf8(t.Text));
    // These numbers are pinned because an entry put in the middle of the enumeration would shift
    // those after it.
    EXPECT_EQ(int(etCalendar), 9);
    EXPECT_EQ(int(etOrgLinkClientUser), 50);
    EXPECT_EQ(int(etOffice), 72);
    // A number without a known text comes back as its digits instead of raising an exception.
    EXPECT_EQ(DbcEntityTypeToText(TDBC_EntityType(73)), QStringLiteral("73"));

    // Walks the numbers from the first to the last type, so that a renumbering which moves a load
    // type out of 4 to 8, or another type into it, is noticed.
    for (int t = ttUnknown; t <= ttUpdateBatchFinish; ++t)
        EXPECT_EQ(IsLoadTransactionType(TDBC_TransactionType(t)), t >= 4 && t <= 8) << t;
}

TEST(MonitorDeclarations, SetTypeTakesTheIdentityOfTheRowGiven)
{
    int sender = 0;
    TDBC_MonitorTransaction transaction;
    transaction.Init(etTask, 17, &sender, nullptr, 99, true);
    // Without a row the identity given to Init stays, here 17.
    transaction.SetType(ttUpdate, nullptr);
    EXPECT_EQ(transaction.EntityID, 17);
    EXPECT_EQ(transaction.TransactionType, ttUpdate);
    EXPECT_EQ(transaction.DbcmtID, 99);
    EXPECT_TRUE(transaction.IsPolled);
    EXPECT_EQ(transaction.Broadcaster, &sender);

    TSQL_Record row(nullptr, QStringLiteral("T"), QStringLiteral("ID"), 0, QString(), false, 1);
    // The transaction still holds 17, so the expected 0 proves that a row with a Null identity
    // overwrites the old value.
    row.SetValueByIndex(0, Variant::Null());
    transaction.SetType(ttInsert, &row);
    EXPECT_EQ(transaction.EntityID, 0) << "Null gives 0";
    row.SetIdentityValue(23);
    transaction.SetType(ttDelete, &row);
    EXPECT_EQ(transaction.EntityID, 23);
    EXPECT_EQ(transaction.DatabaseRecord, &row);
    // Init on a used transaction must also drop the type and the row pointer of the earlier use,
    // or the old row would still be referred to.
    transaction.Init(etTask, 1, nullptr, nullptr, 0, false);
    EXPECT_EQ(transaction.TransactionType, ttUnknown);
    EXPECT_EQ(transaction.DatabaseRecord, nullptr);
}

} // namespace
