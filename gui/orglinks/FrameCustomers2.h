// The list of the organisation model's clients (ORG_CLIENTS): status, code, neighbourhood and memo,
// following the change log of the clients.
#pragma once

#include "gui/grids/FrameOrgDBCSingleGridView.h"

namespace bcv {

/// Main thread. The factory is borrowed and must outlive the frame; the rows come from its client cache.
class TfraCustomers2 : public TfraOrgDBCSingleGridView
{
    Q_OBJECT

public:
    TfraCustomers2(QWidget *AOwner, TDBC_Factory *ADBC_Factory);

    /// The base update, then status (the ordinal of the client's TCustomerStatus), code, neighbourhood
    /// and memo (white space compacted), inside one full update when asked.
    void UpdateRecord(int ARecordIndex, const IGridViewColumnRow &ASQL_Fields, const QStringList &AColumnNames,
        bool AUseBeginEndUpdate) override;

    TGridColumn *ColumnCustomerStatus() const { return FColumnCustomerStatus; }
    TGridColumn *ColumnCustomerCode() const { return FColumnCustomerCode; }
    TGridColumn *ColumnCustomerNeighborhood() const { return FColumnCustomerNeighborhood; }
    TGridColumn *ColumnCustomerInfo() const { return FColumnCustomerInfo; }

private:
    TDBC_Factory *FDBC_Factory;
    TGridColumn *FColumnCustomerStatus;
    TGridColumn *FColumnCustomerCode;
    TGridColumn *FColumnCustomerNeighborhood;
    TGridColumn *FColumnCustomerInfo;
};

} // namespace bcv
