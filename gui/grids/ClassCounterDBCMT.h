// Counters that follow the change log: one number per entity type (TCounterDBCMT) or one per id
// (TIdCounterDBCMT), adjusted by one for each insert or delete of a counted record and recounted when an
// adjustment would be unsafe.
#pragma once

#include "foundation/containers/Counter.h"
#include "foundation/containers/IdCounter.h"
#include "foundation/core/Variant.h"
#include "sql/rows/ClassDBC_MonitorDeclarations.h"

#include <QString>
#include <functional>

namespace bcv {

class TSQL_Fields;

/// The number of records of one entity type, optionally only those whose FFieldName holds FEntityID.
/// Main thread; ignores the change log until EnableDBCMT(true). Descendants subscribe HandleDBCMT.
class TCounterDBCMT : public TCounter
{
public:
    /// True asks for a full recount instead of an adjustment.
    using TCounterRestarter = std::function<bool(const TSQL_Fields &ARecord)>;

    TCounterDBCMT(TDBC_EntityType AEntityType, const QString &AFieldName, bool AIgnoreUpdates);
    /// Every record of the type counts; updates are ignored.
    explicit TCounterDBCMT(TDBC_EntityType AEntityType);

    virtual void EnableDBCMT(bool AValue);
    bool IsDBCMTEnabled() const { return FEnableDBCMT; }
    void SetCounterRestarter(TCounterRestarter ARestarter) { FCounterRestarter = std::move(ARestarter); }
    /// The launcher's result: stored and shown.
    void BuildCaption(const Variant &AValue);
    void HandleDBCMT(const TDBC_MonitorTransaction &AMt);

    int CounterValue() const { return FCounterValue; }
    qint64 EntityID() const { return FEntityID; }
    void SetEntityID(qint64 AEntityID) { FEntityID = AEntityID; }

protected:
    /// True while the number is not shown; no caption and no recount after a negative delete then.
    virtual bool IsCounterIdle() const { return false; }
    virtual bool IsCountedRecord(const TSQL_Fields &ARecord) const;

    TDBC_EntityType FEntityType;
    qint64 FEntityID = 0;
    QString FFieldName;
    bool FIgnoreUpdates;
    bool FEnableDBCMT = false;
    TCounterRestarter FCounterRestarter;
};

/// One number per id held in FFieldName of the counted records; only ids that have a count are
/// tracked. Main thread; its frame forwards its change-log transactions.
class TIdCounterDBCMT : public TIdCounter
{
public:
    TIdCounterDBCMT(TDBC_EntityType AEntityType, const QString &AFieldName);

    virtual void EnableDBCMT(bool AValue) { FEnableDBCMT = AValue; }
    void HandleDBCMT(const TDBC_MonitorTransaction &AMt);
    /// The id's count; -1 when it is not tracked.
    int CounterValue(qint64 AID) const;

protected:
    TDBC_EntityType FEntityType;
    QString FFieldName;
    bool FEnableDBCMT = false;
};

} // namespace bcv
