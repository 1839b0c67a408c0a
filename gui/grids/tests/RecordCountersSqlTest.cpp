// The statements of the record counters and of the work-time list, as the servers receive them, at the
// schema versions where the work-time select changes.
#include "gui/grids/ClassBarMenuFilterViewCounterHelpers.h"
#include "gui/grids/WorkTimeQueries.h"
#include "gui/grids/tests/GridsTestFakes.h"

#include "foundation/containers/StdRecordDictionary.h"
#include "sql/driver/SQL_Parameters.h"
#include "testsupport/PrintQt.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace bcv;
using namespace bcv::test;

namespace {

/// An unconnected workstation that reports the schema version it is given.
class VersionedWorkstation : public TDBC_Factory
{
public:
    // The base is built with 205 and FTablesVersionDB is then overwritten, so the statement
    // builders see AVersion: passing 178 yields the select of schema 178 without any server.
    VersionedWorkstation(TSQL_DatabaseConnectionSettings *ASettings, int AVersion) : TDBC_Factory(ASettings, 205)
    {
        FTablesVersionDB = AVersion;
    }
};

class WorkTimeSql : public ::testing::Test
{
protected:
    // Registrations are shared by the whole process. Clearing them first drops what an earlier
    // test left, and the destructor clears them again so that this controller does not reach the
    // next test.
    WorkTimeSql()
    {
        TDBC_Factory::ClearRegistrations();
        TDBC_Factory::RegisterClass<TDBC_GlWorkTime>();
    }
    ~WorkTimeSql() override { TDBC_Factory::ClearRegistrations(); }

    // Builds a workstation for the version and returns its work-time controller. Each call
    // replaces FWorkstation, so a controller from an earlier call must not be used once the next
    // version is asked for.
    TDBC_Base *WorkTime(int AVersion)
    {
        FWorkstation = std::make_unique<VersionedWorkstation>(&FSettings, AVersion);
        return FWorkstation->GetDBC<TDBC_GlWorkTime>();
    }

    // Declared before FWorkstation, which is given its address: members are destroyed in reverse
    // order, so the settings outlive the workstation.
    TSQL_DatabaseConnectionSettings FSettings;
    std::unique_ptr<VersionedWorkstation> FWorkstation;
    TBarMenuFilterManager FManager;
};

// Turns each CRLF into a bar so that a statement of many lines can be compared as one string. A
// lone line feed would stay and make the comparison fail. The parameter is a copy, as
// QString::replace works in place.
QString Joined(QString AText)
{
    return AText.replace(QStringLiteral("\r\n"), QStringLiteral("|"));
}

// The columns of the entry itself as the 178 case expects them, in select order. A bar stands
// before each comma, since a further column starts on a new line with its comma.
// WT_BILLING_CATEGORY is among them from the start, although the table it refers to is first
// joined in the 182 case.
const QString kOwnColumns = QStringLiteral(
    "SELECT [TT_WORK_TIME].[WT_ID]|, [TT_WORK_TIME].[WT_ENTITY_TYPE]|, [TT_WORK_TIME].[WT_BILLING_STATUS]"
    "|, [TT_WORK_TIME].[WT_CREATED_TIMESTAMP_UTC]|, [TT_WORK_TIME].[WT_BEGIN_TIMESTAMP_UTC]"
    "|, [TT_WORK_TIME].[WT_END_TIMESTAMP_UTC]|, [TT_WORK_TIME].[WT_OWNER]|, [TT_WORK_TIME].[CUSTOMER_ID]"
    "|, [TT_WORK_TIME].[TASK_ID]|, [TT_WORK_TIME].[TASK_TYPE_ID]|, [TT_WORK_TIME].[TICKET_ID]"
    "|, [TT_WORK_TIME].[TICKET_TYPE_ID]|, [TT_WORK_TIME].[DOC_ID]|, [TT_WORK_TIME].[I_ID]|, [TT_WORK_TIME].[II_ID]"
    "|, [TT_WORK_TIME].[WT_INFO]|, [TT_WORK_TIME].[WT_COMMENTS]|, [TT_WORK_TIME].[WT_COMMENTS_RTF]"
    "|, [TT_WORK_TIME].[WT_DELETED]|, [TT_WORK_TIME].[WT_BILLING_CATEGORY]|, [TT_WORK_TIME].[WT_DURATION]"
    "|, [TT_WORK_TIME].[WT_DATE]");
const QString kDescription = QStringLiteral("|, [TT_WORK_TIME].[WT_BILLING_DESCRIPTION]");
const QString kAssociateAndRate = QStringLiteral("|, [TT_WORK_TIME].[A_ID]|, [TT_WORK_TIME].[WT_BUDGETED_RATE]");

} // namespace

