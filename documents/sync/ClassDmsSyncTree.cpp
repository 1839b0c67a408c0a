/*
 * Builds a tree of the folders and files below a root, gives the folders roles through rule
 * actions, and writes changed files to the database. Loading reads the disk first and makes the
 * nodes afterwards; rule actions then mark folders as clients, categories or sub-folders and
 * attach the latter two to a second, mapped tree. That mapped tree is matched with the document
 * folders in the database, and their IDs are copied back to the disk folders. Uploads take client,
 * category and sub-folder from the file's parent folder, so mapping has to come before syncing.
 * PrepareRootFolders must run before any folder is mapped, and again after a reload or reset.
 */
#include "documents/sync/ClassDmsSyncTree.h"

#include "datacache/DBC_Factory.h"
#include "documents/sync/DmsSyncPaths.h"
#include "documents/sync/DmsXmlDocument.h"
#include "foundation/crypto/SHA512.h"
#include "foundation/files/StdFileRoutines.h"
#include "foundation/files/StdLargeFile.h"
#include "foundation/text/TextRoutines.h"
#include "records/clients/ClassDBC_Customers.h"
#include "records/clients/ClassDBC_DocumentFolders.h"
#include "records/documents/ClassDBC_Documents.h"
#include "sql/driver/SQL_Parameters.h"
#include "sql/session/SQL_FrameWorkSession.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace bcv {

namespace {

// The bytes of a name with every byte outside printable ASCII written as \xNN.
QByteArray EscapedName(const QByteArray &AName)
{
    QByteArray out;
    for (const char c : AName) {
        const auto b = static_cast<unsigned char>(c);
        // The backslash is escaped too, so that a \x in the output is an escape and not part of
        // the name: the byte 0x0A becomes \x0A and a backslash becomes \x5C.
        if (b >= 0x20 && b < 0x7F && b != '\\')
            out.append(c);
        else
            out.append("\\x").append(QByteArray::number(b, 16).rightJustified(2, '0').toUpper());
    }
    return out;
}

// This text also serves as a marker: SetCustomerStatus finds the errors it set itself by comparing
// with it, so setting and lifting must use the same constant.
const QString kMustBeMapped = QStringLiteral("Reconciled client folder must be mapped to a client record");

TSQL_Parameter Param(const char *AName, const Variant &AValue, TFieldType AType = ftWideString)
{
    TSQL_Parameter p;
    p.Name = QString::fromLatin1(AName);
    p.Value = AValue;
    p.DataType = AType;
    return p;
}

Variant TextOrNull(const QString &AText)
{
    // Blank text is stored as NULL, so an empty and a blank-only sub-folder look the same in the
    // database.
    return Trim(AText).isEmpty() ? Variant::Null() : Variant(AText);
}

TDateTime ServerNowUtc(TDBC_Factory *AFactory)
{
    return TServerTimeManager::GetLocalTimeNowUTC() - AFactory->ServerTimeManager()->GetServerTimeUtcDelta();
}

} // namespace

// ---------------------------------------------------------------------------------------------
// TDmsSyncFileInfo

TDmsSyncFileInfo::TDmsSyncFileInfo(
    TDmsSyncFileFolderInfo *AParentFolder, const QString &AFilePath, const TDmsFileStat *AStat)
    : FParentTree(AParentFolder ? AParentFolder->FParentTree : nullptr), FParentFolder(AParentFolder)
{
    FFileName = AFilePath.mid(AFilePath.lastIndexOf(QLatin1Char('/')) + 1);
    // A path ending in a slash has an empty name. This check also has to precede the next
    // statement, which uses the parent and its tree without testing them.
    if (FFileName.isEmpty() || !AParentFolder)
        throw Exception(QStringLiteral("Blank files/folders are not allowed in TDocumentSyncManagerFileInfo.Init"));
    FLocalFile
        = FParentTree->LocalFileManager()->AddRecord(AFilePath, AParentFolder->GetRelativePath() + FFileName, AStat);
    // Reset looks up the relative path, which comes from the index record, so the record must be
    // set by now.
    Reset();
}

void TDmsSyncFileInfo::Reset()
{
    FDocumentID = 0;
    DocumentIDs.clear();
    // The ignore list is asked first: an ignored file whose name contains a backslash is reported
    // as ignored, not as an error.
    if (FParentTree->FileInIgnoreList(GetFileRelPath()))
        SetFileStatus(fisIgnored, QStringLiteral("The file is in the ignore list"), sdUnknown, {});
    else if (FFileName.contains(QLatin1Char('\\')))
        SetFileStatus(fisError, QStringLiteral("The file name contains a backslash, which stored paths cannot hold"),
            sdUnknown, {});
    else
        SetFileStatus(fisReady, QString(), sdUnknown, {});
}

QString TDmsSyncFileInfo::GetFileStatusText(bool AExtendedStatus) const
{
    return AExtendedStatus ? GetExtendedStatusText() : FFileStatusText;
}

QString TDmsSyncFileInfo::GetFileAbsPath() const
{
    return FLocalFile ? FLocalFile->GetFileAbsPath() : QString();
}

QString TDmsSyncFileInfo::GetFileRelPath() const
{
    return FLocalFile ? FLocalFile->GetFileRelPath() : QString();
}

qint64 TDmsSyncFileInfo::GetParentFolderCustomerID() const
{
    // No null test is needed, as the constructor refuses a file without a parent folder.
    return FParentFolder->FCustomerID;
}

qint64 TDmsSyncFileInfo::GetParentFolderCategoryID() const
{
    return FParentFolder->FCategoryID;
}

QString TDmsSyncFileInfo::GetParentFolderSubCategory() const
{
    // The sub-folder path inside the database folder: the targets of the sub-folder chain.
    QString path;
    for (const TDmsSyncFileFolderInfo *f = FParentFolder; f && f->FFolderStatus == fosSubCategory;
         f = f->GetParentFileFolder())
        path = JoinWithSeparator(f->GetTargetFolderName(), path, QStringLiteral(" \\ "));
    return path;
}

void TDmsSyncFileInfo::CheckStep(const char *AStep, TDmsSyncDirection ADirection, int AOp) const
{
    // fisSynced is accepted because StepDone sets it after the first of several operations, while
    // the direction stays in place until Sync has run them all.
    const bool ok = (FFileStatus == fisUnsynced || FFileStatus == fisSynced) && FSyncDirection == ADirection
        && (AOp < 0 || FSyncOps.Contains(TDmsSyncOp(AOp)));
    if (!ok)
        throw Exception(QStringLiteral("Invalid file status/op/direction in TDocumentSyncManagerFileInfo.%1: ")
                            .arg(QLatin1String(AStep))
            + DmsSyncFileStatusToText(FFileStatus, FSyncDirection, FSyncOps));
    // A new upload passes -1 for the operation and has no document yet; the other steps update a
    // row and need its ID.
    if (AOp >= 0 && FDocumentID == 0)
        throw Exception(
            QStringLiteral("Invalid DocumentID = 0 in TDocumentSyncManagerFileInfo.%1").arg(QLatin1String(AStep)));
}

void TDmsSyncFileInfo::StepDone(int AOp)
{
    FFileStatus = fisSynced;
    FFileStatusText.clear();
    // Clearing the bit keeps a finished operation from passing CheckStep again: the bits 0101
    // (contents and location) become 0100 after soFile.
    if (AOp >= 0)
        FSyncOps = TDmsSyncOps::FromBits(quint8(FSyncOps.Bits() & ~(1u << AOp)));
}

void TDmsSyncFileInfo::Sync(TDmsSyncRulesDirection ARulesDirection, bool ASendFilePublishNotification,
    TSQL_Query &AQuery, TStdPooledThread *AThread)
{
    // Files without an upload direction return quietly, so the rules check below raises only for a
    // file that really has something to upload.
    if (FSyncDirection != sdUploadNew && FSyncDirection != sdUpload)
        return;
    if (ARulesDirection != rdUpload && ARulesDirection != rdBoth)
        throw Exception(QStringLiteral("Upload direction mode is disabled by rules"));
    if (FSyncDirection == sdUploadNew) {
        SyncUploadNew(ASendFilePublishNotification, AThread);
    } else {
        // The operations run one after another, each with its own statements. If one raises, the
        // finished ones are already struck off the set, while the rest and the direction remain in
        // the plan.
        if (FSyncOps.Contains(soClient))
            SyncUploadClient();
        if (FSyncOps.Contains(soFile))
            SyncUploadFile(AThread);
        if (FSyncOps.Contains(soLocation))
            SyncUploadLocation();
        if (FSyncOps.Contains(soFileName))
            SyncUploadFileName(AQuery);
    }
    // Reached only when no step raised. With the direction cleared, another call returns at the
    // top without touching the database.
    FSyncDirection = sdUnknown;
}

