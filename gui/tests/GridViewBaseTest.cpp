/*
 * Tests the base window for lists together with the checked grid frame it hosts: ribbon bars, the
 * ready state behind the commands, export, multiple selection, hiding of bars and layouts. A small
 * client window refills its model in the frame's reload handler, between BeginLoadingFrame and
 * EndLoadingFrame, and these two calls switch the commands off and on. The usual order is to
 * construct the window, call InitializeForm and then Reload, since the commands stay disabled
 * until a load has finished. Tests that export also answer the file dialog and the message box
 * through shared hooks and put the old ones back.
 */
#include "foundation/threads/StdWinSynchronizer.h"
#include "gui/VdcDlgMessageBox.h"
#include "gui/VdcPathDialogManager.h"
#include "gui/grids/BarMenuReportManager.h"
#include "gui/grids/FormGridViewBase.h"
#include "gui/grids/FrameCheckedGridView.h"
#include "gui/session/GuiFoundation.h"
#include "platform/widgets/Action.h"
#include "platform/widgets/BarManager.h"
#include "platform/widgets/GridColumn.h"
#include "platform/widgets/GridExport.h"
#include "platform/widgets/Ribbon.h"
#include "testsupport/PrintQt.h"
#include "testsupport/TestHelpers.h"

#include <QFile>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTreeView>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace bcv;

namespace {

// A list frame that remembers how its layout was saved.
class TTestClientsFrame : public TfraCheckedGridViewFrame
{
public:
    using TfraCheckedGridViewFrame::TfraCheckedGridViewFrame;
    // Does not call the base class, so a test run stores no layout and just keeps the force flag
    // of each call.
    void SaveGridLayout(bool AForceSave) override { LayoutSaves.append(AForceSave); }
    QList<bool> LayoutSaves;
};

// A list of clients whose rows come from a small model, filled when the frame reloads.
class TfrmTestClients : public TfrmGridViewBase
{
public:
    // Without a frame the pointer stays null and GetFrameGridView answers null, which is how the
    // last tests reach the errors for a missing frame.
    explicit TfrmTestClients(bool AWithFrame = true)
    {
        setWindowTitle(QStringLiteral("Clients"));
        FReportFormName = QStringLiteral("TfrmTestClients");
        Model.setHorizontalHeaderLabels({QStringLiteral("Client")});
        if (!AWithFrame)
            return;
        FFrame = new TTestClientsFrame(this);
        liFrame->addWidget(FFrame);
        FFrame->GetGrid()->setModel(&Model);
        FFrame->SetOnReload([this](QObject *) {
            // Counted before the nested reload, so a nested call that got through would show up as
            // an extra reload.
            ++Reloads;
            FFrame->Reload(); // a reload asked for while one runs is dropped
            FFrame->BeginLoadingFrame();
            // The old rows go first, otherwise a second reload would list every client twice.
            Model.removeRows(0, Model.rowCount());
            for (const QString &name : std::as_const(Clients))
                Model.appendRow(new QStandardItem(name));
            FFrame->EndLoadingFrame();
        });
    }
    TfraCheckedGridViewFrame *GetFrameGridView() override { return FFrame; }
    TTestClientsFrame *TestFrame() const { return FFrame; }

    QStandardItemModel Model;
    QStringList Clients {QStringLiteral("Smith"), QStringLiteral("Jones")};
    int Reloads = 0;

private:
    TTestClientsFrame *FFrame = nullptr;
};

// Whether the four commands that need a ready window are enabled, in the order Select Multiple,
// Filters, Reports, Export.
QList<bool> ReadyCommands(const TfrmGridViewBase &AForm)
{
    // Export counts as enabled when both its action and its menu are, so a state in which just one
    // of them was updated shows up as a failure.
    return {AForm.SelectMultipleButton()->Enabled(), AForm.FiltersSubItem()->Enabled(),
        AForm.ReportsSubItem()->Enabled(), AForm.ExportAction()->isEnabled() && AForm.ExportSubItem()->Enabled()};
}

const QList<bool> AllEnabled {true, true, true, true};
const QList<bool> AllDisabled {false, false, false, false};

} // namespace

