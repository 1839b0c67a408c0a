/*
 * Turns stored document names into names a disk accepts, writes document bodies below a chosen
 * root and removes them again. Names are cleaned and chosen first, joined into a backslash path by
 * JoinExportPath, and passed to WriteExportFile, whose returned path is the form
 * DeleteExportedFiles takes. The functions share no state; the root comes in with each call that
 * touches the disk. Writing checks the path as text, creates the folders, checks again on disk,
 * and only then moves a finished temporary file to its final name.
 */
#include "documents/folders/DocumentExportFiles.h"

#include "documents/sync/DmsSyncPaths.h"
#include "foundation/core/Exception.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <cerrno>
#include <cstring>

namespace bcv {

namespace {

QString Clean(const QString &AName, bool AKeepBackslash)
{
    QString result;
    result.reserve(AName.size());
    for (qsizetype i = 0; i < AName.size(); ++i) {
        const QChar c = AName.at(i);
        switch (c.unicode()) {
        case '\\':
            result += AKeepBackslash ? QStringLiteral("\\") : QStringLiteral("_");
            break;
        case '*':
        case '/':
        case '<':
        case '>':
        case '?':
        case '|':
            result += QLatin1Char('_');
            break;
        // Only blanks directly beside the colon are merged: "Q1: report", "Q1 :report" and
        // "Q1:report" all give "Q1 - report". A colon at the end leaves a trailing blank, which
        // ExportFileName trims.
        case ':':
            // " - ", without doubling a blank that stands beside the colon already.
            if (!result.endsWith(QLatin1Char(' ')))
                result += QLatin1Char(' ');
            result += QLatin1Char('-');
            if (i + 1 >= AName.size() || AName.at(i + 1) != QLatin1Char(' '))
                result += QLatin1Char(' ');
            break;
        case '"':
            break;
        default:
            result += c;
        }
    }
    return result;
}

/// The extension part of a name: from its last dot, empty when there is none.
QString ExtensionPart(const QString &AName)
{
    // A name whose only dot comes first, such as ".pdf", is all extension. "a." yields ".", which
    // is not empty and so counts as an extension.
    const qsizetype dot = AName.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : AName.mid(dot);
}

} // namespace

QString CleanExportName(const QString &AName)
{
    return Clean(AName, false);
}

QString CleanExportSubFolderPath(const QString &APath)
{
    return Clean(APath, true);
}

bool IsTemporaryExportFileName(const QString &AFileName)
{
    QString name = AFileName.trimmed().toLower();
    // "tmp3F2A.tmp" is cut to "tmp3f2a", and "3f2a" passes the digit test below. "tmp.doc" is cut
    // to "tmp" and fails on length.
    if (const qsizetype dot = name.indexOf(QLatin1Char('.')); dot >= 0)
        name.truncate(dot);
    if (name.size() < 4 || !name.startsWith(QLatin1String("tmp")))
        return false;
    for (qsizetype i = 3; i < name.size(); ++i) {
        const QChar c = name.at(i);
        if (!((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('f'))))
            return false;
    }
    return true;
}

QString ExportFileName(const QString &AFileName, const QString &ATitle, const QString &AExtension)
{
    QString name = CleanExportName(AFileName).trimmed();
    if (IsTemporaryExportFileName(name) || name.isEmpty()) {
        const QString title = CleanExportName(ATitle).trimmed();
        // Taken from the stored name before the title replaces it: "tmp3F2A.tmp" with title
        // "Invoice 2019" gives "Invoice 2019.tmp". With an empty title the temporary name stays as
        // it is.
        const QString extension = ExtensionPart(name);
        if (!title.isEmpty())
            name = title + extension;
        // Reached with an empty name only when both stored name and title are empty, so the real
        // extension is added by the next step.
        if (name.isEmpty())
            name = QStringLiteral("Untitled") + extension;
    }
    // AExtension must bring its own dot, because it is appended as it stands: "Letter" and ".docx"
    // give "Letter.docx".
    if (ExtensionPart(name).isEmpty())
        name += AExtension.trimmed();
    return name;
}

QString JoinExportPath(const QStringList &AParts)
{
    QString path;
    for (const QString &part : AParts)
        path += QLatin1Char('\\') + QString(part).replace(QStringLiteral(" \\ "), QStringLiteral("\\"));
    // One pass only halves a run of separators, so four become two and then one. Empty parts cause
    // such runs.
    while (path.contains(QLatin1String("\\\\")))
        path.replace(QLatin1String("\\\\"), QLatin1String("\\"));
    if (path.endsWith(QLatin1Char('\\')) && path.size() > 1)
        path.chop(1);
    return path.isEmpty() ? QStringLiteral("\\") : path;
}

QString WriteExportFile(const QString &ARoot, const QString &ARelFolder, const QString &AFileName,
    const QByteArray &ABody, const QDateTime &AModifiedUtc)
{
    // Every name is checked as a single name: the file name may not carry a separator of its own.
    const QString relFolder = ARelFolder == QLatin1String("\\") ? QString() : ARelFolder;
    // The root folder "\" was turned into an empty string above, so a file there is "\Top.txt" and
    // not "\\Top.txt".
    const QString relFile = relFolder + QLatin1Char('\\') + AFileName;
    if (AFileName.isEmpty() || AFileName == QLatin1String(".") || AFileName == QLatin1String("..")
        || AFileName.contains(QLatin1Char('\\')) || AFileName.contains(QLatin1Char('/'))
        || AFileName.contains(QChar(0)))
        throw EDmsSyncPathError(QStringLiteral("Path contains an invalid name: \"%1\"").arg(relFile));
    const QString folder = relFolder.isEmpty() ? QDir::cleanPath(ARoot) : DmsSyncAbsPath(ARoot, relFolder);
    // Runs before mkpath, so that a refused path leaves no folders behind.
    DmsSyncCheckPath(relFile);
    if (!QDir().mkpath(folder))
        throw Exception(QStringLiteral("Cannot create folder \"%1\".").arg(folder));
    // The folders now exist: check again with every link in them resolved.
    DmsSyncCheckTarget(ARoot, folder + QStringLiteral("/x"), true);

    // Created in the target folder itself, so that the later move is a rename within one folder.
    // Until the move succeeds, each exception below lets the destructor delete it.
    QTemporaryFile temp(folder + QStringLiteral("/.export-XXXXXX"));
    temp.setAutoRemove(true);
    if (!temp.open())
        throw Exception(QStringLiteral("Cannot create a file in \"%1\": %2").arg(folder, temp.errorString()));
    // write may only fill a buffer; flush brings a full disk to light while the final name is
    // still untouched.
    if (temp.write(ABody) != ABody.size() || !temp.flush())
        throw Exception(QStringLiteral("Cannot write \"%1\": %2").arg(temp.fileName(), temp.errorString()));
    // QTemporaryFile creates its file for the owner alone; an exported document should be readable
    // by others too.
    temp.setPermissions(
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    // Set after the flush, because a later write would move the modification time on again.
    if (AModifiedUtc.isValid())
        temp.setFileTime(AModifiedUtc.toUTC(), QFileDevice::FileModificationTime);
    temp.close();

    const QString suffix = ExtensionPart(AFileName);
    const QString stem = AFileName.left(AFileName.size() - suffix.size());
    // The number goes before the last dot: "Return.pdf" becomes "Return (1).pdf", then "Return
    // (2).pdf".
    for (int n = 0; n < 100000; ++n) {
        const QString name = n == 0 ? AFileName : QStringLiteral("%1 (%2)%3").arg(stem).arg(n).arg(suffix);
        const QString target = folder + QLatin1Char('/') + name;
        DmsSyncCheckTarget(ARoot, target, true);
        // The move itself reports a taken name. A separate test for existence would leave a gap in
        // which another process could create the file.
        if (DmsSyncMoveFileNoReplace(temp.fileName(), target)) {
            temp.setAutoRemove(false);
            return target;
        }
        // errno must be read right after the failed move, before another call can change it.
        if (errno != EEXIST)
            throw Exception(
                QStringLiteral("Cannot write \"%1\": %2").arg(target, QString::fromLocal8Bit(std::strerror(errno))));
    }
    throw Exception(QStringLiteral("Cannot find a free name for \"%1\" in \"%2\".").arg(AFileName, folder));
}

QStringList DeleteExportedFiles(const QString &ARoot, const QStringList &AFiles)
{
    QStringList failed;
    const QString root = QDir::cleanPath(ARoot);
    for (const QString &file : AFiles) {
        // The root test comes first, so a path outside is reported without being looked up. A
        // folder or a missing file fails isFile and is reported as well.
        if (!DmsSyncPathIsBelowRoot(root, file) || !QFileInfo(file).isFile() || !QFile::remove(file))
            failed << file;
    }
    // Folders wait until all files are gone; otherwise a folder shared by two exported files would
    // still look full after the first.
    for (const QString &file : AFiles) {
        if (!DmsSyncPathIsBelowRoot(root, file))
            continue;
        QString folder = QFileInfo(file).path();
        while (!folder.isEmpty() && QDir::cleanPath(folder).compare(root, Qt::CaseInsensitive) != 0
            && DmsSyncPathIsBelowRoot(root, folder)) {
            // A folder already removed on the climb from an earlier file does not stop this one,
            // which goes on to its parent. rmdir refuses a folder with contents, and so protects
            // files that were not exported.
            if (QFileInfo::exists(folder) && !QDir().rmdir(folder))
                break; // not empty
            folder = QFileInfo(folder).path();
        }
    }
    return failed;
}

} // namespace bcv