void TDmsSyncFileInfo::SyncUploadNew(bool ASendFilePublishNotification, TStdPooledThread *AThread)
{
    CheckStep("SyncUploadNew", sdUploadNew, -1);
    TDBC_Factory *factory = FParentTree->SQL_FrameWork();
    auto *documents = factory->GetDBC<TDBC_Documents>();
    std::unique_ptr<TDBC_Record> row = documents->CreateDatabaseRecord();
    auto &document = static_cast<TDBC_DocumentRecord &>(*row);
    document.ReadFromFile(GetFileAbsPath());
    document.SetStringByIndex(documents->IDX_DOC_ORI_FILE_PATH_REL, GetFileRelPath());
    document.SetValueByIndex(documents->IDX_DOC_SYNC_FILE_TIMESTAMP_UTC, Variant::FromDateTime(ServerNowUtc(factory)));
    document.SetCustomerID(GetParentFolderCustomerID());
    // A negative category ID is the placeholder that ReconcileFolders gives to a folder not
    // created yet; it is stored as 0, as is no category.
    document.SetDocumentFolderID(std::max<qint64>(0, GetParentFolderCategoryID()));
    if (FParentFolder->FFolderStatus == fosSubCategory)
        document.SetDocumentSubFolder(GetParentFolderSubCategory());
    document.SetValueByIndex(documents->IDX_DOC_PUBLISHED, Variant::Null());
    document.SetOwnerUserID(FParentTree->Session()->GetCurrentUserID());
    document.SetDeliveryToClientPortal(ASendFilePublishNotification && document.PublishToClientPortalOnCreate());
    document.CreateNewDocument(FParentTree->Session()->GetSessionMutex(), FParentTree, AThread);
    // The identity exists only after the insert, and 0 counts as a failed store. The file turns to
    // synced only after that test.
    FDocumentID = document.GetIdentityValue();
    if (FDocumentID == 0)
        throw Exception(QStringLiteral("Failed to store the new document for file: ") + GetFileAbsPath());
    StepDone(-1);
}

void TDmsSyncFileInfo::SyncUploadClient()
{
    CheckStep("SyncUploadClient", sdUpload, soClient);
    const qint64 client = GetParentFolderCustomerID();
    // Unlike a category, where 0 means none, an upload of the client assignment needs a real
    // client.
    if (client == 0)
        throw Exception(QStringLiteral("Invalid CustomerID = 0 in TDocumentSyncManagerFileInfo.SyncUploadClient"));
    FParentTree->SQL_FrameWork()->sqlExec(QStringLiteral("UPDATE [TT_DOCS] SET [CUSTOMER_ID]=")
        + QString::number(client) + QStringLiteral(" WHERE [DOC_ID]=") + QString::number(FDocumentID));
    StepDone(soClient);
}

// Stores a copy of the document's present body as a new document when that body was never synced
// and differs from the file. Returns the log text that describes the copy, or an empty text when
// none was needed. The caller must run this before it overwrites the body.
QString TDmsSyncFileInfo::KeepNeverSyncedContents(const QByteArray &ANewBody, TStdPooledThread *AThread)
{
    TDBC_Factory *factory = FParentTree->SQL_FrameWork();
    auto *documents = factory->GetDBC<TDBC_Documents>();
    std::unique_ptr<TDBC_Record> row = documents->CreateDatabaseRecord();
    auto &document = static_cast<TDBC_DocumentRecord &>(*row);
    // The body is read only for a document that was never synced.
    document.ReadInfo(FDocumentID, TDBC_DocumentRecord::fbNone);
    // A sync timestamp marks the document as synced before; its body is then not even loaded.
    if (!document.GetValueByIndex(documents->IDX_DOC_SYNC_FILE_TIMESTAMP_UTC).IsNull())
        return QString();
    document.LoadDocBody(nullptr);
    const Variant body = document.GetDocBody();
    // Nothing would be lost when there is no stored body or when it equals the new one byte for
    // byte.
    if (body.IsNull() || body.ToByteArray() == ANewBody)
        return QString();
    // The copy's name comes from the original file name, then the document's own file name, then
    // the name of the file being uploaded, taking the first that is not blank.
    QString name = Trim(document.GetStringByIndex(documents->IDX_DOC_ORI_FILE_NAME));
    if (name.isEmpty())
        name = Trim(document.GetFileName());
    if (name.isEmpty())
        name = FFileName;
    const QFileInfo parts(name);
    const QString suffix = parts.suffix().isEmpty() ? QString() : QLatin1Char('.') + parts.suffix();
    const QString mark = QStringLiteral(" (earlier version)");
    // completeBaseName keeps inner dots: report.v2.pdf becomes "report.v2 (earlier version).pdf",
    // so the copy keeps its file type.
    const QString copyName = parts.completeBaseName() + mark + suffix;
    const QString title = Trim(document.GetTitle());
    document.SetStringByIndex(documents->IDX_DOC_ORI_FILE_NAME, copyName);
    document.SetStringByIndex(documents->IDX_DOC_FILENAME, copyName);
    document.SetStringByIndex(documents->IDX_DOC_TITLE, (title.isEmpty() ? parts.completeBaseName() : title) + mark);
    // The record still holds the loaded body and its other fields, so storing it as new yields a
    // second document; the original row is left for the caller's update.
    document.CreateNewDocument(FParentTree->Session()->GetSessionMutex(), FParentTree, AThread);
    const qint64 copyID = document.GetIdentityValue();
    // Raising here stops SyncUploadFile before its UPDATE, so the earlier contents are still in
    // place when the copy could not be made.
    if (copyID == 0)
        throw Exception(QStringLiteral("Failed to keep the earlier contents of the document before uploading: ")
            + GetFileAbsPath());
    return QStringLiteral("The document %1 had never been synced: its earlier contents are kept as document %2 "
                          "\"%3\" beside it, and the newer file replaces them: %4")
        .arg(QString::number(FDocumentID), QString::number(copyID), copyName, GetFileRelPath());
}

void TDmsSyncFileInfo::SyncUploadFile(TStdPooledThread *AThread)
{
    CheckStep("SyncUploadFile", sdUpload, soFile);
    TDBC_Factory *factory = FParentTree->SQL_FrameWork();
    Variant body;
    qint64 size = 0;
    TDateTime timeUtc = 0;
    // Body, size and time are taken in one go, and the hash below is computed from the same body,
    // so the stored values describe one state of the file.
    LoadFileToBlobVariantEx(GetFileAbsPath(), body, size, timeUtc);
    // The newer file wins, but contents that never reached a disk are not dropped without a trace.
    const QString kept = KeepNeverSyncedContents(body.ToByteArray(), AThread);
    if (!kept.isEmpty()) {
        TDmsSyncTree *tree = FParentTree;
        // On a worker thread the message is handed over through Synchronize. The text is captured
        // by value, and the direct call serves when there is no worker.
        if (AThread)
            AThread->Synchronize([tree, kept] { tree->DoLogStatus(kept); });
        else
            tree->DoLogStatus(kept);
    }
    const TDateTime now
        = factory->ServerTimeManager()->LocalTimeToServerTimeTz(QDateTimeToDateTime(QDateTime::currentDateTime()));
    // One statement replaces the body together with its size, hash, paths and sync time, so a row
    // does not end up with new contents beside old descriptions. The sync time set here also makes
    // KeepNeverSyncedContents skip this document next time.
    factory->sqlExec(
        QStringLiteral("UPDATE [TT_DOCS] SET [DOC_BODY]=:p1, [DOC_TIMESTAMP]=:p2, [DOC_SIZE]=:p3, "
                       "[DOC_ORI_FILE_PATH_ABS]=:p4, [DOC_ORI_FILE_NAME]=:p5, [DOC_ORI_FILE_TIMESTAMP_UTC]=:p6, "
                       "[DOC_ORI_FILE_HASH_CODE]=:p7, [DOC_ORI_FILE_PATH_REL]=:p8, "
                       "[DOC_SYNC_FILE_TIMESTAMP_UTC]=:p9 WHERE [DOC_ID]=")
            + QString::number(FDocumentID),
        TSQL_ParamArray {Param("p1", body, ftBlob), Param("p2", Variant::FromDateTime(now), ftDateTime),
            Param("p3", Variant(size), ftLargeint), Param("p4", GetFileAbsPath()), Param("p5", FFileName),
            Param("p6", Variant::FromDateTime(timeUtc), ftDateTime),
            Param("p7", TSHA512::FromFileBodyAsString(body), ftFixedWideChar), Param("p8", GetFileRelPath()),
            Param("p9", Variant::FromDateTime(ServerNowUtc(factory)), ftDateTime)});
    StepDone(soFile);
}

void TDmsSyncFileInfo::SyncUploadLocation()
{
    CheckStep("SyncUploadLocation", sdUpload, soLocation);
    // The category, the sub-folder and both paths change together. Placeholder categories below 0
    // are written as 0, and a file outside any sub-folder gets NULL as its sub-folder.
    FParentTree->SQL_FrameWork()->sqlExec(QStringLiteral("UPDATE [TT_DOCS] SET [CATEGORY_ID]=")
            + QString::number(std::max<qint64>(0, GetParentFolderCategoryID()))
            + QStringLiteral(", [DOC_ORI_FILE_PATH_REL]=:frel, [DOC_ORI_FILE_PATH_ABS]=:fabs, [DOC_SUBCATEGORY]=:p "
                             "WHERE [DOC_ID]=")
            + QString::number(FDocumentID),
        TSQL_ParamArray {Param("frel", GetFileRelPath()), Param("fabs", GetFileAbsPath()),
            Param("p", TextOrNull(GetParentFolderSubCategory()))});
    StepDone(soLocation);
}

