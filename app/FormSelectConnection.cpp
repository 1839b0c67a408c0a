/*
 * Shows the stored connections in a two-column list and runs commands on the selected one, from
 * connecting and editing to export and import. The same dialog serves two modes, selecting and
 * editing; PrepareForSelecting and PrepareForEditing switch between them, and the mode decides
 * what Enter, a double-click and the help command do. Commands are actions found by object name,
 * and the ribbon, the context menu and the keys share them. Commands that change stored settings
 * end in Reload, which rebuilds the list, restores the selection by name and refreshes the actions
 * and the caption. Export and import are free functions at the end and need no dialog.
 */
#include "app/FormSelectConnection.h"

#include "app/ConnectionNames.h"
#include "app/FormMainWindow.h"
#include "foundation/core/Exception.h"
#include "foundation/text/TextRoutines.h"
#include "gui/GuiLayoutManager.h"
#include "gui/VdcDlgMessageBox.h"
#include "gui/VdcMainForm.h"
#include "gui/VdcPathDialogManager.h"
#include "gui/inputs/FormInputBox.h"
#include "platform/registry/Registry.h"
#include "platform/widgets/Action.h"
#include "platform/widgets/BarManager.h"
#include "platform/widgets/Ribbon.h"
#include "platform/widgets/ThemeIcons.h"
#include "security/ClassSQL_FrameWork.h"

#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace bcv {

namespace {

QString Quoted(const QString &AName)
{
    return QLatin1Char('"') + AName + QLatin1Char('"');
}

// One row of the command table. Name becomes the object name of the action, so the strings used
// with Action() elsewhere must match it exactly.
struct TCommand {
    const char *Name;
    const char *Caption;
    // The rows with -1 never use this index: the constructor takes the icons of Reload, Help and
    // Close from the system bar images.
    int Image; ///< index into the message-button images
};

// The actions in the order of the context menu, then the system and control commands.
constexpr TCommand kCommands[] = {
    {"actConnect", "Connect", 10},
    {"actAdd", "Add", 0},
    {"actEdit", "Edit", 6},
    {"actDuplicate", "Duplicate", 7},
    {"actDelete", "Delete", 5},
    {"actSetAsDefault", "Set as default", 11},
    {"actImport", "Import", 21},
    {"actExport", "Export", 22},
    {"actExportAll", "Export all", 23},
    {"actReload", "Reload", -1},
    {"actHelp", "Help", -1},
    {"actClose", "Close", -1},
    {"actSelect", "Select", 10},
};

/// Whether the file starts with an ini section: an ini export named "X.REG" (only ".reg" in lower
/// case selects the registry form on export) is read back as the ini file it is.
bool IsIniText(const QString &AFileName)
{
    QFile file(AFileName);
    // An unreadable file counts as not ini, so the import of a ".reg" name then takes the registry
    // route.
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // Only the first visible character matters, so a short head is enough. A file with 64 or more
    // bytes of leading white space is taken as not ini.
    QByteArray head = file.read(64);
    // trimmed() does not remove a UTF-8 byte order mark, which would otherwise hide the bracket
    // behind it.
    if (head.startsWith("\xEF\xBB\xBF"))
        head.remove(0, 3);
    // A head such as "  [Main]" gives true. A registry export opens with a header line of text
    // before its first bracketed key, so it gives false.
    return head.trimmed().startsWith('[');
}

} // namespace

// One instance for the whole program, created at the first call. It is returned by reference, so a
// hook assigned through it stays in force for later callers.
TConnectionSettingsHooks &ConnectionSettingsHooks()
{
    static TConnectionSettingsHooks hooks;
    return hooks;
}

