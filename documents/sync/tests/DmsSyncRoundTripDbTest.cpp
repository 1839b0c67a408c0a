// Whole sync runs against the real server and a temporary folder tree: the first upload, a run that
// changes nothing, edits carried each way, moves and deletes, links, hidden entries and letter case.
#include "documents/sync/ClassDmsSyncTreeManager.h"
#include "documents/sync/DmsSyncPaths.h"
#include "records/clients/ClassDBC_DocumentFolders.h"
#include "records/documents/tests/DocumentRecordsDbTestSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>
#include <utime.h>

using namespace bcv;
using namespace bcv::test;

namespace {

// Sets up one client whose sync folder is Smith, one target folder in the database and a rules
// text that maps first-level folders to clients and second-level folders to document folders.
// Tests change the disk through WriteFile and the database through Exec, call Sync and compare
// both sides. Every Sync builds a new manager, so what one run knows of an earlier one comes from
// the database, the folder tree and the cache file.
class DmsSyncRoundTrip : public DocumentsDatabase
{
protected:
    void SetUp() override
    {
        DocumentsDatabase::SetUp();
        // A fatal failure or a skip in the base SetUp returns from that function alone; without
        // this check the code below would run on without a usable database.
        if (HasFatalFailure() || IsSkipped())
            return;
        FRoot = FDir.path() + QStringLiteral("/source");
        ASSERT_TRUE(QDir().mkpath(FRoot));
        std::unique_ptr<TDBC_Record> row = FA->GetDBC<TDBC_DocumentFolders>()->CreateDatabaseRecord();
        // row keeps ownership and the reference merely gives access to the folder's own fields.
        // The category ID is read after the insert.
        auto &folder = static_cast<TDBC_DocumentFolderRecord &>(*row);
        folder.SetName(QStringLiteral("Clients"));
        folder.NotifyDBC_Insert(this);
        FTarget = folder.GetCategoryID();
        // CUSTOMER_SYNC_FOLDER_NAME is filled in, so the Smith folder is already mapped and needs
        // no match by name.
        Exec(QStringLiteral("INSERT INTO TT_CUSTOMERS (CUSTOMER_NAME, CUSTOMER_TP_LAST_NAME, CUSTOMER_TP_FIRST_NAME, "
                            "CUSTOMER_SYNC_FOLDER_NAME) VALUES ('Smith', 'Smith', 'John', 'Smith')"));
        // Takes the highest ID as that of the row just inserted; nothing else may add clients in
        // between. An empty result would give 0.
        FSmith = QueryColumn(QStringLiteral("SELECT MAX(CUSTOMER_ID) FROM TT_CUSTOMERS")).value(0).toLongLong();
        // The source path is deliberately not the folder being synced; the first test expects a
        // status message about that. The target folder ID is filled in at %1.
        FRules = QStringLiteral(
            "<?xml version=\"1.0\"?>\n<rules version=\"1\" mode=\"1\" direction=\"both\" client-match=\"strict\" "
            "client-template=\"CUSTOMER_TP_LAST_NAME', 'CUSTOMER_TP_FIRST_NAME\">\n"
            " <root source-path=\"/somewhere/else\" follow-shortcuts=\"true\" target-folder-id=\"%1\">\n"
            "  <level depth=\"1\" default=\"map-client\"/>\n  <level depth=\"2\" default=\"map-folder\"/>\n"
            " </root>\n</rules>\n")
                     .arg(FTarget)
                     .toUtf8();
    }

