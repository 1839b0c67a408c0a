// The history of a client on workstation B: the audit rows of that client with their sentences and
// authors, a new action of workstation A after a poll, the "Applies to", origin and issue filters in
// SQL, the open command per kind, the count, and the summary-report rows.
#include "screens/clients/FrameUserActions.h"

#include "foundation/threads/StdWinSynchronizer.h"
#include "gui/FormEditRichText.h"
#include "gui/grids/GridViewFrameActionView.h"
#include "gui/grids/tests/GridTestSupport.h"
#include "platform/widgets/Action.h"
#include "platform/widgets/GridDataController.h"
#include "records/clients/ClientUserActions.h"
#include "screens/clients/ClassDBC_UserActionRecordSummaryReport.h"
#include "screens/clients/ClientEditorHooks.h"
#include "screens/clients/UserActionHistoryQueries.h"
#include "screens/clients/tests/ClientScreensTestSupport.h"
#include "security/ClassDBC_UserActions.h"
#include "testsupport/PrintQt.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QRegularExpression>
#include <QTextEdit>
#include <QThread>
#include <gtest/gtest.h>

using namespace bcv;
using namespace bcv::test;

namespace {

// Fixture for the history frame. Audit writes history rows through FA, and Open builds a frame on
// FB that is filtered to one client; the test loads it and polls FB until the rows arrive. Rows
// and StoredSentences both list the newest action first, so the same index means the same action
// in the grid and in the table.
class ClientHistory : public ClientScreensDatabase
{
protected:
    void TearDown() override
    {
        // The frame goes with its window before the hooks are emptied. Both hook sets are global
        // and capture local variables of a test, so they must not survive it.
        FWindow.reset();
        ClientEditorHooks() = {};
        UserActionOpenHooks() = {};
        ClientScreensDatabase::TearDown();
    }
    /// Posts an audit row of the action on the client from workstation A and waits for it.
    void Audit(TUserActionType AType, qint64 AClientID)
    {
        // The record is held only while the action is prepared from it and is released before
        // posting. The sentence describes the client as FA knows it at that moment, so a test that
        // wants a new name in it must call UpdateClient first.
        auto client = Customers(FA).GetRecordIntf(AClientID);
        std::vector<std::unique_ptr<TDBC_UserActionRecord>> actions;
        actions.push_back(PrepareCustomerUserAction(AType, *client.GetRecord(), Session()));
        client = {};
        // The vector is moved in, so the actions belong to the posting code from here on. After
        // WaitForWrites a test can read the stored sentences at once.
        PostUserActionsInOrder(std::move(actions), this, nullptr);
        WaitForWrites();
    }
    TfraUserActions &Open(qint64 AClientID)
    {
        // Sets the kind and the id but does not load: the caller still has to call Reload. An id
        // of 0 stands for a record that has not been saved yet. The window owns the frame.
        FWindow = std::make_unique<QWidget>();
        FFrame = new TfraUserActions(*FB, FWindow.get());
        FFrame->SetFrameOwnerAlwaysReady();
        FFrame->SetFrameAlwaysVisible();
        FFrame->SetFilterValue_PrimaryEntityType(taeCustomer, TBarMenuFilterView::fceNo);
        FFrame->SetFilterValue_PrimaryEntityID(AClientID, TBarMenuFilterView::fceNo);
        return *FFrame;
    }
    /// "user: event" of every row, newest first.
    QStringList Rows() const
    {
        QStringList rows;
        const TGridDataController &data = *FFrame->GetDataController();
        const int id = FFrame->GetColumn(QStringLiteral("ACTION_ID"))->ItemIndex;
        const int user = FFrame->GetColumn(QStringLiteral("ActionOwnerName"))->ItemIndex;
        const int info = FFrame->GetColumn(QStringLiteral("ActionInfo"))->ItemIndex;
        // The ids are stored negated so that an ascending sort gives the newest action first: ids
        // 3 and 7 become -3 and -7, and -7 comes first.
        QList<QPair<qint64, QString>> pairs;
        for (int i = 0; i < data.RecordCount(); ++i)
            pairs.append({-data.GetValue(i, id).ToInt64(),
                data.GetValue(i, user).ToString() + QStringLiteral(": ") + data.GetValue(i, info).ToString()});
        std::sort(pairs.begin(), pairs.end());
        for (const auto &pair : pairs)
            rows << pair.second;
        return rows;
    }
    /// The stored sentences of the client's actions, newest first.
    QStringList StoredSentences(qint64 AClientID) const
    {
        // Reads the table directly, past the caches of both workstations, to show what was really
        // written.
        return QueryColumn(
            QStringLiteral("SELECT ACTION_INFO FROM TT_ACTIONS WHERE CUSTOMER_ID=%1 ORDER BY ACTION_ID DESC")
                .arg(AClientID));
    }
    TDBC_UserActions &Actions(TDBC_Factory *AWorkstation) const { return *AWorkstation->GetDBC<TDBC_UserActions>(); }
    std::unique_ptr<TDBC_UserActionRecord> Action(TUserActionEntityType AKind)
    {
        // CreateDatabaseRecord returns the base type, so ownership is released and taken up again
        // under the derived type. The row exists only in memory; nothing is posted.
        std::unique_ptr<TDBC_Record> row = Actions(FB).CreateDatabaseRecord();
        auto *action = static_cast<TDBC_UserActionRecord *>(row.release());
        action->SetUserActionEntityType(AKind);
        return std::unique_ptr<TDBC_UserActionRecord>(action);
    }

