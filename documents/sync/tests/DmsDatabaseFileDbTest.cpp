// The database file index and the download side of the sync against the real server and a temporary
// folder tree: loading and hashing, target paths, new files, moves, content downloads, notes, and
// every path that would leave the root.
#include "documents/sync/ClassDmsDatabaseFile.h"
#include "foundation/files/StdFileRoutines.h"
#include "records/clients/ClassDBC_DocumentFolders.h"
#include "records/documents/tests/DocumentRecordsDbTestSupport.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace bcv;
using namespace bcv::test;

namespace {

// Upper-case hex, because the tests compare it as text with the stored column and with AsString().
QString HashOf(const QByteArray &ABytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(ABytes, QCryptographicHash::Sha512).toHex().toUpper());
}

// Seeds a small folder tree and one client in the database and an empty root on disk. A test adds
// its rows, calls Load, sets by hand the statuses a scan of the disk would give, then runs
// ReconcileDocuments to plan and SyncDocuments to carry out the plan.
class DmsDatabaseFiles : public DocumentsDatabase
{
protected:
    void SetUp() override
    {
        DocumentsDatabase::SetUp();
        // A fatal failure or skip in the base only returns from the base SetUp, so it has to be
        // checked here before the database is used.
        if (HasFatalFailure() || IsSkipped())
            return;
        // The root is one level below the temporary folder, so a test can look beside it for files
        // that escaped.
        FRoot = FDir.path() + QStringLiteral("/root");
        ASSERT_TRUE(QDir().mkpath(FRoot));
        // Parents come first because each child needs its parent's ID. "Other" hangs outside the
        // "Sync" tree and serves as the folder that is not synced.
        FSyncRoot = NewFolder(QStringLiteral("Sync"), 0);
        FTax = NewFolder(QStringLiteral("Tax"), FSyncRoot);
        F2019 = NewFolder(QStringLiteral("2019"), FTax);
        FOther = NewFolder(QStringLiteral("Other"), 0);
        FSmith = NewClient(QStringLiteral("Smith"));
    }

