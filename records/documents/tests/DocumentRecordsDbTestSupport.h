// The fixture of the document-record tests: a database with the client, folder, document and audit
// tables, two connected workstations (FA, FB) with the client and document controllers, and a session
// acting as user 7.
#pragma once

#include "records/documents/ClassDBC_Documents.h"
#include "records/tests/RecordsDbTestSupport.h"

namespace bcv::test {

class DocumentsDatabase : public RecordsDatabase
{
protected:
    void RegisterRecords() override;
    QStringList Tables() const override;
    /// False leaves the client controllers out (a schema older than theirs).
    virtual bool WithClientRecords() const { return true; }

    TDBC_Documents &Documents() const { return *FA->GetDBC<TDBC_Documents>(); }
    /// A new row of workstation A's documents controller.
    std::unique_ptr<TDBC_DocumentRecord> NewRecord() const;
    /// Waits for the writes forked by the documents controller and for the audit pool.
    void WaitForWrites() override;
};

} // namespace bcv::test
