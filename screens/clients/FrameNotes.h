// The notes page of the client, project, task, invoice, payment and deposit editors and of the create
// dialogs: the notes of one record, created, edited and deleted in the note editor; for a record not
// saved yet, notes held in memory and written when the host saves.
#pragma once

#include "gui/grids/FrameCheckedGridView.h"
#include "gui/inputs/ClassVDC_NoteEntityType.h"
#include "screens/clients/FormEditNote.h"

#include <memory>

namespace bcv {

class TBarMenuFilterView_DeletedNonDeletedStatus;
class TBarMenuFilterView_ID;
class TDBC_NoteRecordTable;
class TGridViewColumnDependencyDictionary;
class TGridViewFrameActionManager;
class TGridViewFrameActionView;
class TGridViewFrameDBCMT;
class TInfoPanel;

/// Main thread. Owned by its Qt parent; the context's workstation outlives it. Immediate mode (the
/// default) lists the record's stored notes and follows every workstation; deferred mode
/// (SetIsSaveDeferred) keeps new notes in DeferredNoteTable with negative ids until Save.
class TfraNotes : public TfraCheckedGridViewFrame
{
    Q_OBJECT
public:
    using TNoteEntityType = TDBC_NoteRecord::TNoteEntityType;

    explicit TfraNotes(const TNoteScreensContext &AContext, QWidget *AOwner = nullptr);
    ~TfraNotes() override;

    bool IsSaveDeferred() const { return FIsSaveDeferred; }
    /// Hosts call it before the first load.
    void SetIsSaveDeferred(bool AValue);
    TDBC_NoteRecordTable *DeferredNoteTable() const { return FDeferredNoteTable.get(); }
    /// Hands the held notes to a host that posts them itself; the frame starts a new empty table.
    std::unique_ptr<TDBC_NoteRecordTable> TakeDeferredNoteTable();

    /// Must be set before the first load in immediate mode.
    void SetFilterValue_NoteEntityType(TNoteEntityType AValue, TBarMenuFilterView::TFireChangedEvent AFireChangedEvent);
    /// The client, project and task setters also rewrite the held notes and their rows (deferred mode).
    void SetFilterValue_CustomerID(qint64 AValue, TBarMenuFilterView::TFireChangedEvent AFireChangedEvent);
    void SetFilterValue_ProjectID(qint64 AValue, TBarMenuFilterView::TFireChangedEvent AFireChangedEvent);
    void SetFilterValue_TaskID(qint64 AValue, TBarMenuFilterView::TFireChangedEvent AFireChangedEvent);
    void SetFilterValue_InvoiceID(qint64 AValue, TBarMenuFilterView::TFireChangedEvent AFireChangedEvent);
    void SetFilterValue_PaymentID(qint64 AValue, TBarMenuFilterView::TFireChangedEvent AFireChangedEvent);
    void SetFilterValue_DepositID(qint64 AValue, TBarMenuFilterView::TFireChangedEvent AFireChangedEvent);
    void SetFilterValue_DocumentID(qint64 AValue, TBarMenuFilterView::TFireChangedEvent AFireChangedEvent);
    void SetFilterValue_ProjectTemplateID(qint64 AValue, TBarMenuFilterView::TFireChangedEvent AFireChangedEvent);
    void SetFilterValue_TaskTemplateID(qint64 AValue, TBarMenuFilterView::TFireChangedEvent AFireChangedEvent);
    /// A view the host owns (and sets) instead of the frame's own.
    void SetFilter_NoteEntityType(TBarMenuFilterView_NoteEntityType *AValue);
    void SetFilter_CustomerID(TBarMenuFilterView_ID *AValue);
    void SetFilter_ProjectID(TBarMenuFilterView_ID *AValue);
    void SetFilter_TaskID(TBarMenuFilterView_ID *AValue);
    void SetFilter_InvoiceID(TBarMenuFilterView_ID *AValue);
    void SetFilter_PaymentID(TBarMenuFilterView_ID *AValue);
    void SetFilter_DepositID(TBarMenuFilterView_ID *AValue);
    void SetFilter_DocumentID(TBarMenuFilterView_ID *AValue);
    void SetFilter_ProjectTemplateID(TBarMenuFilterView_ID *AValue);
    void SetFilter_TaskTemplateID(TBarMenuFilterView_ID *AValue);