TEST(GridViewBaseTest, TheRibbonShowsItsBarsBeforeSystemAndReachesTheFramesReportManager)
{
    TfrmTestClients form;
    QStringList groups;
    for (int i = 0; i < form.RibbonTab()->GroupCount(); ++i)
        groups.append(form.RibbonTab()->Group(i)->ToolBar()->Caption());
    EXPECT_EQ(groups, (QStringList {"Actions", "Export", "View Options", "System"}));
    QStringList exports;
    // The buttons share one action, so the format has to come from the button that was clicked.
    // Its tag therefore has to equal its export kind.
    for (int kind = 0; kind < GridExportKindCount; ++kind) {
        EXPECT_EQ(form.ExportButton(kind)->Tag(), kind);
        EXPECT_EQ(form.ExportButton(kind)->Action(), form.ExportAction());
        exports.append(form.ExportButton(kind)->Caption());
    }
    EXPECT_EQ(
        exports, (QStringList {"Export to XLSX", "Export to XLS", "Export to XML", "Export to TXT", "Export to HTML"}));

    // The report manager is asked for after InitializeForm, and window and frame must hand out the
    // same object. Two managers would each fill the menus on their own.
    form.InitializeForm();
    TBarMenuReportManager *reports = form.GetBarReportManager();
    ASSERT_NE(reports, nullptr);
    EXPECT_EQ(reports, form.TestFrame()->GetBarReportManager());
    EXPECT_EQ(form.GetBarMenuManager(), reports);
    EXPECT_EQ(reports->FiltersBar(), form.ViewOptionsBar());
    EXPECT_EQ(reports->FiltersBarSubItem(), form.FiltersSubItem());
    // Without a database there are no saved reports: the Reports menu is hidden.
    EXPECT_EQ(reports->ReportsBarSubItem(), nullptr);
    EXPECT_EQ(form.ReportsSubItem()->Visible(), ivNever);
    EXPECT_EQ(reports->ReportFormName(), "TfrmTestClients");
    ASSERT_GE(form.FiltersSubItem()->ItemLinks().Count(), 1);
    EXPECT_EQ(form.FiltersSubItem()->ItemLinks().Item(0)->Caption(), "Reset to defaults");
}

TEST(GridViewBaseTest, CommandsAreEnabledOnlyWhileTheWindowIsReady)
{
    TfrmTestClients form;
    form.InitializeForm();
    EXPECT_EQ(ReadyCommands(form), AllDisabled) << "not loaded yet";

    // Reload runs the frame's handler before it returns, so the count and the rows can be checked
    // at once.
    form.Reload();
    EXPECT_EQ(form.Reloads, 1);
    EXPECT_EQ(form.Model.rowCount(), 2);
    EXPECT_TRUE(form.IsFormReady());
    EXPECT_EQ(ReadyCommands(form), AllEnabled);

    // The frame loading on its own (a change streamed in, a filter reload) makes the window not ready.
    form.TestFrame()->BeginLoadingFrame();
    EXPECT_TRUE(form.IsLoading());
    EXPECT_FALSE(form.IsFormLoaded());
    EXPECT_FALSE(form.IsFormReady());
    EXPECT_EQ(ReadyCommands(form), AllDisabled);
    // Ending the frame's own load is enough to make the window ready again, without another call
    // on the window.
    form.TestFrame()->EndLoadingFrame();
    EXPECT_TRUE(form.IsFormReady());
    EXPECT_EQ(ReadyCommands(form), AllEnabled);

    // While the window's own load waits for the idle moment, the frame is not loading yet.
    form.Load();
    EXPECT_FALSE(form.IsLoading());
    // Load just queues the work, so the queues are run by hand until the second reload has
    // happened. The limit of 100 rounds makes a lost load fail the check below and not hang the
    // test.
    for (int i = 0; i < 100 && form.Reloads < 2; ++i)
        TStdWinSynchronizer::ProcessThreadQueues();
    EXPECT_EQ(form.Reloads, 2);
    EXPECT_EQ(ReadyCommands(form), AllEnabled);
}

