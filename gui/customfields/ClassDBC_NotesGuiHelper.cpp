/*
 * Builds the count and grid queries over notes and hands them to the notes controller, which
 * delivers the results to the caller's consumer or listener. The count functions differ just in
 * the column they pass to one shared helper. The grid loader sends what NotesFrameQuery assembles,
 * so a condition added there reaches the grid without further changes. Apart from the queries, the
 * TdmNotes constructor composes a screen tip for each combination of linked kinds, and the order
 * of the association table fixes which bit stands for which kind.
 */
#include "gui/customfields/ClassDBC_NotesGuiHelper.h"

#include "gui/UnitDataModule.h"
#include "gui/grids/ClassBarMenuFilterViewCounterHelpers.h"
#include "records/notes/ClassDBC_Notes.h"

namespace bcv {

namespace {

// The callers pass the column in brackets but without a table name, unlike the table-qualified
// names in NotesFrameQuery.
void SendNotesCount(
    TDBC_Notes *ANotes, const TBarMenuFilterView_ID *AView, const QString &AColumn, const TDBC_ValueConsumer &AConsumer)
{
    ANotes->SendToConsumer(AConsumer, RecordCountQuery(TRecordCount::Notes, AView, AColumn), {});
}

constexpr int kBlankImage = 365;

/// Client first: SetScreenTipStatePart puts each kind's text in front of the ones before it.
struct TNoteAssociation {
    const char *Text;
    int ImageIndex;
};
// A row's index is its bit in the association mask: client is bit 0 (1), task bit 2 (4), deposit
// bit 5 (32). Moving or inserting a row changes the meaning of existing masks, so a new kind
// belongs at the end.
const TNoteAssociation kAssociations[] = {
    {"a client", 25},
    {"a project", 212},
    {"a task", 193},
    {"a payment", 248},
    {"an invoice", 180},
    {"a deposit", 479},
};

} // namespace

void SendNotesCountForCustomer(
    TDBC_Notes *ANotes, const TBarMenuFilterView_ID *AView, const TDBC_ValueConsumer &AConsumer)
{
    SendNotesCount(ANotes, AView, QStringLiteral("[CUSTOMER_ID]"), AConsumer);
}

void SendNotesCountForInvoice(
    TDBC_Notes *ANotes, const TBarMenuFilterView_ID *AView, const TDBC_ValueConsumer &AConsumer)
{
    SendNotesCount(ANotes, AView, QStringLiteral("[INVOICE_ID]"), AConsumer);
}

void SendNotesCountForPayment(
    TDBC_Notes *ANotes, const TBarMenuFilterView_ID *AView, const TDBC_ValueConsumer &AConsumer)
{
    SendNotesCount(ANotes, AView, QStringLiteral("[PAYMENT_ID]"), AConsumer);
}

void SendNotesCountForDeposit(
    TDBC_Notes *ANotes, const TBarMenuFilterView_ID *AView, const TDBC_ValueConsumer &AConsumer)
{
    SendNotesCount(ANotes, AView, QStringLiteral("[DEPOSIT_ID]"), AConsumer);
}

void SendNotesCountForTask(TDBC_Notes *ANotes, const TBarMenuFilterView_ID *AView, const TDBC_ValueConsumer &AConsumer)
{
    SendNotesCount(ANotes, AView, QStringLiteral("[TASK_ID]"), AConsumer);
}

// A note's project is held in TICKET_ID; the project filter of NotesFrameQuery uses the same
// column.
void SendNotesCountForProject(
    TDBC_Notes *ANotes, const TBarMenuFilterView_ID *AView, const TDBC_ValueConsumer &AConsumer)
{
    SendNotesCount(ANotes, AView, QStringLiteral("[TICKET_ID]"), AConsumer);
}

TSQL_SelectQueryBuilder NotesFrameQuery(const TBarMenuFilterView_DeletedNonDeletedStatus *ADeletedStatusFilter,
    const TBarMenuFilterView_NoteID *ANoteIDFilter, const TBarMenuFilterView_ID *ACustomerIDFilter,
    const TBarMenuFilterView_ID *AProjectIDFilter, const TBarMenuFilterView_ID *ATaskIDFilter,
    const TBarMenuFilterView_ID *APaymentIDFilter, const TBarMenuFilterView_ID *AInvoiceIDFilter,
    const TBarMenuFilterView_ID *ADepositIDFilter, const TBarMenuFilterView_ID *ADocumentIDFilter, bool AWithRtf)
{
    TSQL_SelectQueryBuilder builder = TDBC_Notes::InitNotesQuery(AWithRtf);
    if (ADeletedStatusFilter)
        ADeletedStatusFilter->AddWhereCondition(builder, QStringLiteral("[TT_NOTES].[NOTE_DELETED]"));
    // The note filter converts to the ID filter base, so one loop can serve all these columns. A
    // new ID filter needs just a row here.
    const std::pair<const TBarMenuFilterView_ID *, const char *> idFilters[] = {
        {ANoteIDFilter, "[TT_NOTES].[NOTE_ID]"},
        {ACustomerIDFilter, "[TT_NOTES].[CUSTOMER_ID]"},
        {AProjectIDFilter, "[TT_NOTES].[TICKET_ID]"},
        {ATaskIDFilter, "[TT_NOTES].[TASK_ID]"},
        {APaymentIDFilter, "[TT_NOTES].[PAYMENT_ID]"},
        {AInvoiceIDFilter, "[TT_NOTES].[INVOICE_ID]"},
        {ADepositIDFilter, "[TT_NOTES].[DEPOSIT_ID]"},
        {ADocumentIDFilter, "[TT_NOTES].[DOC_ID]"},
    };
    for (const auto &[filter, column] : idFilters)
        if (filter)
            filter->AddWhereCondition(builder, QLatin1String(column));
    return builder;
}

void SendToListener_NotesFrame(TDBC_Notes *ANotes,
    const TBarMenuFilterView_DeletedNonDeletedStatus *ADeletedStatusFilter,
    const TBarMenuFilterView_NoteEntityType * /*ANoteEntityTypeFilter*/, const TDBC_MonitorListener &AListener,
    const TBarMenuFilterView_NoteID *ANoteIDFilter, const TBarMenuFilterView_ID *ACustomerIDFilter,
    const TBarMenuFilterView_ID *AProjectIDFilter, const TBarMenuFilterView_ID *ATaskIDFilter,
    const TBarMenuFilterView_ID *APaymentIDFilter, const TBarMenuFilterView_ID *AInvoiceIDFilter,
    const TBarMenuFilterView_ID *ADepositIDFilter, const TBarMenuFilterView_ID *ADocumentIDFilter, bool AWithRtf)
{
    ANotes->SendToListener(AListener,
        NotesFrameQuery(ADeletedStatusFilter, ANoteIDFilter, ACustomerIDFilter, AProjectIDFilter, ATaskIDFilter,
            APaymentIDFilter, AInvoiceIDFilter, ADepositIDFilter, ADocumentIDFilter, AWithRtf),
        ANotes->CreateDatabaseRecord(), true, {});
}

TdmNotes::TdmNotes()
{
    const TImageList &images = RegisterDataModule()->ilToolbarsSmall;
    // With six kinds this is 5, the highest bit tested; six entries of 2 (linked or not) give 2^6
    // = 64 combinations, masks 0 to 63.
    constexpr int lastState = int(std::size(kAssociations)) - 1;
    BuildStateCombinationScreenTips(
        images, kBlankImage,
        [](int ACombination, QVector<int> &AImageIndexes, QString &AText, int ALastStateIndex) {
            // Mask 5 has bits 0 and 2 set: the client's text goes in first, then the task's in
            // front of it, giving "a task and a client".
            for (int state = 0; state <= ALastStateIndex; ++state)
                if (ACombination & (1 << state))
                    SetScreenTipStatePart(state, AImageIndexes, kAssociations[state].ImageIndex, AText,
                        QLatin1String(kAssociations[state].Text), QStringLiteral(" and "));
            // The lead-in is added after the loop because each kind is put in front of the text so
            // far. Mask 0 leaves the text empty and gets no lead-in.
            if (!AText.isEmpty())
                AText.prepend(QStringLiteral("This note is associated with "));
        },
        lastState, QVector<int>(lastState + 1, 2));
}

} // namespace bcv
