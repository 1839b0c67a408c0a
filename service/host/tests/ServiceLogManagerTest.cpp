/*
 * Tests the log writer and the error collector against exact text, each with a manual clock. The
 * log test compares whole files byte by byte, including the stamp, the encoding and the file mode.
 * The error tests move the clock to check when a report is due and how its headings change after
 * an earlier report.
 */
#include "service/host/ServiceLogManager.h"
#include "service/host/ServiceErrorManager.h"
#include "service/jobs/ScheduledEvent.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace bcv;

namespace {

// Berlin is one hour ahead of UTC on the March dates used here, so a stamp written in UTC would
// fail the comparisons.
const QTimeZone Berlin("Europe/Berlin");

QDateTime Local(int AHour, int AMinute, int ASecond, int ADay = 10)
{
    return QDateTime(QDate(2026, 3, ADay), QTime(AHour, AMinute, ASecond), Berlin);
}

QByteArray ReadAll(const QString &APath)
{
    QFile file(APath);
    // The marker tells a file that cannot be opened from an empty one when a comparison fails.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

} // namespace

TEST(ServiceLogManager, WritesExactLinesToLogAndErrorLog)
{
    QTemporaryDir dir;
    const QString settings = dir.filePath(QStringLiteral("service.ini"));
    const QString logPath = TServiceLogManager::LogPathOf(settings);
    const QString errorPath = TServiceLogManager::ErrorPathOf(settings);
    EXPECT_EQ(logPath, dir.filePath(QStringLiteral("service.log")));
    EXPECT_EQ(errorPath, dir.filePath(QStringLiteral("service.error.log")));

    TManualScheduleClock clock(Local(9, 5, 7), Berlin);
    TServiceLogManager log(&clock);
    log.Init(false, logPath, errorPath);
    // The first LogOut creates the file, so the mask must be set before it. 022 takes nothing from
    // 0640, whereas a user's mask of 077 would leave 0600. The mask belongs to the whole process
    // and is put back at once.
    const mode_t oldMask = ::umask(022);
    log.LogOut(QStringLiteral("Service started."), false);
    ::umask(oldMask);
    // 61 seconds change both minute and second: 09:05:07 becomes 09:06:08.
    clock.AdvanceSecs(61);
    log.LogOut(QStringLiteral("Büro >> WorkFlow >> Failed"), true);

    EXPECT_EQ(ReadAll(logPath),
        QByteArray("2026-03-10 09:05:07 >> Service started.\n"
                   "2026-03-10 09:06:08 >> B\xc3\xbcro >> WorkFlow >> Failed\n"));
    // The first line was no error and must be missing here, while the second stands in both files.
    EXPECT_EQ(ReadAll(errorPath), QByteArray("2026-03-10 09:06:08 >> B\xc3\xbcro >> WorkFlow >> Failed\n"));
    struct stat st {
    };
    ASSERT_EQ(::stat(QFile::encodeName(logPath).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);

    // A folder that does not exist loses the line and nothing else.
    log.Init(false, dir.filePath(QStringLiteral("gone/x.log")), QString());
    // The log path cannot be opened and the error path is empty, so even an error is written
    // nowhere and must not throw.
    EXPECT_NO_THROW(log.LogOut(QStringLiteral("lost"), true));
}

TEST(ServiceErrorManager, CriticalAndRegularErrorsInOneReport)
{
    TManualScheduleClock clock(Local(10, 0, 0), Berlin);
    TServiceErrorManager errors(&clock);
    QString subject, body;
    EXPECT_FALSE(errors.GetErrorList(subject, body));
    EXPECT_FALSE(errors.IsReadyToNotify());

    errors.AddError(QStringLiteral("A >> DB down"), true);
    // The gap gives the errors different times, 10:00:00 and 10:00:02, which shows that the time
    // is taken when an error is added and not when the report is made.
    clock.AdvanceSecs(2);
    errors.AddError(QStringLiteral("A >> one"), false);
    errors.AddError(QStringLiteral("A >> two"), false);
    // The critical error alone makes a report due, and the regular ones go out in the same mail.
    EXPECT_TRUE(errors.IsReadyToNotify());
    ASSERT_TRUE(errors.GetErrorList(subject, body));
    EXPECT_EQ(subject, QStringLiteral("Critical errors report"));
    EXPECT_EQ(body,
        QStringLiteral("<h3>The following critical errors occurred during the last batch:</h3><BR>\r\n"
                       "<table>\r\n"
                       "<tr><td width=150px>2026-03-10 10:00:00</td><td>A >> DB down</td></tr>\r\n"
                       "</table>\r\n\r\n"
                       "<h3>The following other errors occurred during the last batch:</h3><BR>\r\n"
                       "<table>\r\n"
                       "<tr><td width=150px>2026-03-10 10:00:02</td><td>A >> one</td></tr>\r\n"
                       "<tr><td width=150px>2026-03-10 10:00:02</td><td>A >> two</td></tr>\r\n"
                       "</table>\r\n\r\n"));
    EXPECT_FALSE(errors.HasErrors());
}

TEST(ServiceErrorManager, RegularErrorsAtMostDaily)
{
    TManualScheduleClock clock(Local(10, 0, 0), Berlin);
    TServiceErrorManager errors(&clock);
    QString subject, body;
    errors.AddError(QStringLiteral("first"), false);
    ASSERT_TRUE(errors.GetErrorList(subject, body));
    EXPECT_EQ(subject, QStringLiteral("Errors report"));
    // The two blanks are expected: "critical" or "other" stands between them in a report of both
    // kinds, and nothing does when there are only regular errors.
    EXPECT_TRUE(body.startsWith(QStringLiteral("<h3>The following  errors occurred during the last batch:</h3>")));

    clock.AdvanceSecs(3600);
    errors.AddError(QStringLiteral("second"), false);
    // Only an hour has passed since the first report, so "second" is held back. The next step
    // makes it 25 hours, more than the day required.
    EXPECT_FALSE(errors.IsReadyToNotify());
    clock.AdvanceSecs(24 * 3600);
    EXPECT_TRUE(errors.IsReadyToNotify());
    ASSERT_TRUE(errors.GetErrorList(subject, body));
    // From the second report on, the heading names the time of the last regular report, 10:00:00
    // local time, instead of the last batch.
    EXPECT_TRUE(body.startsWith(
        QStringLiteral("<h3>The following  errors occurred since 2026-03-10 10:00:00 server time</h3><BR>\r\n")))
        << body.toStdString();

    errors.AddError(QStringLiteral("third"), false);
    errors.ClearErrorList();
    errors.AddError(QStringLiteral("fourth"), false);
    EXPECT_TRUE(errors.IsReadyToNotify()); // cleared: as if never reported
}
