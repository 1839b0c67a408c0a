#include "app/FormMainWindow.h"

#include "app/ConnectionAdvice.h"
#include "app/ConnectionNames.h"
#include "app/DatabaseUpgradeSession.h"
#include "app/FirstAdministrator.h"
#include "app/FormSplashScreen.h"
#include "foundation/files/ClassTempFileManager.h"
#include "foundation/files/StdVersionInfo.h"
#include "foundation/text/Format.h"
#include "foundation/text/TextRoutines.h"
#include "foundation/threads/StdWinSynchronizer.h"
#include "gui/ClassSQL_FrameWorkGuiSession.h"
#include "gui/VdcDlgMessageBox.h"
#include "gui/VdcMainForm.h"
#include "gui/VdcPathDialogManager.h"
#include "platform/widgets/Hourglass.h"
#include "platform/widgets/Skins.h"
#include "security/ClassSQL_FrameWork.h"
#include "sql/schema/ClassDBC_FactoryUpgradeHelper.h"

#include <QCloseEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStatusBar>
#include <QToolButton>

namespace bcv {

namespace {

/// The hourglass for the life of a block.
class TBusy
{
public:
    TBusy() { ShowHourglassCursor(); }
    ~TBusy() { HideHourglassCursor(); }
    TBusy(const TBusy &) = delete;
    TBusy &operator=(const TBusy &) = delete;
};

QString MessageOf(const std::exception &AError)
{
    if (const auto *e = dynamic_cast<const Exception *>(&AError))
        return e->Message();
    return QString::fromUtf8(AError.what());
}

// The usability flag that asks before the program closes, and the administrator role.
constexpr qint32 kUsabilityConfirmOnExit = 16;
constexpr qint32 kAdministratorRole = 4;

} // namespace

QString TfrmMainWindow::ApplicationCaption()
{
    return QStringLiteral("Brindlecove Application Build ") + GetApplicationVersionText();
}

TfrmMainWindow::TfrmMainWindow(TSQL_FrameWork &AFrameWork, TSQL_FrameWorkGuiSession &ASession, QWidget *AParent)
    : QMainWindow(AParent),
      FFrameWork(AFrameWork),
      FSession(ASession),
      FSynchronizer(std::make_unique<TStdWinSynchronizer>(QStringLiteral("FormMainWindow")))
{
    setObjectName(QStringLiteral("frmMainWindow"));
    setWindowTitle(ApplicationCaption());
    resize(1200, 800);
    FMdiArea = new QMdiArea(this);
    setCentralWidget(FMdiArea);
    bbStatusBarConnectionInfo = new QToolButton(this);
    bbStatusBarConnectionInfo->setObjectName(QStringLiteral("bbStatusBarConnectionInfo"));
    bbStatusBarConnectionInfo->setAutoRaise(true);
    bbStatusBarConnectionInfo->setText(QStringLiteral("Click here to select connection"));
    statusBar()->addWidget(bbStatusBarConnectionInfo, 1);
    connect(bbStatusBarConnectionInfo, &QToolButton::clicked, this, &TfrmMainWindow::SelectConnectionRequested);
    FSkinController = new TSkinController(this);
    TVdcMainForm::Init(this, FSynchronizer.get());
    TVdcMainForm::SetSkinController(FSkinController, nullptr, false);
}

TfrmMainWindow::~TfrmMainWindow()
{
    TVdcMainForm::SetSkinController(nullptr, nullptr, false);
    TVdcMainForm::Done(this);
}

// ---- Choosing the connection at start-up ----------------------------------------------------------

bool TfrmMainWindow::ChooseConnection(const TCommandLineParameters &ACommandLineParameters, bool &AConnect)
{
    AConnect = false;
    const bool anyStored = TSQL_FrameWorkSettings::AnyConnectionExistsInRegistry();
    TSQL_FrameWorkSettings &settings = FFrameWork.FrameWorkSettings;
    QString name;

    switch (ACommandLineParameters.CommandLineAction()) {
    case TCommandLineParameters::claCONNECTION:
        name = ACommandLineParameters.ConnectionName();
        if (name.isEmpty()) {
            ShowErrorMessage(QStringLiteral("Invalid /CONNECTION switch: the connection name is required."));
            return false;
        }
        break;
    case TCommandLineParameters::claINVITE: {
        TSQL_FrameWorkSettings invited;
        QString proposed;
        if (!invited.LoadFromInvitationString(ACommandLineParameters.CommandLineValue(), proposed)) {
            ShowErrorMessage(QStringLiteral(
                "Failed to decode connection settings. The invitation is incorrect. Please ask for a new invitation."));
            return false;
        }
        if (AskConfirmation(Format(QStringLiteral("Are you sure to add the new connection \"%0:s\"?"), {proposed}),
                QStringLiteral("Add the new connection"), QStringLiteral("Do not add the new connection"))
            != mrYes)
            return false;
        name = ValidateConnectionNameWithPrompt(proposed);
        if (name.isEmpty())
            return false;
        try {
            invited.SaveToRegistry(name);
            if (anyStored) {
                if (AskConfirmation(Format(QStringLiteral("The connection \"%0:s\" has been successfully added to your "
                                                          "list of connections.\r Do you want to connect to it now?"),
                                        {name}),
                        QStringLiteral("Connect"), QStringLiteral("Do not connect"))
                    != mrYes)
                    name.clear();
            } else {
                TSQL_FrameWorkSettings::SetDefaultConnectionInRegistry(name);
                ShowInformationMessage(Format(QStringLiteral("The connection \"%0:s\" has been successfully added and "
                                                             "made a default active connection."),
                    {name}));
            }
        } catch (const std::exception &e) {
            ShowErrorMessage(EnsureSentenceEnd(TextToSingleLine(MessageOf(e))));
            return false;
        }
        break;
    }
    default:
        if (!ACommandLineParameters.ConnectionGUID().isEmpty()) {
            try {
                const QString guid = ACommandLineParameters.ConnectionGUID();
                name = TSQL_FrameWorkSettings::GetConnectionByDBGUID(guid);
                if (name.isEmpty())
                    throw Exception(QStringLiteral("Connection GUID is not found in the registry: ") + guid
                        + QStringLiteral(
                            "\r\nPlease add this connection into the registry to be able to connect to it."));
                settings.LoadFromRegistry(name);
                FFrameWork.SetCurrentConnectionName(name);
            } catch (const std::exception &e) {
                ShowErrorMessage(EnsureSentenceEnd(TextToSingleLine(MessageOf(e))));
                return false;
            }
        }
        break;
    }

    try {
        if (!name.isEmpty()) {
            if (!TSQL_FrameWorkSettings::ConnectionExistsInRegistry(name)) {
                ShowErrorMessage(Format(QStringLiteral("The specified connection \"%0:s\" is not available."), {name}));
                QMetaObject::invokeMethod(this, &TfrmMainWindow::SelectConnectionRequested, Qt::QueuedConnection);
                return true;
            }
            settings.LoadFromRegistry(name);
        } else if (anyStored) {
            try {
                name = settings.LoadDefaultSettingsFromRegistry();
            } catch (const Exception &e) {
                ShowErrorMessage(e.Message());
                QMetaObject::invokeMethod(this, &TfrmMainWindow::SelectConnectionRequested, Qt::QueuedConnection);
                return true;
            }
        } else {
            name = settings.TryLoadFromDefaultIniFile();
            if (name.isEmpty()) {
                UpdateConnectionStatus(QStringLiteral("No connections found"));
                QMetaObject::invokeMethod(this, &TfrmMainWindow::AcceptInvitationRequested, Qt::QueuedConnection);
                return true;
            }
            settings.SaveToRegistry(name);
            TSQL_FrameWorkSettings::SetDefaultConnectionInRegistry(name);
        }
    } catch (const std::exception &e) {
        ShowErrorMessage(EnsureSentenceEnd(TextToSingleLine(MessageOf(e))));
        return true;
    }

    FFrameWork.SetCurrentConnectionName(name);
    ShowConnectionStatusOnStatusBar();
    if (settings.DatabaseConnectionSettings.IsConnectionAvailable()) {
        AConnect = true;
    } else {
        ShowErrorMessage(QStringLiteral("Missing database authentication parameters.\r\nPlease make sure that database "
                                        "source, catalogue, login and password are entered for the default connection "
                                        "\"%1\". To check this select menu \"File / Edit connections\", then click "
                                        "button \"Modify\" and select tab \"Database\".")
                             .arg(name));
    }
    return true;
}

bool TfrmMainWindow::TryToLoadTargetConnection(const TCommandLineParameters &ACommandLineParameters)
{
    bool connect = false;
    if (!ChooseConnection(ACommandLineParameters, connect))
        return false;
    if (connect) {
        TfrmSplashScreen::BeginLoading();
        struct TEnd {
            ~TEnd() { TfrmSplashScreen::EndLoading(); }
        } end;
        ConnectScheduled();
    }
    if (connect && FFrameWork.IsConnectionEstablished()) {
        FCommandLineParameters = std::make_unique<TCommandLineParameters>(ACommandLineParameters);
        QMetaObject::invokeMethod(this, &TfrmMainWindow::RunCommandLine, Qt::QueuedConnection);
    }
    return true;
}

void TfrmMainWindow::RunCommandLine()
{
    if (FCommandLineParameters)
        RunCommandLineAction(*FCommandLineParameters);
}

// ---- Connecting --------------------------------------------------------------------------------------

void TfrmMainWindow::ApplyUserSettings(bool &ASkinApplied)
{
    if (!ASkinApplied) {
        TVdcMainForm::ApplySkin(FSession.GetUsabilitySkinName(), false);
        ASkinApplied = true;
    }
}

void TfrmMainWindow::Prepare()
{
    TBusy busy;
    UpdateConnectionStatus(QStringLiteral("Configuring environment..."));
    ShowConnectionStatusOnStatusBar();
    LoadDialogLocations(FFrameWork.GetCurrentConnectionRegistryPath());
}

void TfrmMainWindow::ConnectScheduled()
{
    const TSQL_DatabaseConnectionSettings before = FFrameWork.FrameWorkSettings.DatabaseConnectionSettings;
    bool skinApplied = false;
    try {
        for (;;) {
            {
                TBusy busy;
                UpdateConnectionStatus(QStringLiteral("Establishing connection to the database..."));
                FFrameWork.Connect();
                if (FFrameWork.NeedToUpgradeApplication())
                    throw Exception(QStringLiteral("This application version is outdated."));
            }
            if (FFrameWork.TablesVersionDB() >= 176) {
                {
                    TBusy busy;
                    if (EnsureFirstAdministrator(FSession))
                        UpdateConnectionStatus(QStringLiteral("The administrator account has been created."));
                    UpdateConnectionStatus(QStringLiteral("Authenticating..."));
                    FSession.LoginCurrentUser();
                    UpdateConnectionStatus(QStringLiteral("Applying usability settings..."));
                    ApplyUserSettings(skinApplied);
                }
                UpdateConnectionStatus(QStringLiteral("Checking database version..."));
                if (!FFrameWork.NeedToUpgradeDatabase() || !ConfirmDatabaseUpgrade()) {
                    Prepare();
                    // Connecting stores what it learnt of the database (its GUID).
                    if (!FFrameWork.FrameWorkSettings.DatabaseConnectionSettings.HasSameDatabaseConnection(before))
                        FFrameWork.FrameWorkSettings.SaveToRegistry(FFrameWork.GetCurrentConnectionName());
                    return;
                }
            } else {
                const QString question = QStringLiteral("Your database version ")
                    + QString::number(FFrameWork.TablesVersionDB()) + QStringLiteral(" is too old.\r\n")
                    + QStringLiteral("In order to use this new version of Brindlecove, \r\n")
                    + QStringLiteral("you will have to upgrade the database to version ") + GetApplicationVersionText()
                    + QLatin1Char('.');
                if (ShowTwoButtonQuestion(QStringLiteral("Database Upgrade Required"), question,
                        QStringLiteral("Upgrade"), QStringLiteral("Upgrade the database to the most recent version."),
                        QStringLiteral("Cancel"), QStringLiteral("Disconnect from the database."), 10, 2)
                    != mrYes) {
                    FFrameWork.Disconnect();
                    BringForward();
                    return;
                }
            }
            UpdateConnectionStatus(QStringLiteral("Upgrading database from version %1 to version %2...")
                                       .arg(FFrameWork.TablesVersionDB())
                                       .arg(FFrameWork.TablesVersionApp()));
            TDatabaseUpgradeGuiSession upgradeSession(FSession);
            GUI_UpgradeDatabase(upgradeSession);
        }
    } catch (const std::exception &e) {
        const QString message = MessageOf(e);
        ShowConnectionStatusOnStatusBar(TextToSingleLine(message));
        const QString advice = GetRecommendationFromError(message);
        try {
            FFrameWork.Disconnect();
        } catch (const std::exception &) {
            // The connection error is what the user needs to see.
        }
        BringForward();
        QString text = QStringLiteral("The connection to \"%1\" could not be established:\r%2")
                           .arg(FFrameWork.GetCurrentConnectionName(), EnsureSentenceEnd(TextToSingleLine(message)));
        if (!advice.isEmpty())
            text += QLatin1Char('\r') + advice;
        ShowErrorMessage(text);
    }
}

bool TfrmMainWindow::ConfirmDatabaseUpgrade()
{
    if (!FSession.CurrentUserHasRole(kAdministratorRole))
        return false;
    BringForward();
    const QString caption = QStringLiteral("Database update confirmation");
    if (ShowTwoButtonQuestion(caption,
            QStringLiteral(
                "The current database version %1 is outdated. Your application build %2 requires the database "
                "version %3. An update is recommended to turn on new features. Would you like to run the "
                "database update now?")
                .arg(FFrameWork.TablesVersionDB())
                .arg(GetApplicationVersionText())
                .arg(FFrameWork.TablesVersionApp()),
            QStringLiteral("Update database"), QStringLiteral("Update database and turn on new features."),
            QStringLiteral("Cancel update"), QStringLiteral("Continue working with old database version."), 10, 2)
        != mrYes)
        return false;
    return ShowTwoButtonQuestion(caption,
               QStringLiteral("Please make sure there are no Brindlecove applications currently open in any location, "
                              "i.e. you have the only instance of Brindlecove running. Are you ready to proceed?"),
               QStringLiteral("Yes"), QStringLiteral("Update database to newer version."), QStringLiteral("No"),
               QStringLiteral("Cancel database update."), 10, 2)
        == mrYes;
}

QString TfrmMainWindow::GetRecommendationFromError(const QString &AErrorMessage) const
{
    TConnectionAdviceVersions versions;
    versions.DatabaseVersion = FFrameWork.TablesVersionDB();
    versions.ApplicationVersionText = GetApplicationVersionText();
    versions.ApplicationSchemaVersion = FFrameWork.TablesVersionApp();
    return bcv::GetRecommendationFromError(AErrorMessage, versions);
}

// ---- Switching connections ---------------------------------------------------------------------------

void TfrmMainWindow::ConnectToAnotherConnection(const QString &AConnectionName)
{
    TSQL_FrameWorkSettings settings;
    try {
        settings.LoadFromRegistry(AConnectionName);
    } catch (const std::exception &e) {
        ShowErrorMessage(EnsureSentenceEnd(TextToSingleLine(MessageOf(e))));
        return;
    }
    if (!settings.DatabaseConnectionSettings.IsConnectionAvailable()) {
        ShowErrorMessage(QStringLiteral("Missing database authentication parameters.\r\nPlease make sure that database "
                                        "source, catalogue, login and password are entered for the selected connection "
                                        "\"%1\". You can check this by selecting menu \"File / Connection settings\", "
                                        "tab \"Database\".")
                             .arg(AConnectionName));
        return;
    }
    if (!ReadyToDisconnect(AConnectionName) || !Disconnect())
        return;
    FFrameWork.FrameWorkSettings = settings;
    FFrameWork.SetCurrentConnectionName(AConnectionName);
    FSynchronizer->Idle(TReferenceToProcedure([this] { ConnectScheduled(); }));
    if (isVisible())
        activateWindow();
}

bool TfrmMainWindow::ReadyToDisconnect(const QString &ANewConnectionName)
{
    if (!FinishOpenShellDocumentDialog(QStringLiteral("Reconnect")))
        return false;
    TVdcMainForm::EnableIdleReload(false);
    bool closed = false;
    try {
        closed = CloseAllWindowsQuery();
    } catch (...) {
        TVdcMainForm::EnableIdleReload(true);
        throw;
    }
    TVdcMainForm::EnableIdleReload(true);
    return closed;
}

bool TfrmMainWindow::Disconnect()
{
    try {
        SaveDialogLocations(FFrameWork.GetCurrentConnectionRegistryPath());
        FSession.Logoff();
        UpdateConnectionStatus(QStringLiteral("Click here to select connection"));
        return true;
    } catch (const std::exception &e) {
        const QString message = TextToSingleLine(MessageOf(e));
        UpdateConnectionStatus(QStringLiteral("An error occurred while logging off: ") + message);
        ShowErrorMessage(message + QStringLiteral("\rPlease restart the application."));
        return false;
    }
}

// ---- Status ----------------------------------------------------------------------------------------------

void TfrmMainWindow::UpdateConnectionStatus(const QString &AStatus)
{
    if (TfrmSplashScreen::Instance()) {
        TfrmSplashScreen::UpdateConnectionStatus(AStatus);
        return;
    }
    bbStatusBarConnectionInfo->setText(AStatus);
    bbStatusBarConnectionInfo->repaint();
}

void TfrmMainWindow::ShowConnectionStatusOnStatusBar(const QString &AError)
{
    QString caption;
    if (!AError.isEmpty())
        caption = QStringLiteral("Could not connect to the database: ") + AError;
    else if (FFrameWork.IsConnectionEstablished() && FSession.GetCurrentUserID() != 0)
        caption = FSession.GetSuccessfulConnectionStatus();
    else
        caption = QStringLiteral("Failed to establish connection to database");
    bbStatusBarConnectionInfo->setText(caption);
}

void TfrmMainWindow::UpdateCurrentConnectionStatus()
{
    bbStatusBarConnectionInfo->setText(FFrameWork.IsConnectionEstablished() && FSession.GetCurrentUserID() != 0
            ? FSession.GetSuccessfulConnectionStatus()
            : QStringLiteral("Not connected to the database."));
}

void TfrmMainWindow::BringForward()
{
    QWidget *window = TfrmSplashScreen::Instance() ? static_cast<QWidget *>(TfrmSplashScreen::Instance()) : this;
    if (!window->isVisible())
        return;
    window->raise();
    window->activateWindow();
}

// ---- Child windows and closing ------------------------------------------------------------------------

void TfrmMainWindow::CloseAllWindows()
{
    const QList<QMdiSubWindow *> windows = FMdiArea->subWindowList(QMdiArea::CreationOrder);
    for (auto it = windows.rbegin(); it != windows.rend(); ++it)
        delete *it;
    FSynchronizer->ProcessQueue(false);
}

bool TfrmMainWindow::CloseAllWindowsQuery()
{
    const QList<QMdiSubWindow *> windows = FMdiArea->subWindowList(QMdiArea::CreationOrder);
    for (auto it = windows.rbegin(); it != windows.rend(); ++it)
        if ((*it)->isVisible() && !(*it)->close())
            return false;
    while (!FMdiArea->subWindowList(QMdiArea::CreationOrder).isEmpty()) {
        QMdiSubWindow *first = FMdiArea->subWindowList(QMdiArea::CreationOrder).first();
        if (!first->close())
            return false;
        delete first;
    }
    return true;
}

void TfrmMainWindow::ForceApplicationClose()
{
    FSupressQuitConfirmation = true;
    if (CloseAllWindowsQuery())
        close();
    if (isVisible())
        FSupressQuitConfirmation = false;
}

bool TfrmMainWindow::FinishOpenShellDocumentDialog(const QString &AActionName)
{
    const int count = FSession.TempFileManager().TrackedFileCount();
    if (count == 0)
        return true;
    const QString action = AActionName.toLower();
    const QString question
        = FormatPlural(
              QStringLiteral("There {|is one document|are %d documents} opened by an external application."), count)
        + QLatin1Char(' ') + QStringLiteral("If you ") + action + QStringLiteral(", ")
        + FormatPlural(
            QStringLiteral("{|this modified|these modified documents} will not be saved back to Brindlecove."), count)
        + QLatin1Char(' ') + QStringLiteral("Do you want to %1?").arg(action);
    return ShowTwoButtonQuestion(QStringLiteral("Pending document edits"), question, AActionName,
               QStringLiteral("Ignore the edits in externally opened documents. You can upload these documents later "
                              "manually."),
               QStringLiteral("Cancel"),
               QStringLiteral("Finish editing so Brindlecove can pick up the modified files."), 10, 2)
        == mrYes;
}

void TfrmMainWindow::closeEvent(QCloseEvent *AEvent)
{
    const bool confirm = !FSupressQuitConfirmation && FSession.GetUsabilityValueOrDefault(kUsabilityConfirmOnExit);
    if (confirm
        && AskConfirmation(QStringLiteral("Are you sure you would like to exit?"), QStringLiteral("Exit"),
               QStringLiteral("Do not exit"))
            != mrYes) {
        AEvent->ignore();
        return;
    }
    if (!FinishOpenShellDocumentDialog(QStringLiteral("Close the application"))) {
        AEvent->ignore();
        return;
    }
    AEvent->accept();
}

} // namespace bcv
