/*
 * Runs a real connection under the manager with a database that cannot be reached, and checks what
 * the failure leaves behind. The batch must end with a critical report, hand over no job for
 * scheduling and write its steps to the log without the password. Mails go to a callback, and one
 * manual clock serves both manager and scheduler.
 */
#include "service/host/ClassServiceConnection.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace bcv;

namespace {

void WriteFile(const QString &APath, const QByteArray &AText)
{
    QFile file(APath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(AText);
}

} // namespace

TEST(ServiceConnection, UnreachableDatabaseGivesTheCriticalReport)
{
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("service.ini"));
    const QString db = dir.filePath(QStringLiteral("Office.ini"));
    WriteFile(
        ini, "[Email]\nEmail=service@example.org\nRecipients=admin@example.org\n[Connections]\n" + db.toUtf8() + "\n");
    // Port 1 of the local machine normally has no listener, so the connect fails without any
    // server being set up. The workflow job is listed so that the empty job list below means
    // something.
    WriteFile(db,
        "[Database]\nDriver=1\nLogin=svc\nPassword=secret-pw\nDataSource=127.0.0.1:1\nCatalogue=office\n"
        "[Jobs]\nworkflow\nWorkflow=1\n");
    TManualScheduleClock clock(QDateTime(QDate(2026, 3, 10), QTime(10, 0)), QTimeZone::utc());
    TScheduler scheduler(&clock);
    QStringList subjects;
    QString html;
    {
        // The inner block ends the manager before the results are read. What its callbacks refer
        // to is declared outside and outlives it.
        TServiceConnectionManager manager(
            ini, false,
            [&](TServiceConnectionManager &AManager, const QString &APath) {
                return std::make_unique<TServiceConnection>(AManager, APath, scheduler);
            },
            [&](const TSQL_FrameWorkEmailAccountSettings &, const QString &, const QString &ASubject,
                const QString &AHtml) {
                // All subjects are kept, but only the body of the last mail.
                subjects << ASubject;
                html = AHtml;
            },
            &clock);
        ASSERT_TRUE(manager.LoadSettings(true));
        std::vector<TServiceConnectionJob *> scheduled;
        ASSERT_TRUE(manager.ProcessConnections(scheduled));
        // The connection never came up, so its workflow job must not be offered for the rounds
        // between batches.
        EXPECT_TRUE(scheduled.empty());
    }
    ASSERT_FALSE(subjects.isEmpty());
    EXPECT_TRUE(subjects.first().endsWith(QStringLiteral(" >> Critical errors report")));
    EXPECT_TRUE(html.contains(QStringLiteral("<td>Office >> An error occurred while connecting to the database: ")))
        << html.toStdString();

    QFile log(dir.filePath(QStringLiteral("service.log")));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QByteArray text = log.readAll();
    EXPECT_TRUE(text.contains("2026-03-10 10:00:00 >> Office >> Establishing connection...\n"));
    EXPECT_TRUE(text.contains("2026-03-10 10:00:00 >> Office >> Started connection processing\n"));
    EXPECT_FALSE(text.contains("secret-pw")); // the database password never reaches the log
}
