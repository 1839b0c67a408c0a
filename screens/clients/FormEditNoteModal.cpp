/*
 * Runs the note editor as a dialog and hands the result back in memory. Creating and editing share
 * RunModal, which takes one callback to fill the form's own record and another to collect it after
 * OK. The caller's data is touched only in that second callback, so every other way out leaves it
 * as it was.
 */
#include "screens/clients/FormEditNoteModal.h"

#include "gui/VdcMainForm.h"
#include "security/PermissionFacts.h"

namespace bcv {

TfrmEditNoteModal::TfrmEditNoteModal(const TNoteScreensContext &AContext, QWidget *AParent)
    : TfrmEditNote(AContext, AParent)
{
    setObjectName(QStringLiteral("frmEditNoteModal"));
    SetFormModal(true);
    SetStatusBarVisible(true);
}

namespace {

/// Runs a modal editor whose record ADefaults fills; AOnOk runs with the form before it is freed.
bool RunModal(const QString &APromptText, const std::function<void(TDBC_NoteRecord &)> &ADefaults,
    const std::function<void(TDBC_NoteRecord &)> &AOnOk)
{
    const TNoteScreensContext context = NoteScreensContext();
    if (!context.Factory)
        throw Exception(QStringLiteral("Notes cannot be opened before a database is connected."));
    // The form lives on the stack and owns the record, so a callback must copy what it wants to
    // keep.
    TfrmEditNoteModal form(context, TVdcMainForm::MainForm());
    // Save And Close is the only way to finish.
    form.HideSave();
    form.HideSaveAndNew();
    TfrmEditNoteModal *target = &form;
    // Registered before InitializeForm and Reload, so the setter is in place when the record is
    // loaded. ADefaults may hold references to the caller's variables, because ShowModal returns
    // before they go out of scope.
    form.AddDefaultEntityValueSetter([target, ADefaults] { ADefaults(*target->NoteRecord()); });
    if (!APromptText.isEmpty())
        form.SetInfoPanelGreetingText(APromptText);
    form.InitializeForm();
    form.Reload();
    // A new record saved counts as OK to the base even without edits; unchanged is a cancel here.
    if (form.ShowModal() != mrOk || !form.SavedWithChanges())
        return false;
    AOnOk(*form.NoteRecord());
    return true;
}

} // namespace

std::unique_ptr<TDBC_NoteRecord> ShowFormCreateNoteModal(TDBC_NoteRecord::TNoteEntityType ANoteEntityType,
    const QString &APromptText, qint64 ACustomerID, qint64 ATaskID, qint64 ATaskTemplateID, qint64 AProjectID,
    qint64 AProjectTemplateID, qint64 APaymentID, qint64 AInvoiceID, qint64 ADepositID, qint64 ADocumentID)
{
    const auto facts = GetPermissionFacts();
    // Without permission facts the note gets owner 0.
    const qint64 owner = facts ? facts->GetCurrentUserID() : 0;
    std::unique_ptr<TDBC_NoteRecord> result;
    RunModal(
        APromptText,
        [&](TDBC_NoteRecord &ANote) {
            ANote.SetEntityType(ANoteEntityType);
            SetNoteLinks(ANote,
                {ACustomerID, ATaskID, ATaskTemplateID, AProjectID, AProjectTemplateID, APaymentID, AInvoiceID,
                    ADepositID, ADocumentID});
            ANote.SetOwnerID(owner);
            ANote.UpdateTimestamps();
        },
        [&](TDBC_NoteRecord &ANote) { result.reset(static_cast<TDBC_NoteRecord *>(ANote.GetCopy().release())); });
    // Still null unless RunModal reached the second callback, which passes ownership of the copy
    // to this pointer.
    return result;
}

bool ShowFormEditNoteModal(TDBC_NoteRecord &ANote)
{
    // The form edits a copy of ANote, so a cancelled or unchanged edit needs no undo.
    return RunModal(
        QString(), [&](TDBC_NoteRecord &AFormNote) { AFormNote.CopyFrom(ANote); },
        [&](TDBC_NoteRecord &AFormNote) {
            ANote.CopyFrom(AFormNote);
            ANote.UpdateTimestamps();
        });
}

void RegisterEditNoteModalBehavior()
{
    TVdcMainForm::RegisterStandardFormBehavior<TfrmEditNoteModal>(
        [](QWidget *AForm) { TVdcMainForm::SetStandardFormSize(AForm); });
}

} // namespace bcv
