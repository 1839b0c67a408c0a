// The layout manager against the real server: two workstations and two users, saves, loads,
// re-stamping, deletes in the order asked, damaged and foreign rows, failed writes.
#include "gui/GuiLayoutManager.h"

#include "foundation/threads/StdWinSynchronizer.h"
#include "gui/frmBarManagerBase.h"
#include "gui/grids/ClassGridViewColumnManager.h"
#include "gui/grids/FrameGridView.h"
#include "gui/grids/tests/GridTestSupport.h"
#include "platform/widgets/BarLayout.h"
#include "platform/widgets/BarManager.h"
#include "sql/driver/tests/DriverTestSupport.h"
#include "testsupport/PrintQt.h"

#include <QBuffer>

#include <zlib.h>

#include <gtest/gtest.h>

using namespace bcv;
using namespace bcv::test;

namespace {

/// The layout calls of a grid's columns, as the grid frame makes them.
std::function<void(QIODevice &)> Applier(TGridViewColumnManager &AColumns)
{
    // The column manager is captured by reference, so the function may be used only while its grid
    // frame lives. Callers pass it directly into LoadGridLayout.
    return [&AColumns](QIODevice &AStream) { AColumns.LoadLayoutFromStream(AStream, false, QString()); };
}

// The counterpart of Applier for saving, with the same limit on its lifetime.
std::function<void(QIODevice &)> Writer(const TGridViewColumnManager &AColumns)
{
    return [&AColumns](QIODevice &AStream) { AColumns.SaveLayoutToStream(AStream); };
}

/// A window's menus: one named bar with three named buttons, linked A, B, C.
struct TMenus {
    TBarManager Manager;
    TBar *Bar = nullptr;
    TBarButton *A, *B, *C;
    // The object name is part of what makes a design: an empty one gives the fingerprint -1. Two
    // instances with the same name share a fingerprint, so a layout saved from one applies to the
    // other.
    explicit TMenus(const QString &AName = QStringLiteral("BarManager"))
    {
        Manager.setObjectName(AName);
        Bar = Manager.AddBar(QStringLiteral("Main"), QStringLiteral("barMain"));
        A = Button("btnA");
        B = Button("btnB");
        C = Button("btnC");
    }
    TBarButton *Button(const char *AName)
    {
        auto *button = new TBarButton(&Manager);
        button->setObjectName(QString::fromLatin1(AName));
        // Linked at once, so the link indexes follow the order of creation: 0 is btnA, 1 is btnB
        // and 2 is btnC.
        Bar->ItemLinks().Add(button);
        return button;
    }
    /// The names of the shown entries in order.
    QStringList Order() const
    {
        QStringList names;
        for (const TBarItemLink &link : Bar->ItemLinks().Links())
            if (link.Visible)
                names.append(link.Item->objectName());
        return names;
    }
};

// Two managers, each with its own connection and cache, act as two workstations on one database.
// They share the synchronizer and the list of reported errors, so a test's report count covers
// both.
class GuiLayoutManagerDb : public DriverDatabase
{
protected:
    void SetUp() override
    {
        DriverDatabase::SetUp();
        // A skip raised in the base only returns from the base's SetUp, so it has to be checked
        // here before the server is used.
        if (IsSkipped())
            return;
        CreateSettingsTable(205);
        // The table has no unique key on path and user, so a save that inserted where it should
        // update would show up as an additional row.
        Exec(QStringLiteral("CREATE TABLE TT_GUI_LAYOUTS (LT_ID BIGINT NOT NULL AUTO_INCREMENT PRIMARY KEY, "
                            "LT_PATH VARCHAR(100) NOT NULL, LT_DATA LONGBLOB NULL, USER_ID BIGINT NOT NULL, "
                            "LT_VERSION INT NOT NULL DEFAULT 0, LT_TYPE INT NOT NULL DEFAULT 0, "
                            "LT_ORI_HASH INT NOT NULL DEFAULT 0)"));
        // Errors can be reported from a writing thread while the test reads the list, hence the
        // lock here and in Reports().
        SetThreadErrorHandler([this](const QString &AWhere, const QString &AMessage) {
            std::lock_guard lock(FReportsLock);
            FReports.append(AWhere + QStringLiteral(": ") + AMessage);
        });
        for (int i = 0; i < 2; ++i) {
            FCores[i] = std::make_unique<TSQL_Core>(&FSettings, 205);
            FCores[i]->Connect();
            // The user is a callback, not a fixed value, so a test can change FUsers and load
            // again to log another user on at the same workstation. The index is captured by value
            // because the loop variable is gone by then.
            FManagers[i]
                = std::make_unique<TGuiLayoutManager>(FCores[i].get(), &FSync, [this, i] { return FUsers[i]; });
        }
    }
    void TearDown() override
    {
        // The managers hold plain pointers to the cores, so they have to go first; the base cleans
        // up after both.
        for (auto &manager : FManagers)
            manager.reset();
        for (auto &core : FCores)
            core.reset();
        DriverDatabase::TearDown();
    }

