// Which of a client's two addresses (taxpayer, spouse) a mail goes to, and the recipient line built from
// the two persons' names and addresses.
#pragma once

#include <QString>
#include <QtGlobal>

namespace bcv {

/// Stored as its ordinal.
enum TEmailRecipients : quint8 {
    rcpTaxpayer = 0,
    rcpSpouse = 1,
    rcpBoth = 2,
    rcpNone = 3,
};

/// The recipient line and the choice it allows.
struct TEmailRecipientsText {
    QString Text;
    TEmailRecipients Recipients = rcpNone;
};

/// 0 to 3 keep their value; anything else gives rcpBoth.
TEmailRecipients EmailRecipientsFromInt(qint64 AValue);
int EmailRecipientsToInt(TEmailRecipients AValue);
/// rcpTaxpayer includes kind 0, rcpSpouse kind 1, rcpBoth kinds 0 to 2, rcpNone nothing.
bool EmailRecipientsInclude(TEmailRecipients ARecipients, int AKind);
bool HasEmailRecipients(TEmailRecipients ARecipients);
/// Whether the available recipients cover the requested ones: rcpBoth covers all three, the others only
/// themselves, rcpNone nothing.
bool EmailRecipientsCover(TEmailRecipients AAvailable, TEmailRecipients ARequested);

/// One person's part of a recipient line: "First Last <address>", the bare address without a name, and
/// nothing without an address. Every part is trimmed.
QString EmailRecipientAddress(const QString &AFirstName, const QString &ALastName, const QString &AEmail);

/// The two persons' parts joined with ", " and the choice (both, taxpayer, spouse or none) of the
/// addresses present.
TEmailRecipientsText BuildEmailRecipientsText(const QString &ATPFirstName, const QString &ATPLastName,
    const QString &ATPEmail, const QString &ASPFirstName, const QString &ASPLastName, const QString &ASPEmail);
/// The same, leaving out a person whose send permission (list setting) is 2 (do not send) or more.
TEmailRecipientsText BuildEmailRecipientsTextByListType(const QString &ATPFirstName, const QString &ATPLastName,
    const QString &ATPEmail, const QString &ASPFirstName, const QString &ASPLastName, const QString &ASPEmail,
    qint64 ATPListType, qint64 ASPListType);

} // namespace bcv
