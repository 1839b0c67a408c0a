// The document folder tree (TT_CATEGORIES, one tree for the whole database): the cached controller with
// the tree queries, and the folder record with its audited writes.
#pragma once

#include "datacache/ClassDBC_CacheBase.h"
#include "foundation/containers/StdIdTree.h"
#include "platform/richtext/ExtRichText.h"
#include "records/clients/RecordWrites.h"
#include "security/UserActionType.h"
#include "sql/session/SessionServices.h"

#include <QString>
#include <functional>
#include <memory>
#include <mutex>

namespace bcv {

class TDBC_DocumentFolders;
class TDBC_UserActionRecord;
class TStdUniqueIdList;

/// A folder row. Ids read Null as 0 and store 0 as Null; texts are stored trimmed, an empty one as Null;
/// flags read Null as False. Writes run their statement on the calling thread (a failure passes on and
/// nothing is audited) and then post their audit record with ABroadcaster and AThread. One thread at a
/// time. Not copyable: GetCopy.
class TDBC_DocumentFolderRecord : public TDBC_CacheRecord
{
public:
    using TDBC_CacheRecord::TDBC_CacheRecord;

    std::unique_ptr<TSQL_Record> GetCopy() const override;
    /// The inherited reset, then every column at its default (parent 0, assign-to-client True), all
    /// marked modified.
    void SetAllValuesToDefault() override;

    qint64 GetCategoryID() const { return GetIdentityValue(); }
    /// Raises "Cannot set identity value because identity field name is not defined" for a row without
    /// identity column.
    void SetCategoryID(qint64 AValue);
    qint64 GetParentID() const;
    void SetParentID(qint64 AValue);
    QString GetName() const;
    void SetName(const QString &AValue);
    bool GetHidden() const;
    void SetHidden(bool AValue);
    bool GetAssignDocumentToCustomer() const;
    void SetAssignDocumentToCustomer(bool AValue);
    bool GetCustomerAutoPublish() const;
    void SetCustomerAutoPublish(bool AValue);
    bool GetCustomerAutoPublishNotify() const;
    void SetCustomerAutoPublishNotify(bool AValue);
    bool GetCustomerAutoSendAsAttachment() const;
    void SetCustomerAutoSendAsAttachment(bool AValue);
    QString GetCustomerAutoPublishEmailSubject() const;
    void SetCustomerAutoPublishEmailSubject(const QString &AValue);
    QString GetCustomerAutoSendAsAttachmentEmailSubject() const;
    void SetCustomerAutoSendAsAttachmentEmailSubject(const QString &AValue);
    TExtRichText GetCustomerAutoPublishEmailTemplate() const;
    void SetCustomerAutoPublishEmailTemplate(const TExtRichText &AValue);
    TExtRichText GetCustomerAutoSendAsAttachmentEmailTemplate() const;
    void SetCustomerAutoSendAsAttachmentEmailTemplate(const TExtRichText &AValue);

    // ---- Descriptions ("document folder #12: \"Taxes \\ 2019\"")

    QString GetDocumentFolderDescription(bool AShowRoot, bool APartOfSentence, bool AShowDeleted) const;
    QString GetDocumentFolderDescription(
        const QString &ASubFolder, bool AShowRoot, bool APartOfSentence, bool AShowDeleted) const;
    static QString GetDocumentFolderDescription(
        TDBC_Factory *ADBC_Factory, qint64 ADocumentFolderID, bool AShowRoot, bool APartOfSentence, bool AShowDeleted);
    /// The factory's descriptor of etDocumentFolder (AShowRoot False).
    static QString GetDocumentFolderDescription(
        TDBC_Factory *ADBC_Factory, qint64 ADocumentFolderID, bool APartOfSentence, bool AShowDeleted);
    static QString GetDocumentFolderDescription(TDBC_Factory *ADBC_Factory, qint64 ADocumentFolderID,
        const QString &ASubFolder, bool AShowRoot, bool APartOfSentence, bool AShowDeleted);

    // ---- Writes (see the class comment)

