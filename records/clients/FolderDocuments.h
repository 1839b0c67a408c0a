// What the document-folder writes need of the documents controller: the documents filed in a set of
// folders, and their soft delete or undelete with audit records.
#pragma once

#include "sql/session/SessionServices.h"

#include <memory>

namespace bcv {

class TDBC_Factory;
class TStdPooledThread;
class TStdUniqueIdList;

/// Implemented by the factory's documents controller (TDBC_Documents). Any thread; both run their
/// statements on the calling thread and raise what they raise.
class IFolderDocuments
{
public:
    virtual ~IFolderDocuments() = default;
    /// The ids of the documents (deleted ones included) filed in any of the folders; the caller owns it.
    virtual std::unique_ptr<TStdUniqueIdList> GetDocumentIDsForFolders(const TStdUniqueIdList &AFolderIDs) = 0;
    /// Sets the deleted flag of each document to AMakeDeleted, each announced and audited.
    virtual void DeleteDocuments(const TStdUniqueIdList &ADocumentIDs, bool AMakeDeleted,
        const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread)
        = 0;
};

/// The factory's controller that implements IFolderDocuments (borrowed). Raises "Failed to locate DBC
/// controller: TDBC_Documents" when there is none.
IFolderDocuments &GetFolderDocuments(TDBC_Factory &ADBC_Factory);

} // namespace bcv
