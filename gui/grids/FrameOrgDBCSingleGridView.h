// A checked grid frame listing one entity type of the organisation data, kept in step with the
// change log by a listener of its own: inserts, updates and deletes change its rows, and a load it
// starts as broadcaster fills it.
#pragma once

#include "gui/grids/FrameCheckedGridView.h"
#include "sql/rows/ClassDBC_MonitorDeclarations.h"

namespace bcv {

class TDBC_Factory;

/// Main thread. The factory (the open connection's; none: no subscription) is borrowed and must
/// outlive the frame. The descendant adds its columns (the ID column first, set as the ID column)
/// and calls SetInitialized last; until then every transaction is ignored. The frame unsubscribes
/// before the grid goes.
class TfraOrgDBCSingleGridView : public TfraCheckedGridViewFrame
{
    Q_OBJECT

public:
    /// Raises "Value greater than 127 is not supported in T128BitMask.Include" for an entity type
    /// above 127.
    TfraOrgDBCSingleGridView(QWidget *AOwner, TDBC_Factory *ADBC_Factory, TDBC_EntityType AEntityType);
    ~TfraOrgDBCSingleGridView() override;

    void SetInitialized(bool AValue) { FInitialized = AValue; }
    TDBC_EntityType EntityType() const { return FEntityType; }

    /// The checked frame's update, then the row's identity (0 for Null or none) into the ID cell,
    /// whatever columns were named.
    void UpdateRecord(int ARecordIndex, const IGridViewColumnRow &ASQL_Fields, const QStringList &AColumnNames,
        bool AUseBeginEndUpdate) override;
    /// The change listener: the frame's entity type only; loads only when this frame broadcast them.
    void HandleOrgTransaction(const TDBC_MonitorTransaction &ATransaction);

private:
    TDBC_Factory *FDBC_Factory;
    bool FInitialized = false;
    TDBC_EntityType FEntityType;
};

} // namespace bcv