void TDmsSyncFileInfo::SyncUploadFileName(TSQL_Query &AQuery)
{
    CheckStep("SyncUploadFileName", sdUpload, soFileName);
    TDBC_Factory *factory = FParentTree->SQL_FrameWork();
    const QString id = QString::number(FDocumentID);
    const QString title
        = Trim(factory
                   ->sqlGetValueOrNull(
                       AQuery, QStringLiteral("SELECT [DOC_TITLE] AS RESULT FROM [TT_DOCS] WHERE [DOC_ID]=") + id)
                   .ToString());
    // The stored name has to be read before the update below replaces it, as the title rule
    // compares with the old name.
    const QString stored
        = Trim(factory
                   ->sqlGetValueOrNull(
                       AQuery, QStringLiteral("SELECT [DOC_FILENAME] AS RESULT FROM [TT_DOCS] WHERE [DOC_ID]=") + id)
                   .ToString());
    // The title follows the file name only if it was derived from it. With the stored plan.docx
    // and the title plan, a rename to plan2.docx gives the title plan2; a title such as Budget is
    // kept.
    const QString newTitle = SameTextFast(title, QFileInfo(stored).completeBaseName())
        ? Trim(QFileInfo(FFileName).completeBaseName())
        : title;
    // The parameter fn fills two columns, the original and the current file name.
    factory->sqlExec(
        QStringLiteral("UPDATE [TT_DOCS] SET [DOC_ORI_FILE_PATH_REL]=:frel, [DOC_ORI_FILE_PATH_ABS]=:fabs, "
                       "[DOC_ORI_FILE_NAME]=:fn, [DOC_FILENAME]=:fn, [DOC_TITLE]=:ft WHERE [DOC_ID]=")
            + id,
        TSQL_ParamArray {Param("frel", GetFileRelPath()), Param("fabs", GetFileAbsPath()), Param("fn", FFileName),
            Param("ft", newTitle)});
    StepDone(soFileName);
}

// ---------------------------------------------------------------------------------------------
// TDmsUniquePaths

bool TDmsUniquePaths::HasFolder(const QString &AAbsFolderPath, const QString &ARelFolderPath) const
{
    // A hit on either path is enough: the resolved path finds a folder reached again through a
    // link, the relative path one that would take the same place in the tree. Both are upper-cased
    // here and in AddFolder, and the two must stay alike.
    return AbsFolders.contains(AAbsFolderPath.toUpper()) || RelFolders.contains(ARelFolderPath.toUpper());
}

void TDmsUniquePaths::AddFolder(const QString &AAbsFolderPath, const QString &ARelFolderPath)
{
    AbsFolders.insert(AAbsFolderPath.toUpper());
    RelFolders.insert(ARelFolderPath.toUpper());
}

// ---------------------------------------------------------------------------------------------
// TDmsSyncFileFolderInfo

TDmsSyncFileFolderInfo::TDmsSyncFileFolderInfo(TDmsSyncTree *AParentTree) : FParentTree(AParentTree)
{
    Init(QString(), QString(), nullptr);
}

void TDmsSyncFileFolderInfo::Init(
    const QString &AOriFolderPath, const QString &AFolderName, TDmsSyncFileFolderInfo *AParentFolder)
{
    FFolderStatus = fosUnknown;
    FFolderStatusText.clear();
    FFolderAbsPath = QDir::cleanPath(AOriFolderPath);
    if (AOriFolderPath.isEmpty())
        FFolderAbsPath.clear();
    FFolderName = AFolderName;
    FParentFolder = AParentFolder;
    // The root is a single backslash and its name is not part of the path; below it the path ends
    // with a backslash, as in \A\B\, so that names can be appended directly.
    FFolderRelPath
        = AParentFolder ? AParentFolder->FFolderRelPath + AFolderName + QLatin1Char('\\') : QStringLiteral("\\");
    FNestedLevel = AParentFolder ? AParentFolder->FNestedLevel + 1 : 0;
    ClearMapping();
}

void TDmsSyncFileFolderInfo::Clear()
{
    // The nodes are freed before Init, which itself leaves files and sub-folders alone.
    FMyFolders.clear();
    FMyFiles.clear();
    Init(QString(), QString(), nullptr);
}

void TDmsSyncFileFolderInfo::ClearMapping()
{
    FCategoryID = 0;
    FCustomerID = 0;
    FCustomerStatus = TDmsSyncCustomerStatus::csNoMapping;
    FConsolidatedCustomerName.clear();
    // The mapped tree owns that node; this is only a reference to it and must be dropped before
    // the mapped tree is cleared.
    FMyMappedFolder = nullptr;
    FFolderTarget.clear();
}

void TDmsSyncFileFolderInfo::Reset()
{
    FFolderStatus = fosReady;
    FFolderStatusText.clear();
    ClearMapping();
    // The level is computed anew because MoveUpOneLevel may have lowered it. The parent is reset
    // before its sub-folders, so its own level is already right.
    FNestedLevel = FParentFolder ? FParentFolder->FNestedLevel + 1 : 0;
    for (auto &file : FMyFiles)
        file->Reset();
    for (auto &folder : FMyFolders)
        folder->Reset();
    // This has to come last: resetting the files and folders wipes their states, the clash errors
    // included.
    MarkCaseClashes();
}

void TDmsSyncFileFolderInfo::Load(bool AFollowShortcuts, TDmsUniquePaths &AUniquePaths, const QString &AResolvedPath,
    const std::function<void()> &AWhenRead)
{
    try {
        FFolderStatus = fosUnknown;
        FFolderStatusText.clear();
        ClearMapping();
        // The whole tree is read first, then its nodes are made: the reading is system calls, and a
        // caller may do other work in between that the nodes need (the index's cache).
        TFolderListing listing;
        ReadListing(
            FParentTree, FFolderAbsPath, FFolderRelPath, AResolvedPath, AFollowShortcuts, AUniquePaths, listing);
        if (AWhenRead)
            AWhenRead();
        Build(listing);
    } catch (const Exception &e) {
        // The folder on which the load was started keeps the message as its status, and the
        // exception still reaches the caller.
        FFolderStatusText = e.Message();
        FFolderStatus = fosError;
        throw;
    }
}

// Collects the entries of one folder and, by recursion, of the folders below it, without making
// any nodes. A folder that cannot be opened, at whatever depth, raises and ends the whole load,
// while a refused name or a repeated folder is logged and left out.
void TDmsSyncFileFolderInfo::ReadListing(TDmsSyncTree *ATree, const QString &AAbsPath, const QString &ARelPath,
    const QString &AResolvedPath, bool AFollowShortcuts, TDmsUniquePaths &AUniquePaths, TFolderListing &AListing)
{
    std::vector<TFolderEntry> folders;
    ReadFolderEntries(ATree, AAbsPath, AFollowShortcuts, AListing.Files, folders);
    for (TFolderEntry &entry : folders) {
        const QString path = AAbsPath + QLatin1Char('/') + entry.Name;
        // A stored path cannot carry a backslash inside a name: it would read as two folders.
        if (entry.Name.contains(QLatin1Char('\\'))) {
            ATree->DoLogError(QStringLiteral("The folder name contains a backslash, which stored paths cannot hold; "
                                             "its files are not synced: \"")
                + path + QLatin1Char('"'));
            continue;
        }
        const QString relPath = ARelPath + entry.Name + QLatin1Char('\\');
        // A link is placed once, by where it leads; a plain folder lies where its parent does.
        const QString resolved
            = entry.IsLink ? QFileInfo(path).canonicalFilePath() : AResolvedPath + QLatin1Char('/') + entry.Name;
        // canonicalFilePath is empty for a link that can no longer be resolved. A link back to a
        // folder further up resolves to a path already recorded, which is what ends the recursion.
        if (resolved.isEmpty() || AUniquePaths.HasFolder(resolved, relPath)) {
            ATree->DoLogError(QStringLiteral("Detected circular reference for folder: \"") + path + QLatin1Char('"'));
            continue;
        }
        // The folder is recorded before its contents are read, so a link inside it that leads back
        // to it is recognised.
        AUniquePaths.AddFolder(resolved, relPath);
        auto child = std::make_unique<TFolderListing>();
        ReadListing(ATree, path, relPath, resolved, AFollowShortcuts, AUniquePaths, *child);
        // The name is moved out only here, after the paths built from it are finished.
        AListing.Folders.emplace_back(std::move(entry.Name), std::move(child));
    }
}

void TDmsSyncFileFolderInfo::Build(const TFolderListing &AListing)
{
    FMyFiles.reserve(AListing.Files.size());
    // Making a file node registers it in the local index, which is why the index's cache must be
    // complete before this runs.
    for (const TFolderEntry &entry : AListing.Files)
        FMyFiles.push_back(std::make_unique<TDmsSyncFileInfo>(
            this, FFolderAbsPath + QLatin1Char('/') + entry.Name, entry.HasStat ? &entry.Stat : nullptr));
    FMyFolders.reserve(AListing.Folders.size());
    for (const auto &[name, listing] : AListing.Folders) {
        auto child = std::make_unique<TDmsSyncFileFolderInfo>(FParentTree);
        // The child needs its paths and its parent before Build, since its own files and folders
        // derive theirs from them.
        child->Init(FFolderAbsPath + QLatin1Char('/') + name, name, this);
        TDmsSyncFileFolderInfo *added = child.get();
        FMyFolders.push_back(std::move(child));
        added->Build(*listing);
    }
    FFolderStatus = fosReady;
    FFolderStatusText.clear();
    // The sub-folders have set themselves to ready by now; marking clashes earlier would let that
    // overwrite the error.
    MarkCaseClashes();
}

