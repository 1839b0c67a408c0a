/*
 * Reads e-mail address lists into name and address pairs, writes a pair back as text, and searches
 * or thins out such lists. TAddressListReader scans the text once, collects the pieces of one
 * entry in a TEntry, and at a separator or the end of the text Finish checks the entry and appends
 * it. The first malformed entry throws EEmailAddressListError and the whole list is lost; the
 * functions that return bool turn this into false. IsValidEmailAddress stands apart and tests a
 * single address against a regular expression.
 */
#include "foundation/text/EmailAddress.h"

#include "foundation/text/TextRoutines.h"

#include <QMutex>
#include <QRegularExpression>

namespace bcv {

namespace {

[[noreturn]] void ListError(const QString &reason, const QString &text)
{
    throw EEmailAddressListError(QStringLiteral("Invalid e-mail address list: %1 in \"%2\"").arg(reason, text));
}

// The pieces of one entry, with quoted strings and comments already decoded.
struct TEntry {
    QString Bare; // words outside "<>": the display name before an angle address, else the address
    QString Comment; // text of the comments
    QString Angle; // the address between "<" and ">"
    bool HasAngle = false;
    // An entry with "<>" is not empty, so it reaches the address check and fails there, while the
    // gap in ",," is skipped.
    bool Empty() const { return !HasAngle && Bare.trimmed().isEmpty(); }
};

class TAddressListReader
{
public:
    explicit TAddressListReader(const QString &text) : FText(text) { }

    TEmailAddressList Read()
    {
        TEntry entry;
        const qsizetype n = FText.size();
        for (qsizetype i = 0; i < n;) {
            const QChar c = FText.at(i);
            if (c == u'"') {
                entry.Bare += QuotedString(i);
            } else if (c == u'(') {
                const QString comment = Comment(i);
                entry.Comment = JoinWithSeparator(entry.Comment, comment.trimmed(), QStringLiteral(" "));
                // The comment leaves a blank behind so that the words around it stay apart:
                // "Big(x)Shop" gives the name "Big Shop".
                entry.Bare += QLatin1Char(' ');
            } else if (c == u'<') {
                if (entry.HasAngle)
                    ListError(QStringLiteral("a second \"<\""), FText);
                // The text up to the next ">" is taken as it stands, so commas, quotes and
                // parentheses inside the brackets have no special meaning.
                const qsizetype close = FText.indexOf(QLatin1Char('>'), i + 1);
                if (close < 0)
                    ListError(QStringLiteral("missing \">\""), FText);
                entry.Angle = FText.mid(i + 1, close - i - 1).trimmed();
                entry.HasAngle = true;
                FAfterAngle = true;
                i = close + 1;
            } else if (c == u'>') {
                ListError(QStringLiteral("unexpected \">\""), FText);
            } else if (c == u',' || c == u';') {
                // ";" separates like ",", and it also closes a group. In "Team: first, second;"
                // the last Finish after the loop then sees an empty entry and adds nothing.
                Finish(entry);
                entry = TEntry();
                ++i;
            } else if (c == u':' && !entry.HasAngle && !entry.Bare.contains(QLatin1Char('@'))) {
                // "group name:" starts a group; its members follow as ordinary entries.
                entry = TEntry();
                ++i;
            } else {
                // Plain text after ">" points to a missing separator and is refused. A comment may
                // still follow, and "(Sales)" after the brackets becomes the name when no other
                // was given.
                if (FAfterAngle && !IsWhiteSpaceChar(c))
                    ListError(QStringLiteral("text after \">\""), FText);
                entry.Bare += c;
                ++i;
            }
        }
        Finish(entry);
        return FList;
    }

private:
    // Enters with i on the opening quote and leaves it just after the closing one. The quotes and
    // escaping backslashes are dropped, and separators inside lose their meaning, so "Sales,
    // North" in quotes stays one name.
    QString QuotedString(qsizetype &i)
    {
        QString value;
        for (++i; i < FText.size(); ++i) {
            const QChar c = FText.at(i);
            if (c == u'\\' && i + 1 < FText.size()) {
                value += FText.at(++i);
            } else if (c == u'"') {
                ++i;
                return value;
            } else {
                value += c;
            }
        }
        ListError(QStringLiteral("unterminated quoted string"), FText);
    }