TEST_F(WorkTimeSql, SelectFollowsTheSchemaVersion)
{
    const QString invoice = QStringLiteral(
        "|, [GL_INVOICES2].[INVOICE_ID]|, [GL_INVOICES2].[CO_ID]|, [GL_INVOICES2].[INVOICE_TYPE]"
        "|, [GL_INVOICES2].[INVOICE_ISSUED]|, [GL_INVOICES2].[INVOICE_STATUS]|, [GL_INVOICES2].[INVOICE_PAID]"
        "|, [GL_INVOICES2].[INVOICE_ITEMS]|, [GL_INVOICES2].[INVOICE_CREATED_TIMESTAMP_UTC]"
        "|, [GL_INVOICES2].[INVOICE_DELETED]"
        "|, [TT_CUSTOMERS].[CUSTOMER_NAME]|, [TT_CUSTOMERS].[CUSTOMER_POSITION]"
        "|, [TT_CUSTOMERS].[CUSTOMER_TP_FIRST_NAME]|, [TT_CUSTOMERS].[CUSTOMER_TP_LAST_NAME]"
        "|, [TT_CUSTOMERS].[CUSTOMER_SP_FIRST_NAME]|, [TT_CUSTOMERS].[CUSTOMER_SP_LAST_NAME]");
    // Up to 191 the office is stored in CO_ID and gets an alias; from 192 the column has the
    // longer name itself. The result column is called CUSTOMER_SERVICED_BY_OFFICE_ID either way,
    // so code that reads rows needs a single name.
    const QString oldOffice = QStringLiteral("|, [TT_CUSTOMERS].[CO_ID] AS [CUSTOMER_SERVICED_BY_OFFICE_ID]");
    const QString newOffice = QStringLiteral("|, [TT_CUSTOMERS].[CUSTOMER_SERVICED_BY_OFFICE_ID]");
    const QString projectTaskDoc
        = QStringLiteral("|, [TT_TICKETS].[TICKET_INFO]|, [TT_TICKETS].[TICKET_OWNER]|, [TT_TICKETS].[TICKET_YEAR]"
                         "|, [TT_TICKETS].[TICKET_QUARTER]|, [TT_TICKETS].[TICKET_MONTH]|, [TT_TICKETS].[TICKET_WEEK]"
                         "|, [TT_TASKS].[TASK_INFO]|, [TT_TASKS].[TASK_OWNER]|, [TT_DOCS].[DOC_TITLE]");
    const QString categories
        = QStringLiteral("|, [TT_BILLING_CATEGORIES].[BC_CATEGORY_NAME]|, [TT_BILLING_CATEGORIES].[BC_DELETED]");
    // These are LEFT joins, so an entry without an invoice, project, task, document or client
    // still appears, with nulls in those columns.
    const QString from = QStringLiteral(
        "|FROM [TT_WORK_TIME]|LEFT JOIN [GL_INVOICES2] ON [GL_INVOICES2].[INVOICE_ID]=[TT_WORK_TIME].[I_ID]"
        "|LEFT JOIN [TT_TICKETS] ON [TT_TICKETS].[TICKET_ID]=[TT_WORK_TIME].[TICKET_ID]"
        "|LEFT JOIN [TT_TASKS] ON [TT_TASKS].[TASK_ID]=[TT_WORK_TIME].[TASK_ID]"
        "|LEFT JOIN [TT_DOCS] ON [TT_DOCS].[DOC_ID]=[TT_WORK_TIME].[DOC_ID]"
        "|LEFT JOIN [TT_CUSTOMERS] ON [TT_CUSTOMERS].[CUSTOMER_ID]=[TT_WORK_TIME].[CUSTOMER_ID]");
    const QString categoryJoin = QStringLiteral(
        "|LEFT JOIN [TT_BILLING_CATEGORIES] ON [TT_BILLING_CATEGORIES].[BC_ID]=[TT_WORK_TIME].[WT_BILLING_CATEGORY]");
    // The cases step through the schema changes: 180 adds the description, 181 the associate and
    // rate, 182 the categories, and 191 and 192 differ in the office column alone. Fields is the
    // entry's own part, Select the full statement.
    const struct {
        int Version;
        QString Fields;
        QString Select;
        // Extra fields of the list record beyond the controller's own, not the number of joined
        // columns in Select. Below 182 Select joins 9 + 6 + 1 + 9 = 25 columns and the record has
        // 26 extra fields; with the two category columns it is 27 against 28.
        int JoinedFields;
    } cases[] = {
        {178, kOwnColumns, kOwnColumns + invoice + oldOffice + projectTaskDoc + from, 26},
        {180, kOwnColumns + kDescription, kOwnColumns + kDescription + invoice + oldOffice + projectTaskDoc + from, 26},
        {181, kOwnColumns + kDescription + kAssociateAndRate,
            kOwnColumns + kDescription + kAssociateAndRate + invoice + oldOffice + projectTaskDoc + from, 26},
        {182, kOwnColumns + kDescription + kAssociateAndRate,
            kOwnColumns + kDescription + kAssociateAndRate + invoice + oldOffice + projectTaskDoc + categories + from
                + categoryJoin,
            28},
        {191, kOwnColumns + kDescription + kAssociateAndRate,
            kOwnColumns + kDescription + kAssociateAndRate + invoice + oldOffice + projectTaskDoc + categories + from
                + categoryJoin,
            28},
        {192, kOwnColumns + kDescription + kAssociateAndRate,
            kOwnColumns + kDescription + kAssociateAndRate + invoice + newOffice + projectTaskDoc + categories + from
                + categoryJoin,
            28},
    };
    for (const auto &c : cases) {
        TDBC_Base *workTime = WorkTime(c.Version);
        QString text;
        BuildWorkTimeSelectFields(workTime, text);
        EXPECT_EQ(Joined(text), c.Fields) << "version " << c.Version;
        BuildWorkTimeSelectSQL(workTime, text);
        EXPECT_EQ(Joined(text), c.Select) << "version " << c.Version;
        const std::unique_ptr<TSQL_Record> fields = CreateWorkTimeListFields(workTime);
        // The controller's own field count is taken from a new record at the same version and
        // subtracted, so own columns added by a schema step leave JoinedFields unchanged.
        const int own = workTime->CreateDatabaseRecord()->GetFieldCount();
        EXPECT_EQ(fields->GetFieldCount() - own, c.JoinedFields) << "version " << c.Version;
        EXPECT_EQ(fields->HasField(QStringLiteral("BC_DELETED")), c.Version > 181);
        EXPECT_TRUE(fields->GetValueByName(QStringLiteral("CUSTOMER_NAME")).IsNull());
        EXPECT_FALSE(fields->GetValueByName(QStringLiteral("INVOICE_DELETED")).ToBool());
    }
}

