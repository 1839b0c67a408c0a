// The recurrent projects among a set about to be deleted, gathered by recurrence chain, so that the
// screens can ask once whether the chains should stop recurring. In memory only.
#pragma once

#include "foundation/containers/StdRecordDictionary.h"
#include "records/workflow/ClassWF_ProjectRecurrencyType.h"

#include <memory>
#include <vector>

namespace bcv {

/// One chain: its base project, what the first project added said of it, and the chain's projects
/// added, distinct, in first-insertion order. A value owned by its list; one thread at a time.
class TWF_RecurrentProjectsSeqInfo
{
public:
    TWF_RecurrentProjectsSeqInfo(qint64 ABaseProjectID, TWF_ProjectRecurrencyType ARecurrencyType, qint64 ACustomerID,
        qint64 AProjectTemplateID);

    qint64 BaseProjectID() const { return FBaseProjectID; }
    TWF_ProjectRecurrencyType RecurrencyType() const { return FRecurrencyType; }
    qint64 CustomerID() const { return FCustomerID; }
    qint64 ProjectTemplateID() const { return FProjectTemplateID; }
    const TStdUniqueIdList &ProjectIDs() const { return FProjectIDs; }
    void AddProjectID(qint64 AProjectID) { FProjectIDs.TryAdd(AProjectID); }

private:
    qint64 FBaseProjectID;
    TWF_ProjectRecurrencyType FRecurrencyType;
    qint64 FCustomerID;
    qint64 FProjectTemplateID;
    TStdUniqueIdList FProjectIDs;
};

/// The chains in the order they were first met. One thread at a time; not copyable.
class TWF_RecurrentProjectsSeqInfoList
{
public:
    TWF_RecurrentProjectsSeqInfoList() = default;
    TWF_RecurrentProjectsSeqInfoList(const TWF_RecurrentProjectsSeqInfoList &) = delete;
    TWF_RecurrentProjectsSeqInfoList &operator=(const TWF_RecurrentProjectsSeqInfoList &) = delete;

    /// Adds a recurrent project (ids and the recurrency type above 0) to its chain, opening the chain
    /// when it is new; others are ignored. A new chain with a recurrency type outside -1..12 raises
    /// "Invalid project recurrency type value: " and adds nothing.
    void AddProjectInfo(qint64 AProjectID, qint64 AProjectTemplateID, qint64 ABaseProjectID, qint64 ACustomerID,
        qint64 ARecurrencyTypeInt);
    /// The number of projects added over all chains.
    int GetProjectCount() const;
    /// The number of chains.
    int GetSequenceCount() const { return int(FItems.size()); }
    const TWF_RecurrentProjectsSeqInfo &Item(int AIndex) const { return *FItems.at(std::size_t(AIndex)); }
    void Clear() { FItems.clear(); }

private:
    std::vector<std::unique_ptr<TWF_RecurrentProjectsSeqInfo>> FItems;
};

} // namespace bcv
