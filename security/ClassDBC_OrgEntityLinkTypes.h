// The cached controller of ORG_LINK_TYPES: every relationship type in memory (deleted ones too, so that
// old links still show their name), kept current from the change log, with the lookups the link screens,
// the relationship-type editor and the client migration ask for.
#pragma once

#include "datacache/ClassDBC_CacheBase.h"
#include "datacache/ClassDBC_OrgEntityLinkKind.h"
#include "security/ClassDBC_OrgEntityLinkTypeRecord.h"
#include "security/ClassDBC_Users.h" // IOrgEntityLinkTypeTexts

#include <QString>
#include <functional>

namespace bcv {

/// One per factory (TDBC_Factory::GetDBC<TDBC_OrgEntityLinkTypes>). Cached from schema 176; follows the
/// change log from schema 196, where the table has its change-id column.
///
/// Load, Clear and CreateDatabaseRecord: the factory's thread, as every controller. Lookups: any thread;
/// each waits for a running load and raises what the cache's wait raises (failed load, time-out). A
/// holder keeps the table locked while it lives: release it promptly, on the thread that obtained it.
/// Iteration handlers run under the table lock. Not copyable.
class TDBC_OrgEntityLinkTypes : public TDBC_CacheBase, public IOrgEntityLinkTypeTexts
{
public:
    using TIterateHandler = std::function<void(TDBC_OrgEntityLinkTypeRecord *ARecord, bool &AStop)>;

    explicit TDBC_OrgEntityLinkTypes(TDBC_Factory *ADBC_Factory);

    /// Empties the cache, then every IDX_ field -1.
    void Clear() override;
    /// Starts the cache's load; from schema 196 on also polling the change log.
    void Load() override;
    /// A new TDBC_OrgEntityLinkTypeRecord (owned by the caller) with the columns the open database has,
    /// at their defaults.
    std::unique_ptr<TDBC_Record> CreateDatabaseRecord() override;

    /// The cached type, or an empty holder.
    IDBC_CacheRecord<TDBC_OrgEntityLinkTypeRecord> GetRecordIntf(qint64 AOrgLinkTypeID) const;
    /// The type's name (deleted types too); empty for an unknown id.
    QString GetLinkTypeText(qint64 AOrgLinkTypeID) override;

    using TDBC_CacheBase::Iterate;
    /// Hands each cached type to the handler in table order until it sets AStop; the result is AStop.
    bool Iterate(bool AIsIteratorReadOnly, const TIterateHandler &AIterateHandler);

    /// The id of the live type of the kind whose name equals the text exactly (case included, the text
    /// untrimmed); otherwise inserts one (trimmed name) on the calling thread, announced with this
    /// controller as broadcaster and without an audit record, and returns its id. Raises what the insert
    /// raises.
    qint64 FindOrAdd(TDBC_OrgEntityLinkKind ALinkKind, const QString &ALinkTypeText);
    /// Replaces the list's content with the names and ids of the live types of the kind, in table order.
    void Populate(TStringObjectList &AStrings, TDBC_OrgEntityLinkKind ALinkKind);
    /// True when a type other than AIgnoreID (0: none ignored) bears the name regardless of case: first a
    /// live type of the kind (AIsDeleted False), else a deleted type of any kind (AIsDeleted True). False
    /// otherwise, with AIsDeleted True. The editor refuses a name only for True with AIsDeleted False.
    bool HasDuplicateEntityLinkTypeName(
        const QString &AEntityLinkTypeName, bool &AIsDeleted, qint64 AEntityLinkKindID, qint64 AIgnoreID);

    /// The editor's messages for a refused name.
    static QString DuplicateNameMessage(const QString &AEntityLinkTypeName);
    static inline const QString kEmptyNameMessage = QStringLiteral("Please enter the name of the relationship type.");
    static inline const QString kNoKindMessage
        = QStringLiteral("Please enter the kind of relationship, i.e. Client/User, User/User, etc.");

    /// The schema versions from which the change-id and the rich-text comment columns exist.
    static constexpr int kPollingTablesVersion = 196;
    static constexpr int kRichTextTablesVersion = 205;

    int IDX_ID = -1;
    int IDX_LINK_KIND = -1;
    int IDX_LINK_TYPE_TEXT = -1;
    int IDX_LINK_TYPE_DESCRIPTION = -1;
    int IDX_LINK_TYPE_DESCRIPTION_RTF = -1;
    int IDX_CREATED_TIMESTAMP_UTC = -1;
    int IDX_UPDATED_TIMESTAMP_UTC = -1;
    int IDX_IS_DELETED = -1;
    int IDX_DBCMT_ID = -1;
};

} // namespace bcv
