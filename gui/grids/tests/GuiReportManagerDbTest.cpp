// The Reports menu of a grid frame on the real server: a view saved as a report, the menu listing the
// user's reports, a report applied and left, the base view restored, and a report copied, renamed and
// soft-deleted through the record layer.
#include "gui/ValueDescriptorCaches.h"
#include "gui/grids/BarMenuReportManager.h"
#include "gui/grids/ClassDBC_GuiReports.h"
#include "gui/grids/ClassVDC_GuiReport.h"
#include "gui/grids/FilterViewRegistration.h"
#include "gui/grids/tests/GridTestSupport.h"
#include "gui/inputs/ClassVDC_DeletedNonDeletedStatus.h"

#include "foundation/threads/tests/ThreadTestSupport.h"
#include "gui/grids/tests/GuiReportsTestSupport.h"
#include "testsupport/PrintQt.h"

#include <gtest/gtest.h>

using namespace bcv;
using namespace bcv::test;

namespace {

constexpr const char *FormName = "TfrmClientsTest";

// Fixture with a three-row grid, a deleted-status filter and a Reports menu, all joined by the
// frame's report manager. No dialog is opened: the CreateReport hook writes the row itself under
// the name that SaveAs leaves in FNextName. ViewState puts the filter and the sorting into one
// string, which the tests compare before and after a report is applied.
class GuiReportManagerDb : public GuiReportsDatabase
{
protected:
    void SetUp() override
    {
        GuiReportsDatabase::SetUp();
        // Without the database nothing below can be built, and a return from the base set-up does
        // not stop this one.
        if (IsSkipped() || HasFatalFailure())
            return;
        SetValueDescriptorFactory(FA);
        TBarMenuFilterViewClassFactory::Clear();
        RegisterInputFilterViews();

        TGuiReportHooks &hooks = GuiReportHooks();
        // Reads the field on each call, so a test changes the current user simply by assigning
        // FUserID.
        hooks.CurrentUserID = [this] { return FUserID; };
        // The create dialog's save, answered as a user would: the name typed, OK pressed.
        hooks.CreateReport = [this](const QString &AFormName, const Variant &AGrid, const Variant &AFilters,
                                 QString &AName, qint64 &AID) {
            // No name stands for a cancelled dialog: nothing is written and the manager is told so
            // by false.
            if (FNextName.isEmpty())
                return false;
            std::unique_ptr<TDBC_Record> row = Reports()->CreateDatabaseRecord();
            auto &report = static_cast<TDBC_GuiReportRecord &>(*row);
            report.SetUserID(FUserID);
            report.SetDeletedValue(false);
            report.SetGuiReportName(FNextName);
            report.SetValueByName(QStringLiteral("REPORT_FORM_NAME"), Variant(AFormName));
            report.SetValueByName(QStringLiteral("REPORT_DATA_GRID_VIEW"), AGrid);
            report.SetValueByName(QStringLiteral("REPORT_DATA_FILTERS"), AFilters);
            // The older schema has no such column, so the version is set only where the table can
            // hold it.
            if (Reports()->HasVersionColumn())
                report.SetValueByName(
                    QStringLiteral("REPORT_VERSION"), Variant(qint32(TBarMenuReportManager::CurrentReportVersion)));
            report.CreateNewGuiReport(FSession->GetSessionMutex(), this, nullptr);
            // The name and the id go back to the manager, which makes them its current report;
            // SaveAs then reads the id from there.
            AName = report.GetGuiReportName();
            AID = report.GetIdentityValue();
            return true;
        };
        hooks.ViewReports = [this](const QString &AFormName, qint64 AUserID) {
            // Only records the request, as form and user, for example "TfrmClientsTest/7".
            FViewed << QStringLiteral("%1/%2").arg(AFormName).arg(AUserID);
        };

        FGrid = std::make_unique<TGridFixture>();
        FGrid->Load({{1, QStringLiteral("Adams"), QStringLiteral("Boston"), 10},
            {2, QStringLiteral("Baker"), QStringLiteral("Austin"), 20},
            {3, QStringLiteral("Clark"), QStringLiteral("Boston"), 30}});
        FFiltersBar = FBars.AddBar(QStringLiteral("View options"));
        FFiltersMenu = new TBarSubItem(&FBars);
        FReportsMenu = new TBarSubItem(&FBars);
        FFiltersBar->ItemLinks().Add(FFiltersMenu);
        FFiltersBar->ItemLinks().Add(FReportsMenu);
        TBarMenuReportManager *reports = Manager();
        reports->SetFiltersBar(FFiltersBar);
        reports->SetFiltersBarSubItem(FFiltersMenu);
        // The filter starts at dnfNonDeleted, which is the "status 1" in Base.
        FStatus = TBarMenuFilterView_DeletedNonDeletedStatus::AddVisible(
            reports, 2, QStringLiteral("Deleted?"), nullptr, dnfNonDeleted, dnfNonDeleted, QString());
        // The control is built in the background and has to be there before a test sets or reads
        // its value.
        FStatus->WaitForControl();
        reports->SetReportsBarSubItem(FReportsMenu);
        reports->SetReportFormName(QString::fromLatin1(FormName));
    }
    void TearDown() override
    {
        // Manager() goes through FGrid, which is null when SetUp stopped early.
        if (FGrid)
            Manager()->AbortAndWaitForControls();
        FGrid.reset();
        // The hooks capture this fixture and must not outlive it.
        GuiReportHooks() = TGuiReportHooks();
        TBarMenuFilterViewClassFactory::Clear();
        SetValueDescriptorFactory(nullptr);
        GuiReportsDatabase::TearDown();
    }
    TBarMenuReportManager *Manager() const { return FGrid->Frame->GetBarReportManager(); }
    TGridTableView *View() const { return FGrid->Frame->GetTableView(); }

