// The fixture of the client-record tests: a database with the client, service, folder, document and audit
// tables, two connected workstations (FA, FB) with the client-record controllers, and a session acting as
// user 7.
#pragma once

#include "records/clients/ClassDBC_Customers.h"
#include "records/clients/ClassDBC_DocumentFolders.h"
#include "records/clients/ClassDBC_ServicesProvided.h"
#include "records/clients/FolderDocuments.h"
#include "records/tests/RecordsDbTestSupport.h"

namespace bcv::test {

/// The documents a folder write hands on, over TT_DOCS by plain statements (announced by the table's
/// triggers), until the documents controller exists.
class TDBC_TestFolderDocuments : public TDBC_Base, public IFolderDocuments
{
public:
    explicit TDBC_TestFolderDocuments(TDBC_Factory *ADBC_Factory) : TDBC_Base(ADBC_Factory, etDocument) { }
    std::unique_ptr<TDBC_Record> CreateDatabaseRecord() override
    {
        return std::make_unique<TDBC_Record>(this, QStringLiteral("TT_DOCS"), QStringLiteral("DOC_ID"), 0,
            FIdentityIndex, QStringLiteral("DOC_DELETED"), false, FDeletedIndex, 2);
    }
    std::unique_ptr<TStdUniqueIdList> GetDocumentIDsForFolders(const TStdUniqueIdList &AFolderIDs) override
    {
        auto ids = std::make_unique<TStdUniqueIdList>(10, true);
        if (AFolderIDs.Count() == 0)
            return ids;
        DBC_Factory()->sqlIterate(QStringLiteral("SELECT DOC_ID FROM TT_DOCS WHERE CATEGORY_ID IN (%1) ORDER BY DOC_ID")
                                      .arg(AFolderIDs.GetListOfIDs(QStringLiteral(","))),
            [&](TSQL_Query &ARow) { ids->TryAdd(ARow.FieldByName(QStringLiteral("DOC_ID")).Value().ToInt64()); });
        return ids;
    }
    void DeleteDocuments(const TStdUniqueIdList &ADocumentIDs, bool AMakeDeleted, const ISQL_FrameWorkSessionMutexPtr &,
        void *, TStdPooledThread *) override
    {
        DBC_Factory()->sqlExec(QStringLiteral("UPDATE TT_DOCS SET DOC_DELETED=%1 WHERE DOC_ID IN (%2)")
                                   .arg(AMakeDeleted ? 1 : 0)
                                   .arg(ADocumentIDs.GetListOfIDs(QStringLiteral(","))));
    }

private:
    int FIdentityIndex = -1;
    int FDeletedIndex = -1;
};

class ClientRecordsDatabase : public RecordsDatabase
{
protected:
    void RegisterRecords() override;
    QStringList Tables() const override;

    static TDBC_Customers &Customers(TDBC_Factory *AWorkstation) { return *AWorkstation->GetDBC<TDBC_Customers>(); }
    static TDBC_ServicesProvided &Services(TDBC_Factory *AWorkstation)
    {
        return *AWorkstation->GetDBC<TDBC_ServicesProvided>();
    }
    static TDBC_DocumentFolders &Folders(TDBC_Factory *AWorkstation)
    {
        return *AWorkstation->GetDBC<TDBC_DocumentFolders>();
    }
    /// Inserts a client on workstation A with the columns' values and returns its id.
    qint64 NewClient(std::initializer_list<std::pair<const char *, Variant>> AValues);
    /// Inserts a folder on workstation A and returns its id.
    qint64 NewFolder(const QString &AName, qint64 AParentID);
    /// Waits for the writes forked by the client, service and folder controllers and for the audit pool.
    void WaitForWrites() override;
};

} // namespace bcv::test
