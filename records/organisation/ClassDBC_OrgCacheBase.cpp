/*
 * Hands every organisation cache the shared key and deleted-mark column names, and sets the schema
 * version from which its table exists.
 */
#include "records/organisation/ClassDBC_OrgCacheBase.h"

namespace bcv {

TDBC_OrgCacheBase::TDBC_OrgCacheBase(TDBC_Factory *ADBC_Factory, TDBC_EntityType AEntityType, const QString &ATableName)
    : TDBC_CacheBase(ADBC_Factory, AEntityType, ATableName, QStringLiteral("ID"), QStringLiteral("IS_DELETED")),
      FTableName(ATableName)
{
    FMinimumTablesVersionDB = kOrganisationTablesVersion;
}

} // namespace bcv
