// The update window and the OCR language installer against a loopback HTTP server: the release check
// against the running program, silent missing release notes, the checksum-verified download that leaves
// no file behind when it fails, and language files installed and removed.
#include "app/FormInstallOCRLanguages.h"
#include "app/FormUpdateApplication.h"
#include "app/UpdateServerFiles.h"
#include "documents/pdf/ExtImagingApiAllDLLs.h"
#include "foundation/core/DateTime.h"
#include "foundation/files/StdVersionInfo.h"
#include "foundation/threads/StdWinSynchronizer.h"
#include "gui/VdcDlgMessageBox.h"
#include "gui/session/GuiFoundation.h"
#include "platform/widgets/Action.h"
#include "security/ClassSQL_FrameWork.h"
#include "testsupport/PrintQt.h"
#include "testsupport/TestHttpServer.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>
#include <mutex>

using namespace bcv;
using namespace bcv::test;

namespace {

/// A loopback update server serving the files of a table (path below "/release/" to body); any other
/// path answers 404.
class UpdateServerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterGuiFoundation();
        // An inherited proxy setting could send the loopback requests away from FServer. Both
        // spellings are cleared because environment names are case-sensitive on Unix.
        for (const char *name : {"http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
            qunsetenv(name);
        ASSERT_TRUE(FDir.isValid());
        // Answers message boxes without a user: the hook notes the question text in FShown and
        // presses button 1. The hook it replaces is kept so that TearDown can put it back.
        FPreviousBox = TdlgMessageBox::SetHook([this](TdlgMessageBox &ADialog) {
            FShown << ADialog.QuestionLabel()->text();
            ADialog.PressButton(1);
        });
        FFrameWork = std::make_unique<TSQL_FrameWork>();
        // The address has to carry its scheme, since UpdateServerFileUrl puts https in front of
        // one that has none.
        FFrameWork->FrameWorkSettings.UpdateServer = FServer.Url(QStringLiteral("/"));
    }
    void TearDown() override
    {
        // The framework goes first, while the hook can still answer a box. The hook captures this
        // fixture, so it has to be replaced before the fixture is destroyed.
        FFrameWork.reset();
        TdlgMessageBox::SetHook(FPreviousBox);
    }
    void Serve(const QString &AFile, const QByteArray &ABody, int AStatus = 200)
    {
        // The request handler of FServer takes the same mutex, so a test may change the table
        // between requests while the server runs. Serving a name again replaces its entry: "a.txt"
        // is stored as "/release/a.txt" with its latest status and body.
        const std::lock_guard lock(FMutex);
        FFiles[QStringLiteral("/release/") + AFile] = {AStatus, ABody};
    }
    /// The release information of the running program, changed as asked.
    static QByteArray ReleaseInfo(const QString &ABuild, int ASchema, const QDate &ADate)
    {
        // The lines end in CRLF here and in a bare LF in the ReleaseInfo test, so the two tests
        // together cover both line ends.
        return QStringLiteral("Build=%1\r\nDatabase=%2\r\nTimestamp=%3\r\n")
            .arg(ABuild)
            .arg(ASchema)
            .arg(ADate.toString(QStringLiteral("yyyy-MM-dd")))
            .toUtf8();
    }
    // Taken from the running program, so that release information with this date is not newer,
    // whenever the test was built; addDays(1) on it is.
    static QDate BuildDate() { return DateTimeToQDateTime(GetApplicationBuildDate()).date(); }
    /// A checked update window; its log once the check ended.
    QString Check(std::unique_ptr<TFormUpdateApp> &AForm)
    {
        // Each check gets a window of its own, and the previous one is destroyed by this
        // assignment. The download folder stays the same for the whole test, so files left by one
        // window would be seen after the next. The log is read only after WaitForThreads, when the
        // check has written its last line.
        AForm = std::make_unique<TFormUpdateApp>(*FFrameWork);
        AForm->SetDownloadFolder(FDir.filePath(QStringLiteral("downloads")));
        AForm->StartCheck();
        AForm->WaitForThreads();
        return AForm->LogText();
    }

    QTemporaryDir FDir;
    std::mutex FMutex;
    QHash<QString, std::pair<int, QByteArray>> FFiles;
    // Declared after the mutex and the table, so it is destroyed before them and its handler
    // cannot reach members that are already gone.
    TestHttpServer FServer {[this](const TestHttpRequest &ARequest) {
        const std::lock_guard lock(FMutex);
        TestHttpResponse response;
        // The lookup uses the whole request target and does not insert, so an unknown path leaves
        // the table as it was and falls to the 404 branch.
        const auto file = FFiles.constFind(QString::fromUtf8(ARequest.Target));
        if (file == FFiles.cend()) {
            response.Status = 404;
            response.Reason = "Not Found";
        } else {
            response.Status = file->first;
            // Any status but 200 gets the same reason text; the body stored with it is still sent,
            // as with the 500 and "partial" below.
            response.Reason = file->first == 200 ? "OK" : "Server Error";
            response.Body = file->second;
        }
        return response;
    }};
    TdlgMessageBox::THook FPreviousBox;
    QStringList FShown;
    std::unique_ptr<TSQL_FrameWork> FFrameWork;
};

} // namespace

