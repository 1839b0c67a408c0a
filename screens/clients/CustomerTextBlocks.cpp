/*
 * Builds the clipboard texts of a client from plain name and address parts, without touching a
 * record or a widget. The name functions trim their parts and join them; the block functions stack
 * a name, the company and the postal text with line breaks. The folder label chooses between
 * company and person names by the return type. Empty parts drop out with their separators, so a
 * missing company leaves no blank line.
 */
#include "screens/clients/CustomerTextBlocks.h"

#include "foundation/text/CommonRoutines.h"
#include "foundation/text/TextRoutines.h"

#include <QStringList>

namespace bcv {

namespace {

const QString kLineBreak = QStringLiteral("\n");

} // namespace

QString PersonFirstLastName(const TPersonNameParts &AName)
{
    const QString blank = QStringLiteral(" ");
    const QString name
        = JoinWithSeparator3(AName.Prefix.trimmed(), AName.FirstName.trimmed(), AName.LastName.trimmed(), blank);
    // The suffix is joined in a second step to get its comma: "Dr.", "Ann", "Lee", "Jr." give "Dr.
    // Ann Lee, Jr.".
    return JoinWithSeparator(name, AName.Suffix.trimmed(), QStringLiteral(", "));
}

QString PersonLastFirstName(const TPersonNameParts &AName)
{
    const QString name = JoinWithSeparator3(
        AName.LastName.trimmed(), AName.FirstName.trimmed(), AName.Suffix.trimmed(), QStringLiteral(", "));
    // The prefix is joined last so that a blank and not a comma follows it: "Dr. Lee, Ann, Jr.".
    return JoinWithSeparator(AName.Prefix.trimmed(), name, QStringLiteral(" "));
}

QString GetPostalAddressText(const TPostalAddressParts &AAddress)
{
    QString text = FormatPostalAddressBlock(AAddress.Line1, AAddress.Line2, AAddress.Line3, kLineBreak, AAddress.City,
        AAddress.State, AAddress.Zip, AAddress.Country);
    // The shared block puts the country after a CR LF; the clipboard of this system takes LF.
    return text.replace(QStringLiteral("\r\n"), kLineBreak);
}

QString CustomerAddressBlock(const QString &ACorporateName, const TPostalAddressParts &AAddress)
{
    return JoinWithSeparator(ACorporateName.trimmed(), GetPostalAddressText(AAddress), kLineBreak);
}

QString CustomerPersonBlock(
    const TPersonNameParts &APerson, const QString &ACorporateName, const TPostalAddressParts &AAddress)
{
    return JoinWithSeparator3(
        PersonFirstLastName(APerson), ACorporateName.trimmed(), GetPostalAddressText(AAddress), kLineBreak);
}

QString CustomerFolderLabel(qint64 ACustomerID, const QString &AReturnType, const QString &ACorporateName,
    const TPersonNameParts &ATaxpayer, const TPersonNameParts &ASpouse)
{
    static const QStringList businessReturnTypes {
        QStringLiteral("1065"), QStringLiteral("1120"), QStringLiteral("1120S"), QStringLiteral("1041")};
    QString label = QLatin1Char('(') + QString::number(ACustomerID) + QStringLiteral(") ");
    // Upper-cased for the comparison only: "1120s" counts as a business type, yet the label's
    // second line shows it as typed.
    if (businessReturnTypes.contains(AsciiUpperCase(AReturnType))) {
        label += ACorporateName.trimmed();
    } else {
        label += PersonLastFirstName(ATaxpayer);
        const QString spouse = PersonLastFirstName(ASpouse);
        if (!spouse.isEmpty())
            label += QStringLiteral(" / ") + spouse;
    }
    return label + kLineBreak + AReturnType;
}

} // namespace bcv