    std::unique_ptr<QWidget> FWindow;
    TfraUserActions *FFrame = nullptr;
};

TEST_F(ClientHistory, ListsTheClientsActionsAndFollowsTheOtherWorkstation)
{
    const qint64 acme = NewClient({{"CUSTOMER_NAME", Variant(QStringLiteral("Acme"))}});
    const qint64 beta = NewClient({{"CUSTOMER_NAME", Variant(QStringLiteral("Beta"))}});
    Audit(uatCreate, acme);
    // Beta gets the same kind of action, so a missing client filter would show up as a second row
    // in the grid.
    Audit(uatCreate, beta);

    TfraUserActions &frame = Open(acme);
    frame.Reload();
    QStringList sentences = StoredSentences(acme);
    // Creating the client writes no history by itself, so the one Audit call accounts for the only
    // sentence.
    ASSERT_EQ(sentences.size(), 1);
    EXPECT_TRUE(sentences[0].contains(QStringLiteral("Acme"))) << sentences[0].toStdString();
    ASSERT_TRUE(PollUntil(*FB, [&] { return Rows().size() == 1; })) << Rows().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(Rows()[0].startsWith(QStringLiteral("Jane Doe: "))) << Rows()[0].toStdString();

    // A's change of Acme arrives after a poll with its sentence; Beta's stays out.
    UpdateClient(acme, {{"CUSTOMER_NAME", Variant(QStringLiteral("Acme Ltd"))}});
    // Posted after the rename, so that the sentence carries "Acme Ltd".
    Audit(uatUpdate, acme);
    Audit(uatUpdate, beta);
    sentences = StoredSentences(acme);
    ASSERT_EQ(sentences.size(), 2);
    EXPECT_TRUE(sentences[0].contains(QStringLiteral("Acme Ltd"))) << sentences[0].toStdString();
    // Beta has two actions of its own by now; a count of exactly 2 shows that they stay out.
    ASSERT_TRUE(PollUntil(*FB, [&] { return Rows().size() == 2; })) << Rows().join(QLatin1Char('\n')).toStdString();
    const QStringList rows = Rows();
    EXPECT_TRUE(rows[0].startsWith(QStringLiteral("Jane Doe: "))) << rows[0].toStdString();
    EXPECT_TRUE(rows[0].contains(QStringLiteral("Acme Ltd"))) << rows[0].toStdString();
    EXPECT_NE(rows[0], rows[1]);

    // The count of the client's history, and 0 without a query for a kind without an id column.
    QList<qint64> counts;
    // The count is handed over through a method callback. The sink and the list have to live until
    // both answers are in, because the first query is answered only while the loop below polls.
    struct TSink {
        QList<qint64> *Counts;
        void Consume(const Variant &AValue) { Counts->append(AValue.ToInt64()); }
    } sink {&counts};
    CountUserActionHistory(Actions(FB), taeCustomer, acme, TDBC_ValueConsumer(&sink, &TSink::Consume));
    // A kind without an id column needs no query and is answered with 0 during the call. It
    // therefore lands in the list before the count of 2 that was asked for first, which gives {0,
    // 2}.
    CountUserActionHistory(Actions(FB), taeUnknown, acme, TDBC_ValueConsumer(&sink, &TSink::Consume));
    ASSERT_TRUE(PollUntil(*FB, [&] { return counts.size() == 2; }));
    EXPECT_EQ(counts, (QList<qint64> {0, 2})) << "the kind without a column answers at once";

    // The summary report's rows: local time, author, sentence.
    const auto report = LoadUserActionReportRows(FB, taeCustomer, acme);
    // The result is empty when there is no history, so it has to be checked before it is
    // dereferenced.
    ASSERT_TRUE(report);
    ASSERT_EQ(report->size(), 2u);
    // The time depends on when the test runs, so only the length of the text is checked.
    EXPECT_EQ(report->at(0).TimeStamp.size(), 19) << report->at(0).TimeStamp.toStdString();
    EXPECT_EQ(report->at(0).Author, QStringLiteral("Jane Doe"));
    // The id is meant to belong to no client; the answer is an empty result and not an empty list
    // of rows.
    EXPECT_FALSE(LoadUserActionReportRows(FB, taeCustomer, 999999)) << "no history: no rows";

    // The section in a summary report: nothing while the record has no id, then the table.
    TStdWinSynchronizer sync(QStringLiteral("HistoryReport"));
    QTextEdit view;
    TSummaryReport summary(&view, &sync);
    // The section asks for the id through a lambda at every Build. The same report can therefore
    // be built first for a record without an id and again after the id is known.
    qint64 shown = 0;
    AddUserActionRecordTableSummaryReport(summary, FB, taeCustomer, [&] { return shown; });
    summary.Build();
    EXPECT_EQ(view.toPlainText(), QString()) << "a new record has no history section";
    shown = acme;
    summary.Build();
    QElapsedTimer timer;
    // The table is filled in after Build returns, through the synchronizer's queue, so the loop
    // keeps processing that queue. It sleeps a millisecond whenever ProcessQueue returns false and
    // gives up after 15 seconds; the expectations below then fail and print the text.
    timer.start();
    while (!view.toPlainText().contains(QStringLiteral("Jane Doe")) && timer.elapsed() < 15000)
        if (!sync.ProcessQueue(false))
            QThread::msleep(1);
    EXPECT_TRUE(view.toPlainText().startsWith(QStringLiteral("Client History"))) << view.toPlainText().toStdString();
    EXPECT_TRUE(view.toPlainText().contains(QStringLiteral("Acme Ltd"))) << view.toPlainText().toStdString();

    // The frame's own information panel names the kind.
    QFrame group;
    frame.CreateInfoPanel(FWindow.get(), &group);
    // Collects the texts of all labels below the group, so the check does not depend on how the
    // panel is laid out.
    const auto panel = [&] {
        QStringList words;
        for (const QLabel *label : group.findChildren<QLabel *>())
            words << label->text();
        return words.join(QLatin1Char(' '));
    };
    frame.UpdateInfoPanel();
    EXPECT_TRUE(PollUntil(*FB, [&] {
        return panel().contains(QStringLiteral("You are viewing all events for this client"));
    })) << panel().toStdString();
}

TEST_F(ClientHistory, ANewRecordIgnoresChangesUntilItHasAnIdUnlessAllowed)
{
    const qint64 acme = NewClient({{"CUSTOMER_NAME", Variant(QStringLiteral("Acme"))}});
    // An id of 0 is what the frame gets for a client that is not saved yet.
    TfraUserActions &frame = Open(0);
    frame.Reload();
    auto other = std::make_unique<TfraUserActions>(*FB);
    other->SetFrameOwnerAlwaysReady();
    other->SetFrameAlwaysVisible();
    other->SetFilterValue_PrimaryEntityType(taeCustomer, TBarMenuFilterView::fceNo);
    other->SetFilterValue_PrimaryEntityID(0, TBarMenuFilterView::fceNo);
    // The only difference in the filter setup between the two frames: this one accepts rows from
    // the change log even though its id is 0.
    other->AllowZeroPrimaryEntityID();
    other->BeginLoadingFrame(false);
    other->EndLoadingFrame(false);
    // The count is compared with this starting value, so the test does not rely on the frame being
    // empty.
    const int before = frame.GetDataController()->RecordCount();
    Audit(uatUpdate, acme);
    // The row in the second frame proves that the poll delivered the action. Only after that does
    // an unchanged count in the first frame mean that it ignored the row.
    ASSERT_TRUE(PollUntil(*FB, [&] { return other->GetDataController()->RecordCount() == 1; }));
    EXPECT_EQ(frame.GetDataController()->RecordCount(), before) << "an id of 0 takes no change-log rows";

    // This frame has no entity kind set, and Reload refuses to run without one. Here the message
    // text itself is compared.
    TfraUserActions unset(*FB);
    EXPECT_EQ(ErrorMessage([&] { unset.Reload(); }),
        QStringLiteral("Frame not initialized. Call procedure SetActionEntityType."));
}

TEST_F(ClientHistory, OpenCommandPerKind)
{
    QList<qint64> clients, payments;
    bool billing = false;
    // The hooks stand in for the editors. billing is captured by reference, so changing it later
    // changes what the privilege check answers without setting the hook again.
    ClientEditorHooks().EditCustomer = [&](qint64 AID) { clients << AID; };
    UserActionOpenHooks().EditPayment = [&](qint64 AID) { payments << AID; };
    UserActionOpenHooks().HasBillingPrivileges = [&] { return billing; };
    TfraUserActions frame(*FB);

    // A caption names the client or payment only if the action carries an id for it: client 5
    // gives "Edit client...", client 0 falls back to "Open event...". The payment caption is
    // expected although billing is still false, so the caption does not depend on the privilege.
    const struct {
        TUserActionEntityType Kind;
        qint64 ID;
        const char *Caption;
    } cases[] = {
        {taeCustomer, 5, "Edit client..."},
        {taeCustomer, 0, "Open event..."},
        {taePayment, 8, "Edit payment..."},
        {taeNote, 0, "Open event..."},
        {taeProblem, 3, "Open event..."},
    };
    for (const auto &c : cases) {
        auto action = Action(c.Kind);
        // The id goes only to the field of the matching kind. For the note and the problem both
        // fields are set to 0, so the 3 of the problem case is not used.
        action->ForCustomerID(c.Kind == taeCustomer ? c.ID : 0).ForPaymentID(c.Kind == taePayment ? c.ID : 0);
        EXPECT_EQ(TfraUserActions::GetUserActionOpenCaption(*action), QLatin1String(c.Caption)) << int(c.Kind);
    }

    auto client = Action(taeCustomer);
    client->ForCustomerID(5);
    frame.OpenUserActionEntity(*client);
    // No customer id is set, and the list must still hold only the 5 from the call before.
    auto noClient = Action(taeCustomer);
    frame.OpenUserActionEntity(*noClient);
    EXPECT_EQ(clients, QList<qint64> {5}) << "a client id of 0 opens nothing";

    auto payment = Action(taePayment);
    payment->ForPaymentID(8);
    // The privilege is checked when the entity is opened; the same action goes through once
    // billing is true.
    frame.OpenUserActionEntity(*payment);
    EXPECT_TRUE(payments.isEmpty()) << "without billing privileges nothing opens";
    billing = true;
    frame.OpenUserActionEntity(*payment);
    EXPECT_EQ(payments, QList<qint64> {8});

    auto problem = Action(taeProblem);
    // Gives the in-memory row an id and a sentence, since a problem is opened as text and not
    // through one of the hooks.
    problem->SetIdentityValue(42);
    problem->SetUserActionInfo(QStringLiteral("solved the problem"));
    frame.OpenUserActionEntity(*problem);
    // The viewer stays open after the call returns and is not handed back, so it is searched for
    // among the application's top-level windows by its class and the start of its title.
    QPointer<QWidget> viewer;
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (qobject_cast<TfrmEditRichText *>(widget)
            && widget->windowTitle().startsWith(QStringLiteral("View History")))
            viewer = widget;
    ASSERT_TRUE(viewer) << "a problem row opens the plain-text viewer";
    // The test closes the window by deleting it, so that it does not linger among the top-level
    // widgets.
    delete viewer.data();
}

TEST_F(ClientHistory, FiltersWriteTheirConditions)
{
    // The filters are tested without a frame. The hidden views are created in this manager, which
    // therefore has to outlive the query building below.
    TBarMenuFilterManager views;
    auto *kind = TBarMenuFilterView_UserActionEntityType::AddHidden(&views);
    kind->SetFilterValue(taeCustomer, TBarMenuFilterView::fceNo);
    auto *id = TBarMenuFilterView_ID::AddHidden(&views);
    id->SetFilterValue(5, TBarMenuFilterView::fceNo);
    auto *appliesTo = TBarMenuFilterView_UserActionEntityType::AddHidden(&views);
    auto *origin = TBarMenuFilterView_UserInputOrigin::AddHidden(&views);
    auto *issues = TBarMenuFilterView_ErrorIndicator::AddHidden(&views);
    // Builds the query from the current state of the views, so each call reflects the filter
    // values set just before it. Parameter numbers are stripped, ":w12" becoming ":w", because two
    // builds of the same conditions would otherwise differ in text. The order, newest first, is
    // checked on every call.
    const auto where = [&](bool AShowSecondary) {
        TUserActionHistoryFilters filters;
        filters.EntityType = kind;
        filters.EntityID = id;
        filters.ShowSecondaryActions = AShowSecondary;
        filters.AppliesTo = appliesTo;
        filters.UserInputOrigin = origin;
        filters.ErrorIndicator = issues;
        const TSQL_SelectQueryBuilder builder = UserActionHistoryQuery(Actions(FB), filters);
        EXPECT_EQ(builder.OrderBySQL, QStringLiteral("[TT_ACTIONS].[ACTION_ID] DESC"));
        // Parameter names are numbered process-wide.
        return QString(builder.WhereSQL).replace(QRegularExpression(QStringLiteral(":w\\d+")), QStringLiteral(":w"));
    };
    const QString base = where(true);
    EXPECT_TRUE(base.contains(QStringLiteral("[TT_ACTIONS].[CUSTOMER_ID]"))) << base.toStdString();
    // Without secondary actions only those of the entity's own kind remain; taeCustomer appears in
    // the SQL as 2.
    EXPECT_EQ(where(false), base + QStringLiteral(" AND ([TT_ACTIONS].[ACTION_ENTITY_TYPE]=2)"));
    appliesTo->SetFilterValue(taeCustomer, TBarMenuFilterView::fceNo);
    EXPECT_EQ(where(true), base) << "\"Applies to\" the entity's own kind adds nothing";
    appliesTo->SetFilterValue(taeNote, TBarMenuFilterView::fceNo);
    // Notes are found in two ways: rows of kind 9, and rows of kind 0 whose action type is 15. The
    // inner brackets keep the OR from loosening the base conditions joined by AND.
    EXPECT_EQ(where(true),
        base
            + QStringLiteral(
                " AND (([TT_ACTIONS].[ACTION_ENTITY_TYPE]=9) OR (([TT_ACTIONS].[ACTION_ENTITY_TYPE]=0) AND "
                "([TT_ACTIONS].[ACTION_TYPE]=15)))"));
    appliesTo->SetFilterValue(taeUnknown, TBarMenuFilterView::fceNo);
    origin->SetFilterValue(uiofAPI, TBarMenuFilterView::fceNo);
    issues->SetFilterValue(eifBoth, TBarMenuFilterView::fceNo);
    const QString narrowed = where(true);
    EXPECT_TRUE(narrowed.contains(QStringLiteral("[TT_ACTIONS].[ACTION_INPUT_ORIGIN]"))) << narrowed.toStdString();
    EXPECT_TRUE(narrowed.contains(QStringLiteral(" OR "))) << narrowed.toStdString();

    // The same filters in memory.
    EXPECT_TRUE(TBarMenuFilterView_UserInputOrigin::EvaluateFilter(origin, uioAPI));
    EXPECT_FALSE(TBarMenuFilterView_UserInputOrigin::EvaluateFilter(origin, uioGUI));
    // A null view means that no such filter is set, so every origin passes.
    EXPECT_TRUE(TBarMenuFilterView_UserInputOrigin::EvaluateFilter(nullptr, uioGUI));
    // eifBoth lets an error through but not a row whose indicator is clear.
    EXPECT_TRUE(TBarMenuFilterView_ErrorIndicator::EvaluateFilter(issues, eiError));
    EXPECT_FALSE(TBarMenuFilterView_ErrorIndicator::EvaluateFilter(issues, eiClear));
    // A customer filter also passes a row of unknown kind, while a row of another known kind, such
    // as a note, is rejected.
    EXPECT_TRUE(kind->EvaluateFilter(taeUnknown));
    EXPECT_FALSE(kind->EvaluateFilter(taeNote));

    // The rows the filters pass, on the server.
    TSQL_SelectQueryBuilder builder;
    TUserActionHistoryFilters all;
    all.EntityType = kind;
    all.EntityID = id;
    all.UserInputOrigin = origin;
    all.ErrorIndicator = issues;
    builder = UserActionHistoryQuery(Actions(FB), all);
    TSQL_Parameters statement;
    builder.GetParameters(statement);
    // The rows themselves are ignored. Running the statement shows that the server accepts the
    // generated SQL and its parameters, which the text comparisons above cannot show.
    EXPECT_NO_THROW(FB->sqlIterate(statement, [](TSQL_Query &) {}));
}

/// A database before the entity kind was stored in the audit table.
class OldClientHistory : public RecordsDatabase
{
protected:
    void RegisterRecords() override { TDBC_Factory::RegisterClass<TDBC_Users>(); }
    QStringList Tables() const override { return {QStringLiteral("TT_ACTIONS"), QStringLiteral("TT_USERS")}; }
    // Selects the older table layout. The queries have to adapt to it by leaving out conditions on
    // columns they cannot rely on.
    int TablesVersion() const override { return 195; }
};

TEST_F(OldClientHistory, IgnoresOriginIssuesAndKindAndHasNoReportRows)
{
    TBarMenuFilterManager views;
    auto *kind = TBarMenuFilterView_UserActionEntityType::AddHidden(&views);
    kind->SetFilterValue(taeCustomer, TBarMenuFilterView::fceNo);
    auto *origin = TBarMenuFilterView_UserInputOrigin::AddHidden(&views);
    origin->SetFilterValue(uiofGUI, TBarMenuFilterView::fceNo);
    auto *issues = TBarMenuFilterView_ErrorIndicator::AddHidden(&views);
    issues->SetFilterValue(eifError, TBarMenuFilterView::fceNo);
    TUserActionHistoryFilters filters;
    filters.EntityType = kind;
    // On a current database this setting adds the condition on ACTION_ENTITY_TYPE. Here it must be
    // dropped, so switching it on makes the last check on the column meaningful.
    filters.ShowSecondaryActions = false;
    filters.UserInputOrigin = origin;
    filters.ErrorIndicator = issues;
    // Each filter is set to a value that would narrow the result, so a missing column name shows
    // that the condition was left out and not that the filter was empty.
    const QString where = UserActionHistoryQuery(*FB->GetDBC<TDBC_UserActions>(), filters).WhereSQL;
    EXPECT_FALSE(where.contains(QStringLiteral("ACTION_INPUT_ORIGIN"))) << where.toStdString();
    EXPECT_FALSE(where.contains(QStringLiteral("ACTION_ERROR_INDICATOR"))) << where.toStdString();
    EXPECT_FALSE(where.contains(QStringLiteral("ACTION_ENTITY_TYPE"))) << where.toStdString();
    // The old layout gives the same empty result as a client without history, so callers need no
    // separate case for it.
    EXPECT_FALSE(LoadUserActionReportRows(FB, taeCustomer, 1));
}

} // namespace
