// The fixture of the office, return-type and link tests: a database with the office, return-type,
// settings, client, audit and link tables, two connected workstations (FA, FB) with the office controllers, and a
// session acting as user 7.
#pragma once

#include "records/offices/ClassDBC_Offices.h"
#include "records/offices/ClassDBC_OrgLinkClientUser.h"
#include "records/offices/ClassDBC_OrgLinkUsers.h"
#include "records/offices/ClassDBC_ReturnTypes.h"
#include "security/tests/UserActionTestSupport.h"

namespace bcv::test {

class OfficeRecordsDatabase : public TwoWorkstations
{
protected:
    void SetUp() override;
    void TearDown() override;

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
    /// Waits for the audit pool of workstation A.
    void WaitForWrites();
    /// "ACTION_TYPE|ACTION_ENTITY_TYPE|ACTION_ENTITY_ID|ACTION_INFO" of every audit row in id order.
    QStringList Actions() const;
    ISQL_FrameWorkSessionMutexPtr Session() const { return FSession->GetSessionMutex(); }

    std::unique_ptr<TestFrameWork> FFrameWork;
    std::unique_ptr<TSQL_FrameWorkSession> FSession;
};

} // namespace bcv::test