    // A parent of 0 leaves the parent unset and makes a top-level folder. The ID is read after the
    // insert.
    qint64 NewFolder(const QString &AName, qint64 AParent)
    {
        std::unique_ptr<TDBC_Record> row = FA->GetDBC<TDBC_DocumentFolders>()->CreateDatabaseRecord();
        auto &folder = static_cast<TDBC_DocumentFolderRecord &>(*row);
        folder.SetName(AName);
        if (AParent)
            folder.SetParentID(AParent);
        folder.NotifyDBC_Insert(this);
        return folder.GetCategoryID();
    }
    // Uses one text as both client name and sync folder name. It goes into the SQL as it stands,
    // so it must not hold a quote. The entry in FSyncFolders is what Load passes on for target
    // paths, so clients have to be created before Load.
    qint64 NewClient(const QString &ASyncFolder)
    {
        Exec(QStringLiteral("INSERT INTO TT_CUSTOMERS (CUSTOMER_NAME, CUSTOMER_SYNC_FOLDER_NAME) VALUES ('%1', '%1')")
                 .arg(ASyncFolder));
        // The highest ID is the new row's as long as IDs grow and nothing else inserts in between.
        const qint64 id
            = QueryColumn(QStringLiteral("SELECT MAX(CUSTOMER_ID) FROM TT_CUSTOMERS")).value(0).toLongLong();
        FSyncFolders.insert(id, ASyncFolder);
        return id;
    }
    // A field left out keeps a default that matters: 0 for Client or Folder and a null Title are
    // stored as NULL. NullBody stores no body, but DOC_SIZE still takes the size of Body, 4 for
    // the default "body".
    struct Doc {
        QString Name;
        QString Title;
        qint64 Client = 0;
        qint64 Folder = 0;
        QByteArray Body = "body";
        bool NullBody = false;
        QString Time = QStringLiteral("2019-04-01 10:00:00");
        QString RelPath; // recorded by an earlier sync
        QString SubFolder;
    };
    // A non-empty RelPath also fills the sync timestamp, so the row looks like one an earlier run
    // has synced; without it both columns are NULL.
    qint64 NewDocument(const Doc &D)
    {
        // Tells a null text, stored as NULL, from an empty one, stored as ''. Backslashes are
        // doubled because the server reads them as escapes in a literal: \Smith is sent as \\Smith
        // and stored as \Smith.
        auto quoted = [](const QString &s) {
            return s.isNull()
                ? QStringLiteral("NULL")
                : QStringLiteral("'%1'").arg(QString(s).replace(QLatin1Char('\\'), QLatin1String("\\\\")));
        };
        // The multi-text form of arg() takes at most nine values, so the tenth, the sub-folder,
        // follows in a second call.
        Exec(
            QStringLiteral("INSERT INTO TT_DOCS (DOC_ORI_FILE_NAME, DOC_FILENAME, DOC_TITLE, CUSTOMER_ID, CATEGORY_ID, "
                           "DOC_BODY, DOC_SIZE, DOC_ORI_FILE_TIMESTAMP_UTC, DOC_DELETED, DOC_ORI_FILE_PATH_REL, "
                           "DOC_SYNC_FILE_TIMESTAMP_UTC, DOC_SUBCATEGORY, DOC_TIMESTAMP) "
                           "VALUES (%1, %1, %2, %3, %4, %5, %6, '%7', 0, %8, %9, %10, NOW())")
                .arg(quoted(D.Name), quoted(D.Title), D.Client ? QString::number(D.Client) : QStringLiteral("NULL"),
                    D.Folder ? QString::number(D.Folder) : QStringLiteral("NULL"),
                    D.NullBody ? QStringLiteral("NULL") : quoted(QString::fromLatin1(D.Body)),
                    QString::number(D.Body.size()), D.Time,
                    D.RelPath.isEmpty() ? QStringLiteral("NULL") : quoted(D.RelPath),
                    D.RelPath.isEmpty() ? QStringLiteral("NULL") : QStringLiteral("'2020-01-01 00:00:00'"))
                .arg(quoted(D.SubFolder)));
        return QueryColumn(QStringLiteral("SELECT MAX(DOC_ID) FROM TT_DOCS")).value(0).toLongLong();
    }
    // Keeps two outcomes apart: a NULL column reads as "NULL", while a row that no longer exists
    // gives an empty text.
    QString Column(qint64 AID, const char *AColumn) const
    {
        return QueryColumn(QStringLiteral("SELECT COALESCE(%1, 'NULL') FROM TT_DOCS WHERE DOC_ID=%2")
                               .arg(QLatin1String(AColumn))
                               .arg(AID))
            .value(0);
    }
    /// A loaded manager with target paths built for the root and the sync folder's tree.
    std::unique_ptr<TDmsDatabaseFileManager> Load()
    {
        // Loading runs apart from this call, so the wait must come before the error is read and
        // the target paths are built from the records.
        auto manager = std::make_unique<TDmsDatabaseFileManager>(FA->Synchronizer(), FA);
        manager->StartLoading();
        manager->WaitForLoadingToFinish();
        // EXPECT rather than ASSERT, since a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_EQ(manager->GetLoadingError(), "");
        manager->BuildTargetFilePaths(FRoot, FSyncRoot, FSyncFolders);
        return manager;
    }
    // Leaves out FOther, so documents filed there count as lying outside the sync.
    QSet<qint64> SyncedFolders() const { return {FSyncRoot, FTax, F2019}; }
    void WriteFile(const QString &APath, const QByteArray &ABytes)
    {
        QDir().mkpath(QFileInfo(APath).path());
        QFile f(APath);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(ABytes);
    }
    // The marker keeps a missing file from looking like an empty one.
    static QByteArray ReadFile(const QString &APath)
    {
        QFile f(APath);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    // Reads the raw seconds since the epoch, so the machine's time zone cannot hide a wrong
    // conversion. The struct starts zeroed, so a failed stat gives 0.
    static qint64 MTimeUtcSeconds(const QString &APath)
    {
        struct stat st {
        };
        ::stat(QFile::encodeName(APath).constData(), &st);
        return st.st_mtim.tv_sec;
    }

    QTemporaryDir FDir;
    QString FRoot;
    qint64 FSyncRoot = 0, FTax = 0, F2019 = 0, FOther = 0, FSmith = 0;
    QHash<qint64, QString> FSyncFolders;
};

// Four rows are made and three are expected: the deleted one is left out, the one without a body
// is loaded without a hash, and the one with a damaged hash is loaded with an error.
TEST_F(DmsDatabaseFiles, LoaderReadsLiveDocumentsAndStoresMissingHashes)
{
    const qint64 withBody = NewDocument({.Name = QStringLiteral("a.pdf"), .Client = FSmith, .Body = "hello"});
    const qint64 nullBody = NewDocument({.Name = QStringLiteral("b.pdf"), .NullBody = true});
    const qint64 deleted = NewDocument({.Name = QStringLiteral("c.pdf")});
    const qint64 badHash = NewDocument({.Name = QStringLiteral("d.pdf"), .RelPath = QStringLiteral("\\a\\B.PDF")});
    Exec(QStringLiteral("UPDATE TT_DOCS SET DOC_DELETED=1 WHERE DOC_ID=%1").arg(deleted));
    // "XYZ" cannot be a SHA-512 in hex, which has 128 digits from 0 to F.
    Exec(QStringLiteral("UPDATE TT_DOCS SET DOC_ORI_FILE_HASH_CODE='XYZ' WHERE DOC_ID=%1").arg(badHash));

    auto manager = Load();
    EXPECT_EQ(manager->RecordCount(), 3);
    EXPECT_EQ(Column(withBody, "DOC_ORI_FILE_HASH_CODE"), HashOf("hello"));
    EXPECT_EQ(manager->GetRecord(withBody)->FFileHashCode.AsString(), HashOf("hello"));
    EXPECT_EQ(Column(nullBody, "DOC_ORI_FILE_HASH_CODE"), "NULL");
    EXPECT_TRUE(manager->GetRecord(nullBody)->FFileHashCode.IsEmpty());
    // A damaged row stays an error of its own and does not stop the others from loading.
    EXPECT_FALSE(manager->GetRecord(badHash)->FFileError.isEmpty());
    EXPECT_THROW(manager->GetRecord(deleted), Exception);

    // nullBody is loaded with an empty hash, yet a default hash must find nothing; otherwise
    // documents without content would pass for copies of each other.
    EXPECT_TRUE(manager->GetSameHashList(TSHA512()).empty());
    // The row was stored as \a\B.PDF, so finding it as \A\b.pdf shows that the lookup ignores
    // case. ASSERT guards the [0] on the next line.
    ASSERT_EQ(manager->GetSameRelList(QStringLiteral("\\A\\b.pdf")).size(), 1u);
    EXPECT_EQ(manager->GetSameRelList(QStringLiteral("\\A\\b.pdf"))[0]->FDocumentID, badHash);

    TDmsTargetFilePath target;
    // The client folder is trimmed and comes first, followed by the categories below the sync
    // root. The root category's own name, "Sync", does not appear in the path.
    target.Build(FA, F2019, QString(), FRoot, FSyncRoot, QStringLiteral(" Smith "), QStringLiteral("Return.pdf"));
    EXPECT_EQ(target.RelFullPath, "\\Smith\\Tax\\2019\\Return.pdf");
    EXPECT_EQ(target.AbsFullPath, FRoot + QStringLiteral("/Smith/Tax/2019/Return.pdf"));
    EXPECT_EQ(target.CategoryPath, "Tax \\ 2019");
    // With no client and the sync root itself as the category, nothing is left but the file name.
    target.Build(FA, FSyncRoot, QString(), FRoot, FSyncRoot, QString(), QStringLiteral("Return.pdf"));
    EXPECT_EQ(target.RelFullPath, "\\Return.pdf");
}

// Six documents cover the outcomes of planning: two ordinary client downloads, a document without
// a client in a sub-folder and one in the root, one in a folder that is not synced, and one
// without a body.
TEST_F(DmsDatabaseFiles, NewDocumentsAreDownloadedAndTheSyncRecorded)
{
    const qint64 plain = NewDocument({.Name = QStringLiteral("Return.pdf"),
        .Client = FSmith,
        .Folder = F2019,
        .Body = "return body",
        .Time = QStringLiteral("2019-04-01 10:00:00")});
    // The file name looks temporary, so the download is expected to take its name from the title
    // and keep the extension: tmp123.pdf becomes "Invoice March.pdf", on disk and in the row.
    const qint64 temp = NewDocument({.Name = QStringLiteral("tmp123.pdf"),
        .Title = QStringLiteral("Invoice March"),
        .Client = FSmith,
        .Folder = FTax});
    const qint64 noClientSub = NewDocument({.Name = QStringLiteral("x.pdf"), .Folder = FTax});
    const qint64 noClientRoot = NewDocument({.Name = QStringLiteral("y.pdf"), .Folder = FSyncRoot});
    const qint64 otherFolder = NewDocument({.Name = QStringLiteral("z.pdf"), .Client = FSmith, .Folder = FOther});
    const qint64 asNote = NewDocument({.Name = QStringLiteral("n.pdf"),
        .Title = QStringLiteral("Call notes"),
        .Client = FSmith,
        .Folder = FTax,
        .NullBody = true});

    auto manager = Load();
    manager->ReconcileDocuments(FSyncRoot, SyncedFolders());
    EXPECT_EQ(manager->GetRecord(plain)->GetFileStatusText(), "Download New File");
    // GetFileStatusText puts the status before the reason, here "Ignored: ", while
    // FFileStatusText, checked below, holds the bare reason.
    EXPECT_EQ(manager->GetRecord(noClientSub)->GetFileStatusText(),
        "Ignored: Non-client files can only be downloaded into the root folder");
    EXPECT_EQ(manager->GetRecord(noClientRoot)->FFileStatus, fisUnsynced);
    EXPECT_EQ(manager->GetRecord(otherFolder)->FFileStatusText, "Cannot download files from non-synced folders");
    // Counts plain, temp, noClientRoot and asNote; noClientSub and otherFolder are not going to be
    // synced.
    EXPECT_EQ(manager->GetUnsyncedFileCount(), 4);

    manager->SyncDocuments();
    const QString returnPath = FRoot + QStringLiteral("/Smith/Tax/2019/Return.pdf");
    EXPECT_EQ(ReadFile(returnPath), "return body");
    // The stored time is UTC and the file takes it as UTC.
    EXPECT_EQ(MTimeUtcSeconds(returnPath), QDateTime(QDate(2019, 4, 1), QTime(10, 0), Qt::UTC).toSecsSinceEpoch());
    EXPECT_EQ(ReadFile(FRoot + QStringLiteral("/Smith/Tax/Invoice March.pdf")), "body");
    EXPECT_EQ(ReadFile(FRoot + QStringLiteral("/y.pdf")), "body");
    EXPECT_EQ(manager->GetRecord(plain)->FFileStatus, fisSynced);
    EXPECT_EQ(Column(plain, "DOC_ORI_FILE_PATH_REL"), "\\Smith\\Tax\\2019\\Return.pdf");
    EXPECT_EQ(Column(plain, "DOC_ORI_FILE_PATH_ABS"), returnPath);
    EXPECT_NE(Column(plain, "DOC_SYNC_FILE_TIMESTAMP_UTC"), "NULL");
    EXPECT_EQ(Column(temp, "DOC_ORI_FILE_NAME"), "Invoice March.pdf");

    // A document without a body becomes a note with its title and counts as synced.
    EXPECT_EQ(manager->GetRecord(asNote)->FFileStatus, fisSynced);
    // An empty text rather than "NULL" shows that the document row itself is gone, replaced by the
    // note.
    EXPECT_EQ(Column(asNote, "DOC_ID"), "");
    EXPECT_EQ(
        QueryColumn(QStringLiteral("SELECT NOTE_TEXT FROM TT_NOTES")), QStringList {QStringLiteral("Call notes")});
    EXPECT_FALSE(QFile::exists(FRoot + QStringLiteral("/Smith/Tax/n.pdf")));

    // Matched on disk by the next run: nothing moves.
    auto next = Load();
    // A fresh manager knows nothing of the disk, so the match is set by hand. The path recorded by
    // the first run now equals the target path, which leaves nothing to do.
    next->GetRecord(plain)->SetFileStatus(fisSynced, QString(), sdUnknown, {});
    next->ReconcileDocuments(FSyncRoot, SyncedFolders());
    EXPECT_EQ(next->GetRecord(plain)->GetFileStatusText(), "Synced");
}

// Two pairs compete for one target each. The names a.pdf and A.PDF collide although the disk may
// tell them apart, and the later file time wins. The two b.pdf rows have equal times, and the one
// inserted last wins.
TEST_F(DmsDatabaseFiles, DuplicateDownloadsToOnePlaceKeepOnlyOne)
{
    const qint64 older = NewDocument({.Name = QStringLiteral("a.pdf"),
        .Client = FSmith,
        .Folder = FTax,
        .Body = "old",
        .Time = QStringLiteral("2019-01-01 10:00:00")});
    const qint64 newer = NewDocument({.Name = QStringLiteral("A.PDF"),
        .Client = FSmith,
        .Folder = FTax,
        .Body = "new",
        .Time = QStringLiteral("2019-02-01 10:00:00")});
    const qint64 same1 = NewDocument({.Name = QStringLiteral("b.pdf"), .Client = FSmith, .Folder = FTax});
    const qint64 same2 = NewDocument({.Name = QStringLiteral("b.pdf"), .Client = FSmith, .Folder = FTax});

    auto manager = Load();
    manager->ReconcileDocuments(FSyncRoot, SyncedFolders());
    EXPECT_EQ(
        manager->GetRecord(older)->FFileStatusText, "A newer file will be downloaded to this file's target location");
    EXPECT_EQ(manager->GetRecord(newer)->FFileStatus, fisUnsynced);
    EXPECT_EQ(manager->GetRecord(same1)->FFileStatus, fisIgnored);
    EXPECT_EQ(manager->GetRecord(same2)->FFileStatus, fisUnsynced);
    manager->SyncDocuments();
    // Four documents leave two files, A.PDF and b.pdf.
    EXPECT_EQ(QDir(FRoot + QStringLiteral("/Smith/Tax")).entryList(QDir::Files).size(), 2);
    EXPECT_EQ(ReadFile(FRoot + QStringLiteral("/Smith/Tax/A.PDF")), "new");
}

// Runs two documents through one sync: one whose category changed, so its file has to move, and
// one whose download fails, which must not cost the user the file already there.
TEST_F(DmsDatabaseFiles, AMovedDocumentMovesItsFileAndAFailedDownloadKeepsTheOldFile)
{
    const QString oldPath = FRoot + QStringLiteral("/Smith/Old/a.pdf");
    WriteFile(oldPath, "on disk");
    // The recorded path names the folder Old while the category is Tax; that difference is what
    // calls for a move.
    const qint64 moved = NewDocument({.Name = QStringLiteral("a.pdf"),
        .Client = FSmith,
        .Folder = FTax,
        .RelPath = QStringLiteral("\\Smith\\Old\\a.pdf")});
    const QString keptPath = FRoot + QStringLiteral("/Smith/Tax/keep.pdf");
    WriteFile(keptPath, "old contents the user relies on");
    const qint64 kept = NewDocument({.Name = QStringLiteral("keep.pdf"),
        .Client = FSmith,
        .Folder = FTax,
        .Body = "newer contents",
        .RelPath = QStringLiteral("\\Smith\\Tax\\keep.pdf")});

    auto manager = Load();
    // What the disk side found: both files matched, the second one older than its document.
    manager->GetRecord(moved)->SetFileStatus(fisSynced, QString(), sdUnknown, {});
    // soFile with sdDownload asks for the contents to be fetched, not just for a new location.
    manager->GetRecord(kept)->SetFileStatus(fisUnsynced, QString(), sdDownload, {soFile});
    manager->ReconcileDocuments(FSyncRoot, SyncedFolders());
    EXPECT_EQ(manager->GetRecord(moved)->GetFileStatusText(), "Download Location");
    // The body vanishes between planning and writing.
    Exec(QStringLiteral("UPDATE TT_DOCS SET DOC_BODY=NULL WHERE DOC_ID=%1").arg(kept));
    manager->SyncDocuments();

    EXPECT_EQ(manager->GetRecord(moved)->FFileStatus, fisSynced);
    EXPECT_FALSE(QFile::exists(oldPath));
    // The row's body is "body", so finding "on disk" proves that the existing file was moved and
    // not downloaded again.
    EXPECT_EQ(ReadFile(FRoot + QStringLiteral("/Smith/Tax/a.pdf")), "on disk");
    EXPECT_EQ(Column(moved, "DOC_ORI_FILE_PATH_REL"), "\\Smith\\Tax\\a.pdf");

    // The failure stays with this record; the other document in the same run still ends as synced.
    EXPECT_EQ(manager->GetRecord(kept)->FFileStatus, fisError);
    EXPECT_EQ(manager->GetRecord(kept)->FFileStatusText, TDBC_DocumentRecord::kNoContentToSaveMessage);
    EXPECT_EQ(ReadFile(keptPath), "old contents the user relies on");
    // Hidden files are listed too, so a temporary file left behind by the failed download would
    // show up.
    EXPECT_EQ(QDir(FRoot + QStringLiteral("/Smith/Tax")).entryList(QDir::Files | QDir::Hidden),
        QStringList({QStringLiteral("a.pdf"), QStringLiteral("keep.pdf")}));

    // With its body back the download replaces the file whole.
    Exec(QStringLiteral("UPDATE TT_DOCS SET DOC_BODY='newer contents' WHERE DOC_ID=%1").arg(kept));
    auto again = Load();
    // The new manager has not seen the disk, so the pending download has to be set again before
    // planning.
    again->GetRecord(kept)->SetFileStatus(fisUnsynced, QString(), sdDownload, {soFile});
    again->ReconcileDocuments(FSyncRoot, SyncedFolders());
    again->SyncDocuments();
    EXPECT_EQ(again->GetRecord(kept)->FFileStatus, fisSynced) << again->GetRecord(kept)->FFileStatusText.toStdString();
    EXPECT_EQ(ReadFile(keptPath), "newer contents");
}

// Each case puts one bad part into an otherwise valid document: the client folder, the sub-folder
// or the recorded path. A refusal must end as an error on that record, with nothing written
// outside the root.
TEST_F(DmsDatabaseFiles, PathsThatWouldLeaveTheRootAreRefusedAndReported)
{
    const QString outside = FDir.path() + QStringLiteral("/outside");
    // The folder really exists, so a write through the link would succeed and be noticed at the
    // end.
    ASSERT_TRUE(QDir().mkpath(outside));
    ASSERT_TRUE(QFile::link(outside, FRoot + QStringLiteral("/Linked")));
    // The cases fail at different checks. A ".." or a slash in a name is refused from the text
    // alone. "Linked" is a plain name and passes that, but its folder resolves to outside/Tax,
    // which does not begin with the root. The sub-folder ..\..\.. joined below \Smith2\Tax would
    // climb one level above the root.
    const struct {
        const char *Case;
        QString ClientFolder;
        Doc Document;
    } cases[] = {
        {"client folder ..", QStringLiteral(".."), {.Name = QStringLiteral("a.pdf")}},
        {"client folder with a slash", QStringLiteral("../outside"), {.Name = QStringLiteral("b.pdf")}},
        {"sub-folder ..", QStringLiteral("Smith2"),
            {.Name = QStringLiteral("c.pdf"), .SubFolder = QStringLiteral("..\\..\\..")}},
        {"recorded path with ..", QStringLiteral("Smith3"),
            {.Name = QStringLiteral("d.pdf"), .RelPath = QStringLiteral("\\..\\outside\\d.pdf")}},
        {"recorded absolute path", QStringLiteral("Smith4"),
            {.Name = QStringLiteral("e.pdf"), .RelPath = QStringLiteral("/etc/passwd")}},
        {"client folder is a link out of the root", QStringLiteral("Linked"), {.Name = QStringLiteral("f.pdf")}},
    };
    std::vector<qint64> ids;
    for (const auto &c : cases) {
        Doc d = c.Document;
        // A client of its own for each case, and a synced category, so that nothing but the bad
        // part can cause the refusal.
        d.Client = NewClient(c.ClientFolder);
        d.Folder = FTax;
        ids.push_back(NewDocument(d));
    }
    auto manager = Load();
    // Only the cases with a recorded path are marked as matched on disk, so that the recorded path
    // is taken as the place of an existing file. The others remain new downloads.
    for (size_t i = 0; i < ids.size(); ++i)
        if (!QString(cases[i].Document.RelPath).isEmpty())
            manager->GetRecord(ids[i])->SetFileStatus(fisSynced, QString(), sdUnknown, {});
    manager->ReconcileDocuments(FSyncRoot, SyncedFolders());
    manager->SyncDocuments();
    for (size_t i = 0; i < ids.size(); ++i) {
        SCOPED_TRACE(cases[i].Case);
        const TDmsDatabaseFile *record = manager->GetRecord(ids[i]);
        EXPECT_EQ(record->FFileStatus, fisError) << record->FFileStatusText.toStdString();
        // These are the openings of the EDmsSyncPathError messages, so an error from some other
        // cause, such as a failed write, does not pass for a refusal.
        EXPECT_TRUE(record->FFileStatusText.startsWith(QLatin1String("Path "))
            || record->FFileStatusText.startsWith(QLatin1String("Refused ")))
            << record->FFileStatusText.toStdString();
    }
    // Folders are listed as well as files, since creating outside/Tax through the link would
    // already be an escape.
    EXPECT_TRUE(QDir(outside).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
    EXPECT_TRUE(QDir(FDir.path()).entryList(QDir::Files).isEmpty());
}

} // namespace
