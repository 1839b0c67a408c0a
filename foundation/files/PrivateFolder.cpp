/*
 * Tests whether a folder is under the effective user's sole control and supplies one that is.
 * EnsurePrivateFolder creates the wanted folder if it can, checks whatever now stands there, and
 * falls back on a fresh random name, so callers must use the returned path.
 */
#include "foundation/files/PrivateFolder.h"

#include "foundation/core/OSError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace bcv {

bool IsPrivateFolder(const QString &AFolder)
{
    struct stat st {
    };
    if (AFolder.isEmpty() || ::stat(QFile::encodeName(AFolder).constData(), &st) != 0)
        return false;
    // Only write access counts: mode 0755 passes, 0775 does not.
    return S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

QString MakePrivateFolder(const QString &APrefix)
{
    // mkdtemp overwrites the six X characters in place, so the buffer holds the final path
    // afterwards.
    QByteArray name = QFile::encodeName(APrefix) + "XXXXXX";
    if (!::mkdtemp(name.data())) // mode 0700, and never an existing name or link
        RaiseLastOSError(QStringLiteral("Could not create the private folder ") + APrefix + QStringLiteral("XXXXXX"));
    return QFile::decodeName(name);
}

QString EnsurePrivateFolder(const QString &AFolder, bool *AReplaced)
{
    if (AReplaced)
        *AReplaced = false;
    const QString folder = QDir::cleanPath(AFolder);
    QDir().mkpath(QFileInfo(folder).absolutePath());
    // An existing name is no error here; the check below judges it.
    if (::mkdir(QFile::encodeName(folder).constData(), 0700) != 0 && errno != EEXIST)
        RaiseLastOSError(QStringLiteral("Could not create the folder ") + folder);
    if (IsPrivateFolder(folder))
        return folder;
    if (AReplaced)
        *AReplaced = true;
    return MakePrivateFolder(folder + u'-');
}

} // namespace bcv