void TDmsSyncFileFolderInfo::ReadFolderEntries(TDmsSyncTree *ATree, const QString &AAbsPath, bool AFollowShortcuts,
    std::vector<TFolderEntry> &AFiles, std::vector<TFolderEntry> &AFolders)
{
    // One stat per entry, taken relative to the open folder; a link costs a second one when links are
    // followed. The file's stat goes on to the index, which then need not look at the file again.
    const std::unique_ptr<DIR, int (*)(DIR *)> dir(::opendir(QFile::encodeName(AAbsPath).constData()), ::closedir);
    if (!dir) {
        // errno is saved at once, as the calls that build the message may change it.
        const int err = errno;
        if (err == ENOENT || err == ENOTDIR)
            throw Exception(QStringLiteral("Folder not found: ") + AAbsPath);
        throw Exception(QStringLiteral("Failed to read folder ") + AAbsPath + QStringLiteral(": ")
            + QString::fromLocal8Bit(std::strerror(err)));
    }
    // The descriptor belongs to the open directory and is closed along with it, so it must not be
    // closed on its own.
    const int fd = ::dirfd(dir.get());
    while (const dirent *de = ::readdir(dir.get())) {
        const char *raw = de->d_name;
        // Hidden entries (a leading dot) never take part, nor do "." and "..".
        if (raw[0] == '.')
            continue;
        struct stat st {
        };
        if (::fstatat(fd, raw, &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue; // gone since the folder was read
        const bool isLink = S_ISLNK(st.st_mode);
        // The second stat replaces the link's data with its target's, so the type tests below
        // judge what the link leads to.
        if (isLink && (!AFollowShortcuts || ::fstatat(fd, raw, &st, 0) != 0))
            continue; // links only when followed; one that leads nowhere has nothing to sync
        // Only regular files and folders take part; sockets, pipes and devices are passed over.
        if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode))
            continue;
        // A name that is not valid UTF-8 has no text form that leads back to the entry.
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString name = decoder(QByteArrayView(raw));
        // The folder walk goes on without such an entry. The message shows its raw bytes in
        // escaped form, since the decoded text would not identify it.
        if (decoder.hasError()) {
            ATree->DoLogStatus(QStringLiteral("Skipped %1 whose name is not valid UTF-8: \"%2/%3\"")
                                   .arg(S_ISDIR(st.st_mode) ? QStringLiteral("a folder") : QStringLiteral("a file"),
                                       AAbsPath, QString::fromLatin1(EscapedName(QByteArray(raw)))));
            continue;
        }
        TFolderEntry entry;
        entry.Name = name;
        entry.IsLink = isLink;
        if (S_ISDIR(st.st_mode)) {
            AFolders.push_back(std::move(entry));
        } else {
            // Without a stat the index looks at the file itself (and reports a time it cannot store).
            entry.HasStat = entry.Stat.Assign(st);
            AFiles.push_back(std::move(entry));
        }
    }
    // readdir promises no order, so sorting makes the tree the same from one load to the next. The
    // comparison is by code unit: B.txt comes before a.txt.
    const auto byName = [](const TFolderEntry &A, const TFolderEntry &B) { return A.Name < B.Name; };
    std::sort(AFiles.begin(), AFiles.end(), byName);
    std::sort(AFolders.begin(), AFolders.end(), byName);
}

namespace {

// Calls AClash for every pair of names that match without regard to case. Names that match fold to
// the same text, so only names whose folds hash alike are compared; a plain ASCII name is folded as
// it is hashed, without a copy.
void ForEachCaseClash(const QStringList &ANames, const std::function<void(qsizetype, qsizetype)> &AClash)
{
    std::vector<std::pair<size_t, qsizetype>> keys;
    keys.reserve(size_t(ANames.size()));
    for (qsizetype i = 0; i < ANames.size(); ++i) {
        const QString &name = ANames[i];
        // The start value and the multiplier must be the same in both loops. A name with the
        // Kelvin sign folds to one with a plain k and has to hash like the ASCII name it may clash
        // with.
        size_t hash = 14695981039346656037u;
        bool ascii = true;
        for (const QChar c : name) {
            char16_t u = c.unicode();
            if (u >= 128) {
                ascii = false;
                // One character outside ASCII discards the partial hash; the name is then hashed
                // again from its start in folded form.
                break;
            }
            if (u >= 'A' && u <= 'Z')
                u = char16_t(u + ('a' - 'A'));
            hash = (hash ^ u) * 1099511628211u;
        }
        if (!ascii) {
            hash = 14695981039346656037u;
            for (const QChar c : name.toCaseFolded())
                hash = (hash ^ c.unicode()) * 1099511628211u;
        }
        keys.emplace_back(hash, i);
    }
    // Sorting puts equal hashes side by side, so only neighbours in such a run are compared and
    // not every name with every other.
    std::sort(keys.begin(), keys.end());
    // Equal hashes are only candidates, and the text comparison decides. A run of three matching
    // names reports three pairs.
    for (size_t a = 0; a < keys.size(); ++a)
        for (size_t b = a + 1; b < keys.size() && keys[b].first == keys[a].first; ++b)
            if (SameTextFast(ANames[keys[a].second], ANames[keys[b].second]))
                AClash(std::min(keys[a].second, keys[b].second), std::max(keys[a].second, keys[b].second));
}

} // namespace

void TDmsSyncFileFolderInfo::MarkCaseClashes()
{
    // Stored paths match without regard to case; two entries that differ only in case would be one
    // document, so neither is synced.
    QStringList names;
    names.reserve(qsizetype(FMyFiles.size()));
    for (const auto &file : FMyFiles)
        names.append(file->GetFileName());
    // The positions in the name list equal those in FMyFiles, as the list was filled in that
    // order. SetFileStatus is used because UpdatePlan would raise on the change from ready to
    // error. With three clashing names, a later pair overwrites the text of an earlier one.
    ForEachCaseClash(names, [&](qsizetype i, qsizetype j) {
        const QString text = QStringLiteral("Another file of this folder differs only in letter case: ");
        FMyFiles[i]->SetFileStatus(fisError, text + FMyFiles[j]->GetFileName(), sdUnknown, {});
        FMyFiles[j]->SetFileStatus(fisError, text + FMyFiles[i]->GetFileName(), sdUnknown, {});
    });
    names.clear();
    for (const auto &folder : FMyFolders)
        names.append(folder->FFolderName);
    // Two clashing folders are marked with everything below them, so no file under either one
    // stays ready.
    ForEachCaseClash(names, [&](qsizetype i, qsizetype j) {
        const QString text = QStringLiteral("Another folder of this folder differs only in letter case: ");
        FMyFolders[i]->SetFolderStatus(fosError, fisError, text + FMyFolders[j]->FFolderName, QString(), true);
        FMyFolders[j]->SetFolderStatus(fosError, fisError, text + FMyFolders[i]->FFolderName, QString(), true);
    });
}

int TDmsSyncFileFolderInfo::GetFileCount(bool ACountRecursively) const
{
    int count = int(FMyFiles.size());
    if (ACountRecursively)
        for (const auto &folder : FMyFolders)
            count += folder->GetFileCount(true);
    return count;
}

int TDmsSyncFileFolderInfo::GetUnsyncedFileCount() const
{
    int count = 0;
    for (const auto &file : FMyFiles)
        count += file->Unsynced() ? 1 : 0;
    for (const auto &folder : FMyFolders)
        count += folder->GetUnsyncedFileCount();
    return count;
}

bool TDmsSyncFileFolderInfo::IsCustomerRequired() const
{
    // The folder itself counts too, so a client folder answers true.
    for (const TDmsSyncFileFolderInfo *f = this; f; f = f->FParentFolder)
        if (f->FFolderStatus == fosCustomer)
            return true;
    return false;
}

TDmsSyncFileFolderInfo *TDmsSyncFileFolderInfo::GetClientFileFolder()
{
    // The search starts with this folder and goes upwards, so with nested clients the innermost
    // one is returned.
    for (TDmsSyncFileFolderInfo *f = this; f; f = f->FParentFolder)
        if (f->FFolderStatus == fosCustomer)
            return f;
    return nullptr;
}

void TDmsSyncFileFolderInfo::IterateThruFiles(const std::function<void(TDmsSyncFileInfo *)> &AConsumer)
{
    // A folder's files come before those of its sub-folders. The consumer runs inside loops over
    // the node lists, so it must not add or remove nodes.
    for (auto &file : FMyFiles)
        AConsumer(file.get());
    for (auto &folder : FMyFolders)
        folder->IterateThruFiles(AConsumer);
}

void TDmsSyncFileFolderInfo::IterateThruFolders(const std::function<void(TDmsSyncFileFolderInfo *)> &AConsumer)
{
    // The parent is visited before its sub-folders, so a consumer can rely on the parent having
    // been handled.
    AConsumer(this);
    for (auto &folder : FMyFolders)
        folder->IterateThruFolders(AConsumer);
}

