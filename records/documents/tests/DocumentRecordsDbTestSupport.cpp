#include "records/documents/tests/DocumentRecordsDbTestSupport.h"

#include "records/clients/ClientRecordsRegistration.h"
#include "records/documents/DocumentRecordsRegistration.h"

namespace bcv::test {

void DocumentsDatabase::SetUp()
{
    TDBC_Factory::RegisterClass<TDBC_UserActions>();
    TDBC_Factory::RegisterClass<TDBC_TestUsers>();
    if (WithClientRecords())
        RegisterClientRecords();
    RegisterDocumentRecords();
    TestUsers::Set({{7, {QStringLiteral("Jane"), QString(), 0, true, false}}});
    DataCacheDatabase::SetUp();
    if (IsSkipped() || HasFatalFailure())
        return;
    CreateTrackedTables(
        {QStringLiteral("TT_CUSTOMERS"), QStringLiteral("TT_SERVICES_PROVIDED"), QStringLiteral("TT_CATEGORIES"),
            QStringLiteral("TT_DOCS"), QStringLiteral("TT_ACTIONS"), QStringLiteral("TT_EMAIL_TEMPLATES")},
        TablesVersion());
    FA = &NewWorkstation();
    FB = &NewWorkstation();
    FA->Connect();
    FB->Connect();
    FFrameWork = std::make_unique<TestFrameWork>(*FA);
    FSession = std::make_unique<TSQL_FrameWorkSession>(*FFrameWork, uioService);
    FSession->SetCurrentUser(7);
}

void DocumentsDatabase::TearDown()
{
    if (FA)
        WaitForWrites();
    FSession.reset();
    FFrameWork.reset();
    DataCacheDatabase::TearDown();
}

std::unique_ptr<TDBC_DocumentRecord> DocumentsDatabase::NewRecord() const
{
    return std::unique_ptr<TDBC_DocumentRecord>(
        static_cast<TDBC_DocumentRecord *>(Documents().CreateDatabaseRecord().release()));
}

void DocumentsDatabase::WaitForWrites()
{
    Documents().ThreadPool()->WaitForThreads();
    FA->GetDBC<TDBC_UserActions>()->ThreadPool()->WaitForThreads();
}

} // namespace bcv::test