    void WriteFile(const QString &ARel, const QByteArray &ABytes, qint64 AUnixTime = 0)
    {
        const QString path = FRoot + ARel;
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(ABytes);
        // Closed before the time is set, since bytes flushed later would give the file a new
        // modification time.
        f.close();
        // A time of 0 leaves the file with the time of writing. Otherwise access and modification
        // time are both set, in whole seconds.
        if (AUnixTime) {
            utimbuf times {AUnixTime, AUnixTime};
            ::utime(QFile::encodeName(path).constData(), &times);
        }
    }
    QByteArray ReadFile(const QString &ARel) const
    {
        QFile f(FRoot + ARel);
        // The marker tells a file that cannot be opened from one that is empty.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    /// Waits for a condition while serving the manager's threads (generous bound, no fixed sleeps).
    static void Poll(TDmsSyncTreeManager &AManager, const std::function<bool()> &ADone)
    {
        QElapsedTimer timer;
        timer.start();
        // CheckForThreads is called on every pass, as the condition may depend on work it hands
        // over. After 20 seconds ASSERT_LT records a failure and leaves Poll, not the caller, so
        // Sync would carry on with its next step.
        while (!ADone()) {
            AManager.CheckForThreads();
            ASSERT_LT(timer.elapsed(), 20000)
                << "the sync did not finish: indexing " << AManager.IsLocalFileIndexingFinished() << ", loading "
                << AManager.IsDatabaseFileLoadingFinished() << ", syncing " << AManager.IsSyncingDocuments();
        }
    }

    // Keeps the manager alive together with its messages, since the nodes that FileNode returns
    // belong to that manager. Unsynced stays -1 until documents have been reconciled, so it cannot
    // be mistaken for a count of 0.
    struct Run {
        std::unique_ptr<TDmsSyncTreeManager> Manager;
        QStringList Log;
        int Unsynced = -1;
    };
    /// One unattended run in the order the service job uses.
    std::unique_ptr<Run> Sync(bool ADoSync = true)
    {
        auto run = std::make_unique<Run>();
        run->Manager = std::make_unique<TDmsSyncTreeManager>(FA, FSession.get());
        TDmsSyncTreeManager &m = *run->Manager;
        // The handlers hold the address of the Run on the heap, which does not change when the
        // unique_ptr is returned to the test.
        m.LogErrorEvent = [r = run.get()](const QString &s) { r->Log << QStringLiteral("error: ") + s; };
        m.LogStatusEvent = [r = run.get()](const QString &s) { r->Log << QStringLiteral("status: ") + s; };
        m.LogSuccessEvent = [r = run.get()](const QString &s) { r->Log << QStringLiteral("ok: ") + s; };
        m.SetFollowShortcuts(true);
        // The order matters: disk and database are loaded first, the rules then decide what the
        // loaded folders mean, folders and clients are reconciled by those rules, and documents
        // come last because they need both.
        m.LoadFromFolder(FRoot);
        m.LoadFromDatabase();
        TDmsXmlDocument rules;
        rules.LoadFromText(FRules);
        m.ApplyRules(&rules, false);
        // A false result means that folders are still to be created in the database. This happens
        // with ADoSync false too, so such a run is not free of writes.
        if (!m.ReconcileFolders(FTarget))
            m.CreateReconciledFolders();
        int total = 0, reconciled = 0, mapped = 0;
        m.ReconcileCustomers(&rules, total, reconciled, mapped);
        // Documents can be compared once the local files are indexed and the database files are
        // loaded; both go on in the background.
        Poll(m, [&] { return m.GetReadyForDocumentsReconciliation(); });
        m.ReconcileDocuments();
        // Counted before any transfer: the number says what this run found to do, not what it left
        // undone.
        run->Unsynced = m.GetUnsyncedFileCount();
        // Without ADoSync the run stops after comparing, which lets a test look at the decisions
        // or confirm that nothing is left to do. The cache is then not saved by this call either.
        if (ADoSync) {
            m.StartSyncDocuments();
            Poll(m, [&] { return !m.IsSyncingDocuments(); });
            m.SaveFileCache();
        }
        return run;
    }
    // Takes the stored form of the path, with backslashes, and gives nullptr if no node has it.
    // The node is valid as long as the Run and its manager are.
    TDmsSyncFileInfo *FileNode(Run &ARun, const QString &ARel)
    {
        TDmsSyncFileInfo *found = nullptr;
        ARun.Manager->IterateThruFiles([&](TDmsSyncFileInfo *F) {
            if (F->GetFileRelPath() == ARel)
                found = F;
        });
        return found;
    }
    // One line for each document that is not deleted, in the form path|client|folder|contents.
    // CONCAT gives NULL as soon as one part is NULL, so a missing client or folder is turned into
    // 0.
    QStringList Docs() const
    {
        return QueryColumn(QStringLiteral(
            "SELECT CONCAT(DOC_ORI_FILE_PATH_REL, '|', COALESCE(CUSTOMER_ID, 0), '|', COALESCE(CATEGORY_ID, 0), '|', "
            "CAST(DOC_BODY AS CHAR)) FROM TT_DOCS WHERE DOC_DELETED=0 ORDER BY DOC_ORI_FILE_PATH_REL"));
    }
    // Gives 0 when no folder has the name, because value(0) on an empty list is an empty string
    // and converts to 0.
    qint64 FolderId(const QString &AName) const
    {
        return QueryColumn(QStringLiteral("SELECT CATEGORY_ID FROM TT_CATEGORIES WHERE CATEGORY_NAME='%1'").arg(AName))
            .value(0)
            .toLongLong();
    }

    QTemporaryDir FDir;
    QString FRoot;
    qint64 FTarget = 0, FSmith = 0;
    QByteArray FRules;
};

TEST_F(DmsSyncRoundTrip, FirstRunUploadsTheTreeAndASecondChangesNothing)
{
    // The tree mixes files that can be synced with ones that must be left out: a hidden file, an
    // empty one and two names that differ in letter case alone.
    WriteFile(QStringLiteral("/Smith/Tax/return.pdf"), "return", 1555000000);
    WriteFile(QStringLiteral("/Smith/letter.pdf"), "letter", 1555000000);
    WriteFile(QStringLiteral("/Smith/.hidden.pdf"), "hidden");
    WriteFile(QStringLiteral("/Smith/empty.pdf"), "");
    WriteFile(QStringLiteral("/Smith/Case.pdf"), "one");
    WriteFile(QStringLiteral("/Smith/CASE.pdf"), "two");
    // A link back up the tree is met once; a link to a file counts when links are followed.
    ASSERT_TRUE(QFile::link(FRoot + QStringLiteral("/Smith"), FRoot + QStringLiteral("/Smith/Tax/loop")));
    ASSERT_TRUE(
        QFile::link(FRoot + QStringLiteral("/Smith/letter.pdf"), FRoot + QStringLiteral("/Smith/Tax/letter-link.pdf")));

    // The Run is kept in a variable because the node checks below need its manager.
    auto first = Sync();
    const qint64 tax = FolderId(QStringLiteral("Tax"));
    ASSERT_NE(tax, 0);
    // Seven names lie on disk besides the loop, and three become documents. A file directly in the
    // client folder goes to the target folder, one in Tax to the folder created for it, and the
    // link is stored with the contents of the file it points to. The expected order, letter before
    // Tax, relies on the database sorting without regard to case.
    EXPECT_EQ(Docs(),
        QStringList({QStringLiteral("\\Smith\\letter.pdf|%1|%2|letter").arg(FSmith).arg(FTarget),
            QStringLiteral("\\Smith\\Tax\\letter-link.pdf|%1|%2|letter").arg(FSmith).arg(tax),
            QStringLiteral("\\Smith\\Tax\\return.pdf|%1|%2|return").arg(FSmith).arg(tax)}));
    EXPECT_TRUE(first->Log.contains(QStringLiteral("error: Detected circular reference for folder: \"") + FRoot
        + QStringLiteral("/Smith/Tax/loop\"")))
        << first->Log.join(QLatin1Char('\n')).toStdString();
    // Files that cannot be synced keep a node with the reason as text, while the hidden file gets
    // no node at all.
    EXPECT_EQ(FileNode(*first, QStringLiteral("\\Smith\\empty.pdf"))->FFileStatusText, "Empty files cannot be synced");
    EXPECT_TRUE(FileNode(*first, QStringLiteral("\\Smith\\CASE.pdf"))
                    ->FFileStatusText.contains(QLatin1String("differs only in letter case")));
    // Both spellings are held back, not just the one met second.
    EXPECT_EQ(FileNode(*first, QStringLiteral("\\Smith\\Case.pdf"))->FFileStatus, fisError);
    EXPECT_EQ(FileNode(*first, QStringLiteral("\\Smith\\.hidden.pdf")), nullptr);
    EXPECT_TRUE(QFile::exists(FRoot + QStringLiteral("/BrindlecoveFileCache.bin")));
    EXPECT_TRUE(first->Log.contains(
        QStringLiteral("status: The rules file names the source folder \"/somewhere/else\"; the folder \"") + FRoot
        + QStringLiteral("\" is synced")))
        << first->Log.join(QLatin1Char('\n')).toStdString();

    auto second = Sync(false);
    // The empty file and the two Case files are still on disk, so a count of 0 also shows that
    // files in error are not counted as unsynced.
    EXPECT_EQ(second->Unsynced, 0);
    EXPECT_EQ(FileNode(*second, QStringLiteral("\\Smith\\Tax\\return.pdf"))->FFileStatus, fisSynced);
}

TEST_F(DmsSyncRoundTrip, EditsMovesAndDeletesAreCarriedBothWays)
{
    // The same fixed time for all three files, so that every later change is clearly newer or
    // older.
    WriteFile(QStringLiteral("/Smith/Tax/return.pdf"), "return", 1555000000);
    WriteFile(QStringLiteral("/Smith/letter.pdf"), "letter", 1555000000);
    WriteFile(QStringLiteral("/Smith/memo.pdf"), "memo", 1555000000);
    // The returned Run is not kept, so this manager is destroyed before the files and rows are
    // changed.
    Sync();
    const qint64 tax = FolderId(QStringLiteral("Tax"));

    // An edit on disk goes up; an edit in the database comes down.
    WriteFile(QStringLiteral("/Smith/letter.pdf"), "letter v2", 1556000000);
    // The size is 9 for the nine bytes of the new contents, the digest is cleared because the
    // stored one belongs to the old contents, and the time is set after that of the file so that
    // the database side wins. In LIKE, two percent signs match the same as one.
    Exec(QStringLiteral(
        "UPDATE TT_DOCS SET DOC_BODY='return v2', DOC_SIZE=9, DOC_ORI_FILE_HASH_CODE=NULL, "
        "DOC_ORI_FILE_TIMESTAMP_UTC='2019-06-01 00:00:00' WHERE DOC_ORI_FILE_PATH_REL LIKE '%%return.pdf'"));
    // A move on disk.
    ASSERT_TRUE(
        QFile::rename(FRoot + QStringLiteral("/Smith/memo.pdf"), FRoot + QStringLiteral("/Smith/Tax/memo.pdf")));
    auto run = Sync();
    EXPECT_EQ(ReadFile(QStringLiteral("/Smith/Tax/return.pdf")), "return v2");
    // The moved file shows up as the same number of documents with a new path and folder: the move
    // changed the row and did not add a second one.
    EXPECT_EQ(Docs(),
        QStringList({QStringLiteral("\\Smith\\letter.pdf|%1|%2|letter v2").arg(FSmith).arg(FTarget),
            QStringLiteral("\\Smith\\Tax\\memo.pdf|%1|%2|memo").arg(FSmith).arg(tax),
            QStringLiteral("\\Smith\\Tax\\return.pdf|%1|%2|return v2").arg(FSmith).arg(tax)}))
        << run->Log.join(QLatin1Char('\n')).toStdString();
    // A fresh comparison after the transfers finds nothing to do, so the run left both sides
    // equal.
    EXPECT_EQ(Sync(false)->Unsynced, 0);

    // A move in the database: the file follows.
    Exec(
        QStringLiteral("UPDATE TT_DOCS SET CATEGORY_ID=%1 WHERE DOC_ORI_FILE_PATH_REL LIKE '%%memo.pdf'").arg(FTarget));
    Sync();
    EXPECT_EQ(ReadFile(QStringLiteral("/Smith/memo.pdf")), "memo");
    // The old place must be empty as well; otherwise the file would have been copied rather than
    // moved.
    EXPECT_FALSE(QFile::exists(FRoot + QStringLiteral("/Smith/Tax/memo.pdf")));

    // Deletes are never carried over: a file deleted on disk comes back from its document, and a
    // document deleted in the database is uploaded again from its file, so nothing is lost either way.
    QFile::remove(FRoot + QStringLiteral("/Smith/letter.pdf"));
    // The row stays in the table with its flag set, which is why the count below looks at rows
    // with DOC_DELETED=0.
    Exec(QStringLiteral("UPDATE TT_DOCS SET DOC_DELETED=1 WHERE DOC_ORI_FILE_PATH_REL LIKE '%%return.pdf'"));
    Sync();
    EXPECT_EQ(ReadFile(QStringLiteral("/Smith/letter.pdf")), "letter v2");
    EXPECT_EQ(QueryColumn(QStringLiteral(
                  "SELECT COUNT(*) FROM TT_DOCS WHERE DOC_DELETED=0 AND DOC_ORI_FILE_PATH_REL LIKE '%%return.pdf'")),
        QStringList {QStringLiteral("1")});
    // The restored file and the uploaded document are now in step, so the deletes do not come up
    // again in the next run.
    EXPECT_EQ(Sync(false)->Unsynced, 0);
}

TEST_F(DmsSyncRoundTrip, RulesFileErrorsLeaveNothingApplied)
{
    WriteFile(QStringLiteral("/Smith/a.pdf"), "a");
    // Each row holds one mistake and the exact message for it. The row with two roots writes its
    // direction as " Both " and still gets as far as the roots, so case and outer spaces are
    // accepted there. The Folder element fails because XML names are case-sensitive.
    const struct {
        const char *Xml;
        const char *Error;
    } cases[] = {
        {"<rules version=\"2\" mode=\"1\" direction=\"both\"><root/></rules>", "Invalid rules version: \"2\""},
        {"<rules version=\"1\" direction=\"both\"><root/></rules>",
            "Rules attribute \"mode\" must be initialized (\"1\")"},
        {"<rules version=\"1\" mode=\"1\" direction=\"sideways\"><root/></rules>", "Invalid direction: \"sideways\""},
        {"<rules version=\"1\" mode=\"1\" direction=\" Both \"><root/><root/></rules>",
            "Multiple roots are not supported"},
        {"<rules version=\"1\" mode=\"1\" direction=\"both\"><root><level depth=\"2\"/><level "
         "depth=\"2\"/></root></rules>",
            ""},
        {"<rules version=\"1\" mode=\"1\" direction=\"both\"><root><level depth=\"1\"/><level "
         "depth=\"1\"/></root></rules>",
            "Multiple levels of the same depth (1) are not supported"},
        {"<rules version=\"1\" mode=\"1\" direction=\"both\"><root><level depth=\"1\"><Folder/></level></root></rules>",
            "Invalid XML child encountered: Folder"},
        {"<rules version=\"1\" mode=\"1\" direction=\"both\"><root><level depth=\"1\" "
         "default=\"map_client\"/></root></rules>",
            "Invalid folder action: \"map_client\""},
    };
    // One manager serves all rows, so a row also shows that nothing of the rules applied before it
    // stays in force.
    TDmsSyncTreeManager manager(FA, FSession.get());
    manager.LoadFromFolder(FRoot);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Xml);
        TDmsXmlDocument rules;
        rules.LoadFromText(c.Xml);
        // An empty message marks the row that must be accepted.
        if (QByteArray(c.Error).isEmpty()) {
            // Level 2 is never looked for without a level 1.
            EXPECT_NO_THROW(manager.ApplyRules(&rules, false));
            continue;
        }
        try {
            manager.ApplyRules(&rules, false);
            ADD_FAILURE();
        } catch (const Exception &e) {
            EXPECT_EQ(e.Message(), QString::fromUtf8(c.Error));
        }
        // After a failed ApplyRules, reconciling throws instead of falling back on older rules.
        // This covers the row that follows the accepted one too.
        EXPECT_THROW(manager.ReconcileFolders(FTarget), Exception);
    }
    // Attributes keep their order through a read and a write.
    TDmsXmlDocument doc;
    doc.LoadFromText(FRules);
    // Changing a value must keep the attribute's place; source-path is still expected before
    // follow-shortcuts below.
    doc.SelectNode(QStringLiteral("/rules/root"))->SetAttribute(QStringLiteral("source-path"), QStringLiteral("/x"));
    const QByteArray saved = doc.SaveToText();
    EXPECT_LT(saved.indexOf("version="), saved.indexOf("mode="));
    EXPECT_LT(saved.indexOf("mode="), saved.indexOf("direction="));
    EXPECT_LT(saved.indexOf("direction="), saved.indexOf("client-match="));
    EXPECT_LT(saved.indexOf("source-path=\"/x\""), saved.indexOf("follow-shortcuts="));
    EXPECT_LT(saved.indexOf("follow-shortcuts="), saved.indexOf("target-folder-id="));
}

