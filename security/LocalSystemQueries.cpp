#include "security/LocalSystemQueries.h"

#include "foundation/core/OSError.h"
#include "foundation/text/TextRoutines.h"

#include <QByteArray>
#include <QFile>

#include <cerrno>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace bcv {

namespace {

// Names longer than this were never accepted by the log-in records.
constexpr int MaxUserNameLength = 256;

} // namespace

QString GetLocalUserName()
{
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? size_t(size) : 16384);
    passwd entry {};
    passwd *found = nullptr;
    QString name;
    if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found)
        name = QString::fromLocal8Bit(found->pw_name);
    else
        name = qEnvironmentVariable("USER");
    return Trim(name.left(MaxUserNameLength));
}

quint64 GetProcessPrivateBytes()
{
    // Anonymous memory is what the process itself has committed; file-backed pages can be dropped
    // and read again, so they do not count.
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        RaiseOSError(ENOENT, QStringLiteral("Cannot read the process memory counters. "));
    bool foundAny = false;
    quint64 kibibytes = 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (!line.startsWith("RssAnon:") && !line.startsWith("VmSwap:"))
            continue;
        const QList<QByteArray> fields = line.simplified().split(' ');
        bool ok = false;
        const quint64 value = fields.size() >= 2 ? fields.at(1).toULongLong(&ok) : 0;
        if (!ok)
            RaiseOSError(EINVAL, QStringLiteral("Cannot read the process memory counters. "));
        kibibytes += value;
        foundAny = true;
    }
    if (!foundAny)
        RaiseOSError(ENOSYS, QStringLiteral("Cannot read the process memory counters. "));
    return kibibytes * 1024;
}

} // namespace bcv
