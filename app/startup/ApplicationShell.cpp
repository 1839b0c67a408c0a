/*
 * Runs the desktop program from its arguments to its exit code. RunBrindlecove either writes the
 * release information and returns, or checks the display, makes the registrations, builds the
 * framework, session, document opener and main window, and enters the event loop once a connection
 * is loaded. Termination signals reach that loop through a socket pair, so the window is closed
 * from ordinary code and not from the signal handler. The installed hooks hold references to
 * objects local to RunBrindlecove, so the shutdown empties them before those objects go.
 */
#include "app/startup/ApplicationShell.h"

#include "app/CommandLineParameters.h"
#include "app/FormMainWindow.h"
#include "app/startup/ShellWindowHooks.h"
#include "app/startup/StartupRegistrations.h"
#include "foundation/files/StdVersionInfo.h"
#include "foundation/text/Format.h"
#include "gui/DocumentOpenQuestion.h"
#include "gui/VdcDlgMessageBox.h"
#include "gui/VdcMainForm.h"
#include "gui/VdcPathDialogManager.h"
#include "gui/inputs/FormInputBox.h"
#include "gui/session/ClassSQL_FrameWorkGuiSession.h"
#include "gui/session/GuiFoundation.h"
#include "security/ClassDBC_OrgEntityLinkTypes.h"
#include "security/ClassDBC_UserActions.h"
#include "security/ClassDBC_Users.h"
#include "security/ClassSQL_FrameWork.h"
#include "security/DocumentOpener.h"
#include "sql/schema/SchemaDescription.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QMessageBox>
#include <QSaveFile>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QTextStream>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace bcv {

namespace {

// The handler writes to index 1 and the event loop reads from index 0. The pair is global because
// a signal handler receives nothing but the signal's number.
int gSignalPipe[2] = {-1, -1};

// Runs in signal context, where only async-signal-safe calls such as write() are allowed; no Qt
// call may be added here. The byte's value does not matter, only that the other end becomes
// readable.
void OnTerminationSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(gSignalPipe[1], &byte, 1);
}

/// SIGTERM and SIGINT close the program as the updater does: without the exit question, through the
/// main window's close, so that the shutdown runs in full.
void InstallTerminationHandler(TfrmMainWindow &AMainWindow)
{
    // Without the pair no handler is installed, and both signals keep the action they had.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, gSignalPipe) != 0)
        return;
    // The notifier is a child of the main window and goes with it. It fires from the event loop,
    // so a signal that comes earlier waits in the socket until events are processed.
    auto *notifier = new QSocketNotifier(gSignalPipe[0], QSocketNotifier::Read, &AMainWindow);
    QObject::connect(notifier, &QSocketNotifier::activated, &AMainWindow, [&AMainWindow] {
        char byte;
        // The byte must be taken out, because the notifier reports again as long as unread data
        // remains.
        [[maybe_unused]] const ssize_t read = ::read(gSignalPipe[0], &byte, 1);
        AMainWindow.ForceApplicationClose();
    });
    struct sigaction action = {};
    action.sa_handler = OnTerminationSignal;
    sigemptyset(&action.sa_mask);
    // System calls that a signal interrupts are resumed where the system supports it, instead of
    // failing with EINTR.
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

// Called before the main window is destroyed, since the way from the handler leads to that window.
// From here on either signal has its default effect and ends the process at once.
void RemoveTerminationHandler()
{
    signal(SIGTERM, SIG_DFL);
    signal(SIGINT, SIG_DFL);
}

QString ProgramFolder()
{
    return QFileInfo(QCoreApplication::applicationFilePath()).absolutePath();
}

/// The copy of the program that an update left behind: its path with the extension ".bak".
void DeleteUpdateLeftover()
{
    // completeBaseName() drops only the last extension: "tool.v2.bin" gives "tool.v2.bak", and a
    // name without an extension simply gets ".bak" added. A missing file only makes remove()
    // return false, which is ignored.
    const QFileInfo program(QCoreApplication::applicationFilePath());
    QFile::remove(program.absolutePath() + QLatin1Char('/') + program.completeBaseName() + QStringLiteral(".bak"));
}

/// Marks that a copy of the program runs for this user; several copies may run, so a name already
/// taken is not an error.
std::unique_ptr<QLocalServer> CreateInstanceMarker()
{
    auto server = std::make_unique<QLocalServer>();
    // The access option has to be set before listen(), which creates the socket.
    server->setSocketOptions(QLocalServer::UserAccessOption);
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    // The temporary files' folder of the same runtime folder is called "Brindlecove": another name.
    server->listen(folder + QStringLiteral("/Brindlecove.instance"));
    return server;
}

void InstallDocumentLinks(TDocumentOpener &AOpener)
{
    // The open hook keeps a reference to the opener, so the hooks must be emptied while the opener
    // still exists. A document link is confirmed only by mrYes; any other result refuses it.
    TCommandLineOpenHooks &hooks = CommandLineOpenHooks();
    hooks.OpenDocument = [&AOpener](qint64 AID) { AOpener.OpenDocument(AID, omDefault); };
    hooks.ConfirmDocument = [](qint64 AID) {
        return AskConfirmation(Format(QStringLiteral("A link asks to open the document #%0:d from the database. Do you "
                                                     "want to open it?"),
                                   {AID}),
                   QStringLiteral("Open the document"), QStringLiteral("Do not open the document"))
            == mrYes;
    };
}

} // namespace