TEST(GridViewBaseTest, ExportWritesTheFramesGridInTheClickedFormatUnderTheWindowCaption)
{
    QStringList dialogs;
    QString answer;
    // While the answer is empty the dialog counts as cancelled, so the first export gets as far as
    // the dialog and writes nothing.
    const auto previousDialog = TVdcFileDialog::SetHook([&](TVdcFileDialog &ADialog) {
        dialogs.append(ADialog.Filter + "|" + ADialog.FileName);
        ADialog.FileName = answer;
        return !answer.isEmpty();
    });
    // An empty hook takes the question about opening the exported file, which would otherwise wait
    // for a user.
    const auto previousBox = TdlgMessageBox::SetHook([](TdlgMessageBox &) {});
    TfrmTestClients form;
    form.InitializeForm();

    form.ExportButton(gekXLS)->Click();
    EXPECT_TRUE(dialogs.isEmpty()) << "a window that is not ready exports nothing";

    form.Reload();
    form.ExportButton(gekXLS)->Click();
    ASSERT_EQ(dialogs.size(), 1);
    // The window caption is proposed as the file name, next to the filter of the clicked format.
    EXPECT_EQ(dialogs.first(), GridExportFilter(gekXLS) + "|Clients");

    QTemporaryDir dir;
    answer = dir.filePath("clients.txt");
    form.ExportButton(gekTXT)->Click();
    QFile file(answer);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "Client\r\nSmith\r\nJones\r\n");

    // Run without a button (a shortcut), the action has no format to export in.
    form.ExportAction()->Execute();
    // Still the two dialogs from the XLS and TXT buttons: running the action directly opened no
    // third one.
    EXPECT_EQ(dialogs.size(), 2);
    TVdcFileDialog::SetHook(previousDialog);
    TdlgMessageBox::SetHook(previousBox);
}

TEST(GridViewBaseTest, SelectMultipleSwitchesTheFramesCheckedMode)
{
    TfrmTestClients form;
    // One call sets up both the ribbon button and the frame's popup item. The popup gets the
    // caption in sentence case, so "Multiple Clients" turns into "multiple clients".
    form.SetupSelectMultiple(QStringLiteral("Select Multiple Clients"), 7, 8);
    EXPECT_EQ(form.SelectMultipleButton()->Caption(), "Select Multiple Clients");
    EXPECT_EQ(form.SelectMultipleButton()->ImageIndex(), 7);
    EXPECT_EQ(form.SelectMultipleButton()->LargeImageIndex(), 8);
    TBarButton *popupItem = form.TestFrame()->CheckedModeBarButton();
    EXPECT_EQ(popupItem->Caption(), "Select multiple clients");
    EXPECT_EQ(popupItem->ImageIndex(), 7);

    int changes = 0;
    form.TestFrame()->SetOnCheckedModeChanged(TNotifyEventHandler::Create(&form, [&](QObject *) { ++changes; }));
    form.InitializeForm();
    form.Reload();
    EXPECT_FALSE(form.TestFrame()->CheckedMode());

    form.SelectMultipleButton()->Click();
    EXPECT_TRUE(form.TestFrame()->CheckedMode());
    EXPECT_TRUE(form.TestFrame()->GetCheckedColumn()->Visible);
    EXPECT_TRUE(form.SelectMultipleButton()->Down());
    EXPECT_TRUE(popupItem->Down());
    // Two buttons change their state, but the mode changes once, so the listener hears of it once.
    // Buttons that set each other off would raise this count.
    EXPECT_EQ(changes, 1);

    // The popup item and the ribbon button stay in step whichever is clicked.
    popupItem->Click();
    EXPECT_FALSE(form.TestFrame()->CheckedMode());
    EXPECT_FALSE(form.SelectMultipleButton()->Down());
    EXPECT_FALSE(popupItem->Down());
    EXPECT_EQ(changes, 2);
}

