/*
 * Registers the record controllers, names the tables the document tests use, creates typed
 * document rows and waits for pending writes.
 */
#include "records/documents/tests/DocumentRecordsDbTestSupport.h"

#include "records/clients/ClientRecordsRegistration.h"
#include "records/documents/DocumentRecordsRegistration.h"

namespace bcv::test {

void DocumentsDatabase::RegisterRecords()
{
    if (WithClientRecords())
        RegisterClientRecords();
    RegisterDocumentRecords();
}

QStringList DocumentsDatabase::Tables() const
{
    return {QStringLiteral("TT_CUSTOMERS"), QStringLiteral("TT_SERVICES_PROVIDED"), QStringLiteral("TT_CATEGORIES"),
        QStringLiteral("TT_DOCS"), QStringLiteral("TT_ACTIONS"), QStringLiteral("TT_EMAIL_TEMPLATES")};
}

std::unique_ptr<TDBC_DocumentRecord> DocumentsDatabase::NewRecord() const
{
    // The cast holds because the documents controller creates its own record type; release() moves
    // ownership into the typed pointer.
    return std::unique_ptr<TDBC_DocumentRecord>(
        static_cast<TDBC_DocumentRecord *>(Documents().CreateDatabaseRecord().release()));
}

void DocumentsDatabase::WaitForWrites()
{
    // Drained before the base class wait, so audit work queued by these writes is covered too.
    Documents().ThreadPool()->WaitForThreads();
    RecordsDatabase::WaitForWrites();
}

} // namespace bcv::test
