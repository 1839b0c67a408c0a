// The list of stored connections: for choosing one to connect to, or for managing them (add, edit,
// duplicate, delete, make default, import and export as registry or ini files).
#pragma once

#include "gui/DialogHook.h"
#include "platform/widgets/ImageList.h"
#include "platform/widgets/ModalResult.h"

#include <QDialog>
#include <functional>

class QTreeWidget;

namespace bcv {

class TAction;
class TBar;
class TBarManager;
class TRibbon;
class TSQL_FrameWork;
class TfrmMainWindow;

/// The connection settings window of another part of the program: it fills these at start-up.
/// Without them "Add" and "Edit" stay disabled with a hint. Main thread.
struct TConnectionSettingsHooks {
    /// A new connection; true when one was stored.
    std::function<bool()> ShowNewConnectionSettings;
    /// The stored connection of the name, opened at the tab.
    std::function<bool(const QString &AConnectionName, int ATab)> ShowEditSettings;
};
TConnectionSettingsHooks &ConnectionSettingsHooks();

/// A stored connection written to a file: ".reg" (lower case) in the registry format, else the ini form.
/// Failures and success are told in message boxes. Main thread.
void ExportConnectionToFile(const QString &AConnectionName, const QString &AFileName);
/// Every stored connection written to a ".reg" file; told in message boxes.
void ExportAllConnectionsToFile(const QString &AFileName);
/// A connection read from a ".reg" or ini file and stored (an ini one under a name the user gives); told
/// in message boxes.
void ImportConnectionFromFile(const QString &AFileName);

/// Main thread. The framework object and the main window are borrowed and outlive the window. Every
/// failing command is reported in a message box and leaves the list and the store as they were.
class TfrmSelectConnection : public QDialog
{
    Q_OBJECT

public:
    enum TWorkMode { wmEdit = 0, wmSelect = 1 };

    TfrmSelectConnection(TSQL_FrameWork &AFrameWork, TfrmMainWindow &AMainWindow, QWidget *AOwner = nullptr);
    ~TfrmSelectConnection() override;

    void PrepareForSelecting();
    void PrepareForEditing();
    /// Refills the list from the store, keeping the selected connection selected.
    void Reload();
    /// Runs the window: through the test hook when one is set, else modally.
    TModalResult Execute();
    using THook = TDialogHook<TfrmSelectConnection>::THook;
    static THook SetHook(THook AHook) { return TDialogHook<TfrmSelectConnection>::Set(std::move(AHook)); }

    /// The second column's text for a connection.
    QString StatusText(const QString &AConnectionName) const;
    /// Selects the row of the connection; false when it is not listed.
    bool SelectConnection(const QString &AConnectionName);
    QString SelectedConnection() const;

    TWorkMode WorkMode() const { return FWorkMode; }
    QTreeWidget *ConnectListView() const { return FConnectListView; }
    TAction *Action(const QString &AName) const;
    TRibbon *Ribbon() const { return ribBase; }

    /// The help topics of the two modes.
    static constexpr int kSelectHelpContext = 203;
    static constexpr int kEditHelpContext = 208;

signals:
    void HelpRequested(int AHelpContext);

public slots:
    void reject() override;
    /// Saves the menu layout when the user's autosave setting allows, then closes.
    void done(int AResult) override;

protected:
    bool eventFilter(QObject *AWatched, QEvent *AEvent) override;
    void showEvent(QShowEvent *AEvent) override;

private:
    void UpdateActions();
    void UpdateCaption();
    void SelectExecute();
    void AddExecute();
    void EditExecute();
    void DuplicateExecute();
    void DeleteExecute();
    void SetAsDefaultExecute();
    void ImportExecute();
    void ExportExecute();
    void ExportAllExecute();
    /// Runs the command, showing what it raises in the error box.
    void Guarded(const std::function<void()> &ACommand);

    TSQL_FrameWork &FFrameWork;
    TfrmMainWindow &FMainWindow;
    TWorkMode FWorkMode = wmEdit;
    QString FCaption;
    TImageList FImages {32, 32};
    TBarManager *bmBase;
    TRibbon *ribBase;
    TBar *barConnectionActions;
    TBar *barImportExport;
    TBar *barSystem;
    TBar *barControl;
    QTreeWidget *FConnectListView;
};

} // namespace bcv
