/*
 * Builds one mail recipient line from two persons' names and addresses and tells which of the two
 * it reaches. Each person's part is made separately and is empty without an address; the choice is
 * then read off the parts that are not empty, so line and choice agree. The remaining functions
 * convert and compare such choices and keep no state.
 */
#include "records/clients/ClassEmailRecipients.h"

#include "foundation/text/TextRoutines.h"

namespace bcv {

TEmailRecipients EmailRecipientsFromInt(qint64 AValue)
{
    // The range is tested before the value is narrowed to the 8-bit enum: 256 gives rcpBoth
    // instead of wrapping to 0, rcpTaxpayer.
    return AValue >= rcpTaxpayer && AValue <= rcpNone ? TEmailRecipients(AValue) : rcpBoth;
}

int EmailRecipientsToInt(TEmailRecipients AValue)
{
    return int(AValue);
}

bool EmailRecipientsInclude(TEmailRecipients ARecipients, int AKind)
{
    switch (ARecipients) {
    case rcpTaxpayer:
        return AKind == 0;
    case rcpSpouse:
        return AKind == 1;
    case rcpBoth:
        // Kind 2 is included only here; a single person's choice does not take it in.
        return AKind >= 0 && AKind <= 2;
    default:
        return false;
    }
}

bool HasEmailRecipients(TEmailRecipients ARecipients)
{
    return ARecipients != rcpNone;
}

bool EmailRecipientsCover(TEmailRecipients AAvailable, TEmailRecipients ARequested)
{
    switch (AAvailable) {
    case rcpBoth:
        // A request for rcpNone is not covered, even when both are available.
        return ARequested == rcpTaxpayer || ARequested == rcpSpouse || ARequested == rcpBoth;
    case rcpTaxpayer:
    case rcpSpouse:
        return ARequested == AAvailable;
    default:
        return false;
    }
}

QString EmailRecipientAddress(const QString &AFirstName, const QString &ALastName, const QString &AEmail)
{
    const QString email = Trim(AEmail);
    if (email.isEmpty())
        return QString();
    // Trimmed before joining, so a name of blanks counts as none and the bare address is returned.
    const QString name = JoinWithSeparator(Trim(AFirstName), Trim(ALastName), QStringLiteral(" "));
    return name.isEmpty() ? email : name + QStringLiteral(" <") + email + QLatin1Char('>');
}

namespace {

TEmailRecipientsText Combine(const QString &ATaxpayer, const QString &ASpouse)
{
    TEmailRecipientsText result;
    result.Text = JoinWithSeparator(ATaxpayer, ASpouse, QStringLiteral(", "));
    if (!ATaxpayer.isEmpty())
        result.Recipients = ASpouse.isEmpty() ? rcpTaxpayer : rcpBoth;
    else
        result.Recipients = ASpouse.isEmpty() ? rcpNone : rcpSpouse;
    return result;
}

} // namespace

TEmailRecipientsText BuildEmailRecipientsText(const QString &ATPFirstName, const QString &ATPLastName,
    const QString &ATPEmail, const QString &ASPFirstName, const QString &ASPLastName, const QString &ASPEmail)
{
    return Combine(EmailRecipientAddress(ATPFirstName, ATPLastName, ATPEmail),
        EmailRecipientAddress(ASPFirstName, ASPLastName, ASPEmail));
}

TEmailRecipientsText BuildEmailRecipientsTextByListType(const QString &ATPFirstName, const QString &ATPLastName,
    const QString &ATPEmail, const QString &ASPFirstName, const QString &ASPLastName, const QString &ASPEmail,
    qint64 ATPListType, qint64 ASPListType)
{
    // A barred person gets an empty part, just like one without an address: with types 2 and 1 and
    // both addresses present, the result is rcpSpouse.
    return Combine(ATPListType >= 2 ? QString() : EmailRecipientAddress(ATPFirstName, ATPLastName, ATPEmail),
        ASPListType >= 2 ? QString() : EmailRecipientAddress(ASPFirstName, ASPLastName, ASPEmail));
}

} // namespace bcv
