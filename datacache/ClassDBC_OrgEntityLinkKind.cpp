/*
 * Answers which entity types a link kind joins from one constant table, and converts kinds from
 * integers and into texts. A kind passes through FromInt before it indexes a table, so a value
 * outside 0..10 falls back to elkUnknown instead of reading past the end.
 */
#include "datacache/ClassDBC_OrgEntityLinkKind.h"

namespace bcv {

namespace {

struct TLinkKindRow {
    TDBC_EntityType Link;
    TDBC_EntityType First;
    TDBC_EntityType Second;
};

// Index = link kind.
constexpr TLinkKindRow LinkKindRows[] = {
    {etUnknown, etUnknown, etUnknown},
    {etOrgLinkCompanyPerson, etOrgCompany, etOrgPerson},
    {etOrgLinkPersons, etOrgPerson, etOrgPerson},
    {etOrgLinkCompanies, etOrgCompany, etOrgCompany},
    {etOrgLinkClientPerson, etOrgClient, etOrgPerson},
    {etOrgLinkClientCompany, etOrgClient, etOrgCompany},
    {etOrgLinkUserCompany, etOrgUser, etOrgCompany},
    {etOrgLinkUserClient, etOrgUser, etOrgClient},
    {etOrgLinkUserPerson, etOrgUser, etOrgPerson},
    {etOrgLinkUsers, etOrgUser, etOrgUser},
    {etOrgLinkClientUser, etOrgClient, etOrgUser},
};

// Finds the row by position and does not compare its Link column, so a new kind needs its row at
// the index of its value and the upper bound in FromInt moved along. A kind cast from 200 becomes
// 0 and gets the first row.
const TLinkKindRow &Row(TDBC_OrgEntityLinkKind AKind)
{
    return LinkKindRows[TDBC_OrgEntityLinkKindHelper::FromInt(AKind)];
}

} // namespace

TDBC_EntityType TDBC_OrgEntityLinkKindHelper::GetLinkEntityType(TDBC_OrgEntityLinkKind AKind)
{
    return Row(AKind).Link;
}

TDBC_EntityType TDBC_OrgEntityLinkKindHelper::GetFirstEntityType(TDBC_OrgEntityLinkKind AKind)
{
    return Row(AKind).First;
}

TDBC_EntityType TDBC_OrgEntityLinkKindHelper::GetSecondEntityType(TDBC_OrgEntityLinkKind AKind)
{
    return Row(AKind).Second;
}

TDBC_OrgEntityLinkKind TDBC_OrgEntityLinkKindHelper::FromInt(qint64 AValue)
{
    return AValue >= elkUnknown && AValue <= elkClientUser ? TDBC_OrgEntityLinkKind(AValue) : elkUnknown;
}

// The kinds share their texts with the filter, whose "All" stands where elkUnknown's empty text does.
QString TDBC_OrgEntityLinkKindHelper::AsString(TDBC_OrgEntityLinkKind AKind)
{
    const TDBC_OrgEntityLinkKind kind = FromInt(AKind);
    return kind == elkUnknown ? QString() : DBC_OrgEntityLinkKindFilterTable.Text(kind);
}

void TDBC_OrgEntityLinkKindHelper::FillStrings(TStringObjectList &AStrings)
{
    // Of the kinds 1..10 IsSupported lets 9 and 10 through, so the list gains "User/User" and
    // "Client/User".
    for (qint64 kind = elkCompanyPerson; kind <= elkClientUser; ++kind)
        if (IsSupported(TDBC_OrgEntityLinkKind(kind)))
            AStrings.append({AsString(TDBC_OrgEntityLinkKind(kind)), kind});
}

} // namespace bcv
