/*
 * Drives a TBarMenuFilterManager through real menu buttons and checks the tags, grid conditions,
 * streams and notifications that result. The fixture links a bar manager, a grid and the manager,
 * and registers TTestStatusFilter for two filter types, so that AddFilterByType creates it. A
 * press triggers the button's action, which reaches FilterButtonClick; that applies the tag to the
 * grid and then notifies the manager, whose reload handler counts in Reloads. FilterRecord and
 * FilterStream build the stored bytes by hand, so saving and loading are checked against a fixed
 * layout.
 */
#include "gui/BarMenuFilterManager.h"
#include "foundation/core/Exception.h"
#include "foundation/files/StreamIo.h"
#include "platform/widgets/GridTableView.h"
#include "testsupport/PrintQt.h"

#include <QBuffer>
#include <gtest/gtest.h>

using namespace bcv;

namespace {

// Offers three values with the tags 1 to 3. The ampersand in the third text makes a difference in
// the tests: the menu caption doubles it, while the filter description shows it once.
class TStatusData : public TBarMenuData
{
public:
    void AddListItems() override
    {
        AddListItem(QStringLiteral("Active"), 1);
        AddListItem(QStringLiteral("Inactive"), 2);
        AddListItem(QStringLiteral("Smith & Sons"), 3);
    }
};

// An ordinal filter as the value-descriptor framework writes them: its stored value is an Int32
// version 1 and the Int64 tag of the selected value, -1 for all items.
class TTestStatusFilter : public TBarMenuFilterView
{
public:
    TTestStatusFilter(qint64 AFilterID, TBarMenuFilterViewType AFilterType, TBarMenuFilterManager *AManager,
        TBarSubItem *ARoot, int AGroupIndex, TGridColumn *AColumn, TGridFilterCriteria *ACriteria)
        : TBarMenuFilterView(AFilterID, AFilterType, AManager, ARoot, AGroupIndex, AColumn, ACriteria)
    {
        FMenuCaption = QStringLiteral("Status");
        SetControlData(std::make_unique<TStatusData>());
    }
    // The local static is built on the first call and lives until the program ends. This keeps the
    // returned raw pointer valid for the class factory, and the second argument links the class to
    // its base.
    static TBarMenuFilterViewClass ViewClass()
    {
        static const auto info = MakeBarMenuFilterViewClass<TTestStatusFilter>(
            QStringLiteral("TTestStatusFilter"), TBarMenuFilterView::ViewClass());
        return info.get();
    }

    // The tag is applied before the notification, so handlers find the new value and the new grid
    // condition in place. Even a notification that the manager drops leaves the value applied.
    void FilterButtonClick(TBarButton *AButton) override
    {
        Apply(AButton->Tag());
        NotifyFilterChanged();
    }
    // A filter without a menu counts as synchronised and returns true. Otherwise the result tells
    // whether the menu offers a button with the current tag. The last argument is false, so nested
    // menus are not searched.
    bool UpdateMenuFromFilter() override
    {
        return !FMenuBarSubItem
            || TBarMenuManager::SetBarButtonDownByTag(
                FMenuBarSubItem, FMenuGroupIndex, FFilterBarButtonTag, true, false);
    }
    // With another version than 1 the tag is neither read nor changed, and its eight bytes stay in
    // the stream. Loading changes the value and the grid condition but does not notify here.
    void LoadFromStream(QIODevice &AStream) override
    {
        if (StreamReadLE<qint32>(AStream) == 1)
            Apply(StreamReadLE<qint64>(AStream));
    }
    // The base class writes first, then come the version and the tag, 4 + 8 = 12 bytes.
    // LoadFromStream has to read these two in the same order and with the same widths.
    void SaveToStream(QIODevice &AStream) override
    {
        TBarMenuFilterView::SaveToStream(AStream);
        StreamWriteLE<qint32>(AStream, 1);
        StreamWriteLE<qint64>(AStream, FFilterBarButtonTag);
    }
    bool IsDefault() const override { return FFilterBarButtonTag == DefaultTag; }
    // Reset goes to the entry for all items, while ResetToDefaults goes to DefaultTag. The two
    // differ as soon as a test sets DefaultTag to something other than -1.
    void Reset() override { SetValue(FAllItemsBarButtonTag); }
    void ResetToDefaults() override { SetValue(DefaultTag); }
    // Sets a value from code instead of by a click. No button was pressed, so the menu has to be
    // brought in line before the notification goes out.
    void SetValue(qint64 ATag)
    {
        Apply(ATag);
        UpdateMenuFromFilter();
        NotifyFilterChanged();
    }

