// The grid of one entity's organisation links (relationship type, validity period and the two linked
// entities), kept current from the change log of the link table and of both linked entity kinds.
#pragma once

#include "gui/grids/FrameCheckedGridView.h"
#include "sql/rows/ClassDBC_MonitorDeclarations.h"

namespace bcv {

class TDBC_OrgLinkBase;

/// Main thread. The link controller is borrowed and must outlive the frame; the frame unsubscribes from
/// its factory when it goes. A descendant configures the frame, sets the filter ids and marks it
/// initialised; change-log rows are ignored before.
class TfraOrgEntityLinkGridView : public TfraCheckedGridViewFrame
{
    Q_OBJECT

public:
    explicit TfraOrgEntityLinkGridView(QWidget *AOwner = nullptr);
    ~TfraOrgEntityLinkGridView() override;

    /// Stores the controller and subscribes to the link table's entity type and the types of both sides
    /// of its link kind. Raises "Value greater than 127 is not supported in T128BitMask.Include" for a type
    /// above 127.
    void SetLinkInfo(TDBC_OrgLinkBase *AOrgLinkBase);
    TDBC_OrgLinkBase *OrgLinkBase() const { return FOrgLinkBase; }
    /// Non-zero ids restrict the rows to links with that first entity, second entity, or either.
    void SetMasterID(qint64 AValue) { FMasterID = AValue; }
    qint64 MasterID() const { return FMasterID; }
    void SetSlaveID(qint64 AValue) { FSlaveID = AValue; }
    void SetDualID(qint64 AValue) { FDualID = AValue; }
    qint64 DualID() const { return FDualID; }
    bool IsInitialized() const { return FInitialized; }

    /// Whether a link row passes the master, slave and dual filters; a descendant may narrow it.
    virtual bool PassesFilter(const IGridViewColumnRow &ARow) const;
    /// The checked frame's update, then the id, entity, type and validity cells from the link row.
    void UpdateRecord(int ARecordIndex, const IGridViewColumnRow &ASQL_Fields, const QStringList &AColumnNames,
        bool AUseBeginEndUpdate) override;
    /// The change-log listener: link rows of this frame's table only; loads only of its own. An inserted or
    /// updated link that passes the filter is added or rewritten, one that no longer passes is removed.
    void HandleLinkTransaction(const TDBC_MonitorTransaction &ATransaction);

    TGridColumn *ColumnLinkType() const { return FColumnLinkType; }
    TGridColumn *ColumnLinkValidityFromDate() const { return FColumnLinkValidityFromDate; }
    TGridColumn *ColumnLinkValidityToDate() const { return FColumnLinkValidityToDate; }
    TGridColumn *MasterColumnID() const { return FMasterColumnID; }
    TGridColumn *SlaveColumnID() const { return FSlaveColumnID; }

protected:
    /// The values a descendant adds to a row, inside the update of UpdateRecord.
    virtual void UpdateLinkCells(int ARecordIndex, const IGridViewColumnRow &ARow);

    bool FInitialized = false;

private:
    void Unsubscribe();

    TDBC_OrgLinkBase *FOrgLinkBase = nullptr;
    qint64 FMasterID = 0;
    qint64 FSlaveID = 0;
    qint64 FDualID = 0;
    TGridColumn *FColumnLinkType;
    TGridColumn *FColumnLinkValidityFromDate;
    TGridColumn *FColumnLinkValidityToDate;
    TGridColumn *FMasterColumnID;
    TGridColumn *FSlaveColumnID;
};

} // namespace bcv
