/*
 * Checks the default columns against a real database connection. One test rewrites the stored
 * tables version and compares the fields each column depends on; the other sends stored rows
 * through a record and a row adapter into a grid frame and reads them back by column name. Both
 * use the behavior manager that the fixture fills in SetUp, and both create the Settings table
 * before connecting a TSQL_Core. In the grid test the columns have to exist before the first row
 * is inserted.
 */
#include "gui/columns/GridViewColumnCatalogue.h"
#include "gui/columns/GridViewColumnSqlRow.h"
#include "gui/grids/ClassGridViewColumnGroupManager.h"
#include "gui/grids/FrameGridView.h"
#include "platform/widgets/GridDataController.h"
#include "sql/driver/SQL_Core.h"
#include "sql/driver/tests/DriverTestSupport.h"
#include "sql/rows/ClassSQL_Record.h"

#include <gtest/gtest.h>

using namespace bcv;
using namespace bcv::test;

namespace {

class GridViewColumnCatalogueDb : public DriverDatabase
{
protected:
    void SetUp() override
    {
        // The base goes first because it decides whether the test is skipped.
        DriverDatabase::SetUp();
        // A skip raised in the base SetUp returns from that function alone, so it has to be
        // checked again here to leave this one as well.
        if (IsSkipped())
            return;
        AddDefaultColumns(&FBehaviors);
    }

    // The 500 is no upper limit: the catalogue tests pass the same number and count 806 columns
    // afterwards.
    TGridViewColumnBehaviorManager FBehaviors {500};
};

} // namespace

TEST_F(GridViewColumnCatalogueDb, DependencyDictionaryFollowsTheSchemaVersionOfEachConnection)
{
    CreateSettingsTable(205);
    // Most versions come in pairs on either side of a schema gate. DepositBalance, for example,
    // needs two fields at 187 and five at 188.
    const struct {
        int Version;
        const char *Column;
        const char *Fields; // in the order the dictionary visits them
    } cases[] = {
        {205, "OfficeName", "CO_ID"},
        {205, "USER_LOGIN", "USER_LOGIN"}, // a plain column maps to itself
        {205, "UserStatus", "USER_ACTIVE,USER_ID"},
        {184, "INVOICE_NUMBER", ""},
        {185, "INVOICE_NUMBER", "INVOICE_NUMBER"},
        {180, "AccountBillingCategoryName", ""},
        {181, "AccountBillingCategoryName", "A_BILLING_CATEGORY"},
        {182, "AccountBillingCategoryName", "BC_DELETED,BC_CATEGORY_NAME"},
        {181, "WorkTimeBillingCategoryName", "WT_BILLING_CATEGORY"},
        {182, "WorkTimeBillingCategoryName", "BC_CATEGORY_NAME"},
        {195, "ProjectCloserName", "TICKET_CLOSED,TICKET_OWNER"},
        {196, "ProjectCloserName", "TICKET_CLOSER"},
        {187, "DepositBalance", "DEPOSIT_PAID,DEPOSIT_AMOUNT"},
        {188, "DepositBalance",
            "DEPOSIT_MERGED_AMOUNT,DEPOSIT_WRITE_OFF_AMOUNT,DEPOSIT_REFUND_AMOUNT,DEPOSIT_PAID,DEPOSIT_AMOUNT"},
        {132, "DocumentTimestamp", "DOC_TIMESTAMP"},
        {133, "DocumentTimestamp", "DOC_TIMESTAMP,DOC_ORI_FILE_TIMESTAMP_UTC"},
        {205, "InvoicePublishedIcon", ""},
        {205, "EMT_PARENT_ID", "EMT_PARENT_ID"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.Column) + " @" + std::to_string(c.Version));
        // The version is written before connecting, and each case gets a new core, so nothing
        // learned from the previous version carries over.
        Exec(QStringLiteral("UPDATE Settings SET VALUE = '%1' WHERE Name = 'Tables'").arg(c.Version));
        TSQL_Core core(&FSettings, 205);
        core.Connect();
        // Stops the test if the stored version did not arrive, since the field lists below would
        // then be compared for the wrong schema.
        ASSERT_EQ(core.TablesVersionDB(), c.Version);
        const auto dictionary = FBehaviors.CreateColumnDependencyDictionary(&core);
        // The joined text makes the comparison sensitive to order as well as content.
        EXPECT_EQ(dictionary->GetColumnDependencyArray({QString::fromLatin1(c.Column)}).join(u','),
            QString::fromLatin1(c.Fields));
    }
}