    qint64 DefaultTag = -1;

private:
    // Stores the tag first, because IsSet is asked about the new value. Without a column or
    // criteria the filter keeps its tag and leaves the grid alone. For tag 2 on the STATUS column
    // the root gets the condition STATUS = 2; for tag -1 the condition is removed.
    void Apply(qint64 ATag)
    {
        FFilterBarButtonTag = ATag;
        if (!FGridColumn || !FGridFilterCriteria)
            return;
        if (!IsSet()) {
            RemoveGridFilter();
            return;
        }
        ApplyGridFilterValue(FGridFilterCriteria->Root(), foEqual, Variant(ATag));
        FFilterInfo = std::make_unique<TGridColumnFilterInfoItem>(FGridColumn, Variant(ATag), foEqual);
    }
};

// Builds one stored record of 25 bytes: record version (4), filter ID (8), type (1), then the
// payload of TTestStatusFilter with its own version 1 (4) and the tag (8). AVersion is the version
// of the record, not that of the payload.
QByteArray FilterRecord(qint32 AVersion, qint64 AFilterID, quint8 AType, qint64 ATag)
{
    QByteArray bytes;
    QBuffer stream(&bytes);
    stream.open(QIODevice::WriteOnly);
    StreamWriteLE<qint32>(stream, AVersion);
    StreamWriteLE<qint64>(stream, AFilterID);
    StreamWriteLE<quint8>(stream, AType);
    StreamWriteLE<qint32>(stream, 1);
    StreamWriteLE<qint64>(stream, ATag);
    return bytes;
}

// Puts the record count in front of the records. The count is not compared with ARecords, so a
// test can announce two records and supply one, as for a stream that was cut off.
QByteArray FilterStream(qint32 ACount, const QByteArray &ARecords)
{
    QByteArray bytes;
    QBuffer stream(&bytes);
    stream.open(QIODevice::WriteOnly);
    StreamWriteLE<qint32>(stream, ACount);
    return bytes + ARecords;
}

} // namespace

class BarMenuFilterManagerTest : public testing::Test
{
protected:
    // The order of the members matters: the later ones are built from Bars and Grid, and the
    // manager is destroyed before both of them because it is declared after them.
    TBarManager Bars;
    TBar *FiltersBar = Bars.AddBar(QStringLiteral("Filters"));
    TBarSubItem *FiltersMenu = new TBarSubItem(&Bars);
    TGridTableView Grid;
    TGridColumn *StatusColumn = Grid.CreateColumn(QStringLiteral("STATUS"), QStringLiteral("Status"));
    TGridColumn *NameColumn = Grid.CreateColumn(QStringLiteral("NAME"), QStringLiteral("Name"));
    TGridColumn *CityColumn = Grid.CreateColumn(QStringLiteral("CITY"), QStringLiteral("City"));
    TBarMenuFilterManager Manager;
    int Reloads = 0;

