// The main window of the desktop program: the road from choosing a connection at start-up to a
// logged-in window (connecting, the first administrator of a new database, log-in, the schema check
// and upgrade), switching connections, the connection status, and closing the child windows.
#pragma once

#include "app/CommandLineParameters.h"

#include <QMainWindow>
#include <functional>
#include <memory>

class QMdiArea;
class QToolButton;

namespace bcv {

class TSkinController;
class TSQL_FrameWork;
class TSQL_FrameWorkGuiSession;
class TStdWinSynchronizer;
class TfrmSplashScreen;

/// One per program, on the main thread, where everything here runs. The framework object and the GUI
/// session are borrowed and outlive the window. The window registers itself as the main form of the
/// GUI services (message boxes are owned by it) while it lives.
class TfrmMainWindow : public QMainWindow
{
    Q_OBJECT

public:
    TfrmMainWindow(TSQL_FrameWork &AFrameWork, TSQL_FrameWorkGuiSession &ASession, QWidget *AParent = nullptr);
    ~TfrmMainWindow() override;

    /// Chooses the connection (command line, invitation, database GUID, default connection, program
    /// ini), connects it under the splash window and posts the command-line action. False only when
    /// start-up must end without a message loop.
    bool TryToLoadTargetConnection(const TCommandLineParameters &ACommandLineParameters);
    /// Connects the current connection, creates the first administrator of a database without users,
    /// logs in, checks and upgrades the schema and prepares the window. Never raises: failures are shown.
    void ConnectScheduled();
    /// Switches to a stored connection once the main thread is idle.
    void ConnectToAnotherConnection(const QString &AConnectionName);
    bool ReadyToDisconnect(const QString &ANewConnectionName);
    /// Logs the session off; false (after telling the user) when that failed.
    bool Disconnect();
    /// Administrators only: the two upgrade questions; true to upgrade now.
    bool ConfirmDatabaseUpgrade();
    /// The advice for a connection error, empty when none applies.
    QString GetRecommendationFromError(const QString &AErrorMessage) const;

    /// A progress text: to the splash window while it exists, else to the status-bar button.
    void UpdateConnectionStatus(const QString &AStatus);
    /// "Could not connect to the database: " and the error; else the session's status when connected;
    /// else "Failed to establish connection to database".
    void ShowConnectionStatusOnStatusBar(const QString &AError = QString());
    /// The session's status when connected, else "Not connected to the database.".
    void UpdateCurrentConnectionStatus();
    void BringForward();

    /// Frees every child window from the last to the first without asking.
    void CloseAllWindows();
    /// Asks every child window whether it may close; false at the first refusal.
    bool CloseAllWindowsQuery();
    /// Closes the program without the exit question (the updater, the system's termination request).
    void ForceApplicationClose();
    /// The pending-work question about documents open in other programs; true when the caller may go on.
    bool FinishOpenShellDocumentDialog(const QString &AActionName);

    QMdiArea *MdiArea() const { return FMdiArea; }
    QToolButton *StatusBarConnectionInfo() const { return bbStatusBarConnectionInfo; }
    /// The command line kept after the first successful connection; null before.
    const TCommandLineParameters *CommandLineParameters() const { return FCommandLineParameters.get(); }

    /// The program's message-box caption: "Brindlecove Application Build " and the version text.
    static QString ApplicationCaption();

Q_SIGNALS:
    /// Posted: the connection list should open for choosing (the status-bar button, a failed choice).
    void SelectConnectionRequested();
    /// Posted: "Accept invitation..." should run (no connection stored anywhere).
    void AcceptInvitationRequested();

protected:
    void closeEvent(QCloseEvent *AEvent) override;

private:
    bool ChooseConnection(const TCommandLineParameters &ACommandLineParameters, bool &AConnect);
    void RunCommandLine();
    void ApplyUserSettings(bool &ASkinApplied);
    void Prepare();

    TSQL_FrameWork &FFrameWork;
    TSQL_FrameWorkGuiSession &FSession;
    std::unique_ptr<TStdWinSynchronizer> FSynchronizer;
    std::unique_ptr<TCommandLineParameters> FCommandLineParameters;
    TSkinController *FSkinController;
    QMdiArea *FMdiArea;
    QToolButton *bbStatusBarConnectionInfo;
    bool FSupressQuitConfirmation = false;
};

} // namespace bcv
