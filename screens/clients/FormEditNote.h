// The note editor: one note's rich text with the records it is related to, created, edited, viewed or
// deleted; the show routines of the non-modal window, and what the windows need of the program.
#pragma once

#include "gui/grids/FormBarManagerInputBase.h"
#include "records/notes/ClassDBC_NoteRecord.h"
#include "sql/session/SessionServices.h"

#include <array>
#include <functional>
#include <memory>

namespace bcv {

class TBarMenuFilterManager;
class TBarMenuFilterView_NoteID;
class TDBC_Factory;
class TfraRichTextEditor;
class TRichViewFrameView;

/// What the note windows need of the program: the logged-in workstation and the session guard of the
/// writes. Main thread.
struct TNoteScreensContext {
    TDBC_Factory *Factory = nullptr;
    std::function<ISQL_FrameWorkSessionMutexPtr()> SessionMutex;
};
/// A context of the caller's (tests, another program); empty goes back to the default.
void InstallNoteScreens(const TNoteScreensContext &AContext);
/// The installed context, else the main window's connected workstation and session (no factory while
/// disconnected).
TNoteScreensContext NoteScreensContext();

/// The editors the Related commands open, by record id; filled by the subsystems that own them. A
/// command whose hook is empty stays disabled. Main thread.
struct TNoteRelatedHooks {
    std::function<void(qint64 AID)> EditClient;
    std::function<void(qint64 AID)> EditTask;
    std::function<void(qint64 AID)> EditProject;
    std::function<void(qint64 AID)> EditInvoice;
    std::function<void(qint64 AID)> EditPayment;
    std::function<void(qint64 AID)> EditDeposit;
    /// Who may see the note: its description (part of a sentence, deleted state shown) and owner.
    std::function<void(const QString &ADescription, qint64 AOwnerID)> ViewPermissions;
};
TNoteRelatedHooks &NoteRelatedHooks();

/// The nine links of a note in the order of the show routines: client, task, task template, project,
/// project template, payment, invoice, deposit, document (0: none).
using TNoteLinks = std::array<qint64, 9>;
/// Writes the links (0 as Null), each marked modified.
void SetNoteLinks(TDBC_NoteRecord &ANote, const TNoteLinks &ALinks);

/// "Edit " (or "View ") and the description, cut to its first 40 characters and "..." when it is longer
/// than 43.
QString NoteEditorCaption(bool AView, const QString &ADescription);

/// Main thread. Created with the context, then the note id goes into the hidden id filter
/// (NoteIDFilter; 0 for a new note), then InitializeForm and Load. Writes with the form as the
/// broadcaster; a modal form writes nothing and leaves the record to its caller.
class TfrmEditNote : public TfrmBarManagerInputBase
{
    Q_OBJECT
public:
    explicit TfrmEditNote(const TNoteScreensContext &AContext, QWidget *AParent = nullptr);
    ~TfrmEditNote() override;

    void SetActiveControl() override;
    bool Save() override;
    /// "Please enter the note text." for an empty text.
    void Validate(TFocusHandler &AFocusHandler, QString &AMessage) override;
    void FormLoaded(bool AFirstLoad) override;

    bool IsFormModal() const { return FIsFormModal; }
    /// Whether the last successful Save took edits (a modal form ends with OK only then).
    bool SavedWithChanges() const { return FSavedWithChanges; }
    void SetFormModal(bool AModal) { FIsFormModal = AModal; }
    TDBC_NoteRecord *NoteRecord() const { return FNoteRecord.get(); }
    TBarMenuFilterView_NoteID *NoteIDFilter() const { return f_NoteID; }
    TfraRichTextEditor *NoteEditor() const { return fraNote; }
    TRichViewFrameView *NoteView() const { return v_fraNote; }
    TVdcActionView *DeleteNoteAction() const { return a_DeleteNote; }
    TVdcActionView *ViewPermissionsAction() const { return a_ViewPermissions; }
    TVdcActionView *EditCustomerAction() const { return a_EditCustomer; }
    TVdcActionView *EditTaskAction() const { return a_EditTask; }
    TVdcActionView *EditProjectAction() const { return a_EditProject; }
    TVdcActionView *EditInvoiceAction() const { return a_EditInvoice; }
    TVdcActionView *EditPaymentAction() const { return a_EditPayment; }
    TVdcActionView *EditDepositAction() const { return a_EditDeposit; }

private:
    ISQL_FrameWorkSessionMutexPtr Session() const;
    void DeleteNote();
    void BuildRelatedSentence(TInfoPanel *AInfoPanel);
    /// The values a note made next in this window (Save And New) takes from the loaded one.
    void RememberLinksForNextNote();

    TNoteScreensContext FContext;
    bool FIsFormModal = false;
    std::unique_ptr<TDBC_NoteRecord> FNoteRecord;
    std::unique_ptr<TBarMenuFilterManager> FBarFilterManager;
    TBarMenuFilterView_NoteID *f_NoteID = nullptr;
    TfraRichTextEditor *fraNote = nullptr;
    TRichViewFrameView *v_fraNote = nullptr;
    TVdcActionView *a_DeleteNote = nullptr;
    TVdcActionView *a_ViewPermissions = nullptr;
    TVdcActionView *a_EditCustomer = nullptr;
    TVdcActionView *a_EditTask = nullptr;
    TVdcActionView *a_EditProject = nullptr;
    TVdcActionView *a_EditInvoice = nullptr;
    TVdcActionView *a_EditPayment = nullptr;
    TVdcActionView *a_EditDeposit = nullptr;
    bool FActiveControlSet = false;
    bool FSavedWithChanges = false;
    bool FNextNoteSetterAdded = false;
    TDBC_NoteRecord::TNoteEntityType FNextEntityType = TDBC_NoteRecord::netUnknown;
    TNoteLinks FNextLinks = {};
};

/// Opens the note in a non-modal child window of the main window (of its own without one).
void ShowFormEditNote(qint64 ANoteID);
/// Opens the editor for a new note of the kind with the links (0: none).
void ShowFormCreateNote(TDBC_NoteRecord::TNoteEntityType ANoteEntityType, qint64 ACustomerID, qint64 ATaskID,
    qint64 ATaskTemplateID, qint64 AProjectID, qint64 AProjectTemplateID, qint64 APaymentID, qint64 AInvoiceID,
    qint64 ADepositID, qint64 ADocumentID);

} // namespace bcv
