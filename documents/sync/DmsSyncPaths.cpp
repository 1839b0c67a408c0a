#include "documents/sync/DmsSyncPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace bcv {

namespace {

QString Quoted(const QString &APath)
{
    return QLatin1Char('"') + APath + QLatin1Char('"');
}

bool IsPlainName(const QString &AName)
{
    return !AName.isEmpty() && AName != QLatin1String(".") && AName != QLatin1String("..")
        && !AName.contains(QLatin1Char('/')) && !AName.contains(QChar(0));
}

QString CanonicalRoot(const QString &ARootFolder)
{
    return QFileInfo(QDir::cleanPath(ARootFolder.trimmed())).canonicalFilePath();
}

// The path with every link of its existing folders resolved; names below the deepest existing folder
// do not exist yet and so cannot be links.
QString ResolveFolder(const QString &AFolder)
{
    QString existing = QDir::cleanPath(AFolder);
    QStringList missing;
    while (!QFileInfo::exists(existing)) {
        const qsizetype slash = existing.lastIndexOf(QLatin1Char('/'));
        if (slash <= 0)
            return QString();
        const QString name = existing.mid(slash + 1);
        if (!IsPlainName(name))
            return QString();
        missing.prepend(name);
        existing.truncate(slash);
    }
    QString resolved = QFileInfo(existing).canonicalFilePath();
    if (resolved.isEmpty())
        return QString();
    for (const QString &name : missing)
        resolved += QLatin1Char('/') + name;
    return resolved;
}

} // namespace

QStringList DmsSyncPathNames(const QString &ARelPath)
{
    if (!ARelPath.startsWith(QLatin1Char('\\')) || ARelPath.startsWith(QLatin1String("\\\\")))
        throw EDmsSyncPathError(QStringLiteral("Path is not relative to the sync root: ") + Quoted(ARelPath));
    QStringList names = ARelPath.mid(1).split(QLatin1Char('\\'));
    // A folder path ends with a backslash.
    if (!names.isEmpty() && names.last().isEmpty())
        names.removeLast();
    for (const QString &name : names)
        if (!IsPlainName(name))
            throw EDmsSyncPathError(QStringLiteral("Path contains an invalid name: ") + Quoted(ARelPath));
    return names;
}

QString DmsSyncPathFromNames(const QStringList &ANames)
{
    return QLatin1Char('\\') + ANames.join(QLatin1Char('\\'));
}

QString DmsSyncAbsPath(const QString &ARootFolder, const QString &ARelPath)
{
    const QStringList names = DmsSyncPathNames(ARelPath);
    QString path = QDir::cleanPath(ARootFolder.trimmed());
    for (const QString &name : names)
        path += QLatin1Char('/') + name;
    if (!names.isEmpty())
        DmsSyncCheckTarget(ARootFolder, path, false);
    return path;
}

QString DmsSyncRelPathOf(const QString &ARootFolder, const QString &AAbsPath)
{
    const QString root = QDir::cleanPath(ARootFolder.trimmed());
    const QString path = QDir::cleanPath(AAbsPath);
    if (path == root)
        return QStringLiteral("\\");
    const QString prefix = root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/');
    if (!path.startsWith(prefix))
        return QString();
    const QString rest = path.mid(prefix.size());
    if (rest.contains(QLatin1Char('\\')))
        return QString();
    return QLatin1Char('\\') + QString(rest).replace(QLatin1Char('/'), QLatin1Char('\\'));
}

bool DmsSyncPathIsBelowRoot(const QString &ARootFolder, const QString &AAbsPath)
{
    const QString root = CanonicalRoot(ARootFolder);
    if (root.isEmpty() || AAbsPath.contains(QChar(0)))
        return false;
    const QString path = QDir::cleanPath(AAbsPath);
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash < 0 || !IsPlainName(path.mid(slash + 1)))
        return false;
    // cleanPath has folded "..": a path written with it is judged by where it leads.
    const QString folder = ResolveFolder(slash == 0 ? QStringLiteral("/") : path.left(slash));
    if (folder.isEmpty())
        return false;
    return folder == root || folder.startsWith(root == QLatin1String("/") ? root : root + QLatin1Char('/'));
}

void DmsSyncCheckTarget(const QString &ARootFolder, const QString &AAbsPath, bool AWriteContents)
{
    if (!DmsSyncPathIsBelowRoot(ARootFolder, AAbsPath) || (AWriteContents && QFileInfo(AAbsPath).isSymLink()))
        throw EDmsSyncPathError(QStringLiteral("Refused to change a file outside the sync root: ") + Quoted(AAbsPath));
}

QString DmsSyncFolderPart(const QString &APath)
{
    const qsizetype pos = std::max(APath.lastIndexOf(QLatin1Char('\\')), APath.lastIndexOf(QLatin1Char('/')));
    return pos < 0 ? QString() : APath.left(pos);
}

QString DmsSyncNamePart(const QString &APath)
{
    const qsizetype pos = std::max(APath.lastIndexOf(QLatin1Char('\\')), APath.lastIndexOf(QLatin1Char('/')));
    return APath.mid(pos + 1);
}

} // namespace bcv

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace bcv {

bool DmsSyncMoveFileNoReplace(const QString &AOldPath, const QString &ANewPath)
{
    const QByteArray oldPath = QFile::encodeName(AOldPath);
    const QByteArray newPath = QFile::encodeName(ANewPath);
    if (::renameat2(AT_FDCWD, oldPath.constData(), AT_FDCWD, newPath.constData(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // File systems without the flag: a hard link cannot replace either.
    if (::link(oldPath.constData(), newPath.constData()) != 0)
        return false;
    ::unlink(oldPath.constData());
    return true;
}

} // namespace bcv
