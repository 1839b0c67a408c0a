// Who is notified when a client uploads a document through the client portal. The enumeration and its
// reader belong to the database settings that store it (sql/driver/SQL_DatabaseSettings.h).
#pragma once

#include "sql/driver/SQL_DatabaseSettings.h"

namespace bcv {

inline int ClientPortalUploadNotificationRecipientToInt(TClientPortalUploadNotificationRecipient ARecipient)
{
    return int(ARecipient);
}

} // namespace bcv
