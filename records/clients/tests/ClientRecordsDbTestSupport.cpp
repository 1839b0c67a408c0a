/*
 * Registers the record classes, names the tables, and inserts clients and folders through
 * workstation A's controllers. Each insert fills a new record from its controller, stores it with
 * this fixture as the sender, and only then reads the id. Writes may still be running in the
 * controllers' thread pools, so a test calls WaitForWrites before it relies on them.
 */
#include "records/clients/tests/ClientRecordsDbTestSupport.h"

#include "records/clients/ClientRecordsRegistration.h"

namespace bcv::test {

void ClientRecordsDatabase::RegisterRecords()
{
    TDBC_Factory::RegisterClass<TDBC_TestFolderDocuments>();
    RegisterClientRecords();
}

QStringList ClientRecordsDatabase::Tables() const
{
    return {QStringLiteral("TT_CUSTOMERS"), QStringLiteral("TT_SERVICES_PROVIDED"), QStringLiteral("TT_CATEGORIES"),
        QStringLiteral("TT_DOCS"), QStringLiteral("TT_ACTIONS"), QStringLiteral("TT_EMAIL_TEMPLATES")};
}

qint64 ClientRecordsDatabase::NewClient(std::initializer_list<std::pair<const char *, Variant>> AValues)
{
    std::unique_ptr<TDBC_Record> client = Customers(FA).CreateDatabaseRecord();
    for (const auto &[name, value] : AValues)
        client->SetValueByName(QLatin1String(name), value);
    client->NotifyDBC_Insert(this);
    return client->GetIdentityValue();
}

qint64 ClientRecordsDatabase::NewFolder(const QString &AName, qint64 AParentID)
{
    std::unique_ptr<TDBC_Record> row = Folders(FA).CreateDatabaseRecord();
    auto &folder = static_cast<TDBC_DocumentFolderRecord &>(*row);
    folder.SetName(AName);
    folder.SetParentID(AParentID);
    folder.NotifyDBC_Insert(this);
    return folder.GetCategoryID();
}

void ClientRecordsDatabase::WaitForWrites()
{
    // The casts give the braced list one element type, as the three controllers are of different
    // classes.
    for (TDBC_Base *controller : {static_cast<TDBC_Base *>(&Customers(FA)), static_cast<TDBC_Base *>(&Services(FA)),
             static_cast<TDBC_Base *>(&Folders(FA))})
        controller->ThreadPool()->WaitForThreads();
    RecordsDatabase::WaitForWrites();
}

} // namespace bcv::test