void TDmsSyncFileFolderInfo::IterateThruClientFolders(const std::function<void(TDmsSyncFileFolderInfo *)> &AConsumer)
{
    IterateThruFolders([&](TDmsSyncFileFolderInfo *F) {
        if (F->FFolderStatus == fosCustomer)
            AConsumer(F);
    });
}

bool TDmsSyncFileFolderInfo::HasFileWithPath(const QString &AAbsFilePath, const QString &ARelFilePath)
{
    bool found = false;
    IterateThruFiles([&](TDmsSyncFileInfo *F) {
        // An empty path is not compared, so a caller may search by one of the two paths alone. The
        // walk has no early exit, but after a hit the comparisons are skipped.
        found = found || (!AAbsFilePath.isEmpty() && SameTextFast(F->GetFileAbsPath(), AAbsFilePath))
            || (!ARelFilePath.isEmpty() && SameTextFast(F->GetFileRelPath(), ARelFilePath));
    });
    return found;
}

TDmsSyncFileInfo *TDmsSyncFileFolderInfo::FindFileWithPath(
    const QString &AAbsFilePath, const QString &ARelFilePath, bool &AHasDuplicates)
{
    // The flag is both input and output: a caller can carry it through several searches, and once
    // it is set they give null.
    if (AHasDuplicates)
        return nullptr;
    TDmsSyncFileInfo *result = nullptr;
    IterateThruFiles([&](TDmsSyncFileInfo *F) {
        if (AHasDuplicates)
            return;
        // A file that matches by both paths counts once. If the absolute path finds one file and
        // the relative path another, that is a duplicate and the result is null.
        if ((!AAbsFilePath.isEmpty() && SameTextFast(F->GetFileAbsPath(), AAbsFilePath))
            || (!ARelFilePath.isEmpty() && SameTextFast(F->GetFileRelPath(), ARelFilePath))) {
            if (result)
                AHasDuplicates = true;
            else
                result = F;
        }
    });
    return AHasDuplicates ? nullptr : result;
}

// Applies one rule to the folders of a level and returns the level at which the rules must go on.
// The result equals the given level unless a nested client folder moved up. With a rule for level
// 2 that finds a client directly inside a client, the inner one drops to level 1, the walk stops
// and 1 is returned, so that the caller can restart from there.
int TDmsSyncFileFolderInfo::ApplyActionRecursively(const QString &AFolderName, const QString &AParentFolderName,
    int AFolderNestedLevel, TDmsSyncFolderAction AAction, const QString &ATarget, bool ARemainingLevels,
    TXmlElement *AXmlRuleNode)
{
    // A folder that was not loaded or is in error is left alone with all that lies below it.
    if (FFolderStatus == fosUnknown || FFolderStatus == fosError)
        return AFolderNestedLevel;
    if (FFolderStatus > fosError)
        throw Exception(QStringLiteral("Invalid folder status in TDocumentSyncManagerFileFolderInfo.SearchFolders"));
    if (ARemainingLevels) {
        if (!AFolderName.isEmpty())
            throw Exception(QStringLiteral("Target folder name must be empty for remaining levels"));
        // In this mode the rule takes what earlier rules left over: folders deeper than the level
        // that are still ready. No rule node is passed on, and the walk goes on below the folder.
        if (FNestedLevel > AFolderNestedLevel && FFolderStatus == fosReady)
            ApplyAction(AAction, ATarget, nullptr);
    } else if (FNestedLevel == AFolderNestedLevel && FFolderStatus == fosReady) {
        // An empty name and a star both stand for any folder; otherwise the names are compared
        // without regard to case.
        bool matches
            = AFolderName.isEmpty() || SameTextFast(AFolderName, FFolderName) || AFolderName == QLatin1String("*");
        // The parent filter is a list such as A|B and is held against the parent's target name,
        // which a rule may have set to something other than its name on disk.
        if (matches && !AParentFolderName.isEmpty())
            matches = FParentFolder
                && CharDelimitedTextContains(AParentFolderName, QLatin1Char('|'), FParentFolder->GetTargetFolderName());
        int level = AFolderNestedLevel;
        if (matches)
            level = ApplyAction(AAction, ATarget, AXmlRuleNode);
        if (level > AFolderNestedLevel)
            throw Exception(QStringLiteral("Rules can not be restarted with a lower level"));
        // A ready folder of the wanted level ends the descent, matching or not. One that already
        // has a role falls through to the loop below instead, as a client moved up can share its
        // level with its parent.
        return level;
    }
    int result = AFolderNestedLevel;
    // A client folder moved up one level leaves the list it is walked in.
    for (size_t i = 0; i < FMyFolders.size(); ++i) {
        TDmsSyncFileFolderInfo *child = FMyFolders[i].get();
        result = child->ApplyActionRecursively(
            AFolderName, AParentFolderName, AFolderNestedLevel, AAction, ATarget, ARemainingLevels, AXmlRuleNode);
        // A lower level is handed up at once, leaving the remaining folders for the restarted
        // pass.
        if (result < AFolderNestedLevel) {
            if (ARemainingLevels)
                throw Exception(QStringLiteral("Rules can not be restarted for remaining levels"));
            return result;
        }
    }
    return result;
}

void TDmsSyncFileFolderInfo::SetFolderStatus(TDmsSyncFileFolderStatus AStatus, TDmsSyncFileStatus AFileStatus,
    const QString &AFileText, const QString &ATarget, bool ARecursive)
{
    // The first rule wins: only a folder that is still ready takes a role and a target. An error
    // is the exception and replaces any role.
    if (FFolderStatus == fosReady || AStatus == fosError) {
        FFolderStatus = AStatus;
        FFolderTarget = ATarget;
        if (AStatus == fosError && !AFileText.isEmpty())
            FFolderStatusText = AFileText;
    }
    // The test is on the status the folder ended up with, not the one asked for, so the files of
    // an already mapped folder are untouched when a folder above it is ignored. Files in error
    // keep their message under an ignored folder but not under one in error.
    if (FFolderStatus == fosIgnored || FFolderStatus == fosError)
        for (auto &file : FMyFiles)
            if (file->FFileStatus != fisError || FFolderStatus == fosError)
                file->SetFileStatus(AFileStatus, AFileText, sdUnknown, {});
    // The target belongs to the one folder the rule named, so the folders below get an empty one.
    if (ARecursive)
        for (auto &folder : FMyFolders)
            folder->SetFolderStatus(AStatus, AFileStatus, AFileText, QString(), true);
}

// Carries out one action on this folder and returns its nested level, which is one lower than
// before when a client folder was moved up. Conflicts between the action and the folder's
// surroundings raise.
int TDmsSyncFileFolderInfo::ApplyAction(TDmsSyncFolderAction AAction, const QString &ATarget, TXmlElement *AXmlRuleNode)
{
    auto noTarget = [&](const char *AName) {
        if (!ATarget.isEmpty())
            throw Exception(QStringLiteral("Can not use target when Action = ") + QLatin1String(AName));
    };
    switch (AAction) {
    case faUnknown:
        throw Exception(QStringLiteral("Folder action can not be unknown when building the mapped folder tree"));
    case faMapFolder:
    case faMapSubFolder: {
        if (!FParentFolder)
            throw Exception(QStringLiteral("Can not map a folder if it does not have a parent"));
        // A sub-folder action gives this role under any parent. A folder action depends on the
        // parent: below a client or a category it makes a category, below a sub-folder another
        // sub-folder, and below any other parent it raises.
        TDmsSyncFileFolderStatus role = fosSubCategory;
        if (AAction == faMapFolder) {
            const auto parentRole = FParentFolder->FFolderStatus;
            if (parentRole == fosCustomer || parentRole == fosCategory)
                role = fosCategory;
            else if (parentRole != fosSubCategory)
                throw Exception(QStringLiteral("Can not map a folder to a parent with status: ")
                    + DmsSyncFileFolderStatusToText(parentRole));
        }
        // The role and the target must be set first, as attaching reads both to choose the mapped
        // node.
        SetFolderStatus(role, fisReady, QString(), ATarget, false);
        AttachToMappedFolder(AXmlRuleNode);
        break;
    }
    case faMapClient: {
        noTarget("MapClient");
        SetFolderStatus(fosCustomer, fisReady, QString(), QString(), false);
        TDmsSyncFileFolderInfo *ancestor = FParentFolder;
        // Finds the nearest client above. If it is the direct parent, this folder moves up beside
        // it; with a plain folder in between, as in Client, Old, Client, the rule raises; without
        // one, nothing more is needed.
        while (ancestor && ancestor->FFolderStatus != fosCustomer)
            ancestor = ancestor->FParentFolder;
        if (ancestor == FParentFolder && ancestor)
            MoveUpOneLevel();
        else if (ancestor)
            throw Exception(QStringLiteral("Nested client folders are allowed only down 1 level"));
        break;
    }
    case faEnter:
        noTarget("Enter");
        // Entering ignores the files of this folder only. Its sub-folders stay ready for rules of
        // deeper levels, which is the difference from faIgnore.
        SetFolderStatus(fosIgnored, fisIgnored, QString(), QString(), false);
        break;
    case faIgnore:
        noTarget("Ignore");
        SetFolderStatus(fosIgnored, fisIgnored, QString(), QString(), true);
        break;
    case faError:
        noTarget("Error");
        SetFolderStatus(
            fosError, fisError, QStringLiteral("A rule rendered this folder as erroneous"), QString(), true);
        break;
    default:
        throw Exception(QStringLiteral("Invalid action in TDocumentSyncManagerFileFolderInfo.ApplyAction"));
    }
    return FNestedLevel;
}

