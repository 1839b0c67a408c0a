/*
 * Checks an update server for a newer release and downloads its setup file, logging each step in
 * the dialog. ShowUpdateApplication starts the check before the window opens; StartCheck fetches
 * the release text in a pool thread, CheckReleaseInfo compares it with the running program, and
 * the outcome decides whether the start button stays enabled. StartUpdate then fetches the
 * checksum and the setup file, and saves the file only when the two match. Both workers take
 * copies of their inputs and touch widgets and fields only through Synchronize. The threads use
 * the dialog, so it ends them before it goes away.
 */
#include "app/FormUpdateApplication.h"

#include "app/ShellDialogCommands.h"
#include "app/UpdateServerFiles.h"
#include "foundation/core/DateTime.h"
#include "foundation/core/Exception.h"
#include "foundation/files/StdVersionInfo.h"
#include "foundation/threads/StdThreadPool.h"
#include "gui/GuiLayoutManager.h"
#include "gui/VdcDlgMessageBox.h"
#include "platform/richtext/ExtRichText.h"
#include "platform/widgets/Action.h"
#include "platform/widgets/BarManager.h"
#include "platform/widgets/Ribbon.h"
#include "platform/widgets/ThemeIcons.h"
#include "security/ClassSQL_FrameWork.h"

#include <QCryptographicHash>
#include <QDate>
#include <QDir>
#include <QLabel>
#include <QProgressBar>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace bcv {

namespace {

const QString kReleaseInfoFile = QStringLiteral("BrindlecoveReleaseInfo.txt");
const QString kReleaseNotesFile = QStringLiteral("BrindlecoveReleaseNotes.rtfz");
// Serves as the remote name, as the name saved in the download folder and, with ".sha256" added,
// as the name of the checksum file.
const QString kSetupFile = QStringLiteral("BrindlecoveSetup.exe");

QString Quoted(const QString &AText)
{
    return QLatin1Char('"') + AText + QLatin1Char('"');
}

} // namespace

// Works only on its arguments, without network or widgets. The text must hold build, database
// version and release date on its first three lines in that order; the prefixes are stripped but
// not required, and further lines are ignored.
TReleaseInfoCheck CheckReleaseInfo(const QString &AReleaseInfo, const QString &ACurrentBuild, int ACurrentSchema,
    const QDate &ACurrentDate, int ADatabaseSchema)
{
    // The two-character break comes first in the pattern, so a Windows line end counts once.
    // Matched as two breaks it would put an empty line between the values and shift the database
    // version from index 1 to index 2.
    const QStringList lines = AReleaseInfo.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    // value gives an empty string for a line that is not there, so a text that is too short ends
    // in the exception below instead of an index out of range.
    const QString build = lines.value(0).remove(QStringLiteral("Build="), Qt::CaseInsensitive).trimmed();
    const QString schemaText = lines.value(1).remove(QStringLiteral("Database="), Qt::CaseInsensitive).trimmed();
    const QString dateText = lines.value(2).remove(QStringLiteral("Timestamp="), Qt::CaseInsensitive).trimmed();
    bool schemaOk = false;
    const int schema = schemaText.toInt(&schemaOk);
    const QDate date = QDate::fromString(dateText, QStringLiteral("yyyy-MM-dd"));
    // The exception is caught in StartCheck, which logs it and disables the start button.
    if (VersionTextToInt64(build) == 0 || !schemaOk || !date.isValid())
        throw Exception(QStringLiteral("The release information of the update server could not be read."));
    TReleaseInfoCheck check;
    // All three must be at least as new as the release. With equal builds and dates, a program
    // schema of 12 against a published 13 still counts as out of date.
    check.UpToDate = VersionTextToInt64(ACurrentBuild) >= VersionTextToInt64(build) && ACurrentSchema >= schema
        && ACurrentDate >= date;
    // The last line must stay the instruction to the user, because StartCheck repeats it below the
    // release notes. A database at 12 with a published 13 gets the text that names the database
    // too; a database at 13 gets the shorter one.
    check.Lines << QStringLiteral("A new build ") + build + QStringLiteral(" with database version ") + schemaText
            + QStringLiteral(" was released on ") + dateText + QLatin1Char('.')
                << QStringLiteral("Your current build ") + ACurrentBuild + QStringLiteral(" with database version ")
            + QString::number(ACurrentSchema) + QStringLiteral(" was released on ")
            + ACurrentDate.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char('.')
                << (ADatabaseSchema < schema
                           ? QStringLiteral("Press Start Update button to download the update of your application and "
                                            "database.")
                           : QStringLiteral("Press Start Update button to download the update of your application."));
    return check;
}

