// Who is notified when a client uploads a document through the client portal.
#pragma once

#include <QtGlobal>

namespace bcv {

/// The value of the office's client-portal upload-notification setting.
enum TClientPortalUploadNotificationRecipient : quint8 {
    ntDefaultOnly = 0,
    ntClientRepOnly = 1,
    ntBoth = 2,
};

/// A stored number outside 0..2 reads as ntDefaultOnly. Pure; any thread.
inline TClientPortalUploadNotificationRecipient IntToClientPortalUploadNotificationRecipient(qint64 AValue)
{
    return AValue >= ntDefaultOnly && AValue <= ntBoth ? TClientPortalUploadNotificationRecipient(AValue)
                                                       : ntDefaultOnly;
}
inline int ClientPortalUploadNotificationRecipientToInt(TClientPortalUploadNotificationRecipient ARecipient)
{
    return int(ARecipient);
}

} // namespace bcv
