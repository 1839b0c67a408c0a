// Paths of the document sync. A sync path names a file or folder below the synced root in the stored
// form the database and the file cache share with every workstation: it begins with a backslash and
// separates names with backslashes ("\Smith\Tax\Return.pdf"). Here it becomes a native path only
// through these routines, which refuse every name or link that would lead out of the root, because
// the sync writes, moves and deletes files in folders it does not own. Any thread.
#pragma once

#include "foundation/core/Exception.h"

#include <QString>
#include <QStringList>

namespace bcv {

/// A path that would leave the sync root, or a name that cannot stand on disk.
class EDmsSyncPathError : public Exception
{
public:
    using Exception::Exception;
};

/// The names of a sync path. Raises EDmsSyncPathError "Path is not relative to the sync root: \"P\""
/// for a path that does not begin with one backslash (a drive, a share, a "/" root), and "Path
/// contains an invalid name: \"P\"" for an empty inner name, ".", "..", or a name holding "/" or NUL.
QStringList DmsSyncPathNames(const QString &ARelPath);
/// Raises as DmsSyncPathNames does, without making the list.
void DmsSyncCheckPath(const QString &ARelPath);
/// The names joined back into a sync path ("\" for none).
QString DmsSyncPathFromNames(const QStringList &ANames);
/// A native path below the root for a sync path (checked as DmsSyncCheckTarget does).
QString DmsSyncAbsPath(const QString &ARootFolder, const QString &ARelPath);
/// The sync path of a native path that lies below the root ("\" for the root itself), or an empty
/// text when it does not or when one of its names holds a backslash (which the stored form cannot
/// carry).
QString DmsSyncRelPathOf(const QString &ARootFolder, const QString &AAbsPath);
/// Whether AAbsPath's folder, with every link in it resolved, is the root or lies below it (the root
/// resolved too), and its last name is a plain name. The last name itself is not followed, so a link
/// is judged by where it stands, not where it points. Existence is asked without following links: a
/// link that leads nowhere counts as a link, not as a name still to be made. A ".." name is refused.
bool DmsSyncPathIsBelowRoot(const QString &ARootFolder, const QString &AAbsPath);
/// Raises EDmsSyncPathError "Refused to change a file outside the sync root: \"P\"" unless
/// DmsSyncPathIsBelowRoot; with AWriteContents also when the entry is a symbolic link, since writing
/// through it would change its target.
void DmsSyncCheckTarget(const QString &ARootFolder, const QString &AAbsPath, bool AWriteContents);

/// The folder part of a sync or native path (up to its last separator, without it).
QString DmsSyncFolderPart(const QString &APath);
/// The name after the last separator ("\" or "/").
QString DmsSyncNamePart(const QString &APath);

} // namespace bcv

namespace bcv {

/// Moves or renames a file without ever replacing another one (a target that exists, also as a
/// different file on a case-sensitive disk, makes it fail). False with errno set on failure.
bool DmsSyncMoveFileNoReplace(const QString &AOldPath, const QString &ANewPath);

} // namespace bcv