TEST(UpdateServerFiles, AddressesPreferHttpsAndKeepAGivenScheme)
{
    EXPECT_EQ(UpdateServerFileUrl(QStringLiteral("updates.example.test"), QStringLiteral("a.txt")),
        QStringLiteral("https://updates.example.test/release/a.txt"));
    // The port is kept and the closing slash of the server address is not doubled in front of
    // "release".
    EXPECT_EQ(UpdateServerFileUrl(QStringLiteral("http://10.0.0.5:8080/"), QStringLiteral("a.txt")),
        QStringLiteral("http://10.0.0.5:8080/release/a.txt"));
    // The scheme is recognised in any case and stays as written; a case-sensitive test would put a
    // second https in front of it.
    EXPECT_EQ(UpdateServerFileUrl(QStringLiteral("HTTPS://updates.example.test"), QStringLiteral("a.txt")),
        QStringLiteral("HTTPS://updates.example.test/release/a.txt"));
}

TEST(ReleaseInfo, ANewerBuildDateOrSchemaIsOfferedAndTheAdviceNamesAnOlderDatabase)
{
    const QString build = QStringLiteral("2.05.03.07");
    const QDate date(2026, 6, 1);
    // One row per reason for an offer. Against the first row, which equals the program, the others
    // raise one value each: the build to .08, the date by one day, the schema to 206. The second
    // row also writes its key in lower case.
    struct Case {
        const char *Info;
        bool UpToDate;
        bool MentionsDatabase;
    };
    const Case cases[] = {
        {"Build=2.05.03.07\nDatabase=205\nTimestamp=2026-06-01", true, false},
        {"build=2.05.03.08\nDatabase=205\nTimestamp=2026-06-01", false, false},
        {"Build=2.05.03.07\nDatabase=205\nTimestamp=2026-06-02", false, false},
        {"Build=2.05.03.07\nDatabase=206\nTimestamp=2026-06-01", false, true},
    };
    for (const Case &c : cases) {
        // Program and database both stand at 205 here, so only the row with 206 finds an older
        // database.
        const TReleaseInfoCheck check = CheckReleaseInfo(QLatin1String(c.Info), build, 205, date, 205);
        EXPECT_EQ(check.UpToDate, c.UpToDate) << c.Info;
        // The last line holds the advice. The first line may name the database version in any
        // offer, so only the last one is searched.
        EXPECT_EQ(check.Lines.last().contains(QLatin1String("database")), c.MentionsDatabase) << c.Info;
    }
    EXPECT_EQ(
        CheckReleaseInfo(QStringLiteral("Build=2.05.03.08\nDatabase=206\nTimestamp=2026-06-01"), build, 205, date, 205)
            .Lines.first(),
        QStringLiteral("A new build 2.05.03.08 with database version 206 was released on 2026-06-01."));
    // Text without the expected fields, such as an error page sent in place of the file, must
    // throw and not pass for "up to date".
    EXPECT_THROW(CheckReleaseInfo(QStringLiteral("<html>"), build, 205, date, 205), Exception);
}

TEST_F(UpdateServerTest, WithoutAServerTheWindowSaysSoAndStartsNothing)
{
    // Overrides the loopback address from SetUp before the window is made, so a request sent in
    // spite of the empty setting would have no server to go to.
    FFrameWork->FrameWorkSettings.UpdateServer.clear();
    std::unique_ptr<TFormUpdateApp> form;
    EXPECT_TRUE(Check(form).startsWith(QStringLiteral("No update server is set for this connection.")));
    EXPECT_FALSE(form->Action(QStringLiteral("actStartUpdate"))->isEnabled());
    EXPECT_TRUE(FServer.Requests().isEmpty());
}