TEST_F(WorkTimeSql, FiltersBecomeTheWhereInTheirOrder)
{
    auto *owner = TBarMenuFilterView_UserID::AddHidden(&FManager);
    auto *office = TBarMenuFilterView_OfficeID::AddHidden(&FManager);
    auto *customer = TBarMenuFilterView_CustomerID::AddHidden(&FManager);
    auto *project = TBarMenuFilterView_ProjectID::AddHidden(&FManager);
    auto *task = TBarMenuFilterView_TaskID::AddHidden(&FManager);
    // The list is typed by the base class so that views of five different types go through one
    // loop. They share the value 7, which is enough here because columns, order and the number of
    // parameters are compared, not the values.
    for (auto *view : std::initializer_list<TBarMenuFilterView_ID *> {owner, office, customer, project, task})
        view->SetFilterValue(7, TBarMenuFilterView::fceNo);
    // 9000000000 does not fit in 32 bits, so it shows that ids are written out at full width. The
    // empty list must give no IN condition at all, just like a null pointer: the cases for 192 and
    // 205 expect the same text.
    TStdUniqueIdList ids(4, true);
    ids.Add(5);
    ids.Add(9000000000LL);
    TStdUniqueIdList none(0, true);

    // The conditions come out as owner, office, client, project, task and ids, which is not the
    // order of the arguments in the call below. The project filter tests TICKET_ID, and the office
    // column changes at 192 as in the select.
    const struct {
        int Version;
        const TStdUniqueIdList *IDs;
        QString Where;
    } cases[] = {
        {191, &ids,
            "WHERE ([TT_WORK_TIME].[WT_OWNER] = :w) AND ([TT_CUSTOMERS].[CO_ID] = :w) AND "
            "([TT_WORK_TIME].[CUSTOMER_ID] = :w)"
            " AND ([TT_WORK_TIME].[TICKET_ID] = :w) AND ([TT_WORK_TIME].[TASK_ID] = :w)"
            " AND ([TT_WORK_TIME].[WT_ID] IN (5,9000000000))|"},
        {192, &none,
            "WHERE ([TT_WORK_TIME].[WT_OWNER] = :w) AND ([TT_CUSTOMERS].[CUSTOMER_SERVICED_BY_OFFICE_ID] = :w)"
            " AND ([TT_WORK_TIME].[CUSTOMER_ID] = :w) AND ([TT_WORK_TIME].[TICKET_ID] = :w)"
            " AND ([TT_WORK_TIME].[TASK_ID] = :w)|"},
        {205, nullptr,
            "WHERE ([TT_WORK_TIME].[WT_OWNER] = :w) AND ([TT_CUSTOMERS].[CUSTOMER_SERVICED_BY_OFFICE_ID] = :w)"
            " AND ([TT_WORK_TIME].[CUSTOMER_ID] = :w) AND ([TT_WORK_TIME].[TICKET_ID] = :w)"
            " AND ([TT_WORK_TIME].[TASK_ID] = :w)|"},
    };
    for (const auto &c : cases) {
        TDBC_Base *workTime = WorkTime(c.Version);
        TSQL_SelectQueryBuilder builder;
        // Old text in WhereSQL has to be replaced: if it were kept, it would turn up in the
        // statement and the comparison would fail.
        builder.WhereSQL = QStringLiteral("stale");
        BuildWorkTimeSelectQuery(
            workTime, builder, owner, c.IDs, office, nullptr, task, project, customer, nullptr, nullptr, nullptr);
        QString select;
        BuildWorkTimeSelectSQL(workTime, select);
        const QString text = StatementText(builder);
        EXPECT_TRUE(text.startsWith(Joined(select) + QLatin1Char('|'))) << text.toStdString();
        EXPECT_EQ(text.mid(Joined(select).size() + 1), c.Where) << "version " << c.Version;
        // One parameter per filter. The ids are written into the text, so the 191 case with its IN
        // list has five as well.
        EXPECT_EQ(builder.Parameters.size(), 5);
    }
}

