#include "records/offices/tests/OfficeRecordsDbTestSupport.h"

#include "records/offices/OfficeRecordsRegistration.h"

namespace bcv::test {

void OfficeRecordsDatabase::SetUp()
{
    TDBC_Factory::RegisterClass<TDBC_UserActions>();
    TDBC_Factory::RegisterClass<TDBC_TestUsers>();
    RegisterOfficeRecords();
    TestUsers::Set({{7, {QStringLiteral("Jane"), QString(), 0, true, false}}});
    // The tables come before the workstations connect, so that their caches load them.
    DataCacheDatabase::SetUp();
    if (IsSkipped() || HasFatalFailure())
        return;
    CreateTrackedTables(
        {QStringLiteral("TT_COMPANIES"), QStringLiteral("TT_RETURN_TYPES"), QStringLiteral("TT_COMPANY_SETTINGS"),
            QStringLiteral("TT_CUSTOMERS"), QStringLiteral("TT_ACTIONS"), QStringLiteral("TT_EMAIL_TEMPLATES"),
            QStringLiteral("ORG_LINK_USER_USER"), QStringLiteral("ORG_LINK_CLIENT_USER")},
        TablesVersion());
    Exec(QStringLiteral("INSERT INTO TT_COMPANY_SETTINGS (Name, Value) VALUES ('AllowOnlyServicedReturnTypes', '0'), "
                        "('AllowOptionalReturnType', '1')"));
    FA = &NewWorkstation();
    FB = &NewWorkstation();
    FA->Connect();
    FB->Connect();
    FFrameWork = std::make_unique<TestFrameWork>(*FA);
    FSession = std::make_unique<TSQL_FrameWorkSession>(*FFrameWork, uioService);
    FSession->SetCurrentUser(7);
}

void OfficeRecordsDatabase::TearDown()
{
    if (FA)
        WaitForWrites();
    FSession.reset();
    FFrameWork.reset();
    DataCacheDatabase::TearDown();
}

qint64 OfficeRecordsDatabase::NewOffice(std::initializer_list<std::pair<const char *, Variant>> AValues)
{
    std::unique_ptr<TDBC_Record> office = Offices(FA).CreateDatabaseRecord();
    for (const auto &[name, value] : AValues)
        office->SetValueByName(QLatin1String(name), value);
    office->NotifyDBC_Insert(this, false);
    return office->GetIdentityValue();
}

void OfficeRecordsDatabase::WaitForWrites()
{
    FA->GetDBC<TDBC_UserActions>()->ThreadPool()->WaitForThreads();
}

QStringList OfficeRecordsDatabase::Actions() const
{
    return QueryColumn(QStringLiteral("SELECT CONCAT_WS('|', ACTION_TYPE, ACTION_ENTITY_TYPE, ACTION_ENTITY_ID, "
                                      "ACTION_INFO) FROM TT_ACTIONS ORDER BY ACTION_ID"));
}

} // namespace bcv::test
