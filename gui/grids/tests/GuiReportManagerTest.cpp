// The Reports menu and the frame's report views without a database: the commands' states and errors,
// the information panel of a current report, and the view filters kept out of a stored view.
#include "InfoPanelTestSupport.h"

#include "gui/grids/BarMenuReportManager.h"
#include "gui/grids/FilterViewRegistration.h"
#include "gui/inputs/ClassVDC_DeletedNonDeletedStatus.h"

#include <QBuffer>
#include <QLineEdit>
#include <gtest/gtest.h>

using namespace bcv;
using namespace bcv::test;

namespace {

// Drives a frame's report manager over an in-memory grid, from menu command to panel text and
// stored view. The fixture hands the manager a filter bar and its menu; the tests then load rows,
// change the grid filter and read the outcome as panel words or as the filter's conditions in
// words. The report hooks and the filter view class factory are shared beyond one test, so the
// constructor and destructor reset them. Reloads counts the manager's filter-change callbacks,
// which lets a test tell a real filter change from a temporary one.
class GuiReportManagerTest : public testing::Test, public TInfoPanelFixture
{
protected:
    GuiReportManagerTest()
    {
        // Clearing before registering gives the same set of filter views whatever an earlier test
        // left in the factory.
        TBarMenuFilterViewClassFactory::Clear();
        RegisterInputFilterViews();
        FiltersBar->ItemLinks().Add(FiltersMenu);
        Reports()->SetFiltersBar(FiltersBar);
        Reports()->SetFiltersBarSubItem(FiltersMenu);
        // The callback just counts and reloads nothing, so a test compares the number before and
        // after an action.
        Reports()->SetOnFilterChangeReload(TBarMenuFilterManager::TBarFilterChangedEvent([this] { ++Reloads; }));
    }
    ~GuiReportManagerTest() override
    {
        // A CreateReport hook set by one test would otherwise still answer the save command of the
        // next; a default-constructed value takes it out.
        GuiReportHooks() = TGuiReportHooks();
        TBarMenuFilterViewClassFactory::Clear();
    }

    TBarMenuReportManager *Reports() const { return Frame->GetBarReportManager(); }
    /// The conditions of the grid filter's root in words.
    QStringList Conditions() const
    {
        QStringList texts;
        const TGridFilterCriteriaItemList *root = Frame->GetFilter()->Root();
        for (int i = 0; i < root->Count(); ++i) {
            // A nested list must be recognised first, because the cast further down holds only for
            // a single condition. It is given by its size alone, for example "list of 2".
            if (root->Items(i)->IsItemList()) {
                texts << QStringLiteral("list of %1")
                             .arg(static_cast<TGridFilterCriteriaItemList *>(root->Items(i))->Count());
                continue;
            }
            const auto *item = static_cast<const TGridFilterCriteriaItem *>(root->Items(i));
            // The operator is not looked at: " = " is written for whatever comparison the item
            // holds. A City condition on Boston reads "City = Boston".
            texts << item->ItemLink()->Caption + QStringLiteral(" = ") + item->Value().ToString();
        }
        return texts;
    }

    // Bars has to stay the first of these members, since the initialisers below use it while the
    // fixture is being built.
    TBarManager Bars;
    TBar *FiltersBar = Bars.AddBar(QStringLiteral("View options"));
    TBarSubItem *FiltersMenu = new TBarSubItem(&Bars);
    TBarSubItem *ReportsMenu = new TBarSubItem(&Bars);
    int Reloads = 0;
};

} // namespace

TEST_F(GuiReportManagerTest, TheCommandsNeedAGridViewAndTheirWindows)
{
    // Without a database the Reports menu is hidden.
    Reports()->SetReportsBarSubItem(ReportsMenu);
    EXPECT_EQ(ReportsMenu->Visible(), ivNever);
    EXPECT_EQ(Reports()->ReportsBarSubItem(), nullptr);

    // This manager has neither grid nor frame. Both commands must then report the same error,
    // while setting a report id passes silently.
    TBarMenuReportManager bare;
    // Each lambda has a type of its own, so they are wrapped in std::function to share one list.
    for (const auto &command : {std::function<void()>([&] { bare.SaveReportClick(); }),
             std::function<void()>([&] { bare.EditReportsClick(); })})
        EXPECT_EQ(
            ErrorMessage(command), QStringLiteral("Filters controls not initialized. Set property Grid or Frame."));
    EXPECT_EQ(ErrorMessage([&] { bare.SetReportID(1); }), QString()) << "nothing to apply to";
    EXPECT_EQ(bare.GetReportDescription(), QString());

    // Without the create dialog, saving does nothing.
    Load({{1, QStringLiteral("Adams"), QStringLiteral("Boston"), 1}});
    Reports()->SaveReportClick();
    // -1 is the id that stands for no current report.
    EXPECT_EQ(Reports()->ReportID(), -1);
}

