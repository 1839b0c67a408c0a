/*
 * Builds the record fixture in a fixed order and takes it down in reverse: controllers, filled
 * tables, connected workstations, then the session, with pending writes awaited before anything
 * closes.
 */
#include "records/tests/RecordsDbTestSupport.h"

namespace bcv::test {

void RecordsDatabase::SetUp()
{
    TDBC_Factory::RegisterClass<TDBC_UserActions>();
    TDBC_Factory::RegisterClass<TDBC_TestUsers>();
    RegisterRecords();
    TestUsers::Set({{7, {QStringLiteral("Jane"), QString(), 0, true, false}}});
    // The tables come before the workstations connect, so that their caches load them.
    DataCacheDatabase::SetUp();
    // A return inside the base SetUp does not end this one, so a skip or fatal failure has to be
    // checked here.
    if (IsSkipped() || HasFatalFailure())
        return;
    CreateTrackedTables(Tables(), TablesVersion());
    PrepareTables();
    FA = &NewWorkstation();
    FB = &NewWorkstation();
    FA->Connect();
    FB->Connect();
    FFrameWork = std::make_unique<TestFrameWork>(*FA);
    FSession = std::make_unique<TSQL_FrameWorkSession>(*FFrameWork, uioService);
    FSession->SetCurrentUser(7);
}

void RecordsDatabase::TearDown()
{
    // FA is assigned late in SetUp; a test skipped earlier has no pool to wait for.
    if (FA)
        WaitForWrites();
    // The session was built on the framework, so it goes first.
    FSession.reset();
    FFrameWork.reset();
    DataCacheDatabase::TearDown();
}

void RecordsDatabase::WaitForWrites()
{
    FA->GetDBC<TDBC_UserActions>()->ThreadPool()->WaitForThreads();
}

QStringList RecordsDatabase::Actions() const
{
    // A NULL column disappears along with its separator, leaving fewer than four parts.
    return QueryColumn(QStringLiteral("SELECT CONCAT_WS('|', ACTION_TYPE, ACTION_ENTITY_TYPE, ACTION_ENTITY_ID, "
                                      "ACTION_INFO) FROM TT_ACTIONS ORDER BY ACTION_ID"));
}

} // namespace bcv::test