TEST_F(DmsSyncRoundTrip, RuleWritersAppendRulesAfterTheirChecks)
{
    WriteFile(QStringLiteral("/Smith/Archive/a.pdf"), "a");
    WriteFile(QStringLiteral("/Smith/Misc/b.pdf"), "b");
    TDmsSyncTreeManager manager(FA, FSession.get());
    manager.LoadFromFolder(FRoot);

    // Level 2 is ignored by default, so neither Archive nor Misc has a rule of its own when the
    // first writer runs.
    TDmsXmlDocument ignoring;
    ignoring.LoadFromText("<rules version=\"1\" mode=\"1\" direction=\"both\"><root>"
                          "<level depth=\"1\" default=\"map-client\"/><level depth=\"2\" default=\"ignore\"/>"
                          "</root></rules>");
    manager.ApplyRules(&ignoring, false);
    TDmsSyncFileFolderInfo *archive = nullptr;
    // Searches the tree of disk folders; the mapped folders further down form a tree of their own
    // with other node types.
    manager.GetRootFolderInfo()->IterateThruFolders([&](TDmsSyncFileFolderInfo *F) {
        if (F->GetFolderName() == QLatin1String("Archive"))
            archive = F;
    });
    ASSERT_NE(archive, nullptr);
    ASSERT_TRUE(TDmsSyncTreeManager::CanCreateClientFolderRule(archive));
    // The rule is added to the document passed in, under the level of the folder: Archive lies at
    // depth 2.
    manager.CreateClientFolderRule(archive, &ignoring);
    EXPECT_TRUE(ignoring.SaveToText().contains("<folder name=\"Archive\" action=\"map-client\"/>"));
    // The same call again must fail, because one level cannot hold two such rules for one folder
    // name.
    try {
        manager.CreateClientFolderRule(archive, &ignoring);
        ADD_FAILURE();
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), "There is already a rule for folder \"Archive\" at this level");
    }

    // A second document with other defaults: Misc now falls under map-subfolder, and three folder
    // rules offer possible targets.
    TDmsXmlDocument mapping;
    mapping.LoadFromText(
        "<rules version=\"1\" mode=\"1\" direction=\"both\"><root>"
        "<level depth=\"1\" default=\"map-client\"/><level depth=\"2\" default=\"map-subfolder\">"
        "<folder name=\"Tax\" action=\"map-folder\"/><folder name=\"2019\" parent=\"Tax|Audit\" action=\"map-folder\"/>"
        "<folder name=\"Old\" target=\"X\" action=\"map-folder\"/></level></root></rules>");
    // Replaces the rules applied before, so the mapped folders are looked up after this call.
    manager.ApplyRules(&mapping, false);
    TDmsSyncMappedFolderInfo *misc = nullptr;
    manager.GetRootMappedFolderInfo()->IterateThruFolders([&](TDmsSyncMappedFolderInfo *M) {
        if (M->GetFolderName() == QLatin1String("Misc"))
            misc = M;
    });
    ASSERT_NE(misc, nullptr);
    // Targets are listed as parent, backslash, name. Tax has no parent and is open to all; 2019 is
    // offered because Audit is one of its listed parents. Old is left out; unlike the other two,
    // its rule names a target.
    EXPECT_EQ(manager.GetAvailableTargets(misc, QStringLiteral("Audit")),
        QStringList({QStringLiteral("\\ Tax"), QStringLiteral("Tax|Audit \\ 2019")}));
    // No document is passed, so the change goes into the one applied last, and mapping must still
    // exist here. The arguments are the target and then the parent, and both become attributes of
    // the new rule.
    manager.ChangeRuleToMapFolderToTarget(misc, QStringLiteral("Tax"), QStringLiteral("Audit"));
    EXPECT_TRUE(
        mapping.SaveToText().contains("<folder name=\"Misc\" parent=\"Audit\" target=\"Tax\" action=\"map-folder\"/>"));
    // With a rule for Misc now in place, changing it once more throws.
    EXPECT_THROW(manager.ChangeRuleToMapFolderToFolder(misc), Exception);
}

