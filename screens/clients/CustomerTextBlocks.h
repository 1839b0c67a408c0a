// The texts the client editor copies: the postal block, the name-and-address blocks and the folder
// label. Pure; any thread; nothing throws.
#pragma once

#include <QString>

namespace bcv {

/// The name parts of one person of a client.
struct TPersonNameParts {
    QString Prefix;
    QString FirstName;
    QString LastName;
    QString Suffix;
};

/// The parts of a client's mailing address as the editor shows them.
struct TPostalAddressParts {
    QString Line1;
    QString Line2;
    QString Line3;
    QString City;
    QString State;
    QString Zip;
    QString Country;
};

/// Prefix, first and last name separated by blanks, then ", " and the suffix; empty parts and their
/// separators left out.
QString PersonFirstLastName(const TPersonNameParts &AName);
/// The prefix, a blank, then last name, first name and suffix separated by ", "; empty parts and their
/// separators left out.
QString PersonLastFirstName(const TPersonNameParts &AName);

/// The trimmed address lines (empty ones left out), then "City, ST ZIP" and the country on lines of
/// their own; a United States country is left out. Lines end with "\n".
QString GetPostalAddressText(const TPostalAddressParts &AAddress);
/// The trimmed corporate name and the postal text on the next line; only the postal text without a name.
QString CustomerAddressBlock(const QString &ACorporateName, const TPostalAddressParts &AAddress);
/// The person's first-last name, the corporate name and the postal text, each on its own line when
/// present.
QString CustomerPersonBlock(
    const TPersonNameParts &APerson, const QString &ACorporateName, const TPostalAddressParts &AAddress);
/// "(ID) " and the corporate name for business return types ("1065", "1120", "1120S", "1041"), else
/// the taxpayer's last-first name and " / " with the spouse's when present; the return type on the
/// next line.
QString CustomerFolderLabel(qint64 ACustomerID, const QString &AReturnType, const QString &ACorporateName,
    const TPersonNameParts &ATaxpayer, const TPersonNameParts &ASpouse);

} // namespace bcv