    /// "Save this view as a new report..." with the name typed in the dialog; answers the new id.
    qint64 SaveAs(const QString &AName)
    {
        // The name is set only for this one click, which runs the CreateReport hook before it
        // returns. Once it is cleared, any other create request counts as cancelled.
        FNextName = AName;
        Manager()->SaveReportBarButton()->Click();
        FNextName.clear();
        return Manager()->ReportID();
    }
    QStringList ListedReports() { return ListedGuiReports(FReportsMenu, *Manager()); }
    void ClickListed(const QString &AName)
    {
        // Opening the menu starts the listing, and its items may arrive later, so the captions are
        // searched again until one matches or 15 s have passed. The ASSERT ends only this helper,
        // not the test that called it.
        FReportsMenu->Popup();
        ASSERT_TRUE(RunEventLoopUntil(
            [&] {
                const TBarItemLinks &links = FReportsMenu->ItemLinks();
                for (int i = 0; i < links.Count(); ++i)
                    if (links.Item(i)->Caption() == AName) {
                        links.Item(i)->Click();
                        // Leaves the loop at once, because the click may change the links being
                        // walked.
                        return true;
                    }
                return false;
            },
            15000))
            << "no menu item " << AName.toStdString();
    }
    /// The view in words: the status filter's value and the NAME column's sorting.
    QString ViewState() const
    {
        // As numbers, the status is 0 for all, 1 for non-deleted and 2 for deleted; the sorting is
        // 0 for none, 1 for ascending and 2 for descending. "status 2, name sort 2" is therefore
        // the deleted records by name, downwards.
        const TGridColumn *name = FGrid->Column("NAME");
        return QStringLiteral("status %1, name sort %2").arg(int(FStatus->GetFilterValue())).arg(int(name->SortOrder));
    }
    void SetStatus(TDeletedNonDeletedStatusFilter AValue)
    {
        // A value set this way counts as a change of the view, so it makes the manager leave the
        // current report.
        FStatus->SetFilterValue(AValue, TBarMenuFilterView::fceYes);
    }

    qint64 FUserID = 7;
    QString FNextName;
    QStringList FViewed;
    TBarManager FBars;
    TBar *FFiltersBar = nullptr;
    TBarSubItem *FFiltersMenu = nullptr;
    TBarSubItem *FReportsMenu = nullptr;
    std::unique_ptr<TGridFixture> FGrid;
    TBarMenuFilterView_DeletedNonDeletedStatus *FStatus = nullptr;
};

// The view as SetUp leaves it: non-deleted records, no sorting.
const QString Base = QStringLiteral("status 1, name sort 0");
const QString DeletedByNameDown = QStringLiteral("status 2, name sort 2");

} // namespace