TEST(RecordCountSql, EveryCountHasItsStatement)
{
    TBarMenuFilterManager manager;
    // A plain id view is enough for these kinds, since RecordCountQuery takes the column from its
    // argument and just the value 42 from the view.
    auto *view = TBarMenuFilterView_ID::AddHidden(&manager);
    view->SetFilterValue(42, TBarMenuFilterView::fceNo);
    // The null test keeps tasks without a project: the LEFT JOIN gives them no TT_TICKETS row, so
    // TICKET_DELETED is null, and a bare =0 would drop them from the open counts.
    const QString liveProjects
        = QStringLiteral("(([TT_TICKETS].[TICKET_DELETED] IS NULL) OR ([TT_TICKETS].[TICKET_DELETED]=0))");
    const struct {
        TRecordCount Kind;
        // Goes into the WHERE as it stands, with or without the table name: Notes passes
        // [INVOICE_ID] and gets ([INVOICE_ID] = :w).
        const char *Column;
        QString Statement;
        // Name of the controller class for the kind. Kinds can share one: the three problem counts
        // name TDBC_Problems, and associates are answered by TDBC_Customers.
        const char *Controller;
    } cases[] = {
        {TRecordCount::Payments, "[GL_PAYMENTS].[CUSTOMER_ID]",
            "SELECT Count(*)|FROM [GL_PAYMENTS]|WHERE ([GL_PAYMENTS].[CUSTOMER_ID] = :w) AND "
            "([GL_PAYMENTS].[P_DELETED]=0)|",
            "TDBC_GlPayments"},
        {TRecordCount::Deposits, "[GL_DEPOSITS].[CUSTOMER_ID]",
            "SELECT Count(*)|FROM [GL_DEPOSITS]|WHERE ([GL_DEPOSITS].[CUSTOMER_ID] = :w) AND "
            "([GL_DEPOSITS].[DEPOSIT_DELETED]=0)|",
            "TDBC_GlDeposits"},
        {TRecordCount::OpenProjects, "[TT_TICKETS].[CUSTOMER_ID]",
            "SELECT COUNT(*)|FROM [TT_TICKETS]|WHERE ([TT_TICKETS].[CUSTOMER_ID] = :w) AND "
            "([TT_TICKETS].[TICKET_CLOSED] = "
            ":w) AND ([TT_TICKETS].[TICKET_DELETED] = :w)|",
            "TDBC_Projects"},
        {TRecordCount::OpenTaskProblems, "[TT_EXCEPTIONS].[EX_TYPE]",
            "SELECT COUNT([TT_EXCEPTIONS].[EX_ID])|FROM [TT_EXCEPTIONS]|INNER JOIN [TT_TASKS] ON "
            "[TT_EXCEPTIONS].[TASK_ID] = [TT_TASKS].[TASK_ID]|LEFT JOIN [TT_TICKETS] ON [TT_TASKS].[TICKET_ID] = "
            "[TT_TICKETS].[TICKET_ID]|WHERE ([TT_TASKS].[TASK_COMPLETED]=0) AND "
                + liveProjects + " AND ([TT_EXCEPTIONS].[EX_TYPE] = :w)|",
            "TDBC_Problems"},
        {TRecordCount::Invoices, "[GL_INVOICES2].[CUSTOMER_ID]",
            "SELECT Count(*)|FROM [GL_INVOICES2]|WHERE ([GL_INVOICES2].[CUSTOMER_ID] = :w) AND "
            "([GL_INVOICES2].[INVOICE_DELETED]=0)|",
            "TDBC_GlInvoices"},
        {TRecordCount::Associates, "[TT_CUSTOMER_ASSOCIATES].[CUSTOMER_ID]",
            "SELECT Count(*)|FROM [TT_CUSTOMER_ASSOCIATES]|WHERE ([TT_CUSTOMER_ASSOCIATES].[CUSTOMER_ID] = :w) AND "
            "([TT_CUSTOMER_ASSOCIATES].[ASSOC_DELETED]=0)|",
            "TDBC_Customers"},
        {TRecordCount::ProblemTriggers, "[TT_INTERRUPTS].[TASK_TYPE_ID]",
            "SELECT COUNT([TT_INTERRUPTS].[INT_ID])|FROM [TT_INTERRUPTS]|WHERE ([TT_INTERRUPTS].[TASK_TYPE_ID] = :w)|",
            "TDBC_ProblemTriggers"},
        {TRecordCount::Notes, "[INVOICE_ID]",
            "SELECT Count(*)|FROM [TT_NOTES]|WHERE ([INVOICE_ID] = :w) AND ([TT_NOTES].[NOTE_DELETED]=0)|",
            "TDBC_Notes"},
        {TRecordCount::OpenTasks, "[TT_TASKS].[CUSTOMER_ID]",
            "SELECT Count(*)|FROM [TT_TASKS]|LEFT JOIN [TT_TICKETS] ON [TT_TASKS].[TICKET_ID]=[TT_TICKETS].[TICKET_ID]"
            "|WHERE ([TT_TASKS].[CUSTOMER_ID] = :w) AND (([TT_TASKS].[TASK_COMPLETED]=0)) AND ("
                + liveProjects + ")|",
            "TDBC_Tasks"},
        {TRecordCount::CustomerEmails, "[CUSTOMER_ID]",
            "SELECT Count(*)|FROM [EE_CUSTOMER_EMAILS]|WHERE ([CE_DELETED]=0) AND ([CUSTOMER_ID] = :w)|",
            "TDBC_SyncedEmails"},
        {TRecordCount::Documents, "[TT_DOCS].[PAYMENT_ID]",
            "SELECT Count(*)|FROM [TT_DOCS]|WHERE ([TT_DOCS].[DOC_DELETED]=0) AND ([TT_DOCS].[PAYMENT_ID] = :w)|",
            "TDBC_Documents"},
        {TRecordCount::Emails, "[EE_EXCEPTION_ID]",
            "SELECT Count(*)|FROM [EE_EMAILS]|WHERE ([EE_DELETED]=0) AND ([EE_EXCEPTION_ID] = :w)|",
            "TDBC_SyncedEmails"},
        {TRecordCount::TaskProblems, "[TT_EXCEPTIONS].[TASK_ID]",
            "SELECT COUNT([TT_EXCEPTIONS].[EX_ID])|FROM [TT_EXCEPTIONS]|WHERE ([TT_EXCEPTIONS].[TASK_ID] = :w)|",
            "TDBC_Problems"},
        {TRecordCount::ProjectProblems, "[TT_TICKETS].[TICKET_ID]",
            "SELECT COUNT([TT_EXCEPTIONS].[EX_ID])|FROM [TT_EXCEPTIONS]|INNER JOIN [TT_TASKS] ON "
            "[TT_EXCEPTIONS].[TASK_ID] = [TT_TASKS].[TASK_ID]|INNER JOIN [TT_TICKETS] ON [TT_TASKS].[TICKET_ID] = "
            "[TT_TICKETS].[TICKET_ID]|WHERE ([TT_TASKS].[TASK_COMPLETED]=0) AND ([TT_TICKETS].[TICKET_ID] = :w)|",
            "TDBC_Problems"},
        {TRecordCount::ProjectTasks, "[TT_TASKS].[TICKET_ID]",
            "SELECT Count(*)|FROM [TT_TASKS]|WHERE ([TT_TASKS].[TICKET_ID] = :w)|", "TDBC_Tasks"},
        {TRecordCount::RecurrenceProjects, "[TICKET_RECURRENT_BASE]",
            "SELECT COUNT(*)|FROM [TT_TICKETS]|WHERE ([TICKET_RECURRENT_BASE] = :w)|", "TDBC_Projects"},
    };
    for (const auto &c : cases) {
        const TSQL_SelectQueryBuilder builder = RecordCountQuery(c.Kind, view, QLatin1String(c.Column));
        EXPECT_EQ(StatementText(builder), c.Statement) << c.Column;
        EXPECT_EQ(RecordCountControllerClass(c.Kind), QLatin1String(c.Controller));
        // Values travel as 64-bit parameters; only the two flags of the open-project count are Booleans.
        ASSERT_FALSE(builder.Parameters.isEmpty());
        // The filter value is the first parameter even where its condition comes last, because the
        // deleted tests are literals. OpenProjects has three parameters, with the client id ahead
        // of the two flags.
        EXPECT_EQ(builder.Parameters.first().Value.ToInt64(), 42) << c.Column;
    }
}

