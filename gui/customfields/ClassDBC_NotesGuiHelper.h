// The queries of the note screens: the live-note counts beside ID filter views and the rows of a
// notes grid, narrowed by the grid's filter views; and the screen tips of a note's association icons.
#pragma once

#include "datacache/DBC_MonitorTypes.h"
#include "gui/ClassScreenTipRepositoryDataModule.h"
#include "gui/inputs/ClassVDC_NoteEntityType.h"

namespace bcv {

class TDBC_Notes;
class TBarMenuFilterView_ID;

/// The count of live notes whose column holds the view's record, to the consumer on the controller's
/// worker. A null view counts every live note.
void SendNotesCountForCustomer(
    TDBC_Notes *ANotes, const TBarMenuFilterView_ID *AView, const TDBC_ValueConsumer &AConsumer);
void SendNotesCountForInvoice(
    TDBC_Notes *ANotes, const TBarMenuFilterView_ID *AView, const TDBC_ValueConsumer &AConsumer);
void SendNotesCountForPayment(
    TDBC_Notes *ANotes, const TBarMenuFilterView_ID *AView, const TDBC_ValueConsumer &AConsumer);
void SendNotesCountForDeposit(
    TDBC_Notes *ANotes, const TBarMenuFilterView_ID *AView, const TDBC_ValueConsumer &AConsumer);
void SendNotesCountForTask(TDBC_Notes *ANotes, const TBarMenuFilterView_ID *AView, const TDBC_ValueConsumer &AConsumer);
void SendNotesCountForProject(
    TDBC_Notes *ANotes, const TBarMenuFilterView_ID *AView, const TDBC_ValueConsumer &AConsumer);

/// The notes grid's query: the controller's select list (with the rich text when AWithRtf) and the
/// conditions of the deleted-status and ID filters; null filters add nothing. The note-kind filter is
/// carried along for the grid and adds no condition.
TSQL_SelectQueryBuilder NotesFrameQuery(const TBarMenuFilterView_DeletedNonDeletedStatus *ADeletedStatusFilter,
    const TBarMenuFilterView_NoteID *ANoteIDFilter, const TBarMenuFilterView_ID *ACustomerIDFilter,
    const TBarMenuFilterView_ID *AProjectIDFilter, const TBarMenuFilterView_ID *ATaskIDFilter,
    const TBarMenuFilterView_ID *APaymentIDFilter, const TBarMenuFilterView_ID *AInvoiceIDFilter,
    const TBarMenuFilterView_ID *ADepositIDFilter, const TBarMenuFilterView_ID *ADocumentIDFilter, bool AWithRtf);

/// Loads the rows of NotesFrameQuery into the listener as a loader, in a new note row of the controller.
void SendToListener_NotesFrame(TDBC_Notes *ANotes,
    const TBarMenuFilterView_DeletedNonDeletedStatus *ADeletedStatusFilter,
    const TBarMenuFilterView_NoteEntityType *ANoteEntityTypeFilter, const TDBC_MonitorListener &AListener,
    const TBarMenuFilterView_NoteID *ANoteIDFilter, const TBarMenuFilterView_ID *ACustomerIDFilter,
    const TBarMenuFilterView_ID *AProjectIDFilter, const TBarMenuFilterView_ID *ATaskIDFilter,
    const TBarMenuFilterView_ID *APaymentIDFilter, const TBarMenuFilterView_ID *AInvoiceIDFilter,
    const TBarMenuFilterView_ID *ADepositIDFilter, const TBarMenuFilterView_ID *ADocumentIDFilter, bool AWithRtf);

/// One tip per association mask (0..63: client 1, project 2, task 4, payment 8, invoice 16, deposit 32):
/// the linked kinds' small toolbar images, blank image 365 for the others, and "This note is associated
/// with " the kinds (project before client, joined with " and "); no text for mask 0.
class TdmNotes : public TScreenTipRepositoryDataModule
{
    Q_OBJECT

public:
    TdmNotes();
    bool ShowDescriptions() const override { return false; }
};

} // namespace bcv
