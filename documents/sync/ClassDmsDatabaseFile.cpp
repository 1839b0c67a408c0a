/*
 * Loads the stored document records into an index on a background thread and then brings the files
 * below a local root folder into line with them. StartLoading fills the index,
 * BuildTargetFilePaths works out where each file belongs, ReconcileDocuments turns that into a
 * status, direction and set of operations per document, and SyncDocuments carries them out. The
 * steps must run in that order, because each reads fields the previous one wrote. The documents
 * find one another through the manager's index, which FLock guards, and a document's FFileStatus
 * decides whether later steps still touch it.
 */
#include "documents/sync/ClassDmsDatabaseFile.h"

#include "datacache/DBC_Factory.h"
#include "documents/sync/DmsSyncPaths.h"
#include "foundation/containers/StdRecordDictionary.h"
#include "foundation/files/StdFileRoutines.h"
#include "foundation/text/CommonRoutines.h"
#include "foundation/text/TextRoutines.h"
#include "records/clients/ClassDBC_DocumentFolders.h"
#include "records/documents/ClassDBC_Documents.h"
#include "sql/driver/SQL_Parameters.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

namespace bcv {

namespace {

QString Quoted(const QString &AText)
{
    return QLatin1Char('"') + AText + QLatin1Char('"');
}

// An empty path becomes a single backslash, so a file directly in the root still gets a relative
// path such as \a.pdf.
QString WithTrailingBackslash(const QString &APath)
{
    return APath.endsWith(QLatin1Char('\\')) ? APath : APath + QLatin1Char('\\');
}

// Stored names match ignoring case; on a case-sensitive disk a file that differs only in case is
// still the same file for the sync, so "exists" asks the folder without regard to case.
bool FileExistsIgnoringCase(const QString &APath)
{
    const QFileInfo info(APath);
    // exists() follows links and is false for a link whose target is gone, so the link itself is
    // asked for too; such a name is still taken.
    if (info.exists() || info.isSymLink())
        return true;
    const QDir folder = info.dir();
    if (!folder.exists())
        return false;
    const QString name = info.fileName();
    // Hidden and system entries are listed because they occupy a name as well. Only the last part
    // of the path is compared without case; the folder part has to exist as it is written.
    for (const QString &entry : folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
        if (SameTextFast(entry, name))
            return true;
    return false;
}

constexpr double kOneSecond = 1.0 / 86400.0;

} // namespace

// ---------------------------------------------------------------------------------------------
// TDmsTargetFilePath

void TDmsTargetFilePath::Build(TDBC_Factory *ASQL_FrameWork, qint64 ACategoryID, const QString &ASubCategory,
    const QString &ARootFolder, qint64 ARootCategoryID, const QString &ACustomerSyncFolderName,
    const QString &AFileName)
{
    // An empty root would leave nothing for the relative paths to hang below, so it stops the
    // caller with an exception instead of ending up in PathError.
    if (ARootFolder.isEmpty())
        throw Exception(QStringLiteral("The root folder is missing in TDmsTargetPath.Build"));
    CustomerSyncFolderName = Trim(ACustomerSyncFolderName);
    FolderPath.clear();
    CategoryPath.clear();
    PathError.clear();
    // Category 0 means no folder: both paths stay empty, the sub-category is not used, and the
    // file lands directly in the client folder or the root.
    if (ACategoryID != 0) {
        auto *folders = ASQL_FrameWork->GetDBC<TDBC_DocumentFolders>();
        FolderPath = folders->GetFolderPath(ACategoryID, QStringLiteral("\\"), ARootCategoryID);
        CategoryPath = folders->GetFolderPath(ACategoryID, QStringLiteral(" \\ "), ARootCategoryID);
        if (!ASubCategory.isEmpty()) {
            FolderPath = JoinWithSeparator(
                FolderPath, TDBC_DocumentFolders::ToFolderSeparator(ASubCategory), QStringLiteral("\\"));
            CategoryPath = JoinWithSeparator(
                CategoryPath, TDBC_DocumentFolders::ToCategorySeparator(ASubCategory), QStringLiteral(" \\ "));
        }
    }
    RelFolderPath = QStringLiteral("\\");
    if (!CustomerSyncFolderName.isEmpty())
        RelFolderPath += CustomerSyncFolderName + QLatin1Char('\\');
    RelFolderPath += FolderPath;
    if (RelFolderPath.size() > 1 && RelFolderPath.endsWith(QLatin1Char('\\')))
        RelFolderPath.chop(1);
    RelFullPath = WithTrailingBackslash(RelFolderPath) + AFileName;
    // Folder, sub-folder and client names are stored data: the native paths exist only when every name
    // stays below the root.
    try {
        AbsFolderPath = DmsSyncAbsPath(ARootFolder, RelFolderPath);
        AbsFullPath = AFileName.isEmpty() ? AbsFolderPath : DmsSyncAbsPath(ARootFolder, RelFullPath);
    } catch (const EDmsSyncPathError &e) {
        // The folder path may already be set when the full path fails, so both are cleared
        // together. ReconcileDocument later turns PathError into the document's error status.
        AbsFolderPath.clear();
        AbsFullPath.clear();
        PathError = e.Message();
    }
}

// ---------------------------------------------------------------------------------------------
// TDmsDatabaseFile

TDmsDatabaseFile::TDmsDatabaseFile(TDBC_Factory *ASQL_FrameWork, TDmsDatabaseFileManager *AParentCache)
    : FSQL_FrameWork(ASQL_FrameWork), FParentManager(AParentCache)
{ }

// Counts a document only while a download is still due. CheckForDuplicateDownload applies the same
// test to other documents in isDownload, so the two have to change together.
bool TDmsDatabaseFile::Unsynced() const
{
    return FFileStatus == fisUnsynced && (FSyncDirection == sdDownload || FSyncDirection == sdDownloadNew);
}

void TDmsDatabaseFile::ReadFromQuery(TSQL_Query &AQuery)
{
    auto value = [&](const char *AName) { return AQuery.FieldByName(QString::fromLatin1(AName)).Value(); };
    auto text = [&](const char *AName) {
        const Variant v = value(AName);
        return v.IsNull() ? QString() : Trim(v.ToString());
    };
    FFileRelPath = text("DOC_ORI_FILE_PATH_REL");
    FFileAbsPath = text("DOC_ORI_FILE_PATH_ABS");
    FFileName = text("DOC_ORI_FILE_NAME");
    FFileTitle = text("DOC_TITLE");
    Variant v = value("DOC_ORI_FILE_TIMESTAMP_UTC");
    FFileTimeStampUTC = v.IsNull() ? 0 : v.ToDateTime();
    v = value("DOC_SYNC_FILE_TIMESTAMP_UTC");
    FSyncTimeStampUTC = v.IsNull() ? 0 : v.ToDateTime();
    v = value("DOC_DELETED");
    FDeleted = !v.IsNull() && v.ToBool();
    FDocumentID = value("DOC_ID").ToInt64();
    v = value("DOC_SIZE");
    FFileSize = v.IsNull() ? -1 : v.ToInt64();
    v = value("CUSTOMER_ID");
    FCustomerID = v.IsNull() ? 0 : v.ToInt64();
    v = value("CATEGORY_ID");
    FCategoryID = v.IsNull() ? 0 : v.ToInt64();
    FSubCategory = text("DOC_SUBCATEGORY");
    FFileError.clear();
    FFileHashCode.Clear();
    // A damaged hash text stays on this document: the others are loaded all the same.
    try {
        FFileHashCode.FromString(text("DOC_ORI_FILE_HASH_CODE"));
    } catch (const Exception &e) {
        FFileHashCode.Clear();
        FFileError = e.Message();
    }
}

// Computes the hash from the stored body and writes it back to the table, so the next load finds
// it there. A document whose hash text could not be read has FFileError set and is left alone, so
// its stored hash is not overwritten. A document without a body gets a null hash and keeps an
// empty one in memory.
void TDmsDatabaseFile::LoadMissingHashCode(TSQL_Query &AQuery)
{
    if (!FFileHashCode.IsEmpty() || !FFileError.isEmpty())
        return;
    try {
        const Variant body = FSQL_FrameWork->sqlGetValueOrNull(AQuery,
            QStringLiteral("SELECT [DOC_BODY] AS [RESULT] FROM TT_DOCS WHERE [DOC_ID]=")
                + QString::number(FDocumentID));
        TSQL_Parameter p;
        p.Name = QStringLiteral("p");
        p.DataType = ftFixedWideChar;
        p.Value = body.IsNull() ? Variant::Null() : Variant(TSHA512::FromFileBodyAsString(body));
        FSQL_FrameWork->sqlExec(AQuery,
            QStringLiteral("UPDATE TT_DOCS SET [DOC_ORI_FILE_HASH_CODE]=:p WHERE [DOC_ID]=")
                + QString::number(FDocumentID),
            TSQL_ParamArray {p});
        if (!body.IsNull())
            FFileHashCode.FromString(p.Value.ToString());
    } catch (const Exception &e) {
        // ReconcileDocument takes an empty FFileError to mean no error, so an exception without a
        // message needs some text or the failure would go unnoticed.
        FFileError = e.Message().isEmpty() ? QStringLiteral("Unknown error") : e.Message();
    }
}

// An empty result means the error is already set on this document, so the caller only has to stop.
QString TDmsDatabaseFile::CheckedAbsPath(const QString &ARelPath)
{
    try {
        return DmsSyncAbsPath(FParentManager->FRootFolder, ARelPath);
    } catch (const EDmsSyncPathError &e) {
        SetError(e.Message());
        return QString();
    }
}

// Decides what has to happen to one document. The checks run from general to specific and the
// first that applies settles the status, so the branches at the end may rely on a usable target
// path. The status the document arrives with selects the branch.
void TDmsDatabaseFile::ReconcileDocument(qint64 ARootCategoryID, const QSet<qint64> &ACategoryList)
{
    // The comparison depends on the order in which the statuses are declared: values after
    // fisUnsynced are skipped here. A new status, or a changed order, alters which documents are
    // reconciled.
    if (FFileStatus == fisIgnored || FFileStatus > fisUnsynced)
        return;
    if (!FFileError.isEmpty()) {
        SetError(FFileError);
        return;
    }
    // A document without a client passes only with category 0 or the root category. If the root is
    // 5, categories 0 and 5 pass and 7 is ignored. A category other than 0, the root included,
    // must then also be in the list of synced categories.
    if (FCustomerID == 0) {
        if (FCategoryID != 0 && FCategoryID != ARootCategoryID) {
            SetIgnored(QStringLiteral("Non-client files can only be downloaded into the root folder"));
            return;
        }
    } else if (FTargetFilePath.CustomerSyncFolderName.isEmpty()) {
        SetError(QStringLiteral("Client record does not have a mapped client folder"));
        return;
    }
    if (FCategoryID != 0 && !ACategoryList.contains(FCategoryID)) {
        SetIgnored(QStringLiteral("Cannot download files from non-synced folders"));
        return;
    }
    if (!FTargetFilePath.PathError.isEmpty()) {
        SetError(FTargetFilePath.PathError);
        return;
    }
    // Both values are needed, because ReconcileNewDocument fills FFileRelPath in memory before
    // anything has been downloaded. The path alone would make such a document look as if it had
    // been synced.
    const bool syncedBefore = FSyncTimeStampUTC != 0 && !FFileRelPath.isEmpty();
    if (syncedBefore && FFileStatus == fisSynced)
        ReconcileLocation();
    else if (IsPending())
        syncedBefore ? ReconcileOrphanDocument() : ReconcileNewDocument();
    else if (FFileStatus == fisUnsynced && FSyncDirection == sdDownload)
        ReconcileLocation();
}

// Chooses a name and path for a document that was never synced and marks it as a new download
// unless another document or an existing file already holds the place.
void TDmsDatabaseFile::ReconcileNewDocument()
{
    QString name = FFileName.isEmpty() ? FFileTitle : FFileName;
    if (name.isEmpty()) {
        SetError(QStringLiteral("Failed to determine target file name"));
        return;
    }
    // Names with these prefixes give way to the title, keeping the extension from the last dot:
    // tmp12.pdf with the title Invoice 7 becomes Invoice 7.pdf, and without a dot the title stands
    // alone. The prefix test respects letter case, so TMP12.pdf keeps its name.
    if ((name.startsWith(QLatin1String("tmp")) || name.startsWith(QLatin1String("bcv_print_")))
        && !FFileTitle.isEmpty()) {
        const qsizetype dot = FFileName.lastIndexOf(QLatin1Char('.'));
        name = FFileTitle + (dot < 0 ? QString() : Trim(FFileName.mid(dot)));
    }
    name = ReplaceInvalidFileNameChars(name, QLatin1Char('_'));
    FFileRelPath = WithTrailingBackslash(FTargetFilePath.RelFolderPath) + name;
    FFileAbsPath = CheckedAbsPath(FFileRelPath);
    if (FFileAbsPath.isEmpty())
        return;
    // Both paths must be set by now, since duplicates are found by path. This runs before the disk
    // check so that a document that loses to another copy is ignored, rather than reported as an
    // error because that copy's file exists.
    CheckForDuplicateDownload();
    if (!IsPending())
        return;
    if (FileExistsIgnoringCase(FFileAbsPath))
        SetError(QStringLiteral("A new file to be downloaded already exists in the source folder"));
    else if (PathHasInvalidChars(FFileAbsPath))
        SetError(QStringLiteral("Folder name contains an invalid character: ") + FFileAbsPath);
    else
        SetFileStatus(fisUnsynced, QString(), sdDownloadNew, {});
}

// Compares where the file was last synced with where it belongs now and asks for a move, a rename
// or both. A stored path \Acme\a.pdf with the target folder \Acme\2024 and an unchanged name
// yields soLocation only.
void TDmsDatabaseFile::ReconcileLocation()
{
    if (FFileRelPath.isEmpty()) {
        FFileRelPath = FTargetFilePath.RelFullPath;
        return;
    }
    // The root is written as a single backslash in RelFolderPath but as an empty folder part here,
    // so it is translated first; otherwise files in the root would look misplaced on each run.
    const bool folderDiffers = !SameTextFast(DmsSyncFolderPart(FFileRelPath),
        FTargetFilePath.RelFolderPath == QLatin1String("\\") ? QString() : FTargetFilePath.RelFolderPath);
    const bool nameDiffers = !SameTextFast(DmsSyncNamePart(FFileRelPath), FFileName);
    if (!folderDiffers && !nameDiffers)
        return;
    TDmsSyncOps ops;
    if (folderDiffers)
        ops = ops + TDmsSyncOps {soLocation};
    if (nameDiffers)
        ops = ops + TDmsSyncOps {soFileName};
    UpdateFileStatus(fisUnsynced, QString(), sdDownload, ops);
    // The present location has to be saved before the next line replaces it, since MoveLocalFile
    // uses it as the source of the move.
    FFileOriAbsPath = FFileAbsPath;
    FFileAbsPath = FTargetFilePath.AbsFullPath;
    FFileRelPath = FTargetFilePath.RelFullPath;
    if (PathHasInvalidChars(FFileAbsPath))
        SetError(QStringLiteral("Folder name contains an invalid character: ") + FFileAbsPath);
    else
        CheckForDuplicateDownload();
}

// Handles a document that was synced before and is still pending now. It is dropped if an
// identical document already covers the place; otherwise it is downloaded again to its current
// target.
void TDmsDatabaseFile::ReconcileOrphanDocument()
{
    const struct {
        TDmsSyncFileStatus Status;
        bool Error;
        const char *Text;
    } passes[] = {
        {fisSynced, false, "There is another identical file that is already synced to this file's target location"},
        {fisUnsynced, false, "There is another identical file to be synced to this file's target location"},
        {fisError, true, "There is another identical file that reconciled with an error"},
    };
    // The order sets the priority: a synced twin is preferred to one still to be synced, and that
    // to one with an error. The first match changes this document's status, which ends the search.
    for (const auto &pass : passes) {
        if (FFileStatus == fisIgnored || FFileStatus == fisError)
            return;
        FParentManager->IterateThruFiles([&](TDmsDatabaseFile *AOther) {
            // IterateThruFiles cannot be stopped early, so once the status is settled the
            // remaining calls do nothing. Without this a later match would overwrite the first
            // one.
            if (FFileStatus == fisIgnored || FFileStatus == fisError)
                return;
            if (AOther != this && AOther->FFileStatus == pass.Status && AOther->FFileHashCode == FFileHashCode
                && SameTextFast(AOther->FFileAbsPath, FFileAbsPath))
                SetFileStatus(pass.Error ? fisError : fisIgnored, QString::fromLatin1(pass.Text), sdUnknown, {});
        });
    }
    FFileAbsPath = FTargetFilePath.AbsFullPath;
    FFileRelPath = FTargetFilePath.RelFullPath;
    if (FileExistsIgnoringCase(FFileAbsPath))
        SetError(QStringLiteral("Another file already exists at this file's target location"));
    else if (PathHasInvalidChars(FFileAbsPath))
        SetError(QStringLiteral("Folder name contains an invalid character: ") + FFileAbsPath);
    else {
        CheckForDuplicateDownload();
        if (IsPending())
            SetFileStatus(fisUnsynced, QString(), sdDownloadNew, {});
    }
}

// One matching path is enough, the absolute or the relative one, and letter case does not count.
bool TDmsDatabaseFile::SameTarget(const TDmsDatabaseFile &AOther) const
{
    return SameTextFast(AOther.FFileAbsPath, FFileAbsPath) || SameTextFast(AOther.FFileRelPath, FFileRelPath);
}

// Leaves one winner where several documents aim at the same place. It may change the status of
// this document or of the others, so callers have to look at their own status again afterwards.
// Each call can walk the whole index six times.
void TDmsDatabaseFile::CheckForDuplicateDownload()
{
    const auto isDownload = [](const TDmsDatabaseFile &Y) {
        return Y.FFileStatus == fisUnsynced && (Y.FSyncDirection == sdDownload || Y.FSyncDirection == sdDownloadNew);
    };
    // The first three passes let a document already synced at the target win, whatever its age;
    // they differ only in the reason given. The next two let the newest download win: with times
    // 5, 6 and 7, and 6 being this document, 5 is ignored because of 6, and then 6 because of 7.
    // The last one therefore meets only equal times, and with equal hashes the lower document ID
    // gives way, so of 10 and 12 it is 10.
    const std::function<void(TDmsDatabaseFile &)> passes[] = {
        [&](TDmsDatabaseFile &Y) {
            if (Y.FFileStatus == fisSynced && SameTarget(Y) && Y.FFileHashCode == FFileHashCode)
                SetIgnored(QStringLiteral("Another copy of this file is now synced with this file's target location"));
        },
        [&](TDmsDatabaseFile &Y) {
            if (Y.FFileStatus == fisSynced && SameTarget(Y) && Y.FFileTimeStampUTC < FFileTimeStampUTC)
                SetIgnored(
                    QStringLiteral("Another older copy of this file is now synced with this file's target location"));
        },
        [&](TDmsDatabaseFile &Y) {
            if (Y.FFileStatus == fisSynced && SameTarget(Y) && Y.FFileTimeStampUTC >= FFileTimeStampUTC)
                SetIgnored(
                    QStringLiteral("Another newer copy of this file is now synced with this file's target location"));
        },
        [&](TDmsDatabaseFile &Y) {
            if (isDownload(Y) && SameTarget(Y) && Y.FFileTimeStampUTC < FFileTimeStampUTC)
                Y.SetIgnored(QStringLiteral("A newer file will be downloaded to this file's target location"));
        },
        [&](TDmsDatabaseFile &Y) {
            if (isDownload(Y) && SameTarget(Y) && Y.FFileTimeStampUTC > FFileTimeStampUTC)
                SetIgnored(QStringLiteral("A newer file will be downloaded to this file's target location"));
        },
        [&](TDmsDatabaseFile &Y) {
            if (isDownload(Y) && SameTarget(Y) && Y.FFileHashCode == FFileHashCode)
                (Y.FDocumentID < FDocumentID ? Y : *this)
                    .SetIgnored(
                        QStringLiteral("A more recent file version will be downloaded to this file's target location"));
        },
    };
    // Each pass covers all documents before the next begins, so the outcome follows the order of
    // the rules and not the order of the records.
    for (const auto &pass : passes) {
        if (FFileStatus == fisIgnored || FFileStatus == fisError)
            return;
        FParentManager->IterateThruFiles([&](TDmsDatabaseFile *Y) {
            if (Y != this && FFileStatus != fisIgnored && FFileStatus != fisError)
                pass(*Y);
        });
    }
}

// Carries out the operations chosen by the reconcile step. Failures in the steps show up as a
// changed status, which is why it is tested again between them. The exception for a client change
// is not caught here and ends the whole SyncDocuments walk.
void TDmsDatabaseFile::SyncDocument()
{
    if (FFileStatus != fisUnsynced)
        return;
    TSQL_QueryPtr query = FSQL_FrameWork->CreateQuery();
    if (FSyncDirection == sdDownload) {
        if (FSyncOps.Contains(soClient))
            throw Exception(QStringLiteral("Invalid download sync mode: client"));
        // The move comes first because the contents are written to the new path. If it fails, the
        // status is no longer fisUnsynced and the download is skipped.
        if (FSyncOps.Contains(soLocation) || FSyncOps.Contains(soFileName))
            MoveLocalFile();
        if (FFileStatus == fisUnsynced && FSyncOps.Contains(soFile))
            DownloadFileContents(*query);
    } else if (FSyncDirection == sdDownloadNew) {
        DownloadNewFile(*query);
    } else {
        return;
    }
    // Reached unchanged only when no step reported an error. A document that was turned into a
    // note also ends as synced here, since ConvertToNote sets no status.
    if (FFileStatus == fisUnsynced)
        SetFileStatus(fisSynced, QString(), sdUnknown, {});
}

// Returns false with the error already set on this document. The root itself is accepted at once,
// and cleanPath makes spellings such as docs/ and docs compare equal.
bool TDmsDatabaseFile::CreateFolder(const QString &AFolder)
{
    const QString root = FParentManager->FRootFolder;
    if (QDir::cleanPath(AFolder) == QDir::cleanPath(root))
        return true;
    try {
        DmsSyncCheckTarget(root, AFolder, false);
    } catch (const EDmsSyncPathError &e) {
        SetError(e.Message());
        return false;
    }
    // The location is tested again after mkpath, when the folders really exist on disk, because
    // the check above ran while some of them may still have been missing.
    if (!QDir().mkpath(AFolder) || !DmsSyncPathIsBelowRoot(root, AFolder)) {
        SetError(QStringLiteral("Failed to create folder: ") + AFolder);
        return false;
    }
    return true;
}

// Moves the local file from FFileOriAbsPath to FFileAbsPath; both ends must pass the target check
// before anything on disk is changed.
void TDmsDatabaseFile::MoveLocalFile()
{
    const QString root = FParentManager->FRootFolder;
    const QString oldPath = FFileOriAbsPath;
    if (!QFileInfo::exists(oldPath) && !QFileInfo(oldPath).isSymLink() && !FSyncOps.Contains(soFile)) {
        SetError(QStringLiteral("Original file not found: ") + oldPath);
        return;
    }
    try {
        DmsSyncCheckTarget(root, oldPath, false);
        DmsSyncCheckTarget(root, FFileAbsPath, false);
    } catch (const EDmsSyncPathError &e) {
        SetError(e.Message());
        return;
    }
    if (!CreateFolder(DmsSyncFolderPart(FFileAbsPath)))
        return;
    // A rename that only changes letter case is a rename of the same file; any other existing target
    // is a different file and is never replaced.
    const bool caseOnly = SameTextFast(oldPath, FFileAbsPath) && oldPath != FFileAbsPath;
    // A move that refuses existing targets would take the file itself for one on a disk that
    // ignores case, so a change from a.pdf to A.pdf uses the plain rename. That call replaces an
    // existing target, which is why it is kept to this one case.
    const bool moved = caseOnly
        ? ::rename(QFile::encodeName(oldPath).constData(), QFile::encodeName(FFileAbsPath).constData()) == 0
        : DmsSyncMoveFileNoReplace(oldPath, FFileAbsPath);
    if (!moved) {
        SetError(QStringLiteral("Failed to rename file from ") + Quoted(oldPath) + QStringLiteral(" to: ")
            + Quoted(FFileAbsPath));
        return;
    }
    // When the contents are still to be downloaded, WriteBody stores the sync after writing them.
    // Storing it here would record a finished sync while the file still held the old contents.
    if (!FSyncOps.Contains(soFile)) {
        TSQL_QueryPtr query = FSQL_FrameWork->CreateQuery();
        StoreSync(*query);
    }
}

void TDmsDatabaseFile::DownloadFileContents(TSQL_Query &AQuery)
{
    if (!QFileInfo::exists(FFileAbsPath)) {
        if (!FSyncOps.Contains(soLocation) && !FSyncOps.Contains(soFileName)) {
            SetError(QStringLiteral("The file to be updated is missing at download destination"));
            return;
        }
        if (!CreateFolder(DmsSyncFolderPart(FFileAbsPath)))
            return;
    }
    WriteBody(AQuery, false);
}

// Writes a document to a place where no file may exist yet, and cleans the file name first if
// necessary.
void TDmsDatabaseFile::DownloadNewFile(TSQL_Query &AQuery)
{
    const QString folder = DmsSyncFolderPart(FFileAbsPath);
    if (PathHasInvalidChars(folder)) {
        SetError(QStringLiteral("Folder name contains an invalid character: ") + folder);
        return;
    }
    if (!CreateFolder(folder))
        return;
    // Reconciling looked at the disk earlier; a file may have appeared since then, or been written
    // for another document in the same run.
    if (FileExistsIgnoringCase(FFileAbsPath)) {
        SetError(QStringLiteral("Another file already exists at download destination"));
        return;
    }
    const QString name = DmsSyncNamePart(FFileAbsPath);
    static const QString kInvalid = QStringLiteral("<>/|\\:;*?\"");
    // Names from ReconcileNewDocument were already cleaned, but ReconcileOrphanDocument takes the
    // stored name as it is. Each invalid character becomes one underscore, so Offer 5?.pdf turns
    // into Offer 5_.pdf.
    if (ContainsAnyChar(name, kInvalid)) {
        QString cleaned = name;
        for (QChar &c : cleaned)
            if (kInvalid.contains(c))
                c = QLatin1Char('_');
        // Both paths change together because StoreSync saves both and takes the file name from the
        // absolute one. The absolute path uses a slash and the relative one a backslash.
        FFileAbsPath = folder + QLatin1Char('/') + cleaned;
        FFileRelPath = WithTrailingBackslash(DmsSyncFolderPart(FFileRelPath)) + cleaned;
        // Cleaning can make different names equal, as a?b and a*b both become a_b, so the new name
        // has to be looked up again.
        if (FileExistsIgnoringCase(FFileAbsPath)) {
            SetError(QStringLiteral(
                "The file name contains invalid characters and another file already exists at download destination"));
            return;
        }
    }
    WriteBody(AQuery, true);
}

// Writes the body to FFileAbsPath and then records the sync, in that order, so a failed write
// leaves no sync record. Only new downloads pass true for ANoteWithoutBody; an update of an
// existing file never turns its document into a note.
void TDmsDatabaseFile::WriteBody(TSQL_Query &AQuery, bool ANoteWithoutBody)
{
    try {
        DmsSyncCheckTarget(FParentManager->FRootFolder, FFileAbsPath, true);
        std::unique_ptr<TDBC_Record> row = FSQL_FrameWork->GetDBC<TDBC_Documents>()->CreateDatabaseRecord();
        auto &document = static_cast<TDBC_DocumentRecord &>(*row);
        document.ReadInfo(AQuery, FDocumentID, TDBC_DocumentRecord::fbOriginal);
        if (ANoteWithoutBody && document.GetDocBody().IsNull()) {
            ConvertToNote();
            return;
        }
        // Written to a temporary file beside the target and renamed over it: a failure leaves the old file.
        document.SaveDocBodyToFile(FFileAbsPath, &AQuery);
        StoreSync(AQuery);
    } catch (const Exception &e) {
        SetError(e.Message());
    }
}

// Replaces a document that has no body with a note carrying its title, owner, links and deleted
// flag. An unknown driver throws before any statement is executed, so the document stays, and
// WriteBody puts the message on it.
void TDmsDatabaseFile::ConvertToNote()
{
    const QString id = QString::number(FDocumentID);
    QStringList statements;
    switch (FSQL_FrameWork->GetSqlDriverType()) {
    case sdtSqlServer:
        // The local DOC_TIMESTAMP is shifted to UTC by the server's present offset in whole hours.
        // On a server two hours ahead of UTC, DATEDIFF gives -2 and 09:30 is stored as 07:30.
        statements << QStringLiteral(
                          "INSERT INTO TT_NOTES ([NOTE_TEXT],[NOTE_CREATED_TIMESTAMP_UTC],[NOTE_UPDATED_TIMESTAMP_UTC],"
                          "[OWNER_ID],[TICKET_ID],[TASK_ID],[CUSTOMER_ID],[NOTE_DELETED],[PAYMENT_ID],[INVOICE_ID]) "
                          "SELECT DOC_TITLE, DATEADD(hh, DATEDIFF(hh, GETDATE(), GETUTCDATE()), [DOC_TIMESTAMP]), "
                          "DATEADD(hh, DATEDIFF(hh, GETDATE(), GETUTCDATE()), [DOC_TIMESTAMP]),[OWNER_ID],[TICKET_ID],"
                          "[TASK_ID],[CUSTOMER_ID],[DOC_DELETED],[PAYMENT_ID],[INVOICE_ID] FROM TT_DOCS WHERE DOC_ID=")
                + id + QLatin1Char(';');
        break;
    case sdtMySql:
        // Here CONVERT_TZ does the same conversion, from the server's system time zone to UTC.
        statements << QStringLiteral(
                          "INSERT INTO TT_NOTES (`NOTE_TEXT`,`NOTE_CREATED_TIMESTAMP_UTC`,`NOTE_UPDATED_TIMESTAMP_UTC`,"
                          "`OWNER_ID`,`TICKET_ID`,`TASK_ID`,`CUSTOMER_ID`,`NOTE_DELETED`,`PAYMENT_ID`,`INVOICE_ID`) "
                          "SELECT DOC_TITLE, CONVERT_TZ(`DOC_TIMESTAMP`, 'SYSTEM', '+00:00'), "
                          "CONVERT_TZ(`DOC_TIMESTAMP`, 'SYSTEM', '+00:00'),`OWNER_ID`,`TICKET_ID`,`TASK_ID`,"
                          "`CUSTOMER_ID`,`DOC_DELETED`,`PAYMENT_ID`,`INVOICE_ID` FROM TT_DOCS WHERE DOC_ID=")
                + id + QLatin1Char(';');
        break;
    default:
        throw Exception(
            QStringLiteral("Invalid SQL driver code: ") + QString::number(int(FSQL_FrameWork->GetSqlDriverType())));
    }
    // The delete has to follow the insert, which reads its values from the very row that is
    // removed.
    statements << QStringLiteral("DELETE FROM TT_DOCS WHERE DOC_ID=") + id + QLatin1Char(';');
    // One transaction: a document is never lost without its note.
    FSQL_FrameWork->ExecuteStatements(statements, true, true, false);
}

// Records the file's present paths, name and sync time in the document's row. It runs after the
// file is in place, and a failure becomes the document's error, so SyncDocument does not mark it
// as synced.
void TDmsDatabaseFile::StoreSync(TSQL_Query &AQuery)
{
    try {
        auto *documents = FSQL_FrameWork->GetDBC<TDBC_Documents>();
        std::unique_ptr<TDBC_Record> row = documents->CreateDatabaseRecord();
        auto &document = static_cast<TDBC_DocumentRecord &>(*row);
        document.ReadInfo(AQuery, FDocumentID, TDBC_DocumentRecord::fbNone);
        // Comes after reading and before setting, so that the fields set below are the ones that
        // count as changed.
        document.ResetModified();
        const QString name = DmsSyncNamePart(FFileAbsPath);
        document.SetStringByIndex(documents->IDX_DOC_ORI_FILE_PATH_REL, FFileRelPath);
        document.SetStringByIndex(documents->IDX_DOC_ORI_FILE_PATH_ABS, FFileAbsPath);
        document.SetStringByIndex(documents->IDX_DOC_ORI_FILE_NAME, name);
        document.SetStringByIndex(documents->IDX_DOC_FILENAME, name);
        // The delta is in days and is taken off this machine's UTC time to follow the server's
        // clock. A delta of 1/86400 makes the stored time one second earlier than the local one.
        const double delta = FSQL_FrameWork->ServerTimeManager()->GetServerTimeUtcDelta();
        document.SetValueByIndex(documents->IDX_DOC_SYNC_FILE_TIMESTAMP_UTC,
            Variant::FromDateTime(TServerTimeManager::GetLocalTimeNowUTC() - delta));
        document.NotifyDBC_Update(FParentManager);
        // Set only after the update went through; if that throws, the record keeps its former
        // name.
        FFileName = name;
    } catch (const Exception &e) {
        SetError(e.Message());
    }
}

// ---------------------------------------------------------------------------------------------
// The loader thread

class TDmsDatabaseFileManager::TDatabaseFileCacheLoader final : public TStdPooledThread
{
public:
    TDatabaseFileCacheLoader(TStdThreadPool *APool, TDmsDatabaseFileManager *AParent)
        : TStdPooledThread(APool), FParentCache(AParent), FSQL_FrameWork(AParent->FSQL_FrameWork)
    { }

protected:
    // Works in three phases: collect the IDs, read the rows in batches, then fill in missing
    // hashes. An abort leaves through EAbort or a plain return and sets no loading error, while
    // other exceptions end up in FLoadingError. Records read before that point stay in the index.
    void Execute() override
    {
        const bool withProgress = bool(FParentCache->FOnProgressEvent);
        QElapsedTimer stopwatch;
        stopwatch.start();
        // Progress is 0 while rows are read and 100 while hashes are filled in. With
        // AOnlyAfterASecond a call is dropped unless more than 1000 ms have passed since the last
        // report: calls after 400 and 900 ms do nothing, one after 1001 ms goes through and
        // restarts the clock.
        auto report = [&](double AProgress, bool AOnlyAfterASecond) {
            if (!withProgress || (AOnlyAfterASecond && stopwatch.elapsed() <= 1000))
                return;
            Synchronize([this, AProgress] { FParentCache->DoProgress(AProgress); });
            stopwatch.restart();
        };
        try {
            report(0, false);
            TSQL_QueryPtr query = FSQL_FrameWork->CreateQuery();
            TStdUniqueIdList ids(50000, true);
            // The IDs are gathered completely before the rows are read, because both steps use the
            // same query object.
            FSQL_FrameWork->sqlIterate(*query,
                QStringLiteral("SELECT DOC_ID FROM TT_DOCS WHERE (DOC_DELETED = 0) ORDER BY DOC_ID DESC"),
                [&](TSQL_Query &ARow) { ids.TryAdd(ARow.FieldByName(QStringLiteral("DOC_ID")).Value().ToInt64()); });
            ids.Batch(100, [&](const TStdUniqueIdList &ABatch) {
                // An exception is used because a return would only leave this callback and not the
                // batches that follow.
                if (IsAborted())
                    throw EAbort(QString());
                report(0, true);
                FSQL_FrameWork->sqlIterate(*query,
                    QStringLiteral(
                        "SELECT DOC_ORI_FILE_PATH_REL, DOC_ORI_FILE_PATH_ABS, DOC_ORI_FILE_NAME, DOC_TITLE, "
                        "DOC_ORI_FILE_TIMESTAMP_UTC, DOC_ORI_FILE_HASH_CODE, DOC_SYNC_FILE_TIMESTAMP_UTC, "
                        "DOC_DELETED, DOC_ID, DOC_SIZE, CUSTOMER_ID, CATEGORY_ID, DOC_SUBCATEGORY FROM TT_DOCS "
                        "WHERE DOC_ID IN (")
                        + ABatch.GetListOfIDs(QStringLiteral(",")) + QStringLiteral(") ORDER BY DOC_ID DESC"),
                    [&](TSQL_Query &ARow) {
                        if (IsAborted())
                            throw EAbort(QString());
                        auto record = std::make_unique<TDmsDatabaseFile>(FSQL_FrameWork, FParentCache);
                        record->ReadFromQuery(ARow);
                        std::lock_guard lock(FParentCache->FLock);
                        const qint64 id = record->FDocumentID;
                        FParentCache->FRecords[id] = std::move(record);
                    });
            });
            // The pointers are copied so that the lock can be released between documents during
            // the slow hash phase. They stay valid because the index owns the records and
            // StartLoading waits for this thread before it clears them.
            std::vector<TDmsDatabaseFile *> records;
            {
                std::lock_guard lock(FParentCache->FLock);
                for (auto &entry : FParentCache->FRecords)
                    records.push_back(entry.second.get());
            }
            for (TDmsDatabaseFile *record : records) {
                if (IsAborted())
                    return;
                // Called before the lock is taken, so the progress handler run through Synchronize
                // does not meet a lock held by this thread.
                report(100, true);
                std::lock_guard lock(FParentCache->FLock);
                record->LoadMissingHashCode(*query);
            }
            report(100, false);
        } catch (const EAbort &) {
        } catch (const Exception &e) {
            std::lock_guard lock(FParentCache->FLock);
            FParentCache->FLoadingError = e.Message();
        }
    }

private:
    TDmsDatabaseFileManager *FParentCache;
    TDBC_Factory *FSQL_FrameWork;
};

// ---------------------------------------------------------------------------------------------
// TDmsDatabaseFileManager

TDmsDatabaseFileManager::TDmsDatabaseFileManager(TStdWinSynchronizer *, TDBC_Factory *ASQL_FrameWork)
    : FSQL_FrameWork(ASQL_FrameWork),
      FThreadPool(std::make_unique<TStdThreadPool>(QStringLiteral("DatabaseFileManager")))
{ }

// The loader keeps plain pointers to this manager and its records, so it has to be finished before
// any member goes away.
TDmsDatabaseFileManager::~TDmsDatabaseFileManager()
{
    StopLoading();
    FThreadPool.reset();
}

void TDmsDatabaseFileManager::ClearRecords()
{
    std::lock_guard lock(FLock);
    FRecords.clear();
    FLoadingError.clear();
}

void TDmsDatabaseFileManager::StartLoading()
{
    // The old loader must be gone before the index is cleared, or it would go on adding records to
    // the new one. Clearing also destroys the records behind all pointers handed out earlier.
    FThreadPool->AbortAndWaitForThreads();
    ClearRecords();
    (new TDatabaseFileCacheLoader(FThreadPool.get(), this))->Resume();
}

void TDmsDatabaseFileManager::StopLoading()
{
    if (FThreadPool->GetChildThreadCount() > 0)
        FThreadPool->AbortAndWaitForThreads();
}

// True means only that no loader is running. That also holds before the first load, after an abort
// and after a failure, when the index may be empty or incomplete, so GetLoadingError has to be
// checked as well.
bool TDmsDatabaseFileManager::IsLoadingFinished() const
{
    return FThreadPool->GetChildThreadCount() == 0;
}

void TDmsDatabaseFileManager::WaitForLoadingToFinish()
{
    FThreadPool->WaitForThreadsAndQueue();
}

bool TDmsDatabaseFileManager::CheckForThreads()
{
    return FThreadPool->CheckForThreads();
}

QString TDmsDatabaseFileManager::GetLoadingError() const
{
    std::lock_guard lock(FLock);
    return FLoadingError;
}

// Throws for an unknown ID instead of returning null. The record still belongs to the index: the
// pointer is good only until the records are cleared, and the lock no longer covers it once this
// returns.
TDmsDatabaseFile *TDmsDatabaseFileManager::GetRecord(qint64 ADocumentID)
{
    // The syncing thread walks a loaded index; only the owner's thread waits for the loader.
    if (!IsLoadingFinished())
        WaitForLoadingToFinish();
    // The wait above has to come before the lock. The loader takes FLock for each record, so
    // waiting for it while holding the lock would never end.
    std::lock_guard lock(FLock);
    const auto it = FRecords.find(ADocumentID);
    if (it == FRecords.end())
        throw Exception(QStringLiteral("Document ID not found in TDocumentSyncManagerDatabaseFileCache.GetRecord: ")
            + QString::number(ADocumentID));
    return it->second.get();
}

void TDmsDatabaseFileManager::SetFileStatus(qint64 ADocumentID, TDmsSyncFileStatus AFileStatus,
    const QString &AFileStatusText, TDmsSyncDirection ASyncDirection, TDmsSyncOps ASyncOps)
{
    // The syncing thread walks a loaded index; only the owner's thread waits for the loader.
    if (!IsLoadingFinished())
        WaitForLoadingToFinish();
    std::lock_guard lock(FLock);
    const auto it = FRecords.find(ADocumentID);
    if (it == FRecords.end())
        throw Exception(QStringLiteral("Document ID not found in TDocumentSyncManagerDatabaseFileCache.SetFileStatus: ")
            + QString::number(ADocumentID));
    it->second->SetFileStatus(AFileStatus, AFileStatusText, ASyncDirection, ASyncOps);
}

// The predicate runs with FLock held. The list contains borrowed pointers that become invalid when
// the records are cleared.
TDmsDatabaseFileManager::TRecordList TDmsDatabaseFileManager::Select(
    const std::function<bool(const TDmsDatabaseFile &)> &APredicate)
{
    // The syncing thread walks a loaded index; only the owner's thread waits for the loader.
    if (!IsLoadingFinished())
        WaitForLoadingToFinish();
    std::lock_guard lock(FLock);
    TRecordList list;
    for (auto &entry : FRecords)
        if (APredicate(*entry.second))
            list.push_back(entry.second.get());
    return list;
}

TDmsDatabaseFileManager::TRecordList TDmsDatabaseFileManager::GetSameHashList(const TSHA512 &AFileHashCode)
{
    // An empty hash stands for an unknown content, for instance a document without a body.
    // Comparing it would make all such documents look identical.
    if (AFileHashCode.IsEmpty())
        return {};
    return Select([&](const TDmsDatabaseFile &R) { return R.FFileHashCode == AFileHashCode; });
}

TDmsDatabaseFileManager::TRecordList TDmsDatabaseFileManager::GetSameAbsList(const QString &AFileAbsPath)
{
    return Select([&](const TDmsDatabaseFile &R) { return SameTextFast(R.FFileAbsPath, AFileAbsPath); });
}

TDmsDatabaseFileManager::TRecordList TDmsDatabaseFileManager::GetSameRelList(const QString &AFileRelPath)
{
    return Select([&](const TDmsDatabaseFile &R) { return SameTextFast(R.FFileRelPath, AFileRelPath); });
}

// Holds FLock for the whole walk, so other threads that need the index wait until it ends. The
// reconcile steps call this again from inside a consumer, so FLock must allow the same thread to
// take it twice. A consumer may change records but must not add or remove any while the walk is
// under way.
void TDmsDatabaseFileManager::IterateThruFiles(const TFileConsumer &AConsumer)
{
    // The syncing thread walks a loaded index; only the owner's thread waits for the loader.
    if (!IsLoadingFinished())
        WaitForLoadingToFinish();
    std::lock_guard lock(FLock);
    for (auto &entry : FRecords)
        AConsumer(entry.second.get());
}

int TDmsDatabaseFileManager::RecordCount()
{
    // The syncing thread walks a loaded index; only the owner's thread waits for the loader.
    if (!IsLoadingFinished())
        WaitForLoadingToFinish();
    std::lock_guard lock(FLock);
    return int(FRecords.size());
}

// Has to run after loading and before reconciling or syncing, since it sets the root folder and
// the target paths both depend on.
void TDmsDatabaseFileManager::BuildTargetFilePaths(
    const QString &ARootFolder, qint64 ARootCategoryID, const QHash<qint64, QString> &ACustomerSyncFolders)
{
    FRootFolder = QDir::cleanPath(ARootFolder.trimmed());
    IterateThruFiles([&](TDmsDatabaseFile *R) {
        // The stored absolute path was written by whichever machine synced last; the file is where its
        // sync path puts it below this root, and a sync path that would leave the root is an error.
        if (!R->FFileRelPath.isEmpty()) {
            try {
                R->FFileAbsPath = DmsSyncAbsPath(FRootFolder, R->FFileRelPath);
            } catch (const EDmsSyncPathError &e) {
                R->FFileAbsPath.clear();
                // An error from loading, such as a damaged hash, came first and is kept; the path
                // error is only recorded when there is none.
                if (R->FFileError.isEmpty())
                    R->FFileError = e.Message();
            }
        }
        // A client without an entry in the map yields an empty folder name, which
        // ReconcileDocument reports as a missing client folder.
        R->FTargetFilePath.Build(FSQL_FrameWork, R->FCategoryID, R->FSubCategory, FRootFolder, ARootCategoryID,
            ACustomerSyncFolders.value(R->FCustomerID), R->FFileName);
    });
}

// A document handled later can still change one handled earlier, because CheckForDuplicateDownload
// may set the other one to ignored. The results are therefore final only when the whole walk is
// done.
void TDmsDatabaseFileManager::ReconcileDocuments(qint64 ARootCategoryID, const QSet<qint64> &ACategoryList)
{
    IterateThruFiles([&](TDmsDatabaseFile *R) { R->ReconcileDocument(ARootCategoryID, ACategoryList); });
}

// File and database work runs inside the walk, so FLock stays held until the last document is
// finished.
void TDmsDatabaseFileManager::SyncDocuments()
{
    IterateThruFiles([](TDmsDatabaseFile *R) { R->SyncDocument(); });
}

// Documents that were ignored or ended with an error are not counted, so 0 does not mean that all
// of them were synced.
int TDmsDatabaseFileManager::GetUnsyncedFileCount()
{
    int count = 0;
    IterateThruFiles([&](TDmsDatabaseFile *R) { count += R->Unsynced() ? 1 : 0; });
    return count;
}

// The loader calls this through Synchronize and not directly from its own thread.
void TDmsDatabaseFileManager::DoProgress(double AProgress)
{
    if (FOnProgressEvent)
        FOnProgressEvent(AProgress);
}

} // namespace bcv