TEST_F(GuiReportManagerDb, AViewIsSavedListedAppliedLeftAndReset)
{
    // With no reports to list, the menu shows this one placeholder instead of staying empty.
    EXPECT_EQ(ListedReports(), QStringList {QStringLiteral("<<< There are no saved reports >>>")});
    EXPECT_FALSE(Manager()->ResetReportBarButton()->Enabled()) << "no report is current";

    SetStatus(dnfDeleted);
    View()->SetSortOrder(FGrid->Column("NAME"), soDescending);
    const qint64 deleted = SaveAs(QStringLiteral("Deleted by name"));
    ASSERT_GT(deleted, 0);
    EXPECT_EQ(Manager()->ReportName(), QStringLiteral("Deleted by name"));
    EXPECT_EQ(QueryColumn(QStringLiteral("SELECT CONCAT_WS('|', USER_ID, REPORT_FORM_NAME, REPORT_VERSION, "
                                         "REPORT_DATA_GRID_VIEW IS NOT NULL, REPORT_DATA_FILTERS IS NOT NULL) "
                                         "FROM TT_GUI_REPORTS")),
        QStringList {QStringLiteral("7|TfrmClientsTest|2|1|1")});

    // Any change of a filter or of the sorting leaves the report; the view stays as it is.
    SetStatus(dnfAll);
    EXPECT_EQ(Manager()->ReportID(), -1);
    EXPECT_TRUE(Manager()->ReportName().isEmpty());
    EXPECT_EQ(ViewState(), QStringLiteral("status 0, name sort 2"));
    View()->SetSortOrder(FGrid->Column("NAME"), soNone);
    // No report is current at this point, so the view being saved, all records unsorted, also
    // becomes the base view that the reset returns to further down. It is no longer the view the
    // fixture started with.
    const qint64 all = SaveAs(QStringLiteral("All"));
    // The list is in order of name, not of saving: "All" was saved second and comes first.
    EXPECT_EQ(ListedReports(), (QStringList {QStringLiteral("*All"), QStringLiteral("Deleted by name")}));

    ClickListed(QStringLiteral("Deleted by name"));
    EXPECT_EQ(Manager()->ReportID(), deleted);
    EXPECT_EQ(ViewState(), DeletedByNameDown);
    // The order of the rows shows that the sorting reached the data and not just the column's
    // setting.
    EXPECT_EQ(FGrid->Names(), (QStringList {"Clark", "Baker", "Adams"}));
    EXPECT_EQ(Manager()->GetReportDescription(), QStringLiteral("You are viewing report \"Deleted by name\"."));
    EXPECT_EQ(ListedReports(), (QStringList {QStringLiteral("All"), QStringLiteral("*Deleted by name")}));
    EXPECT_TRUE(Manager()->ResetReportBarButton()->Enabled());

    // Saving while a report is current keeps the base view taken when "All" was saved.
    SaveAs(QStringLiteral("Deleted again"));
    SetStatus(dnfNonDeleted);
    EXPECT_EQ(Manager()->ReportID(), -1);
    // The report has been left by the status change, but the base view is still kept, so the reset
    // gives status 0 and no sorting rather than the non-deleted status just set.
    Manager()->ResetReportBarButton()->Click();
    EXPECT_EQ(ViewState(), QStringLiteral("status 0, name sort 0"));
    EXPECT_EQ(Manager()->ReportID(), -1);
    Manager()->SetReportID(deleted);
    // The report had set status 2 and sort 2. Only the sorting changes here, so the state becomes
    // status 2, sort 1, and the report is no longer current.
    View()->SetSortOrder(FGrid->Column("NAME"), soAscending);
    EXPECT_EQ(Manager()->ReportID(), -1) << "a sorting change leaves the report";
    EXPECT_EQ(ViewState(), QStringLiteral("status 2, name sort 1"));
    Manager()->SetReportID(all);
    EXPECT_EQ(ViewState(), QStringLiteral("status 0, name sort 0"));

    Manager()->EditReportsBarButton()->Click();
    EXPECT_EQ(FViewed, QStringList {QStringLiteral("TfrmClientsTest/7")});
}

