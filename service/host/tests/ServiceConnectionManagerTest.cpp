/*
 * Tests the connection manager from its settings file to the report mail, without a database or a
 * mail server. The fixture builds a temporary folder with ini files, makes it the current folder
 * and hands the manager two callbacks: one creates fake connections, the other stores mails
 * instead of sending them. The fakes write each call they get into one shared list, so a test can
 * compare the exact order of calls over all connections. The manual clock is never moved, so the
 * expected log stamps are constant.
 */
#include "service/host/ServiceConnectionManager.h"
#include "service/jobs/ScheduledEvent.h"

#include "foundation/core/Exception.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace bcv;

namespace {

const QTimeZone Berlin("Europe/Berlin");

struct TCall {
    QString Name;
    QString What;
};

class FakeConnection : public IServiceConnection
{
public:
    // The name is the file name without its last extension, so dbs/a.ini shows up as "a" in the
    // call list.
    FakeConnection(TServiceConnectionManager &AManager, const QString &APath, std::vector<TCall> &ACalls)
        : FManager(AManager), FName(QFileInfo(APath).completeBaseName()), FCalls(ACalls)
    { }
    // Destruction is recorded too, so the call list must outlive the manager; as a fixture member
    // it does, because the tests hold the manager in a local variable.
    ~FakeConnection() override { FCalls.push_back({FName, QStringLiteral("free")}); }
    QString ConnectionName() const override { return FName; }
    TServiceConnectionState State() const override { return FState; }
    void UpdateState(TServiceConnectionState AState) override { FState = AState; }
    void Start() override { FCalls.push_back({FName, QStringLiteral("start")}); }
    void Run(std::vector<TServiceConnectionJob *> &) override
    {
        FCalls.push_back({FName, QStringLiteral("run")});
        // Only the file broken.ini leads here. The error is reported from inside the batch, which
        // lets the test check that the mail follows once the batch is done.
        if (FName == QStringLiteral("broken"))
            FManager.ReportCriticalError(FName + QStringLiteral(" >> Failed to establish connection."));
    }
    void Reload() override { FCalls.push_back({FName, QStringLiteral("reload")}); }
    void Finish() override { FCalls.push_back({FName, QStringLiteral("finish")}); }
    void Abort() override { FCalls.push_back({FName, QStringLiteral("abort")}); }

private:
    TServiceConnectionManager &FManager;
    QString FName;
    TServiceConnectionState FState = scsReady;
    std::vector<TCall> &FCalls;
};

void WriteFile(const QString &APath, const QByteArray &AText)
{
    QFile file(APath);
    // A failed ASSERT leaves only this helper, not the calling test, which goes on with the file
    // missing. The file is flushed and closed when it goes out of scope.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(AText);
}

QString Calls(const std::vector<TCall> &ACalls)
{
    // Gives one line to compare, such as "a:start a:run", so a wrong order shows up as well as a
    // missing call.
    QStringList out;
    for (const TCall &c : ACalls)
        out << c.Name + QLatin1Char(':') + c.What;
    return out.join(QLatin1Char(' '));
}

struct Sent {
    QString Recipients, Subject, Html;
};

class ServiceConnectionManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(FDir.isValid());
        QDir(FDir.path()).mkdir(QStringLiteral("dbs"));
        for (const char *name : {"a.ini", "b.ini", "notes.txt"})
            WriteFile(FDir.filePath(QStringLiteral("dbs/") + QLatin1String(name)), "[Database]\n");
        FOldCurrent = QDir::currentPath();
        QDir::setCurrent(FDir.path());
    }
    void TearDown() override { QDir::setCurrent(FOldCurrent); }
    std::unique_ptr<TServiceConnectionManager> Make()
    {
        // Both callbacks capture the fixture and the manager gets a pointer to FClock, so the
        // manager must not outlive the fixture. The settings are not loaded here; each test calls
        // LoadSettings itself.
        return std::make_unique<TServiceConnectionManager>(
            Ini(), false,
            [this](TServiceConnectionManager &AManager, const QString &APath) {
                return std::make_unique<FakeConnection>(AManager, APath, FCalls);
            },
            [this](const TSQL_FrameWorkEmailAccountSettings &, const QString &ARecipients, const QString &ASubject,
                const QString &AHtml) {
                FSent.push_back({ARecipients, ASubject, AHtml});
            },
            &FClock);
    }
    QString Ini() const { return FDir.filePath(QStringLiteral("service.ini")); }
    void WriteIni(const QByteArray &AConnections)
    {
        WriteFile(Ini(),
            "[Email]\nEmail=service@example.org\nServer=smtp.example.org\nRecipients=admin@example.org\n"
            "[Connections]\n"
                + AConnections);
        // Rights for the owner alone are set at every write; a test that wants the warning about a
        // file readable by others must widen them after this call.
        QFile::setPermissions(Ini(), QFile::ReadOwner | QFile::WriteOwner);
    }

    QTemporaryDir FDir;
    QString FOldCurrent;
    // Set in Berlin time with Berlin as the zone, so the log shows 10:00:00 and not the UTC hour
    // 09:00:00.
    TManualScheduleClock FClock {QDateTime(QDate(2026, 3, 10), QTime(10, 0), Berlin), Berlin};
    std::vector<TCall> FCalls;
    std::vector<Sent> FSent;
};

} // namespace