TEST_F(DmsSyncRoundTrip, FolderMovesAndDeletesStayBelowTheClientFolder)
{
    // Smith/Tax/Misc already holds a b.pdf with other contents, so moving Misc into Tax meets one
    // clash, while Deeper/c.pdf has a free place.
    WriteFile(QStringLiteral("/Smith/Misc/b.pdf"), "b");
    WriteFile(QStringLiteral("/Smith/Misc/Deeper/c.pdf"), "c");
    WriteFile(QStringLiteral("/Smith/Tax/Misc/b.pdf"), "already there");
    WriteFile(QStringLiteral("/Smith/Old/d.pdf"), "d");
    TDmsSyncTreeManager manager(FA, FSession.get());
    QStringList log;
    manager.LogErrorEvent = [&](const QString &s) { log << QStringLiteral("error: ") + s; };
    manager.LogSuccessEvent = [&](const QString &s) { log << QStringLiteral("ok: ") + s; };
    manager.LoadFromFolder(FRoot);
    TDmsXmlDocument rules;
    rules.LoadFromText(
        "<rules version=\"1\" mode=\"1\" direction=\"both\"><root><level depth=\"1\" default=\"map-client\"/>"
        "<level depth=\"2\" default=\"map-subfolder\"/></root></rules>");
    // Returns the first folder of that name in the order of iteration, which matters because Misc
    // exists twice. It searches anew on each call, so no node is kept across ApplyRules or a move.
    auto node = [&](const char *AName) {
        TDmsSyncMappedFolderInfo *found = nullptr;
        manager.GetRootMappedFolderInfo()->IterateThruFolders([&](TDmsSyncMappedFolderInfo *M) {
            if (!found && M->GetFolderName() == QLatin1String(AName))
                found = M;
        });
        return found;
    };
    manager.ApplyRules(&rules, false);
    ASSERT_NE(node("Misc"), nullptr);

    // A path that would leave the client folder is refused and nothing moves.
    manager.MoveToFolder(node("Misc"), QStringLiteral("..\\..\\elsewhere"), false);
    EXPECT_EQ(ReadFile(QStringLiteral("/Smith/Misc/b.pdf")), "b");
    EXPECT_TRUE(log.contains(QStringLiteral("error: Path contains an invalid name: \"\\..\\..\\elsewhere\"")))
        << log.join(QLatin1Char('\n')).toStdString();
    // Even a refused move drops the reconciled state, so the rules are applied again before the
    // next step.
    EXPECT_FALSE(manager.FoldersReconciled());

    manager.ApplyRules(&rules, false);
    // Moves the folder into Tax, not onto it: Smith/Misc becomes Smith/Tax/Misc.
    manager.MoveToFolder(node("Misc"), QStringLiteral("Tax"), false);
    // An existing file is never replaced; the rest moves and the emptied folders go.
    EXPECT_EQ(ReadFile(QStringLiteral("/Smith/Tax/Misc/b.pdf")), "already there");
    EXPECT_EQ(ReadFile(QStringLiteral("/Smith/Misc/b.pdf")), "b");
    EXPECT_EQ(ReadFile(QStringLiteral("/Smith/Tax/Misc/Deeper/c.pdf")), "c");
    // Deeper was emptied by the move and is removed. Misc stays, because its b.pdf could not be
    // moved.
    EXPECT_FALSE(QFile::exists(FRoot + QStringLiteral("/Smith/Misc/Deeper")));
    EXPECT_TRUE(log.contains(QStringLiteral("error: Failed to move file: \"b.pdf\" from \"") + FRoot
        + QStringLiteral("/Smith/Misc\" to \"") + FRoot + QStringLiteral("/Smith/Tax/Misc\"")))
        << log.join(QLatin1Char('\n')).toStdString();

    manager.ApplyRules(&rules, false);
    // Old is deleted together with the file in it, and the check of b.pdf shows that its neighbour
    // is untouched.
    manager.DeleteFolder(node("Old"));
    EXPECT_FALSE(QFile::exists(FRoot + QStringLiteral("/Smith/Old")));
    EXPECT_TRUE(QFile::exists(FRoot + QStringLiteral("/Smith/Misc/b.pdf")));
}