// Builds the parts in the order they depend on each other: bars, actions with their buttons,
// handlers, ribbon, list, and the stored layout last. The list stays empty until Reload is called,
// and the mode is chosen by one of the Prepare methods.
TfrmSelectConnection::TfrmSelectConnection(TSQL_FrameWork &AFrameWork, TfrmMainWindow &AMainWindow, QWidget *AOwner)
    : QDialog(AOwner), FFrameWork(AFrameWork), FMainWindow(AMainWindow)
{
    setObjectName(QStringLiteral("frmSelectConnection"));
    setModal(true);
    resize(640, 420);

    bmBase = new TBarManager(this);
    bmBase->setObjectName(QStringLiteral("TfrmSelectConnection.BarManager"));
    bmBase->SetLargeImages(&FImages);
    barConnectionActions = bmBase->AddBar(QStringLiteral("Connection Actions"), QStringLiteral("barConnectionActions"));
    barImportExport = bmBase->AddBar(QStringLiteral("Import / Export"), QStringLiteral("barImportExport"));
    barSystem = bmBase->AddBar(QStringLiteral("System"), QStringLiteral("barSystem"));
    barControl = bmBase->AddBar(QStringLiteral("Control"), QStringLiteral("barControl"));
    for (TBar *bar : {barConnectionActions, barImportExport, barSystem, barControl})
        bar->SetLargeItems(true);

    auto *menu = new QMenu(this);
    for (const TCommand &command : kCommands) {
        const QString name = QLatin1String(command.Name);
        auto *action = new TAction(this);
        action->setObjectName(name);
        action->SetCaption(QLatin1String(command.Caption));
        const QIcon icon = name == QLatin1String("actReload") ? ProgramIcon(TProgramImageList::SystemBarButtons, 2)
            : name == QLatin1String("actHelp")                ? ProgramIcon(TProgramImageList::SystemBarButtons, 1)
            : name == QLatin1String("actClose")               ? ProgramIcon(TProgramImageList::SystemBarButtons, 0)
                                                : ProgramIcon(TProgramImageList::MessageButtons, command.Image);
        action->SetImages(&FImages);
        // The icon is copied into the dialog's own image list at that list's size. From here on
        // the index returned by Add counts, not the Image number of the table, which refers to a
        // different list.
        action->SetImageIndex(FImages.Add(icon.pixmap(FImages.Width(), FImages.Height())));
        // The prefix test puts both "actExport" and "actExportAll" on the import/export bar. A
        // name that matches none of the tests lands on the connection bar, and so also in the
        // context menu below.
        TBar *bar = name == QLatin1String("actSelect")                                          ? barControl
            : name == QLatin1String("actImport") || name.startsWith(QLatin1String("actExport")) ? barImportExport
            : name == QLatin1String("actReload") || name == QLatin1String("actHelp")
                || name == QLatin1String("actClose")
            ? barSystem
            : barConnectionActions;
        auto *button = new TBarLargeButton(bmBase);
        // mid(3) drops the "act" prefix: "actExportAll" gives "lbExportAll".
        button->setObjectName(QStringLiteral("lb") + name.mid(3));
        button->SetAction(action);
        button->SetLargeImageIndex(action->ImageIndex());
        bar->ItemLinks().Add(button);
        // The context menu takes the commands of these two bars in table order, with a separator
        // before Import dividing the groups. Moving a row in the table therefore moves it in the
        // menu too.
        if (bar == barConnectionActions || bar == barImportExport) {
            if (name == QLatin1String("actImport"))
                menu->addSeparator();
            menu->addAction(action);
        }
    }
    // The check mark shows the stored default, not the click: UpdateActions sets it again from the
    // registry after each change of selection and each reload.
    Action(QStringLiteral("actSetAsDefault"))->setCheckable(true);
    const std::pair<const char *, void (TfrmSelectConnection::*)()> handlers[] = {
        {"actConnect", &TfrmSelectConnection::SelectExecute},
        {"actSelect", &TfrmSelectConnection::SelectExecute},
        {"actAdd", &TfrmSelectConnection::AddExecute},
        {"actEdit", &TfrmSelectConnection::EditExecute},
        {"actDuplicate", &TfrmSelectConnection::DuplicateExecute},
        {"actDelete", &TfrmSelectConnection::DeleteExecute},
        {"actSetAsDefault", &TfrmSelectConnection::SetAsDefaultExecute},
        {"actImport", &TfrmSelectConnection::ImportExecute},
        {"actExport", &TfrmSelectConnection::ExportExecute},
        {"actExportAll", &TfrmSelectConnection::ExportAllExecute},
        {"actReload", &TfrmSelectConnection::Reload},
    };
    // Each of these commands runs inside Guarded, so an exception ends as an error message instead
    // of escaping into Qt's event handling. Close and Help are bound directly below.
    for (const auto &[name, handler] : handlers)
        Action(QLatin1String(name))
            ->SetOnExecute([this, handler] { Guarded([this, handler] { (this->*handler)(); }); }, this);
    Action(QStringLiteral("actClose"))->SetOnExecute([this] { done(mrCancel); }, this);
    Action(QStringLiteral("actHelp"))
        ->SetOnExecute(
            [this] { emit HelpRequested(FWorkMode == wmSelect ? kSelectHelpContext : kEditHelpContext); }, this);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    ribBase = new TRibbon(bmBase, this);
    TRibbonTab *tab = ribBase->AddTab(QStringLiteral("Home"));
    // The ribbon has its own order, with the control bar first, so Select leads when that bar is
    // visible.
    for (TBar *bar : {barControl, barConnectionActions, barImportExport, barSystem})
        tab->AddGroup(bar);
    layout->addWidget(ribBase);

    FConnectListView = new QTreeWidget(this);
    FConnectListView->setObjectName(QStringLiteral("ConnectListView"));
    FConnectListView->setColumnCount(2);
    FConnectListView->setHeaderLabels({QStringLiteral("Connection name"), QStringLiteral("Status")});
    FConnectListView->setRootIsDecorated(false);
    FConnectListView->setSelectionMode(QAbstractItemView::SingleSelection);
    FConnectListView->setSelectionBehavior(QAbstractItemView::SelectRows);
    FConnectListView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // With sorting on, the list places the rows itself. A row's index says nothing about the order
    // of the stored names, which is why rows are looked up by text.
    FConnectListView->setSortingEnabled(true);
    FConnectListView->sortByColumn(0, Qt::AscendingOrder);
    FConnectListView->setColumnWidth(0, 220);
    FConnectListView->setColumnWidth(1, 150);
    FConnectListView->setContextMenuPolicy(Qt::CustomContextMenu);
    // A scroll area reports this position in viewport coordinates, so it is mapped from the
    // viewport; mapping from the list itself would shift the menu by the height of the header.
    connect(FConnectListView, &QWidget::customContextMenuRequested, this,
        [this, menu](const QPoint &APos) { menu->popup(FConnectListView->viewport()->mapToGlobal(APos)); });
    connect(FConnectListView, &QTreeWidget::itemSelectionChanged, this, &TfrmSelectConnection::UpdateActions);
    connect(FConnectListView, &QTreeWidget::itemDoubleClicked, this,
        [this] { Action(FWorkMode == wmSelect ? QStringLiteral("actSelect") : QStringLiteral("actEdit"))->Execute(); });
    FConnectListView->installEventFilter(this);
    layout->addWidget(FConnectListView, 1);
    // Comes last because a stored layout can only be applied to bars and buttons that exist. The
    // key must stay the same as the one used in done(), or saved layouts are not found again.
    if (TGuiLayoutManager *layouts = GuiLayoutManager())
        layouts->LoadMenuLayout(*bmBase, QStringLiteral("TfrmSelectConnection.BarManager"));
}