TEST(RecordCountSql, WorkTimeCountsOwnerOnlyWhenGiven)
{
    TBarMenuFilterManager manager;
    // The view's type does not choose the column: the same task view is used for ByProject below,
    // and the kind turns the condition into TICKET_ID.
    auto *view = TBarMenuFilterView_TaskID::AddHidden(&manager);
    view->SetFilterValue(3, TBarMenuFilterView::fceNo);
    EXPECT_EQ(StatementText(WorkTimeCountQuery(TWorkTimeCountKind::ByTask, view, 0)),
        QStringLiteral("SELECT Count(*)|FROM [TT_WORK_TIME]|WHERE ([TT_WORK_TIME].[TASK_ID] = :w) AND "
                       "([TT_WORK_TIME].[WT_DELETED]=0)|"));
    // A non-zero owner is added as a literal, again wider than 32 bits; owner 0, as in the call
    // above, leaves the condition out.
    EXPECT_EQ(StatementText(WorkTimeCountQuery(TWorkTimeCountKind::ByProject, view, 9000000000LL)),
        QStringLiteral("SELECT Count(*)|FROM [TT_WORK_TIME]|WHERE ([TT_WORK_TIME].[TICKET_ID] = :w) AND "
                       "([TT_WORK_TIME].[WT_DELETED]=0) AND ([TT_WORK_TIME].[WT_OWNER]=9000000000)|"));
    // Without a view there is no filter condition, and the live entries of all clients are
    // counted.
    EXPECT_EQ(StatementText(WorkTimeCountQuery(TWorkTimeCountKind::ByCustomer, nullptr, 0)),
        QStringLiteral("SELECT Count(*)|FROM [TT_WORK_TIME]|WHERE ([TT_WORK_TIME].[WT_DELETED]=0)|"));
}
