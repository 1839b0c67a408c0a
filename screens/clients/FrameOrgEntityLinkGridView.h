// The grid frame of the organisation links of one entity (its "master"): the relationship type, the
// validity period and the two entity ids of each live link, kept in step with the link controller.
#pragma once

#include "gui/FrameCheckedGridView.h"
#include "sql/rows/ClassDBC_MonitorDeclarations.h"

#include <memory>
#include <vector>

namespace bcv {

class TDBC_Factory;
class TDBC_OrgLinkBase;
class TDBC_OrgLinkBaseRecord;
class TSQL_Record;
struct TGridColumn;

/// Main thread. The factory and the link controller are borrowed and must outlive the frame. Shows the
/// links that ShowsLink accepts; inserts, updates and deletes of the controller's links from any
/// workstation add, rewrite or remove their rows. The frame unsubscribes before the grid goes.
class TfraOrgEntityLinkGridView : public TfraCheckedGridViewFrame
{
    Q_OBJECT
public:
    TfraOrgEntityLinkGridView(QWidget *AOwner, TDBC_Factory *ADBC_Factory);
    ~TfraOrgEntityLinkGridView() override;

    /// The controller whose links the frame shows; subscribes to its entity type.
    void SetLinkInfo(TDBC_OrgLinkBase *ALinks);
    TDBC_OrgLinkBase *LinkInfo() const { return FLinks; }
    /// The entity whose links are shown (0: not set).
    void SetMasterID(qint64 AMasterID) { FMasterID = AMasterID; }
    qint64 MasterID() const { return FMasterID; }
    TDBC_Factory *Factory() const { return FDBC_Factory; }

    /// Fills the link columns of the row from a link row (no column manager: the frame writes them).
    void UpdateRecord(int ARecordIndex, const IGridViewColumnRow &ASQL_Fields, const QStringList &AColumnNames,
        bool AUseBeginEndUpdate) override;
    /// A live link whose first entity is the master.
    virtual bool ShowsLink(const TSQL_Record &ALink) const;
    /// The link id of a record index; 0 for none.
    qint64 LinkIDOf(int ARecordIndex) const;

    TGridColumn *ColumnLinkType() const { return FColumnLinkType; }

protected:
    /// Replaces the rows by the links (copies, taken over) that ShowsLink accepts.
    void LoadLinks(std::vector<std::unique_ptr<TSQL_Record>> ALinks);

private:
    void HandleLinkTransaction(const TDBC_MonitorTransaction &ATransaction);

    TDBC_Factory *FDBC_Factory;
    TDBC_OrgLinkBase *FLinks = nullptr;
    qint64 FMasterID = 0;
    TGridColumn *FColumnLinkType;
    TGridColumn *FColumnSince;
    TGridColumn *FColumnUntil;
    TGridColumn *FColumnMasterID;
    TGridColumn *FColumnSlaveID;
};

} // namespace bcv