    // Comments may nest. The outer parentheses are dropped and the inner ones kept: "(a (b) c)"
    // gives "a (b) c", because depth goes 1, 2, 1, 0 and the text ends at 0. An escaped
    // parenthesis is copied without changing depth.
    QString Comment(qsizetype &i)
    {
        QString value;
        int depth = 0;
        for (; i < FText.size(); ++i) {
            const QChar c = FText.at(i);
            if (c == u'\\' && i + 1 < FText.size()) {
                value += FText.at(++i);
                continue;
            }
            if (c == u'(' && depth++ == 0)
                continue;
            if (c == u')' && --depth == 0) {
                ++i;
                return value;
            }
            value += c;
        }
        ListError(QStringLiteral("unterminated comment"), FText);
    }

    void Finish(TEntry &entry)
    {
        // Reset before the early return, so that the text of the next entry is not mistaken for
        // text after ">".
        FAfterAngle = false;
        if (entry.Empty())
            return;
        TEmailAddressItem item;
        if (entry.HasAngle) {
            item.Address = entry.Angle;
            item.Name = CompactWhiteSpace(entry.Bare);
        } else {
            item.Address = entry.Bare.trimmed();
        }
        // Without a display name the comment serves as the name, which covers the form where an
        // address is followed by "(Sales)".
        if (item.Name.isEmpty())
            item.Name = CompactWhiteSpace(entry.Comment);
        // The last "@" is used because a quoted part before it may contain another. It needs text
        // on both sides, and white space inside the address is refused, which also catches two
        // addresses without a separator between them.
        const qsizetype at = item.Address.lastIndexOf(QLatin1Char('@'));
        bool spaced = false;
        for (const QChar c : item.Address)
            spaced = spaced || IsWhiteSpaceChar(c);
        if (at <= 0 || at == item.Address.size() - 1 || spaced)
            ListError(QStringLiteral("\"%1\" is not an e-mail address").arg(item.Address), FText);
        FList.append(item);
    }

    const QString &FText;
    TEmailAddressList FList;
    bool FAfterAngle = false;
};

// These characters have a meaning of their own in address syntax, so a name such as "Dept. A" is
// quoted because of its period.
bool NeedsQuotes(const QString &name)
{
    static const QString specials = QStringLiteral("()<>[]:;@\\,.\"");
    if (name != name.trimmed())
        return true;
    for (const QChar c : name)
        if (specials.contains(c) || c.unicode() < 32)
            return true;
    return false;
}

// Name and address must both match, ignoring case and outer blanks. The same address under two
// names counts as two entries, and the removal functions below follow this rule.
bool SameEntry(const TEmailAddressItem &a, const TEmailAddressItem &b)
{
    return a.Address.trimmed().toLower() == b.Address.trimmed().toLower()
        && a.Name.trimmed().toLower() == b.Name.trimmed().toLower();
}

} // namespace

QString TEmailAddressItem::Text() const
{
    return FormatEmailAddress(Name, Address);
}

TEmailAddressList CreateEmailAddressList(const QString &text)
{
    return TAddressListReader(text).Read();
}

// Blank text is valid, but text that holds only separators, such as ",", yields no entry and is
// not. The trimmed text is set in both cases.
bool IsValidEmailAddressListText(const QString &text, QString &trimmed)
{
    trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return true;
    try {
        return !CreateEmailAddressList(trimmed).isEmpty();
    } catch (const EEmailAddressListError &) {
        return false;
    }
}

QString FormatEmailAddress(const QString &displayName, const QString &address)
{
    const QString name = displayName.trimmed();
    if (name.isEmpty())
        return address;
    QString shown = name;
    if (NeedsQuotes(name)) {
        // Backslashes are doubled first; the other order would double those added before the
        // quotes. The result is what QuotedString decodes back to the original name.
        shown.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('"'), QStringLiteral("\\\""));
        shown = QLatin1Char('"') + shown + QLatin1Char('"');
    }
    return shown + QStringLiteral(" <") + address + QLatin1Char('>');
}

// Compares addresses only and ignores names, unlike SameEntry. The wanted address is trimmed here
// but those in the list are not, so the list should hold trimmed ones, as the reader produces.
bool EmailAddressListContains(const QString &address, const TEmailAddressList &list)
{
    const QString wanted = address.trimmed().toLower();
    if (wanted.isEmpty())
        return false;
    for (const TEmailAddressItem &item : list)
        if (item.Address.toLower() == wanted)
            return true;
    return false;
}

