/*
 * Keeps the document folder rows of TT_CATEGORIES in a cache and answers questions about single
 * folders, branches and subtrees from it. CreateDatabaseRecord lays out a row, and Load fills the
 * cache and, from schema 196, starts polling. Single values are read through WithFolder, which
 * substitutes a default for a folder that is not cached. Upward questions run through WalkUp along
 * the parent ids, while downward ones build a temporary tree with CreateTree and look its ids up
 * again with CachedFolder. Both work on raw record pointers, so they wait for the load and then
 * hold the lock of FRecords until they are done. Only CountDocuments goes to the database, with
 * the folder ids that the tree supplied.
 */
#include "records/clients/ClassDBC_DocumentFolders.h"

#include "datacache/DBC_Factory.h"
#include "foundation/containers/StdRecordDictionary.h"
#include "foundation/files/StdFileRoutines.h"
#include "foundation/text/TextRoutines.h"

#include <QSet>

namespace bcv {

// ---- Controller

TDBC_DocumentFolders::TDBC_DocumentFolders(TDBC_Factory *ADBC_Factory)
    : TDBC_CacheBase(ADBC_Factory, etDocumentFolder, QStringLiteral("TT_CATEGORIES"), QStringLiteral("CATEGORY_ID"),
        QStringLiteral("CATEGORY_DELETED"))
{ }

// After the base class has cleared itself, the column indexes return to -1, the value they have in
// a new controller. FColumnsLock is the lock CreateDatabaseRecord holds while it uses them, so a
// row is not laid out from half-reset indexes. An index added to the class has to join this list
// too, or it keeps its old position after a Clear.
void TDBC_DocumentFolders::Clear()
{
    TDBC_CacheBase::Clear();
    std::lock_guard guard(FColumnsLock);
    for (int *index : {&IDX_CATEGORY_ID, &IDX_CATEGORY_PARENT, &IDX_CATEGORY_NAME, &IDX_CUSTOMER_AUTOPUBLISH,
             &IDX_CUSTOMER_AUTOPUBLISHNOTIFY, &IDX_CATEGORY_HIDDEN, &IDX_CUSTOMER_AUTOPUBLISHNOTIFY_EMAIL_TEMPLATE,
             &IDX_CUSTOMER_AUTOPUBLISHNOTIFY_EMAIL_TEMPLATE_RTF, &IDX_CATEGORY_ASSIGN_DOC_TO_CUSTOMER,
             &IDX_CUSTOMER_AUTOPUBLISHNOTIFY_EMAIL_SUBJECT, &IDX_CUSTOMER_AUTOSEND_AS_ATTACHMENT,
             &IDX_CUSTOMER_AUTOSEND_AS_ATTACHMENT_EMAIL_TEMPLATE,
             &IDX_CUSTOMER_AUTOSEND_AS_ATTACHMENT_EMAIL_TEMPLATE_RTF,
             &IDX_CUSTOMER_AUTOSEND_AS_ATTACHMENT_EMAIL_SUBJECT, &IDX_CATEGORY_DELETED, &IDX_CATEGORY_DBCMT_ID})
        *index = -1;
}

// Polling starts after the inherited load has returned. The version test is the same one that adds
// CATEGORY_DBCMT_ID in CreateDatabaseRecord, so the two must change together.
void TDBC_DocumentFolders::Load()
{
    TDBC_CacheBase::Load();
    if (TablesVersionDB() >= kPollingTablesVersion)
        StartPolling();
}

// The lock covers the whole layout because the shared IDX_ members are passed to each field. The
// field defaults are what a row starts with: texts, templates and the parent at Null, flags at
// False except CATEGORY_ASSIGN_DOC_TO_CUSTOMER.
std::unique_ptr<TDBC_Record> TDBC_DocumentFolders::CreateDatabaseRecord()
{
    std::lock_guard guard(FColumnsLock);
    auto record = std::make_unique<TDBC_DocumentFolderRecord>(this, QStringLiteral("TT_CATEGORIES"),
        QStringLiteral("CATEGORY_ID"), 0, IDX_CATEGORY_ID, QStringLiteral("CATEGORY_DELETED"), false,
        IDX_CATEGORY_DELETED, 16);
    const Variant null = Variant::Null();
    record->AddField(QStringLiteral("CATEGORY_PARENT"), ftLargeint, null, IDX_CATEGORY_PARENT);
    record->AddField(QStringLiteral("CATEGORY_NAME"), ftFixedWideChar, null, IDX_CATEGORY_NAME);
    record->AddField(QStringLiteral("CUSTOMER_AUTOPUBLISH"), ftBoolean, Variant(false), IDX_CUSTOMER_AUTOPUBLISH);
    record->AddField(
        QStringLiteral("CUSTOMER_AUTOPUBLISHNOTIFY"), ftBoolean, Variant(false), IDX_CUSTOMER_AUTOPUBLISHNOTIFY);
    record->AddField(QStringLiteral("CATEGORY_HIDDEN"), ftBoolean, Variant(false), IDX_CATEGORY_HIDDEN);
    // This flag alone starts as True; GetAssignDocumentToCustomer gives the same answer for a
    // folder that is not cached.
    record->AddField(QStringLiteral("CATEGORY_ASSIGN_DOC_TO_CUSTOMER"), ftBoolean, Variant(true),
        IDX_CATEGORY_ASSIGN_DOC_TO_CUSTOMER);
    record->AddField(QStringLiteral("CUSTOMER_AUTOSEND_AS_ATTACHMENT"), ftBoolean, Variant(false),
        IDX_CUSTOMER_AUTOSEND_AS_ATTACHMENT);
    record->AddField(QStringLiteral("CUSTOMER_AUTOPUBLISHNOTIFY_EMAIL_SUBJECT"), ftWideString, null,
        IDX_CUSTOMER_AUTOPUBLISHNOTIFY_EMAIL_SUBJECT);
    record->AddField(QStringLiteral("CUSTOMER_AUTOPUBLISHNOTIFY_EMAIL_TEMPLATE"), ftWideString, null,
        IDX_CUSTOMER_AUTOPUBLISHNOTIFY_EMAIL_TEMPLATE);
    record->AddField(QStringLiteral("CUSTOMER_AUTOPUBLISHNOTIFY_EMAIL_TEMPLATE_RTF"), ftBlob, null,
        IDX_CUSTOMER_AUTOPUBLISHNOTIFY_EMAIL_TEMPLATE_RTF);
    record->AddField(QStringLiteral("CUSTOMER_AUTOSEND_AS_ATTACHMENT_EMAIL_SUBJECT"), ftWideString, null,
        IDX_CUSTOMER_AUTOSEND_AS_ATTACHMENT_EMAIL_SUBJECT);
    record->AddField(QStringLiteral("CUSTOMER_AUTOSEND_AS_ATTACHMENT_EMAIL_TEMPLATE"), ftWideString, null,
        IDX_CUSTOMER_AUTOSEND_AS_ATTACHMENT_EMAIL_TEMPLATE);
    record->AddField(QStringLiteral("CUSTOMER_AUTOSEND_AS_ATTACHMENT_EMAIL_TEMPLATE_RTF"), ftBlob, null,
        IDX_CUSTOMER_AUTOSEND_AS_ATTACHMENT_EMAIL_TEMPLATE_RTF);
    // Added only from schema 196, so a row for an older database does not name this column.
    if (TablesVersionDB() >= kPollingTablesVersion)
        record->AddField(QStringLiteral("CATEGORY_DBCMT_ID"), ftLargeint, null, IDX_CATEGORY_DBCMT_ID);
    record->SetDbcmtGuidField(IDX_CATEGORY_DBCMT_ID);
    return record;
}

IDBC_CacheRecord<TDBC_DocumentFolderRecord> TDBC_DocumentFolders::GetRecordIntf(qint64 ADocumentFolderID) const
{
    return GetRecordHolder<TDBC_DocumentFolderRecord>(ADocumentFolderID);
}

// Looks the folder up once and hands the record to AGet, or returns AMissing when the holder is
// empty. The holder lives until AGet has returned, and the result is passed back by value, so
// callers keep no reference into the record. R is taken from AMissing, which is why the text
// getter passes QString() and not a literal.
template<class R, class F> R TDBC_DocumentFolders::WithFolder(qint64 AFolderID, R AMissing, F AGet) const
{
    if (IDBC_CacheRecord<TDBC_DocumentFolderRecord> folder = GetRecordIntf(AFolderID))
        return AGet(*folder.GetRecord());
    return AMissing;
}

bool TDBC_DocumentFolders::HasFolderID(qint64 AFolderID) const
{
    return WithFolder(AFolderID, false, [](const TDBC_DocumentFolderRecord &) { return true; });
}

QString TDBC_DocumentFolders::GetFolderName(qint64 AFolderID) const
{
    return WithFolder(AFolderID, QString(), [](const TDBC_DocumentFolderRecord &F) { return F.GetName(); });
}

bool TDBC_DocumentFolders::GetHidden(qint64 AFolderID) const
{
    return WithFolder(AFolderID, false, [](const TDBC_DocumentFolderRecord &F) { return F.GetHidden(); });
}

// The fallback is True here, unlike the other flags, so an unknown folder behaves like a new one
// with its default.
bool TDBC_DocumentFolders::GetAssignDocumentToCustomer(qint64 AFolderID) const
{
    return WithFolder(
        AFolderID, true, [](const TDBC_DocumentFolderRecord &F) { return F.GetAssignDocumentToCustomer(); });
}

bool TDBC_DocumentFolders::GetCustomerAutoPublish(qint64 AFolderID) const
{
    return WithFolder(AFolderID, false, [](const TDBC_DocumentFolderRecord &F) { return F.GetCustomerAutoPublish(); });
}

bool TDBC_DocumentFolders::GetCustomerAutoPublishNotify(qint64 AFolderID) const
{
    return WithFolder(
        AFolderID, false, [](const TDBC_DocumentFolderRecord &F) { return F.GetCustomerAutoPublishNotify(); });
}

bool TDBC_DocumentFolders::GetCustomerAutoSendAsAttachment(qint64 AFolderID) const
{
    return WithFolder(
        AFolderID, false, [](const TDBC_DocumentFolderRecord &F) { return F.GetCustomerAutoSendAsAttachment(); });
}

// Both outputs are emptied first, so a caller never sees values from an earlier call when the
// folder is missing. True means that the folder was found, not that it has a template: body and
// subject can still be empty.
bool TDBC_DocumentFolders::GetCustomerAutoPublishEmailTemplate(
    qint64 AFolderID, TExtRichText &ABody, QString &ASubject) const
{
    ABody.MakeBlank();
    ASubject.clear();
    return WithFolder(AFolderID, false, [&](const TDBC_DocumentFolderRecord &F) {
        ABody = F.GetCustomerAutoPublishEmailTemplate();
        ASubject = F.GetCustomerAutoPublishEmailSubject();
        return true;
    });
}

// Follows the same contract as GetCustomerAutoPublishEmailTemplate: outputs emptied first, and
// True as soon as the folder is found.
bool TDBC_DocumentFolders::GetCustomerAutoSendAsAttachmentEmailTemplate(
    qint64 AFolderID, TExtRichText &ABody, QString &ASubject) const
{
    ABody.MakeBlank();
    ASubject.clear();
    return WithFolder(AFolderID, false, [&](const TDBC_DocumentFolderRecord &F) {
        ABody = F.GetCustomerAutoSendAsAttachmentEmailTemplate();
        ASubject = F.GetCustomerAutoSendAsAttachmentEmailSubject();
        return true;
    });
}

// Id 0 stands for the top level and has no row, so it gives null without a look-up; this is what
// ends WalkUp above a top-level folder. The pointer leads into the cache and is good only while
// the caller holds the table lock.
TDBC_DocumentFolderRecord *TDBC_DocumentFolders::CachedFolder(qint64 AFolderID) const
{
    if (AFolderID == 0)
        return nullptr;
    return dynamic_cast<TDBC_DocumentFolderRecord *>(FRecords.FindRecordByEntityID(AFolderID));
}

// With the parents 5 -> 3 -> 1 -> 0, a walk from 5 visits 5, 3 and 1 and then returns False, as 0
// has no folder. With 5 -> 3 -> 5 it visits 5 and 3 and stops when 5 comes round again. AVisit
// runs under the table lock and should stay short.
bool TDBC_DocumentFolders::WalkUp(
    qint64 AFolderID, const std::function<bool(TDBC_DocumentFolderRecord *AFolder)> &AVisit) const
{
    WaitForLoadedRecords();
    TSQL_TableLock guard(FRecords);
    // The parent links come from the database: a cycle stored there ends the walk at the folder met again.
    QSet<qint64> visited;
    for (TDBC_DocumentFolderRecord *folder = CachedFolder(AFolderID); folder;
         folder = CachedFolder(folder->GetParentID())) {
        if (visited.contains(folder->GetCategoryID()))
            return false;
        visited.insert(folder->GetCategoryID());
        if (AVisit(folder))
            return true;
    }
    return false;
}

// The parent is looked up as well, not just its id read, so a link to a folder that is not cached
// yields 0 instead of an id that leads nowhere.
qint64 TDBC_DocumentFolders::GetParentFolderID(qint64 AFolderID) const
{
    WaitForLoadedRecords();
    TSQL_TableLock guard(FRecords);
    const TDBC_DocumentFolderRecord *folder = CachedFolder(AFolderID);
    const TDBC_DocumentFolderRecord *parent = folder ? CachedFolder(folder->GetParentID()) : nullptr;
    return parent ? parent->GetCategoryID() : 0;
}

// Without AIncludeCurrent a top-level folder starts the walk at 0, which visits nothing and gives
// False. An unknown folder gives False in both modes.
bool TDBC_DocumentFolders::BranchIsHidden(qint64 AFolderID, bool AIncludeCurrent) const
{
    const qint64 start = AIncludeCurrent ? AFolderID : GetParentFolderID(AFolderID);
    return WalkUp(start, [](TDBC_DocumentFolderRecord *AFolder) { return AFolder->GetHidden(); });
}

bool TDBC_DocumentFolders::BranchIsDeleted(qint64 AFolderID, bool AIncludeCurrent) const
{
    const qint64 start = AIncludeCurrent ? AFolderID : GetParentFolderID(AFolderID);
    return WalkUp(start, [](TDBC_DocumentFolderRecord *AFolder) { return AFolder->GetDeletedValue(); });
}

// A cached folder counts as being under itself, since the walk visits the start first. AParentID 0
// gives False even for a top-level folder, because the walk ends before reaching 0.
bool TDBC_DocumentFolders::IsFolderChildUnderParent(qint64 AChildID, qint64 AParentID) const
{
    return WalkUp(
        AChildID, [AParentID](TDBC_DocumentFolderRecord *AFolder) { return AFolder->GetCategoryID() == AParentID; });
}

// The walk goes upward, so each name is put in front: from "2019" below "Taxes" the path is first
// "2019", then "Taxes" + ASeparator + "2019". The name of the AStopAtParentID folder is left out,
// and starting at that folder gives an empty path. A stop id of 0 matches no folder and so leads
// to the full path, like a negative one.
QString TDBC_DocumentFolders::GetFolderPath(qint64 AFolderID, const QString &ASeparator, qint64 AStopAtParentID) const
{
    QString path;
    WalkUp(AFolderID, [&](TDBC_DocumentFolderRecord *AFolder) {
        if (AStopAtParentID >= 0 && AFolder->GetCategoryID() == AStopAtParentID)
            return true;
        path = path.isEmpty() ? AFolder->GetName() : AFolder->GetName() + ASeparator + path;
        return false;
    });
    return path;
}

// Deleted rows go into the tree too, because a live folder may hang below a deleted one and would
// otherwise lose its place. Callers therefore filter the ids they visit themselves. The third
// member of each pair is an unused payload of 0.
std::unique_ptr<TDBC_DocumentFolders::TTree> TDBC_DocumentFolders::CreateTree() const
{
    const int count = FRecords.GetCount();
    auto tree = std::make_unique<TTree>(count + 1, false);
    QList<TTree::TIdTreeParentChildPair> pairs;
    pairs.reserve(count);
    FRecords.ForEach(TSQL_Table::fAll, [&](TSQL_Record *ARecord) {
        if (auto *folder = dynamic_cast<TDBC_DocumentFolderRecord *>(ARecord))
            pairs.append({folder->GetParentID(), folder->GetCategoryID(), 0});
    });
    // A cycle in the stored parent links is refused by the tree with its own message.
    tree->CopyFrom(pairs);
    return tree;
}

namespace {

// Null counts as not live, so the result of CachedFolder can be passed in directly, also for the
// tree's node 0, which has no row.
bool IsLive(const TDBC_DocumentFolderRecord *AFolder)
{
    return AFolder && !AFolder->GetDeletedValue();
}

} // namespace

// AFolderID is added before the cache is consulted, so the list holds it even when it is unknown,
// deleted or 0. With 0 the live folders of the whole tree follow. A deleted folder on the way down
// is left out, but its live descendants are still listed.
std::unique_ptr<TStdUniqueIdList> TDBC_DocumentFolders::GetFolderTreeIDs(qint64 AFolderID) const
{
    auto ids = std::make_unique<TStdUniqueIdList>(10, true);
    ids->TryAdd(AFolderID);
    WaitForLoadedRecords();
    TSQL_TableLock guard(FRecords);
    std::unique_ptr<TTree> tree = CreateTree();
    const TTree::TIdTreeNode *start = AFolderID == 0 ? nullptr : tree->FindNode(AFolderID);
    // A null start makes IterateChildren run over the whole tree, which is meant only for id 0.
    // Without this return an unknown folder would collect the ids of all live folders.
    if (AFolderID != 0 && !start)
        return ids;
    tree->IterateChildren(start, [&](qint64 AID, const qint32 &) {
        if (IsLive(CachedFolder(AID)))
            ids->TryAdd(AID);
    });
    return ids;
}

// Differs from GetFolderTreeIDs in keeping deleted folders: the CachedFolder test only drops nodes
// without a row. An unknown folder yields a list with just its own id.
std::unique_ptr<TStdUniqueIdList> TDBC_DocumentFolders::GetFolderTreeIDsWithDeleted(qint64 AFolderID) const
{
    auto ids = std::make_unique<TStdUniqueIdList>(10, true);
    ids->TryAdd(AFolderID);
    WaitForLoadedRecords();
    TSQL_TableLock guard(FRecords);
    std::unique_ptr<TTree> tree = CreateTree();
    if (const TTree::TIdTreeNode *start = tree->FindNode(AFolderID))
        tree->IterateChildren(start, [&](qint64 AID, const qint32 &) {
            if (CachedFolder(AID))
                ids->TryAdd(AID);
        });
    return ids;
}

// The recursive count covers the folder itself and its live descendants; otherwise the one id is
// queried as given, cached or not. The list holds each id once, so no document is counted twice.
// With 120 ids the batches are 50, 50 and 20, and their three counts are added up.
int TDBC_DocumentFolders::CountDocuments(qint64 AFolderID, bool ARecursive) const
{
    std::unique_ptr<TStdUniqueIdList> ids;
    if (ARecursive) {
        ids = GetFolderTreeIDs(AFolderID);
    } else {
        ids = std::make_unique<TStdUniqueIdList>(1, true);
        ids->TryAdd(AFolderID);
    }
    TSQL_QueryPtr query = DBC_Factory()->CreateQuery();
    qint64 total = 0;
    // A failing batch raises: a partial total would pass for the folder's count.
    ids->Batch(50, [&](const TStdUniqueIdList &ABatch) {
        const Variant count = DBC_Factory()->sqlGetValue(*query,
            QStringLiteral("SELECT COUNT(*) FROM [TT_DOCS] WHERE ([DOC_DELETED]=0) AND (CATEGORY_ID IN (")
                + ABatch.GetListOfIDs(QStringLiteral(",")) + QStringLiteral("))"));
        total += count.IsNull() ? 0 : count.ToInt64();
    });
    return int(total);
}

// Id 0 gives 0, not the number of top-level folders. Suppose a folder holds a deleted A with a
// live child B, and a live C: the recursive count is 2 (B and C), the direct one 1 (C).
int TDBC_DocumentFolders::GetChildFolderCount(qint64 AFolderID, bool ARecursive) const
{
    WaitForLoadedRecords();
    TSQL_TableLock guard(FRecords);
    std::unique_ptr<TTree> tree = CreateTree();
    const TTree::TIdTreeNode *node = AFolderID == 0 ? nullptr : tree->FindNode(AFolderID);
    if (!node)
        return 0;
    int count = 0;
    if (ARecursive) {
        tree->IterateChildren(node, [&](qint64 AID, const qint32 &) { count += IsLive(CachedFolder(AID)) ? 1 : 0; });
    } else {
        for (const TTree::TIdTreeNode *child = node->First; child; child = child->Next)
            count += IsLive(CachedFolder(child->ID)) ? 1 : 0;
    }
    return count;
}

// Returns 0 when nothing matches, when the parent is unknown, and for parent 0. Only ASCII letters
// are folded, so "TAXES" finds "Taxes", but "Ä" does not find "ä"; HasFolderNameUnderParent, which
// folds by Qt's rules, treats that last pair as equal.
qint64 TDBC_DocumentFolders::FindChildFolder(const QString &AName, qint64 AParentID, bool ARecursive) const
{
    WaitForLoadedRecords();
    TSQL_TableLock guard(FRecords);
    std::unique_ptr<TTree> tree = CreateTree();
    const TTree::TIdTreeNode *node = AParentID == 0 ? nullptr : tree->FindNode(AParentID);
    if (!node)
        return 0;
    const QString name = AsciiLowerCase(AName);
    qint64 found = 0;
    const auto test = [&](qint64 AID) {
        const TDBC_DocumentFolderRecord *folder = CachedFolder(AID);
        if (IsLive(folder) && AsciiLowerCase(folder->GetName()) == name)
            found = AID; // the last match in visiting order wins
    };
    if (ARecursive)
        tree->IterateChildren(node, [&](qint64 AID, const qint32 &) { test(AID); });
    else
        for (const TTree::TIdTreeNode *child = node->First; child; child = child->Next)
            test(child->ID);
    return found;
}

// AExcludeID lets a folder that is being renamed pass over its own row, which would otherwise
// count as a clash. Deleted folders do not block a name. Unlike FindChildFolder, this one looks up
// parent 0 in the tree too, so top-level names can be checked.
bool TDBC_DocumentFolders::HasFolderNameUnderParent(const QString &AName, qint64 AParentID, qint64 AExcludeID) const
{
    WaitForLoadedRecords();
    TSQL_TableLock guard(FRecords);
    std::unique_ptr<TTree> tree = CreateTree();
    const TTree::TIdTreeNode *node = tree->FindNode(AParentID);
    if (!node)
        return false;
    for (const TTree::TIdTreeNode *child = node->First; child; child = child->Next) {
        const TDBC_DocumentFolderRecord *folder = CachedFolder(child->ID);
        if (child->ID != AExcludeID && IsLive(folder)
            && QString::compare(folder->GetName(), AName, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// The handler gets the pointers that ForEach passes, not copies, so it should not keep them beyond
// its call.
void TDBC_DocumentFolders::Iterate(TSQL_Table::TRecordFilter ARecordFilter, const TIterateHandler &AIterateHandler)
{
    WaitForLoadedRecords();
    FRecords.ForEach(ARecordFilter, [&](TSQL_Record *ARecord) {
        if (auto *folder = dynamic_cast<TDBC_DocumentFolderRecord *>(ARecord))
            AIterateHandler(folder);
    });
}

// The null start means the whole tree. The handler runs under the table lock, and the tree is gone
// when this method returns, so nothing it receives by reference may be kept.
void TDBC_DocumentFolders::IterateTree(const TTree::TIdTreeNodeConsumer &AIterateHandler)
{
    WaitForLoadedRecords();
    TSQL_TableLock guard(FRecords);
    std::unique_ptr<TTree> tree = CreateTree();
    tree->IterateChildren(nullptr, AIterateHandler);
}

namespace {

// Splits at the backslash whatever the spacing around it, trims the pieces and joins them with
// ASeparator. Leading or doubled backslashes produce empty parts, which the split skips.
QString JoinPathPieces(const QString &APath, const QString &ASeparator)
{
    QString result;
    bool first = true;
    for (const QString &piece : APath.split(QLatin1Char('\\'), Qt::SkipEmptyParts)) {
        const QString name = Trim(piece);
        if (first) {
            result = name;
            first = name.isEmpty(); // a blank first piece adds nothing
        } else {
            result += ASeparator + name;
        }
    }
    return result;
}

} // namespace

QString TDBC_DocumentFolders::ToFolderSeparator(const QString &APath)
{
    return JoinPathPieces(APath, QStringLiteral("\\"));
}

QString TDBC_DocumentFolders::ToCategorySeparator(const QString &APath)
{
    return JoinPathPieces(APath, QStringLiteral(" \\ "));
}

// Only the first offending character is reported: "a:b?" names the colon. An empty name has no
// character to refuse and gives the empty result.
QString TDBC_DocumentFolders::ValidateFolderName(const QString &AFolderName)
{
    // The backslash belongs in this set because JoinPathPieces splits paths at it; a name
    // containing one would read as two folders.
    static const QString kInvalid = QStringLiteral("<>/|\\:;*?\"");
    for (const QChar c : AFolderName)
        if (kInvalid.contains(c))
            return QStringLiteral("Folder name contains an invalid character: \"") + c + QStringLiteral("\".");
    return QString();
}

} // namespace bcv
