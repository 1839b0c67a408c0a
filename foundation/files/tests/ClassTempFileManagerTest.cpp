/*
 * Exercises the manager of temporary session files, from naming a file to offering its changes for
 * upload. A file gets its name from GetTempFileName, is opened through OpenFileWithTracking, is
 * marked as modified by the watcher or by the test, and CheckModifiedFiles(true) then asks the
 * question and calls the upload routine. The fixture points the temporary root at a scratch folder
 * and replaces the launcher, so no program is started. Time stands still unless a test advances
 * the clock, which it must do before a change counts. Other tests cover numbering, cleanup by Done
 * and the choice of the base folder.
 */
#include "foundation/files/ClassTempFileManager.h"
#include "foundation/files/ShellRoutines.h"
#include "foundation/files/tests/FilesTestSupport.h"
#include "foundation/threads/StdClock.h"
#include "foundation/threads/tests/ThreadTestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>

namespace bcv {
namespace {

using test::MessageOf;
using test::ScratchFolder;

// The question routine returns one of these: Yes uploads the change, No forgets it and Cancel sets
// the file aside.
constexpr int mrYes = 6, mrNo = 7, mrCancel = 2;

/// Records what was opened instead of starting programs.
class TRecordingLauncher : public TShellLauncher
{
public:
    int OpenFile(const QString &AFilePath) override
    {
        std::lock_guard guard(FLock);
        FOpened << AFilePath;
        return 42;
    }
    int OpenFileWith(const QString &) override { return 31; }
    QStringList Opened()
    {
        // Returns a copy made under the lock, so the caller can compare it while files are still
        // being opened.
        std::lock_guard guard(FLock);
        return FOpened;
    }

private:
    std::mutex FLock;
    QStringList FOpened;
};

/// A private temporary root ($XDG_RUNTIME_DIR), a manual clock, a recording launcher and a question
/// routine that answers from a script and records what it was asked.
class TempFileManagerTest : public test::ThreadTest
{
protected:
    void SetUp() override
    {
        ThreadTest::SetUp();
        FSavedRuntime = qgetenv("XDG_RUNTIME_DIR");
        // Has to be set before a test makes its manager, because the manager places its root below
        // this folder.
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(FScratch.Path()));
        FPreviousLauncher = SetShellLauncher(FLauncher);
    }
    void TearDown() override
    {
        SetShellLauncher(FPreviousLauncher);
        qputenv("XDG_RUNTIME_DIR", FSavedRuntime);
        ThreadTest::TearDown();
    }

    // Has no slash at the end, whereas CurrentTempRoot and CurrentTempFolder return one;
    // comparisons have to add it.
    QString Root() const { return FScratch.Path(QStringLiteral("Brindlecove")); }

    /// A manager whose questions are answered with AAnswer (or the next of FAnswers when set).
    std::unique_ptr<TTempFileManager> MakeManager(int AAnswer = mrYes)
    {
        // The manager keeps to the fixture's clock, which outlives the managers that tests hold as
        // locals.
        auto manager = std::make_unique<TTempFileManager>(&FClock);
        manager->SetAskUploadProc([this, AAnswer](const QString &AQuestion) {
            FQuestions << AQuestion;
            // Runs after the question is recorded and before it is answered, so a test can act as
            // if the question were still on screen.
            if (FDuringQuestion)
                FDuringQuestion();
            // Captured by value: this manager gives the same answer to each question.
            return AAnswer;
        });
        return manager;
    }

    /// Opens a new session file for entity AEntityID with tracking; uploads are recorded.
    QString OpenTracked(TTempFileManager &AManager, qint64 AEntityID)
    {
        const QString path = AManager.GetTempFileName(QStringLiteral(".pdf"));
        AManager.OpenFileWithTracking(path, AEntityID, [this](const QString &AFilePath, qint64 AID) {
            // Joins path and entity into one string, such as "<path> #7", so a single comparison
            // checks both.
            FUploads << AFilePath + QStringLiteral(" #") + QString::number(AID);
        });
        return path;
    }