    /// "PATH|USER|VERSION|TYPE|HASH" of every row in path and user order.
    QStringList Rows() const
    {
        return QueryColumn(QStringLiteral("SELECT CONCAT_WS('|', LT_PATH, USER_ID, LT_VERSION, LT_TYPE, LT_ORI_HASH) "
                                          "FROM TT_GUI_LAYOUTS ORDER BY LT_PATH, USER_ID"));
    }
    QStringList Reports()
    {
        std::lock_guard lock(FReportsLock);
        return FReports;
    }
    static QString Row(const QString &APath, qint64 AUser, qint64 AVersion, int AType, qint64 AHash)
    {
        // Must match the column order and separator of Rows(), since expected and stored rows are
        // compared as text.
        return QStringLiteral("%1|%2|%3|%4|%5").arg(APath).arg(AUser).arg(AVersion).arg(AType).arg(AHash);
    }
    /// A row written as another program would have: AData compressed, or raw when ACompress is false.
    void InsertRow(const QString &APath, qint64 AUser, qint64 AVersion, int AType, qint64 AHash,
        const QByteArray &AData, bool ACompress = true)
    {
        const QByteArray blob = ACompress ? CompressLayoutData(AData) : AData;
        // The data goes in as a hexadecimal literal, so zero bytes and quotes need no escaping.
        Exec(QStringLiteral("INSERT INTO TT_GUI_LAYOUTS (LT_PATH, LT_DATA, USER_ID, LT_VERSION, LT_TYPE, "
                            "LT_ORI_HASH) VALUES ('%1', 0x%2, %3, %4, %5, %6)")
                 .arg(APath, QString::fromLatin1(blob.toHex()))
                 .arg(AUser)
                 .arg(AVersion)
                 .arg(AType)
                 .arg(AHash));
    }

