/*
 * Ties the rows of TT_NOTES to column positions and the note kinds to names and link columns.
 * CreateDatabaseRecord builds an empty note record and passes the IDX_ members into it by
 * reference, while Clear puts them back to -1; both hold FColumnsLock, as one controller's records
 * share these members. The kind functions read one constant table indexed by ordinal and need no
 * controller.
 */
#include "records/notes/ClassDBC_Notes.h"

#include "datacache/DBC_Factory.h"

#include <array>

namespace bcv {

namespace {

// LinkColumn is the database's name and can differ from the display name: Project links through
// TICKET_ID, Client through CUSTOMER_ID. An entry's position is the kind's ordinal, so entries
// must not be moved.
struct TNoteKind {
    const char *Name;
    const char *LinkColumn;
};

// By ordinal.
constexpr std::array<TNoteKind, 8> kNoteKinds {{
    {"Unknown", ""},
    {"Project", "TICKET_ID"},
    {"Task", "TASK_ID"},
    {"Invoice", "INVOICE_ID"},
    {"Payment", "PAYMENT_ID"},
    {"Deposit", "DEPOSIT_ID"},
    {"Client", "CUSTOMER_ID"},
    {"Document", "DOC_ID"},
}};

} // namespace

TDBC_Notes::TDBC_Notes(TDBC_Factory *ADBC_Factory) : TDBC_Base(ADBC_Factory, etNote) { }

void TDBC_Notes::Clear()
{
    TDBC_Base::Clear();
    std::lock_guard guard(FColumnsLock);
    // The members are listed by hand: one added to the class but not here would keep its old
    // position after Clear.
    for (int *index : {&IDX_NOTE_ID, &IDX_NOTE_TEXT, &IDX_NOTE_TEXT_RTF, &IDX_NOTE_CREATED_TIMESTAMP_UTC,
             &IDX_NOTE_UPDATED_TIMESTAMP_UTC, &IDX_NOTE_DELETED, &IDX_OWNER_ID, &IDX_PROJECT_ID, &IDX_TASK_ID,
             &IDX_PROJECT_TEMPLATE_ID, &IDX_TASK_TEMPLATE_ID, &IDX_CUSTOMER_ID, &IDX_PAYMENT_ID, &IDX_INVOICE_ID,
             &IDX_DEPOSIT_ID, &IDX_DOC_ID, &IDX_NOTE_ENTITY_TYPE, &IDX_NOTE_DBCMT_ID})
        *index = -1;
}

void TDBC_Notes::Load()
{
    TDBC_Base::Load();
    // At schema 195 and below the records are built without NOTE_DBCMT_ID, so polling stays off.
    if (TablesVersionDB() >= kPollingTablesVersion)
        StartPolling();
}

std::unique_ptr<TDBC_Record> TDBC_Notes::CreateDatabaseRecord()
{
    std::lock_guard guard(FColumnsLock);
    auto record = std::make_unique<TDBC_NoteRecord>(this, QStringLiteral("TT_NOTES"), QStringLiteral("NOTE_ID"), 0,
        IDX_NOTE_ID, QStringLiteral("NOTE_DELETED"), false, IDX_NOTE_DELETED, 20);
    const auto add = [&](const char *AName, TFieldType AType, int &AIndex) {
        record->AddField(QString::fromLatin1(AName), AType, Variant::Null(), AIndex);
    };
    add("NOTE_TEXT", ftWideString, IDX_NOTE_TEXT);
    add("NOTE_TEXT_RTF", ftBlob, IDX_NOTE_TEXT_RTF);
    add("NOTE_CREATED_TIMESTAMP_UTC", ftDateTime, IDX_NOTE_CREATED_TIMESTAMP_UTC);
    add("NOTE_UPDATED_TIMESTAMP_UTC", ftDateTime, IDX_NOTE_UPDATED_TIMESTAMP_UTC);
    add("OWNER_ID", ftLargeint, IDX_OWNER_ID);
    add("TICKET_ID", ftLargeint, IDX_PROJECT_ID);
    add("TASK_ID", ftLargeint, IDX_TASK_ID);
    add("TICKET_TYPE_ID", ftLargeint, IDX_PROJECT_TEMPLATE_ID);
    add("TASK_TYPE_ID", ftLargeint, IDX_TASK_TEMPLATE_ID);
    add("CUSTOMER_ID", ftLargeint, IDX_CUSTOMER_ID);
    add("PAYMENT_ID", ftLargeint, IDX_PAYMENT_ID);
    add("INVOICE_ID", ftLargeint, IDX_INVOICE_ID);
    add("DEPOSIT_ID", ftLargeint, IDX_DEPOSIT_ID);
    add("DOC_ID", ftLargeint, IDX_DOC_ID);
    // A new record's kind is 0, the Unknown entry of kNoteKinds, while the fields added above
    // start as Null.
    record->AddField(QStringLiteral("NOTE_ENTITY_TYPE"), ftInteger, Variant(qint32(0)), IDX_NOTE_ENTITY_TYPE);
    record->SetTimestampFields(
        IDX_NOTE_CREATED_TIMESTAMP_UTC, IDX_NOTE_UPDATED_TIMESTAMP_UTC, TServerTimeManager::dtvServerUTC);
    // On an older schema the column is left out of the record and IDX_NOTE_DBCMT_ID is not
    // assigned here.
    if (TablesVersionDB() >= kPollingTablesVersion) {
        add("NOTE_DBCMT_ID", ftLargeint, IDX_NOTE_DBCMT_ID);
        record->SetDbcmtGuidField(IDX_NOTE_DBCMT_ID);
    }
    return record;
}

QString TDBC_Notes::GetEntityFieldName(TDBC_NoteRecord::TNoteEntityType ANoteEntityType)
{
    // at() throws std::out_of_range for an ordinal beyond 7; IntToNoteEntityType keeps plain
    // numbers within the table.
    return QString::fromLatin1(kNoteKinds.at(size_t(ANoteEntityType)).LinkColumn);
}

TSQL_SelectQueryBuilder TDBC_Notes::InitNotesQuery(bool AIncludeRichText)
{
    TSQL_SelectQueryBuilder builder;
    builder.SelectSQL = QStringLiteral(
        "SELECT [TT_NOTES].[NOTE_ID], [TT_NOTES].[NOTE_TEXT], [TT_NOTES].[NOTE_CREATED_TIMESTAMP_UTC], "
        "[TT_NOTES].[NOTE_UPDATED_TIMESTAMP_UTC], [TT_NOTES].[OWNER_ID], [TT_NOTES].[TICKET_ID], "
        "[TT_NOTES].[TASK_ID], [TT_NOTES].[TICKET_TYPE_ID], [TT_NOTES].[TASK_TYPE_ID], [TT_NOTES].[CUSTOMER_ID], "
        "[TT_NOTES].[PAYMENT_ID], [TT_NOTES].[INVOICE_ID], [TT_NOTES].[DEPOSIT_ID], [TT_NOTES].[DOC_ID], "
        "[TT_NOTES].[NOTE_ENTITY_TYPE]");
    // Appended last, so the fifteen columns before it keep their places with or without the rich
    // text.
    if (AIncludeRichText)
        builder.SelectSQL += QStringLiteral(" , [TT_NOTES].[NOTE_TEXT_RTF]");
    builder.FromSQL = QStringLiteral("FROM [TT_NOTES]");
    return builder;
}

TDBC_NoteRecord::TNoteEntityType TNoteEntityTypeHelper::IntToNoteEntityType(qint32 AValue)
{
    // -1 and 8 both become netUnknown, so the result is a valid index into kNoteKinds.
    return AValue < 0 || AValue > 7 ? TDBC_NoteRecord::netUnknown : TDBC_NoteRecord::TNoteEntityType(AValue);
}

QString TNoteEntityTypeHelper::NoteEntityTypeToStr(TDBC_NoteRecord::TNoteEntityType AValue)
{
    return QString::fromLatin1(kNoteKinds.at(size_t(AValue)).Name);
}

void TNoteEntityTypeHelper::FillNoteEntityTypeStrings(TStringObjectList &AList)
{
    AList.clear();
    // Starts at netProject to skip Unknown and yields "Project" with 1 up to "Document" with 7;
    // this relies on ordinals without gaps.
    for (qint32 kind = TDBC_NoteRecord::netProject; kind <= TDBC_NoteRecord::netDocument; ++kind)
        AList.append({QString::fromLatin1(kNoteKinds.at(size_t(kind)).Name), kind});
}

} // namespace bcv
