// Links stored e-mails to the clients and users whose addresses appear in From, To, Cc or Bcc.
#pragma once

#include "foundation/core/DateTime.h"
#include "security/ClassSQL_FrameWork.h"

#include <QHash>
#include <QList>
#include <QString>
#include <mutex>

namespace bcv {

class TDBC_Factory;
class TExtEmailMessage;

/// The working mapping routines of a framework object (the framework's TSQL_EmailMappingRoutines maps
/// nothing). One per connection's framework object. MapEmailMessage may be called from any thread; mappings run
/// one at a time under the object's lock, which also covers rebuilding the address maps. Database errors
/// pass to the caller (the stored e-mail and the links already written stay).
class TEmailMappingRoutines : public TSQL_EmailMappingRoutines
{
public:
    /// AOwner (may be null) and ADBC_Factory are borrowed and must outlive the object.
    TEmailMappingRoutines(TSQL_FrameWork *AOwner, TDBC_Factory *ADBC_Factory);

    /// Links the stored e-mail (table code synced, id not 0) to every client and user carrying one of its
    /// addresses. Only adds links: a pair that exists in any state, removed ones included, is left alone.
    /// The address maps are rebuilt when older than ten minutes.
    void MapEmailMessage(const TExtEmailMessage *em);

private:
    void RefreshMaps();
    void ClearMaps();
    void CreateCustomerEmailMap();
    void CreateUserEmailMap();
    void MapEmailAddress(const QString &AAddress, qint64 AEmailID);
    /// Inserts the link row unless the pair exists.
    void LinkEmail(const QString &ATable, const QString &AOwnerColumn, qint64 AOwnerID, qint64 AEmailID);

    TDBC_Factory *FDBC_Factory;
    std::mutex FLock;
    bool FHasMaps = false;
    QHash<QString, QList<qint64>> FCustomerMap; // lower-case address -> client ids, each once
    QHash<QString, qint64> FUserMap; // lower-case address -> the first user carrying it
    TDateTime FLastUpdateTimeStampUTC = 0;
};

} // namespace bcv