// A list that cannot be read counts as not containing the address, even if the address appears in
// its text.
bool EmailAddressListTextContains(const QString &address, const QString &listText)
{
    try {
        return EmailAddressListContains(address, CreateEmailAddressList(listText));
    } catch (const EEmailAddressListError &) {
        return false;
    }
}

void RemoveDuplicateAddress(TEmailAddressList &list, const TEmailAddressItem &entry, qsizetype firstIndex)
{
    const TEmailAddressItem copy = entry; // the entry may live in the list itself
    // Runs backwards so that a removal does not shift the entries still to be visited. A negative
    // firstIndex is treated as 0.
    for (qsizetype i = list.size() - 1; i >= std::max<qsizetype>(firstIndex, 0); --i)
        if (SameEntry(list.at(i), copy))
            list.removeAt(i);
}

void RemoveAddresses(const TEmailAddressList &a, TEmailAddressList &b)
{
    for (const TEmailAddressItem &entry : a)
        RemoveDuplicateAddress(b, entry, 0);
}

void RemoveDuplicateAddresses(TEmailAddressList &list)
{
    // Searching from i + 1 keeps the first of several equal entries. The size is read again on
    // each pass because the list may have shrunk.
    for (qsizetype i = 0; i < list.size(); ++i)
        RemoveDuplicateAddress(list, list.at(i), i + 1);
}

// Stricter than the list reader: the domain needs at least one dot, and the text is not trimmed,
// so an outer blank makes it invalid.
bool IsValidEmailAddress(const QString &text)
{
    // The program's validation expression, verbatim.
    static const QRegularExpression expression(
        QStringLiteral(
            R"re(^((([!#\$%&'\*\+\-\/=\?\^_`{\|}~]|\d|[a-z]|[\x{00A0}-\x{D7FF}\x{F900}-\x{FDCF}\x{FDF0}-\x{FFEF}])+(\.([!#\$%&'\*\+\-\/=\?\^_`{\|}~]|\d|[a-z]|[\x{00A0}-\x{D7FF}\x{F900}-\x{FDCF}\x{FDF0}-\x{FFEF}])+)*)|((\x22)((((\x20|\x09)*(\x0d\x0a))?(\x20|\x09)+)?(([\x01-\x08\x0b\x0c\x0e-\x1f\x7f]|\x21|[\x23-\x5b]|[\x5d-\x7e]|[\x{00A0}-\x{D7FF}\x{F900}-\x{FDCF}\x{FDF0}-\x{FFEF}])|(\\([\x01-\x09\x0b\x0c\x0d-\x7f]|[\x{00A0}-\x{D7FF}\x{F900}-\x{FDCF}\x{FDF0}-\x{FFEF}]))))*(((\x20|\x09)*(\x0d\x0a))?(\x20|\x09)+)?(\x22)))@(((\d|[a-z]|[\x{00A0}-\x{D7FF}\x{F900}-\x{FDCF}\x{FDF0}-\x{FFEF}])|((\d|[a-z]|[\x{00A0}-\x{D7FF}\x{F900}-\x{FDCF}\x{FDF0}-\x{FFEF}])(\-|\.|_|~|\d|[a-z]|[\x{00A0}-\x{D7FF}\x{F900}-\x{FDCF}\x{FDF0}-\x{FFEF}])*(\d|[a-z]|[\x{00A0}-\x{D7FF}\x{F900}-\x{FDCF}\x{FDF0}-\x{FFEF}])))\.)+(([a-z]|[\x{00A0}-\x{D7FF}\x{F900}-\x{FDCF}\x{FDF0}-\x{FFEF}])|(([a-z]|[\x{00A0}-\x{D7FF}\x{F900}-\x{FDCF}\x{FDF0}-\x{FFEF}])(\-|\.|_|~|\d|[a-z]|[\x{00A0}-\x{D7FF}\x{F900}-\x{FDCF}\x{FDF0}-\x{FFEF}])*([a-z]|[\x{00A0}-\x{D7FF}\x{F900}-\x{FDCF}\x{FDF0}-\x{FFEF}])))\.?$)re"),
        QRegularExpression::CaseInsensitiveOption);
    // All callers share the one static expression, and the lock lets them match one at a time.
    static QMutex lock;
    QMutexLocker locker(&lock);
    const QRegularExpressionMatch match = expression.match(text);
    // "$" also matches before a final line break: the match must cover the whole text.
    return match.hasMatch() && match.capturedLength(0) == text.size();
}

} // namespace bcv
