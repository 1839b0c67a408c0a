/*
 * Applies change-log transactions to counts held in memory and passes the new number to the
 * caption builder. HandleDBCMT filters by enabled flag, entity type and transaction type before it
 * adjusts by one. When one step cannot give the right number it calls RunCounter, and the single
 * counter takes the launcher's result through BuildCaption. That counter clears its entity id
 * before a recount, so with a field name set no record matches until the id is set again.
 */
#include "gui/grids/ClassCounterDBCMT.h"

#include "sql/rows/ClassSQL_Record.h"

namespace bcv {

TCounterDBCMT::TCounterDBCMT(TDBC_EntityType AEntityType, const QString &AFieldName, bool AIgnoreUpdates)
    : FEntityType(AEntityType), FFieldName(AFieldName), FIgnoreUpdates(AIgnoreUpdates)
{ }

TCounterDBCMT::TCounterDBCMT(TDBC_EntityType AEntityType) : TCounterDBCMT(AEntityType, QString(), true) { }

void TCounterDBCMT::EnableDBCMT(bool AValue)
{
    if (FEnableDBCMT != AValue)
        FEnableDBCMT = AValue;
}

void TCounterDBCMT::BuildCaption(const Variant &AValue)
{
    if (!FCaptionBuilder)
        return;
    FCounterValue = AValue.IsNull() ? 0 : AValue.ToInt32();
    FCaptionBuilder(FCounterValue);
}

bool TCounterDBCMT::IsCountedRecord(const TSQL_Fields &ARecord) const
{
    if (FFieldName.isEmpty())
        return true;
    if (FEntityID == 0)
        return false;
    const qint64 id = ARecord.GetIdOrZeroByName(FFieldName);
    return id != 0 && id == FEntityID;
}

void TCounterDBCMT::HandleDBCMT(const TDBC_MonitorTransaction &AMt)
{
    if (!FEnableDBCMT || !AMt.DatabaseRecord || AMt.EntityType != FEntityType)
        return;
    const TSQL_Fields &record = *AMt.DatabaseRecord;
    switch (AMt.TransactionType) {
    case ttUpdate:
        if (!FFieldName.isEmpty() && !FIgnoreUpdates) {
            // With the id cleared, IsCountedRecord rejects later inserts and deletes, so none is
            // applied to the outdated number.
            FEntityID = 0;
            RunCounter();
        }
        return;
    case ttInsert:
    case ttDelete:
        break;
    default:
        return;
    }
    if (!IsCountedRecord(record))
        return;
    // Asked before the number changes, so a recount replaces the adjustment; this path builds no
    // caption.
    if (FCounterRestarter && FCounterRestarter(record)) {
        FEntityID = 0;
        RunCounter();
        return;
    }
    if (AMt.TransactionType == ttInsert) {
        ++FCounterValue;
    } else if (--FCounterValue < 0) {
        // A delete at 0 gives -1, which proves the count was out of step; it restarts from 0.
        FCounterValue = 0;
        FEntityID = 0;
        if (!IsCounterIdle())
            RunCounter();
    }
    if (!IsCounterIdle() && FCaptionBuilder)
        FCaptionBuilder(FCounterValue);
}

TIdCounterDBCMT::TIdCounterDBCMT(TDBC_EntityType AEntityType, const QString &AFieldName)
    : FEntityType(AEntityType), FFieldName(AFieldName)
{ }

int TIdCounterDBCMT::CounterValue(qint64 AID) const
{
    // The cast is only for the non-const lookup; the entry is just read.
    const int *value = const_cast<TIdCounterDBCMT *>(this)->FCounterValues.GetValueByKeyOrNIL(AID);
    return value ? *value : -1;
}

void TIdCounterDBCMT::HandleDBCMT(const TDBC_MonitorTransaction &AMt)
{
    if (!FEnableDBCMT || !AMt.DatabaseRecord || AMt.EntityType != FEntityType
        || (AMt.TransactionType != ttInsert && AMt.TransactionType != ttDelete))
        return;
    const qint64 id = AMt.DatabaseRecord->GetIdOrZeroByName(FFieldName);
    int *value = FCounterValues.GetValueByKeyOrNIL(id);
    // An untracked id gets no entry here, so an insert cannot start a count at 1.
    if (!value)
        return;
    if (AMt.TransactionType == ttInsert) {
        ++*value;
    } else if (--*value < 0) {
        *value = 0;
        // The entry is already back at 0, so the launcher never finds -1 in it.
        RunCounter(id);
        // The launcher may have changed the entry; read it afresh.
        value = FCounterValues.GetValueByKeyOrNIL(id);
        if (!value)
            return;
    }
    if (FCaptionBuilder)
        FCaptionBuilder(*value, id);
}

} // namespace bcv