TEST_F(DmsSyncRoundTrip, PerFileDecisionsOnTimeContentsNamesAndClients)
{
    // The second client has its sync folder set as well, so both folders are mapped from the
    // start.
    Exec(QStringLiteral(
        "INSERT INTO TT_CUSTOMERS (CUSTOMER_NAME, CUSTOMER_SYNC_FOLDER_NAME) VALUES ('Jones', 'Jones')"));
    // All files begin with the same time and are synced once, so each case below differs from its
    // document in one known way.
    WriteFile(QStringLiteral("/Smith/near.pdf"), "near", 1555000000);
    WriteFile(QStringLiteral("/Smith/far.pdf"), "far", 1555000000);
    WriteFile(QStringLiteral("/Smith/edit.pdf"), "edit", 1555000000);
    WriteFile(QStringLiteral("/Smith/old.pdf"), "old name", 1555000000);
    WriteFile(QStringLiteral("/Jones/x.pdf"), "x", 1555000000);
    Sync();

    // Time alone starts no transfer: 4 and 6 seconds off with equal contents stay synced.
    WriteFile(QStringLiteral("/Smith/near.pdf"), "near", 1555000004);
    // WriteFile repeats the old contents; only the modification time changes.
    WriteFile(QStringLiteral("/Smith/far.pdf"), "far", 1555000006);
    // Equal times, other contents: an upload of the contents.
    WriteFile(QStringLiteral("/Smith/edit.pdf"), "EDIT", 1555000000);
    // Renamed in its folder: a name upload; the title that was the old name follows it.
    ASSERT_TRUE(QFile::rename(FRoot + QStringLiteral("/Smith/old.pdf"), FRoot + QStringLiteral("/Smith/new.pdf")));
    // A newer document of another client where the disk file of this client lies: refused.
    Exec(QStringLiteral("UPDATE TT_DOCS SET CUSTOMER_ID=%1, DOC_BODY='y', DOC_ORI_FILE_HASH_CODE=NULL, "
                        "DOC_ORI_FILE_TIMESTAMP_UTC='2020-01-01 00:00:00' WHERE DOC_ORI_FILE_PATH_REL LIKE '%%x.pdf'")
             .arg(FSmith));

    // The edit kept size, time and identity, which the cache takes as unchanged: without the cache the
    // file is read again.
    ASSERT_TRUE(QFile::remove(FRoot + QStringLiteral("/BrindlecoveFileCache.bin")));
    // Compares without transferring, so the decision for each file can be read before it is
    // carried out.
    auto run = Sync(false);
    // A name change and a contents change are reported as separate operations, and the clash of
    // clients is an error, not a download.
    const struct {
        const char *Path;
        const char *Status;
    } cases[] = {
        {"\\Smith\\near.pdf", "Synced"},
        {"\\Smith\\far.pdf", "Synced"},
        {"\\Smith\\edit.pdf", "Upload File Contents"},
        {"\\Smith\\new.pdf", "Upload File Name"},
        {"\\Jones\\x.pdf", "Error: A newer file in the database belongs to a different client"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Path);
        TDmsSyncFileInfo *node = FileNode(*run, QString::fromLatin1(c.Path));
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->GetFileStatusText(true), QString::fromLatin1(c.Status));
    }
    // Releases the manager of the comparison before a new run starts on the same folder and
    // database.
    run.reset();
    Sync();
    // The title was old, the file name without its extension, and becomes new along with the file
    // name.
    EXPECT_EQ(QueryColumn(QStringLiteral("SELECT CONCAT(DOC_ORI_FILE_NAME, '|', DOC_TITLE) FROM TT_DOCS "
                                         "WHERE DOC_ORI_FILE_PATH_REL LIKE '%%new.pdf'")),
        QStringList {QStringLiteral("new.pdf|new")});
    EXPECT_EQ(QueryColumn(QStringLiteral(
                  "SELECT CAST(DOC_BODY AS CHAR) FROM TT_DOCS WHERE DOC_ORI_FILE_PATH_REL LIKE '%%edit.pdf'")),
        QStringList {QStringLiteral("EDIT")});
    // The refused file keeps its contents: the newer document with y did not overwrite it.
    EXPECT_EQ(ReadFile(QStringLiteral("/Jones/x.pdf")), "x");
}

