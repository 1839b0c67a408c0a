/*
 * Stamps each report and appends it to the log file, and errors to the error log as well. Init
 * only stores the console switch and the paths, so before it has run LogOut writes nothing.
 * AppendLine opens and closes the file for every line, so a log renamed or removed between two
 * lines is simply created again.
 */
#include "service/host/ServiceLogManager.h"

#include "service/jobs/ScheduledEvent.h"

#include <QFileInfo>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace bcv {

namespace {

void AppendLine(const QString &APath, const QByteArray &ALine)
{
    const int fd = ::open(QFile::encodeName(APath).constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0640);
    if (fd < 0)
        return;
    qsizetype done = 0;
    while (done < ALine.size()) {
        const ssize_t n = ::write(fd, ALine.constData() + done, size_t(ALine.size() - done));
        // A short write goes on from done; an error or a zero count gives up, and the file may
        // then keep a part of the line.
        if (n <= 0)
            break;
        done += n;
    }
    ::close(fd);
}

QString WithExtension(const QString &APath, const QString &AExtension)
{
    const QFileInfo info(APath);
    // The 1 is the dot: service.ini keeps 11 - 3 - 1 = 7 characters, "service".
    const QString base = info.suffix().isEmpty() ? APath : APath.left(APath.size() - info.suffix().size() - 1);
    return base + AExtension;
}

} // namespace

TServiceLogManager::TServiceLogManager(TScheduleClock *AClock) : FClock(AClock ? AClock : TScheduleClock::System()) { }

void TServiceLogManager::Init(bool AWriteLogsToConsole, const QString &ALogFilePath, const QString &AErrorFilePath)
{
    FWriteLogsToConsole = AWriteLogsToConsole;
    FLogFilePath = ALogFilePath;
    FErrorFilePath = AErrorFilePath;
}

void TServiceLogManager::LogOut(const QString &AText, bool AIsError)
{
    if (FWriteLogsToConsole) {
        // The echo carries no time stamp; the flush shows it at once even when stdout is a pipe.
        const QByteArray echo = AText.toUtf8() + '\n';
        std::fwrite(echo.constData(), 1, size_t(echo.size()), stdout);
        std::fflush(stdout);
    }
    const QString stamp = FClock->Now().toTimeZone(FClock->Zone()).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    const QByteArray line = (stamp + QStringLiteral(" >> ") + AText).toUtf8() + '\n';
    if (!FLogFilePath.isEmpty())
        AppendLine(FLogFilePath, line);
    if (AIsError && !FErrorFilePath.isEmpty())
        AppendLine(FErrorFilePath, line);
}

QString TServiceLogManager::LogPathOf(const QString &ASettingsPath)
{
    return WithExtension(ASettingsPath, QStringLiteral(".log"));
}

QString TServiceLogManager::ErrorPathOf(const QString &ASettingsPath)
{
    return WithExtension(ASettingsPath, QStringLiteral(".error.log"));
}

} // namespace bcv
