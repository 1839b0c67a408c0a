// One row of ORG_LINK_TYPES, a user-defined relationship type between two kinds of organisation entity:
// typed accessors, its description text, and the writes, each of which posts its audit record.
#pragma once

#include "datacache/ClassDBC_CacheBase.h"
#include "datacache/ClassDBC_OrgEntityLinkKind.h"
#include "platform/richtext/ExtRichText.h"
#include "sql/session/SessionServices.h"

#include <QString>
#include <memory>

namespace bcv {

class TDBC_Factory;
class TDBC_OrgEntityLinkTypes;

/// The typed view of a relationship-type row. Every accessor reaches its column through the index fields
/// of the parent controller, always a TDBC_OrgEntityLinkTypes. Names and comments are stored trimmed, an
/// empty one and the kind elkUnknown as Null. A row with identity 0 (or Null) is a new, unsaved type.
///
/// One thread at a time: a cached row while its holder keeps it, a detached row by its creator. The
/// writes run their statement on the calling thread and raise what it raises (nothing is audited then);
/// the audit record is posted afterwards with the same broadcaster and worker (forked onto the audit
/// controller's pool when AThread is none). Not copyable: GetCopy.
class TDBC_OrgEntityLinkTypeRecord : public TDBC_CacheRecord
{
public:
    using TDBC_CacheRecord::TDBC_CacheRecord;

    /// The inherited reset, then the deleted flag's default and value False.
    void SetAllValuesToDefault() override;
    /// A detached TDBC_OrgEntityLinkTypeRecord with the same content and parent; the caller owns it.
    std::unique_ptr<TSQL_Record> GetCopy() const override;

    // ---- Accessors (setters mark the field modified)

    /// Null and stored values outside 0 to 10 read as elkUnknown.
    TDBC_OrgEntityLinkKind GetEntityLinkKind() const;
    void SetEntityLinkKind(TDBC_OrgEntityLinkKind AValue);
    /// LINK_KIND as a number, Null as 0; 0 is stored as Null.
    qint64 GetEntityLinkKindID() const;
    void SetEntityLinkKindID(qint64 AValue);
    qint64 GetEntityLinkTypeID() const;
    QString GetEntityLinkTypeName() const;
    void SetEntityLinkTypeName(const QString &AValue);
    /// The rich-text part is Null below schema 205, where its column does not exist.
    TExtRichText GetEntityLinkTypeComments() const;
    /// The trimmed plain text; the packed rich text unchanged, from schema 205 only.
    void SetEntityLinkTypeComments(const TExtRichText &AValue);

    // ---- Description

    /// "Client/User relationship type #12: \"Spouse\"", or "new relationship type" for an unsaved row; a
    /// type without kind says "relationship type" / "Relationship type". AShowDeleted puts "*DELETED* "
    /// in front of a deleted type.
    QString GetEntityLinkTypeDescription(bool APartOfSentence, bool AShowDeleted) const;
    /// The cached type of the factory's controller described as above; an unknown id describes a new
    /// type. Waits for the cache's load and raises what that raises.
    static QString GetEntityLinkTypeDescription(
        TDBC_Factory *ADBC_Factory, bool APartOfSentence, bool AShowDeleted, qint64 AEntityLinkTypeID);

    // ---- Writes (see the class comment)

    /// Inserts the row as a new type (identity cleared first, the database assigns it); audit 101.
    void CreateNewEntityLinkType(
        const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread);
    /// Writes the modified columns; audit 102.
    void UpdateEntityLinkType(
        const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread);
    /// Sets only the deleted flag (other unsaved changes stay unwritten); the row stays in the cache,
    /// marked; audit 103.
    void DeleteEntityLinkType(
        const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread);
    /// The cached type of the id deleted as above while its holder keeps the table locked; an unknown id
    /// does nothing.
    static void DeleteEntityLinkType(TDBC_Factory *ADBC_Factory, const ISQL_FrameWorkSessionMutexPtr &ASessionMutex,
        void *ABroadcaster, TStdPooledThread *AThread, qint64 AEntityLinkTypeID);

private:
    const TDBC_OrgEntityLinkTypes &Types() const;
    void WriteAndAudit(TDBC_TransactionType ATransactionType, quint16 AUserActionType,
        const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread);
};

} // namespace bcv