TfrmSelectConnection::~TfrmSelectConnection() = default;

// Gives null for an unknown name, and the callers here use the result unchecked, so a renamed
// command must be renamed at each use.
TAction *TfrmSelectConnection::Action(const QString &AName) const
{
    return findChild<TAction *>(AName, Qt::FindDirectChildrenOnly);
}

void TfrmSelectConnection::PrepareForSelecting()
{
    barControl->SetVisible(true);
    barConnectionActions->SetVisible(true);
    // The commands that manage the list give way to Select here. Edit, Set as default, import and
    // export are available in both modes.
    for (const char *name : {"actConnect", "actAdd", "actDuplicate", "actDelete"})
        Action(QLatin1String(name))->setVisible(false);
    Action(QStringLiteral("actSelect"))->setVisible(true);
    setWindowIcon(ProgramIcon(TProgramImageList::MessageButtons, 10));
    FCaption = QStringLiteral("Select Connection");
    FWorkMode = wmSelect;
    UpdateCaption();
}

void TfrmSelectConnection::PrepareForEditing()
{
    barControl->SetVisible(false);
    // Turns the same four commands back on, so one dialog can be switched from selecting to
    // editing. A command added to one of the two lists belongs in the other as well.
    for (const char *name : {"actConnect", "actAdd", "actDuplicate", "actDelete"})
        Action(QLatin1String(name))->setVisible(true);
    Action(QStringLiteral("actSelect"))->setVisible(false);
    FCaption = QStringLiteral("Edit Connections");
    FWorkMode = wmEdit;
    UpdateCaption();
}

