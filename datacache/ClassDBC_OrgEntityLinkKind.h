// The kinds of links between organisation entities (which two kinds of entity a link joins and the
// entity type of the link itself), and the filter offered over them.
#pragma once

#include "datacache/StatusEnumeration.h"
#include "sql/rows/ClassDBC_MonitorDeclarations.h"

namespace bcv {

enum TDBC_OrgEntityLinkKind : quint8 {
    elkUnknown = 0,
    elkCompanyPerson = 1,
    elkPersons = 2,
    elkCompanies = 3,
    elkClientPerson = 4,
    elkClientCompany = 5,
    elkUserCompany = 6,
    elkUserClient = 7,
    elkUserPerson = 8,
    elkUsers = 9,
    elkClientUser = 10,
};

/// Pure; any thread; nothing throws.
struct TDBC_OrgEntityLinkKindHelper {
    /// The entity types of the link and of its two sides; etUnknown for elkUnknown and values outside 1..10.
    static TDBC_EntityType GetLinkEntityType(TDBC_OrgEntityLinkKind AKind);
    static TDBC_EntityType GetFirstEntityType(TDBC_OrgEntityLinkKind AKind);
    static TDBC_EntityType GetSecondEntityType(TDBC_OrgEntityLinkKind AKind);
    static int ToInt(TDBC_OrgEntityLinkKind AKind) { return int(AKind); }
    /// 0..10 keep their value; anything else gives elkUnknown.
    static TDBC_OrgEntityLinkKind FromInt(qint64 AValue);
    /// The kind's text; empty for elkUnknown and for values outside 0..10.
    static QString AsString(TDBC_OrgEntityLinkKind AKind);
    /// Only elkUsers and elkClientUser are offered when relationship types are created.
    static bool IsSupported(TDBC_OrgEntityLinkKind AKind) { return AKind == elkUsers || AKind == elkClientUser; }
    /// Appends the supported kinds in ascending order with their texts and ordinals.
    static void FillStrings(TStringObjectList &AStrings);
};

enum TDBC_OrgEntityLinkKindFilter : quint8 {
    elkfAll = 0,
    elkfCompanyPerson = 1,
    elkfPersons = 2,
    elkfCompanies = 3,
    elkfClientPerson = 4,
    elkfClientCompany = 5,
    elkfUserCompany = 6,
    elkfUserClient = 7,
    elkfUserPerson = 8,
    elkfUsers = 9,
    elkfClientUser = 10,
};

inline constexpr TFilterEnumerationTable<TDBC_OrgEntityLinkKindFilter, 11, 2> DBC_OrgEntityLinkKindFilterTable {
    {0,
        {"All", "Company/Person", "Person/Person", "Company/Company", "Client/Person", "Client/Company", "User/Company",
            "User/Client", "User/Person", "User/User", "Client/User"}},
    {elkfUsers, elkfClientUser},
};

/// FromInt (else elkfAll), ToInt, AsString (else "All") and FillStrings (the supported values only;
/// "All" never, the caller adds it when wanted).
struct TDBC_OrgEntityLinkKindFilterHelper : TFilterEnumerationHelper<DBC_OrgEntityLinkKindFilterTable> {
    static bool IsSupported(TDBC_OrgEntityLinkKindFilter AFilter)
    {
        return AFilter == elkfUsers || AFilter == elkfClientUser;
    }
    /// elkfAll passes every kind (elkUnknown too); any other filter value only the kind of the same ordinal.
    static bool ApplyFilterToValues(TDBC_OrgEntityLinkKindFilter AFilter, TDBC_OrgEntityLinkKind AKind)
    {
        return ApplyEqualFilter(AFilter, AKind);
    }
};

} // namespace bcv
