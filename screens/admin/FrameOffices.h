// The reusable grid of the offices of TT_COMPANIES with create, edit, duplicate and delete commands;
// rows follow every workstation's changes through the change log.
#pragma once

#include "gui/grids/ClassGridViewColumnManager.h"
#include "gui/grids/FrameCheckedGridView.h"
#include "gui/inputs/ClassVDC_DeletedNonDeletedStatus.h"

#include <memory>

namespace bcv {

class TAction;
class TDBC_Factory;
class TGridViewColumnDependencyDictionary;
class TGridViewFrameActionManager;
class TGridViewFrameDBCMT;
class TInfoPanel;

/// Main thread. Owned by its Qt parent; reads and writes through the administration context's
/// workstation, which must outlive it. Lists the offices that are not deleted unless its status filter
/// asks otherwise.
class TfraOffices : public TfraCheckedGridViewFrame
{
    Q_OBJECT

public:
    static constexpr int kColumnGroup = 12;

    explicit TfraOffices(QWidget *AOwner = nullptr);
    ~TfraOffices() override;

    void SetDescription(const QString &ADescription) { FDescription = ADescription; }
    void SetFilter_DeletedStatus(TBarMenuFilterView_DeletedNonDeletedStatus *AFilter);
    TBarMenuFilterView_DeletedNonDeletedStatus *GetFilter_DeletedStatus() const { return f_DeletedStatus; }
    void SetFilterValue_DeletedStatus(
        TDeletedNonDeletedStatusFilter AValue, TBarMenuFilterView::TFireChangedEvent AFire);
    TDeletedNonDeletedStatusFilter GetFilterValue_DeletedStatus() const;
    /// A panel in the group, bound to the grid (any earlier one is freed).
    void CreateInfoPanel(QWidget *AForm, QFrame *AGroup);
    qint64 RowOfficeID(int ARecordIndex) const;
    bool UpdateAllControls() override;

    TGridViewFrameActionManager &GridActionManager() const { return *FActionManager; }
    TAction *a_GridViewCreate = nullptr;
    TAction *a_GridViewEdit = nullptr;
    TAction *a_GridViewDelete = nullptr;
    TAction *a_DuplicateOffice = nullptr;

private:
    void LoadOffices();
    bool RowIsDeleted(int ARecordIndex) const;

    TDBC_Factory &FDBC_Factory;
    QString FDescription;
    TGridViewColumnManager::PGVCColumn FColumnOfficeID = nullptr;
    TGridViewColumnManager::PGVCColumn FColumnOfficeName = nullptr;
    TGridViewColumnManager::PGVCColumn FColumnOfficeDeleted = nullptr;
    TBarMenuFilterView_DeletedNonDeletedStatus *f_DeletedStatus = nullptr;
    std::unique_ptr<TInfoPanel> FInfoPanel;
    std::unique_ptr<TGridViewFrameActionManager> FActionManager;
    std::unique_ptr<TGridViewColumnDependencyDictionary> FDependencies;
    std::unique_ptr<TGridViewFrameDBCMT> FDBCMT;
};

} // namespace bcv
