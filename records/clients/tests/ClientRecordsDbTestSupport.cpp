#include "records/clients/tests/ClientRecordsDbTestSupport.h"

#include "records/clients/ClientRecordsRegistration.h"

namespace bcv::test {

void ClientRecordsDatabase::SetUp()
{
    TDBC_Factory::RegisterClass<TDBC_UserActions>();
    TDBC_Factory::RegisterClass<TDBC_TestUsers>();
    TDBC_Factory::RegisterClass<TDBC_TestFolderDocuments>();
    RegisterClientRecords();
    TestUsers::Set({{7, {QStringLiteral("Jane"), QString(), 0, true, false}}});
    // The tables come before the workstations connect, so that their caches load them.
    DataCacheDatabase::SetUp();
    if (IsSkipped() || HasFatalFailure())
        return;
    CreateTrackedTables(
        {QStringLiteral("TT_CUSTOMERS"), QStringLiteral("TT_SERVICES_PROVIDED"), QStringLiteral("TT_CATEGORIES"),
            QStringLiteral("TT_DOCS"), QStringLiteral("TT_ACTIONS"), QStringLiteral("TT_EMAIL_TEMPLATES")},
        TablesVersion());
    PrepareTables();
    FA = &NewWorkstation();
    FB = &NewWorkstation();
    FA->Connect();
    FB->Connect();
    FFrameWork = std::make_unique<TestFrameWork>(*FA);
    FSession = std::make_unique<TSQL_FrameWorkSession>(*FFrameWork, uioService);
    FSession->SetCurrentUser(7);
}

void ClientRecordsDatabase::TearDown()
{
    if (FA)
        WaitForWrites();
    FSession.reset();
    FFrameWork.reset();
    DataCacheDatabase::TearDown();
}

qint64 ClientRecordsDatabase::NewClient(std::initializer_list<std::pair<const char *, Variant>> AValues)
{
    std::unique_ptr<TDBC_Record> client = Customers(FA).CreateDatabaseRecord();
    for (const auto &[name, value] : AValues)
        client->SetValueByName(QLatin1String(name), value);
    client->NotifyDBC_Insert(this, false);
    return client->GetIdentityValue();
}

qint64 ClientRecordsDatabase::NewFolder(const QString &AName, qint64 AParentID)
{
    std::unique_ptr<TDBC_Record> row = Folders(FA).CreateDatabaseRecord();
    auto &folder = static_cast<TDBC_DocumentFolderRecord &>(*row);
    folder.SetName(AName);
    folder.SetParentID(AParentID);
    folder.NotifyDBC_Insert(this, false);
    return folder.GetCategoryID();
}

void ClientRecordsDatabase::WaitForWrites()
{
    for (TDBC_Base *controller : {static_cast<TDBC_Base *>(&Customers(FA)), static_cast<TDBC_Base *>(&Services(FA)),
             static_cast<TDBC_Base *>(&Folders(FA))})
        controller->ThreadPool()->WaitForThreads();
    FA->GetDBC<TDBC_UserActions>()->ThreadPool()->WaitForThreads();
}

QStringList ClientRecordsDatabase::Actions() const
{
    return QueryColumn(QStringLiteral("SELECT CONCAT_WS('|', ACTION_TYPE, ACTION_ENTITY_TYPE, ACTION_ENTITY_ID, "
                                      "ACTION_INFO) FROM TT_ACTIONS ORDER BY ACTION_ID"));
}

} // namespace bcv::test