bool WriteReleaseInfoFile(const QString &AFolder, QString &AError)
{
    const QString fileName = AFolder + QStringLiteral("/BrindlecoveReleaseInfo.txt");
    // QSaveFile writes to a temporary file and puts it in place on commit(), so a failure leaves
    // an earlier release file as it was.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text)) {
        AError = file.errorString();
        return false;
    }
    const QByteArray text = QStringLiteral("Build=%1\nDatabase=%2\nTimestamp=%3\n")
                                .arg(GetApplicationVersionText())
                                .arg(TSQL_FrameWork::kTablesVersionApp)
                                .arg(DateTimeToQDateTime(GetApplicationBuildDate()).date().toString(Qt::ISODate))
                                .toUtf8();
    // A short write counts as a failure, and commit() is reached only after a full one.
    if (file.write(text) != text.size() || !file.commit()) {
        AError = file.errorString();
        return false;
    }
    return true;
}

// Asked before QApplication is constructed, because Qt ends the process itself when no platform
// plugin can start. The order is the named platform, then Wayland, then X; the first that fits
// decides.
bool DisplayAvailable(QString &AReason)
{
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        return true;
    const QString runtime = QString::fromLocal8Bit(qgetenv("XDG_RUNTIME_DIR"));
    const QString wayland = QString::fromLocal8Bit(qgetenv("WAYLAND_DISPLAY"));
    // An absolute path is accepted without a look at the disk. A plain name is searched in the
    // runtime folder: "wayland-0" with "/run/user/1000" becomes "/run/user/1000/wayland-0". If
    // that is missing, the X display still gets its turn.
    if (!wayland.isEmpty()
        && (wayland.startsWith(QLatin1Char('/')) || QFile::exists(runtime + QLatin1Char('/') + wayland)))
        return true;
    const QString display = QString::fromLocal8Bit(qgetenv("DISPLAY"));
    if (!display.isEmpty()) {
        // ":N" and ":N.S" are local servers whose socket must exist; "host:N" is trusted as given.
        if (!display.startsWith(QLatin1Char(':')))
            return true;
        // For ":1.0" this leaves "1", so the socket looked for is "/tmp/.X11-unix/X1".
        const QString number = display.mid(1).section(QLatin1Char('.'), 0, 0);
        if (QFile::exists(QStringLiteral("/tmp/.X11-unix/X") + number))
            return true;
        AReason = QStringLiteral("Brindlecove needs a graphical display, but the display \"%1\" is not running. Please "
                                 "start the program in a desktop session.")
                      .arg(display);
        return false;
    }
    AReason = QStringLiteral("Brindlecove needs a graphical display and none is set (DISPLAY and WAYLAND_DISPLAY are "
                             "empty). Please start the program in a desktop session.");
    return false;
}