// Builds the Status column. The default connection, when also current and connected, gives
// "Default; Active"; the default alone gives "Default"; the current one alone gives "Active" once
// connected; a connection that is neither gives an empty text.
QString TfrmSelectConnection::StatusText(const QString &AConnectionName) const
{
    const QString current = FFrameWork.GetCurrentConnectionName();
    const bool connected = FFrameWork.IsConnectionEstablished();
    const bool isDefault = AConnectionName == TSQL_FrameWorkSettings::GetDefaultConnectionFromRegistry();
    const bool isCurrent = AConnectionName == current;
    if (!isDefault && !isCurrent)
        return QString();
    QString status;
    if (isDefault) {
        status = QStringLiteral("Default");
        if (isCurrent)
            status += QStringLiteral("; ");
    }
    if (isCurrent && connected)
        status += QStringLiteral("Active");
    // Without an established connection the row repeats the text of the main window's status
    // button, so the list shows the same progress or failure as the main window.
    if (isCurrent && !connected)
        status += FMainWindow.StatusBarConnectionInfo()->text();
    return status;
}

void TfrmSelectConnection::Reload()
{
    // Read before clear(), which removes the rows and the selection with them.
    const QString remembered = SelectedConnection();
    // The destructor does the closing work after the selection has been restored, and also when
    // reading the names raises, so actions and caption match whatever rows are in the list.
    struct TFinally {
        TfrmSelectConnection *Form;
        ~TFinally()
        {
            Form->UpdateActions();
            Form->UpdateCaption();
            Form->FConnectListView->resizeColumnToContents(0);
            // 220 is a minimum width: contents needing 130 pixels still get 220, while contents
            // needing 300 keep 300.
            if (Form->FConnectListView->columnWidth(0) < 220)
                Form->FConnectListView->setColumnWidth(0, 220);
        }
    } finally {this};
    FConnectListView->clear();
    for (const QString &name : StoredConnectionNames())
        new QTreeWidgetItem(FConnectListView, {name, StatusText(name)});
    // A connection deleted meanwhile is simply not found, and the list is then left without a
    // selection.
    SelectConnection(remembered);
}

// Looks for an exact, case-sensitive match. An empty or unknown name returns false and leaves the
// selection as it was.
bool TfrmSelectConnection::SelectConnection(const QString &AConnectionName)
{
    if (AConnectionName.isEmpty())
        return false;
    for (int i = 0; i < FConnectListView->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = FConnectListView->topLevelItem(i);
        if (item->text(0) == AConnectionName) {
            FConnectListView->setCurrentItem(item);
            item->setSelected(true);
            FConnectListView->scrollToItem(item);
            return true;
        }
    }
    return false;
}

// An empty result means that no row is selected; the commands test for it before doing anything.
QString TfrmSelectConnection::SelectedConnection() const
{
    const QList<QTreeWidgetItem *> selected = FConnectListView->selectedItems();
    return selected.isEmpty() ? QString() : selected.first()->text(0);
}

void TfrmSelectConnection::UpdateActions()
{
    const QString selected = SelectedConnection();
    const bool any = !selected.isEmpty();
    // True only for the current connection while it is connected. After a failed attempt the
    // current connection can still be selected, so the user can try it again.
    const bool connectedCurrent
        = any && FFrameWork.IsConnectionEstablished() && selected == FFrameWork.GetCurrentConnectionName();
    const TConnectionSettingsHooks &hooks = ConnectionSettingsHooks();
    const QString noSettings
        = QStringLiteral("The connection settings are not available in this version of Brindlecove.");
    Action(QStringLiteral("actAdd"))->setEnabled(static_cast<bool>(hooks.ShowNewConnectionSettings));
    Action(QStringLiteral("actAdd"))->SetHint(hooks.ShowNewConnectionSettings ? QString() : noSettings);
    Action(QStringLiteral("actEdit"))->setEnabled(any && hooks.ShowEditSettings);
    Action(QStringLiteral("actEdit"))->SetHint(hooks.ShowEditSettings ? QString() : noSettings);
    Action(QStringLiteral("actSetAsDefault"))->setEnabled(any);
    Action(QStringLiteral("actSetAsDefault"))
        ->setChecked(any && selected == TSQL_FrameWorkSettings::GetDefaultConnectionFromRegistry());
    Action(QStringLiteral("actExport"))->setEnabled(any);
    Action(QStringLiteral("actExportAll"))->setEnabled(FConnectListView->topLevelItemCount() > 0);
    Action(QStringLiteral("actSelect"))->setEnabled(any && !connectedCurrent);
    Action(QStringLiteral("actConnect"))->setEnabled(any && !connectedCurrent);
    Action(QStringLiteral("actDuplicate"))->setEnabled(any);
    // Stays enabled for the connected connection as well; DeleteExecute refuses that case with a
    // message saying why.
    Action(QStringLiteral("actDelete"))->setEnabled(any);
}

