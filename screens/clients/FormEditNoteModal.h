// The note editor run modally: nothing is written, the caller receives the note.
#pragma once

#include "screens/clients/FormEditNote.h"

namespace bcv {

/// The note editor with the modal flag set and the status bar shown. Main thread.
class TfrmEditNoteModal : public TfrmEditNote
{
    Q_OBJECT
public:
    explicit TfrmEditNoteModal(const TNoteScreensContext &AContext, QWidget *AParent = nullptr);
};

/// Asks for a new note of the kind with the links (0: none) and the current user as owner; APromptText,
/// when not empty, greets in the information panel. On OK a copy of the note (no id, not written) for
/// the caller; otherwise null.
std::unique_ptr<TDBC_NoteRecord> ShowFormCreateNoteModal(TDBC_NoteRecord::TNoteEntityType ANoteEntityType,
    const QString &APromptText, qint64 ACustomerID, qint64 ATaskID, qint64 ATaskTemplateID, qint64 AProjectID,
    qint64 AProjectTemplateID, qint64 APaymentID, qint64 AInvoiceID, qint64 ADepositID, qint64 ADocumentID);
/// Edits ANote in the modal editor. On OK with a change the edited note is copied back with fresh time
/// stamps and the answer is true; otherwise ANote is unchanged.
bool ShowFormEditNoteModal(TDBC_NoteRecord &ANote);

/// The standard size of the modal editor. Once, at start-up.
void RegisterEditNoteModalBehavior();

} // namespace bcv