TEST_F(ServiceConnectionManagerTest, MasksBareNamesDuplicatesAndDroppedFiles)
{
    // A mask, the same file again by its full path, and a bare name taken from the current folder.
    WriteFile(FDir.filePath(QStringLiteral("c.ini")), "[Database]\n");
    // Also covers blanks around an entry and an empty line: four entries, the mask counting as two
    // files, give three paths because a.ini comes twice.
    WriteIni("dbs/*.ini\n" + FDir.filePath(QStringLiteral("dbs/a.ini")).toUtf8() + "\n  c.ini  \n\n");
    auto manager = Make();
    ASSERT_TRUE(manager->LoadSettings(true));
    EXPECT_EQ(manager->ConnectionPaths(),
        QStringList({FDir.filePath(QStringLiteral("dbs/a.ini")), FDir.filePath(QStringLiteral("dbs/b.ini")),
            FDir.filePath(QStringLiteral("c.ini"))}));
    std::vector<TServiceConnectionJob *> scheduled;
    ASSERT_TRUE(manager->ProcessConnections(scheduled));
    // Each connection is started and run before the next one is started, in the order of the
    // paths.
    EXPECT_EQ(Calls(FCalls), QStringLiteral("a:start a:run b:start b:run c:start c:run"));
    FCalls.clear();

    // b.ini leaves the list: finished and freed at the next batch; the others reload.
    QFile::remove(FDir.filePath(QStringLiteral("dbs/b.ini")));
    ASSERT_TRUE(manager->LoadSettings(true));
    // Read before the next ProcessConnections, so LoadSettings itself must have finished and freed
    // b.
    EXPECT_EQ(Calls(FCalls), QStringLiteral("b:finish b:free"));
    FCalls.clear();
    ASSERT_TRUE(manager->ProcessConnections(scheduled));
    // The connections that stayed were started in the first batch, so they get a reload in place
    // of a second start.
    EXPECT_EQ(Calls(FCalls), QStringLiteral("a:reload a:run c:reload c:run"));
    FCalls.clear();
    manager.reset();
    // The destructor works in phases and backwards through the list: all are aborted first, then
    // all finished, then all freed.
    EXPECT_EQ(Calls(FCalls), QStringLiteral("c:abort a:abort c:finish a:finish c:free a:free"));

    QFile log(FDir.filePath(QStringLiteral("service.log")));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(log.readAll());
    EXPECT_TRUE(text.contains(QStringLiteral("2026-03-10 10:00:00 >> Loaded a total of 3 database connections, 3 "
                                             "added, 0 deleted\n")));
    // The counts compare with the load before: 3 connections less the removed b.ini leave 2, with
    // none added.
    EXPECT_TRUE(text.contains(QStringLiteral("Loaded a total of 2 database connections, 0 added, 1 deleted\n")));
    EXPECT_TRUE(text.contains(QStringLiteral(" >> Started  TServiceConnectionManager.AbortAndFinishConnections\n")));
}

TEST_F(ServiceConnectionManagerTest, SettingsErrorsAndTheCriticalReportAfterTheBatch)
{
    auto manager = Make();
    // No settings file exists yet, so the load fails. Its error is held, and the mail checked
    // below must carry it along with the one from the batch.
    EXPECT_FALSE(manager->LoadSettings(true));
    WriteIni("dbs/broken.ini\n");
    WriteFile(FDir.filePath(QStringLiteral("dbs/broken.ini")), "");
    ASSERT_TRUE(manager->LoadSettings(true));
    std::vector<TServiceConnectionJob *> scheduled;
    // A critical error of one connection does not make the batch itself fail.
    ASSERT_TRUE(manager->ProcessConnections(scheduled));
    // Exactly one mail: the settings error and the connection error share a report. Its recipient
    // can only come from the second load, as there was no file at the first.
    ASSERT_EQ(FSent.size(), 1u);
    EXPECT_EQ(FSent[0].Recipients, QStringLiteral("admin@example.org"));
    EXPECT_TRUE(FSent[0].Subject.endsWith(QStringLiteral(" >> Critical errors report")))
        << FSent[0].Subject.toStdString();
    EXPECT_TRUE(FSent[0].Html.contains(QStringLiteral("An error occurred while reading settings: Global settings file "
                                                      "not found: ")
        + Ini()));
    EXPECT_TRUE(FSent[0].Html.contains(QStringLiteral("<td>broken >> Failed to establish connection.</td>")));
    EXPECT_TRUE(FSent[0].Html.startsWith(QStringLiteral("<html>")));

    // A section without entries, and a settings file that others can read.
    WriteIni("");
    // Must follow WriteIni, which sets the rights back to the owner alone.
    QFile::setPermissions(Ini(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther);
    // An empty section is logged as an error, yet the load still succeeds.
    ASSERT_TRUE(manager->LoadSettings(true));
    QFile errors(FDir.filePath(QStringLiteral("service.error.log")));
    ASSERT_TRUE(errors.open(QIODevice::ReadOnly));
    // The comparison with the end of the file also demands that no other error was logged after
    // this one.
    EXPECT_TRUE(errors.readAll().endsWith(
        "2026-03-10 10:00:00 >> [Connections] section is empty - must contain ini file pathes (and/or * masked search "
        "path)\n"));
    QFile log(FDir.filePath(QStringLiteral("service.log")));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(log.readAll().contains("can be read by every user of this computer"));
}