TEST_F(DmsSyncRoundTrip, AReconciledClientFolderIsMappedBeforeItsFilesSync)
{
    // Jones has no sync folder name, so this client can be found through the name template and not
    // through a key.
    Exec(QStringLiteral("INSERT INTO TT_CUSTOMERS (CUSTOMER_NAME, CUSTOMER_TP_LAST_NAME, CUSTOMER_TP_FIRST_NAME) "
                        "VALUES ('Jones', 'Jones', 'Ann')"));
    const qint64 jones = QueryColumn(QStringLiteral("SELECT MAX(CUSTOMER_ID) FROM TT_CUSTOMERS")).value(0).toLongLong();
    // Lower case and two spaces on purpose: the template gives Jones, Ann, and the folder must
    // match all the same. The folder Nobody matches no client.
    WriteFile(QStringLiteral("/jones,  ann/a.pdf"), "a");
    WriteFile(QStringLiteral("/Nobody/b.pdf"), "b");
    auto run = Sync(false);
    TDmsSyncFileFolderInfo *root = run->Manager->GetRootFolderInfo();
    // A match by name is just a proposal. The file is held back until the mapping is stored, and a
    // folder without a match gives another text.
    EXPECT_EQ(FileNode(*run, QStringLiteral("\\jones,  ann\\a.pdf"))->FFileStatusText,
        "Reconciled client folder must be mapped to a client record");
    EXPECT_EQ(FileNode(*run, QStringLiteral("\\Nobody\\b.pdf"))->FFileStatusText,
        "Failed to establish the client record mapping");
    ASSERT_EQ(root->CountAllReconciledCustomers(), 1);
    // Writes the folder name into the client record and returns the number of mappings made.
    EXPECT_EQ(root->CreateCustomerMappingForAllReconciledCustomers(), 1);
    // The same node changes from held back to ready without a new run.
    EXPECT_EQ(FileNode(*run, QStringLiteral("\\jones,  ann\\a.pdf"))->FFileStatus, fisReady);
    // The stored name has one space where the folder on disk has two. The sync below still finds
    // the client, so names are compared with runs of spaces reduced.
    EXPECT_EQ(QueryColumn(
                  QStringLiteral("SELECT CUSTOMER_SYNC_FOLDER_NAME FROM TT_CUSTOMERS WHERE CUSTOMER_ID=%1").arg(jones)),
        QStringList {QStringLiteral("jones, ann")});
    run.reset();
    Sync();
    // The document carries the ID of Jones, so the new mapping was used for the upload.
    EXPECT_EQ(QueryColumn(QStringLiteral(
                  "SELECT COALESCE(CUSTOMER_ID, 0) FROM TT_DOCS WHERE DOC_ORI_FILE_PATH_REL LIKE '%%a.pdf'")),
        QStringList {QString::number(jones)});
}