void TfrmSelectConnection::UpdateCaption()
{
    setWindowTitle(TVdcMainForm::BuildFormCaption(
        FCaption, FConnectListView->topLevelItemCount(), QStringLiteral("connection"), QStringLiteral("connections")));
}

TModalResult TfrmSelectConnection::Execute()
{
    // An installed hook replaces the modal loop: it works on the dialog without exec(), and the
    // outcome is read from what done() stored. On both paths, a result other than mrOk is reported
    // as mrCancel.
    if (const THook &hook = TDialogHook<TfrmSelectConnection>::Get()) {
        // Qt normally activates the layout when the dialog is shown. As exec() is skipped here,
        // this gives the widgets their geometry before the hook uses them.
        layout()->activate();
        hook(*this);
        return result() == mrOk ? mrOk : mrCancel;
    }
    return exec() == mrOk ? mrOk : mrCancel;
}

// Select, Close and reject() all end here, so the menu layout is saved in one place, before the
// base class closes the dialog.
void TfrmSelectConnection::done(int AResult)
{
    if (TGuiLayoutManager *layouts = GuiLayoutManager(); layouts && layouts->CanAutoSaveLayout())
        layouts->SaveMenuLayout(*bmBase, QStringLiteral("TfrmSelectConnection.BarManager"));
    QDialog::done(AResult);
}

// Escape and the title bar's close button arrive here. Passing mrCancel gives them the same result
// as the Close command, where the base class would pass its own Rejected.
void TfrmSelectConnection::reject()
{
    done(mrCancel);
}

void TfrmSelectConnection::showEvent(QShowEvent *AEvent)
{
    QDialog::showEvent(AEvent);
    // A selection made before showing is kept; only without one does the current connection become
    // selected.
    if (SelectedConnection().isEmpty())
        SelectConnection(FFrameWork.GetCurrentConnectionName());
    // The event filter watches only the list, so the list needs the focus for Enter, Delete and
    // Insert to work at once.
    FConnectListView->setFocus();
}

bool TfrmSelectConnection::eventFilter(QObject *AWatched, QEvent *AEvent)
{
    if (AWatched == FConnectListView && AEvent->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(AEvent);
        // Return is the main key and Enter the one on the keypad. Returning true consumes the key,
        // so neither the list nor a default button acts on it a second time.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            Action(FWorkMode == wmSelect ? QStringLiteral("actSelect") : QStringLiteral("actEdit"))->Execute();
            return true;
        }
        if (key->key() == Qt::Key_Delete) {
            Action(QStringLiteral("actDelete"))->Execute();
            return true;
        }
        // Insert applies only in edit mode, matching the hidden Add command of select mode. With a
        // modifier held, the key goes on to the list as usual.
        if (key->key() == Qt::Key_Insert && key->modifiers() == Qt::NoModifier && FWorkMode == wmEdit) {
            Action(QStringLiteral("actAdd"))->Execute();
            return true;
        }
    }
    return QDialog::eventFilter(AWatched, AEvent);
}

// Runs a command and turns its failure into a message box. Exception is caught first so that its
// own Message() is shown; the second handler takes other standard exceptions. Anything else passes
// through.
void TfrmSelectConnection::Guarded(const std::function<void()> &ACommand)
{
    try {
        ACommand();
    } catch (const Exception &e) {
        ShowErrorMessage(e.Message());
    } catch (const std::exception &e) {
        ShowErrorMessage(QString::fromUtf8(e.what()));
    }
}

// ---- Commands ---------------------------------------------------------------------------------------------

void TfrmSelectConnection::SelectExecute()
{
    const QString selected = SelectedConnection();
    if (selected.isEmpty())
        return;
    // The main window only schedules the switch for when the main thread is idle, so this dialog
    // can close first and is not in the way of the connecting.
    FMainWindow.ConnectToAnotherConnection(selected);
    done(mrOk);
}