TFormUpdateApp::TFormUpdateApp(TSQL_FrameWork &AFrameWork, QWidget *AOwner)
    : QDialog(AOwner),
      FFrameWork(AFrameWork),
      FUpdateServer(AFrameWork.FrameWorkSettings.UpdateServer.trimmed()),
      FDownloadFolder(QStandardPaths::writableLocation(QStandardPaths::DownloadLocation)),
      FThreadPool(std::make_unique<TStdThreadPool>(AFrameWork.GetSynchronizer()))
{
    setObjectName(QStringLiteral("FormUpdateApp"));
    setWindowTitle(QStringLiteral("Update"));
    setModal(true);
    resize(935, 691);

    bmBase = new TBarManager(this);
    bmBase->setObjectName(QStringLiteral("TFormUpdateApp.BarManager"));
    bmBase->SetLargeImages(&FImages);
    TBar *barControl = bmBase->AddBar(QStringLiteral("Control"), QStringLiteral("barControl"));
    TBar *barSystem = bmBase->AddBar(QStringLiteral("System"), QStringLiteral("barSystem"));
    AddDialogCommand(
        this, bmBase, barControl, FImages, QStringLiteral("actStartUpdate"), QStringLiteral("Start Update"));
    AddDialogCommand(this, bmBase, barSystem, FImages, QStringLiteral("actHelp"), QStringLiteral("Help"));
    AddDialogCommand(this, bmBase, barSystem, FImages, QStringLiteral("actClose"), QStringLiteral("Close"));
    Action(QStringLiteral("actStartUpdate"))->SetOnExecute([this] { StartUpdate(); }, this);
    Action(QStringLiteral("actHelp"))->SetOnExecute([this] { emit HelpRequested(kHelpContext); }, this);
    // Goes through done, so that closing during a running check or download asks first.
    Action(QStringLiteral("actClose"))->SetOnExecute([this] { done(mrCancel); }, this);

    QVBoxLayout *layout = AddDialogRibbon(this, bmBase, {barControl, barSystem});
    AddDialogDescription(this, layout,
        QStringLiteral("This dialog helps you update your Brindlecove application by downloading its installation "
                       "package from the update server. The package is checked against the checksum published "
                       "beside it; install it yourself after closing Brindlecove."));
    layout->addWidget(new QLabel(QStringLiteral("Update logs:"), this));
    rvLogs = new QTextBrowser(this);
    rvLogs->setObjectName(QStringLiteral("rvLogs"));
    rvLogs->setOpenExternalLinks(true);
    layout->addWidget(rvLogs, 1);
    AddDownloadProgress(this, layout, lblProgressBytes, cxProgressBar);
    // Runs after the bars and commands have been added; done saves the layout under this same
    // name, so the two strings must stay equal.
    if (TGuiLayoutManager *layouts = GuiLayoutManager())
        layouts->LoadMenuLayout(*bmBase, QStringLiteral("TFormUpdateApp.BarManager"));
    UpdateStartButton();
}

// The workers hold a plain pointer to this dialog, so none may still be running when its members
// are destroyed.
TFormUpdateApp::~TFormUpdateApp()
{
    FThreadPool->AbortAndWaitForThreads();
}

TAction *TFormUpdateApp::Action(const QString &AName) const
{
    return findChild<TAction *>(AName, Qt::FindDirectChildrenOnly);
}

void TFormUpdateApp::done(int AResult)
{
    // A running check counts as well as a download. Any answer but yes leaves the window open and
    // the thread at work; yes ends the threads before the layout is saved and the dialog closes.
    if (FThreadPool->GetChildThreadCount() > 0) {
        if (AskConfirmation(QStringLiteral("The update has not been completed.\rAre you sure to cancel the application "
                                           "update?"),
                QStringLiteral("Cancel the application update"), QStringLiteral("Do not cancel the application update"))
            != mrYes)
            return;
        FThreadPool->AbortAndWaitForThreads();
    }
    if (TGuiLayoutManager *layouts = GuiLayoutManager(); layouts && layouts->CanAutoSaveLayout())
        layouts->SaveMenuLayout(*bmBase, QStringLiteral("TFormUpdateApp.BarManager"));
    QDialog::done(AResult);
}