TEST_F(GuiReportManagerDb, AReportIsCopiedRenamedAndSoftDeleted)
{
    SetStatus(dnfDeleted);
    View()->SetSortOrder(FGrid->Column("NAME"), soDescending);
    const qint64 mine = SaveAs(QStringLiteral("Deleted by name"));
    // The view is put back to the base state, so that the deleted status and the sorting seen
    // later can only come from the copy's stored data.
    SetStatus(dnfNonDeleted);
    View()->SetSortOrder(FGrid->Column("NAME"), soNone);

    const qint64 copy = TDBC_GuiReportsGuiHelper::CopyReportToUser(Reports(), 8, mine, FSession->GetSessionMutex());
    ASSERT_GT(copy, mine);
    // The next opening of the menu lists the reports of user 8, where only the copy belongs.
    FUserID = 8;
    EXPECT_EQ(ListedReports(), QStringList {QStringLiteral("Deleted by name")}) << "Ken's own copy";
    ClickListed(QStringLiteral("Deleted by name"));
    EXPECT_EQ(Manager()->ReportID(), copy);
    EXPECT_EQ(ViewState(), DeletedByNameDown) << "the copy holds the same view";
    FUserID = 7;

    {
        std::unique_ptr<TDBC_Record> row = Reports()->CreateDatabaseRecord();
        auto &report = static_cast<TDBC_GuiReportRecord &>(*row);
        report.SetIdentityValue(mine);
        // Reads the stored row into the record by its id, so that the update starts from the
        // existing values and changes just the name.
        report.ExecSelect();
        report.SetGuiReportName(QStringLiteral("Removed clients"));
        report.UpdateGuiReport(FSession->GetSessionMutex(), this, nullptr);
    }
    EXPECT_EQ(ListedReports(), QStringList {QStringLiteral("Removed clients")});
    // The manager takes the name from the stored row, so it shows the new one.
    Manager()->SetReportID(mine);
    EXPECT_EQ(Manager()->ReportName(), QStringLiteral("Removed clients"));

    TDBC_GuiReportRecord::DeleteGuiReport(FA, mine, FSession->GetSessionMutex(), this, nullptr);
    // The delete runs on the table's thread pool; listing the reports before it is done could
    // still show this one.
    Reports()->ThreadPool()->WaitForThreads();
    EXPECT_EQ(ListedReports(), QStringList {QStringLiteral("<<< There are no saved reports >>>")});
    EXPECT_EQ(QueryColumn(QStringLiteral("SELECT REPORT_DELETED FROM TT_GUI_REPORTS WHERE REPORT_ID = %1").arg(mine)),
        QStringList {QStringLiteral("1")})
        << "kept, flagged";
}

TEST_F(GuiReportManagerDb, AReportThatCannotBeReadEndsTheLoadingAndKeepsTheView)
{
    std::unique_ptr<TDBC_Record> row = Reports()->CreateDatabaseRecord();
    auto &report = static_cast<TDBC_GuiReportRecord &>(*row);
    report.SetUserID(7);
    report.SetGuiReportName(QStringLiteral("Damaged"));
    report.SetValueByName(QStringLiteral("REPORT_FORM_NAME"), Variant(QString::fromLatin1(FormName)));
    // The length is given because the data contains zero bytes; without it QByteArray would stop
    // at the first of them.
    report.SetValueByName(QStringLiteral("REPORT_DATA_GRID_VIEW"), Variant(QByteArray("\x02\x00\x00\x00\x01", 5)));
    report.SetValueByName(QStringLiteral("REPORT_VERSION"), Variant(qint32(2)));
    report.CreateNewGuiReport(FSession->GetSessionMutex(), this, nullptr);

    // Two ways to fail: a row whose grid data cannot be loaded, and an id that has no row.
    for (const qint64 id : {report.GetIdentityValue(), qint64(987654)}) {
        EXPECT_THROW(Manager()->SetReportID(id), Exception) << id;
        // Both loading flags have to be cleared although an exception left the load. The second
        // pass also starts from the state that the first one leaves.
        EXPECT_FALSE(Manager()->IsLoadingReport());
        EXPECT_FALSE(Manager()->IsLoadingFilters());
        EXPECT_EQ(Manager()->ReportID(), -1);
        EXPECT_EQ(ViewState(), Base);
    }
}

namespace {

/// A database from before the version column.
class GuiReportManagerOldSchemaDb : public GuiReportManagerDb
{
protected:
    // The set-up is otherwise the inherited one. With these tables HasVersionColumn() is false, so
    // the CreateReport hook writes no version.
    int TablesVersion() const override { return 176; }
};

} // namespace

TEST_F(GuiReportManagerOldSchemaDb, ReportsWithoutAVersionReachTheLoaderAsVersionZero)
{
    ASSERT_FALSE(Reports()->HasVersionColumn());
    SetStatus(dnfDeleted);
    const qint64 id = SaveAs(QStringLiteral("Old"));
    ASSERT_GT(id, 0);
    // Leaves the report just saved, so that setting its id below starts from no current report.
    Manager()->ResetReport();
    QList<int> versions;
    // Takes the place of the grid's own loading and records the version it is given. The list
    // expected below, a single 0, also shows that it was called exactly once.
    Manager()->SetGridLoader([&](QIODevice *AStream, int AVersion, const QString &AName) {
        versions << AVersion;
        EXPECT_NE(AStream, nullptr);
        EXPECT_EQ(AName, QString::fromLatin1(FormName));
    });
    Manager()->SetReportID(id);
    EXPECT_EQ(versions, QList<int> {0});
    EXPECT_EQ(Manager()->ReportName(), QStringLiteral("Old"));
}