void TDmsSyncFileFolderInfo::MoveUpOneLevel()
{
    // Only the levels change: parents, paths and lists stay as on disk. The whole branch moves
    // along, so rules count the levels below the folder from its new place, and Reset restores the
    // old ones.
    IterateThruFolders([](TDmsSyncFileFolderInfo *F) { --F->FNestedLevel; });
}

void TDmsSyncFileFolderInfo::AttachToMappedFolder(TXmlElement *AXmlRuleNode)
{
    // A second attachment would list the folder under two mapped nodes.
    if (FMyMappedFolder)
        throw Exception(QStringLiteral("Cannot map a folder that is already mapped"));
    TDmsSyncFileFolderInfo *current = this;
    int level = FNestedLevel;
    // Climbs to the nearest folder above that has a mapped node, passing over those without one,
    // such as client folders. A folder Letters below each of two clients therefore attaches to the
    // same node above them. The root is the last stop, once PrepareRootFolders has given it a
    // node.
    while (TDmsSyncFileFolderInfo *parent = current->FParentFolder) {
        if (parent->FNestedLevel < level) {
            if (current != this && current->FMyMappedFolder)
                break;
            current = parent;
            level = parent->FNestedLevel;
        } else {
            current = parent;
        }
        if (current->FMyMappedFolder)
            break;
    }
    if (!current->FMyMappedFolder)
        throw Exception(QStringLiteral("Parent mapped folder not found"));
    current->FMyMappedFolder->AddMappedFolder(this, AXmlRuleNode);
}

void TDmsSyncFileFolderInfo::SetCustomerStatus(qint64 ACustomerID, TDmsSyncCustomerStatus ACustomerStatus,
    const QString &AConsolidatedCustomerName, bool AIsTopFolder)
{
    // A nested client folder has its own client, so what is passed down from above ends there.
    if (!AIsTopFolder && FFolderStatus == fosCustomer)
        return;
    // With no usable client the ready files turn into errors; files that are already ignored or in
    // error keep their state.
    if (ACustomerStatus != TDmsSyncCustomerStatus::csReconciled
        && ACustomerStatus != TDmsSyncCustomerStatus::csMapped) {
        for (auto &file : FMyFiles)
            if (file->FFileStatus == fisReady)
                file->SetFileStatus(
                    fisError, QStringLiteral("Failed to establish the client record mapping"), sdUnknown, {});
    } else if (ACustomerStatus == TDmsSyncCustomerStatus::csReconciled) {
        for (auto &file : FMyFiles)
            if (file->FFileStatus == fisReady)
                file->SetFileStatus(fisError, kMustBeMapped, sdUnknown, {});
    } else if (FCustomerStatus == TDmsSyncCustomerStatus::csReconciled) {
        // Runs when a reconciled folder becomes mapped. Only files with exactly the marker text
        // become ready again, so errors of another origin survive.
        for (auto &file : FMyFiles)
            if (file->FFileStatus == fisError && file->FFileStatusText == kMustBeMapped)
                file->SetFileStatus(fisReady, QString(), sdUnknown, {});
    }
    FCustomerID = ACustomerID;
    FConsolidatedCustomerName = AConsolidatedCustomerName;
    // The old status decides the branch above, so it may be replaced only after the files are
    // done.
    FCustomerStatus = ACustomerStatus;
    // The client folder alone shows the mapping state as its text; the folders below just carry
    // the values.
    if (FFolderStatus == fosCustomer)
        FFolderStatusText = DmsSyncCustomerStatusToText(ACustomerStatus);
    for (auto &folder : FMyFolders)
        folder->SetCustomerStatus(ACustomerID, ACustomerStatus, AConsolidatedCustomerName, false);
}

void TDmsSyncFileFolderInfo::OverrideCustomerStatus(qint64 ACustomerID, bool AIsTopFolder)
{
    // The call must start at a client folder and does nothing otherwise. Further down it is the
    // reverse: nested client folders are skipped with all they contain.
    if ((AIsTopFolder && FFolderStatus != fosCustomer) || (!AIsTopFolder && FFolderStatus == fosCustomer))
        return;
    for (auto &file : FMyFiles)
        if (file->FFileStatus == fisError)
            file->SetFileStatus(fisReady, QString(), sdUnknown, {});
    FCustomerID = ACustomerID;
    FConsolidatedCustomerName = FFolderName;
    FCustomerStatus = TDmsSyncCustomerStatus::csMapped;
    if (FFolderStatus == fosCustomer)
        FFolderStatusText = DmsSyncCustomerStatusToText(FCustomerStatus);
    for (auto &folder : FMyFolders)
        folder->OverrideCustomerStatus(ACustomerID, false);
}

TDmsSyncFileFolderInfo *TDmsSyncFileFolderInfo::TryRecoverCustomerStatus()
{
    TDmsSyncFileFolderInfo *node = this;
    // The climb ends at a client folder, at a folder that already has a client ID, or directly
    // below the root, which itself is not considered.
    while (node->FFolderStatus != fosCustomer && node->FCustomerID == 0 && node->FParentFolder
        && node->FParentFolder->FParentFolder)
        node = node->FParentFolder;
    // A client folder asked about itself also gives null, as the result is meant to be a folder
    // above.
    if (node == this || node->FFolderStatus != fosCustomer)
        return nullptr;
    bool anyClient = false;
    // One file with a client below the found folder is enough to rule it out, even if that client
    // comes from a nested client folder.
    node->IterateThruFiles([&](TDmsSyncFileInfo *F) { anyClient = anyClient || F->GetParentFolderCustomerID() != 0; });
    return anyClient ? nullptr : node;
}

void TDmsSyncFileFolderInfo::CreateCustomerMapping()
{
    if (FCustomerStatus != TDmsSyncCustomerStatus::csReconciled)
        throw Exception(QStringLiteral(
            "Client folder is not reconciled in TDocumentSyncManagerFileFolderInfo.CreateCustomerMapping"));
    if (FCustomerID == 0)
        throw Exception(QStringLiteral(
            "Client CustomerID is not defined in TDocumentSyncManagerFileFolderInfo.CreateCustomerMapping"));
    const QString name = Trim(CompactWhiteSpace(GetTargetFolderName()));
    if (name.isEmpty())
        throw Exception(QStringLiteral(
            "Client folder name is not defined in TDocumentSyncManagerFileFolderInfo.CreateCustomerMapping"));
    // The database comes first: if storing the mapping raises, the folder and its files stay
    // reconciled. After it, the change to mapped releases the files that waited for the mapping.
    FParentTree->SQL_FrameWork()->GetDBC<TDBC_Customers>()->CreateFolderMapping(FCustomerID, name);
    SetCustomerStatus(FCustomerID, TDmsSyncCustomerStatus::csMapped, FConsolidatedCustomerName, true);
}

void TDmsSyncFileFolderInfo::CreateCustomerMappingForAnotherCustomer(qint64 ACustomerID)
{
    const QString name = Trim(CompactWhiteSpace(GetTargetFolderName()));
    if (name.isEmpty())
        throw Exception(QStringLiteral("Client folder name is not defined in "
                                       "TDocumentSyncManagerFileFolderInfo.CreateCustomerMappingForAnotherCustomer"));
    auto *customers = FParentTree->SQL_FrameWork()->GetDBC<TDBC_Customers>();
    // An ID of 0 removes the mapping stored for this folder name. In both cases the nodes of the
    // tree keep their present client and status.
    if (ACustomerID != 0)
        customers->CreateFolderMapping(ACustomerID, name);
    else
        customers->ClearFolderMappingForFolder(name);
}

bool TDmsSyncFileFolderInfo::HasReconciledCustomers()
{
    bool found = false;
    IterateThruFolders([&](TDmsSyncFileFolderInfo *F) {
        // Since the status is passed down, plain folders below a reconciled client count here as
        // well, unlike in CountAllReconciledCustomers, which counts client folders with an ID.
        found = found || F->FCustomerStatus == TDmsSyncCustomerStatus::csReconciled;
    });
    return found;
}

int TDmsSyncFileFolderInfo::CountAllReconciledCustomers()
{
    int count = 0;
    IterateThruFolders([&](TDmsSyncFileFolderInfo *F) {
        count += F->FFolderStatus == fosCustomer && F->FCustomerStatus == TDmsSyncCustomerStatus::csReconciled
            && F->FCustomerID != 0;
    });
    return count;
}

int TDmsSyncFileFolderInfo::CreateCustomerMappingForAllReconciledCustomers()
{
    // The folders are collected before any is mapped, because mapping changes the very status that
    // selects them. If one raises, those before it stay mapped.
    std::vector<TDmsSyncFileFolderInfo *> folders;
    IterateThruFolders([&](TDmsSyncFileFolderInfo *F) {
        if (F->FFolderStatus == fosCustomer && F->FCustomerStatus == TDmsSyncCustomerStatus::csReconciled
            && F->FCustomerID != 0)
            folders.push_back(F);
    });
    for (TDmsSyncFileFolderInfo *F : folders)
        F->CreateCustomerMapping();
    return int(folders.size());
}