void TfrmSelectConnection::AddExecute()
{
    // The hook is tested again although UpdateActions disables Add without it, because calling an
    // empty std::function raises. The reload follows in either case and picks up a connection the
    // settings window may have stored.
    if (const auto &show = ConnectionSettingsHooks().ShowNewConnectionSettings)
        show();
    Reload();
}

void TfrmSelectConnection::EditExecute()
{
    const QString selected = SelectedConnection();
    if (selected.isEmpty())
        return;
    if (const auto &show = ConnectionSettingsHooks().ShowEditSettings)
        show(selected, 0);
    Reload();
}

void TfrmSelectConnection::DuplicateExecute()
{
    const QString selected = SelectedConnection();
    if (selected.isEmpty())
        return;
    QString name;
    if (!QueryInputText(QStringLiteral("Enter New Connection Name"), QStringLiteral("Connection name:"), name))
        return;
    // The validated name replaces the typed one and is the one to use. An empty result ends the
    // command before anything is copied.
    name = ValidateConnectionNameWithPrompt(name);
    if (name.isEmpty())
        return;
    TSQL_FrameWorkSettings::CopyConnectionInRegistry(selected, name, false);
    Reload();
}

void TfrmSelectConnection::DeleteExecute()
{
    const QString selected = SelectedConnection();
    if (selected.isEmpty())
        return;
    // Only an established connection is protected; the current one may be deleted while it is not
    // connected.
    if (FFrameWork.IsConnectionEstablished() && selected == FFrameWork.GetCurrentConnectionName()) {
        ShowErrorMessage(QStringLiteral("Deleting the current connection is not allowed."));
        return;
    }
    const bool isDefault = selected == TSQL_FrameWorkSettings::GetDefaultConnectionFromRegistry();
    const QString question = isDefault
        ? QStringLiteral("Connection ") + Quoted(selected)
            + QStringLiteral(" is set as default. Do you want to delete it anyway?")
        : QStringLiteral("Do you want to delete connection ") + Quoted(selected) + QLatin1Char('?');
    if (AskConfirmation(question, QStringLiteral("Delete connection"), QStringLiteral("Do not delete connection"))
        != mrYes)
        return;
    TSQL_FrameWorkSettings::DeleteConnectionInRegistry(selected);
    // Clears the default together with its connection, so the stored default does not go on naming
    // a connection that is gone.
    if (isDefault)
        TSQL_FrameWorkSettings::SetDefaultConnectionInRegistry(QString());
    Reload();
}

void TfrmSelectConnection::SetAsDefaultExecute()
{
    const QString selected = SelectedConnection();
    if (selected.isEmpty())
        return;
    // Works as a toggle. With "Office" as default, choosing the command on "Office" stores an
    // empty name and leaves no default, while choosing it on "Home" makes "Home" the default.
    TSQL_FrameWorkSettings::SetDefaultConnectionInRegistry(
        selected == TSQL_FrameWorkSettings::GetDefaultConnectionFromRegistry() ? QString() : selected);
    Reload();
}

void TfrmSelectConnection::ExportExecute()
{
    const QString selected = SelectedConnection();
    if (selected.isEmpty())
        return;
    // The connection's name is offered as the file name. An empty return means there is no file to
    // write, and the command ends without a message.
    const QString fileName = TVdcPathDialogManager::Instance().ExecuteSaveDialog(dtSaveConnectionFile, selected);
    if (!fileName.isEmpty())
        ExportConnectionToFile(selected, fileName);
}

void TfrmSelectConnection::ExportAllExecute()
{
    const QString fileName = TVdcPathDialogManager::Instance().ExecuteSaveDialog(
        dtSaveConnectionFile, QStringLiteral("Brindlecove Connections.reg"));
    if (!fileName.isEmpty())
        ExportAllConnectionsToFile(fileName);
}

void TfrmSelectConnection::ImportExecute()
{
    const QString fileName = TVdcPathDialogManager::Instance().ExecuteOpenDialog(dtOpenConnectionFile, QString());
    if (fileName.isEmpty())
        return;
    // Declared after the check for a cancelled dialog, so cancelling does not reload. From here on
    // the list is rebuilt even when the import raises, and the exception then travels on to
    // Guarded.
    struct TFinally {
        TfrmSelectConnection *Form;
        ~TFinally() { Form->Reload(); }
    } finally {this};
    ImportConnectionFromFile(fileName);
}

