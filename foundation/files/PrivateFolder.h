// Folders that must belong to the user alone (settings, temporary documents): the check of an
// existing one and the making of a fresh one where the usual place cannot be trusted.
#pragma once

#include <QString>

namespace bcv {

/// Whether AFolder is a directory (a link to one is followed) owned by the effective user that
/// neither its group nor others may write to, so that nobody else can plant or replace files in it.
/// Any thread.
bool IsPrivateFolder(const QString &AFolder);

/// Creates a new folder of mode 0700 named APrefix followed by six random characters (mkdtemp) and
/// returns its path. Any thread. Raises EOSError naming the folder when it cannot be made.
QString MakePrivateFolder(const QString &APrefix);

/// AFolder when it is private, after creating it with mode 0700 (and its missing parents) when it
/// does not exist; otherwise a new private folder "<AFolder>-XXXXXX" beside it, and AReplaced (when
/// given) is set. Any thread. Raises EOSError when neither can be made.
QString EnsurePrivateFolder(const QString &AFolder, bool *AReplaced = nullptr);

} // namespace bcv