bool TDmsSyncFileFolderInfo::IsFileExcluded(const QString &AFilePath, const QString &AExcludeFilesMaskLowerCase)
{
    if (AExcludeFilesMaskLowerCase.isEmpty())
        return false;
    // Only the name is put in lower case; the mask must arrive that way, or its capitals would
    // match nothing.
    const QString name = DmsSyncNamePart(AFilePath.trimmed().toLower());
    for (const QString &token : AExcludeFilesMaskLowerCase.split(QLatin1Char('|'))) {
        // The first star is the only wildcard. *.tmp tests the end of the name, ~$* its start,
        // a*.log both, and a pattern without a star must equal the whole name. A lone star matches
        // every name, while an empty entry, as in a||b, matches none.
        const qsizetype star = token.indexOf(QLatin1Char('*'));
        bool match;
        if (star < 0)
            match = name == token;
        else if (star == 0)
            match = name.endsWith(token.mid(1));
        else if (star == token.size() - 1)
            match = name.startsWith(token.left(star));
        else
            match = name.startsWith(token.left(star)) && name.endsWith(token.mid(star + 1));
        if (match)
            return true;
    }
    return false;
}

void TDmsSyncFileFolderInfo::ExcludeFilesByMask(const QString &AExcludeFilesMaskLowerCase)
{
    IterateThruFiles([&](TDmsSyncFileInfo *F) {
        if (F->FFileStatus > fisError)
            throw Exception(
                QStringLiteral("Unhandled file status in TDocumentSyncManagerFileFolderInfo.ExcludeFilesByMask"));
        // Files that are unknown, ignored or in error keep their state and their text, so the
        // first reason given stays visible.
        if ((F->FFileStatus == fisReady || F->FFileStatus == fisSynced || F->FFileStatus == fisUnsynced)
            && IsFileExcluded(F->GetFileAbsPath(), AExcludeFilesMaskLowerCase))
            F->SetFileStatus(fisIgnored, QStringLiteral("The file name matches an exclude pattern"), sdUnknown, {});
    });
}

void TDmsSyncFileFolderInfo::ExcludeFilesByMaxSize(qint64 AMaxSize)
{
    // Zero or less means no limit.
    if (AMaxSize <= 0)
        return;
    IterateThruFiles([&](TDmsSyncFileInfo *F) {
        if (F->FFileStatus > fisError)
            throw Exception(
                QStringLiteral("Unhandled file status in TDocumentSyncManagerFileFolderInfo.ExcludeFilesByMask"));
        if (F->FFileStatus != fisReady && F->FFileStatus != fisSynced && F->FFileStatus != fisUnsynced)
            return;
        try {
            qint64 size = F->GetLocalFile()->GetFileSize();
            // A negative size means that the index has no value for the file, so the disk is
            // asked.
            if (size < 0)
                size = GetFileSizeByName(F->GetFileAbsPath());
            // A file of exactly the maximum size is kept.
            if (size > AMaxSize)
                F->SetFileStatus(
                    fisIgnored, QStringLiteral("The file size matches the max-size exclude pattern"), sdUnknown, {});
        } catch (const Exception &e) {
            // A file whose size cannot be read is marked by itself, and the walk goes on with the
            // others.
            F->SetFileStatus(
                fisError, QStringLiteral("Error getting file size: ") + CompactWhiteSpace(e.Message()), sdUnknown, {});
        }
    });
}

// ---------------------------------------------------------------------------------------------
// TDmsSyncMappedFolderInfo

void TDmsSyncMappedFolderInfo::Init(const QString &AFolderName, TDmsSyncMappedFolderInfo *AParentMappedFolder)
{
    FFolderStatus = mfsUnknown;
    FFolderStatusText.clear();
    FParentMappedFolder = AParentMappedFolder;
    FNestedLevel = AParentMappedFolder ? AParentMappedFolder->FNestedLevel + 1 : 0;
    FCategoryID = 0;
    FFolderName = AFolderName;
    FXmlRuleNode = nullptr;
}

void TDmsSyncMappedFolderInfo::Clear()
{
    // The child nodes are owned and freed here, while FMyFolders only refers to folders of the
    // disk tree.
    FMyMappedFolders.clear();
    FMyFolders.clear();
    Init(QString(), nullptr);
}

TDmsSyncMappedFolderInfo *TDmsSyncMappedFolderInfo::AddChild(
    const QString &AName, TDmsSyncMappedFolderStatus AStatus, TXmlElement *ARule)
{
    auto child = std::make_unique<TDmsSyncMappedFolderInfo>(FParentTree);
    child->Init(AName, this);
    child->FFolderStatus = AStatus;
    child->FXmlRuleNode = ARule;
    FMyMappedFolders.push_back(std::move(child));
    // The pointer stays good when more children are added, because the list holds owning pointers
    // and not the nodes themselves.
    return FMyMappedFolders.back().get();
}

void TDmsSyncMappedFolderInfo::AddMappedFolder(TDmsSyncFileFolderInfo *AFolder, TXmlElement *AXmlRuleNode)
{
    TDmsSyncMappedFolderStatus status;
    if (AFolder->FFolderStatus == fosCategory)
        status = mfsMappedCategory;
    else if (AFolder->FFolderStatus == fosSubCategory)
        status = mfsMappedSubCategory;
    else
        throw Exception(QStringLiteral("Invalid folder status - category or subcategory is required"));
    const QString name = Trim(AFolder->GetTargetFolderName());
    TDmsSyncMappedFolderInfo *node = nullptr;
    // Folders with the same name and role share one node: Letters of ten clients becomes one
    // category with ten disk folders. A category and a sub-folder of the same name stay apart.
    for (auto &child : FMyMappedFolders)
        if (SameTextFast(Trim(child->FFolderName), name) && child->FFolderStatus == status) {
            node = child.get();
            break;
        }
    // A new node keeps the rule of the folder that created it; later folders that join it do not
    // change that.
    if (!node)
        node = AddChild(name, status, AXmlRuleNode);
    // The link is set on both sides, so that IDs found for the node can be copied to its disk
    // folders and the folder counts as attached.
    AFolder->FMyMappedFolder = node;
    node->FMyFolders.push_back(AFolder);
}

bool TDmsSyncMappedFolderInfo::IsCustomerRequired() const
{
    // One disk folder below a client is enough, and the answer is inherited from the mapped
    // parent.
    for (const TDmsSyncFileFolderInfo *f : FMyFolders)
        if (f->IsCustomerRequired())
            return true;
    return FParentMappedFolder && FParentMappedFolder->IsCustomerRequired();
}

void TDmsSyncMappedFolderInfo::IterateThruFolders(const std::function<void(TDmsSyncMappedFolderInfo *)> &AConsumer)
{
    AConsumer(this);
    for (auto &child : FMyMappedFolders)
        child->IterateThruFolders(AConsumer);
}

// Matches this branch with the document folders in the database without creating any. The first
// argument depends on the role: for a category it is that node's own database ID, or 0 if it has
// none; for a sub-folder or an ignored node it is the ID of the category around it.
void TDmsSyncMappedFolderInfo::ReconcileFolders(qint64 AParentCategoryID, int &ANewCategoryCount)
{
    auto *folders = FParentTree->SQL_FrameWork()->GetDBC<TDBC_DocumentFolders>();
    if (FFolderStatus == mfsMappedSubCategory) {
        FCategoryID = AParentCategoryID;
        // A sub-folder directly below an existing category is looked up by name, as the database
        // may hold a real folder for it.
        const qint64 existing
            = FParentMappedFolder && FParentMappedFolder->FFolderStatus == mfsMappedCategory && AParentCategoryID > 0
            ? folders->FindChildFolder(FFolderName, AParentCategoryID, false)
            : 0;
        if (existing > 0) {
            // The match turns the sub-folder into a category, in the mapped node and in its disk
            // folders. Uploads then store the folder's ID and no longer write its name into the
            // sub-folder text.
            FFolderStatus = mfsMappedCategory;
            FCategoryID = existing;
            for (TDmsSyncFileFolderInfo *f : FMyFolders) {
                f->FCategoryID = existing;
                f->FFolderStatus = fosCategory;
            }
        } else {
            for (TDmsSyncFileFolderInfo *f : FMyFolders)
                f->FCategoryID = FCategoryID;
        }
    } else if (FFolderStatus == mfsMappedCategory) {
        if (AParentCategoryID != 0)
            FCategoryID = AParentCategoryID;
        else
            FCategoryID = -(++ANewCategoryCount);
        for (TDmsSyncFileFolderInfo *f : FMyFolders)
            f->FCategoryID = FCategoryID;
    }
    for (auto &child : FMyMappedFolders) {
        switch (child->FFolderStatus) {
        case mfsMappedCategory: {
            // Below a category that does not exist yet nothing can be found, so the query is
            // skipped and the child becomes new as well.
            const qint64 existing = AParentCategoryID != 0 && FCategoryID > 0
                ? folders->FindChildFolder(child->FFolderName, FCategoryID, false)
                : 0;
            child->ReconcileFolders(std::max<qint64>(0, existing), ANewCategoryCount);
            break;
        }
        case mfsIgnored:
        case mfsMappedSubCategory:
            // Below a category this passes its ID down; nodes without a category of their own hand
            // on the one they were given.
            child->ReconcileFolders(
                FFolderStatus == mfsMappedCategory ? FCategoryID : AParentCategoryID, ANewCategoryCount);
            break;
        case mfsError:
            break;
        default:
            throw Exception(
                QStringLiteral("Invalid folder state in TDocumentSyncManagerMappedFolderInfo.ReconcileFolders"));
        }
    }
}