    void SetUp() override
    {
        // The factory's registrations are static and outlast a test. Registering the same class
        // twice for one type throws, so the factory is emptied before the registrations and again
        // in TearDown.
        TBarMenuFilterViewClassFactory::Clear();
        TBarMenuFilterViewClassFactory::RegisterBarMenuFilterViewClass(
            tbgmfCustomerStatus, TTestStatusFilter::ViewClass());
        TBarMenuFilterViewClassFactory::RegisterBarMenuFilterViewClass(
            tbgmfProspectStatus, TTestStatusFilter::ViewClass());
        FiltersBar->ItemLinks().Add(FiltersMenu);
        // The default layout is stored while the bar holds just the filters menu and before the
        // manager adds entries to it. A later ResetBar goes back to this state.
        Bars.StoreDefaultLayout();
        Manager.SetGridView(&Grid);
        Manager.SetFiltersBar(FiltersBar);
        Manager.SetFiltersBarSubItem(FiltersMenu);
        Manager.SetOnFilterChangeReload([this] { ++Reloads; });
    }
    void TearDown() override { TBarMenuFilterViewClassFactory::Clear(); }

    // Adds a filter and builds its menu, which Press and PressedTag need. The cast holds because
    // SetUp registers TTestStatusFilter for both types used here. Without a column the filter has
    // a value but no grid condition.
    TTestStatusFilter *AddStatus(
        qint64 AFilterID, TGridColumn *AColumn = nullptr, TBarMenuFilterViewType AType = tbgmfCustomerStatus)
    {
        auto *view = static_cast<TTestStatusFilter *>(Manager.AddFilterByType(AFilterID, AType, AColumn));
        view->Build();
        return view;
    }
    // Triggers the button's action, as a user's click would. FAIL leaves just this helper, so the
    // calling test is marked as failed but goes on with its next line.
    static void Press(TTestStatusFilter *AView, qint64 ATag)
    {
        for (const TBarItemLink &link : AView->MenuBarSubItem()->ItemLinks().Links())
            if (auto *button = qobject_cast<TBarButton *>(link.Item); button && button->Tag() == ATag)
                return button->DisplayAction()->trigger();
        FAIL() << "no button with tag " << ATag;
    }
    // Returns the tag of the first button that is down. The -100 for none is kept apart from -1,
    // which is the tag of the entry for all items.
    static qint64 PressedTag(TTestStatusFilter *AView)
    {
        for (const TBarItemLink &link : AView->MenuBarSubItem()->ItemLinks().Links())
            if (auto *button = qobject_cast<TBarButton *>(link.Item); button && button->Down())
                return button->Tag();
        return -100;
    }
    // Looks for the STATUS condition among the direct items of the root; the cast passes over
    // nested lists. Tag 2 gives "STATUS = 2", and no condition gives an empty string.
    QString StatusCondition()
    {
        TGridFilterCriteriaItemList *root = Grid.Filter().Root();
        for (int i = 0; i < root->Count(); ++i)
            if (auto *item = dynamic_cast<TGridFilterCriteriaItem *>(root->Items(i));
                item && item->ItemLink() == StatusColumn)
                return QStringLiteral("STATUS = ") + item->Value().ToString();
        return QString();
    }
};

TEST_F(BarMenuFilterManagerTest, FilterMenusShowAllItemsAndTheValues)
{
    TTestStatusFilter *status = AddStatus(1, StatusColumn);
    QStringList entries;
    for (const TBarItemLink &link : status->MenuBarSubItem()->ItemLinks().Links())
        entries.append(qobject_cast<TBarSeparator *>(link.Item) ? QStringLiteral("-") : link.Item->Caption());
    EXPECT_EQ(entries,
        (QStringList {QStringLiteral("-- All Items --"), QStringLiteral("-"), QStringLiteral("Active"),
            QStringLiteral("Inactive"), QStringLiteral("Smith && Sons")}));
    EXPECT_EQ(PressedTag(status), -1);
    EXPECT_EQ(FiltersMenu->ItemLinks().Item(0)->Caption(), QStringLiteral("Reset to defaults"));
    // The filter's menu is the third entry, after the reset button at index 0 and the separator at
    // index 1.
    EXPECT_EQ(FiltersMenu->ItemLinks().Item(2), status->MenuBarSubItem());

    Press(status, 2);
    EXPECT_EQ(status->FilterBarButtonTag(), 2);
    EXPECT_EQ(PressedTag(status), 2);
    EXPECT_EQ(StatusCondition(), QStringLiteral("STATUS = 2"));
    EXPECT_TRUE(Grid.Filter().Active());
    EXPECT_EQ(Reloads, 1);
    Press(status, 1);
    EXPECT_EQ(StatusCondition(), QStringLiteral("STATUS = 1"));
    EXPECT_EQ(Grid.Filter().Root()->Count(), 1) << "the condition is found again and changed, not added twice";
    // The entry for all items carries tag -1, for which Apply removes the condition instead of
    // adding STATUS = -1.
    Press(status, -1);
    EXPECT_EQ(Grid.Filter().Root()->Count(), 0);
}