    /// Audit 328 (hiding) or 329.
    void MakeDocumentFolderHidden(bool AMakeHidden, const ISQL_FrameWorkSessionMutexPtr &ASessionMutex,
        void *ABroadcaster, TStdPooledThread *AThread);
    /// Audit 330 (deleting, describing the folder as it was) or 331.
    void MakeDocumentFolderDeleted(bool AMakeDeleted, const ISQL_FrameWorkSessionMutexPtr &ASessionMutex,
        void *ABroadcaster, TStdPooledThread *AThread);
    /// Moves the folder under the new parent (0: the top level); audit 334 naming the new parent. Raises
    /// kCyclicMoveMessage, before anything is written, when the new parent is the folder or lies in its
    /// subtree.
    void ChangeParentDocumentFolder(qint64 ANewParentFolderID, const ISQL_FrameWorkSessionMutexPtr &ASessionMutex,
        void *ABroadcaster, TStdPooledThread *AThread);
    /// The cached folder moved through a copy (the cache follows the write); a folder not cached is ignored.
    static void ChangeParentDocumentFolder(TDBC_Factory *ADBC_Factory, qint64 AFolderID, qint64 ANewParentFolderID,
        const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread);
    /// Hides (or shows) the folder and its non-deleted descendants, each with its own audit record; stops
    /// at the first failure.
    static void MakeDocumentFolderTreeHidden(TDBC_Factory *ADBC_Factory, qint64 AFolderID, bool AMakeHidden,
        const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread);
    /// Deleting: the folder and its non-deleted descendants, then the documents filed in them. Undeleting:
    /// the folder and every descendant that is deleted, then the documents filed in the whole subtree.
    /// Raises, before anything is written, when the factory has no documents controller.
    static void MakeDocumentFolderTreeDeleted(TDBC_Factory *ADBC_Factory, qint64 AFolderID, bool AMakeDeleted,
        const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread);

    static inline const QString kCyclicMoveMessage
        = QStringLiteral("A folder cannot be moved into itself or into one of its subfolders. Choose another parent "
                         "folder.");

private:
    const TDBC_DocumentFolders &Folders() const;
    bool FlagAt(int AIndex) const;
    void SetFlagAt(int AIndex, bool AValue);
    TExtRichText TemplateAt(int ATextIndex, int ARtfIndex) const;
    void SetTemplateAt(int ATextIndex, int ARtfIndex, const TExtRichText &AValue);
    /// Prepares the folder's audit record (described as it is now).
    std::unique_ptr<TDBC_UserActionRecord> PrepareDocumentFolderUserAction(
        TUserActionType AUserActionType, const ISQL_FrameWorkSessionMutexPtr &ASessionMutex) const;
};

/// A set of folder rows of the folder controller (copies of cached rows when loaded by ids).
class TDBC_DocumentFolderRecordTable : public TDBC_CacheTable
{
public:
    using TIterateHandler = std::function<void(TDBC_DocumentFolderRecord *ARecord, bool &AStop)>;

    explicit TDBC_DocumentFolderRecordTable(TDBC_Factory *ADBC_Factory);
    std::unique_ptr<TSQL_Table> GetCopy(bool ACopyRecords) override;
    /// Every row (deleted ones too) until the handler stops; the result is the stop flag.
    bool Iterate(const TIterateHandler &AIterateHandler);

    /// Hides (or shows) the cached non-deleted folders of the list; nothing for an empty list.
    static void MakeDocumentFoldersHidden(TDBC_Factory *ADBC_Factory, const TStdUniqueIdList &AFolderIDs,
        bool AMakeHidden, const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster,
        TStdPooledThread *AThread);

private:
    TDBC_Factory *FDBC_Factory;
};

/// One per factory (TDBC_Factory::GetDBC<TDBC_DocumentFolders>). Cached from schema 176; follows the
/// change log from schema 196. Every tree query and upward walk holds the table's lock for its run and
/// rebuilds the tree from the cache; upward walks stop at a folder met twice, so a cycle stored in the
/// parent links ends a walk instead of looping. Look-ups: any thread (each waits for the load). Not
/// copyable.
class TDBC_DocumentFolders : public TDBC_CacheBase
{
public:
    using TIterateHandler = std::function<void(TDBC_DocumentFolderRecord *ARecord)>;
    using TTree = TStdIdTree<qint32>;

    static constexpr int kPollingTablesVersion = 196;

    explicit TDBC_DocumentFolders(TDBC_Factory *ADBC_Factory);

    void Clear() override;
    void Load() override;
    std::unique_ptr<TDBC_Record> CreateDatabaseRecord() override;

    IDBC_CacheRecord<TDBC_DocumentFolderRecord> GetRecordIntf(qint64 ADocumentFolderID) const;
    bool HasFolderID(qint64 AFolderID) const;
    /// Empty, 0, False (assign-to-client: True) for a folder not cached.
    QString GetFolderName(qint64 AFolderID) const;
    /// 0 for a folder not cached, a top-level folder, or a parent not cached.
    qint64 GetParentFolderID(qint64 AFolderID) const;
    bool GetHidden(qint64 AFolderID) const;
    bool GetAssignDocumentToCustomer(qint64 AFolderID) const;
    bool GetCustomerAutoPublish(qint64 AFolderID) const;
    bool GetCustomerAutoPublishNotify(qint64 AFolderID) const;
    bool GetCustomerAutoSendAsAttachment(qint64 AFolderID) const;
    bool GetCustomerAutoPublishEmailTemplate(qint64 AFolderID, TExtRichText &ABody, QString &ASubject) const;
    bool GetCustomerAutoSendAsAttachmentEmailTemplate(qint64 AFolderID, TExtRichText &ABody, QString &ASubject) const;

