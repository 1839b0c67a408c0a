/*
 * Gives the office tests their record registration, the tables they need and the settings rows
 * they start from, plus a shortcut for inserting an office.
 */
#include "records/offices/tests/OfficeRecordsDbTestSupport.h"

#include "records/offices/OfficeRecordsRegistration.h"

namespace bcv::test {

void OfficeRecordsDatabase::RegisterRecords()
{
    RegisterOfficeRecords();
}

QStringList OfficeRecordsDatabase::Tables() const
{
    return {QStringLiteral("TT_COMPANIES"), QStringLiteral("TT_RETURN_TYPES"), QStringLiteral("TT_COMPANY_SETTINGS"),
        QStringLiteral("TT_CUSTOMERS"), QStringLiteral("TT_ACTIONS"), QStringLiteral("TT_EMAIL_TEMPLATES"),
        QStringLiteral("ORG_LINK_USER_USER"), QStringLiteral("ORG_LINK_CLIENT_USER")};
}

void OfficeRecordsDatabase::PrepareTables()
{
    // Values are stored as text, so a test starts with the first setting off and the second on.
    Exec(QStringLiteral("INSERT INTO TT_COMPANY_SETTINGS (Name, Value) VALUES ('AllowOnlyServicedReturnTypes', '0'), "
                        "('AllowOptionalReturnType', '1')"));
}

qint64 OfficeRecordsDatabase::NewOffice(std::initializer_list<std::pair<const char *, Variant>> AValues)
{
    std::unique_ptr<TDBC_Record> office = Offices(FA).CreateDatabaseRecord();
    for (const auto &[name, value] : AValues)
        office->SetValueByName(QLatin1String(name), value);
    // The insert comes before the id is read, because the table assigns the identity value.
    office->NotifyDBC_Insert(this);
    return office->GetIdentityValue();
}

} // namespace bcv::test
