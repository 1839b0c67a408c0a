/*
 * Runs a sync session in stages over the trees and indexes of its base class. Rules from an XML
 * document give disk folders their roles, client folders are matched to client records, mapped
 * folders to database folders, and then ready disk files get a plan (direction and operations)
 * from the database index. A pooled thread carries the plans out and reports through the log and
 * progress events. Stages set flags that later stages test, and ResetRulesState clears them. Moves
 * and deletes on disk stop the local indexing first and end by loading the folder again.
 */
#include "documents/sync/ClassDmsSyncTreeManager.h"

#include "datacache/DBC_Factory.h"
#include "documents/sync/ClassDatabaseRecordMatchingEngine.h"
#include "documents/sync/DmsSyncPaths.h"
#include "foundation/files/StdFileRoutines.h"
#include "foundation/text/CommonRoutines.h"
#include "foundation/text/TextRoutines.h"
#include "records/clients/ClassDBC_CustomerRecord.h"
#include "records/clients/ClassDBC_Customers.h"
#include "records/clients/ClassDBC_DocumentFolders.h"
#include "sql/session/SQL_FrameWorkSession.h"

#include <QDir>
#include <QFileInfo>

namespace bcv {

namespace {

QString Quoted(const QString &AText)
{
    return QLatin1Char('"') + AText + QLatin1Char('"');
}

// Trims the text and ignores ASCII case, so " Yes " and "-1" both give true. Empty or unknown text
// raises, which means an attribute that is present but blank stops ApplyRules instead of quietly
// choosing a value.
bool ToBoolean(const QString &AText)
{
    const QString t = AsciiLowerCase(Trim(AText));
    if (t == QLatin1String("true") || t == QLatin1String("1") || t == QLatin1String("yes") || t == QLatin1String("-1"))
        return true;
    if (t == QLatin1String("false") || t == QLatin1String("0") || t == QLatin1String("no"))
        return false;
    // Quoted puts the text in double quotes and the replace turns them into single ones, so maybe
    // is reported as 'maybe'. Double quotes inside the text are changed too.
    throw Exception(
        Quoted(AText).replace(QLatin1Char('"'), QLatin1Char('\'')) + QStringLiteral(" is not a valid boolean value"));
}

QString FolderOf(const QString &APath)
{
    return DmsSyncFolderPart(APath);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// The syncing thread

class TDmsSyncTreeManager::TSyncingThread final : public TStdPooledThread
{
public:
    TSyncingThread(TStdThreadPool *APool, TDmsSyncTreeManager *AManager)
        : TStdPooledThread(APool), FDocumentSyncManager(AManager)
    { }

protected:
    // Works through the disk files first and the documents second. An Exception from one item
    // becomes that item's error state and a log line, and the loop goes on with the next. Other
    // exception types leave the loops through catch (...), which still calls Finish before passing
    // them on. An abort is noticed between items; the disk files also get the thread itself passed
    // to Sync.
    void Execute() override
    {
        TDmsSyncTreeManager *m = FDocumentSyncManager;
        try {
            // Events go through Synchronize because the tree and its listeners belong to the
            // owner's thread, while this code runs on a pool thread.
            Synchronize([m] {
                m->SyncProgress(0, ssStarted);
                m->DoLogStatus(QStringLiteral("Syncing started."));
            });
            // Counted once before any work, since items stop being unsynced as they are handled
            // and a later count would shrink. It is the same sum that GetUnsyncedFileCount
            // returns.
            FTotalFileCount
                = m->FRootFolderInfo->GetUnsyncedFileCount() + m->FDatabaseFileManager->GetUnsyncedFileCount();
            m->IterateThruFiles([&](TDmsSyncFileInfo *F) {
                if (IsAborted() || F->FFileStatus != fisUnsynced)
                    return;
                Report(F->GetFileRelPath());
                try {
                    // Created inside the try block, so that a failure to get a query is charged to
                    // this one file and does not end the whole run.
                    TSQL_QueryPtr query = m->FSQL_FrameWork->CreateQuery();
                    F->Sync(m->FRulesDirection, m->FSendFilePublishNotification, *query, this);
                } catch (const Exception &e) {
                    F->SetFileStatus(fisError, e.Message(), sdUnknown, {});
                    const QString text = QStringLiteral("Error: ") + e.Message();
                    Synchronize([m, text] { m->DoLogError(text); });
                }
            });
            m->FDatabaseFileManager->IterateThruFiles([&](TDmsDatabaseFile *D) {
                if (IsAborted() || !D->Unsynced())
                    return;
                Report(D->FFileRelPath);
                try {
                    D->SyncDocument();
                } catch (const Exception &e) {
                    D->SetFileStatus(fisError, e.Message(), sdUnknown, {});
                    const QString text = QStringLiteral("Error: ") + e.Message();
                    Synchronize([m, text] { m->DoLogError(text); });
                }
            });
        } catch (...) {
            Finish();
            throw;
        }
        Finish();
    }

private:
    // Progress is worked out before the counter goes up, so it tells what was finished before this
    // item: with four items the reports are 0, 25, 50 and 75, and the 100 comes from Finish. The
    // counter stops at the total, which keeps the figure at 100 or below should more items turn up
    // than were counted. A total of 0 gives 100 and avoids the division.
    void Report(const QString &APath)
    {
        const double progress = FTotalFileCount == 0 ? 100.0 : double(FSyncedFileCount) * 100.0 / FTotalFileCount;
        if (FSyncedFileCount < FTotalFileCount)
            ++FSyncedFileCount;
        TDmsSyncTreeManager *m = FDocumentSyncManager;
        Synchronize([m, APath, progress] {
            m->DoLogStatus(QStringLiteral("Syncing: ") + APath);
            m->SyncProgress(progress, ssProgress);
        });
    }
    // Both ways out of Execute pass through here, so a listener that saw ssStarted also gets
    // ssFinished after an abort or an exception. The 100 therefore marks the end of the run and
    // not that each file was synced.
    void Finish()
    {
        TDmsSyncTreeManager *m = FDocumentSyncManager;
        Synchronize(
            [m] {
                m->SyncProgress(100, ssFinished);
                m->DoLogStatus(QStringLiteral("Syncing stopped."));
            },
            true);
    }

    TDmsSyncTreeManager *FDocumentSyncManager;
    int FTotalFileCount = 0;
    int FSyncedFileCount = 0;
};

// ---------------------------------------------------------------------------------------------
// Life and stages

TDmsSyncTreeManager::TDmsSyncTreeManager(TDBC_Factory *ASQL_FrameWork, TSQL_FrameWorkSession *ASQL_FrameWorkSession)
    : TDmsSyncTree(ASQL_FrameWork, ASQL_FrameWorkSession),
      FSyncThreadPool(std::make_unique<TStdThreadPool>(ASQL_FrameWork->Synchronizer()))
{
    // The cache and rules files, and the backup of the latter, go on the ignore list in the
    // constructor, before a folder can be loaded. Paths are written with a leading backslash, the
    // separator that relative paths have in this code.
    AddFileToIgnoreList(QStringLiteral("\\BrindlecoveFileCache.bin"));
    AddFileToIgnoreList(QStringLiteral("\\BrindlecoveSyncRules.xml"));
    AddFileToIgnoreList(QStringLiteral("\\BrindlecoveSyncRules.bak"));
    // Called from a constructor, this runs the version of this class even if a further derived
    // class overrides it.
    ResetRulesState();
}

// The order matters. The syncing thread holds a bare pointer to this manager and uses both
// indexes, so it is ended first, then the two background loads. The pool is freed while the rest
// of the manager is still whole.
TDmsSyncTreeManager::~TDmsSyncTreeManager()
{
    FSyncThreadPool->AbortAndWaitForThreads();
    FLocalFileManager->StopIndexing();
    FDatabaseFileManager->StopLoading();
    FSyncThreadPool.reset();
}

// Puts the settings that a rules document may leave out back to their defaults: no mask, a size
// limit of 0, which ReconcileDocuments takes as no limit, and notifications on. FRulesDirection is
// not touched here, as ApplyRules sets it or raises.
void TDmsSyncTreeManager::ResetRulesState()
{
    TDmsSyncTree::ResetRulesState();
    FCustomersReconciled = FDocumentsReconciled = FFoldersReconciled = false;
    FExcludeFilesMaskLowerCase.clear();
    FExcludeFilesMaxSize = 0;
    FSendFilePublishNotification = true;
}

// Both indexes must be complete because the per-file decision reads a missing hash or path as a
// new file; a half-filled index would turn known files into new uploads. ReconcileDocuments tests
// the three stage flags itself but not the indexes, so a caller has to ask here first.
bool TDmsSyncTreeManager::GetReadyForDocumentsReconciliation() const
{
    return FRulesApplied && FCustomersReconciled && FFoldersReconciled && IsLocalFileIndexingFinished()
        && IsDatabaseFileLoadingFinished();
}

bool TDmsSyncTreeManager::GetReadyForSyncing() const
{
    return GetReadyForDocumentsReconciliation() && FDocumentsReconciled;
}

int TDmsSyncTreeManager::GetUnsyncedFileCount()
{
    return FRootFolderInfo->GetUnsyncedFileCount() + FDatabaseFileManager->GetUnsyncedFileCount();
}

// Each pool is asked in its own statement. Joined directly with &&, a false answer from the first
// would leave the other two unasked.
bool TDmsSyncTreeManager::CheckForThreads()
{
    const bool sync = FSyncThreadPool->CheckForThreads();
    const bool local = FLocalFileManager->CheckForThreads();
    const bool database = FDatabaseFileManager->CheckForThreads();
    return sync && local && database;
}

// One syncing thread at a time: a call during a run does nothing. The thread is given its pool on
// construction and no pointer is kept here, so the pool's child count is what start, stop and
// IsSyncingDocuments go by.
void TDmsSyncTreeManager::StartSyncDocuments()
{
    if (FSyncThreadPool->GetChildThreadCount() == 0)
        (new TSyncingThread(FSyncThreadPool.get(), this))->Resume();
}

// Returns after the thread has ended, so the caller may then change or reload the trees. It must
// not be called from the syncing thread, which would be waiting for itself.
void TDmsSyncTreeManager::StopSyncDocuments()
{
    if (FSyncThreadPool->GetChildThreadCount() == 0)
        return;
    DoLogStatus(QStringLiteral("Aborting syncing..."));
    FSyncThreadPool->AbortAndWaitForThreads();
}

bool TDmsSyncTreeManager::IsSyncingDocuments() const
{
    return FSyncThreadPool->GetChildThreadCount() > 0;
}

// ---------------------------------------------------------------------------------------------
// Rules

TXmlElement *TDmsSyncTreeManager::FindRootFromDocument(TDmsXmlDocument *AXMLRulesDocument)
{
    if (!AXMLRulesDocument || !AXMLRulesDocument->DocumentElement())
        throw Exception(QStringLiteral("Document is NIL in TDocumentSyncManager.FindRootFromDocument"));
    return FindRootFromRulesNode(AXMLRulesDocument->DocumentElement());
}

// Expects exactly one "root" child and raises on an element of another name. The loop runs on
// after a match so that a second root is noticed and not silently passed over.
TXmlElement *TDmsSyncTreeManager::FindRootFromRulesNode(TXmlElement *AXMLRulesNode)
{
    if (!AXMLRulesNode)
        throw Exception(QStringLiteral("Document is NIL in TDocumentSyncManager.FindRootFromRulesNode"));
    TXmlElement *root = nullptr;
    for (const auto &child : AXMLRulesNode->Children) {
        if (child->Name != QLatin1String("root"))
            throw Exception(QStringLiteral("Invalid XML child encountered: ") + child->Name);
        if (root)
            throw Exception(QStringLiteral("Multiple roots are not supported"));
        root = child.get();
    }
    if (!root)
        throw Exception(QStringLiteral("Root not found"));
    return root;
}

// The depth is compared as text: depth="1" is level 1, while "01" or " 1" match nothing. All
// children are looked at even after a match, so that two levels of one depth raise. Without
// ARaiseException a missing level gives null, which ApplyLevels and CreateEmptyMappedFolders take
// as the end of the levels.
TXmlElement *TDmsSyncTreeManager::FindLevelFromRoot(TXmlElement *ARootNode, int ALevel, bool ARaiseException)
{
    const QString depth = QString::number(ALevel);
    TXmlElement *found = nullptr;
    for (const auto &child : ARootNode->Children) {
        if (child->Name != QLatin1String("level"))
            throw Exception(QStringLiteral("Invalid XML child encountered: ") + child->Name);
        if (child->Attribute(QStringLiteral("depth")) != depth)
            continue;
        if (found)
            throw Exception(
                QStringLiteral("Multiple levels of the same depth (") + depth + QStringLiteral(") are not supported"));
        found = child.get();
    }
    if (!found && ARaiseException)
        throw Exception(QStringLiteral("Level ") + depth + QStringLiteral(" not found in the rules document"));
    return found;
}

// Tells whether a new rule would collide with one already at this level. Names are compared
// without regard to case. A rule without a parent attribute, or an empty AParentFolderName,
// collides by name alone. Otherwise the two "|" lists need one parent in common: a rule for
// "2020|2021" collides with "2021|2022" through 2021, but not with "2022".
bool TDmsSyncTreeManager::RuleForFolderNameExists(
    TXmlElement *AXmlRuleNode, const QString &AFolderName, const QString &AParentFolderName)
{
    for (const auto &child : AXmlRuleNode->Children) {
        if (!SameTextFast(child->Name, QStringLiteral("folder"))
            || !SameTextFast(child->Attribute(QStringLiteral("name")), AFolderName))
            continue;
        if (!child->HasAttribute(QStringLiteral("parent")) || AParentFolderName.isEmpty())
            return true;
        for (const QString &name : AParentFolderName.split(QLatin1Char('|')))
            if (CharDelimitedTextContains(child->Attribute(QStringLiteral("parent")), QLatin1Char('|'), Trim(name)))
                return true;
    }
    return false;
}

// Checks the attributes of the document before the first folder is given a role. Version and mode
// must be exactly "1", whereas direction is trimmed and may be in either case. Errors in the
// levels themselves appear later, during ApplyLevels, when part of the folders may already be
// mapped. FRulesApplied is set after all of this, as the later stages refuse to run without it.
void TDmsSyncTreeManager::ApplyRules(TDmsXmlDocument *AXMLRules, bool ACreateEmptyMappedFolders)
{
    if (!AXMLRules || !AXMLRules->DocumentElement())
        throw Exception(QStringLiteral("XML rules document is empty"));
    Reset();
    TXmlElement *rules = AXMLRules->DocumentElement();
    const QString version = rules->Attribute(QStringLiteral("version"));
    if (version != QLatin1String("1"))
        throw Exception(QStringLiteral("Invalid rules version: ") + Quoted(version));
    if (!rules->HasAttribute(QStringLiteral("mode")))
        throw Exception(QStringLiteral("Rules attribute \"mode\" must be initialized (\"1\")"));
    if (rules->Attribute(QStringLiteral("mode")) != QLatin1String("1"))
        throw Exception(QStringLiteral("Invalid mode: ") + Quoted(rules->Attribute(QStringLiteral("mode"))));
    if (!rules->HasAttribute(QStringLiteral("direction")))
        throw Exception(
            QStringLiteral("Rules attribute \"direction\" must be initialized (\"upload\", \"download, \"both\")"));
    const QString direction = AsciiLowerCase(Trim(rules->Attribute(QStringLiteral("direction"))));
    if (direction == QLatin1String("upload"))
        FRulesDirection = rdUpload;
    else if (direction == QLatin1String("download"))
        FRulesDirection = rdDownload;
    else if (direction == QLatin1String("both"))
        FRulesDirection = rdBoth;
    else
        throw Exception(QStringLiteral("Invalid direction: ") + Quoted(rules->Attribute(QStringLiteral("direction"))));
    // The mask is lowered here once because ExcludeFilesByMask expects it in lower case. A
    // negative size becomes 0, which stands for no limit.
    FExcludeFilesMaskLowerCase = Trim(rules->Attribute(QStringLiteral("exclude-files"))).toLower();
    FExcludeFilesMaxSize
        = std::max<qint64>(0, SizeTextToBytes(Trim(rules->Attribute(QStringLiteral("exclude-max-size")))));
    // Read only when the attribute exists; without it the default of true from ResetRulesState
    // stays in force.
    if (rules->HasAttribute(QStringLiteral("email-publish-notifications")))
        FSendFilePublishNotification = ToBoolean(rules->Attribute(QStringLiteral("email-publish-notifications")));

    PrepareRootFolders();
    TXmlElement *root = FindRootFromRulesNode(rules);
    // The folder synced is the one the caller loaded (for the service, its own setting); a rules file
    // kept in a folder others can write does not choose where the sync writes.
    const QString sourcePath = Trim(root->Attribute(QStringLiteral("source-path")));
    // The path from the rules is cleaned before the comparison, so "/data/clients/" and
    // "/data/clients" count as the same folder and give no message. A difference is reported and
    // nothing more.
    if (!sourcePath.isEmpty() && QDir::cleanPath(sourcePath) != FRootFolderInfo->GetFolderAbsPath())
        DoLogStatus(QStringLiteral("The rules file names the source folder \"") + sourcePath
            + QStringLiteral("\"; the folder \"") + FRootFolderInfo->GetFolderAbsPath()
            + QStringLiteral("\" is synced"));
    // The levels go first because CreateEmptyMappedFolders looks for its parents in the mapped
    // tree that they build up.
    ApplyLevels(root);
    if (ACreateEmptyMappedFolders)
        CreateEmptyMappedFolders(root);
    FRulesApplied = true;
    DoLogSuccess(QStringLiteral("Applied rules from XML document"));
}

// Walks the levels from 1 up to the first missing depth, so levels 1 and 3 without a 2 end after
// 1. A result equal to n means go on with n + 1; a lower one means start over from that level,
// since folders there have become ready again. With levels 1 to 3 and one restart at level 2 the
// order is 1, 2, 1, 2, 3. Then the last level is applied once more with ARemaining, for the
// folders deeper than the rules describe.
void TDmsSyncTreeManager::ApplyLevels(TXmlElement *ARoot)
{
    int n = 1;
    TXmlElement *last = nullptr;
    int lastDepth = 0;
    // The bound ends the walk if rules keep sending it back to a lower level; the loop then simply
    // stops.
    for (int guard = 0; guard < 10000; ++guard) {
        TXmlElement *level = FindLevelFromRoot(ARoot, n, false);
        if (!level)
            break;
        last = level;
        lastDepth = n;
        const int result = ApplyLevel(level, n, false);
        n = result == n ? n + 1 : result;
    }
    if (last)
        ApplyLevel(last, lastDepth, true);
}

// Applies the folder rules in document order and the level's default after them, so a named rule
// gets a folder before the default can. Returns ADepth when the level is finished, or a lower
// level at which the caller has to start again.
int TDmsSyncTreeManager::ApplyLevel(TXmlElement *ALevel, int ADepth, bool ARemaining)
{
    const TDmsSyncFolderAction defaultAction = StrToDmsSyncFolderAction(ALevel->Attribute(QStringLiteral("default")));
    for (const auto &child : ALevel->Children) {
        if (child->Name != QLatin1String("folder"))
            throw Exception(QStringLiteral("Invalid XML child encountered: ") + child->Name);
        const int result = FRootFolderInfo->ApplyActionRecursively(child->Attribute(QStringLiteral("name")),
            child->Attribute(QStringLiteral("parent")), ADepth,
            StrToDmsSyncFolderAction(child->Attribute(QStringLiteral("action"))),
            child->Attribute(QStringLiteral("target")), false, child.get());
        // A restart leaves the rest of this level's rules for the next time round. In the pass for
        // the remaining levels it raises, because ApplyLevels makes that call last and ignores its
        // result.
        if (result < ADepth) {
            if (ARemaining)
                throw Exception(QStringLiteral("Rules can not be restarted for remaining levels"));
            return result;
        }
        if (result > ADepth)
            throw Exception(QStringLiteral("Rules can not be restarted with a lower level"));
    }
    if (defaultAction == faUnknown)
        return ADepth;
    // Empty names make the default apply without regard to folder or parent name. The level
    // element is handed over in place of a folder rule, and CheckRuleChange later relies on that:
    // it recognises a folder produced by a default through a rule node named "level".
    return FRootFolderInfo->ApplyActionRecursively(
        QString(), QString(), ADepth, defaultAction, QString(), ARemaining, ALevel);
}

// Adds database folders for mapping rules that no disk folder has met. A level without folder
// rules adds no layer to the mapped tree, so such levels are subtracted when looking for parents.
// If level 1 has just a default and level 2 has rules, then k is 2, withoutFolders is 1, and the
// parents are the nodes of nested level 0.
void TDmsSyncTreeManager::CreateEmptyMappedFolders(TXmlElement *ARoot)
{
    int withoutFolders = 0;
    for (int k = 1;; ++k) {
        TXmlElement *level = FindLevelFromRoot(ARoot, k, false);
        if (!level)
            break;
        bool hasFolder = false;
        for (const auto &rule : level->Children) {
            if (rule->Name != QLatin1String("folder"))
                continue;
            hasFolder = true;
            // A rule with a target sends its folder to another one, so its own name is not to
            // become a database folder.
            if (rule->HasAttribute(QStringLiteral("target")))
                continue;
            const TDmsSyncFolderAction action = StrToDmsSyncFolderAction(rule->Attribute(QStringLiteral("action")));
            if (action != faMapFolder && action != faMapSubFolder)
                continue;
            const auto status = action == faMapFolder ? mfsMappedCategory : mfsMappedSubCategory;
            const QString name = rule->Attribute(QStringLiteral("name"));
            // Parents are collected first and extended afterwards, because AddChild changes the
            // child lists that IterateThruFolders is walking.
            std::vector<TDmsSyncMappedFolderInfo *> parents;
            FRootMappedFolderInfo->IterateThruFolders([&](TDmsSyncMappedFolderInfo *M) {
                if (M->GetNestedLevel() + 1 != k - withoutFolders)
                    return;
                if (rule->HasAttribute(QStringLiteral("parent"))
                    && !CharDelimitedTextContains(
                        rule->Attribute(QStringLiteral("parent")), QLatin1Char('|'), M->GetFolderName()))
                    return;
                parents.push_back(M);
            });
            for (TDmsSyncMappedFolderInfo *M : parents) {
                bool exists = false;
                for (const auto &c : M->MappedFolders())
                    exists = exists || SameTextFast(c->GetFolderName(), name);
                // Blank names and "*" stand for no single folder and create nothing. The check for
                // an existing child ignores case, so "tax" is not added beside "Tax".
                if (!exists && !name.isEmpty() && name != QLatin1String("*"))
                    M->AddChild(name, status, rule.get());
            }
        }
        if (!hasFolder)
            ++withoutFolders;
    }
}

// Tests the same folder conditions on which CreateClientFolderRule raises, without changing
// anything. An existing rule of the same name is not looked for here, so the creation can still
// raise after a true answer.
bool TDmsSyncTreeManager::CanCreateClientFolderRule(TDmsSyncFileFolderInfo *F)
{
    return F->FFolderStatus == fosIgnored && F->GetParentFileFolder()
        && F->GetParentFileFolder()->FFolderStatus == fosCustomer;
}

// Changes the rules document and not the tree: the folder keeps its ignored status until the rules
// are applied again. The rule is written without a parent, so it holds for this name across the
// whole level. For that reason the check passes an empty parent, and a rule of the same name under
// whatever parent prevents it.
void TDmsSyncTreeManager::CreateClientFolderRule(TDmsSyncFileFolderInfo *F, TDmsXmlDocument *AXMLRules)
{
    if (F->FFolderStatus != fosIgnored)
        throw Exception(
            QStringLiteral("Client folder rule can not be created: folder status must be set to ignored initially"));
    if (!F->GetParentFileFolder())
        throw Exception(QStringLiteral("Client folder rule can not be created: folder does not have a parent"));
    if (F->GetParentFileFolder()->FFolderStatus != fosCustomer)
        throw Exception(
            QStringLiteral("Client folder rule can not be created: parent folder is not mapped to a client"));
    TXmlElement *level = FindLevelFromRoot(FindRootFromDocument(AXMLRules), F->GetNestedLevel(), true);
    if (RuleForFolderNameExists(level, F->GetFolderName(), QString()))
        throw Exception(QStringLiteral("There is already a rule for folder ") + Quoted(F->GetFolderName())
            + QStringLiteral(" at this level"));
    TXmlElement *rule = level->AppendChild(QStringLiteral("folder"));
    rule->SetAttribute(QStringLiteral("name"), F->GetFolderName());
    rule->SetAttribute(QStringLiteral("action"), QStringLiteral("map-client"));
}

// The common gate for the calls that turn a default into a rule for one folder. It returns the
// level element to append to, and raises if the folder is no subcategory, was not made by a level
// default, already has the wanted default, or has a colliding rule. The element belongs to the
// rules document, so that document has to stay alive as long as the mapped tree points into it.
TXmlElement *TDmsSyncTreeManager::CheckRuleChange(TDmsSyncMappedFolderInfo *M, const char *ANotLevelRule,
    const char *ADefaultAction, const char *AHasDefault, const QString &AParentFolder)
{
    if (!M->IsSubCategory())
        throw Exception(QStringLiteral("The selected folder is not a subcategory folder"));
    TXmlElement *level = M->FXmlRuleNode;
    if (!level || level->Name.toLower() != QLatin1String("level"))
        throw Exception(QString::fromLatin1(ANotLevelRule));
    if (level->Attribute(QStringLiteral("default")).toLower() == QLatin1String(ADefaultAction))
        throw Exception(QString::fromLatin1(AHasDefault));
    if (RuleForFolderNameExists(level, M->GetFolderName(), AParentFolder))
        throw Exception(QStringLiteral("There is already a rule for folder ") + Quoted(M->GetFolderName())
            + QStringLiteral(" at this level"));
    return level;
}

namespace {
const char kNotLevelRuleFolder[]
    = "The selected folder was not generated by a level rule and cannot be mapped to a folder";
const char kHasFolderDefault[] = "The selected folder was not generated by a level rule that already has default "
                                 "folder mapping - check if this folder has been excluded from default folder mapping";
} // namespace

// Writes no parent attribute, so the rule covers the name under every parent at this level. The
// check uses an empty parent to match.
void TDmsSyncTreeManager::ChangeRuleToMapFolderToClient(TDmsSyncMappedFolderInfo *M)
{
    TXmlElement *level = CheckRuleChange(M,
        "The selected folder was not generated by a level rule and cannot be mapped to a client", "map-client",
        "The selected folder was not generated by a level rule that already has default client mapping - check if "
        "this folder has been excluded from default client mapping",
        QString());
    TXmlElement *rule = level->AppendChild(QStringLiteral("folder"));
    rule->SetAttribute(QStringLiteral("name"), M->GetFolderName());
    rule->SetAttribute(QStringLiteral("action"), QStringLiteral("map-client"));
}

// Ties the rule to the present parent folder by name, unlike the mapping to a client. The check
// still ignores parents, so a rule of the same name elsewhere in the level is enough to raise.
void TDmsSyncTreeManager::ChangeRuleToMapFolderToFolder(TDmsSyncMappedFolderInfo *M)
{
    TXmlElement *level = CheckRuleChange(M, kNotLevelRuleFolder, "map-folder", kHasFolderDefault, QString());
    TXmlElement *rule = level->AppendChild(QStringLiteral("folder"));
    rule->SetAttribute(QStringLiteral("name"), M->GetFolderName());
    rule->SetAttribute(QStringLiteral("parent"), M->GetParentFolderName());
    rule->SetAttribute(QStringLiteral("action"), QStringLiteral("map-folder"));
}

void TDmsSyncTreeManager::ChangeRuleToMapFolderToTarget(
    TDmsSyncMappedFolderInfo *M, const QString &ATargetFolder, const QString &AParentFolder)
{
    // The chosen parent goes into the check here, so a rule of the same name under a different
    // parent is no obstacle: one for "2020" does not prevent one for "2021". An empty parent is
    // left out of the new rule, which then holds for the name alone.
    TXmlElement *level = CheckRuleChange(M, kNotLevelRuleFolder, "map-folder", kHasFolderDefault, AParentFolder);
    TXmlElement *rule = level->AppendChild(QStringLiteral("folder"));
    rule->SetAttribute(QStringLiteral("name"), M->GetFolderName());
    if (!AParentFolder.isEmpty())
        rule->SetAttribute(QStringLiteral("parent"), AParentFolder);
    rule->SetAttribute(QStringLiteral("target"), ATargetFolder);
    rule->SetAttribute(QStringLiteral("action"), QStringLiteral("map-folder"));
}

QStringList TDmsSyncTreeManager::GetAvailableTargets(TDmsSyncMappedFolderInfo *M, const QString &AParentFolder)
{
    TXmlElement *level
        = CheckRuleChange(M, "The selected folder was not generated by a level rule and cannot be mapped", "map-folder",
            kHasFolderDefault, AParentFolder);
    QStringList targets;
    for (const auto &rule : level->Children) {
        if (!SameTextFast(rule->Name, QStringLiteral("folder"))
            || rule->Attribute(QStringLiteral("action")).toLower() != QLatin1String("map-folder")
            || rule->HasAttribute(QStringLiteral("target")))
            continue;
        const QString name = rule->Attribute(QStringLiteral("name"));
        if (!rule->HasAttribute(QStringLiteral("parent")))
            targets << QStringLiteral("\\ ") + name;
        else if (CharDelimitedTextContains(rule->Attribute(QStringLiteral("parent")), QLatin1Char('|'), AParentFolder))
            targets << rule->Attribute(QStringLiteral("parent")) + QStringLiteral(" \\ ") + name;
    }
    // Case-insensitive, as the lists of folder names are shown everywhere.
    targets.sort(Qt::CaseInsensitive);
    return targets;
}

// ---------------------------------------------------------------------------------------------
// Folder moves and deletes on disk

void TDmsSyncTreeManager::MoveToFolder(TDmsSyncMappedFolderInfo *M, const QString &ANewFolderPath, bool AMergeFlag,
    const TCustomRenameFileClosure &AClosure)
{
    // Indexing is stopped before files change places, as it would otherwise read files that are
    // being moved. Whether the moves succeed or raise, the tree is loaded again so that it shows
    // what is now on disk. Folder nodes taken before the call should be treated as gone after it.
    FLocalFileManager->StopIndexing();
    try {
        // A false result means that the closure called the move off, and the folders not yet
        // reached stay where they are. Folders that cannot be moved are logged inside
        // MoveFolderFiles and do not stop the loop.
        for (TDmsSyncFileFolderInfo *F : std::vector<TDmsSyncFileFolderInfo *>(M->Folders()))
            if (!MoveFolderFiles(F, ANewFolderPath, AClosure, AMergeFlag, true))
                break;
    } catch (...) {
        ReloadAfterFolderChanges();
        throw;
    }
    ReloadAfterFolderChanges();
}

// Lifts each folder out of its client folder and places it beside it: with the client at /r/Smith,
// /r/Smith/Jones becomes /r/Jones. A folder that is a client folder itself, has no client above
// it, or whose client is at the very top is logged and passed over.
void TDmsSyncTreeManager::MakeSeparateClientFolder(
    TDmsSyncMappedFolderInfo *M, const TCustomRenameFileClosure &AClosure)
{
    FLocalFileManager->StopIndexing();
    try {
        for (TDmsSyncFileFolderInfo *F : std::vector<TDmsSyncFileFolderInfo *>(M->Folders())) {
            if (F->FFolderStatus == fosCustomer) {
                DoLogError(QStringLiteral("Folder  ") + Quoted(F->GetRelativePath())
                    + QStringLiteral(" is already a client folder"));
                continue;
            }
            TDmsSyncFileFolderInfo *client = F->GetClientFileFolder();
            if (!client) {
                DoLogError(QStringLiteral("Folder  ") + Quoted(F->GetRelativePath())
                    + QStringLiteral(" has no client folder"));
                continue;
            }
            if (!client->GetParentFileFolder()) {
                DoLogError(QStringLiteral("Folder  ") + Quoted(client->GetRelativePath())
                    + QStringLiteral(" has no parent folder"));
                continue;
            }
            // Not merging makes MoveFolderFiles append the folder's own name to the target, and
            // the last false makes it take the target as an absolute path.
            if (!MoveFolderFiles(F, client->GetParentFileFolder()->GetFolderAbsPath(), AClosure, false, false))
                break;
        }
    } catch (...) {
        ReloadAfterFolderChanges();
        throw;
    }
    ReloadAfterFolderChanges();
}

void TDmsSyncTreeManager::DeleteFolder(TDmsSyncMappedFolderInfo *M)
{
    FLocalFileManager->StopIndexing();
    try {
        // The list is copied before the walk. Failures on single files are logged by
        // DeleteFolderFiles, so the remaining folders still get their turn.
        for (TDmsSyncFileFolderInfo *F : std::vector<TDmsSyncFileFolderInfo *>(M->Folders()))
            DeleteFolderFiles(F);
    } catch (...) {
        ReloadAfterFolderChanges();
        throw;
    }
    ReloadAfterFolderChanges();
}

// Moves the files one by one and returns false only when AClosure calls the work off; other
// problems are logged and give true, so that the caller goes on. With the client folder /r/Smith
// and the typed path "Archive", merging puts the contents of Old into /r/Smith/Archive, while not
// merging puts them into /r/Smith/Archive/Old.
bool TDmsSyncTreeManager::MoveFolderFiles(TDmsSyncFileFolderInfo *F, const QString &ATarget,
    const TCustomRenameFileClosure &AClosure, bool AMerge, bool ABelowClient)
{
    const QString root = FRootFolderInfo->GetFolderAbsPath();
    QString target;
    if (ABelowClient) {
        TDmsSyncFileFolderInfo *client = F->GetClientFileFolder();
        if (!client) {
            DoLogError(QStringLiteral("Failed to locate client folder for path: ") + F->GetFolderAbsPath());
            return true;
        }
        // The new folder path is typed by a user: plain names below the client folder only.
        const QString relative = RemoveLeadingBackslash(Trim(ATarget));
        try {
            // A blank path means the client folder itself. Otherwise slashes become backslashes,
            // so "a/b" is passed on as "\a\b", and DmsSyncAbsPath raises for names it does not
            // accept.
            target = relative.isEmpty()
                ? client->GetFolderAbsPath()
                : DmsSyncAbsPath(client->GetFolderAbsPath(),
                    QLatin1Char('\\') + QString(relative).replace(QLatin1Char('/'), QLatin1Char('\\')));
        } catch (const EDmsSyncPathError &e) {
            DoLogError(e.Message());
            return true;
        }
    } else {
        target = QDir::cleanPath(ATarget);
    }
    if (!AMerge)
        target += QLatin1Char('/') + F->GetFolderName();
    const QString source = F->GetFolderAbsPath();
    if (SameTextFast(QDir::cleanPath(source), QDir::cleanPath(target))) {
        DoLogError(QStringLiteral("Source and target folders are the same - nothing to do for folder: ")
            + Quoted(target + QLatin1Char('/')));
        return true;
    }
    // The test is made with an imagined entry "x" in each folder, because it is the entries that
    // will be moved. This way the root folder itself can be a target too.
    if (!DmsSyncPathIsBelowRoot(root, target + QStringLiteral("/x"))
        || !DmsSyncPathIsBelowRoot(root, source + QStringLiteral("/x"))) {
        DoLogError(QStringLiteral("Refused to change a file outside the sync root: ") + Quoted(target));
        return true;
    }
    // The files are listed in full before the first move. Should the target lie inside the source,
    // files that have arrived there are not picked up a second time.
    const std::unique_ptr<QStringList> files
        = FindFilesRecursiveToList(source + QStringLiteral("/*"), faFilesAllCompressed);
    if (files->isEmpty())
        DoLogStatus(QStringLiteral("No files found in: ") + source + QLatin1Char('/'));
    bool aborted = false;
    for (const QString &file : *files) {
        try {
            // Tested again for each file, as a folder inside the root can still lead elsewhere
            // through a link. What it raises is logged below, and just that file is left behind.
            DmsSyncCheckTarget(root, file, false);
            QString newPath;
            // A closure from the caller does the moving and reporting itself, and its refusal ends
            // the loop; files moved before that stay moved. Without one, the built-in closure
            // below checks the new path, creates its folder and moves the file without replacing
            // one that is already there.
            if (AClosure) {
                if (!MoveFileIntoTargetFolder(file, source, target, newPath, AClosure)) {
                    aborted = true;
                    break;
                }
                continue;
            }
            const bool moved = MoveFileIntoTargetFolder(
                file, source, target, newPath, [&](const QString &AOld, const QString &ANew) {
                    DmsSyncCheckTarget(root, ANew, false);
                    // The folder has to exist before the move, which does not create it. If it
                    // cannot be made, the move fails and is logged as such.
                    QDir().mkpath(QFileInfo(ANew).path());
                    return DmsSyncMoveFileNoReplace(AOld, ANew);
                });
            const QString line = Quoted(QFileInfo(file).fileName()) + QStringLiteral(" from ")
                + Quoted(QFileInfo(file).path()) + QStringLiteral(" to ") + Quoted(QFileInfo(newPath).path());
            if (moved)
                DoLogSuccess(QStringLiteral("Moved file: ") + line);
            else
                DoLogError(QStringLiteral("Failed to move file: ") + line);
        } catch (const Exception &e) {
            DoLogError(QStringLiteral("Error: ") + e.Message());
        }
    }
    // Also reached after the work was called off, to clear away the sub-folders that have been
    // emptied so far. Folders that still hold files are kept.
    if (!RemoveEmptyFolders(source))
        DoLogError(QStringLiteral("Failed to delete folder ") + Quoted(source + QLatin1Char('/')));
    return !aborted;
}

// Takes the sub-folder nodes first and then lists the folder on disk again, so files without a
// node are found as well. A file that cannot be removed is logged and the rest goes on; its folder
// then stays because it is not empty.
void TDmsSyncTreeManager::DeleteFolderFiles(TDmsSyncFileFolderInfo *F)
{
    for (const auto &child : F->Folders())
        DeleteFolderFiles(child.get());
    const QString root = FRootFolderInfo->GetFolderAbsPath();
    const std::unique_ptr<QStringList> files
        = FindFilesRecursiveToList(F->GetFolderAbsPath() + QStringLiteral("/*"), faFilesAllCompressed);
    for (const QString &file : *files) {
        // A folder reached through a followed link lies outside the root: its files are not ours to delete.
        if (!DmsSyncPathIsBelowRoot(root, file) || !QFile::remove(file))
            DoLogError(QStringLiteral("Failed to delete file: ") + Quoted(file));
    }
    if (DmsSyncPathIsBelowRoot(root, F->GetFolderAbsPath()) && !RemoveEmptyFolders(F->GetFolderAbsPath()))
        DoLogError(QStringLiteral("Failed to delete folder: ") + Quoted(F->GetFolderAbsPath()));
}

void TDmsSyncTreeManager::ReloadAfterFolderChanges()
{
    // The whole tree is read again; unchanged files keep their cached hashes, moved ones are hashed
    // again under their new paths.
    FLocalFileManager->Save();
    // The path is copied first, since loading sets up the root folder afresh and a reference into
    // it would not outlast that.
    const QString root = FRootFolderInfo->GetFolderAbsPath();
    TDmsSyncTree::LoadFromFolder(root, FFollowShortcuts);
}

// ---------------------------------------------------------------------------------------------
// Folders

bool TDmsSyncTreeManager::ReconcileFolders(qint64 ARootCategoryID)
{
    if (!FRulesApplied)
        throw Exception(QStringLiteral("Cannot reconcile folders until rules are applied"));
    if (ARootCategoryID == 0)
        throw Exception(QStringLiteral("The target root category is not defined"));
    auto *folders = FSQL_FrameWork->GetDBC<TDBC_DocumentFolders>();
    if (!folders->HasFolderID(ARootCategoryID))
        throw Exception(QStringLiteral("Failed to find FolderID=") + QString::number(ARootCategoryID));
    if (folders->BranchIsDeleted(ARootCategoryID, true) && !folders->BranchIsDeleted(ARootCategoryID, false))
        throw Exception(QStringLiteral("Cannot reconcile folders with a deleted root category"));
    if (folders->GetHidden(ARootCategoryID))
        throw Exception(QStringLiteral("Cannot reconcile folders with a hidden root category"));
    int newFolders = 0;
    // Compares the mapped tree with the database folders and counts the ones that do not exist
    // yet. The result is true when there are none; otherwise CreateReconciledFolders has folders
    // to make.
    FRootMappedFolderInfo->ReconcileFolders(ARootCategoryID, newFolders);
    // Kept on the disk root too, where ReconcileDocuments reads it to find the branch of folders
    // that takes part.
    FRootFolderInfo->FCategoryID = ARootCategoryID;
    IterateThruClientFolders([&](TDmsSyncFileFolderInfo *F) {
        // A client folder takes the category of its nearest mapped ancestor. Ignored and client
        // folders in between are stepped over, as the continue belongs to the loop and not to the
        // switch. With Tax mapped to category 12, Tax\A-F\Smith gets 12 even though A-F is
        // ignored. An unknown or failed ancestor ends the search and leaves the client without a
        // category.
        for (TDmsSyncFileFolderInfo *P = F->GetParentFileFolder(); P; P = P->GetParentFileFolder()) {
            switch (P->FFolderStatus) {
            case fosUnknown:
            case fosError:
                return;
            case fosIgnored:
            case fosCustomer:
                continue;
            case fosCategory:
            case fosSubCategory:
                if (P->FCategoryID == 0)
                    throw Exception(
                        QStringLiteral("Failed to obtain parent folder's CategoryID in TDmsSyncTree.ReconcileFolders"));
                // A category from an earlier call may be confirmed but not changed; a different
                // root would otherwise silently move clients to other folders.
                if (F->FCategoryID != 0 && F->FCategoryID != P->FCategoryID)
                    throw Exception(QStringLiteral(
                        "CategoryID already initialized with a different value in TDmsSyncTree.ReconcileFolders"));
                F->FCategoryID = P->FCategoryID;
                return;
            default:
                throw Exception(QStringLiteral(
                    "Unknown parent folder status in TDocumentSyncManager.MapClientFoldersToCategories"));
            }
        }
        // Reached when the walk went past the root without meeting a mapped folder or a failed
        // one.
        if (F->FCategoryID == 0)
            throw Exception(QStringLiteral("Failed to determine a CategoryID for client folder in "
                                           "TDocumentSyncManager.MapClientFoldersToCategories"));
    });
    FFoldersReconciled = true;
    return newFolders == 0;
}

void TDmsSyncTreeManager::CreateReconciledFolders()
{
    // Both flags are needed: the rules build the mapped tree, and the reconciliation finds out
    // which of its folders are in the database and which are to be made.
    if (!FRulesApplied)
        throw Exception(QStringLiteral("Cannot create reconciled folders until rules are applied"));
    if (!FFoldersReconciled)
        throw Exception(QStringLiteral("Cannot create reconciled folders before actual folder reconciliation"));
    auto *folders = FSQL_FrameWork->GetDBC<TDBC_DocumentFolders>();
    const qint64 root = FRootMappedFolderInfo->FCategoryID;
    if (!folders->HasFolderID(root))
        throw Exception(QStringLiteral("Failed to find FolderID=") + QString::number(root));
    FRootMappedFolderInfo->CreateReconciledFolders(folders->GetParentFolderID(root));
}

// ---------------------------------------------------------------------------------------------
// Clients

void TDmsSyncTreeManager::ReconcileCustomers(
    TDmsXmlDocument *AXMLRules, int &ATotalCount, int &AReconciledCount, int &AMappedCount)
{
    // Zeroed before the checks, so the caller has defined counts even if one of them raises.
    ATotalCount = AReconciledCount = AMappedCount = 0;
    if (!FRulesApplied)
        throw Exception(QStringLiteral("Cannot reconcile clients until rules are applied"));
    TXmlElement *rules = AXMLRules->DocumentElement();
    const QString match = rules->Attribute(QStringLiteral("client-match"));
    if (AsciiLowerCase(match) != QLatin1String("strict"))
        throw Exception(QStringLiteral("Invalid client match mode: ") + match);
    const QString templ = Trim(rules->Attribute(QStringLiteral("client-template")));
    if (templ.isEmpty())
        throw Exception(QStringLiteral("Blank client template is not allowed"));
    FCustomerSyncFolders.clear();
    // The engine holds a record for each client and is needed during this call alone. It is
    // dropped on success and on failure, and FCustomersReconciled is set only when everything has
    // gone through.
    FCustomerMatchingEngine = std::make_unique<TDatabaseRecordMatchingEngine>();
    try {
        FCustomerMatchingEngine->InitTemplate(templ);
        // Column names come from the program's client row, never from the rules file: a template name
        // that is not a column simply has no value.
        std::unique_ptr<TDBC_Record> row = FSQL_FrameWork->GetDBC<TDBC_Customers>()->CreateDatabaseRecord();
        QStringList columns;
        static const QStringList kept = {QStringLiteral("CUSTOMER_ID"), QStringLiteral("CUSTOMER_DELETED"),
            QStringLiteral("CUSTOMER_TP_FIRST_NAME"), QStringLiteral("CUSTOMER_TP_LAST_NAME"),
            QStringLiteral("CUSTOMER_TP_MIDDLE_NAME"), QStringLiteral("CUSTOMER_SP_MIDDLE_NAME"),
            QStringLiteral("CUSTOMER_SP_FIRST_NAME"), QStringLiteral("CUSTOMER_SP_LAST_NAME"),
            QStringLiteral("CUSTOMER_POSITION"), QStringLiteral("CUSTOMER_NAME"),
            QStringLiteral("CUSTOMER_SYNC_FOLDER_NAME"), QStringLiteral("CUSTOMER_CODE"),
            QStringLiteral("CUSTOMER_TP_SSN4"), QStringLiteral("CUSTOMER_SP_SSN4"), QStringLiteral("CUSTOMER_EIN")};
        // The names are joined into the SELECT text, so they must be plain identifiers of
        // selectable fields. The fixed list is needed by the code below, and the template may add
        // further columns of the client row, matched without regard to case.
        for (int i = 0; i < row->GetFieldCount(); ++i) {
            const QString name = row->GetField(i)->Name;
            if (row->GetField(i)->Selectable && IsPlainSqlIdentifier(name)
                && (kept.contains(name) || FCustomerMatchingEngine->Fields().contains(name, Qt::CaseInsensitive)))
                columns << name;
        }
        auto last4 = [](const QString &s) { return Trim(s).right(4); };
        FSQL_FrameWork->sqlIterate(QStringLiteral("SELECT ") + columns.join(QStringLiteral(", "))
                + QStringLiteral(" FROM TT_CUSTOMERS ORDER BY CUSTOMER_ID"),
            [&](TSQL_Query &AQuery) {
                QHash<QString, QString> values;
                for (const QString &c : columns) {
                    const Variant v = AQuery.FieldByName(c).Value();
                    values.insert(c, v.IsNull() ? QString() : v.ToString());
                }
                const qint64 id = values.value(QStringLiteral("CUSTOMER_ID")).toLongLong();
                // Built before the values are altered below, so that the name shown keeps its
                // corporate suffix while the matching works without it.
                const QString display = TDBC_CustomerRecord::GetConsolidatedName(id,
                    values.value(QStringLiteral("CUSTOMER_NAME")), values.value(QStringLiteral("CUSTOMER_POSITION")),
                    values.value(QStringLiteral("CUSTOMER_TP_FIRST_NAME")),
                    values.value(QStringLiteral("CUSTOMER_TP_LAST_NAME")),
                    values.value(QStringLiteral("CUSTOMER_SP_FIRST_NAME")),
                    values.value(QStringLiteral("CUSTOMER_SP_LAST_NAME")));
                // The full value has to be copied to the name without the 4 before the next lines
                // cut it down. A stored 123456789 is then matched whole as CUSTOMER_TP_SSN and as
                // 6789 under CUSTOMER_TP_SSN4. Values shorter than four characters stay as they
                // are.
                values.insert(QStringLiteral("CUSTOMER_TP_SSN"), values.value(QStringLiteral("CUSTOMER_TP_SSN4")));
                values.insert(QStringLiteral("CUSTOMER_SP_SSN"), values.value(QStringLiteral("CUSTOMER_SP_SSN4")));
                values.insert(
                    QStringLiteral("CUSTOMER_TP_SSN4"), last4(values.value(QStringLiteral("CUSTOMER_TP_SSN4"))));
                values.insert(
                    QStringLiteral("CUSTOMER_SP_SSN4"), last4(values.value(QStringLiteral("CUSTOMER_SP_SSN4"))));
                values.insert(QStringLiteral("CUSTOMER_EIN4"), last4(values.value(QStringLiteral("CUSTOMER_EIN"))));
                values.insert(QStringLiteral("CUSTOMER_NAME"),
                    TDBC_CustomerRecord::RemoveCorporateNameSuffix(values.value(QStringLiteral("CUSTOMER_NAME"))));
                // The folder name stored for the client, shortened in the same way as the disk
                // folder's name in ReconcileCustomer. An empty key means that the client has no
                // mapping.
                const QString key = TDBC_CustomerRecord::RemoveCorporateNameSuffix(
                    Trim(values.value(QStringLiteral("CUSTOMER_SYNC_FOLDER_NAME"))));
                const QString deletedText = values.value(QStringLiteral("CUSTOMER_DELETED"));
                const bool deleted = !deletedText.isEmpty() && deletedText != QLatin1String("0")
                    && deletedText.toLower() != QLatin1String("false");
                // Deleted clients are added as well, with their flag, so that a folder named after
                // one is reported as deleted and not as unknown.
                FCustomerMatchingEngine->AddDatabaseRecord(id, values, display, key, deleted, !key.isEmpty());
                // This table outlives the engine. ReconcileDocuments builds the target paths of
                // the documents from it and refuses documents of clients whose entry is empty.
                if (!FCustomerSyncFolders.contains(id))
                    FCustomerSyncFolders.insert(id, key);
            });
        IterateThruClientFolders([&](TDmsSyncFileFolderInfo *F) { ReconcileCustomer(F); });
        ATotalCount = FCustomerMatchingEngine->FMatchAttemptCount;
        AReconciledCount = FCustomerMatchingEngine->FUniqueMatchCount;
        AMappedCount = FCustomerMatchingEngine->FMappedCount;
        // A second pass is needed because duplicates show up only after every folder has been
        // matched: when two folders both match client 7, both lose their match here. The key test
        // comes last, so its status stands if both apply. The counts were read before this pass
        // and are not lowered by it.
        IterateThruClientFolders([&](TDmsSyncFileFolderInfo *F) {
            if (F->FCustomerID == 0
                || (F->FCustomerStatus != TDmsSyncCustomerStatus::csReconciled
                    && F->FCustomerStatus != TDmsSyncCustomerStatus::csMapped))
                return;
            if (FCustomerMatchingEngine->IsDuplicateMatch(F->FCustomerID))
                F->SetCustomerStatus(
                    F->FCustomerID, TDmsSyncCustomerStatus::csMultipleSources, F->FConsolidatedCustomerName, true);
            if (FCustomerMatchingEngine->IsDuplicateKey(F->FCustomerID, F->GetFolderName()))
                F->SetCustomerStatus(
                    F->FCustomerID, TDmsSyncCustomerStatus::csMultipleKeys, F->FConsolidatedCustomerName, true);
        });
    } catch (...) {
        FCustomerMatchingEngine.reset();
        throw;
    }
    FCustomerMatchingEngine.reset();
    FCustomersReconciled = true;
}

// Tries the folder name as it stands and, if nothing is found, the name without its corporate
// suffix. Other results, such as several matches, are final and do not lead to a second try.
void TDmsSyncTreeManager::ReconcileCustomer(TDmsSyncFileFolderInfo *AFolder)
{
    qint64 id = 0;
    QString name;
    int r = FCustomerMatchingEngine->FindMatch(AFolder->GetFolderName(), id, name);
    const QString shortName = TDBC_CustomerRecord::RemoveCorporateNameSuffix(AFolder->GetFolderName());
    if (r == TDatabaseRecordMatchingEngine::mrNotFound && shortName != AFolder->GetFolderName())
        r = FCustomerMatchingEngine->FindMatch(shortName, id, name);
    // Indexed by the engine's result code, so the order here must follow those codes, and a new
    // code needs both an entry and a higher bound in the check below.
    static const TDmsSyncCustomerStatus kStatus[] = {TDmsSyncCustomerStatus::csNotFound,
        TDmsSyncCustomerStatus::csReconciled, TDmsSyncCustomerStatus::csMapped, TDmsSyncCustomerStatus::csDeleted,
        TDmsSyncCustomerStatus::csMultipleTargets, TDmsSyncCustomerStatus::csKeyedTarget};
    if (r < 0 || r > 5)
        throw Exception(QStringLiteral("Invalid matching engine result in TDocumentSyncManager.ReconcileCustomer"));
    AFolder->SetCustomerStatus(id, kStatus[r], name, true);
}

// ---------------------------------------------------------------------------------------------
// The per-file decision

void TDmsSyncTreeManager::ReconcileDocument(TDmsSyncFileInfo *F)
{
    // The record is fetched once, so that status, hash, time and size belong together although the
    // index is filled from a background thread.
    const TDmsLocalFile::TData data = F->GetLocalFile()->GetData();
    if (data.FileStatus != TDmsLocalFile::rsReady) {
        F->SetFileStatus(fisError,
            JoinWithSeparator(QStringLiteral("Failed to retrieve cache record data. Cache record status: ")
                    + DmsLocalFileStatusToText(data.FileStatus),
                data.FileError, QStringLiteral(", ")),
            sdUnknown, {});
        return;
    }
    // An empty hash and the values -1 mark details that could not be determined. Files of size 0
    // are turned away, so a decision is made only for files with contents.
    if (data.FileHashCode.IsEmpty())
        F->SetFileStatus(fisError, QStringLiteral("Failed to calculate file hash code"), sdUnknown, {});
    else if (data.FileTimeStampUTC == -1.0)
        F->SetFileStatus(fisError, QStringLiteral("Failed to calculate file time stamp"), sdUnknown, {});
    else if (data.FileSize == -1)
        F->SetFileStatus(fisError, QStringLiteral("Failed to calculate file size"), sdUnknown, {});
    else if (data.FileSize == 0)
        F->SetFileStatus(fisError, QStringLiteral("Empty files cannot be synced"), sdUnknown, {});
    else
        ReconcileDocumentDirection(F, data.FileHashCode, data.FileTimeStampUTC);
}

// Finds the document that a disk file belongs to. The evidence is the documents with the same
// contents (hits) and those with the same relative path (pathHits); the branches go by how many of
// each there are. The outcome is a comparison with one document, a new upload, a list of
// candidates for ReconcileDocuments to settle, or an error. Whatever is raised on the way becomes
// the file's error, so one file cannot stop the run.
void TDmsSyncTreeManager::ReconcileDocumentDirection(TDmsSyncFileInfo *F, const TSHA512 &H, TDateTime T)
{
    try {
        TDmsDatabaseFileManager &index = *FDatabaseFileManager;
        const QString fRel = F->GetFileRelPath();
        const QString fAbs = F->GetFileAbsPath();
        const qint64 fClient = F->GetParentFolderCustomerID();
        // Relies on FCategoryList, which ReconcileDocuments fills for its own duration. Outside
        // that call the list is empty and no document would count as being in the branch.
        auto inTarget = [&](TDmsDatabaseFile *D) { return FCategoryList.contains(D->FCategoryID); };
        // True if a disk file still exists at the document's recorded path. The document then
        // belongs to that file, and the present one is a copy and not a moved original.
        auto held
            = [&](TDmsDatabaseFile *D) { return FRootFolderInfo->HasFileWithPath(D->FFileAbsPath, D->FFileRelPath); };
        auto sameFolderOtherName = [](const QString &a, const QString &b) {
            return !SameTextFast(DmsSyncNamePart(a), DmsSyncNamePart(b)) && SameTextFast(FolderOf(a), FolderOf(b));
        };
        auto sameNameOtherFolder = [](const QString &a, const QString &b) {
            return SameTextFast(DmsSyncNamePart(a), DmsSyncNamePart(b)) && !SameTextFast(FolderOf(a), FolderOf(b));
        };
        // The absolute and the relative path must agree on the change. \Smith\a.pdf against
        // \Smith\b.pdf is a rename in place; \Smith\a.pdf against \Smith\2021\a.pdf is a move with
        // the same name.
        auto renamedInPlace = [&](TDmsDatabaseFile *D) {
            return sameFolderOtherName(D->FFileAbsPath, fAbs) && sameFolderOtherName(D->FFileRelPath, fRel);
        };
        auto movedWithName = [&](TDmsDatabaseFile *D) {
            return sameNameOtherFolder(D->FFileAbsPath, fAbs) && sameNameOtherFolder(D->FFileRelPath, fRel);
        };
        auto uploadNew = [&] { F->SetFileStatus(fisUnsynced, QString(), sdUploadNew, {}); };
        auto compare = [&](TDmsDatabaseFile *D, TDmsSyncOps ops, bool keep) {
            ReconcileWithDatabaseDocument(D, F, ops, T, keep);
        };
        auto contains = [](const std::vector<TDmsDatabaseFile *> &list, TDmsDatabaseFile *D) {
            return std::find(list.begin(), list.end(), D) != list.end();
        };
        auto highestId = [](const std::vector<TDmsDatabaseFile *> &list) {
            TDmsDatabaseFile *best = nullptr;
            for (TDmsDatabaseFile *D : list)
                if (!best || D->FDocumentID > best->FDocumentID)
                    best = D;
            return best;
        };

        std::vector<TDmsDatabaseFile *> hits = index.GetSameHashList(H);
        const std::vector<TDmsDatabaseFile *> pathHits = index.GetSameRelList(fRel);

        if (hits.size() >= 2) {
            // Several documents have these contents, so the unlikely ones go: those outside the
            // synced branch, those that another disk file holds, and those of other clients. A
            // document at this file's own path is exempt from the second test, as the file holding
            // it is this one. If one is left, the code drops to the single-hit branch below; if
            // none is left, to the part without a hash hit.
            std::erase_if(hits, [&](TDmsDatabaseFile *D) { return !inTarget(D); });
            std::erase_if(hits, [&](TDmsDatabaseFile *D) { return !contains(pathHits, D) && held(D); });
            std::erase_if(hits, [&](TDmsDatabaseFile *D) { return D->FCustomerID != fClient; });
            if (hits.size() >= 2) {
                // The path decides among equal contents. If the one document at this path is among
                // the hits, the file belongs to it; if it is not, the file goes up as a new
                // document.
                if (pathHits.size() == 1) {
                    contains(hits, pathHits[0]) ? compare(pathHits[0], {}, true) : uploadNew();
                    return;
                }
                if (pathHits.size() >= 2) {
                    std::vector<TDmsDatabaseFile *> both;
                    for (TDmsDatabaseFile *P : pathHits)
                        if (contains(hits, P))
                            both.push_back(P);
                    if (both.empty())
                        uploadNew();
                    else
                        compare(highestId(both), {}, true);
                    return;
                }
                // No document is recorded at this path, so the path where each hit would be placed
                // by the mapping is tried. One fit settles it, and several narrow the list for the
                // next tests.
                std::vector<TDmsDatabaseFile *> q;
                for (TDmsDatabaseFile *D : hits)
                    if (SameTextFast(D->FTargetFilePath.RelFullPath, fRel))
                        q.push_back(D);
                if (q.size() == 1) {
                    compare(q[0], {soLocation}, true);
                    return;
                }
                if (q.size() > 1)
                    hits = q;
                // A single hit with the same file name is taken as moved, and failing that a
                // single one in the same folder as moved and renamed.
                std::vector<TDmsDatabaseFile *> s, r;
                for (TDmsDatabaseFile *D : hits) {
                    if (SameTextFast(D->FFileName, F->GetFileName()))
                        s.push_back(D);
                    if (SameTextFast(FolderOf(D->FFileRelPath), FolderOf(fRel)))
                        r.push_back(D);
                }
                if (s.size() == 1)
                    compare(s[0], {soLocation}, true);
                else if (r.size() == 1)
                    compare(r[0], {soLocation, soFileName}, true);
                else {
                    // Undecided on purpose: the candidates are kept until the other files have
                    // made their claims. The status fisUnknown and the operation soLocation are
                    // read again by ReconcileDocuments when it settles the list.
                    F->SetFileStatus(fisUnknown, QString(), sdUnknown, {soLocation});
                    F->DocumentIDs.clear();
                    for (TDmsDatabaseFile *D : hits)
                        F->DocumentIDs << D->FDocumentID;
                }
                return;
            }
        }

        if (hits.size() == 1) {
            TDmsDatabaseFile *X = hits[0];
            // A document without a recorded relative path can still be tied to the file by its
            // absolute path or by its target path. If neither fits, equal contents alone are not
            // enough and the file becomes a new document.
            if (X->FFileRelPath.isEmpty() || pathHits.empty()) {
                if (SameTextFast(X->FFileAbsPath, fAbs) && !X->FFileAbsPath.isEmpty()) {
                    compare(X, {}, false);
                    return;
                }
                if (SameTextFast(X->FTargetFilePath.RelFullPath, fRel)) {
                    compare(X, {}, false);
                    return;
                }
                if (pathHits.empty() && X->FFileRelPath.isEmpty()) {
                    uploadNew();
                    return;
                }
            }
            if (pathHits.empty()) {
                // From here the document has a recorded path but none is recorded at the file's
                // own. If another disk file still holds it, or it belongs to a different client,
                // this file is a copy and is uploaded as new. Otherwise the document followed the
                // file, and the tests below tell what changed.
                if (held(X) || X->FCustomerID != fClient)
                    uploadNew();
                else if (!inTarget(X))
                    compare(X, {soLocation}, true);
                else if (renamedInPlace(X))
                    compare(X, {soFileName}, true);
                else if (movedWithName(X)) {
                    // A move with the same name is set as an upload directly, without comparing
                    // times, so the place on disk wins even if the document has the later time
                    // stamp. The client was already found equal above.
                    F->FDocumentID = X->FDocumentID;
                    F->SetFileStatus(fisUnsynced, QString(), sdUpload, {soLocation});
                } else
                    compare(X, {soLocation, soFileName}, true);
                return;
            }
            if (pathHits.size() == 1) {
                // P is at the file's path and X has its contents. If they differ, P is taken when
                // X has no recorded path or when P's target is this very file. Otherwise X, within
                // the branch and of the same client, is followed as a renamed or moved file. So
                // \Smith\b.pdf with the contents recorded for \Smith\a.pdf is a rename of the
                // document for a.pdf.
                TDmsDatabaseFile *P = pathHits[0];
                if (P == X)
                    compare(X, {}, true);
                else if (X->FFileRelPath.isEmpty())
                    compare(P, {}, false);
                else if (SameTextFast(P->FTargetFilePath.AbsFullPath, fAbs))
                    compare(P, {}, false);
                else if (inTarget(X) && X->FCustomerID == fClient) {
                    if (renamedInPlace(X))
                        compare(X, {soFileName}, true);
                    else if (movedWithName(X))
                        compare(X, {soLocation}, true);
                    else
                        F->SetFileStatus(fisError,
                            QStringLiteral("Can not determine unique action - two upload targets detected (H1-R1)"),
                            sdUnknown, {});
                } else if (inTarget(X))
                    uploadNew();
                else
                    compare(X, {soLocation}, true);
                return;
            }
            // Several documents share the path. The one with the same contents is preferred, then
            // one whose target is this file. After that a hit with a recorded path of its own
            // leaves two possible targets and raises, while one without such a path lets the file
            // go up as new.
            if (contains(pathHits, X)) {
                compare(X, {}, true);
                return;
            }
            for (TDmsDatabaseFile *P : pathHits)
                if (SameTextFast(P->FTargetFilePath.AbsFullPath, fAbs)) {
                    compare(P, {}, false);
                    return;
                }
            if (!X->FFileRelPath.isEmpty())
                throw Exception(
                    QStringLiteral("Can not determine unique action - multiple upload targets detected (H1-RM)"));
            uploadNew();
            return;
        }

        // No hash hit.
        if (pathHits.empty()) {
            // Neither contents nor path are known, but a document may be due at this place. Such
            // documents are kept as candidates with status fisUnsynced, which lets
            // ReconcileDocuments fall back to a new upload where the hash case would report a
            // conflict.
            F->DocumentIDs.clear();
            index.IterateThruFiles([&](TDmsDatabaseFile *D) {
                if (SameTextFast(D->FTargetFilePath.RelFullPath, fRel))
                    F->DocumentIDs << D->FDocumentID;
            });
            if (F->DocumentIDs.isEmpty())
                uploadNew();
            else
                F->SetFileStatus(fisUnsynced, QString(), sdUnknown, {});
            return;
        }
        if (pathHits.size() == 1) {
            compare(pathHits[0], {}, false);
            return;
        }
        // Several documents at this path and none with these contents. If the disk file is older
        // than the latest document, that one is compared, otherwise the one with the highest id.
        // With document 41 from 10:05 and 57 from 9:00, a file from 10:00 goes to 41 as a download
        // and one from 11:00 to 57 as an upload.
        TDmsDatabaseFile *latest = nullptr;
        for (TDmsDatabaseFile *D : pathHits)
            if (D->FFileTimeStampUTC > 0
                && (!latest || D->FFileTimeStampUTC > latest->FFileTimeStampUTC
                    || (D->FFileTimeStampUTC == latest->FFileTimeStampUTC && D->FDocumentID > latest->FDocumentID)))
                latest = D;
        if (latest && T < latest->FFileTimeStampUTC) {
            compare(latest, {}, false);
            return;
        }
        TDmsDatabaseFile *highest = highestId(pathHits);
        if (!highest || highest->FDocumentID <= 0)
            throw Exception(QStringLiteral("Failed to locate the most recent file"));
        compare(highest, {}, false);
    } catch (const Exception &e) {
        F->SetFileStatus(fisError, QStringLiteral("Failed to reconcile document: ") + e.Message(), sdUnknown, {});
    }
}

void TDmsSyncTreeManager::ReconcileWithDatabaseDocument(
    TDmsDatabaseFile *D, TDmsSyncFileInfo *F, TDmsSyncOps AOps, TDateTime T, bool AKeepRelocation)
{
    // Time stamps are counted in days, so 5.0 / 86400.0 is five seconds. Stamps 3 seconds apart
    // count as equal and give no direction; beyond that the later side wins.
    const double difference = std::abs(D->FFileTimeStampUTC - T);
    TDmsSyncDirection direction
        = difference <= 5.0 / 86400.0 ? sdUnknown : (D->FFileTimeStampUTC > T ? sdDownload : sdUpload);
    // Without a local file record the contents cannot be compared, and AKeepRelocation then stands
    // for the answer.
    const bool sameContents
        = F->GetLocalFile() ? F->GetLocalFile()->GetFileHashCode() == D->FFileHashCode : AKeepRelocation;
    F->FDocumentID = D->FDocumentID;
    // Equal contents with nothing to relocate leave a blank fisUnknown for now. It becomes
    // fisSynced further down, provided the client and folder checks add nothing to it.
    if (sameContents) {
        if (!AOps.IsEmpty())
            F->SetFileStatus(fisUnsynced, QString(), direction, AOps);
        else
            F->SetFileStatus(fisUnknown, QString(), sdUnknown, {});
    } else {
        // Different contents need a direction. When the times are too close to tell, the disk file
        // is the one that counts.
        if (direction == sdUnknown)
            direction = sdUpload;
        F->SetFileStatus(fisUnsynced, QString(), direction, TDmsSyncOps {soFile} + AOps);
    }
    // A different client is corrected by an upload, but not if the document is the later one. The
    // direction tested is the one from the time stamps, so this applies even when the contents are
    // equal. The document id is cleared so that the failed file makes no claim on the document.
    if (!AOps.Contains(soClient) && F->GetParentFolderCustomerID() != D->FCustomerID) {
        if (direction == sdDownload) {
            F->SetFileStatus(
                fisError, QStringLiteral("A newer file in the database belongs to a different client"), sdUnknown, {});
            F->FDocumentID = 0;
            return;
        }
        F->UpdateFileStatus(fisUnsynced, QString(), sdUpload, {soClient});
    }
    // The folder is looked at only when the relative paths differ, and it counts as changed if
    // either category or subcategory does. The document's later time stops it here in the same way
    // as for the client.
    if (!AOps.Contains(soLocation) && !SameTextFast(D->FFileRelPath, F->GetFileRelPath())
        && (F->GetParentFolderCategoryID() != D->FCategoryID || F->GetParentFolderSubCategory() != D->FSubCategory)) {
        if (direction == sdDownload) {
            F->SetFileStatus(
                fisError, QStringLiteral("A newer file in the database belongs to a different folder"), sdUnknown, {});
            F->FDocumentID = 0;
            return;
        }
        F->UpdateFileStatus(fisUnsynced, QString(), sdUpload, {soLocation});
    }
    if (F->FFileStatus == fisUnknown && F->FFileStatusText.isEmpty() && F->FSyncDirection == sdUnknown
        && F->FSyncOps.IsEmpty()) {
        F->SetFileStatus(fisSynced, QString(), sdUnknown, {});
        return;
    }
    const bool relocation = AOps.Contains(soLocation) || AOps.Contains(soFileName);
    // The download will put the file in another place or under another name, so the document is
    // told where the present disk copy is.
    if (F->FFileStatus == fisUnsynced && F->FSyncDirection == sdDownload && relocation)
        D->FFileOriAbsPath = F->GetFileAbsPath();
    // A relocation with equal times has no direction yet. A document with both paths recorded was
    // at a known place before, so the disk has changed and the plan is an upload; otherwise it is
    // a download. Just the two relocation operations are carried over, or none without
    // AKeepRelocation.
    if (F->FFileStatus == fisUnsynced && relocation && direction == sdUnknown && F->FSyncDirection == sdUnknown)
        F->SetFileStatus(fisUnsynced, QString(),
            !D->FFileAbsPath.isEmpty() && !D->FFileRelPath.isEmpty() ? sdUpload : sdDownload,
            AKeepRelocation ? AOps * TDmsSyncOps {soLocation, soFileName} : TDmsSyncOps {});
}

// ---------------------------------------------------------------------------------------------
// Document reconciliation

void TDmsSyncTreeManager::CopyStatusToDocument(TDmsSyncFileInfo *F)
{
    if (F->FDocumentID == 0)
        return;
    try {
        FDatabaseFileManager->SetFileStatus(
            F->FDocumentID, F->FFileStatus, F->FFileStatusText, F->FSyncDirection, F->FSyncOps);
    } catch (const Exception &) {
        // A document outside the loaded index (deleted meanwhile) has no plan to receive.
    }
}

// Turns all unsynced files that claim the document into errors and logs the other claimants. Those
// already synced keep their state. As the unsynced ones are settled together, the loop in
// ReconcileDocuments that calls this does not report them again.
void TDmsSyncTreeManager::MarkConflict(TDmsSyncFileInfo *F, const QString &AMessage)
{
    DoLogError(AMessage);
    const qint64 id = F->FDocumentID;
    IterateThruFiles([&](TDmsSyncFileInfo *Other) {
        if (Other == F || Other->FDocumentID != id)
            return;
        DoLogStatus(Other->GetFileAbsPath());
        if (Other->FFileStatus == fisUnsynced)
            Other->SetFileStatus(fisError, AMessage, sdUnknown, {});
    });
    F->SetFileStatus(fisError, AMessage, sdUnknown, {});
    CopyStatusToDocument(F);
}

// Gives the ready files and the documents their final plans and returns how many files were
// decided in step 1. The order of the steps matters: claims are registered before candidate lists
// are settled, conflicts are reported before leftover documents are tied to files, and the
// direction allowed by the rules is applied last.
int TDmsSyncTreeManager::ReconcileDocuments()
{
    if (!FRulesApplied)
        throw Exception(QStringLiteral("Cannot reconcile documents until rules are applied"));
    if (!FCustomersReconciled)
        throw Exception(QStringLiteral("Cannot reconcile documents until customers are reconciled"));
    if (!FFoldersReconciled)
        throw Exception(QStringLiteral("Cannot reconcile documents until folders are reconciled"));
    // Exclusions come before step 1, which takes up only files that are still ready.
    if (!FExcludeFilesMaskLowerCase.isEmpty())
        FRootFolderInfo->ExcludeFilesByMask(FExcludeFilesMaskLowerCase);
    if (FExcludeFilesMaxSize > 0)
        FRootFolderInfo->ExcludeFilesByMaxSize(FExcludeFilesMaxSize);

    FCategoryList.clear();
    const std::unique_ptr<TStdUniqueIdList> tree
        = FSQL_FrameWork->GetDBC<TDBC_DocumentFolders>()->GetFolderTreeIDs(FRootFolderInfo->FCategoryID);
    tree->ForEachKey([&](const qint64 &AID) { FCategoryList.insert(AID); });
    // Empties the list on every way out, exceptions included, because it describes the branch for
    // this run alone.
    struct TClear {
        QSet<qint64> &List;
        ~TClear() { List.clear(); }
    } clearOnExit {FCategoryList};

    // Has to come before step 1, since the decisions compare disk paths with the target paths
    // built here. The client folder names come from ReconcileCustomers.
    FDatabaseFileManager->BuildTargetFilePaths(
        FRootFolderInfo->GetFolderAbsPath(), FRootFolderInfo->FCategoryID, FCustomerSyncFolders);

    // 1. Decide.
    int decided = 0;
    IterateThruFiles([&](TDmsSyncFileInfo *F) {
        if (F->FFileStatus == fisReady) {
            ReconcileDocument(F);
            ++decided;
        }
    });
    // 2. Register claims.
    QSet<qint64> unique, dups;
    IterateThruFiles([&](TDmsSyncFileInfo *F) {
        if (F->FDocumentID == 0)
            return;
        // The first file to claim a document stays its owner and passes its plan on. A later one
        // marks the id as a duplicate and returns before copying, so it does not overwrite that
        // plan. Files in other states, such as errors, are copied but claim nothing.
        if (F->FFileStatus == fisUnsynced || F->FFileStatus == fisSynced) {
            if (unique.contains(F->FDocumentID)) {
                dups.insert(F->FDocumentID);
                return;
            }
            unique.insert(F->FDocumentID);
        }
        CopyStatusToDocument(F);
    });
    // 3. Resolve candidate lists.
    IterateThruFiles([&](TDmsSyncFileInfo *F) {
        if (F->DocumentIDs.isEmpty())
            return;
        QList<qint64> candidates = F->DocumentIDs;
        // Runs backwards so that removing an entry does not shift those still to be looked at.
        // Candidates claimed by other files drop out, and one with several claimants already ends
        // the search: an unsynced file is then uploaded as new, while a file with matching
        // contents becomes a conflict.
        for (qsizetype i = candidates.size() - 1; i >= 0; --i) {
            const qint64 id = candidates[i];
            if (dups.contains(id)) {
                if (F->FFileStatus == fisUnsynced) {
                    F->FDocumentID = 0;
                    F->SetFileStatus(fisUnsynced, QString(), sdUploadNew, {});
                } else {
                    const QString m = QStringLiteral(
                        "Other files are also mapped to the same target document (too many source duplicates)");
                    F->FDocumentID = id;
                    MarkConflict(F, m);
                    FDatabaseFileManager->SetFileStatus(id, fisError, m, sdUnknown, {});
                }
                F->DocumentIDs.clear();
                return;
            }
            if (unique.contains(id))
                candidates.removeAt(i);
        }
        F->DocumentIDs.clear();
        // Every candidate belongs to another file, so this one needs a document of its own.
        if (candidates.isEmpty()) {
            F->FDocumentID = 0;
            F->SetFileStatus(fisUnsynced, QString(), sdUploadNew, {});
            return;
        }
        TDmsDatabaseFile *chosen = nullptr;
        if (candidates.size() == 1) {
            chosen = FDatabaseFileManager->GetRecord(candidates[0]);
            (unique.contains(chosen->FDocumentID) ? dups : unique).insert(chosen->FDocumentID);
        } else {
            QStringList paths;
            for (qint64 id : candidates)
                paths << FDatabaseFileManager->GetRecord(id)->FFileRelPath.toUpper();
            // Picks the candidate by the ending of its path, with both sides in upper case.
            // Without a fit, the file and all its candidates are set to error, so that none of
            // these documents is synced on a guess.
            const int fit = FindPathInListBySuffix(F->GetFileRelPath().toUpper(), paths);
            if (fit < 0) {
                const QString m
                    = QStringLiteral("This file maps to many identical target documents (too many target duplicates)");
                DoLogError(m);
                F->FDocumentID = 0;
                F->SetFileStatus(fisError, m, sdUnknown, {});
                DoLogStatus(QStringLiteral("Source: ") + F->GetFileRelPath());
                for (qint64 id : candidates) {
                    DoLogStatus(QStringLiteral("Target: ") + FDatabaseFileManager->GetRecord(id)->FFileRelPath);
                    FDatabaseFileManager->SetFileStatus(id, fisError, m, sdUnknown, {});
                }
                return;
            }
            chosen = FDatabaseFileManager->GetRecord(candidates[fit]);
        }
        // Read before the comparison overwrites them. They hold soLocation when the candidates
        // came from equal contents and are empty when they came from the target path.
        const TDmsSyncOps ops = F->FSyncOps;
        F->FFileStatus = fisUnknown;
        ReconcileWithDatabaseDocument(chosen, F, ops, F->GetLocalFile()->GetFileTimeStampUTC(), true);
        CopyStatusToDocument(F);
    });
    // 4. Recount claims and 5. report conflicts.
    unique.clear();
    // Step 3 has handed out and withdrawn documents, so the claims are counted again. The
    // duplicates found earlier are kept and new ones are added to them.
    IterateThruFiles([&](TDmsSyncFileInfo *F) {
        if (F->FDocumentID != 0 && (F->FFileStatus == fisUnsynced || F->FFileStatus == fisSynced)) {
            if (unique.contains(F->FDocumentID))
                dups.insert(F->FDocumentID);
            unique.insert(F->FDocumentID);
        }
    });
    if (!dups.isEmpty()) {
        const QString m = QStringLiteral("Other files point to the same target document (unable to resolve conflicts)");
        IterateThruFiles([&](TDmsSyncFileInfo *F) {
            if (dups.contains(F->FDocumentID) && (F->FFileStatus == fisUnsynced || F->FFileStatus == fisSynced)) {
                MarkConflict(F, m);
                FDatabaseFileManager->SetFileStatus(F->FDocumentID, fisError, m, sdUnknown, {});
            }
        });
    }
    // 6. Tie documents to disk files.
    QHash<TDmsSyncFileFolderInfo *, qint64> overrides;
    QSet<TDmsSyncFileFolderInfo *> skipOverride;
    FDatabaseFileManager->IterateThruFiles([&](TDmsDatabaseFile *D) {
        // Only documents without a plan go on from here. One that was never synced and has no
        // recorded path is left for step 8, which handles new documents.
        if ((D->FSyncTimeStampUTC == 0 && D->FFileRelPath.isEmpty())
            || (D->FFileStatus != fisUnknown && D->FFileStatus != fisReady))
            return;
        // A document without a client can go on only if it sits directly in the root category or
        // in none. One with a client needs a folder name for that client, as there would otherwise
        // be no place for it on disk.
        if (D->FCustomerID == 0) {
            if (D->FCategoryID != 0 && D->FCategoryID != FRootFolderInfo->FCategoryID) {
                D->SetFileStatus(fisError, QStringLiteral("Cannot download into non-client folders"), sdUnknown, {});
                return;
            }
        } else if (FCustomerSyncFolders.value(D->FCustomerID).isEmpty()) {
            D->SetFileStatus(
                fisError, QStringLiteral("Client record does not have a mapped client folder"), sdUnknown, {});
            return;
        }
        bool duplicates = false;
        // The recorded path is tried first and the target path second, unless the first search
        // already found several files. More than one possible file is an error and not a choice.
        TDmsSyncFileInfo *F = FRootFolderInfo->FindFileWithPath(D->FFileAbsPath, D->FFileRelPath, duplicates);
        if (!F && !duplicates)
            F = FRootFolderInfo->FindFileWithPath(
                D->FTargetFilePath.AbsFullPath, D->FTargetFilePath.RelFullPath, duplicates);
        if (duplicates) {
            D->SetFileStatus(fisError,
                QStringLiteral("There are more than one ready to be synced to this target document"), sdUnknown, {});
            return;
        }
        if (!F)
            return;
        // The place of this document is already taken by a disk file. If that file has a plan or
        // is ignored, the document is set aside with the reason. Only a file in error goes on
        // below, where the document may help to put it right.
        switch (F->FFileStatus) {
        case fisIgnored:
            D->SetFileStatus(fisIgnored, F->FFileStatusText, sdUnknown, {});
            return;
        case fisSynced:
            D->SetFileStatus(
                fisIgnored, QStringLiteral("This document has been replaced by a newer version"), sdUnknown, {});
            return;
        case fisUnsynced:
            D->SetFileStatus(fisIgnored, QStringLiteral("This document is about to be synced"), sdUnknown, {});
            return;
        case fisError:
            break;
        default:
            return;
        }
        if (unique.contains(D->FDocumentID))
            return;
        // The file failed in a folder without a client, but its document knows one. The enclosing
        // client folder is noted with that client for step 7. The first document decides: after
        // client 7, another of 7 agrees, while one of client 9 puts the folder on the skip list,
        // so that contradicting documents change nothing.
        if (F->GetParentFolderCustomerID() == 0 && D->FCustomerID != 0) {
            TDmsSyncFileFolderInfo *client = F->GetParentFolder()->TryRecoverCustomerStatus();
            if (!client) {
                F->SetFileStatus(fisError, QStringLiteral("Failed to recover client mapping"), sdUnknown, {});
                D->SetFileStatus(fisError, QStringLiteral("Failed to recover client mapping"), sdUnknown, {});
                return;
            }
            if (!overrides.contains(client) || overrides.value(client) == D->FCustomerID) {
                overrides.insert(client, D->FCustomerID);
                F->FDocumentID = D->FDocumentID;
            } else {
                skipOverride.insert(client);
            }
        } else {
            // The client is not the obstacle here, so the pair is compared once more, this time
            // allowing for a changed location. The result replaces the file's error and is then
            // copied to the document.
            ReconcileWithDatabaseDocument(D, F, {soLocation}, F->GetLocalFile()->GetFileTimeStampUTC(), true);
        }
        if (F->FDocumentID != 0) {
            (unique.contains(F->FDocumentID) ? dups : unique).insert(F->FDocumentID);
            D->SetFileStatus(F->FFileStatus, F->FFileStatusText, F->FSyncDirection, F->FSyncOps);
        }
    });
    // 7. Override client mappings.
    for (auto it = overrides.constBegin(); it != overrides.constEnd(); ++it) {
        TDmsSyncFileFolderInfo *folder = it.key();
        if (skipOverride.contains(folder)) {
            folder->IterateThruFiles([&](TDmsSyncFileInfo *F) { CopyStatusToDocument(F); });
            continue;
        }
        // Makes the failed files below the folder ready again under the recovered client. Those
        // that were given a document in step 6 are then compared with it, now that the client
        // agrees, unless several files claim that document.
        folder->OverrideCustomerStatus(it.value(), true);
        folder->IterateThruFiles([&](TDmsSyncFileInfo *F) {
            if (F->FDocumentID == 0 || F->FFileStatus != fisReady)
                return;
            if (dups.contains(F->FDocumentID)) {
                MarkConflict(
                    F, QStringLiteral("Other files point to the same target document (unable to resolve conflicts)"));
                return;
            }
            TDmsDatabaseFile *D = FDatabaseFileManager->GetRecord(F->FDocumentID);
            ReconcileWithDatabaseDocument(D, F,
                SameTextFast(D->FFileRelPath, F->GetFileRelPath()) ? TDmsSyncOps {} : TDmsSyncOps {soLocation},
                F->GetLocalFile()->GetFileTimeStampUTC(), true);
            CopyStatusToDocument(F);
        });
    }
    // 8. New documents.
    if (FRulesDirection == rdDownload || FRulesDirection == rdBoth)
        FDatabaseFileManager->ReconcileDocuments(FRootFolderInfo->FCategoryID, FCategoryList);
    // 9. Rules direction.
    IterateThruFiles([&](TDmsSyncFileInfo *F) {
        // Done last because the steps before may still change a direction. A plan the rules do not
        // allow is ignored and not an error, while one still without a direction is an error. The
        // document gets the same state, so that neither side of the pair is synced.
        if (F->FFileStatus != fisUnsynced)
            return;
        const bool up = FRulesDirection == rdUpload || FRulesDirection == rdBoth;
        const bool down = FRulesDirection == rdDownload || FRulesDirection == rdBoth;
        QString text;
        TDmsSyncFileStatus status = fisIgnored;
        if (F->FSyncDirection == sdUpload || F->FSyncDirection == sdUploadNew) {
            if (up)
                return;
            text = QStringLiteral("Upload direction is disabled");
        } else if (F->FSyncDirection == sdDownload || F->FSyncDirection == sdDownloadNew) {
            if (down)
                return;
            text = QStringLiteral("Download direction is disabled");
        } else {
            status = fisError;
            text = QStringLiteral("Unable to determine sync direction");
        }
        F->SetFileStatus(status, text, sdUnknown, {});
        CopyStatusToDocument(F);
    });
    // Set once every step has gone through; together with the readiness test it is what
    // GetReadyForSyncing asks for.
    FDocumentsReconciled = true;
    return decided;
}

} // namespace bcv
