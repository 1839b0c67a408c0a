// Whether an e-mail campaign may reach an address, a person or a client.
#pragma once

#include "datacache/ClassEmailAddressSendPermissions.h"
#include "foundation/text/TextRoutines.h"

#include <QString>

namespace bcv {

enum TEmailCampaignEligibility : quint8 {
    ecpEligible = 0,
    ecpUnsubscribed = 1,
    ecpNoEmailAddress = 2,
};

/// One address with its send permission: no address, else eligible only for pesSend. Pure; any thread.
inline TEmailCampaignEligibility EmailCampaignEligibility(
    const QString &AEmailAddress, TEmailAddressSendPermissions APermission)
{
    if (Trim(AEmailAddress).isEmpty())
        return ecpNoEmailAddress;
    return APermission == pesSend ? ecpEligible : ecpUnsubscribed;
}

} // namespace bcv