TEST(GridViewBaseTest, HidingSelectMultipleOrReportsHidesABarLeftEmpty)
{
    TfrmTestClients form;
    form.InitializeForm();
    form.SelectMultipleButton()->Click();
    // Hiding also ends the checked mode and disables the popup item, so the mode cannot be
    // switched on again from the frame's own menu.
    form.HideSelectMultiple();
    EXPECT_EQ(form.SelectMultipleButton()->Visible(), ivNever);
    EXPECT_FALSE(form.ActionsBar()->Visible()) << "Select Multiple was the bar's only button";
    EXPECT_FALSE(form.TestFrame()->CheckedMode());
    EXPECT_FALSE(form.TestFrame()->CheckedModeBarButton()->Enabled());

    // A bar with another visible item stays.
    TfrmTestClients other;
    // The added button is visible, so the bar still has something to show after Select Multiple
    // has gone.
    auto *create = new TBarLargeButton(other.BarManager());
    other.ActionsBar()->ItemLinks().Add(create);
    other.HideSelectMultiple();
    EXPECT_TRUE(other.ActionsBar()->Visible());

    form.HideViewOptionsReports();
    EXPECT_EQ(form.ReportsSubItem()->Visible(), ivNever);
    EXPECT_TRUE(form.ViewOptionsBar()->Visible()) << "Filters still shows";
    // With Filters hidden as well, the second call finds nothing visible on the bar and hides the
    // bar itself. The first call had to leave it because Filters was showing.
    form.FiltersSubItem()->SetVisible(ivNever);
    form.HideViewOptionsReports();
    EXPECT_FALSE(form.ViewOptionsBar()->Visible());
}

TEST(GridViewBaseTest, AWindowWithoutFrameRaisesWhereItNeedsOne)
{
    TfrmTestClients form(false);
    EXPECT_EQ(form.GetBarReportManager(), nullptr);
    // Each call is paired with the full message it must raise. InitializeForm fails further in,
    // while it updates the controls, so its message names UpdateAllControls.
    const struct {
        std::function<void()> Call;
        QString Message;
    } cases[] = {
        {[&] { form.SetupSelectMultiple("Select Multiple", 0, 0); },
            "Error in TfrmGridViewBase.SetupSelectMultiple. Function GetFrameGridView not overridden."},
        {[&] { form.HideSelectMultiple(); },
            "Error in TfrmGridViewBase.HideSelectMultiple. Function GetFrameGridView not overridden."},
        {[&] { form.InitializeForm(); },
            "Error in TfrmGridViewBase.UpdateAllControls. Function GetFrameGridView not overridden."},
    };
    for (const auto &c : cases)
        EXPECT_EQ(test::MessageOf(c.Call), c.Message);
    // Loading, layouts and focus need no frame.
    form.LoadInternal();
    form.SaveLayout();
    form.SetActiveControl();
}

TEST(GridViewBaseTest, LayoutsAndRegistrationReachTheFrameAndTheFontAdjustment)
{
    TfrmTestClients form;
    form.SaveLayout();
    // One call must reach the frame exactly once, with the force flag false: an ordinary save is
    // not a forced one.
    EXPECT_EQ(form.TestFrame()->LayoutSaves, QList<bool> {false});

    // The registration runs before the second window is built, and ApplyStandardBehaviors must
    // then answer true for that window.
    RegisterGuiFoundation();
    TfrmTestClients registered;
    EXPECT_TRUE(TVdcMainForm::ApplyStandardBehaviors(&registered));
}