TEST_F(GridViewColumnCatalogueDb, PlainColumnsShowTheirFieldsInAGridOfStoredRows)
{
    // The money columns are BIGINT here but are declared ftCurrency in the record below; that
    // declaration has to match how the amounts are meant to be read.
    Exec(QStringLiteral("CREATE TABLE GL_DEPOSITS (DEPOSIT_ID BIGINT NOT NULL PRIMARY KEY, CUSTOMER_ID BIGINT NULL, "
                        "DEPOSIT_AMOUNT BIGINT NULL, DEPOSIT_PAID BIGINT NULL, DEPOSIT_STATUS INT NULL, "
                        "DEPOSIT_DATE DATETIME NULL, DEPOSIT_COMMENTS TEXT NULL, DEPOSIT_DELETED TINYINT(1) NULL)"));
    // Money is stored in ten-thousandths.
    Exec(QStringLiteral(
        "INSERT INTO GL_DEPOSITS VALUES (7, 42, 12505000, -32500, 2, '2024-03-15 00:00:00', 'first', 0), "
        "(8, NULL, NULL, NULL, NULL, NULL, NULL, 1)"));
    CreateSettingsTable(205);
    TSQL_Core core(&FSettings, 205);
    core.Connect();

    // The first eight are fields of the table. DepositStatusName is not, so it gets no field in
    // the record and has to be calculated.
    const QStringList columns {"DEPOSIT_ID", "CUSTOMER_ID", "DEPOSIT_AMOUNT", "DEPOSIT_PAID", "DEPOSIT_STATUS",
        "DEPOSIT_DATE", "DEPOSIT_COMMENTS", "DEPOSIT_DELETED", "DepositStatusName"};
    TGridViewColumnGroupManager groups(&FBehaviors, 1);
    TGridViewColumnGroup *group = groups.CreateGroup(1, int(columns.size()));
    for (const QString &column : columns)
        group->AddColumn(column, gvcvVisible);
    QWidget window;
    // The window is the frame's parent and deletes it, so there is no delete here. Being declared
    // after the groups and the core, the window is also destroyed before them.
    auto *frame = new TfraGridViewFrame(&window);
    // The window is never shown, so readiness and visibility are set by hand before anything is
    // loaded.
    frame->SetFrameOwnerAlwaysReady();
    frame->SetFrameAlwaysVisible();
    frame->CreateColumnManager(&FBehaviors, &groups, int(columns.size()));
    // The 1 is the id of the group created above.
    frame->CreateColumns(1);
    frame->SetColumnID(frame->GetColumn(QStringLiteral("DEPOSIT_ID")));

    TSQL_Record row(&core, 8);
    row.AddField(QStringLiteral("DEPOSIT_ID"), ftLargeint, Variant::Null());
    row.AddField(QStringLiteral("CUSTOMER_ID"), ftLargeint, Variant::Null());
    row.AddField(QStringLiteral("DEPOSIT_AMOUNT"), ftCurrency, Variant::Null());
    row.AddField(QStringLiteral("DEPOSIT_PAID"), ftCurrency, Variant::Null());
    row.AddField(QStringLiteral("DEPOSIT_STATUS"), ftInteger, Variant::Null());
    row.AddField(QStringLiteral("DEPOSIT_DATE"), ftDateTime, Variant::Null());
    row.AddField(QStringLiteral("DEPOSIT_COMMENTS"), ftWideMemo, Variant::Null());
    row.AddField(QStringLiteral("DEPOSIT_DELETED"), ftBoolean, Variant::Null());
    // All inserts happen between this call and EndLoadingFrame, and the data is read back after
    // the latter.
    frame->BeginLoadingFrame(false);
    core.sqlIterate(QStringLiteral("SELECT * FROM GL_DEPOSITS ORDER BY DEPOSIT_ID"), [&](TSQL_Query &AQuery) {
        // One record object serves all rows, so it is cleared first; otherwise values of deposit 7
        // could show up in the mostly empty deposit 8.
        row.SetAllValuesToNull();
        row.ReadFields(AQuery);
        frame->InsertRecord(TGridViewColumnSqlRow(row), false, {}, row.GetIdOrZeroByName(QStringLiteral("DEPOSIT_ID")));
    });
    frame->EndLoadingFrame(false);

    const TGridDataController *data = frame->GetDataController();
    // An assertion that stops the test, because the lookups below need both rows.
    ASSERT_EQ(data->RecordCount(), 2);
    const auto text = [&](int ARecord, const char *AColumn) {
        // Cells are addressed by the column's ItemIndex, which is looked up by name so that the
        // test does not depend on column positions.
        return data->GetDisplayText(ARecord, frame->GetColumn(QString::fromLatin1(AColumn))->ItemIndex);
    };
    const auto value = [&](int ARecord, const char *AColumn) {
        return data->GetValue(ARecord, frame->GetColumn(QString::fromLatin1(AColumn))->ItemIndex);
    };
    // Rows are found by deposit id, not by the order in which they were inserted.
    const int first = frame->GetRecordIndexByID(7), second = frame->GetRecordIndexByID(8);
    EXPECT_EQ(text(first, "DEPOSIT_ID"), QStringLiteral("7"));
    EXPECT_EQ(text(first, "CUSTOMER_ID"), QStringLiteral("42"));
    // 12505000 ten-thousandths are 1250.5, shown with two decimals; -32500 below gives -3.25 in
    // the same way.
    EXPECT_EQ(text(first, "DEPOSIT_AMOUNT"), QStringLiteral("1250.50"));
    EXPECT_EQ(text(first, "DEPOSIT_PAID"), QStringLiteral("-3.25"));
    EXPECT_EQ(value(first, "DEPOSIT_STATUS").ToInt32(), 2);
    // The stored midnight time is not shown.
    EXPECT_EQ(text(first, "DEPOSIT_DATE"), QStringLiteral("3/15/2024"));
    EXPECT_EQ(value(first, "DEPOSIT_COMMENTS").ToString(), QStringLiteral("first"));
    EXPECT_FALSE(value(first, "DEPOSIT_DELETED").ToBool());
    EXPECT_EQ(text(first, "DepositStatusName"), QStringLiteral("Withdrawn In Part")); // calculated from the row

    // Empty fields read as the type's default; the variant column keeps Null.
    EXPECT_EQ(value(second, "CUSTOMER_ID").ToInt64(), 0);
    EXPECT_EQ(text(second, "DEPOSIT_AMOUNT"), QStringLiteral("0.00"));
    EXPECT_EQ(value(second, "DEPOSIT_STATUS").ToInt32(), 0);
    EXPECT_TRUE(value(second, "DEPOSIT_COMMENTS").IsNull());
    EXPECT_TRUE(value(second, "DEPOSIT_DELETED").ToBool());

    EXPECT_EQ(frame->GetColumn(QStringLiteral("DEPOSIT_AMOUNT"))->Caption, QStringLiteral("Deposit Amount"));
    // The format has two sections split by a semicolon, the first for positive and the second for
    // negative totals, which writes its own minus sign.
    EXPECT_EQ(frame->GetColumn(QStringLiteral("DEPOSIT_AMOUNT"))->FooterSummary.Format,
        QStringLiteral("Total = 0.00;Total = -0.00"));
}
