/*
 * Words the salutation choices for a pick list and builds the greeting itself from a person's name
 * parts. Both paths pass the stored choice through FromInt first, so an out-of-range value acts as
 * the full name choice. The kind of person decides the noun in the choice texts and the generic
 * greeting used when no name text results.
 */
#include "datacache/ClassPersonSalutation.h"

#include "foundation/text/TextRoutines.h"

#include <QStringList>

namespace bcv {

namespace {

QString KindWord(TPersonSalutationKind AKind)
{
    switch (AKind) {
    case psakCustomer:
        return QStringLiteral("Client");
    case psakAssociate:
        return QStringLiteral("Associate");
    case psakContact:
        return QStringLiteral("Contact");
    default:
        return QStringLiteral("Person");
    }
}

// Associates are addressed as "Client" here, although KindWord calls them "Associate"; contacts
// and unknown kinds get "Sir/Madam".
QString GenericFormOfAddress(TPersonSalutationKind AKind)
{
    return AKind == psakCustomer || AKind == psakAssociate ? QStringLiteral("Client") : QStringLiteral("Sir/Madam");
}

// Skipping empty parts avoids stray spaces when, say, the first name is missing.
QString JoinNonEmpty(const QStringList &AParts)
{
    QStringList parts;
    for (const QString &part : AParts)
        if (!part.isEmpty())
            parts.append(part);
    return parts.join(QLatin1Char(' '));
}

} // namespace

QString TPersonSalutationHelper::AsString(TPersonSalutation AValue, TPersonSalutationKind AKind)
{
    switch (FromInt(AValue)) {
    case psaCustom:
        return QStringLiteral("Custom salutation");
    case psaFirstName:
        return KindWord(AKind) + QStringLiteral(" first name");
    case psaFirstLastName:
        return KindWord(AKind) + QStringLiteral(" first name and last name");
    default:
        return KindWord(AKind) + QStringLiteral(" full name");
    }
}

void TPersonSalutationHelper::FillStrings(TStringObjectList &AStrings, TPersonSalutationKind AKind)
{
    // Counts in qint64 and relies on the enumerators being contiguous from 0 to 3. The list isn't
    // cleared, so a second call adds the choices again.
    for (qint64 value = psaCustom; value <= psaFirstLastName; ++value)
        AStrings.append({AsString(TPersonSalutation(value), AKind), value});
}

QString TPersonSalutationHelper::BuildSalutationText(TPersonSalutation AValue, TPersonSalutationKind AKind,
    const QString &ACustomText, const QString &APrefix, const QString &AFirstName, const QString &ALastName,
    const QString &ASuffix)
{
    // Trimming comes first so that a part of only spaces counts as empty in the tests below.
    const QString custom = Trim(ACustomText);
    const QString prefix = Trim(APrefix);
    const QString firstName = Trim(AFirstName);
    const QString lastName = Trim(ALastName);
    const QString suffix = Trim(ASuffix);

    TPersonSalutation choice = FromInt(AValue);
    // Has to run before the switch, so that a blank custom text gets the full name rather than the
    // generic greeting.
    if (choice == psaCustom && custom.isEmpty())
        choice = GetDefault();

    QString text;
    switch (choice) {
    case psaCustom:
        text = custom;
        break;
    case psaFirstName:
        text = firstName;
        break;
    case psaFirstLastName:
        text = JoinNonEmpty({firstName, lastName});
        break;
    default:
        // A prefix or suffix alone is no name: without one the generic form of address is used.
        if (!firstName.isEmpty() || !lastName.isEmpty()) {
            // "Dr.", no first name, "Levy" and "MD" give "Dr. Levy, MD".
            text = JoinNonEmpty({prefix, firstName, lastName});
            if (!suffix.isEmpty())
                text += QStringLiteral(", ") + suffix;
        }
        break;
    }
    // Also covers the first name choice when only a last name is known: the last name isn't used
    // as a substitute.
    return text.isEmpty() ? GenericFormOfAddress(AKind) : text;
}

} // namespace bcv