TEST_F(GuiReportManagerTest, ACurrentReportIsThePanelSentenceUntilTheViewChanges)
{
    Frame->SetInfoPanel(
        Panel.get(), TfraGridViewFrame::TInfoPanelUpdater4([&](QString &D, QString &T, QString &, int &) {
            D = QStringLiteral("You are viewing all clients");
            T = QStringLiteral("client");
        }));
    Load({{1, QStringLiteral("Adams"), QStringLiteral("Boston"), 1},
        {2, QStringLiteral("Baker"), QStringLiteral("Austin"), 2}});
    // The condition is put straight on the filter's root, with the compared value and the shown
    // text given separately. The panel names the column by its caption, City.
    Frame->GetFilter()->Root()->AddItem(
        Column("CITY"), foEqual, Variant(QStringLiteral("Boston")), QStringLiteral("Boston"));
    // The update must be asked for before PanelText, which moves the manual clock on and runs the
    // queued build.
    Frame->UpdateInfoPanel();
    EXPECT_EQ(PanelText(),
        QStringLiteral("You are viewing all clients. You also have column filters for: City. You can "
                       "clear all filters ."));
    QList<QString> changes;
    Reports()->SetOnReportChange([&](TBarMenuReportManager *ASender) { changes << ASender->ReportName(); });
    // Takes the place of the create dialog. It answers the name and id through its references, and
    // true means the report was created; the grid and filter data must already be filled when it
    // is called.
    GuiReportHooks().CreateReport
        = [](const QString &, const Variant &AGrid, const Variant &AFilters, QString &AName, qint64 &AID) {
              EXPECT_FALSE(AGrid.IsEmptyOrNull());
              EXPECT_FALSE(AFilters.IsEmptyOrNull());
              AName = QStringLiteral("Boston clients");
              AID = 5;
              return true;
          };
    Reports()->SaveReportClick();
    ASSERT_EQ(Reports()->ReportID(), 5);
    Frame->UpdateInfoPanel();
    EXPECT_EQ(PanelText().toStdString(),
        QStringLiteral("You are viewing report \"Boston clients\". You can reset all filters to defaults to return to "
                       "the default view.")
            .toStdString())
        << "the report stands for its filters";

    Frame->GetFilter()->Root()->Clear();
    // At this announcement the filter is already empty, so whoever listens reads the final state.
    Frame->GetFilter()->NotifyChanged();
    EXPECT_EQ(Reports()->ReportID(), -1) << "a filter change leaves the report";
    Frame->UpdateInfoPanel();
    EXPECT_EQ(PanelText(), QStringLiteral("You are viewing all clients."));
    // Exactly two notifications are expected: the save with the new name, then the filter change
    // with an empty name because no report is current any more.
    EXPECT_EQ(changes, (QList<QString> {QStringLiteral("Boston clients"), QString()}));
}

TEST_F(GuiReportManagerTest, AStoredViewLeavesOutTheSearchAndTheFilterBarButKeepsColumnFilters)
{
    Load({{1, QStringLiteral("Adams"), QStringLiteral("Boston"), 1},
        {2, QStringLiteral("Baker"), QStringLiteral("Austin"), 2}});
    auto *status = TBarMenuFilterView_DeletedNonDeletedStatus::AddVisible(
        Reports(), 3, QStringLiteral("Deleted?"), Column("AMOUNT"), dnfAll, dnfAll, QString());
    status->WaitForControl();
    // The menu entry is found by its tag, which holds the filter value, so the test does not
    // depend on captions. The wait above comes first because the entries are walked here.
    for (const TBarItemLink &link : status->MenuBarSubItem()->ItemLinks().Links())
        if (link.Item->Tag() == dnfDeleted)
            link.Item->Click();
    Frame->GetFilter()->Root()->AddItem(
        Column("CITY"), foEqual, Variant(QStringLiteral("Boston")), QStringLiteral("Boston"));
    Frame->SetSearchText(QStringLiteral("Ada"));
    Frame->ApplySearch();
    const QStringList before = Conditions();
    // The three root entries come from the status filter, the City condition and the search.
    ASSERT_EQ(before.size(), 3) << before.join(QStringLiteral("; ")).toStdString();
    // The click on the status filter may already have raised the counter, so the save is measured
    // from this point.
    const int reloads = Reloads;

    std::unique_ptr<QBuffer> stream;
    Frame->SaveViewToStream(stream, QStringLiteral("TfrmClients"));
    ASSERT_TRUE(stream);
    EXPECT_EQ(Conditions(), before) << "every part is back";
    EXPECT_EQ(Reloads, reloads) << "taking the filter bar out is no filter change";
    EXPECT_EQ(status->GetFilterValue(), dnfDeleted);

    // The conditions and the search are emptied first, so a City condition found after loading
    // must have come from the stream.
    Frame->GetFilter()->Root()->Clear();
    Frame->SearchEdit()->clear();
    Frame->ApplySearch();
    // Reading starts at the buffer's current position, hence the rewind to the beginning.
    stream->seek(0);
    Frame->ColumnManager()->LoadLayoutFromStream(*stream, true, QStringLiteral("TfrmClients"));
    EXPECT_EQ(Conditions(), QStringList {QStringLiteral("City = Boston")}) << "only the user's column filter is stored";

    // City was loaded back just above, so an empty filter after this call shows that the restore
    // also drops conditions already there.
    Frame->RestoreView(stream.get(), TBarMenuReportManager::CurrentReportVersion, QStringLiteral("TfrmClients"));
    EXPECT_TRUE(Conditions().isEmpty()) << "without a database the view is applied without its filter";
    EXPECT_TRUE(Frame->IsGridLayoutLoaded());
}