void TFormUpdateApp::AddLogLine(const QString &AText, TUpdateApplicationLogMessageType AType)
{
    const char *colour = AType == lmError ? "red" : AType == lmSuccess ? "green" : "black";
    // The text is escaped first and its line feeds turned into breaks afterwards, otherwise the
    // break tags would be escaped too. Both values go into one arg call, so a "%1" inside a
    // message is left as it is.
    rvLogs->append(
        QStringLiteral("<span style=\"color:%1\">%2</span>")
            .arg(QLatin1String(colour), AText.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>"))));
}

QString TFormUpdateApp::LogText() const
{
    return rvLogs->toPlainText();
}

// FDownloadFailed also stands for "nothing to download": StartCheck sets it when the program is up
// to date.
void TFormUpdateApp::UpdateStartButton()
{
    Action(QStringLiteral("actStartUpdate"))->setEnabled(!FDownloadFailed && !FUpdateServer.isEmpty());
}

void TFormUpdateApp::WaitForThreads()
{
    FThreadPool->WaitForThreads();
}

// Returns as soon as the worker is forked; the results arrive later through Synchronize. Without a
// server address it logs an error and starts no thread.
void TFormUpdateApp::StartCheck()
{
    if (FUpdateServer.isEmpty()) {
        AddLogLine(QStringLiteral("No update server is set for this connection. Enter its address on the Updates tab "
                                  "of the connection settings to check for new builds."),
            lmError);
        UpdateStartButton();
        return;
    }
    FDownloadFailed = false;
    UpdateStartButton();
    AddLogLine(QStringLiteral("Checking for updates, please wait..."), lmStatus);
    // The address and the database version are read here, before the fork, so the worker needs
    // neither the field nor the framework object.
    const QString server = FUpdateServer;
    // Without a connection the database is taken to be at the program's own schema.
    const int databaseSchema
        = FFrameWork.IsConnectionEstablished() ? FFrameWork.TablesVersionDB() : TSQL_FrameWork::kTablesVersionApp;
    FThreadPool->Fork([this, server, databaseSchema](TStdPooledThread *AThread) {
        const auto log = [this, AThread](const QString &AText, TUpdateApplicationLogMessageType AType) {
            // Text and type are captured by value, so the queued call does not depend on the
            // worker's variables.
            AThread->Synchronize([this, AText, AType] { AddLogLine(AText, AType); }, true);
        };
        bool failed = false;
        try {
            const QString info
                = QString::fromUtf8(DownloadUpdateServerFile(UpdateServerFileUrl(server, kReleaseInfoFile), AThread));
            log(QStringLiteral("Update check completed."), lmSuccess);
            const TReleaseInfoCheck check
                = CheckReleaseInfo(info, GetApplicationVersionText(), TSQL_FrameWork::kTablesVersionApp,
                    DateTimeToQDateTime(GetApplicationBuildDate()).date(), databaseSchema);
            if (check.UpToDate) {
                // Not an error: this value disables the start button, as there is nothing to
                // fetch.
                failed = true;
                log(QStringLiteral("Your Brindlecove version is up to date. Update is not required at this time."),
                    lmSuccess);
            } else {
                for (const QString &line : check.Lines)
                    log(line, lmStatus);
                TExtRichText notes;
                bool haveNotes = false;
                // The notes are optional. A failure in this inner block leaves failed untouched,
                // so the update can still be started.
                try {
                    int status = 0;
                    const QByteArray body = DownloadUpdateServerFile(
                        UpdateServerFileUrl(server, kReleaseNotesFile), AThread, {}, &status);
                    // The first eight bytes of the body are left out of what is given to the notes
                    // object.
                    notes.RichTextZip = Variant(body.mid(8));
                    haveNotes = true;
                } catch (const Exception &e) {
                    // An error answer from the server, such as for a release without notes, is
                    // passed over silently; other failures are logged. The test goes by the
                    // wording of the message, so this prefix must match the one the download
                    // routine uses.
                    if (!e.Message().startsWith(QLatin1String("Server returned an error: ")))
                        log(QStringLiteral("Failed to retrieve release notes: ") + e.Message(), lmError);
                }
                if (haveNotes) {
                    AThread->Synchronize(
                        [this, notes, check] {
                            // Caught inside the synchronized call, so notes that cannot be
                            // inserted cost only a log line.
                            try {
                                QTextCursor cursor(rvLogs->document());
                                cursor.movePosition(QTextCursor::End);
                                cursor.insertBlock();
                                notes.InsertInto(cursor);
                                // The loop above has already logged this line; it is repeated so
                                // that the instruction also stands below notes of any length.
                                AddLogLine(check.Lines.last(), lmStatus);
                            } catch (const Exception &e) {
                                AddLogLine(QStringLiteral("Failed to retrieve release notes: ") + e.Message(), lmError);
                            }
                        },
                        true);
                }
            }
        } catch (const Exception &e) {
            failed = true;
            log(QStringLiteral("The following error occurred while checking for the new release description:\nError: ")
                    + e.Message() + QStringLiteral("\nPlease try again later."),
                lmError);
        }
        // Reached after success and after a caught Exception alike, so the button is set once the
        // check has ended.
        AThread->Synchronize(
            [this, failed] {
                FDownloadFailed = failed;
                UpdateStartButton();
            },
            true);
    });
}

void TFormUpdateApp::StartUpdate()
{
    // Guards calls that do not come from the button, which is disabled at once below to prevent a
    // second download.
    if (!Action(QStringLiteral("actStartUpdate"))->isEnabled())
        return;
    Action(QStringLiteral("actStartUpdate"))->setEnabled(false);
    lblProgressBytes->show();
    cxProgressBar->show();
    FDownloadFailed = false;
    // Stays empty until a download has been saved, so an old name is not taken for the new result.
    FSetupFileName.clear();
    const QString server = FUpdateServer;
    const QString target = QDir(FDownloadFolder).filePath(kSetupFile);
    FThreadPool->Fork([this, server, target](TStdPooledThread *AThread) {
        const auto log = [this, AThread](const QString &AText, TUpdateApplicationLogMessageType AType) {
            AThread->Synchronize([this, AText, AType] { AddLogLine(AText, AType); }, true);
        };
        QString saved;
        try {
            log(QStringLiteral("Connecting to the update server ") + Quoted(server), lmStatus);
            // The checksum is fetched first, so an unreadable one stops the work before the large
            // download begins.
            const QByteArray published = DownloadUpdateServerFile(
                UpdateServerFileUrl(server, kSetupFile + QStringLiteral(".sha256")), AThread);
            // Keeps the first word only: a line of hash, space and file name yields the hash.
            // Lower case is needed because toHex produces lower case and the comparison below is
            // exact.
            const QByteArray expected = published.trimmed().split(' ').value(0).trimmed().toLower();
            // A SHA-256 hash has 32 bytes, written as 64 hex digits.
            if (expected.size() != 64)
                throw Exception(QStringLiteral("The checksum published for the setup file could not be read."));
            const QByteArray setup = DownloadUpdateServerFile(
                UpdateServerFileUrl(server, kSetupFile), AThread, [this, AThread](qint64 AReceived, qint64 ATotal) {
                    int percent = 0;
                    const QString text
                        = DownloadProgressText(QStringLiteral("Downloaded "), AReceived, ATotal, percent);
                    // The text and percentage are worked out in the worker; only the writes to the
                    // two widgets are handed over.
                    AThread->Synchronize(
                        [this, text, percent] {
                            lblProgressBytes->setText(text);
                            cxProgressBar->setValue(percent);
                        },
                        false, true);
                });
            // The whole file is in memory at this point, so a mismatch leaves nothing on disk.
            if (QCryptographicHash::hash(setup, QCryptographicHash::Sha256).toHex() != expected)
                throw Exception(QStringLiteral("The downloaded setup file does not match the checksum published on the "
                                               "update server. It was not saved."));
            QDir().mkpath(QFileInfo(target).absolutePath());
            // QSaveFile writes to a temporary file and replaces the target only in commit, so a
            // failed write keeps an earlier setup file intact. The conditions run in order and
            // stop at the first failure.
            QSaveFile file(target);
            if (!file.open(QIODevice::WriteOnly) || file.write(setup) != setup.size() || !file.commit())
                throw Exception(
                    QStringLiteral("Could not save file ") + target + QStringLiteral(": ") + file.errorString());
            // Set only after the commit; an empty value therefore tells the final step below that
            // the download failed.
            saved = target;
            log(QStringLiteral("Downloaded the setup file."), lmSuccess);
            log(QStringLiteral("The setup file was saved as ") + Quoted(target)
                    + QStringLiteral(". Close Brindlecove and install it; the release is described at ")
                    + UpdateServerFileUrl(server, QString()) + QLatin1Char('.'),
                lmStatus);
        } catch (const Exception &e) {
            log(QStringLiteral("Error: ") + e.Message(), lmError);
        }
        AThread->Synchronize(
            [this, saved] {
                FSetupFileName = saved;
                FDownloadFailed = saved.isEmpty();
                // After a download, failed or not, there is nothing more to start.
                Action(QStringLiteral("actStartUpdate"))->setEnabled(false);
            },
            true);
    });
}

// The dialog lives on the stack, so its destructor ends any remaining thread before this returns.
// The check is forked first and reports into the log while Execute runs the window.
void ShowUpdateApplication(TSQL_FrameWork &AFrameWork, QWidget *AOwner)
{
    TFormUpdateApp form(AFrameWork, AOwner);
    form.StartCheck();
    form.Execute();
}

} // namespace bcv
