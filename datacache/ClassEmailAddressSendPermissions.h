// Which e-mails may be sent to an e-mail address of a client or contact.
#pragma once

#include "datacache/StatusEnumeration.h"

namespace bcv {

/// Stored as its integer.
enum TEmailAddressSendPermissions : quint8 {
    pesSendExceptEmailCampaign = 0,
    pesSend = 1,
    pesDoNotSend = 2,
};

inline constexpr TEnumerationTexts<3> EmailAddressSendPermissionsTexts {0,
    {"Send all emails to this address except email campaign", "Send all emails to this address",
        "Do not send any emails to this address"}};

/// Pure; any thread; nothing throws.
struct TEmailAddressSendPermissionsHelper {
    static TEmailAddressSendPermissions GetDefault() { return pesSendExceptEmailCampaign; }
    /// 0, 1 and 2 keep their value and -1 reads as pesSend; anything else gives the default.
    static TEmailAddressSendPermissions FromInt(qint64 AValue)
    {
        if (AValue == -1)
            return pesSend;
        return EmailAddressSendPermissionsTexts.Contains(AValue) ? TEmailAddressSendPermissions(AValue) : GetDefault();
    }
    static int ToInt(TEmailAddressSendPermissions AValue) { return int(AValue); }
    static QString AsString(TEmailAddressSendPermissions AValue)
    {
        return EmailAddressSendPermissionsTexts.Text(AValue);
    }
    static bool IsSendAll(TEmailAddressSendPermissions AValue) { return AValue == pesSend; }
    /// Appends the three values in order with their texts.
    static void FillStrings(TStringObjectList &AStrings)
    {
        EmailAddressSendPermissionsTexts.AppendRange(AStrings, 0, 2);
    }
};

} // namespace bcv