TEST_F(DmsSyncRoundTrip, NamesThatStoredPathsCannotHoldAreReportedAndLeftOut)
{
    // An ordinary file in the same folder shows that the bad names do not stop the rest of the
    // run.
    WriteFile(QStringLiteral("/Smith/plain.pdf"), "plain", 1555000000);
    WriteFile(QStringLiteral("/Smith/a\\b/inner.pdf"), "inner", 1555000000);
    WriteFile(QStringLiteral("/Smith/x\\y.pdf"), "slash", 1555000000);
    // A name in another encoding: its bytes have no text form that leads back to the file.
    const QByteArray odd = QFile::encodeName(FRoot) + "/Smith/r\xE9sum\xE9.pdf";
    // Created with the system call, as the name cannot be given as a QString: the byte 0xE9
    // followed by an ordinary letter is not valid UTF-8. O_EXCL makes the call fail if the file is
    // already there.
    const int fd = ::open(odd.constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, "odd", 3), 3);
    ::close(fd);

    auto run = Sync();
    const QString log = run->Log.join(QLatin1Char('\n'));
    // The message spells the unreadable bytes as \xE9, so the file can still be found. It is a
    // status, whereas the folder with a backslash is an error.
    EXPECT_TRUE(run->Log.contains(QStringLiteral("status: Skipped a file whose name is not valid UTF-8: \"") + FRoot
        + QStringLiteral("/Smith/r\\xE9sum\\xE9.pdf\"")))
        << log.toStdString();
    EXPECT_TRUE(run->Log.contains(QStringLiteral("error: The folder name contains a backslash, which stored paths "
                                                 "cannot hold; its files are not synced: \"")
        + FRoot + QStringLiteral("/Smith/a\\b\"")))
        << log.toStdString();
    // The folder is left out with everything in it, so its file has no node. The file x\y.pdf lies
    // in a usable folder and gets a node in error.
    EXPECT_EQ(FileNode(*run, QStringLiteral("\\Smith\\a\\b\\inner.pdf")), nullptr);
    EXPECT_EQ(FileNode(*run, QStringLiteral("\\Smith\\x\\y.pdf"))->FFileStatus, fisError);
    // Of the four files only the plain one reaches the database.
    EXPECT_EQ(Docs(), QStringList {QStringLiteral("\\Smith\\plain.pdf|%1|%2|plain").arg(FSmith).arg(FTarget)});
}