void TDmsSyncMappedFolderInfo::CreateReconciledFolders(qint64 AParentCategoryID)
{
    // A negative ID marks a category that ReconcileFolders did not find, so existing ones are left
    // as they are, though their children are still visited.
    if (FFolderStatus == mfsMappedCategory && FCategoryID < 0) {
        std::unique_ptr<TDBC_Record> row
            = FParentTree->SQL_FrameWork()->GetDBC<TDBC_DocumentFolders>()->CreateDatabaseRecord();
        auto &folder = static_cast<TDBC_DocumentFolderRecord &>(*row);
        folder.SetName(Trim(FFolderName));
        // Without a positive parent ID no parent is set on the new folder.
        if (AParentCategoryID > 0)
            folder.SetParentID(AParentCategoryID);
        folder.SetValueByIndex(
            FParentTree->SQL_FrameWork()->GetDBC<TDBC_DocumentFolders>()->IDX_CATEGORY_ASSIGN_DOC_TO_CUSTOMER,
            Variant(IsCustomerRequired()));
        folder.NotifyDBC_Insert(this);
        // The insert provides the real ID. It replaces the placeholder here and in the disk
        // folders, from which uploads read it.
        FCategoryID = folder.GetCategoryID();
        for (TDmsSyncFileFolderInfo *f : FMyFolders)
            f->FCategoryID = FCategoryID;
    }
    for (auto &child : FMyMappedFolders) {
        switch (child->FFolderStatus) {
        case mfsMappedCategory:
            // The parent has its real ID by now, so the child can be stored beneath it.
            child->CreateReconciledFolders(FCategoryID);
            break;
        case mfsIgnored:
            child->CreateReconciledFolders(AParentCategoryID);
            break;
        case mfsMappedSubCategory:
        case mfsError:
            break;
        default:
            throw Exception(
                QStringLiteral("Invalid folder state in TDocumentSyncManagerMappedFolderInfo.CreateReconciledFolders"));
        }
    }
}

// ---------------------------------------------------------------------------------------------
// TDmsSyncTree

TDmsSyncTree::TDmsSyncTree(TDBC_Factory *ASQL_FrameWork, TSQL_FrameWorkSession *ASQL_FrameWorkSession)
    : FSQL_FrameWork(ASQL_FrameWork),
      FSQL_FrameWorkSession(ASQL_FrameWorkSession),
      FRootFolderInfo(std::make_unique<TDmsSyncFileFolderInfo>(this)),
      FRootMappedFolderInfo(std::make_unique<TDmsSyncMappedFolderInfo>(this)),
      FLocalFileManager(std::make_unique<TDmsLocalFileManager>(ASQL_FrameWork->Synchronizer())),
      FDatabaseFileManager(std::make_unique<TDmsDatabaseFileManager>(ASQL_FrameWork->Synchronizer(), ASQL_FrameWork))
{
    FRootMappedFolderInfo->Init(QString(), nullptr);
}

TDmsSyncTree::~TDmsSyncTree()
{
    // The background work ends before anything it could reach is torn down.
    FLocalFileManager->StopIndexing();
    FDatabaseFileManager->StopLoading();
    // File nodes point into the local index: the trees go first.
    FRootFolderInfo.reset();
    FRootMappedFolderInfo.reset();
}

void TDmsSyncTree::LoadFromFolder(const QString &ARootFolderPath, bool AFollowShortcuts)
{
    // The old tree goes before the path is checked, so a load that fails leaves an empty tree and
    // not the previous one. The path checks log their message and return without raising.
    ResetRulesState();
    FRootFolderInfo->Clear();
    FRootMappedFolderInfo->Clear();
    const QString path = QDir::cleanPath(Trim(ARootFolderPath));
    const QFileInfo info(path);
    if (!info.exists()) {
        DoLogError(QStringLiteral("Failed to load ") + path + QStringLiteral(": folder or shortcut not found"));
        return;
    }
    if (!info.isDir()) {
        DoLogError(
            QStringLiteral("Failed to load ") + path + QStringLiteral(": path to file instead of folder or shortcut"));
        return;
    }
    // Links are resolved before the check, so a link to a home folder is refused as well. The last
    // test refuses /home/user but lets /home/user/docs pass.
    const QString canonical = info.canonicalFilePath();
    // The whole file system or a home folder is never a sync root: the sync writes and moves files
    // below it on its own.
    if (canonical == QLatin1String("/") || canonical == QDir(QDir::homePath()).canonicalPath()
        || QFileInfo(canonical).path() == QLatin1String("/home")) {
        DoLogError(
            QStringLiteral("Failed to load ") + path + QStringLiteral(": a system or home folder cannot be synced"));
        return;
    }
    FRootFolderInfo->Init(path, info.fileName(), nullptr);
    TDmsUniquePaths unique;
    // The root is recorded first, so a link below that leads back to it counts as circular.
    unique.AddFolder(canonical, QStringLiteral("\\"));
    // The cache is read on a worker while the folders are; the nodes, which look up their files in
    // the index, are made once both are done.
    FLocalFileManager->StopIndexing();
    TStdThreadPool reader(FSQL_FrameWork->Synchronizer());
    TDmsLocalFileManager *index = FLocalFileManager.get();
    reader.Fork(TStdForkProcedure1([index, path](TStdPooledThread *) { index->ReadCacheFile(path); }));
    try {
        // The callback runs between reading the folders and making the nodes, and waits there for
        // the cache.
        FRootFolderInfo->Load(AFollowShortcuts, unique, canonical, [&reader] { reader.WaitForThreads(); });
    } catch (...) {
        // The reading can fail before the callback was reached; the worker is waited for so that
        // it does not go on using the index after this call is left.
        reader.WaitForThreads();
        throw;
    }
    // Indexing starts once the nodes have registered their files.
    FLocalFileManager->StartIndexing();
    DoLogSuccess(QStringLiteral("Loaded ") + QString::number(FRootFolderInfo->GetFileCount(true))
        + QStringLiteral(" files from folder: ") + path);
}

void TDmsSyncTree::LoadFromDatabase()
{
    // This only starts the loading; IsDatabaseFileLoadingFinished tells when the records are
    // there.
    FDatabaseFileManager->StartLoading();
}

void TDmsSyncTree::Reset()
{
    ResetRulesState();
    // Resetting the disk tree drops its references to mapped nodes, so it has to come before the
    // next call frees those nodes.
    FRootFolderInfo->Reset();
    FRootMappedFolderInfo->Clear();
}

void TDmsSyncTree::PrepareRootFolders()
{
    FRootMappedFolderInfo->Clear();
    FRootMappedFolderInfo->FFolderStatus = mfsMappedCategory;
    FRootMappedFolderInfo->FCategoryID = 0;
    // The two roots are tied together so that AttachToMappedFolder finds a node at the top, and
    // the root becomes a category so that a first-level folder may be mapped beneath it. Loading
    // and Reset undo this.
    FRootFolderInfo->FMyMappedFolder = FRootMappedFolderInfo.get();
    FRootFolderInfo->FFolderStatus = fosCategory;
    FRootFolderInfo->FCategoryID = 0;
}

void TDmsSyncTree::SaveFileCache()
{
    FLocalFileManager->Save();
}

void TDmsSyncTree::IterateThruFiles(const std::function<void(TDmsSyncFileInfo *)> &AConsumer)
{
    FRootFolderInfo->IterateThruFiles(AConsumer);
}

void TDmsSyncTree::IterateThruClientFolders(const std::function<void(TDmsSyncFileFolderInfo *)> &AConsumer)
{
    FRootFolderInfo->IterateThruClientFolders(AConsumer);
}

bool TDmsSyncTree::IsLocalFileIndexingFinished() const
{
    return FLocalFileManager->IsIndexingFinished();
}

bool TDmsSyncTree::IsDatabaseFileLoadingFinished() const
{
    return FDatabaseFileManager->IsLoadingFinished();
}

void TDmsSyncTree::AddFileToIgnoreList(const QString &ARelFilePath)
{
    const QString key = Trim(ARelFilePath).toLower();
    FIgnoredFileList.insert(key);
    // The length is taken from the lower-case key, as that is what a lookup compares.
    FIgnoredLengths.insert(key.size());
}

bool TDmsSyncTree::FileInIgnoreList(const QString &ARelFilePath) const
{
    const QString key = Trim(ARelFilePath);
    // Asked for every file: a plain ASCII path keeps its length in lower case, so one of a length no
    // entry has is not in the list.
    const bool ascii = std::all_of(key.cbegin(), key.cend(), [](QChar c) { return c.unicode() < 128; });
    // If the list holds only \a\b.txt, of 8 characters, an ASCII path of 9 is turned down here
    // without being lower-cased. A path with other characters goes to the full lookup, since its
    // length may change in lower case.
    if (ascii && !FIgnoredLengths.contains(key.size()))
        return false;
    return FIgnoredFileList.contains(key.toLower());
}

} // namespace bcv