TEST_F(BarMenuFilterManagerTest, StoredFiltersRoundTripWithTheExactStream)
{
    TTestStatusFilter *status = AddStatus(1, StatusColumn);
    AddStatus(2, nullptr, tbgmfProspectStatus);
    AddStatus(0); // hidden: never stored
    Press(status, 2);

    std::unique_ptr<QBuffer> stream = std::make_unique<QBuffer>();
    Manager.SaveFiltersToStream(stream);
    ASSERT_TRUE(stream);
    // The expected stream is 4 + 2 * 25 = 54 bytes long. The second filter is stored too, although
    // it still has tag -1, so the count is 2 and not 1.
    EXPECT_EQ(stream->data(),
        FilterStream(2, FilterRecord(1, 1, tbgmfCustomerStatus, 2) + FilterRecord(1, 2, tbgmfProspectStatus, -1)));

    Manager.ResetFilters();
    EXPECT_EQ(status->FilterBarButtonTag(), -1);
    EXPECT_EQ(StatusCondition(), QString());
    // The press and the reset before this may have counted reloads. Starting from zero lets the
    // check below see what loading alone causes.
    Reloads = 0;
    Manager.BeginLoadingFilters();
    Manager.LoadFiltersFromStream(stream.get());
    Manager.EndLoadingFilters(true);
    EXPECT_EQ(status->FilterBarButtonTag(), 2);
    EXPECT_EQ(PressedTag(status), 2);
    EXPECT_EQ(StatusCondition(), QStringLiteral("STATUS = 2"));
    EXPECT_EQ(Reloads, 0) << "synchronising a menu to a value it offers changes nothing";
    // A null stream is accepted; an exception here would fail the test.
    Manager.LoadFiltersFromStream(nullptr);
}

TEST_F(BarMenuFilterManagerTest, StoredRecordsOfMissingFiltersAreSkippedAndOtherVersionsEndTheLoad)
{
    TTestStatusFilter *status = AddStatus(1, StatusColumn);
    TTestStatusFilter *prospect = AddStatus(2, nullptr, tbgmfProspectStatus);
    QBuffer stream;
    // Filter 99 does not exist and its record holds no length, so its 12 payload bytes must still
    // be read past before the record of filter 1 can be found. The third record names an existing
    // filter but has record version 2, so its tag 1 is not taken over.
    stream.setData(FilterStream(3,
        FilterRecord(1, 99, tbgmfCustomerStatus, 3) + FilterRecord(1, 1, tbgmfCustomerStatus, 3)
            + FilterRecord(2, 2, tbgmfProspectStatus, 1)));
    stream.open(QIODevice::ReadOnly);
    Manager.LoadFiltersFromStream(&stream);
    EXPECT_EQ(status->FilterBarButtonTag(), 3) << "the record after the missing filter's is read";
    EXPECT_EQ(prospect->FilterBarButtonTag(), -1) << "a record of version 2 ends the load";

    QBuffer unknown;
    // No filter has the ID 5 and no class is registered for type 45. Without a class the payload
    // cannot be read past, so the lookup in the factory throws instead of skipping the record.
    unknown.setData(FilterStream(1, FilterRecord(1, 5, 45, 1)));
    unknown.open(QIODevice::ReadOnly);
    try {
        Manager.LoadFiltersFromStream(&unknown);
        FAIL();
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(),
            QStringLiteral("Invalid TBarMenuFilterViewType = 45 in "
                           "TBarMenuFilterViewClassFactory.GetBarMenuFilterViewClassByType"));
    }
    QBuffer cutBetween;
    // The count says 2 but the data ends after the first record. This ends the load quietly, and
    // the tag goes from 3 to 2.
    cutBetween.setData(FilterStream(2, FilterRecord(1, 1, tbgmfCustomerStatus, 2)));
    cutBetween.open(QIODevice::ReadOnly);
    Manager.LoadFiltersFromStream(&cutBetween);
    EXPECT_EQ(status->FilterBarButtonTag(), 2) << "a stream cut between records keeps the records read";

    QBuffer cutInside;
    // Here two bytes of a second record follow, too few for its four-byte version, and the read
    // throws. The length is passed to QByteArray because the literal contains a zero byte.
    cutInside.setData(FilterStream(2, FilterRecord(1, 1, tbgmfCustomerStatus, 3) + QByteArray("\x01\x00", 2)));
    cutInside.open(QIODevice::ReadOnly);
    EXPECT_THROW(Manager.LoadFiltersFromStream(&cutInside), EStreamError);
    EXPECT_EQ(status->FilterBarButtonTag(), 3) << "records before the error stay applied";
}

