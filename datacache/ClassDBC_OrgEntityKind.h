// The identity of an organisation entity: its kind (person, company, client, user) and its id.
#pragma once

#include <QtGlobal>

namespace bcv {

enum TDBC_OrgEntityKind : quint8 {
    ekUnknown = 0,
    ekPerson = 1,
    ekCompany = 2,
    ekClient = 3,
    ekUser = 4,
};

/// A value record.
struct TDBC_OrgEntityInfo {
    qint64 EntityID = 0;
    TDBC_OrgEntityKind EntityKind = ekUnknown;

    static TDBC_OrgEntityInfo Create(qint64 AEntityID, TDBC_OrgEntityKind AEntityKind)
    {
        return TDBC_OrgEntityInfo {AEntityID, AEntityKind};
    }
    /// Same kind and same id.
    bool Equals(const TDBC_OrgEntityInfo &AEntityInfo) const
    {
        return EntityKind == AEntityInfo.EntityKind && EntityID == AEntityInfo.EntityID;
    }
};

} // namespace bcv