TEST_F(UpdateServerTest, AnUpToDateProgramKeepsStartDisabled)
{
    // Build, schema and date all equal the program's own, so no reason for an offer is left. The
    // 205 has to match the program's schema version.
    Serve(QStringLiteral("BrindlecoveReleaseInfo.txt"), ReleaseInfo(GetApplicationVersionText(), 205, BuildDate()));
    std::unique_ptr<TFormUpdateApp> form;
    const QString log = Check(form);
    EXPECT_TRUE(log.contains(QStringLiteral("Your Brindlecove version is up to date."))) << log.toStdString();
    EXPECT_FALSE(form->Action(QStringLiteral("actStartUpdate"))->isEnabled());
}

TEST_F(UpdateServerTest, ANewerDateOrSchemaIsOfferedWithItsAdvice)
{
    // The first case is newer by date alone, the second by schema alone. 206 counts as newer only
    // while the program's own schema version is below it, so this number has to rise with the
    // schema.
    const struct {
        QByteArray Info;
        const char *Advice;
    } cases[] = {
        {ReleaseInfo(GetApplicationVersionText(), 205, BuildDate().addDays(1)),
            "Press Start Update button to download the update of your application."},
        // Not connected: the database counts as at the program's schema, older than the release's.
        {ReleaseInfo(GetApplicationVersionText(), 206, BuildDate()),
            "Press Start Update button to download the update of your application and database."},
    };
    for (const auto &c : cases) {
        Serve(QStringLiteral("BrindlecoveReleaseInfo.txt"), c.Info);
        std::unique_ptr<TFormUpdateApp> form;
        const QString log = Check(form);
        EXPECT_TRUE(log.contains(QStringLiteral("A new build "))) << log.toStdString();
        // Comparing the end tells the two advices apart: the shorter one closes with
        // "application." and cannot match a log that ends in "application and database."
        EXPECT_TRUE(log.trimmed().endsWith(QLatin1String(c.Advice))) << log.toStdString();
        EXPECT_TRUE(form->Action(QStringLiteral("actStartUpdate"))->isEnabled());
    }
}

TEST_F(UpdateServerTest, ANewerBuildIsDownloadedOnlyWhenItMatchesItsPublishedChecksum)
{
    // Date and schema equal the program's, so the build number alone makes this release newer.
    Serve(QStringLiteral("BrindlecoveReleaseInfo.txt"), ReleaseInfo(QStringLiteral("99.0.0.0"), 205, BuildDate()));
    std::unique_ptr<TFormUpdateApp> form;
    const QString log = Check(form);
    EXPECT_TRUE(log.contains(QStringLiteral("A new build 99.0.0.0 with database version 205"))) << log.toStdString();
    // The release notes answer 404: nothing is said about them.
    EXPECT_FALSE(log.contains(QStringLiteral("release notes"))) << log.toStdString();
    ASSERT_TRUE(form->Action(QStringLiteral("actStartUpdate"))->isEnabled());
    const QString target = FDir.filePath(QStringLiteral("downloads/BrindlecoveSetup.exe"));

    // A failed download and a package that does not match its checksum leave no file.
    const QByteArray package(300000, 'x');
    // The digest is that of the full package and stays served for all three attempts below; only
    // the body of the setup file changes. It is followed by two spaces and the file name, while
    // the language files publish the bare digest.
    Serve(QStringLiteral("BrindlecoveSetup.exe.sha256"),
        QCryptographicHash::hash(package, QCryptographicHash::Sha256).toHex() + "  BrindlecoveSetup.exe\n");
    // The status has to decide here: a body does arrive with the 500, and it must not be saved as
    // the package.
    Serve(QStringLiteral("BrindlecoveSetup.exe"), "partial", 500);
    form->StartUpdate();
    form->WaitForThreads();
    EXPECT_TRUE(form->LogText().contains(QStringLiteral("Error: Server returned an error: ")))
        << form->LogText().toStdString();
    EXPECT_FALSE(QFile::exists(target));
    EXPECT_TRUE(form->SetupFileName().isEmpty());
    // A failed attempt leaves the button disabled, which is why each further attempt below starts
    // with a new Check.
    EXPECT_FALSE(form->Action(QStringLiteral("actStartUpdate"))->isEnabled());

    // Sent with status 200 and 1008 bytes long, so the transfer itself succeeds and the comparison
    // of digests has to reject it.
    Serve(QStringLiteral("BrindlecoveSetup.exe"), package.left(1000) + "tampered");
    Check(form);
    form->StartUpdate();
    form->WaitForThreads();
    EXPECT_TRUE(form->LogText().contains(QStringLiteral("does not match the checksum")))
        << form->LogText().toStdString();
    EXPECT_FALSE(QFile::exists(target));
    // Looking for the target alone would miss a partial download kept under another name, so the
    // whole folder has to be empty.
    EXPECT_TRUE(QDir(FDir.filePath(QStringLiteral("downloads"))).isEmpty());

    Serve(QStringLiteral("BrindlecoveSetup.exe"), package);
    Check(form);
    form->StartUpdate();
    form->WaitForThreads();
    // The name is set once the package has been verified; after the failed attempt above it was
    // empty.
    EXPECT_EQ(form->SetupFileName(), target) << form->LogText().toStdString();
    QFile saved(target);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), package);
    EXPECT_TRUE(form->LogText().contains(QStringLiteral("/release/"))) << form->LogText().toStdString();
    // Saved, never made executable.
    EXPECT_FALSE(QFileInfo(target).isExecutable());
}