void RegisterApplication()
{
    RegisterDataControllers();
    RegisterFilterViews();
    RegisterGuiFoundation();
    RegisterInputBoxBehavior();
    RegisterShellWindowBehaviors();
}

// Returns 2 without a display, 1 when the release file, the skins file or the final saving and
// log-off fails, and otherwise 0, even if no connection was loaded.
int RunBrindlecove(int argc, char **argv)
{
    // Taken from argv because no application object exists yet; the program's own name is left
    // out.
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    TCommandLineParameters commandLine;
    commandLine.Parse(arguments);

    // The release information touches nothing else: no registration, no window, no connection.
    if (commandLine.CommandLineAction() == TCommandLineParameters::claRELEASEINFO) {
        // QCoreApplication needs no display, so this mode also works on a machine without a
        // desktop. It must exist before the program's path is asked for.
        QCoreApplication app(argc, argv);
        InitApplicationVersion(QCoreApplication::applicationFilePath());
        QString error;
        if (!WriteReleaseInfoFile(ProgramFolder(), error)) {
            QTextStream(stderr) << "Failed to run /RELEASEINFO command: " << error << "\n";
            return 1;
        }
        QTextStream(stdout) << "Wrote settings to file: " << QDir::toNativeSeparators(ProgramFolder()) << "\n";
        return 0;
    }

    QString reason;
    if (!DisplayAvailable(reason)) {
        QTextStream(stderr) << reason << "\n";
        return 2;
    }
    QApplication app(argc, argv);
    ApplyProgramSettings();
    QApplication::setApplicationDisplayName(QStringLiteral("Brindlecove"));
    RegisterApplication();
    RegisterLinkScheme();
    DeleteUpdateLeftover();
    // Relative paths are resolved against the program's folder from here on, wherever the program
    // was started.
    QDir::setCurrent(ProgramFolder());
    const QString caption = TfrmMainWindow::ApplicationCaption();
    if (!TVdcMainForm::CheckIfSkinFileExists()) {
        QMessageBox::critical(
            nullptr, caption, QStringLiteral("The skins file is not found. Please reinstall the application."));
        return 1;
    }
    std::unique_ptr<QLocalServer> instanceMarker = CreateInstanceMarker();

    // Locals are destroyed in reverse order, so the opener goes before the session and framework
    // it was given, and all of them before the QApplication.
    TSQL_FrameWork frameWork;
    TSQL_FrameWorkGuiSession session(frameWork, uioGUI);
    TDocumentOpener documentOpener(session, frameWork);
    documentOpener.SetConfirmProc(ConfirmOpenOfLaunchableDocument);
    InstallDocumentLinks(documentOpener);

    auto mainWindow = std::make_unique<TfrmMainWindow>(frameWork, session);
    InstallTerminationHandler(*mainWindow);
    InstallShellWindowHooks(frameWork, *mainWindow);
    // When no connection is loaded the event loop is never entered, and control goes straight to
    // the shutdown below.
    if (mainWindow->TryToLoadTargetConnection(commandLine)) {
        mainWindow->show();
        QApplication::exec();
    }

    // Shutdown: child windows, the main window, the marker, the dialog folders, the session's log-off.
    // The frameworks' pools are joined as the objects go out of scope, before main returns.
    RemoveTerminationHandler();
    mainWindow->CloseAllWindows();
    RemoveShellWindowHooks();
    mainWindow.reset();
    instanceMarker.reset();
    // Done here while documentOpener, which the open hook refers to, is still alive.
    CommandLineOpenHooks() = {};
    int exitCode = 0;
    // An Exception becomes a message and exit code 1, so the function still returns normally and
    // its objects are destroyed in order.
    try {
        SaveDialogLocations(frameWork.GetCurrentConnectionRegistryPath());
        session.Logoff();
    } catch (const Exception &e) {
        QTextStream(stderr) << "Brindlecove: " << e.Message() << "\n";
        exitCode = 1;
    }
    return exitCode;
}

} // namespace bcv