TEST_F(BarMenuFilterManagerTest, ChangesWhileFiltersLoadRunEachHandlerOnce)
{
    TTestStatusFilter *status = AddStatus(1, StatusColumn);
    TTestStatusFilter *prospect = AddStatus(2, nullptr, tbgmfProspectStatus);
    int changes = 0;
    const TBarMenuFilterView::TBarFilterChangedEvent handler = [&changes] { ++changes; };
    // Both filters get the same handler. After three presses on two filters during loading it must
    // have run once, not twice or three times.
    status->SetOnFilterChange(handler);
    prospect->SetOnFilterChange(handler);
    int updates = 0;
    Manager.SetOwnerUAC([&updates] { ++updates; });

    Manager.BeginLoadingFilters();
    Press(status, 1);
    Press(status, 2);
    Press(prospect, 3);
    // Nothing may run between BeginLoadingFilters and EndLoadingFilters. The changes are
    // collected, and each of the three counters goes to 1 when loading ends.
    EXPECT_EQ(changes + Reloads + updates, 0);
    Manager.EndLoadingFilters(false);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(Reloads, 1);
    EXPECT_EQ(updates, 1);

    Press(status, 3);
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(Reloads, 2);

    // An owner that is not ready drops the change unless it can abort its loading.
    bool ready = false;
    Manager.SetOwnerReady([&ready] { return ready; });
    // The owner is not ready and there is no way to abort its loading, so the handler does not run
    // and the count stays at 2. The filter itself has taken tag 1 by then.
    Press(status, 1);
    EXPECT_EQ(changes, 2);
    // This abort handler makes the owner ready, so the next press gets through and the count goes
    // to 3.
    Manager.SetOwnerAbortLoading([&ready] { ready = true; });
    Press(status, 2);
    EXPECT_EQ(changes, 3);
}

TEST_F(BarMenuFilterManagerTest, ActiveFiltersAreDescribedAndCounted)
{
    TTestStatusFilter *status = AddStatus(1, StatusColumn);
    TTestStatusFilter *prospect = AddStatus(2, nullptr, tbgmfProspectStatus);
    TTestStatusFilter *hidden = AddStatus(0);
    // The filter with ID 0 has a value here, yet it is neither counted nor described, and
    // GetFilterByID(0) does not return it.
    hidden->SetValue(1);
    int count = -1;
    QString description;
    Manager.GetFilterCountAndDescription(count, description, true);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(description, QString());

    Press(status, 1);
    Manager.GetFilterCountAndDescription(count, description, true);
    EXPECT_EQ(description, QStringLiteral("1 filter: <Status> = \"Active\""));
    Press(prospect, 3);
    Manager.GetFilterCountAndDescription(count, description, true);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(description, QStringLiteral("2 filters: <Status> = \"Active\" and <Status> = \"Smith & Sons\""));
    // With false as the last argument the leading "2 filters: " is left out; the conditions
    // themselves stay the same.
    Manager.GetFilterCountAndDescription(count, description, false);
    EXPECT_EQ(description, QStringLiteral("<Status> = \"Active\" and <Status> = \"Smith & Sons\""));
    EXPECT_EQ(Manager.GetFilterByID(2), prospect);
    EXPECT_EQ(Manager.GetFilterByID(0), nullptr);
}

