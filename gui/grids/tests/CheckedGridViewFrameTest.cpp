/*
 * Exercises a grid frame with tickable rows, driving it through its methods, bar buttons and real
 * key and mouse events, and then the list-box dialog that such a frame uses to ask for a column.
 * Each grid test builds its own TCheckedFixture, changes the checks and compares the checked IDs,
 * the recorded events or the messages shown. Dialogs are answered by hooks, which are shared
 * state: a hook must be in place before the click that opens the dialog, and the earlier one is
 * put back afterwards. The clipboard is shared as well, so the import tests set or clear it first.
 */
#include "GridTestSupport.h"
#include "testsupport/PrintQt.h"

#include "gui/VdcDlgMessageBox.h"
#include "gui/columns/GridViewColumnSqlRow.h"
#include "gui/grids/BarMenuReportManager.h"
#include "gui/grids/VdcDlgListBox.h"
#include "gui/inputs/ClassBarMenuFilterView_ID.h"
#include "platform/widgets/AlertWindow.h"
#include "platform/widgets/BarManager.h"
#include "platform/widgets/ModalResult.h"
#include "sql/rows/ClassSQL_Record.h"

#include <QBuffer>
#include <QClipboard>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace bcv::test {
namespace {

/// A checked frame over five rows; the checked-events are recorded.
struct TCheckedFixture : TGridFixture {
    TfraCheckedGridViewFrame *Checked;
    // Holds one pair per event: the rows that became checked, then those that became unchecked.
    // The numbers are record indexes and not row IDs, so checking IDs 1 and 3 is recorded as {0,
    // 2}.
    std::vector<std::pair<QList<qint64>, QList<qint64>>> Events;