    /// Writes the held notes with the frame's current links (after the host has its id) and starts a new
    /// empty table. Nothing to write in immediate mode.
    void Save();
    void Add();
    void Edit();
    void Delete();
    /// The frame's panel in the host's group: "You are viewing all notes for this <kind>".
    void CreateInfoPanel(QWidget *AForm, QFrame *AInfoPanelLayoutGroup);

    bool SetDefaultGridColumns(bool AReset) override;

    TGridViewFrameActionManager &GridActionManager() const { return *FActionManager; }
    TVdcActionView *CreateActionView() const { return a_Create; }
    TGridViewFrameActionView *EditActionView() const { return a_Edit; }
    TGridViewFrameActionView *DeleteActionView() const { return a_Delete; }
    TGridColumn *ColumnID() const { return FPGVCColumnID; }

private:
    TNoteEntityType EntityType() const;
    qint64 Link(TBarMenuFilterView_ID *AView) const { return AView ? AView->GetFilterValue() : 0; }
    TBarMenuFilterView_ID *&AddIDFilter(TBarMenuFilterView_ID *&AView);
    void SetLinkFilterValue(TBarMenuFilterView_ID *&AView, qint64 AValue,
        TBarMenuFilterView::TFireChangedEvent AFireChangedEvent, const QString &AFieldName, TGridColumn *AColumn);
    void UpdateAssociatedEntities(const QString &AFieldName, TGridColumn *AColumn, qint64 AID);
    void DoReload();
    void CreateNote();
    void EditNote(int ARecordIndex);
    void DeleteNotes(const QList<qint64> &AIDs);
    void InsertDeferredRow(const TDBC_NoteRecord &ANote);
    void HandleUserChange(const TDBC_MonitorTransaction &AMt);
    void UpdateControls();
    qint64 RowOwner(int ARecordIndex) const;

    TNoteScreensContext FContext;
    bool FIsSaveDeferred = false;
    std::unique_ptr<TDBC_NoteRecordTable> FDeferredNoteTable;
    std::unique_ptr<TGridViewColumnDependencyDictionary> FDependencies;
    std::unique_ptr<TGridViewFrameDBCMT> FReloadDBCMT;
    std::unique_ptr<TGridViewFrameDBCMT> FNoteDBCMT;
    std::unique_ptr<TGridViewFrameActionManager> FActionManager;
    std::unique_ptr<TInfoPanel> FOwnInfoPanel;
    QStringList FNoteColumnNames;

    TGridColumn *FPGVCColumnID = nullptr;
    TGridColumn *FPGVCColumnAssociatedEntities = nullptr;
    TGridColumn *FPGVCColumnOwnerID = nullptr;
    TGridColumn *FPGVCColumnOwnerName = nullptr;
    TGridColumn *FPGVCColumnCustomerID = nullptr;
    TGridColumn *FPGVCColumnProjectID = nullptr;
    TGridColumn *FPGVCColumnTaskID = nullptr;
    TGridColumn *FPGVCColumnPaymentID = nullptr;
    TGridColumn *FPGVCColumnInvoiceID = nullptr;
    TGridColumn *FPGVCColumnDepositID = nullptr;
    TGridColumn *FPGVCColumnTimestampCreated = nullptr;
    TGridColumn *FPGVCColumnTextPlain = nullptr;
    TGridColumn *FPGVCColumnTextRich = nullptr;

    TBarMenuFilterView_DeletedNonDeletedStatus *f_DeletedStatus = nullptr;
    TBarMenuFilterView_NoteEntityType *f_NoteEntityType = nullptr;
    TBarMenuFilterView_ID *f_CustomerID = nullptr;
    TBarMenuFilterView_ID *f_ProjectID = nullptr;
    TBarMenuFilterView_ID *f_TaskID = nullptr;
    TBarMenuFilterView_ID *f_InvoiceID = nullptr;
    TBarMenuFilterView_ID *f_PaymentID = nullptr;
    TBarMenuFilterView_ID *f_DepositID = nullptr;
    TBarMenuFilterView_ID *f_DocumentID = nullptr;
    TBarMenuFilterView_ID *f_ProjectTemplateID = nullptr;
    TBarMenuFilterView_ID *f_TaskTemplateID = nullptr;

    TVdcActionView *a_Create = nullptr;
    TGridViewFrameActionView *a_Edit = nullptr;
    TGridViewFrameActionView *a_Delete = nullptr;
};

} // namespace bcv