TEST_F(DmsSyncRoundTrip, ANeverSyncedDocumentKeepsItsContentsWhenANewerFileOfItsNameReplacesThem)
{
    // Typed in the office and never synced; a file of the same name then turns up on disk and, being
    // newer, replaces the contents.
    Exec(QStringLiteral("INSERT INTO TT_DOCS (DOC_ORI_FILE_NAME, DOC_FILENAME, DOC_TITLE, CUSTOMER_ID, CATEGORY_ID, "
                        "DOC_BODY, DOC_SIZE, DOC_DELETED, DOC_TIMESTAMP) VALUES ('letter.pdf', 'letter.pdf', "
                        "'Letter', %1, %2, 'typed', 5, 0, NOW())")
             .arg(FSmith)
             .arg(FTarget));
    // The ID is remembered because the text below expects this row to live on with new contents.
    const QString original = QueryColumn(QStringLiteral("SELECT MAX(DOC_ID) FROM TT_DOCS")).value(0);
    // The inserted row has no stored path, digest or file time. Its DOC_TIMESTAMP is the current
    // time and thus later than this file, yet the file is expected to replace the contents.
    WriteFile(QStringLiteral("/Smith/letter.pdf"), "scanned", 1555000000);

    auto run = Sync();
    // The document keeps its ID, name and title and takes the new contents, so links to it still
    // hold. The typed text moves to a new row with the next ID, and the addition goes before the
    // extension: letter (earlier version).pdf.
    EXPECT_EQ(QueryColumn(QStringLiteral("SELECT CONCAT(DOC_ID, '|', DOC_ORI_FILE_NAME, '|', DOC_TITLE, '|', "
                                         "CAST(DOC_BODY AS CHAR)) FROM TT_DOCS WHERE DOC_DELETED=0 ORDER BY DOC_ID")),
        QStringList({original + QStringLiteral("|letter.pdf|Letter|scanned"),
            QString::number(original.toLongLong() + 1)
                + QStringLiteral("|letter (earlier version).pdf|Letter "
                                 "(earlier version)|typed")}))
        << run->Log.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(run->Log.contains(QStringLiteral("status: The document %1 had never been synced: its earlier contents "
                                                 "are kept as document %2 \"letter (earlier version).pdf\" beside "
                                                 "it, and the newer file replaces them: \\Smith\\letter.pdf")
                                      .arg(original)
                                      .arg(original.toLongLong() + 1)))
        << run->Log.join(QLatin1Char('\n')).toStdString();

    // The kept copy comes down beside the file; a document synced before is replaced as usual.
    run.reset();
    Sync();
    EXPECT_EQ(ReadFile(QStringLiteral("/Smith/letter (earlier version).pdf")), "typed");
    // By now the document has been synced, so this newer file replaces the contents without
    // keeping another copy, and the count stays at 2.
    WriteFile(QStringLiteral("/Smith/letter.pdf"), "scanned again", 1556000000);
    Sync();
    EXPECT_EQ(QueryColumn(QStringLiteral("SELECT COUNT(*) FROM TT_DOCS WHERE DOC_DELETED=0")),
        QStringList {QStringLiteral("2")});
    // Both documents and both files agree at the end; the kept copy is an ordinary synced file
    // from here on.
    EXPECT_EQ(Sync(false)->Unsynced, 0);
}

} // namespace
