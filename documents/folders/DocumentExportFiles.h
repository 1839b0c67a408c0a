// The disk side of exporting documents into a local folder: names cleaned for the disk, file names
// chosen from the stored name, title and extension, and files written and removed only below the
// chosen folder. Names come from the database, so every path is checked before it is used. Any thread.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

namespace bcv {

/// * / < > ? \ | become "_", a colon " - ", a double quote is dropped; everything else is kept.
QString CleanExportName(const QString &AName);
/// The same, with the backslash kept as the separator of nested sub-folders.
QString CleanExportSubFolderPath(const QString &APath);
/// Trimmed and lower case, cut at the first dot: at least 4 characters, "tmp" and hex digits only.
bool IsTemporaryExportFileName(const QString &AFileName);
/// The stored file name cleaned; a temporary or empty one gives way to the title (with the name's
/// extension part), then to "Untitled"; a name without extension part takes the stored extension.
QString ExportFileName(const QString &AFileName, const QString &ATitle, const QString &AExtension);
/// The parts joined with "\" after a leading "\", " \ " read as "\", doubled separators collapsed.
QString JoinExportPath(const QStringList &AParts);

/// Writes the body as AFileName in the folder ARelFolder ("\a\b", names as JoinExportPath gives them)
/// below ARoot, creating the folders, through a temporary file renamed into place without replacing
/// anything: a name already taken becomes "name (1).ext", "name (2).ext" … The file's modification time
/// becomes AModifiedUtc when it is valid. Returns the native path written. Raises EDmsSyncPathError for
/// a name that is empty, ".", ".." or holds NUL, or a path that would leave ARoot (a link included);
/// Exception with the system's reason when the disk refuses.
QString WriteExportFile(const QString &ARoot, const QString &ARelFolder, const QString &AFileName,
    const QByteArray &ABody, const QDateTime &AModifiedUtc);
/// Deletes the files that lie below ARoot, then every folder left empty on the way up to ARoot, which
/// stays. Returns the files that could not be deleted (missing ones included); paths outside ARoot are
/// never touched and are returned too.
QStringList DeleteExportedFiles(const QString &ARoot, const QStringList &AFiles);

} // namespace bcv
