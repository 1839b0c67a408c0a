// The built program itself: the release-information mode, the refusal without a display, and a first
// run on a database without users that creates the administrator from the environment, logs in and
// closes with exit code 0 on the system's termination request.
#include "AppTestSupport.h"
#include "foundation/files/StdVersionInfo.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/stat.h>

using namespace bcv;
using namespace bcv::test;

namespace {

/// A folder with a copy of the program (its release file and ini belong beside it) and the user's
/// own configuration, data and runtime folders.
struct TProgramFolder {
    // QTemporaryDir deletes the folder with everything in it when the object goes. The tests
    // declare this struct before their QProcess, so the process object is destroyed first, and its
    // destructor ends a program that still runs before the files vanish under it.
    QTemporaryDir Dir;
    QString Program;

    // The folders come first because QFile::copy does not create missing ones. A constructor
    // cannot use the ASSERT macros, so a failed copy is reported by EXPECT and the test goes on
    // until starting the program fails.
    TProgramFolder()
    {
        Program = Dir.filePath(QStringLiteral("bin/Brindlecove"));
        QDir().mkpath(Dir.filePath(QStringLiteral("bin")));
        QDir().mkpath(Dir.filePath(QStringLiteral("run")));
        // The runtime folder has to be accessible to its owner alone, a mode Qt checks; mkpath by
        // itself would leave the mode to the umask.
        QFile::setPermissions(Dir.filePath(QStringLiteral("run")),
            QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        EXPECT_TRUE(QFile::copy(QStringLiteral(BCV_PROGRAM), Program));
        EXPECT_TRUE(QFile::copy(QStringLiteral(BCV_SKINS_FILE), Dir.filePath(QStringLiteral("bin/Brindlecove.skins"))));
    }
    QString Path(const char *ARelative) const { return Dir.filePath(QLatin1String(ARelative)); }

    /// The environment of a desktop session of the test's own; no display unless asked.
    QProcessEnvironment Environment(bool AOffscreen) const
    {
        // The inherited environment is kept as the base, so library paths and the like still reach
        // the program.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Values set on the machine that runs the tests must not decide the result: an inherited
        // DISPLAY, for instance, would give the refusal test a display.
        for (const char *name :
            {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY", "BCV_ADMIN_LOGIN", "BCV_ADMIN_PASSWORD"})
            env.remove(QLatin1String(name));
        // The offscreen platform plugin lets a GUI program run its windows without any display
        // server.
        if (AOffscreen)
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // These three redirections make the tests' checks under Path("config"), Path("data") and
        // Path("run") look at what the program itself wrote.
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), Path("config"));
        env.insert(QStringLiteral("XDG_DATA_HOME"), Path("data"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), Path("run"));
        return env;
    }
};

// Reading drains both channels, so a second call returns only what arrived in between. In a
// streamed failure message it is evaluated only when the check fails.
QString Output(QProcess &AProcess)
{
    return QString::fromLocal8Bit(AProcess.readAllStandardOutput() + AProcess.readAllStandardError());
}

} // namespace

TEST(ProgramTest, ReleaseInfoModeWritesThreeLinesAndTouchesNothingElse)
{
    TProgramFolder folder;
    QProcess program;
    program.setProcessEnvironment(folder.Environment(false));
    program.start(folder.Program, {QStringLiteral("/ReleaseInfo=1")});
    // waitForFinished returns false on a timeout and also when the program could not be started,
    // so this covers both.
    ASSERT_TRUE(program.waitForFinished(60000));
    EXPECT_EQ(program.exitCode(), 0) << Output(program).toStdString();
    // The whole standard output is compared, so one extra line fails the test. The text is still
    // unread here because the message above is built only on a wrong exit code.
    EXPECT_EQ(QString::fromLocal8Bit(program.readAllStandardOutput()),
        QStringLiteral("Wrote settings to file: ") + folder.Path("bin") + QLatin1Char('\n'));
    QFile file(folder.Path("bin/BrindlecoveReleaseInfo.txt"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Without SkipEmptyParts a closing line break would add an empty fourth entry. The size check
    // below is an ASSERT because the lines are indexed afterwards.
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3) << lines.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^Build=\\d+\\.\\d+\\.\\d+\\.\\d+$")).match(lines[0]).hasMatch());
    EXPECT_EQ(lines[1], QStringLiteral("Database=205"));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^Timestamp=\\d{4}-\\d{2}-\\d{2}$")).match(lines[2]).hasMatch());
    // No registry, no link registration, no instance marker.
    for (const char *path : {"config", "data", "run/Brindlecove"})
        EXPECT_FALSE(QFileInfo::exists(folder.Path(path))) << path;
}

TEST(ProgramTest, WithoutADisplayTheProgramSaysSoAndFails)
{
    TProgramFolder folder;
    QProcess program;
    program.setProcessEnvironment(folder.Environment(false));
    program.start(folder.Program, {});
    ASSERT_TRUE(program.waitForFinished(60000));
    // Qt aborts the process when it finds no usable platform plugin, so a regular exit code 2
    // together with the message shows that the program ended in its own way.
    EXPECT_EQ(program.exitCode(), 2);
    EXPECT_TRUE(
        QString::fromLocal8Bit(program.readAllStandardError()).contains(QLatin1String("needs a graphical display")));
    EXPECT_FALSE(QFileInfo::exists(folder.Path("config")));
}

TEST(ProgramTest, TheLinkSchemeIsWrittenOnlyWhenMissingOrPointingElsewhere)
{
    QTemporaryDir dir;
    const TLinkSchemeFolders folders {
        dir.filePath(QStringLiteral("applications")), dir.filePath(QStringLiteral("config"))};
    const QString desktop = folders.ApplicationsFolder + QStringLiteral("/brindlecove-bcx.desktop");
    const QString list = folders.ConfigFolder + QStringLiteral("/mimeapps.list");
    // Equal content cannot tell an untouched file from one replaced by the same text, but a
    // replacement through a rename brings a new inode number. 0 stands for a file that stat cannot
    // find.
    const auto inode = [](const QString &AFile) {
        struct stat info = {};
        return ::stat(QFile::encodeName(AFile).constData(), &info) == 0 ? info.st_ino : ino_t(0);
    };
    ASSERT_TRUE(RegisterLinkScheme(QStringLiteral("/opt/a/Brindlecove"), folders));
    const ino_t desktopInode = inode(desktop), listInode = inode(list);
    // Same program path as before, so both files must keep their inode.
    ASSERT_TRUE(RegisterLinkScheme(QStringLiteral("/opt/a/Brindlecove"), folders));
    EXPECT_EQ(inode(desktop), desktopInode);
    EXPECT_EQ(inode(list), listInode);
    // The desktop file still names /opt/a, so this call has to write it anew with /opt/b.
    ASSERT_TRUE(RegisterLinkScheme(QStringLiteral("/opt/b/Brindlecove"), folders));
    QFile file(desktop);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().contains("/opt/b/Brindlecove"));
}

// GoogleTest does not allow TEST and TEST_F in one suite, so the test that needs a database gets a
// suite of its own.
class ProgramDbTest : public ShellDatabase
{
};

TEST_F(ProgramDbTest, AFirstRunCreatesTheAdministratorFromTheEnvironmentLogsInAndEndsWithExitCode0)
{
    CreateDatabase(205);
    TProgramFolder folder;
    // The configuration folder starts out empty, so the ini beside the program is what leads it to
    // the test database; it must be there before the start.
    Profile().SaveToIniFile(folder.Path("bin/Brindlecove.ini"), false);
    QProcessEnvironment env = folder.Environment(true);
    env.insert(QStringLiteral("BCV_ADMIN_LOGIN"), QStringLiteral("office.admin"));
    env.insert(QStringLiteral("BCV_ADMIN_PASSWORD"), QStringLiteral("Start1234"));
    QProcess program;
    program.setProcessEnvironment(env);
    program.start(folder.Program, {});
    ASSERT_TRUE(program.waitForStarted(30000));

    // The log-in's audit row says that the main window is connected and logged in.
    const bool loggedIn = WaitUntil(
        [&] {
            return program.state() != QProcess::Running
                || QueryColumn(QStringLiteral("SELECT ACTION_ID FROM TT_ACTIONS WHERE ACTION_TYPE = 212")).size() == 1;
        },
        120000);
    const bool running = program.state() == QProcess::Running;
    if (!loggedIn || !running) {
        // FAIL leaves the test at once, so the program is ended first; waiting for it also
        // collects the rest of its output for the message.
        program.kill();
        program.waitForFinished(30000);
        FAIL() << "the program did not reach the logged-in main window: " << Output(program).toStdString();
    }
    ::kill(program.processId(), SIGTERM);
    ASSERT_TRUE(program.waitForFinished(60000));
    // A process that SIGTERM simply kills counts as CrashExit, so NormalExit proves that the
    // program handled the signal. The exit code has a meaning only in that case.
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0) << Output(program).toStdString();

    // CONCAT_WS folds three columns into the single one that is compared: login office.admin, role
    // mask 5, active 1. The one-element list also proves that no second user was created.
    EXPECT_EQ(
        QueryColumn(QStringLiteral("SELECT CONCAT_WS('|', USER_LOGIN, USER_ROLE_MASK, USER_ACTIVE) FROM TT_USERS")),
        QStringList {QStringLiteral("office.admin|5|1")});
    // The log-off was recorded before the program ended.
    EXPECT_EQ(QueryColumn(QStringLiteral("SELECT COUNT(*) FROM TT_ACTIONS WHERE ACTION_TYPE = 213")),
        QStringList {QStringLiteral("1")});
    // The ini's connection became the stored default; the link handler was registered.
    EXPECT_TRUE(QFileInfo::exists(folder.Path("config/mimeapps.list")));
    // XDG_DATA_HOME points to the data folder, so the user's applications folder is
    // data/applications here.
    EXPECT_TRUE(QFileInfo::exists(folder.Path("data/applications/brindlecove-bcx.desktop")));
    EXPECT_TRUE(QDir(folder.Path("config/Brindlecove")).exists());
}