    static void ChangeInAnotherProcess(const QString &APath)
    {
        QProcess shell;
        // The path is passed as $1, with "sh" filling $0, so it needs no quoting inside the
        // script. The append makes the file grow by seven bytes each time.
        shell.start(QStringLiteral("/bin/sh"),
            {QStringLiteral("-c"), QStringLiteral("printf changed >> \"$1\""), QStringLiteral("sh"), APath});
        // Waits for the shell to end, so the change is complete on return. A failed ASSERT leaves
        // just this helper, not the calling test.
        ASSERT_TRUE(shell.waitForFinished(10000));
        ASSERT_EQ(shell.exitCode(), 0);
    }

    ScratchFolder FScratch;
    TStdManualClock FClock;
    std::shared_ptr<TRecordingLauncher> FLauncher = std::make_shared<TRecordingLauncher>();
    QStringList FQuestions;
    QStringList FUploads;
    // Empty unless a test sets it, in which case it runs during each question.
    std::function<void()> FDuringQuestion;

private:
    QByteArray FSavedRuntime;
    std::shared_ptr<TShellLauncher> FPreviousLauncher;
};

TEST_F(TempFileManagerTest, SessionFoldersAndNames)
{
    auto first = MakeManager();
    first->Init();
    EXPECT_EQ(first->CurrentTempRoot(), Root() + u'/');
    EXPECT_EQ(first->CurrentTempFolder(), Root() + QStringLiteral("/0001/"));
    struct stat st {
    };
    // The root must be open to its owner alone; the mask 0777 drops the file type bits before the
    // comparison.
    ASSERT_EQ(::stat(QFile::encodeName(Root()).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    auto second = MakeManager();
    // This manager was never initialised, so the call does that first. Init takes 0002, as 0001
    // belongs to the first manager, and the call itself then makes 0003.
    EXPECT_EQ(second->GetTempSubFolder(), Root() + QStringLiteral("/0003"))
        << "Init took 0002, the second folder of that session 0003";

    // Each name is created when handed out, so the next call gets the next number.
    const QString folder = first->CurrentTempFolder();
    EXPECT_EQ(first->GetTempFileName(QStringLiteral(".pdf")), folder + QStringLiteral("tmp00001.pdf"));
    EXPECT_EQ(first->GetTempFileName(QStringLiteral(".pdf")), folder + QStringLiteral("tmp00002.pdf"));
    // Names without an extension use up numbers too. These seven calls take 3 to 9, so the next
    // name is the tenth.
    for (int i = 3; i < 10; ++i)
        first->GetTempFileName(QString());
    const QString tenth = first->GetTempFileName(QStringLiteral(".pdf"));
    // Numbers go on with letters after 9, so ten is written 0000A.
    EXPECT_EQ(tenth, folder + QStringLiteral("tmp0000A.pdf"));
    EXPECT_TRUE(QFileInfo(tenth).isFile());
    EXPECT_EQ(QFileInfo(tenth).size(), 0);

    // An extension with path separators could lead out of the session folder, so it is refused
    // with an exception instead of being cleaned up.
    EXPECT_EQ(MessageOf([&] { first->GetTempFileName(QStringLiteral("/../../escape")); }),
        QStringLiteral("Invalid temporary file extension: /../../escape"));
}

TEST_F(TempFileManagerTest, TwoThreadsNeverGetTheSameName)
{
    // Init is not called here, so the two threads may also meet in the initialisation that the
    // first name sets off.
    auto manager = MakeManager();
    QStringList names[2];
    std::thread threads[2];
    for (int t = 0; t < 2; ++t)
        threads[t] = std::thread([&, t] {
            // Each thread appends to its own list, so the lists need no lock; they are read after
            // both joins.
            for (int i = 0; i < 300; ++i)
                names[t] << manager->GetTempFileName(QStringLiteral(".txt"));
        });
    for (auto &thread : threads)
        thread.join();
    QSet<QString> unique;
    for (const QStringList &list : names)
        for (const QString &name : list)
            unique.insert(name);
    // Two threads with 300 names each give 600. A name handed out twice would collapse in the set
    // and lower the count.
    EXPECT_EQ(unique.size(), 600);
}

TEST_F(TempFileManagerTest, DoneRemovesTheSessionAndLeftoversButSparesARunningInstance)
{
    auto running = MakeManager();
    running->Init();
    // Asking for a name puts a file in the running session's folder, whose survival is checked
    // after the other manager's Done.
    const QString runningFile = running->GetTempFileName(QStringLiteral(".doc"));

    // Leftovers of sessions that ended without Done: one with its lock file, one without.
    FScratch.Write(QStringLiteral("Brindlecove/0009/tmp00001.pdf"));
    FScratch.Write(QStringLiteral("Brindlecove/0009/.lock"), QByteArray());
    FScratch.Write(QStringLiteral("Brindlecove/000B/tmp00004.xls"));

    auto ending = MakeManager();
    // The name brings the session into being, and path() strips the file name to leave the session
    // folder.
    const QString folder = QFileInfo(ending->GetTempFileName(QStringLiteral(".pdf"))).path();
    const QString registered = FScratch.Write(QStringLiteral("Brindlecove/outside.txt"));
    // Lies in the root but outside the session folder, so it goes away because it was registered
    // and not along with the folder.
    ending->RegisterTempFile(registered);
    // Never existed: Done has to get past a registered file that is already gone.
    ending->RegisterTempFile(QStringLiteral("/nowhere/never.txt"));
    ending->Done();

    EXPECT_FALSE(QFileInfo::exists(folder));
    EXPECT_FALSE(QFileInfo::exists(registered));
    EXPECT_FALSE(QFileInfo::exists(Root() + QStringLiteral("/0009")));
    EXPECT_FALSE(QFileInfo::exists(Root() + QStringLiteral("/000B")));
    EXPECT_TRUE(QFileInfo::exists(runningFile)) << "a running instance's folder is locked and spared";

    // Once its own session ends, the folder that was spared is removed as well.
    running->Done();
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(runningFile).path()));
}

TEST_F(TempFileManagerTest, RootThatCannotBeMadeLeavesTheManagerInTheUserTempFolder)
{
    // A plain file takes the place of the root folder, so the folder cannot be created.
    FScratch.Write(QStringLiteral("Brindlecove"), "not a folder");
    auto manager = MakeManager();
    const QString name = manager->GetTempFileName(QStringLiteral(".txt"));
    // The fallback has no numbered session folder: files land directly in the user's temporary
    // folder.
    EXPECT_EQ(manager->CurrentTempFolder(), FScratch.Path() + u'/');
    EXPECT_EQ(name, FScratch.Path(QStringLiteral("tmp00001.txt")));
    manager->Done();
    EXPECT_FALSE(QFileInfo::exists(name));
    // The current folder is now one the manager did not make, so Done may delete its own file
    // there but not the folder.
    EXPECT_TRUE(QFileInfo::exists(FScratch.Path()));
}

// A runtime folder others may write to, itself or behind a link, is passed over for the cache folder;
// a cache folder others may write to for a new private folder. Nothing lands in the shared folders.
TEST_F(TempFileManagerTest, FoldersOthersMayWriteToAreNeverUsed)
{
    const QByteArray savedCache = qgetenv("XDG_CACHE_HOME");
    const QByteArray savedTmp = qgetenv("TMPDIR");
    const QString shared = FScratch.MakeFolder(QStringLiteral("shared"));
    // Set with chmod because the umask does not limit it, as it would the mode of a newly made
    // folder.
    ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), 0777), 0);
    // A folder planted where the root would go, in case the shared folder were used.
    const QString planted = FScratch.MakeFolder(QStringLiteral("shared/Brindlecove"));
    const QString link = FScratch.Path(QStringLiteral("link"));
    ASSERT_TRUE(QFile::link(shared, link));
    const QString cache = FScratch.MakeFolder(QStringLiteral("cache"));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(cache));
    qputenv("TMPDIR", QFile::encodeName(FScratch.MakeFolder(QStringLiteral("tmp"))));

    // Covers a shared folder named directly, the same folder behind a link, and the system's own
    // shared one. In each case the cache folder must be chosen.
    for (const QString &runtime : {shared, link, QStringLiteral("/tmp")}) {
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
        EXPECT_EQ(TTempFileManager::GetUserTempFolder(), cache) << runtime.toStdString();
        auto manager = MakeManager();
        const QString name = manager->GetTempFileName(QStringLiteral(".pdf"));
        EXPECT_TRUE(name.startsWith(cache + QStringLiteral("/Brindlecove/"))) << name.toStdString();
        manager->Done();
    }

    // With both the runtime and the cache folder shared, just a new folder below TMPDIR is left.
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(shared));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(shared));
    const QString made = TTempFileManager::GetUserTempFolder();
    EXPECT_TRUE(made.startsWith(FScratch.Path(QStringLiteral("tmp/Brindlecove-")))) << made.toStdString();
    struct stat st {
    };
    ASSERT_EQ(::stat(QFile::encodeName(made).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_TRUE(QDir(planted).isEmpty());
    // The planted folder must be the sole entry. Hidden entries are listed too, so a stray dot
    // file such as .lock would show up.
    EXPECT_EQ(QDir(shared).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
        QStringList {QStringLiteral("Brindlecove")});
    qputenv("XDG_CACHE_HOME", savedCache);
    qputenv("TMPDIR", savedTmp);
}

TEST_F(TempFileManagerTest, ChangeWithinTheFirstSecondAfterOpeningIsIgnored)
{
    auto manager = MakeManager();
    const QString path = OpenTracked(*manager, 7);
    const QString name = QFileInfo(path).fileName();
    EXPECT_EQ(FLauncher->Opened(), QStringList {path});

    // The file is 500 ms old at the first mark, which is ignored. The next advance makes it 2000
    // ms, and the same call then counts.
    FClock.Advance(500);
    manager->MarkFileModified(name);
    EXPECT_FALSE(manager->CheckModifiedFiles(false));
    FClock.Advance(1500);
    manager->MarkFileModified(name);
    EXPECT_TRUE(manager->CheckModifiedFiles(false));
    EXPECT_EQ(manager->TrackedFileCount(), 1);
}

TEST_F(TempFileManagerTest, FileChangedByAnotherProcessIsOfferedOncePerChange)
{
    auto manager = MakeManager(mrYes);
    // This is 4294967301. Cut to 32 bits it would become 5, and the upload text below would not
    // match.
    const qint64 entity = (qint64(1) << 32) + 5; // beyond 32 bits
    const QString path = OpenTracked(*manager, entity);
    ASSERT_TRUE(manager->IsTracking());
    // The manual clock does not follow real time, so it is moved past the first second by hand;
    // otherwise the change would be ignored.
    FClock.Advance(2000);

    ChangeInAnotherProcess(path);
    // No test code marks the file here: the change has to be noticed by the manager's own
    // watching, while the wait keeps serving it.
    ASSERT_TRUE(test::WaitServing([&] { return FUploads.size() == 1; }));
    EXPECT_EQ(FUploads.first(), path + QStringLiteral(" #4294967301"));
    ASSERT_EQ(FQuestions.size(), 1);
    EXPECT_EQ(FQuestions.first(),
        QStringLiteral("The following file has been modified outside of Brindlecove:\r") + path
            + QStringLiteral("\rWould you like to update it in the Brindlecove?"));

    // Nothing more is offered without a further change; the notifier looks once a second.
    EXPECT_FALSE(test::WaitServing([&] { return FQuestions.size() > 1; }, 2500));
    ChangeInAnotherProcess(path);
    ASSERT_TRUE(test::WaitServing([&] { return FUploads.size() == 2; }));
    EXPECT_EQ(FQuestions.size(), 2);
    manager->Done();
}

TEST_F(TempFileManagerTest, AnswersNoAndCancel)
{
    const struct {
        int Answer;
    } cases[] = {{mrNo}, {mrCancel}};
    for (const auto &c : cases) {
        FQuestions.clear();
        auto manager = MakeManager(c.Answer);
        const QString name = QFileInfo(OpenTracked(*manager, 3)).fileName();
        FClock.Advance(2000);
        manager->MarkFileModified(name);
        // True because a change was pending, even though neither answer uploads it.
        EXPECT_TRUE(manager->CheckModifiedFiles(true));
        EXPECT_EQ(FQuestions.size(), 1);
        // After No the change is forgotten; after Cancel the file is set aside: still marked, but
        // neither offered again nor counted, even after a further change.
        manager->MarkFileModified(name);
        // After No the second mark is a new change: the result is true and the questions reach 2.
        // After Cancel the result is false and they stay at 1.
        EXPECT_EQ(manager->CheckModifiedFiles(true), c.Answer == mrNo) << c.Answer;
        EXPECT_EQ(FQuestions.size(), c.Answer == mrNo ? 2 : 1) << c.Answer;
        EXPECT_TRUE(FUploads.isEmpty());
        if (c.Answer == mrCancel) {
            // A file set aside no longer counts as tracked, although the manager has not been told
            // to drop it.
            EXPECT_EQ(manager->TrackedFileCount(), 0);
        }
        manager->Done();
    }
}

TEST_F(TempFileManagerTest, ChangeDuringTheQuestionIsOfferedAgain)
{
    auto manager = MakeManager(mrYes);
    const QString name = QFileInfo(OpenTracked(*manager, 9)).fileName();
    FClock.Advance(2000);
    manager->MarkFileModified(name);
    bool first = true;
    FDuringQuestion = [&] {
        // The exchange lets just the first question add a mark. Without it each question would
        // leave a new change behind and the last check could not be false.
        if (std::exchange(first, false))
            manager->MarkFileModified(name); // the watcher goes on while the question is shown
    };
    EXPECT_TRUE(manager->CheckModifiedFiles(true));
    EXPECT_EQ(FUploads.size(), 1);
    // The mark made during the question must survive the upload that answers it; clearing it
    // afterwards would lose the later change.
    EXPECT_TRUE(manager->CheckModifiedFiles(false));
    manager->CheckModifiedFiles(true);
    EXPECT_EQ(FUploads.size(), 2);
    EXPECT_FALSE(manager->CheckModifiedFiles(false));
}

TEST_F(TempFileManagerTest, FailedUploadIsOfferedAgain)
{
    auto manager = MakeManager(mrYes);
    const QString path = manager->GetTempFileName(QStringLiteral(".pdf"));
    int attempts = 0;
    // Fails on the first attempt alone, so the second offer can succeed.
    manager->OpenFileWithTracking(path, 11, [&](const QString &, qint64) {
        if (++attempts == 1)
            throw Exception(QStringLiteral("Connection lost"));
    });
    FClock.Advance(2000);
    manager->MarkFileModified(QFileInfo(path).fileName());
    // The upload's exception passes through CheckModifiedFiles to the caller, and the change stays
    // pending for the next check.
    EXPECT_EQ(MessageOf([&] { manager->CheckModifiedFiles(true); }), QStringLiteral("Connection lost"));
    EXPECT_TRUE(manager->CheckModifiedFiles(false));
    manager->CheckModifiedFiles(true);
    EXPECT_EQ(attempts, 2);
    EXPECT_FALSE(manager->CheckModifiedFiles(false));
}

TEST_F(TempFileManagerTest, FilesOutsideTheSessionFolderOrWithoutEntityAreNotTracked)
{
    auto manager = MakeManager();
    const QString outside = FScratch.Write(QStringLiteral("elsewhere/report.pdf"));
    const QString inside = manager->GetTempFileName(QStringLiteral(".pdf"));
    // Each call breaks one condition: this file has an entity but lies outside the session folder,
    // the next lies inside but has entity 0. Both are still opened.
    manager->OpenFileWithTracking(outside, 1, [](const QString &, qint64) {});
    manager->OpenFileWithTracking(inside, 0, [](const QString &, qint64) {});
    EXPECT_EQ(FLauncher->Opened(), (QStringList {outside, inside}));
    FClock.Advance(2000);
    // Marking goes by bare file name, and a name that is not tracked is ignored without an error.
    manager->MarkFileModified(QStringLiteral("report.pdf"));
    manager->MarkFileModified(QFileInfo(inside).fileName());
    EXPECT_FALSE(manager->CheckModifiedFiles(false));
    EXPECT_EQ(manager->TrackedFileCount(), 0);
}

} // namespace
} // namespace bcv
