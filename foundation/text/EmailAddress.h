// E-mail address lists: an RFC 5322 address-list reader and writer, list membership and duplicate
// removal, and the program's validation expression for a single address.
#pragma once

#include "foundation/core/Exception.h"

#include <QList>
#include <QString>

namespace bcv {

/// A text that is no address list; the message says what is wrong and where.
class EEmailAddressListError : public Exception
{
public:
    using Exception::Exception;
};

/// One address with its display name. A value type.
struct TEmailAddressItem {
    QString Name;
    QString Address;

    /// The header form: the address alone, or the name (quoted when it needs to be) and "<address>".
    QString Text() const;
    bool operator==(const TEmailAddressItem &) const = default;
};

/// Addresses in the order of the text. A value type.
using TEmailAddressList = QList<TEmailAddressItem>;

/// Reads comma-separated addresses ("Ann Lee" <ann@example.com>, bob@example.com (Bob), group: a@x.org;).
/// Group names are dropped, their members kept; a comment stands in for a missing display name; empty
/// entries are skipped. Throws EEmailAddressListError for unbalanced quotes, comments or angle
/// brackets and for an entry that is no address (local part "@" domain). Pure; any thread.
TEmailAddressList CreateEmailAddressList(const QString &text);
/// True for an empty text and for a text that reads as at least one address; `trimmed` receives
/// the trimmed text.
bool IsValidEmailAddressListText(const QString &text, QString &trimmed);
/// The header form of one address with its name.
QString FormatEmailAddress(const QString &displayName, const QString &address);
/// Whether an entry's address equals the trimmed address, case ignored; false for an empty address.
bool EmailAddressListContains(const QString &address, const TEmailAddressList &list);
/// The same against a list text; a text that is no address list contains nothing.
bool EmailAddressListTextContains(const QString &address, const QString &listText);
/// Deletes, from the last entry down to `firstIndex`, every entry whose trimmed address and name
/// equal the entry's, case ignored.
void RemoveDuplicateAddress(TEmailAddressList &list, const TEmailAddressItem &entry, qsizetype firstIndex);
/// Removes from `b` every entry that matches an entry of `a`.
void RemoveAddresses(const TEmailAddressList &a, TEmailAddressList &b);
/// Keeps the first of each set of matching entries.
void RemoveDuplicateAddresses(TEmailAddressList &list);
/// Whether the whole text is one address by the program's validation expression (case ignored).
/// The expression is compiled once; any thread.
bool IsValidEmailAddress(const QString &text);

} // namespace bcv