TEST_F(BarMenuFilterManagerTest, ResetToDefaultsIsOfferedOnlyWhenSomethingIsSet)
{
    TTestStatusFilter *status = AddStatus(1, StatusColumn);
    TTestStatusFilter *prospect = AddStatus(2, nullptr, tbgmfProspectStatus);
    // With DefaultTag 1 the second filter is set and still at its default. The reset button
    // therefore has to depend on the defaults, not on whether a filter has a value.
    prospect->DefaultTag = 1;
    prospect->ResetToDefaults();
    TBarButton *reset = Manager.ResetToDefaultsBarButton();
    // The menu is opened before each check of the button, so that the manager can update its
    // enabled state.
    FiltersMenu->Popup();
    EXPECT_FALSE(reset->Enabled());
    Press(status, 2);
    Press(prospect, 3);
    FiltersMenu->Popup();
    EXPECT_TRUE(reset->Enabled());

    reset->DisplayAction()->trigger();
    EXPECT_EQ(status->FilterBarButtonTag(), -1);
    EXPECT_EQ(prospect->FilterBarButtonTag(), 1);
    EXPECT_EQ(Grid.Filter().Root()->Count(), 0);
    FiltersMenu->Popup();
    EXPECT_FALSE(reset->Enabled());
    EXPECT_TRUE(Manager.HasAllDefaultFilters());

    // A condition the user set in the grid's own filter row counts too.
    Grid.Filter().Root()->AddItemList(fboOr)->AddItem(CityColumn, foEqual, Variant(QStringLiteral("Leeds")), QString());
    // Both filters are at their defaults, so the City condition alone has to enable the button.
    FiltersMenu->Popup();
    EXPECT_TRUE(reset->Enabled());

    // A manager without a grid has nothing to reset and reports this as an error instead of doing
    // nothing.
    TBarMenuFilterManager withoutGrid;
    try {
        withoutGrid.ResetFilters();
        FAIL();
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Filters controls not initialized. Set property Grid or Frame."));
    }
}

TEST_F(BarMenuFilterManagerTest, ColumnFiltersStayOutOfStoredLayouts)
{
    TTestStatusFilter *status = AddStatus(1, StatusColumn);
    Press(status, 2);
    // Taking the condition off the grid must not cost the filter its value: tag 2 is still there
    // after the delete and the restore.
    Manager.DeleteGridColumnFilters();
    EXPECT_EQ(StatusCondition(), QString());
    Manager.RestoreGridColumnFilters();
    EXPECT_EQ(status->FilterBarButtonTag(), 2);
}