    TStdWinSynchronizer FSync;
    std::unique_ptr<TSQL_Core> FCores[2];
    std::unique_ptr<TGuiLayoutManager> FManagers[2];
    qint64 FUsers[2] = {7, 7};
    std::mutex FReportsLock;
    QStringList FReports;
};

const QString MenuPath = QStringLiteral("TfrmSelectDate.BarManager");
const QString GridPath = QStringLiteral("TfrmClients.gvClients");

TEST_F(GuiLayoutManagerDb, SavedOnOneWorkstationLoadsOnAnotherForTheSameUserOnly)
{
    TGuiLayoutManager &a = *FManagers[0];
    a.Load();
    TMenus menus;
    EXPECT_FALSE(a.LoadMenuLayout(menus.Manager, MenuPath)) << "a user without rows keeps the defaults";

    menus.Bar->ItemLinks().SetLinkVisible(0, false);
    a.SaveMenuLayout(menus.Manager, MenuPath);
    TGridFixture grid;
    grid.Column("CITY")->Visible = false;
    a.SaveGridLayout(Writer(*grid.Frame->ColumnManager()), GridPath);
    // Saves are written in the background; the table can be compared only after this wait.
    a.WaitFor();
    const qint32 version = TGuiLayoutManager::CurrentLayoutVersion();
    const qint32 hash = GetBarManagerHash(menus.Manager);
    // -1 is the fingerprint of a manager without a design, which would never have its layout
    // applied.
    EXPECT_NE(hash, -1);
    // Grids are stored as type 2 with hash 0, menus as type 1 with the fingerprint of their
    // design. The grid's path sorts first.
    EXPECT_EQ(Rows(), QStringList({Row(GridPath, 7, version, 2, 0), Row(MenuPath, 7, version, 1, hash)}));
    // The later save needs this identity to find its row: the same LT_ID afterwards proves an
    // update instead of a second insert.
    const qint64 id = a.CachedRecord(MenuPath)->RecordID;
    EXPECT_NE(id, 0) << "the insert's identity is recorded";

    // A second save updates the same row.
    menus.Bar->ItemLinks().SetLinkVisible(1, false);
    a.SaveMenuLayout(menus.Manager, MenuPath);
    a.WaitFor();
    EXPECT_EQ(QueryColumn(QStringLiteral("SELECT LT_ID FROM TT_GUI_LAYOUTS WHERE LT_TYPE = 1")),
        QStringList({QString::number(id)}));

    // Workstation B, same user: both layouts apply.
    TGuiLayoutManager &b = *FManagers[1];
    b.Load();
    TMenus other;
    EXPECT_TRUE(b.LoadMenuLayout(other.Manager, MenuPath));
    // Links 0 and 1 were hidden in separate saves, and the second save carries both, so only btnC
    // remains.
    EXPECT_EQ(other.Order(), QStringList({"btnC"}));
    TGridFixture otherGrid;
    EXPECT_TRUE(otherGrid.Column("CITY")->Visible);
    EXPECT_TRUE(b.LoadGridLayout(Applier(*otherGrid.Frame->ColumnManager()), GridPath));
    EXPECT_FALSE(otherGrid.Column("CITY")->Visible);

    // Another user on B sees none of them and saves alongside.
    FUsers[1] = 8;
    // The cache belongs to the user who was current when it was loaded. After the change to user 8
    // it has to be loaded again, or user 7's layouts would still be found.
    b.Load();
    TMenus third;
    EXPECT_FALSE(b.LoadMenuLayout(third.Manager, MenuPath));
    b.SaveMenuLayout(third.Manager, MenuPath);
    b.WaitFor();
    // User 7's grid and menu rows plus user 8's menu row, which has the same path as user 7's.
    EXPECT_EQ(Rows().size(), 3);

    // Clearing on A removes user 7's row only; clearing a path without a record sends nothing.
    a.ClearMenuLayout(MenuPath);
    a.ClearMenuLayout(QStringLiteral("TfrmNothing.BarManager"));
    a.WaitFor();
    EXPECT_EQ(Rows(), QStringList({Row(GridPath, 7, version, 2, 0), Row(MenuPath, 8, version, 1, hash)}));
    EXPECT_TRUE(Reports().isEmpty()) << Reports().join('\n').toStdString();
}

TEST_F(GuiLayoutManagerDb, SavesAndDeletesReachTheDatabaseInTheOrderAsked)
{
    TGuiLayoutManager &a = *FManagers[0];
    a.Load();
    TMenus menus;
    // No waits in between: each operation queues behind the one before.
    a.SaveMenuLayout(menus.Manager, MenuPath);
    a.ClearMenuLayout(MenuPath);
    menus.Bar->ItemLinks().SetLinkVisible(2, false);
    a.SaveMenuLayout(menus.Manager, MenuPath);
    a.SaveMenuLayout(menus.Manager, QStringLiteral("TfrmOther.BarManager"));
    // The delete is asked for while the insert may still be waiting, so it has to work for a row
    // whose identity was not known at the time of the call.
    a.ClearMenuLayout(QStringLiteral("TfrmOther.BarManager"));
    a.WaitFor();

    // A clear that overtook the last save would leave no row for MenuPath, and one that overtook
    // the save of the other path would leave that row behind.
    EXPECT_EQ(QueryColumn(QStringLiteral("SELECT LT_PATH FROM TT_GUI_LAYOUTS")), QStringList({MenuPath}));
    // The second workstation reads from the server, so the result does not come from the first
    // one's cache.
    FManagers[1]->Load();
    TMenus other;
    EXPECT_TRUE(FManagers[1]->LoadMenuLayout(other.Manager, MenuPath));
    EXPECT_EQ(other.Order(), QStringList({"btnA", "btnB"})) << "the newest save won";
    EXPECT_TRUE(Reports().isEmpty()) << Reports().join('\n').toStdString();
}

TEST_F(GuiLayoutManagerDb, MenuLayoutOfAnotherVersionIsReStampedOrDroppedByItsFingerprint)
{
    TMenus saved;
    saved.Bar->ItemLinks().SetLinkVisible(0, false);
    const QByteArray layout = TBarLayout::Save(saved.Manager);
    const qint32 hash = GetBarManagerHash(saved.Manager);
    const qint32 current = TGuiLayoutManager::CurrentLayoutVersion();
    const qint32 older = current - 1;
    InsertRow(QStringLiteral("TfrmSame.BarManager"), 7, older, 1, hash, layout);
    // Flipping the lowest bit gives a fingerprint that is certain to differ from the real one.
    InsertRow(QStringLiteral("TfrmChangedOld.BarManager"), 7, older, 1, hash ^ 1, layout);
    InsertRow(QStringLiteral("TfrmChangedNow.BarManager"), 7, current, 1, hash ^ 1, layout);

    TGuiLayoutManager &a = *FManagers[0];
    a.Load();
    struct TCase {
        const char *Path;
        QStringList Order;
    } cases[] = {
        {"TfrmSame.BarManager", {"btnB", "btnC"}},
        {"TfrmChangedOld.BarManager", {"btnA", "btnB", "btnC"}},
        {"TfrmChangedNow.BarManager", {"btnA", "btnB", "btnC"}},
    };
    for (const TCase &c : cases) {
        TMenus menus;
        // The result is true for all three rows, including the two that are dropped: it tells that
        // a layout was on record, not that it was applied. The order of the buttons shows whether
        // it was.
        EXPECT_TRUE(a.LoadMenuLayout(menus.Manager, QString::fromLatin1(c.Path))) << c.Path;
        EXPECT_EQ(menus.Order(), c.Order) << c.Path;
    }
    a.WaitFor();
    // The fingerprint decides and the version alone does not: the row with the current version but
    // a changed fingerprint is deleted too, while the older row with a matching one survives and
    // moves from current - 1 to current.
    EXPECT_EQ(Rows(), QStringList({Row(QStringLiteral("TfrmSame.BarManager"), 7, current, 1, hash)}))
        << "the unchanged design is stamped with the current version; changed designs are deleted";

    // A manager without a design (no name) never applies a stored layout.
    TMenus unnamed {QString()};
    EXPECT_EQ(GetBarManagerHash(unnamed.Manager), -1);
    EXPECT_TRUE(a.LoadMenuLayout(unnamed.Manager, QStringLiteral("TfrmSame.BarManager")));
    EXPECT_EQ(unnamed.Order(), QStringList({"btnA", "btnB", "btnC"}));
}

TEST_F(GuiLayoutManagerDb, ForeignAndDamagedRowsAreReportedAndTheRestLoads)
{
    TGridFixture saved;
    saved.Column("CITY")->Visible = false;
    QByteArray good;
    {
        // The buffer has its own scope, so it is closed before the bytes in good are used.
        QBuffer buffer(&good);
        buffer.open(QIODevice::WriteOnly);
        saved.Frame->ColumnManager()->SaveLayoutToStream(buffer);
    }
    const qint32 current = TGuiLayoutManager::CurrentLayoutVersion();
    // Each row is unusable in another way: an unknown type, data that is not compressed at all,
    // and data that unpacks properly but breaks off after ten bytes of layout. The last row is
    // intact.
    InsertRow(QStringLiteral("TfrmA.gvForeign"), 7, current, 9, 0, good);
    InsertRow(QStringLiteral("TfrmA.gvNotZlib"), 7, current, 2, 0, "not a zlib stream", false);
    InsertRow(QStringLiteral("TfrmA.gvBadStream"), 7, current, 2, 0, good.left(10));
    InsertRow(QStringLiteral("TfrmA.gvGood"), 7, current, 2, 0, good);

    TGuiLayoutManager &a = *FManagers[0];
    a.Load();
    struct TCase {
        const char *Path;
        bool Applied;
    } cases[] = {
        {"TfrmA.gvForeign", false}, {"TfrmA.gvNotZlib", false}, {"TfrmA.gvBadStream", false}, {"TfrmA.gvGood", true}};
    for (const TCase &c : cases) {
        TGridFixture grid;
        EXPECT_EQ(a.LoadGridLayout(Applier(*grid.Frame->ColumnManager()), QString::fromLatin1(c.Path)), c.Applied)
            << c.Path;
        // Only the good layout hides CITY; after a failure the column must still be visible, so a
        // broken stream leaves no change behind in it.
        EXPECT_EQ(grid.Column("CITY")->Visible, !c.Applied) << c.Path << ": default columns otherwise";
    }
    a.WaitFor();
    const QStringList reports = Reports();
    // One report for each unusable row and none for the good one. The assertion also protects the
    // indexing below.
    ASSERT_EQ(reports.size(), 3) << reports.join('\n').toStdString();
    EXPECT_TRUE(reports[0].contains("Invalid layout type value: 9")) << reports[0].toStdString();
    EXPECT_TRUE(reports[1].contains("TfrmA.gvNotZlib")) << reports[1].toStdString();
    EXPECT_TRUE(reports[2].contains("TfrmA.gvBadStream")) << reports[2].toStdString();
    // A stream that raised while applied is deleted; the rows the program could not read stay.
    EXPECT_EQ(QueryColumn(QStringLiteral("SELECT LT_PATH FROM TT_GUI_LAYOUTS ORDER BY LT_PATH")),
        QStringList({"TfrmA.gvForeign", "TfrmA.gvGood", "TfrmA.gvNotZlib"}));
}

TEST_F(GuiLayoutManagerDb, ClearAllMenuLayoutsKeepsGridsAndOtherUsers)
{
    // The content "x" is no layout, which does not matter here because nothing is applied; only
    // path, user and type decide what is cleared.
    InsertRow(MenuPath, 7, 1, 1, 5, "x");
    InsertRow(QStringLiteral("TfrmB.BarManager"), 7, 1, 1, 5, "x");
    InsertRow(GridPath, 7, 1, 2, 0, "x");
    InsertRow(MenuPath, 8, 1, 1, 5, "x");
    TGuiLayoutManager &a = *FManagers[0];
    a.Load();
    a.ClearAllMenuLayouts();
    // Read without a WaitFor: the rows are expected to be gone from the server when
    // ClearAllMenuLayouts returns.
    EXPECT_EQ(Rows(), QStringList({Row(GridPath, 7, 1, 2, 0), Row(MenuPath, 8, 1, 1, 5)}));
    // The cached menu record has to go along with the row, or the next window would still get the
    // old layout.
    EXPECT_FALSE(a.CachedRecord(MenuPath));
    EXPECT_TRUE(a.CachedRecord(GridPath));
}

TEST_F(GuiLayoutManagerDb, AFailedWriteIsReportedAndTheCacheKeepsTheLayout)
{
    TGuiLayoutManager &a = *FManagers[0];
    a.Load();
    // Lets anything still queued finish before the table disappears, so the single report below
    // belongs to the save.
    a.WaitFor();
    Exec(QStringLiteral("DROP TABLE TT_GUI_LAYOUTS"));
    TMenus menus;
    menus.Bar->ItemLinks().SetLinkVisible(0, false);
    a.SaveMenuLayout(menus.Manager, MenuPath);
    a.WaitFor();
    const QStringList reports = Reports();
    ASSERT_EQ(reports.size(), 1) << reports.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(reports[0].contains(MenuPath)) << reports[0].toStdString();
    TMenus later;
    // The layout was cached although its write failed, so the session goes on using it: link 0
    // stays hidden and btnB and btnC are left.
    EXPECT_TRUE(a.LoadMenuLayout(later.Manager, MenuPath));
    EXPECT_EQ(later.Order(), QStringList({"btnB", "btnC"}));
}

class TMenuForm : public TfrmBarManagerBase
{
public:
    // Gives the path under which the window's menus are stored. It is set in the constructor,
    // ahead of InitializeForm, which applies the stored layout.
    TMenuForm() { FLayoutBarManagerPath = QStringLiteral("TfrmMenus.BarManager"); }
    void LoadInternal() override { }
    // Link 1 of the system bar is the one the test hides; at() requires it to exist.
    bool HelpShown() const { return SystemBar()->ItemLinks().Links().at(1).Visible; }
};

TEST_F(GuiLayoutManagerDb, AWindowSavesItsMenusOnClosingWhenAllowedAndFindsThemWhenOpened)
{
    TGuiLayoutManager &a = *FManagers[0];
    // Windows find the layout manager through this registration, so it has to be taken back before
    // the manager is destroyed in TearDown.
    RegisterGuiLayoutManager(&a);
    a.Load();
    // The refused case comes first: its check expects an empty table, and the row written by the
    // permitted case would remain.
    for (const bool allowed : {false, true}) {
        a.SetCanAutoSaveLayout([allowed] { return allowed; });
        TMenuForm form;
        form.InitializeForm();
        form.Reload();
        form.SystemBar()->ItemLinks().SetLinkVisible(1, false);
        // Closing is what saves the menus; the test makes no save call of its own.
        EXPECT_TRUE(form.close());
        a.WaitFor();
        EXPECT_EQ(QueryColumn(QStringLiteral("SELECT LT_PATH FROM TT_GUI_LAYOUTS")).size(), allowed ? 1 : 0);
    }
    TMenuForm reopened;
    // Construction alone leaves the default menus; the stored layout arrives with InitializeForm.
    EXPECT_TRUE(reopened.HelpShown());
    reopened.InitializeForm();
    EXPECT_FALSE(reopened.HelpShown());
    RegisterGuiLayoutManager(nullptr);
}

TEST_F(GuiLayoutManagerDb, AGridFrameGetsItsStoredLayoutOnLoadingAndClearingRestoresTheDefaults)
{
    TGuiLayoutManager &a = *FManagers[0];
    RegisterGuiLayoutManager(&a);
    a.Load();
    {
        TGridFixture grid;
        // The path has to be known before loading, because the stored layout is looked up when the
        // grid gets its rows.
        grid.Frame->SetGridPath(GridPath);
        grid.Load({});
        EXPECT_FALSE(grid.Frame->IsGridLayoutLoaded()) << "no rows, no stored layout";
        grid.Column("CITY")->Visible = false;
        // False marks an automatic save, which is skipped while the grid has no rows; the call
        // with true below is the user's own request and is stored even then.
        grid.Frame->SaveGridLayout(false);
        a.WaitFor();
        EXPECT_TRUE(QueryColumn(QStringLiteral("SELECT LT_PATH FROM TT_GUI_LAYOUTS")).isEmpty())
            << "an automatic save of an empty grid stores nothing";
        grid.Frame->SaveGridLayout(true);
        a.WaitFor();
        EXPECT_EQ(QueryColumn(QStringLiteral("SELECT LT_PATH FROM TT_GUI_LAYOUTS")), QStringList({GridPath}));
    }
    TGridFixture reopened;
    reopened.Frame->SetGridPath(GridPath);
    reopened.Load({{1, "Ann", "Oslo", 1.0}});
    // This frame starts with CITY visible, so the hidden column can only come from the row saved
    // by the frame before.
    EXPECT_TRUE(reopened.Frame->IsGridLayoutLoaded());
    EXPECT_FALSE(reopened.Column("CITY")->Visible);

    // Restores the default columns and also deletes the stored row, so the next opening would find
    // nothing to apply.
    reopened.Frame->SetDefaultGridColumns(true);
    a.WaitFor();
    EXPECT_TRUE(reopened.Column("CITY")->Visible);
    EXPECT_TRUE(QueryColumn(QStringLiteral("SELECT LT_PATH FROM TT_GUI_LAYOUTS")).isEmpty());
    RegisterGuiLayoutManager(nullptr);
    EXPECT_TRUE(Reports().isEmpty()) << Reports().join('\n').toStdString();
}

TEST(GuiLayoutRoutines, LayoutTypesAndFingerprint)
{
    // Valid types run from 0 to 3; the values just outside, 4 and -1, raise an error that names
    // them.
    EXPECT_EQ(IntToLayoutType(0), ltUnknown);
    EXPECT_EQ(IntToLayoutType(3), ltFilters);
    EXPECT_EQ(ErrorMessage([] { IntToLayoutType(4); }), "Invalid layout type value: 4");
    EXPECT_EQ(ErrorMessage([] { IntToLayoutType(-1); }), "Invalid layout type value: -1");

    // zlib's CRC-32 inverts at both ends; the fingerprint only at the start.
    const QString text = QStringLiteral("object BarManager: TBarManager\n");
    // The checksum runs over the UTF-16 code units, two bytes per character, hence the doubled
    // size.
    const quint32 zlibCrc = crc32(0, reinterpret_cast<const Bytef *>(text.utf16()), uInt(text.size() * 2));
    // Inverting zlib's result undoes its final inversion and leaves the raw register.
    EXPECT_EQ(GetDesignTextHash(text), qint32(~zlibCrc));
    // With no text the register keeps its starting value, all bits set, which is -1 as a signed
    // number. An empty design thus gives the same -1 that marks a manager without a design.
    EXPECT_EQ(GetDesignTextHash(QString()), -1);

    const QByteArray data("layout layout layout layout");
    EXPECT_EQ(DecompressLayoutData(CompressLayoutData(data)), data);
    // Without its last three bytes the compressed stream is incomplete; the answer must be no
    // result, not the part that could be unpacked.
    EXPECT_FALSE(DecompressLayoutData(CompressLayoutData(data).chopped(3)));
}

} // namespace