    // The unchecked downcast relies on TGridFixture(true) having created a checked frame. The
    // callback captures this, so the fixture has to stay where it was built for as long as the
    // frame can report changes.
    TCheckedFixture() : TGridFixture(true), Checked(static_cast<TfraCheckedGridViewFrame *>(Frame))
    {
        Checked->SetOnChecked([this](const TStdUniqueIdList &AChecked, const TStdUniqueIdList &AUnchecked) {
            Events.push_back({Keys(AChecked), Keys(AUnchecked)});
        });
        LoadAll();
    }
    void LoadAll()
    {
        // The rows are loaded in ID order, so a row's record index is its ID minus one. Tests
        // depend on this when they address data by index: record 1 is bob, with ID 2.
        Load({{1, "Anna", "Berlin", 0}, {2, "bob", "Paris", 0}, {3, "Carl", "Berlin", 0}, {4, "Dora", "Rome", 0},
            {5, "Emil", "Paris", 0}});
    }
    // Sorts the keys so that expectations do not depend on the order in which ForEachKey visits
    // them.
    static QList<qint64> Keys(const TStdUniqueIdList &AList)
    {
        QList<qint64> keys;
        AList.ForEachKey([&](qint64 AKey) { keys.append(AKey); });
        std::sort(keys.begin(), keys.end());
        return keys;
    }
    // Returns the IDs in the order GetCheckedIDs delivers them, with no sorting as in Keys, so the
    // expectations pin that order too.
    QList<qint64> CheckedIDs() const
    {
        QList<qint64> ids;
        Checked->GetCheckedIDs(ids);
        return ids;
    }
    // The given IDs replace the current checks: with 2 and 4 checked, passing {1} leaves only 1.
    // An empty list is the exception and leaves the checks as they are, so tests clear them with
    // CheckAllInData(false).
    void CheckIDs(std::initializer_list<qint64> AIDs)
    {
        TStdUniqueIdList ids(4, true);
        for (qint64 id : AIDs)
            ids.TryAdd(id);
        Checked->SetCheckedIDs(ids);
    }
};

/// Answers list-box dialogs with the entry whose text is AChoice (cancels when empty).
struct TListBoxAnswer {
    QStringList Entries;
    TdlgListBox::THook Previous;
    // The hook captures this to fill Entries, so the object must stay in place until the dialog
    // has been answered. Tests put it in a block of its own around the click that opens the
    // dialog.
    explicit TListBoxAnswer(const QString &AChoice)
    {
        Previous = TdlgListBox::SetHook([this, AChoice](TdlgListBox &ADialog) {
            // Entries are collected before the answer is given, so they are recorded for a
            // cancelled dialog too.
            for (int i = 0; i < ADialog.ListBox()->count(); ++i)
                Entries.append(ADialog.ListBox()->item(i)->text());
            const auto found = ADialog.ListBox()->findItems(AChoice, Qt::MatchExactly);
            // A choice that is not among the entries cancels as well, so a test with a wrong
            // caption sees an unchanged selection.
            if (AChoice.isEmpty() || found.isEmpty()) {
                ADialog.CancelButton()->click();
                return;
            }
            ADialog.ListBox()->setCurrentItem(found.first());
            ADialog.OkButton()->click();
        });
    }
    // Hooks are restored in reverse order of construction, which keeps nested answers consistent.
    ~TListBoxAnswer() { TdlgListBox::SetHook(Previous); }
};

/// The text of the alert shown since the last call; the alert is closed.
QString LastAlertText()
{
    QStringList texts;
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (auto *alert = qobject_cast<TAlertWindow *>(widget); alert && alert->isVisible()) {
            // Several visible alerts are joined with a bar, so comparing the result with one
            // message also shows that no second alert was open.
            texts.append(alert->Caption() + QStringLiteral(": ") + alert->Text());
            // Closing hides the alert, and the visibility test above then keeps it out of the next
            // call.
            alert->close();
        }
    return texts.join(QLatin1Char('|'));
}

TEST(CheckedGridViewFrame, OutOfCheckedModeTheSelectionIsTheFocusedRow)
{
    TCheckedFixture f;
    EXPECT_FALSE(f.Checked->CheckedMode());
    // With no focused row there is nothing to stand in for a selection, so both counts are 0
    // although five rows are loaded.
    f.Frame->Unselect();
    EXPECT_EQ(f.Checked->GetCheckedCount(), 0);
    EXPECT_EQ(f.Checked->GetUncheckedCount(), 0);
    ASSERT_TRUE(f.Frame->SetFocusedRecordID(3));
    EXPECT_EQ(f.Checked->GetCheckedCount(), 1);
    EXPECT_EQ(f.CheckedIDs(), QList<qint64>({3}));
    // The four rows without focus do not count as unchecked, because out of checked mode there is
    // no unchecked state to report.
    EXPECT_EQ(f.Checked->GetUncheckedCount(), 0);

    f.Checked->SetCheckedMode(true, false);
    f.CheckIDs({2, 4});
    EXPECT_EQ(f.CheckedIDs(), QList<qint64>({2, 4}));
    EXPECT_EQ(f.Checked->GetCheckedCount(), 2);
    EXPECT_EQ(f.Checked->GetUncheckedCount(), 3);
    // The checks themselves are untouched by the update; only the counts read 0 until EndUpdate.
    // Code that needs real numbers has to ask outside the update.
    f.Frame->GetDataController()->BeginUpdate();
    EXPECT_EQ(f.Checked->GetCheckedCount(), 0) << "nothing is counted inside an update";
    EXPECT_EQ(f.Checked->GetUncheckedCount(), 0);
    f.Frame->GetDataController()->EndUpdate();
    // Writes straight into the check column of record 1, which is ID 2, going past SetCheckedIDs.
    // ID 4 keeps its check.
    f.Frame->GetDataController()->SetValue(1, f.Checked->CheckedColumnIndex(), Variant::Null());
    EXPECT_EQ(f.CheckedIDs(), QList<qint64>({4})) << "a Null check counts as unchecked";
    f.CheckIDs({});
    EXPECT_EQ(f.CheckedIDs(), QList<qint64>({4})) << "an empty list changes nothing";
}

TEST(CheckedGridViewFrame, CheckedRowsSurviveAReload)
{
    TCheckedFixture f;
    f.Checked->SetCheckedMode(true, false);
    f.CheckIDs({2, 5});
    // The reload replaces the records, so the checks have to be carried over by ID: 2 and 5 are
    // remembered, then set again on the new rows.
    f.LoadAll();
    EXPECT_EQ(f.CheckedIDs(), QList<qint64>({2, 5}));
    // The remembered IDs are used up by the load, so none are left waiting for a later one.
    EXPECT_FALSE(f.Checked->HasToBeCheckedIDs());

    // A row only appended (no values) stays unchecked: the restore inside the load changes nothing.
    f.Frame->BeginLoadingFrame(false);
    f.Add(2, "bob", "Paris");
    f.Frame->AppendRecord(5);
    f.Frame->EndLoadingFrame(false);
    EXPECT_EQ(f.CheckedIDs(), QList<qint64>({2}));
}

TEST(CheckedGridViewFrame, ToBeCheckedIDsApplyAtTheNextLoad)
{
    TCheckedFixture f;
    f.Checked->SetToBeCheckedID(4);
    f.LoadAll();
    EXPECT_FALSE(f.Checked->CheckedMode()) << "one ID focuses its row and leaves the mode off";
    EXPECT_EQ(f.Frame->GetFocusedDataRowID(), 4);
    // Switching the mode on does not check anything here. It makes the check value visible that
    // the load had already written to row 4.
    f.Checked->SetCheckedMode(true, false);
    EXPECT_EQ(f.CheckedIDs(), QList<qint64>({4})) << "its check value was set by the load all the same";

    // A second fixture is needed because the first is already in checked mode and could not show
    // that the load switches it on.
    TCheckedFixture g;
    TStdUniqueIdList ids(2, true);
    ids.TryAdd(1);
    ids.TryAdd(3);
    g.Checked->SetToBeCheckedIDs(&ids);
    g.LoadAll();
    EXPECT_TRUE(g.Checked->CheckedMode()) << "several IDs switch the mode on";
    EXPECT_EQ(g.CheckedIDs(), QList<qint64>({1, 3}));
}

TEST(CheckedGridViewFrame, BulkChangesReachTheRowsTheyNameAndReportTheChanges)
{
    TCheckedFixture f;
    f.Checked->SetCheckedMode(true, false);
    // The search leaves Anna and Carl in view, records 0 and 2, while the other three rows stay
    // loaded but hidden. It remains applied for the rest of the test.
    f.Frame->SetSearchText(QStringLiteral("Berlin"));
    f.Frame->ApplySearch();
    f.Checked->CheckAllBarButton()->Click();
    EXPECT_EQ(f.CheckedIDs(), QList<qint64>({1, 3})) << "Select all checks the rows in view only";
    ASSERT_EQ(f.Events.size(), 1u);
    EXPECT_EQ(f.Events.back().first, QList<qint64>({0, 2})) << "record indexes that became checked";

    // Reaches the rows hidden by the search too. The event names only real changes: records 0 and
    // 2 were checked already, so it lists 1, 3 and 4.
    f.Checked->CheckAllInData(true);
    EXPECT_EQ(f.CheckedIDs(), QList<qint64>({1, 2, 3, 4, 5}));
    EXPECT_EQ(f.Events.back().first, QList<qint64>({1, 3, 4}));

    QList<int> visited;
    // Setting AStop ends the pass after its first row. That row is record 4, Emil from Paris,
    // which the Berlin search hides, so the pass covers loaded rows and not just those in view.
    f.Checked->IterateData(false, [&](TGridDataController *, int ARecordIndex, bool &AStop) {
        visited.append(ARecordIndex);
        AStop = true;
    });
    EXPECT_EQ(visited, QList<int>({4})) << "iteration runs from the last record";

    // The predicate gets record indexes and the second argument is the new check state. Records 0,
    // 2 and 4 are unchecked, which are IDs 1, 3 and 5, so IDs 2 and 4 remain.
    f.Checked->Check([](int ARecordIndex) { return ARecordIndex % 2 == 0; }, false);
    EXPECT_EQ(f.CheckedIDs(), QList<qint64>({2, 4}));
    EXPECT_EQ(f.Events.back().second, QList<qint64>({0, 2, 4}));

    // Strikes out one checked row, ID 2, and one unchecked row, ID 3, because the next call treats
    // them differently: 2 loses both its check and its mark, 3 keeps its mark.
    f.Frame->AddStrikeOutRecordIDs(QList<QPair<qint64, QString>>({{2, "rejected"}, {3, "rejected"}}));
    f.Checked->UncheckedAllStrikeOutRecords();
    EXPECT_EQ(f.CheckedIDs(), QList<qint64>({4}));
    EXPECT_TRUE(f.Frame->StrikeOutText(f.Frame->GetRecordIndexByID(2)).isEmpty())
        << "a checked struck-out row is forgiven";
    EXPECT_EQ(f.Frame->StrikeOutText(f.Frame->GetRecordIndexByID(3)), QStringLiteral("rejected"))
        << "an unchecked struck-out row stays struck out";

    // ID 4 is the only row still checked. The Berlin search is still applied, which is why the
    // expected names are the two Berlin rows and not all that remain.
    f.Checked->DeleteCheckedRows();
    EXPECT_EQ(f.Names(), QStringList({"Anna", "Carl"}));
}

TEST(CheckedGridViewFrame, SpaceTogglesTheFocusedRowAfterTheGridHandledTheKey)
{
    TCheckedFixture f;
    // The extra row has ID 0 and serves the last part of the test, where Space must leave it
    // alone.
    f.Add(0, "Nobody", "Nowhere");
    f.Window->show();
    // sendEvent delivers the key at once, but the toggle it causes is deferred to the event loop.
    // The tests below therefore look at the checks both before and after processEvents.
    auto space = [&] {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
        QApplication::sendEvent(f.Frame->GetGrid(), &press);
    };
    ASSERT_TRUE(f.Frame->SetFocusedRecordID(2));
    space();
    EXPECT_TRUE(f.CheckedIDs() == QList<qint64>({2})) << "out of checked mode nothing toggles";
    // Empties the event queue before the mode changes, so nothing deferred by the first key press
    // can take effect in checked mode.
    QApplication::processEvents();
    f.Checked->SetCheckedMode(true, false);
    EXPECT_TRUE(f.CheckedIDs().isEmpty());

    space();
    EXPECT_TRUE(f.CheckedIDs().isEmpty()) << "the change waits for the grid's own handling";
    QApplication::processEvents();
    EXPECT_EQ(f.CheckedIDs(), QList<qint64>({2}));
    // Row 2 is checked here. Both presses arrive before the event loop runs and collapse into one
    // pending toggle, so the row ends unchecked; two separate flips would have left it checked.
    space();
    space();
    QApplication::processEvents();
    EXPECT_TRUE(f.CheckedIDs().isEmpty()) << "two quick toggles of one row each flip it once";

    // A click into the check cell toggles too, a click elsewhere does not.
    const QModelIndex row3 = f.Frame->GetViewData()->IndexOfRecord(f.Frame->GetRecordIndexByID(3));
    // visualRect gives viewport coordinates, so the click goes to the viewport and not to the grid
    // itself. The events are processed afterwards because the toggle may be deferred, as with the
    // key.
    const auto click = [&](int AColumn) {
        const QRect cell = f.Frame->GetGrid()->visualRect(row3.siblingAtColumn(AColumn));
        QTest::mouseClick(f.Frame->GetGrid()->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
        QApplication::processEvents();
    };
    click(f.Column("NAME")->ItemIndex);
    EXPECT_TRUE(f.CheckedIDs().isEmpty());
    click(f.Checked->CheckedColumnIndex());
    EXPECT_EQ(f.CheckedIDs(), QList<qint64>({3}));
    f.Checked->CheckAllInData(false);

    ASSERT_TRUE(f.Frame->SetFocusedRecordID(0));
    space();
    QApplication::processEvents();
    EXPECT_TRUE(f.CheckedIDs().isEmpty());
    // Asks the record by its index as well, so the result does not rest on how the ID list treats
    // a 0.
    EXPECT_FALSE(f.Checked->IsRecordChecked(f.Frame->GetFocusedDataRowIndex())) << "a row with ID 0 never toggles";
}

TEST(CheckedGridViewFrame, FocusedRecordFilterFollowsTheFocusedRowOutOfCheckedMode)
{
    TCheckedFixture f;
    auto *focused = TBarMenuFilterView_ID::AddHidden(f.Frame->GetBarReportManager());
    // From here on the frame writes the focused row's ID into this filter, with 0 standing for no
    // single record.
    f.Frame->SetFilter_FocusedRecordID(focused);
    ASSERT_TRUE(f.Frame->SetFocusedRecordID(3));
    EXPECT_EQ(focused->GetFilterValue(), 3);
    f.Frame->Unselect();
    EXPECT_EQ(focused->GetFilterValue(), 0) << "no focused row follows no record";

    ASSERT_TRUE(f.Frame->SetFocusedRecordID(2));
    // The second argument asks for notification, and that is what resets the filter from 2 to 0.
    f.Checked->SetCheckedMode(true, true);
    EXPECT_EQ(focused->GetFilterValue(), 0) << "checked mode follows no single record";
    ASSERT_TRUE(f.Frame->SetFocusedRecordID(4));
    EXPECT_EQ(focused->GetFilterValue(), 0);
    f.Checked->SetCheckedMode(false, true);
    EXPECT_EQ(focused->GetFilterValue(), 4) << "leaving checked mode follows the focused row again";
    // Without notification the filter keeps 4 although the mode is on, where the notifying switch
    // above gave 0.
    f.Checked->SetCheckedMode(true, false);
    EXPECT_EQ(focused->GetFilterValue(), 4) << "a switch without notification leaves the filter";
}

TEST(CheckedGridViewFrame, ReadOnlyGridTakesNoChecksFromTheUser)
{
    TCheckedFixture f;
    f.Window->show();
    f.Checked->SetCheckedMode(true, false);
    f.Frame->SetGridReadOnly(true);
    f.Frame->UpdateAllControls();
    EXPECT_FALSE(f.Checked->CheckAllBarButton()->Enabled());
    EXPECT_FALSE(f.Checked->UncheckAllBarButton()->Enabled());
    EXPECT_FALSE(f.Checked->ImportSelectionBarButton()->Enabled());
    EXPECT_TRUE(f.Checked->ExportSelectionBarButton()->Enabled()) << "reading the selection stays possible";

    ASSERT_TRUE(f.Frame->SetFocusedRecordID(2));
    // The same event object is sent again after read-only is lifted, so one key shows both
    // outcomes: no check at first, then ID 2 checked.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    QApplication::sendEvent(f.Frame->GetGrid(), &press);
    QApplication::processEvents();
    EXPECT_TRUE(f.CheckedIDs().isEmpty());

    f.Frame->SetGridReadOnly(false);
    f.Frame->UpdateAllControls();
    EXPECT_TRUE(f.Checked->CheckAllBarButton()->Enabled());
    QApplication::sendEvent(f.Frame->GetGrid(), &press);
    QApplication::processEvents();
    EXPECT_EQ(f.CheckedIDs(), QList<qint64>({2}));
}

TEST(CheckedGridViewFrame, SavedViewsNeverChangeTheMode)
{
    // The view is saved in one mode and restored in the opposite one, in both directions, so a
    // restore that brought the saved mode back would fail in either pass.
    for (const bool savedMode : {false, true}) {
        TCheckedFixture f;
        f.Checked->SetCheckedMode(savedMode, false);
        std::unique_ptr<QBuffer> stream;
        f.Frame->SaveViewToStream(stream, QStringLiteral("TfrmClients"));
        ASSERT_TRUE(stream);
        f.Checked->SetCheckedMode(!savedMode, false);
        f.Frame->RestoreView(stream.get(), TBarMenuReportManager::CurrentReportVersion, QStringLiteral("TfrmClients"));
        EXPECT_EQ(f.Checked->CheckedMode(), !savedMode) << "saved in mode " << savedMode;

        QBuffer damaged;
        // The data must be set before the buffer is opened, since QBuffer ignores setData while it
        // is open.
        damaged.setData(QByteArray("\x02\x00\x00\x00\x01", 5));
        damaged.open(QIODevice::ReadOnly);
        EXPECT_ANY_THROW(
            f.Frame->RestoreView(&damaged, TBarMenuReportManager::CurrentReportVersion, QStringLiteral("TfrmClients")));
        EXPECT_EQ(f.Checked->CheckedMode(), !savedMode) << "also when the view cannot be applied";
    }
}

TEST(CheckedGridViewFrame, ResultRowsAnswerTheirIdentity)
{
    const auto record = [](const QString &AIdentityName, const Variant &AID) {
        auto r
            = std::make_unique<TSQL_Record>(nullptr, QStringLiteral("CLIENTS"), AIdentityName, 0, QString(), false, 2);
        r->AddField(QStringLiteral("NAME"), ftWideString, Variant(QStringLiteral("Anna")));
        // A record without an identity name has no identity field to fill, and its row is then
        // expected to answer 0, just as a Null ID does.
        if (!AIdentityName.isEmpty())
            r->SetValueByName(AIdentityName, AID);
        return r;
    };
    // The record is a temporary that lives until the end of the full expression, so the row built
    // on it has to be used within that expression.
    EXPECT_EQ(TGridViewColumnSqlRow(*record(QStringLiteral("ID"), Variant(qint64(7)))).GetIdentityValue(), 7);
    EXPECT_EQ(TGridViewColumnSqlRow(*record(QStringLiteral("ID"), Variant::Null())).GetIdentityValue(), 0);
    EXPECT_EQ(TGridViewColumnSqlRow(*record(QString(), Variant())).GetIdentityValue(), 0) << "no identity field";

    // A reload in checked mode from result rows checks the rows by their identity.
    TCheckedFixture f;
    f.Checked->SetCheckedMode(true, false);
    f.CheckIDs({2});
    f.Frame->BeginLoadingFrame(false);
    // These records hold a name and an ID but no check value, so the check on row 2 can only come
    // from the IDs remembered when loading began.
    for (qint64 id : {1, 2, 3})
        f.Frame->InsertRecord(TGridViewColumnSqlRow(*record(QStringLiteral("ID"), Variant(id))), false, {}, id);
    f.Frame->EndLoadingFrame(false);
    EXPECT_EQ(f.CheckedIDs(), QList<qint64>({2}));
}

TEST(CheckedGridViewFrame, SelectionGoesToAndComesFromTheClipboard)
{
    TCheckedFixture f;
    f.Checked->SetCheckedMode(true, false);
    f.Add(0, "Zero", "Nowhere");
    f.CheckIDs({2, 4, 0});
    // Sets the check value directly, so that the row with ID 0 is checked whatever SetCheckedIDs
    // does with a 0. Three rows are then checked, but the export writes two lines and reports 2.
    f.Frame->GetDataController()->SetValue(
        f.Frame->GetRecordIndexByID(0), f.Checked->CheckedColumnIndex(), Variant(true));
    {
        TListBoxAnswer answer(QStringLiteral("ID"));
        f.Checked->ExportSelectionBarButton()->Click();
        EXPECT_EQ(answer.Entries, QStringList({"ID", "Name", "City", "Amount"}));
    }
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("2\r\n4\r\n")) << "a 0 gives no line";
    EXPECT_EQ(LastAlertText(), QStringLiteral("Export To Clipboard: Exported 2 selected values to clipboard."));

    f.Checked->CheckAllInData(false);
    // Holds four lines for three imports. By Name only bob matches, through both "  BOB " and
    // "Bob"; by City only "rome" matches, which is Dora with ID 4. The alert counts all four lines
    // as imported, including those without a match.
    QApplication::clipboard()->setText(QStringLiteral("  BOB \r\nrome\r\nBob\r\nnobody here"));
    {
        TListBoxAnswer answer(QStringLiteral("Name"));
        f.Checked->ImportSelectionBarButton()->Click();
    }
    EXPECT_EQ(f.CheckedIDs(), QList<qint64>({2})) << "trimmed, in any case";
    EXPECT_EQ(LastAlertText(), QStringLiteral("Import From Clipboard: Imported 4 values and matched them with 1 row."));
    f.Checked->CheckAllInData(false);
    {
        TListBoxAnswer answer(QStringLiteral("City"));
        f.Checked->ImportSelectionBarButton()->Click();
    }
    EXPECT_EQ(f.CheckedIDs(), QList<qint64>({4}));
    EXPECT_EQ(LastAlertText(), QStringLiteral("Import From Clipboard: Imported 4 values and matched them with 1 row."));
    {
        // The checks are not cleared before this import, so ID 4 from the City import stays and ID
        // 2 is added to it.
        TListBoxAnswer answer(QStringLiteral("Name"));
        f.Checked->ImportSelectionBarButton()->Click();
    }
    EXPECT_EQ(f.CheckedIDs(), QList<qint64>({2, 4})) << "an already checked match is kept";
    EXPECT_EQ(LastAlertText(), QStringLiteral("Import From Clipboard: Imported 4 values and matched them with 1 row."))
        << "a row matched by two lines counts once";

    f.CheckIDs({1});
    {
        // The braces matter: with parentheses this line would declare a function instead of an
        // object, and no hook would be set.
        TListBoxAnswer cancel {QString()};
        f.Checked->ImportSelectionBarButton()->Click();
    }
    EXPECT_EQ(f.CheckedIDs(), QList<qint64>({1})) << "cancelling the column choice changes nothing";
}

TEST(CheckedGridViewFrame, ClipboardMessages)
{
    TCheckedFixture f;
    QString shown;
    // The hook refers to a local string, so it has to be replaced before the test returns. The
    // checks use EXPECT, which carries on after a failure, so the last line that restores the hook
    // is still reached.
    const auto previous = TdlgMessageBox::SetHook([&](TdlgMessageBox &ADialog) {
        shown = ADialog.QuestionLabel()->text();
        ADialog.PressButton(0);
    });
    f.Checked->SetCheckedMode(true, false);
    // No list-box answer is installed for this click or the next import, because both refusals
    // come before a column is asked for.
    f.Checked->ExportSelectionBarButton()->Click();
    EXPECT_EQ(shown, QStringLiteral("Please check the rows you would like to export."));
    QApplication::clipboard()->clear();
    f.Checked->ImportSelectionBarButton()->Click();
    EXPECT_EQ(
        shown, QStringLiteral("The clipboard does not have a text list of to-be selected column values to select."));
    // There is text to import this time, but none of the five rows has this city, so the message
    // comes after the column choice.
    QApplication::clipboard()->setText(QStringLiteral("Oslo"));
    {
        TListBoxAnswer answer(QStringLiteral("City"));
        f.Checked->ImportSelectionBarButton()->Click();
    }
    EXPECT_EQ(shown, QStringLiteral("Failed to match up any values for column City."));
    TdlgMessageBox::SetHook(previous);
}

TEST(ListBoxDialog, EntriesTextsAndAnswers)
{
    QStringList shown;
    QString title;
    QString header;
    auto previous = TdlgListBox::SetHook([&](TdlgListBox &ADialog) {
        for (int i = 0; i < ADialog.ListBox()->count(); ++i)
            shown.append(ADialog.ListBox()->item(i)->text());
        title = ADialog.windowTitle();
        header = ADialog.HeaderLabel()->text();
        // Return accepts the dialog without touching the list, so the result shows what was
        // selected when it opened.
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(&ADialog, &enter);
    });
    // Entries are numbered from 1 in this dialog, while the column choice in the clipboard tests
    // shows plain captions. With all three texts empty, the title and header fall back to their
    // defaults.
    EXPECT_EQ(ShowListBoxDialog({"first", "second", "third"}, QString(), QString(), QString()), mrOk);
    EXPECT_EQ(shown, QStringList({"1. first", "2. second", "3. third"}));
    EXPECT_EQ(title, QStringLiteral("Information")) << "no texts keep the defaults";
    EXPECT_EQ(header, QStringLiteral("The following return types are used in the actual records."));

    int a = 0, b = 0;
    EXPECT_EQ(
        SelectObjectFromListBox({{"a", &a}, {"b", &b}}, QStringLiteral("Pick"), QString(), QString(), nullptr), nullptr)
        << "OK without a selection gives nothing";
    EXPECT_EQ(title, QStringLiteral("Pick"));
    EXPECT_TRUE(header.isEmpty()) << "an empty header empties its label once any text is given";
    // The last argument preselects an entry, so accepting at once returns that object.
    EXPECT_EQ(SelectObjectFromListBox({{"a", &a}, {"b", &b}}, QString(), QString(), QString(), &b), &b);

    // The hook returned here is dropped on purpose: previous still holds the one from before the
    // test, and that is what the last line restores.
    TdlgListBox::SetHook([](TdlgListBox &ADialog) {
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(&ADialog, &escape);
    });
    EXPECT_EQ(SelectObjectFromListBox({{"a", &a}, {"b", &b}}, QString(), QString(), QString(), &b), nullptr);
    // The old value shows that cancelling empties the string and does not leave it as it was.
    QString selected = QStringLiteral("old");
    SelectStringFromListBox({"x", "y"}, QString(), QString(), QString(), selected);
    EXPECT_TRUE(selected.isEmpty());
    TdlgListBox::SetHook(previous);
}

} // namespace
} // namespace bcv::test