TEST_F(BarMenuFilterManagerTest, SearchAddsOneLikeConditionPerVisibleColumnAndHighlights)
{
    // Both columns are added to the search but City is hidden, so the OR list below holds one
    // condition, for Name, and City gets no highlighting.
    CityColumn->Visible = false;
    Manager.AddSearchGridColumn(NameColumn);
    Manager.AddSearchGridColumn(CityColumn);
    try {
        Manager.AddSearchGridColumn(NameColumn);
        FAIL();
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Grid column \"Name\" already added."));
    }

    EXPECT_TRUE(Manager.SearchGrid(QStringLiteral("ann")));
    TGridFilterCriteriaItemList *root = Grid.Filter().Root();
    ASSERT_EQ(root->Count(), 1);
    auto *list = dynamic_cast<TGridFilterCriteriaItemList *>(root->Items(0));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->BoolOperatorKind(), fboOr);
    ASSERT_EQ(list->Count(), 1);
    auto *like = static_cast<TGridFilterCriteriaItem *>(list->Items(0));
    EXPECT_EQ(like->ItemLink(), NameColumn);
    EXPECT_EQ(like->OperatorKind(), foLike);
    EXPECT_EQ(like->Value().ToString(), QStringLiteral("%ann%"));
    EXPECT_EQ(like->DisplayValue(), QStringLiteral("\"ann\""));
    EXPECT_TRUE(Grid.Filter().IgnoreCase());

    TGridCellDrawInfo cell;
    // The letters "ann" start at index 2 of "Joanna ANNE". "ANN" at index 7 would match as well
    // when case is ignored, but the first match is the one selected.
    cell.Text = QStringLiteral("Joanna ANNE");
    Grid.DrawCell(NameColumn, cell);
    EXPECT_EQ(cell.SelStart, 2);
    EXPECT_EQ(cell.SelLength, 3);
    EXPECT_EQ(cell.SelectionColor, QColor(255, 210, 0));
    EXPECT_FALSE(Grid.HasCustomDrawCell(CityColumn));

    EXPECT_FALSE(Manager.SearchGrid(QStringLiteral("ann"))) << "the same text again does nothing";
    EXPECT_TRUE(Manager.SearchGrid(QStringLiteral("jo")));
    EXPECT_EQ(root->Count(), 1) << "the previous search's condition is replaced";
    // The result is false here although the condition is removed. False therefore does not mean
    // that the grid's filter stayed as it was.
    EXPECT_FALSE(Manager.SearchGrid(QString()));
    EXPECT_EQ(root->Count(), 0);
}

TEST_F(BarMenuFilterManagerTest, ResettingTheFiltersBarPutsTheMenusBack)
{
    TTestStatusFilter *status = AddStatus(1, StatusColumn);
    int afterReset = 0;
    // The menu is detached so that the test's reset handler can be set first. When the menu is
    // attached again, the manager finds that handler and has to keep calling it next to its own
    // work.
    Manager.SetFiltersBarSubItem(nullptr);
    Bars.SetOnBarAfterReset([&afterReset](TBarManager *, TBar *) { ++afterReset; });
    Manager.SetFiltersBarSubItem(FiltersMenu);
    status->Build();
    // The stored layout has no filter entries, so the three links checked below are there because
    // the manager put them back.
    Bars.ResetBar(FiltersBar);
    EXPECT_EQ(afterReset, 1) << "the handler the bar manager had before still runs";
    const TBarItemLinks &links = FiltersMenu->ItemLinks();
    ASSERT_EQ(links.Count(), 3);
    EXPECT_EQ(links.Item(0), Manager.ResetToDefaultsBarButton());
    EXPECT_NE(qobject_cast<TBarSeparator *>(links.Item(1)), nullptr);
    EXPECT_EQ(links.Item(2), status->MenuBarSubItem());
}

TEST_F(BarMenuFilterManagerTest, MenusOutlivingTheirManagerCallNothing)
{
    TBarSubItem *menu = nullptr;
    {
        TBarMenuFilterManager shortLived;
        shortLived.SetGridView(&Grid);
        shortLived.SetFiltersBarSubItem(FiltersMenu);
        auto *view = static_cast<TTestStatusFilter *>(shortLived.AddFilterByType(7, tbgmfCustomerStatus, StatusColumn));
        view->Build();
        // The pointer is used after the manager is gone, so the menu must not be deleted together
        // with the manager.
        menu = view->MenuBarSubItem();
        auto rebuilt = std::make_unique<TBarMenuView>(&shortLived, FiltersMenu, QStringLiteral("Reports"), -1,
            TNotifyEvent(), std::make_unique<TStatusData>(), true);
        shortLived.Add(std::move(rebuilt));
    }
    // The entries include values that would add a STATUS condition if their handlers still reached
    // the filter. The empty root at the end shows that they do not.
    for (const TBarItemLink &link : menu->ItemLinks().Links())
        link.Item->DisplayAction()->trigger();
    FiltersMenu->Popup();
    EXPECT_EQ(Grid.Filter().Root()->Count(), 0);
}