    /// Whether the folder (or, without AIncludeCurrent, its parent) or an ancestor is hidden / deleted.
    bool BranchIsHidden(qint64 AFolderID, bool AIncludeCurrent) const;
    bool BranchIsDeleted(qint64 AFolderID, bool AIncludeCurrent) const;
    /// The folder itself, then its cached non-deleted descendants (depth first); the caller owns it.
    std::unique_ptr<TStdUniqueIdList> GetFolderTreeIDs(qint64 AFolderID) const;
    /// The folder and every cached descendant, deleted ones included; the caller owns it.
    std::unique_ptr<TStdUniqueIdList> GetFolderTreeIDsWithDeleted(qint64 AFolderID) const;
    /// Whether AParentID is the child itself or one of its ancestors.
    bool IsFolderChildUnderParent(qint64 AChildID, qint64 AParentID) const;
    /// The live documents filed in the folder (or its subtree), counted in batches of 50 ids; a failing
    /// batch raises (no partial total).
    int CountDocuments(qint64 AFolderID, bool ARecursive) const;
    int GetChildFolderCount(qint64 AFolderID, bool ARecursive) const;
    /// The last live folder below the parent (never the top level) whose name equals AName in ASCII case.
    qint64 FindChildFolder(const QString &AName, qint64 AParentID, bool ARecursive) const;
    /// Whether a live direct child of the parent (0: the top level) other than AExcludeID has the name,
    /// ignoring case.
    bool HasFolderNameUnderParent(const QString &AName, qint64 AParentID, qint64 AExcludeID) const;
    /// The names from the top (or below AStopAtParentID when not negative) joined with ASeparator.
    QString GetFolderPath(qint64 AFolderID, const QString &ASeparator, qint64 AStopAtParentID) const;
    void Iterate(TSQL_Table::TRecordFilter ARecordFilter, const TIterateHandler &AIterateHandler);
    /// Every node below the root (the node 0 of the top level first), depth first.
    void IterateTree(const TTree::TIdTreeNodeConsumer &AIterateHandler);

    static QString ToFolderSeparator(const QString &APath);
    static QString ToCategorySeparator(const QString &APath);
    /// Empty when valid, else "Folder name contains an invalid character: \"c\"."
    static QString ValidateFolderName(const QString &AFolderName);

    int IDX_CATEGORY_ID = -1;
    int IDX_CATEGORY_PARENT = -1;
    int IDX_CATEGORY_NAME = -1;
    int IDX_CUSTOMER_AUTOPUBLISH = -1;
    int IDX_CUSTOMER_AUTOPUBLISHNOTIFY = -1;
    int IDX_CATEGORY_HIDDEN = -1;
    int IDX_CUSTOMER_AUTOPUBLISHNOTIFY_EMAIL_TEMPLATE = -1;
    int IDX_CUSTOMER_AUTOPUBLISHNOTIFY_EMAIL_TEMPLATE_RTF = -1;
    int IDX_CATEGORY_ASSIGN_DOC_TO_CUSTOMER = -1;
    int IDX_CUSTOMER_AUTOPUBLISHNOTIFY_EMAIL_SUBJECT = -1;
    int IDX_CUSTOMER_AUTOSEND_AS_ATTACHMENT = -1;
    int IDX_CUSTOMER_AUTOSEND_AS_ATTACHMENT_EMAIL_TEMPLATE = -1;
    int IDX_CUSTOMER_AUTOSEND_AS_ATTACHMENT_EMAIL_TEMPLATE_RTF = -1;
    int IDX_CUSTOMER_AUTOSEND_AS_ATTACHMENT_EMAIL_SUBJECT = -1;
    int IDX_CATEGORY_DELETED = -1;
    int IDX_CATEGORY_DBCMT_ID = -1;

private:
    /// A new tree of every cached row (lock held by the caller); the caller owns it.
    std::unique_ptr<TTree> CreateTree() const;
    /// The cached folder of the id (lock held by the caller), or null.
    TDBC_DocumentFolderRecord *CachedFolder(qint64 AFolderID) const;
    /// Calls AVisit for the start folder and each cached ancestor (lock held) until it answers true, a
    /// parent is not cached, or a folder comes round again. True when AVisit answered true.
    bool WalkUp(qint64 AFolderID, const std::function<bool(TDBC_DocumentFolderRecord *AFolder)> &AVisit) const;
    template<class R, class F> R WithFolder(qint64 AFolderID, R AMissing, F AGet) const;

    mutable std::mutex FColumnsLock;
};

} // namespace bcv
