// The uncached controller of TT_NOTES: the column positions of a note row, the note kinds with their
// names and link columns, and the select list of the note grids.
#pragma once

#include "datacache/StatusEnumeration.h"
#include "records/notes/ClassDBC_NoteRecord.h"
#include "sql/driver/SQL_Parameters.h"

#include <QString>
#include <mutex>

namespace bcv {

/// One per factory (TDBC_Factory::GetDBC<TDBC_Notes>); keeps no rows. Follows the change log from schema
/// 196. Load, Clear: the factory's thread; the rest any thread once loaded.
class TDBC_Notes : public TDBC_Base
{
public:
    /// The schema version from which notes carry their change id.
    static constexpr int kPollingTablesVersion = 196;

    explicit TDBC_Notes(TDBC_Factory *ADBC_Factory);

    void Clear() override;
    void Load() override;
    std::unique_ptr<TDBC_Record> CreateDatabaseRecord() override;

    /// The link column of the kind; empty for netUnknown.
    static QString GetEntityFieldName(TDBC_NoteRecord::TNoteEntityType ANoteEntityType);
    /// The note grids' select list (without deleted flag and change id) and FROM; no condition or order.
    static TSQL_SelectQueryBuilder InitNotesQuery(bool AIncludeRichText);

    int IDX_NOTE_ID = -1;
    int IDX_NOTE_TEXT = -1;
    int IDX_NOTE_TEXT_RTF = -1;
    int IDX_NOTE_CREATED_TIMESTAMP_UTC = -1;
    int IDX_NOTE_UPDATED_TIMESTAMP_UTC = -1;
    int IDX_NOTE_DELETED = -1;
    int IDX_OWNER_ID = -1;
    int IDX_PROJECT_ID = -1;
    int IDX_TASK_ID = -1;
    int IDX_PROJECT_TEMPLATE_ID = -1;
    int IDX_TASK_TEMPLATE_ID = -1;
    int IDX_CUSTOMER_ID = -1;
    int IDX_PAYMENT_ID = -1;
    int IDX_INVOICE_ID = -1;
    int IDX_DEPOSIT_ID = -1;
    int IDX_DOC_ID = -1;
    int IDX_NOTE_ENTITY_TYPE = -1;
    int IDX_NOTE_DBCMT_ID = -1;

private:
    std::mutex FColumnsLock;
};

/// The note kinds' ordinals and display names ("Unknown", "Project", "Task", "Invoice", "Payment",
/// "Deposit", "Client", "Document").
struct TNoteEntityTypeHelper {
    /// netUnknown for values outside 0..7.
    static TDBC_NoteRecord::TNoteEntityType IntToNoteEntityType(qint32 AValue);
    static qint32 NoteEntityTypeToInt(TDBC_NoteRecord::TNoteEntityType AValue) { return qint32(AValue); }
    static QString NoteEntityTypeToStr(TDBC_NoteRecord::TNoteEntityType AValue);
    /// Replaces the list's items with the names of the kinds but netUnknown, each with its ordinal.
    static void FillNoteEntityTypeStrings(TStringObjectList &AList);
};

} // namespace bcv
