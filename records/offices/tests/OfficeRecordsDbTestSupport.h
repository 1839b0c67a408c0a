// The fixture of the office, return-type and link tests: a database with the office, return-type,
// settings, client, audit and link tables, two connected workstations (FA, FB) with the office controllers, and a
// session acting as user 7.
#pragma once

#include "records/offices/ClassDBC_Offices.h"
#include "records/offices/ClassDBC_OrgLinkClientUser.h"
#include "records/offices/ClassDBC_OrgLinkUsers.h"
#include "records/offices/ClassDBC_ReturnTypes.h"
#include "records/tests/RecordsDbTestSupport.h"

namespace bcv::test {

class OfficeRecordsDatabase : public RecordsDatabase
{
protected:
    void RegisterRecords() override;
    QStringList Tables() const override;
    /// The two return-type settings of the company.
    void PrepareTables() override;

    static TDBC_Offices &Offices(TDBC_Factory *AWorkstation) { return *AWorkstation->GetDBC<TDBC_Offices>(); }
    static TDBC_ReturnTypes &ReturnTypes(TDBC_Factory *AWorkstation)
    {
        return *AWorkstation->GetDBC<TDBC_ReturnTypes>();
    }
    static TDBC_OrgLinkUsers &UserLinks(TDBC_Factory *AWorkstation)
    {
        return *AWorkstation->GetDBC<TDBC_OrgLinkUsers>();
    }
    static TDBC_OrgLinkClientUser &ClientLinks(TDBC_Factory *AWorkstation)
    {
        return *AWorkstation->GetDBC<TDBC_OrgLinkClientUser>();
    }
    /// Inserts an office on workstation A by the record layer (no audit row) with the columns' values.
    qint64 NewOffice(std::initializer_list<std::pair<const char *, Variant>> AValues);
};

} // namespace bcv::test