namespace {

// Adds language files in the server's packing and a way to run the installer to its end. The tests
// that install point the window at the "ocr" folder inside FDir, so no real OCR data is touched.
class OcrLanguagesTest : public UpdateServerTest
{
protected:
    /// A language file as the server keeps it: the stated length (8 bytes, little-endian), then zlib.
    static QByteArray Packed(const QByteArray &AData, qint64 AStatedLength = -1)
    {
        QByteArray packed(8, '\0');
        // A negative length stands for the true one; any other value is written as given, to build
        // a file that lies about its size. 200 becomes the bytes C8 00 00 00 00 00 00 00.
        qToLittleEndian<qint64>(AStatedLength < 0 ? AData.size() : AStatedLength, packed.data());
        // qCompress puts four bytes with the uncompressed size in front of the zlib stream; they
        // are cut off, since the format has its own length header.
        return packed + qCompress(AData).mid(4);
    }
    void ServeLanguage(const QString &ACode, const QByteArray &AData, qint64 AStatedLength = -1)
    {
        // The digest covers the packed bytes, header included. A file with a wrong stated length
        // therefore still matches its checksum, and the failure has to come from unpacking it.
        const QByteArray packed = Packed(AData, AStatedLength);
        Serve(QStringLiteral("OCR41/") + ACode + QStringLiteral(".z"), packed);
        Serve(QStringLiteral("OCR41/") + ACode + QStringLiteral(".z.sha256"),
            QCryptographicHash::hash(packed, QCryptographicHash::Sha256).toHex());
    }
    /// Starts the run and serves the main thread until it ended.
    void Run(TFormInstallOCRLanguages &AForm)
    {
        // Leaves in FShown just the boxes of this run, so a test that runs twice can compare the
        // whole list each time.
        FShown.clear();
        AForm.Action(QStringLiteral("actStartInstall"))->Execute();
        // Ends the wait after 60 seconds, so that a run that hangs fails the test instead of
        // blocking it.
        QElapsedTimer timer;
        timer.start();
        // Progress is shown at idle time, which a loop of processEvents never reaches: serve the queue too.
        while (AForm.IsDownloading() && timer.elapsed() < 60000) {
            TStdWinSynchronizer::ProcessThreadQueues();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        // A fatal assertion leaves only this helper; the calling test goes on with its own checks.
        ASSERT_FALSE(AForm.IsDownloading()) << AForm.StatusText().toStdString();
    }
    QString DataFile(const char *ACode) const
    {
        return FDir.filePath(QStringLiteral("ocr/") + QLatin1String(ACode) + QStringLiteral(".traineddata"));
    }
};

} // namespace

TEST_F(OcrLanguagesTest, TheWindowListsTheLanguagesOfTheOcrDataFolder)
{
    const QString folder = FDir.filePath(QStringLiteral("shipped"));
    ASSERT_TRUE(QDir().mkpath(folder));
    // Empty files are enough, because the list of installed languages goes by the file names.
    for (const char *file : {"eng.traineddata", "osd.traineddata"}) {
        QFile data(folder + QLatin1Char('/') + QLatin1String(file));
        ASSERT_TRUE(data.open(QIODevice::WriteOnly));
    }
    // The folder is a setting shared by the whole process. The window reads it while it is
    // constructed, so the old value can be restored right afterwards, before an assertion could
    // end the test early.
    const QString previous = OcrDataFolder();
    SetOcrDataFolder(folder);
    TFormInstallOCRLanguages form(*FFrameWork);
    SetOcrDataFolder(previous);
    // Switching an installed language off asks to delete it; one that is not installed asks nothing.
    form.SetLanguageValue(QStringLiteral("eng"), false);
    EXPECT_EQ(form.LanguageAction(QStringLiteral("eng")), QStringLiteral("Delete"));
    form.SetLanguageValue(QStringLiteral("deu"), false);
    EXPECT_EQ(form.LanguageAction(QStringLiteral("deu")), QString());
}

TEST_F(OcrLanguagesTest, ALanguageIsInstalledWithTheCommonFilesAndRemovedWithThem)
{
    // "equ" and "osd" are served although the test never selects them: installing "eng" has to
    // fetch them as well.
    ServeLanguage(QStringLiteral("eng"), QByteArray(5000, 'e'));
    ServeLanguage(QStringLiteral("equ"), "equations");
    ServeLanguage(QStringLiteral("osd"), "orientation");
    TFormInstallOCRLanguages form(*FFrameWork);
    form.SetDataFolder(FDir.filePath(QStringLiteral("ocr")));
    EXPECT_EQ(form.SelectedCountText(), QStringLiteral("0 languages selected"));
    EXPECT_FALSE(form.Action(QStringLiteral("actStartInstall"))->isEnabled());
    // On and off again: no step.
    form.SetLanguageValue(QStringLiteral("deu"), true);
    form.SetLanguageValue(QStringLiteral("deu"), false);
    EXPECT_EQ(form.LanguageAction(QStringLiteral("deu")), QString());
    form.SetLanguageValue(QStringLiteral("eng"), true);
    EXPECT_EQ(form.LanguageAction(QStringLiteral("eng")), QStringLiteral("Install"));
    EXPECT_EQ(form.SelectedCountText(), QStringLiteral("1 languages selected"));

    Run(form);
    EXPECT_EQ(FShown, QStringList {QStringLiteral("All selected languages are successfully installed.")});
    QFile eng(DataFile("eng"));
    ASSERT_TRUE(eng.open(QIODevice::ReadOnly));
    EXPECT_EQ(eng.readAll(), QByteArray(5000, 'e'));
    EXPECT_TRUE(QFile::exists(DataFile("equ")));
    EXPECT_TRUE(QFile::exists(DataFile("osd")));
    // Once installed, the language is on and present, so no step is pending and the window no
    // longer counts as modified.
    EXPECT_EQ(form.LanguageAction(QStringLiteral("eng")), QString());
    EXPECT_FALSE(form.IsModified());
    // Exactly the three data files: a packed download or a temporary file left in the folder would
    // raise the count.
    EXPECT_EQ(QDir(FDir.filePath(QStringLiteral("ocr"))).entryList(QDir::Files).size(), 3);

    // "eng" is the only language installed, so its removal has to take the common files along.
    form.SetLanguageValue(QStringLiteral("eng"), false);
    EXPECT_EQ(form.LanguageAction(QStringLiteral("eng")), QStringLiteral("Delete"));
    Run(form);
    EXPECT_EQ(FShown, QStringList {QStringLiteral("All languages are successfully uninstalled.")});
    EXPECT_TRUE(QDir(FDir.filePath(QStringLiteral("ocr"))).entryList(QDir::Files).isEmpty());
}

TEST_F(OcrLanguagesTest, AServerErrorOrABadFileStopsTheRunAndLeavesNoFile)
{
    // 64 hex digits have the form of a SHA-256 digest, so the error comes from the 500 of the
    // language file and not from a malformed checksum.
    Serve(QStringLiteral("OCR41/fra.z.sha256"), QByteArray(64, 'a'));
    Serve(QStringLiteral("OCR41/fra.z"), "gone", 500);
    // States more than it inflates to.
    ServeLanguage(QStringLiteral("ita"), QByteArray(100, 'i'), 200);
    TFormInstallOCRLanguages form(*FFrameWork);
    form.SetDataFolder(FDir.filePath(QStringLiteral("ocr")));
    // Both rounds use the same window, to show that a stopped run does not prevent the next one.
    // The message quotes the display name, not the code.
    for (const auto &[code, name] : {std::pair {"fra", "French"}, std::pair {"ita", "Italian"}}) {
        form.SetLanguageValue(QLatin1String(code), true);
        Run(form);
        EXPECT_EQ(FShown,
            QStringList {QStringLiteral("Could not download \"%1\" language file. The installation has been stopped.")
                             .arg(QLatin1String(name))});
        // The failed language stays selected with its step pending, so the user could simply start
        // again.
        EXPECT_EQ(form.LanguageAction(QLatin1String(code)), QStringLiteral("Install"));
        // Hidden files are listed too, so a temporary file with a leading dot would also be found.
        EXPECT_TRUE(QDir(FDir.filePath(QStringLiteral("ocr"))).entryList(QDir::Files | QDir::Hidden).isEmpty());
        // Takes the failed language out of the selection; otherwise the next round would ask for
        // it again and stop on the wrong name.
        form.SetLanguageValue(QLatin1String(code), false);
    }
}