void ExportConnectionToFile(const QString &AConnectionName, const QString &AFileName)
{
    const QString &selected = AConnectionName;
    const QString &fileName = AFileName;
    if (!TSQL_FrameWorkSettings::ConnectionExistsInRegistry(selected)) {
        ShowErrorMessage(QStringLiteral("Settings for connection ") + Quoted(selected)
            + QStringLiteral(" are not found in system registry."));
        return;
    }
    // Only ".reg" in lower case selects the registry format; any other name gets the ini form.
    if (!fileName.endsWith(QLatin1String(".reg"), Qt::CaseSensitive)) {
        // The ini form goes through a settings object, read from the registry and written to the
        // file. An exception on this branch reaches the caller, unlike the registry branch, which
        // reports its own failure.
        TSQL_FrameWorkSettings settings;
        settings.LoadFromRegistry(selected);
        settings.SaveToIniFile(fileName, false);
    } else {
        try {
            TRegistry().ExportKey(TSQL_FrameWorkSettings::ConnectionKeyPath(selected), fileName);
        } catch (const std::exception &) {
            ShowErrorMessage(QStringLiteral("Failed to export connection settings."));
            return;
        }
    }
    ShowInformationMessage(
        QStringLiteral("Connection ") + Quoted(selected) + QStringLiteral(" was successfully exported."));
}

// Exports the program's whole registry key in one go. The file is in registry form whatever its
// extension, unlike the export of a single connection.
void ExportAllConnectionsToFile(const QString &AFileName)
{
    const QString &fileName = AFileName;
    // Tested beforehand so that a missing key gets its own explanation instead of the general
    // failure message.
    if (!TRegistry().KeyExists(TSQL_FrameWorkSettings::GetAppRegKey())) {
        ShowErrorMessage(QStringLiteral(
            "There are no Brindlecove connections found in system registry. Please check if you have rights to read "
            "information from system registry and recreate connections if it is necessary."));
        return;
    }
    try {
        TRegistry().ExportKey(TSQL_FrameWorkSettings::GetAppRegKey(), fileName);
    } catch (const std::exception &) {
        ShowErrorMessage(QStringLiteral("Failed to export connection settings."));
        return;
    }
    ShowInformationMessage(QStringLiteral("All connections were successfully exported."));
}

void ImportConnectionFromFile(const QString &AFileName)
{
    const QString &fileName = AFileName;
    // The extension is compared without regard to case and the contents then decide: "office.reg"
    // with a registry header is imported as registry data, "office.REG" starting with "[" is read
    // as ini, and "office.ini" is read as ini without this look inside.
    if (QFileInfo(fileName).suffix().toLower() == QLatin1String("reg") && !IsIniText(fileName)) {
        // Has to come before the import of the same file. It also supplies the name for the
        // message, as the user is not asked for one on this route.
        const QString name = PrepareRegistryFileForImport(fileName);
        TRegistry::ImportRegFile(fileName);
        ShowInformationMessage(
            QStringLiteral("Connection ") + Quoted(name) + QStringLiteral(" was successfully imported."));
        return;
    }
    TSQL_FrameWorkSettings settings;
    settings.LoadFromIniFile(fileName, false);
    // Checked before the name is asked for, so a file without connection details ends here with
    // nothing stored.
    if (!settings.DatabaseConnectionSettings.IsConnectionAvailable()) {
        ShowErrorMessage(QStringLiteral("The ini file does not have connection details"));
        return;
    }
    // The file name without its last extension is offered as the connection name: "Office.2.ini"
    // gives "Office.2".
    QString name = QFileInfo(fileName).completeBaseName();
    if (QueryInputText(QStringLiteral("Enter New Connection Name"), QStringLiteral("Connection name:"), name))
        name = ValidateConnectionNameWithPrompt(name);
    else
        name.clear();
    // A cancelled input box and a name that validation turned into an empty one meet here. The
    // registry is written only after this point, so an aborted import leaves no trace there.
    if (name.isEmpty()) {
        ShowErrorMessage(QStringLiteral("Import aborted."));
        return;
    }
    settings.SaveToRegistry(name);
    ShowInformationMessage(
        QStringLiteral("Connection ") + Quoted(name) + QStringLiteral(" was successfully imported."));
}

} // namespace bcv
