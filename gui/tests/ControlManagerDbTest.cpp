// A combo box bound to an entity controller against the real server: built on the manager's pool
// from the controller's rows, kept current from the change log when another workstation writes, with
// a selection set during the build applied after it.
#include "datacache/tests/DataCacheTestSupport.h"
#include "gui/ControlManager.h"
#include "testsupport/PrintQt.h"

#include <QComboBox>
#include <gtest/gtest.h>

using namespace bcv;
using namespace bcv::test;

namespace {

/// The notes of a workstation, by text.
class TNotesData : public TControlData
{
public:
    explicit TNotesData(TDBC_Base *ANotes) : FNotes(ANotes) { }

    bool LaunchBuildThread(TControlView *AControlView) override { return LaunchDBCMTBuildThread(AControlView); }
    // No filter is passed, so the deleted row 3 is not excluded here, although the test expects it
    // to be missing from the list.
    bool LaunchDBCMT() override
    {
        DBC_Loader()->SetDBC(FNotes);
        DBC_Loader()->Load(TDBC_Base::TFilterFunction(), {});
        return true;
    }
    void Load(TControlBuildThread *) override
    {
        // Sorting is what puts apple before pear, since their IDs run the other way.
        if (FSortItemList)
            FItemList.SetSorted(true);
        // Starts the loader only when it is neither loading nor loaded, so a build that launched
        // it beforehand does not load twice.
        if (!DBC_Loader()->IsLoading() && !DBC_Loader()->IsLoaded())
            LaunchDBCMT();
    }
    // The item text is also what the list is sorted by, so renaming a row can move it: once apple
    // becomes quince, it stands behind pear.
    QString GetRecordItemText(const TSQL_Fields *ARecord) override
    {
        return ARecord->GetStringByName(QStringLiteral("NOTE_TEXT"));
    }

private:
    // Borrowed and not deleted here, so the controller must outlive this object.
    TDBC_Base *FNotes;
};

// Fills a combo box from the item list. The selection is kept by ID, because positions shift as
// rows come and go.
class TComboBoxView : public TControlView
{
public:
    TComboBoxView(TControlManager *AManager, std::unique_ptr<TControlData> AData, QComboBox *ACombo)
        : TControlView(AManager, std::move(AData), ACombo), FCombo(ACombo)
    { }
    void PostDataToControl() override
    {
        TPostLock lock(this);
        // Read before clear, which drops the items along with their IDs. Without a selection this
        // gives 0.
        const qint64 selected = FCombo->currentData().toLongLong();
        FCombo->clear();
        const TControlItemList &items = ControlData()->ItemList();
        for (int i = 0; i < items.Count(); ++i)
            FCombo->addItem(items.Text(i), items.ID(i));
        // Adding to an empty combo selects its first item, so the index is set even when nothing
        // was selected before. If the ID is gone, findData gives -1 and the combo shows no
        // selection.
        FCombo->setCurrentIndex(FCombo->findData(selected));
        // Comes last: a queued SelectID needs the items to be there, and it must win over the old
        // selection restored above.
        RunDelayedPostToControlProcs();
    }
    void SelectID(qint64 AID)
    {
        const auto apply = [this, AID] { FCombo->setCurrentIndex(FCombo->findData(AID)); };
        // True means that apply was queued and will run in the post. It holds AID by value, as
        // this call has returned by then.
        if (AddDelayedPostToControl(apply))
            return;
        WaitForControl();
        apply();
    }

private:
    QComboBox *FCombo;
};

QStringList Texts(const QComboBox &ACombo)
{
    QStringList texts;
    for (int i = 0; i < ACombo.count(); ++i)
        texts << ACombo.itemText(i);
    return texts;
}

class ControlManagerDb : public DataCacheDatabase
{
protected:
    void SetUp() override
    {
        DataCacheDatabase::SetUp();
        // A skip or a fatal failure in the base SetUp only leaves that function, so it is checked
        // here before the database is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        Exec(QStringLiteral("INSERT INTO TT_NOTES (NOTE_ID, NOTE_TEXT, NOTE_DELETED) VALUES "
                            "(1, 'pear', 0), (2, 'apple', 0), (3, 'gone', 1)"));
        // A shows the combo and B writes, so what B changes can reach the combo only from outside
        // A's workstation.
        FA = &NewWorkstation();
        FB = &NewWorkstation();
        FA->Connect();
        FB->Connect();
    }

    TDBC_Factory *FA = nullptr;
    TDBC_Factory *FB = nullptr;
};

TEST_F(ControlManagerDb, AComboFollowsTheChangesOfAnotherWorkstation)
{
    // The combo and the counter are declared before the manager, so they outlive it even when an
    // ASSERT leaves the test early.
    QComboBox combo;
    int updates = 0;
    auto manager = std::make_unique<TControlManager>(FA->Synchronizer());
    manager->SetOwnerUAC([&] { ++updates; });
    auto *view = manager->Add(std::make_unique<TComboBoxView>(
        manager.get(), std::make_unique<TNotesData>(FA->GetDBC<TDBC_TestNotes>()), &combo));
    view->Build();
    EXPECT_TRUE(view->NeedToWaitForControl());
    // The build is still running, so this selection is queued until the post has added pear.
    view->SelectID(1);
    ASSERT_TRUE(manager->WaitForControl(&combo, 15000));
    EXPECT_EQ(Texts(combo), (QStringList {QStringLiteral("apple"), QStringLiteral("pear")}))
        << "sorted, without the deleted row";
    EXPECT_EQ(combo.currentText(), QStringLiteral("pear")) << "the selection made during the build";
    ASSERT_TRUE(RunEventLoopUntil([&] { return updates == 2; }, 5000)) << "loading began and ended";

    auto *notes = FB->GetDBC<TDBC_TestNotes>();
    std::unique_ptr<TDBC_Record> note = notes->CreateDatabaseRecord();
    SetText(*note, QStringLiteral("banana"));
    const qint64 id = WriteLocally(*notes, *note, ttInsert, this);
    FA->WakeUpPolling();
    ASSERT_TRUE(RunEventLoopUntil([&] { return Texts(combo).contains(QStringLiteral("banana")); }, 15000));
    EXPECT_EQ(Texts(combo), (QStringList {QStringLiteral("apple"), QStringLiteral("banana"), QStringLiteral("pear")}));
    // Banana moves pear from index 1 to index 2, and the selection follows the ID.
    EXPECT_EQ(combo.currentText(), QStringLiteral("pear"));

    // Another program renames a row by plain SQL; then B marks one deleted.
    Exec(QStringLiteral("UPDATE TT_NOTES SET NOTE_TEXT = 'quince' WHERE NOTE_ID = 2"));
    FA->WakeUpPolling();
    ASSERT_TRUE(RunEventLoopUntil([&] { return Texts(combo).contains(QStringLiteral("quince")); }, 15000));
    WriteLocally(*notes, *note, ttDelete, this);
    FA->WakeUpPolling();
    ASSERT_TRUE(RunEventLoopUntil([&] { return !Texts(combo).contains(QStringLiteral("banana")); }, 15000));
    EXPECT_EQ(Texts(combo), (QStringList {QStringLiteral("pear"), QStringLiteral("quince")}));
    EXPECT_EQ(view->ControlData()->ItemList().IndexOfID(id), -1);

    // Running builds are ended before the manager goes, while the combo and both workstations
    // still exist.
    manager->AbortAndWaitForControls();
    manager.reset();
}

} // namespace
