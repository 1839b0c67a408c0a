/*
 * Supplies helpers that trim, edit, join and shorten text, build captions, counts and lists in
 * English, and choose wording by number. Positions given and returned are 1-based, with 0 for "not
 * found". The simple routines carry the others: sentence joining and line folding rest on Trim,
 * CompactWhiteSpace and JoinWithSeparator, which adds a separator only between two non-empty
 * texts. Count-dependent blocks are resolved by ResolvePluralBlocks and AlternativeEnd, which call
 * each other for nested blocks. No state is kept between calls, and results come back as new
 * strings, except that SplitCommonPrefix edits its arguments.
 */
#include "foundation/text/TextRoutines.h"

#include <cstring>

namespace bcv {

namespace {

bool EndsAsSentence(const QString &text)
{
    return text.endsWith(QLatin1Char('.')) || text.endsWith(QLatin1Char('?')) || text.endsWith(QLatin1Char('!'));
}

// Minus one takes the singular, zero the plural: "-1 file", "0 files".
bool IsOneOrMinusOne(qint64 count)
{
    return count == 1 || count == -1;
}

} // namespace

// ---- Trimming and ASCII case -------------------------------------------------------------------

QString Trim(const QString &text)
{
    // Cuts all codes up to 32, control characters included, but not the no-break space (160),
    // which IsWhiteSpaceChar does accept. A text of blanks only ends with first equal to last and
    // gives an empty result.
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text.at(first).unicode() <= 32)
        ++first;
    while (last > first && text.at(last - 1).unicode() <= 32)
        --last;
    return first == 0 && last == text.size() ? text : text.mid(first, last - first);
}

QString TrimLeft(const QString &text)
{
    qsizetype first = 0;
    while (first < text.size() && text.at(first).unicode() <= 32)
        ++first;
    return text.mid(first);
}

QString TrimRight(const QString &text)
{
    qsizetype last = text.size();
    while (last > 0 && text.at(last - 1).unicode() <= 32)
        --last;
    return text.left(last);
}

QString AsciiUpperCase(const QString &text)
{
    // Other letters, such as "ä", stay as they are and the length does not change, so positions in
    // the result match those in the source.
    QString r = text;
    for (QChar &c : r)
        if (c.unicode() >= 'a' && c.unicode() <= 'z')
            c = QChar(c.unicode() - 32);
    return r;
}

QString AsciiLowerCase(const QString &text)
{
    QString r = text;
    for (QChar &c : r)
        if (c.unicode() >= 'A' && c.unicode() <= 'Z')
            c = QChar(c.unicode() + 32);
    return r;
}

// Differs from the test in Trim: it takes the no-break space but not control characters such as
// code 0 or 31.
bool IsWhiteSpaceChar(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 9 && u <= 13) || u == 32 || u == 160;
}

// ---- Character edits ---------------------------------------------------------------------------

qsizetype FirstCharPos(const QString &text, QChar c)
{
    // A failed search gives -1, which becomes 0.
    return text.indexOf(c) + 1;
}

qsizetype LastCharPos(const QString &text, QChar c, qsizetype limit)
{
    // The limit is the last position that may match: in "a.b.c" with limit 3 the search starts at
    // the b and returns 2. A limit of 0 or less finds nothing.
    for (qsizetype i = std::min(limit, text.size()) - 1; i >= 0; --i)
        if (text.at(i) == c)
            return i + 1;
    return 0;
}

QString DoubleChar(const QString &text, QChar c)
{
    QString r = text;
    return r.replace(c, QString(2, c));
}

QString UndoubleChar(const QString &text, QChar c)
{
    QString r;
    r.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        r += text.at(i);
        // Pairs collapse from left to right, which undoes DoubleChar: four in a row become two. An
        // odd one is kept, so three also become two.
        if (text.at(i) == c && i + 1 < text.size() && text.at(i + 1) == c)
            ++i;
    }
    return r;
}

QString RemoveTrailingChar(const QString &text, QChar c)
{
    return text.endsWith(c) ? text.chopped(1) : text;
}

QString RemoveChar(const QString &text, QChar c)
{
    QString r = text;
    return r.remove(c);
}

QString RemoveCharsInSet(const QString &text, const TCharSet &set)
{
    QString r;
    r.reserve(text.size());
    for (const QChar c : text)
        if (!set.Contains(c))
            r += c;
    return r;
}

QString ReplaceChar(const QString &text, QChar oldChar, QChar newChar)
{
    QString r = text;
    return r.replace(oldChar, newChar);
}

bool ContainsAnyChar(const QString &text, const QString &chars)
{
    return FirstPosOfAnyChar(text, chars) > 0;
}

qsizetype FirstPosOfAnyChar(const QString &text, const QString &chars)
{
    for (qsizetype i = 0; i < text.size(); ++i)
        if (chars.contains(text.at(i)))
            return i + 1;
    return 0;
}

bool ContainsZeroByte(const void *buffer, qsizetype length)
{
    // The length test comes first because a negative length would turn into a huge unsigned count.
    return length > 0 && std::memchr(buffer, 0, static_cast<size_t>(length)) != nullptr;
}

// ---- Joining and tidying -----------------------------------------------------------------------

QString JoinWithSeparator(const QString &first, const QString &second, const QString &separator)
{
    if (second.isEmpty())
        return first;
    if (first.isEmpty())
        return second;
    return first + separator + second;
}

QString JoinArrayWithSeparator(const QStringList &texts, const QString &separator)
{
    QString r;
    // Empty entries leave no stray separator: "a", "" and "b" joined with ", " give "a, b".
    for (const QString &t : texts)
        r = JoinWithSeparator(r, t, separator);
    return r;
}

QString ConcatIfBothNonEmpty(const QString &first, const QString &second)
{
    return first.isEmpty() || second.isEmpty() ? QString() : first + second;
}

QString EnsureSentenceEnd(const QString &text)
{
    // A blank text stays empty instead of becoming a lone full stop.
    const QString t = Trim(text);
    return t.isEmpty() || EndsAsSentence(t) ? t : t + QLatin1Char('.');
}

QString JoinSentences(const QString &first, const QString &second, const QString &separator)
{
    // The full stop goes in only where the first text lacks an end mark: "Done" and "Next" joined
    // with a space give "Done. Next.", and so do "Done." and "Next".
    const QString a = Trim(first);
    const QString b = Trim(second);
    QString r;
    if (a.isEmpty())
        r = b;
    else if (b.isEmpty())
        r = a;
    else if (EndsAsSentence(a))
        r = JoinWithSeparator(a, b, separator);
    else
        r = Trim(JoinWithSeparator(a, b, QLatin1Char('.') + separator));
    return EnsureSentenceEnd(r);
}

QString CompactWhiteSpace(const QString &text)
{
    QString r;
    r.reserve(text.size());
    bool pending = false;
    for (const QChar c : text) {
        if (IsWhiteSpaceChar(c)) {
            // White space is only remembered here and written when another character follows.
            // Leading runs are dropped because the result is still empty, trailing ones because
            // nothing follows: "  a  b " gives "a b".
            pending = !r.isEmpty();
            continue;
        }
        if (pending)
            r += QLatin1Char(' ');
        pending = false;
        r += c;
    }
    return r;
}

QString TextToSingleLine(const QString &text)
{
    // A text without line breaks gets no full stop added. The check is needed because
    // CompactWhiteSpace would also turn line breaks into spaces and lose the borders between
    // lines.
    if (!text.contains(QLatin1Char('\r')) && !text.contains(QLatin1Char('\n')))
        return Trim(CompactWhiteSpace(text));
    QString r;
    qsizetype start = 0;
    const qsizetype n = text.size();
    while (start <= n) {
        qsizetype end = start;
        while (end < n && text.at(end) != QLatin1Char('\r') && text.at(end) != QLatin1Char('\n'))
            ++end;
        // Each non-empty line becomes a sentence: "Line one", a break and "line two" give "Line
        // one. line two.". Blank lines vanish.
        const QString line = CompactWhiteSpace(Trim(text.mid(start, end - start)));
        if (!line.isEmpty())
            r = JoinSentences(r, line, QStringLiteral(" "));
        if (end >= n)
            break;
        start
            = end + (text.at(end) == QLatin1Char('\r') && end + 1 < n && text.at(end + 1) == QLatin1Char('\n') ? 2 : 1);
    }
    return Trim(r);
}

QString TruncateWithEllipsis(const QString &text, qsizetype maximum)
{
    // Cuts only where that makes the text shorter. With maximum 10, a text of 13 characters stays
    // whole, while one of 14 becomes 10 characters plus the dots, again 13.
    if (text.size() <= maximum + 3)
        return text;
    // A negative count would make left() return the whole text, hence the lower bound of 0.
    return text.left(std::max<qsizetype>(maximum, 0)) + QStringLiteral("...");
}

QString FormatNumberedCaption(const QString &prefix, const QString &description, qsizetype maximum, qint64 id)
{
    const QString caption = JoinWithSeparator(prefix, Format(QStringLiteral("#%0:d"), {id}), QStringLiteral(" "));
    // The description is cut before it is quoted, so the quotes do not count towards the maximum.
    // "Task", "Fix it" and 42 give Task #42: "Fix it"; an empty description leaves just "Task
    // #42", without the colon.
    QString d = TruncateWithEllipsis(CompactWhiteSpace(description), maximum);
    if (!d.isEmpty() && !d.startsWith(QLatin1Char('"')))
        d = QLatin1Char('"') + d + QLatin1Char('"');
    return JoinWithSeparator(caption, d, QStringLiteral(": "));
}

QString CountToText(qint64 count, const QString &singular, const QString &plural)
{
    const QString &word = IsOneOrMinusOne(count) ? singular : plural;
    return JoinWithSeparator(QString::number(count), word, QStringLiteral(" "));
}

QString CountToTextEx(const QString &singularPrefix, const QString &pluralPrefix, qint64 count,
    const QString &singularSuffix, const QString &pluralSuffix)
{
    const bool one = IsOneOrMinusOne(count);
    const QString &prefix = one ? singularPrefix : pluralPrefix;
    const QString &suffix = one ? singularSuffix : pluralSuffix;
    QString r = QString::number(count);
    if (!prefix.isEmpty())
        r = prefix + QLatin1Char(' ') + r;
    if (!suffix.isEmpty())
        r += QLatin1Char(' ') + suffix;
    return r;
}

QString FlagsToEnglishList(const QList<bool> &flags, const QStringList &names)
{
    // Flags and names are paired by index, so the lists must have the same length.
    if (flags.size() != names.size())
        throw Exception(QStringLiteral("Enumeration array length does not match the string array length"));
    // The chosen names are collected first because the joining words depend on their number: two
    // give "a and b", three give "a, b, and c".
    QStringList set;
    for (qsizetype i = 0; i < flags.size(); ++i)
        if (flags.at(i))
            set.append(names.at(i));
    QString r;
    for (qsizetype i = 0; i < set.size(); ++i) {
        if (i == 0)
            r = set.at(i);
        else if (i < set.size() - 1)
            r += QStringLiteral(", ") + set.at(i);
        else
            r += (set.size() <= 2 ? QStringLiteral(" and ") : QStringLiteral(", and ")) + set.at(i);
    }
    return r;
}

// ---- Count-dependent blocks --------------------------------------------------------------------

namespace {

[[noreturn]] void PluralError(const QString &message)
{
    throw Exception(message);
}

// Finds where the alternative starting at `start` ends (at `endChar`), resolving a block nested in
// it with the next value first. `text` may change; returns the end's index.
qsizetype AlternativeEnd(QString &text, qsizetype start, QChar endChar, const QList<qint64> &values,
    qsizetype valueIndex, const QString &missingEndMessage)
{
    // This may still be a mark inside a nested block; the search is repeated below once such a
    // block has been resolved.
    qsizetype end = text.indexOf(endChar, start);
    if (end < 0)
        PluralError(missingEndMessage);
    const qsizetype nested = text.indexOf(QLatin1Char('{'), start);
    if (nested < 0 || nested > end)
        return end;
    const qsizetype close = text.indexOf(QLatin1Char('}'), start);
    if (close < 0)
        PluralError(QStringLiteral("Closing bracket \"}\" not found for block #%1").arg(valueIndex + 1));
    if (close < nested)
        PluralError(QStringLiteral("The closing bracket \"}\" cannot be before the opening bracket \"{\""));
    // Passes on everything from the nested bracket, so the call also resolves later blocks, each
    // with the next value, as far as values remain. Text before `nested` is untouched, which keeps
    // the indexes that the caller already holds valid.
    text = text.left(nested) + ResolvePluralBlocks(text.mid(nested), values, valueIndex + 1);
    end = text.indexOf(endChar, start);
    if (end < 0)
        PluralError(missingEndMessage);
    if (endChar == QLatin1Char('|')) {
        const qsizetype closeAfter = text.indexOf(QLatin1Char('}'), start);
        if (closeAfter >= 0 && closeAfter < end)
            PluralError(QStringLiteral("The closing bracket \"}\" cannot be before separator \"|\""));
    }
    return end;
}

} // namespace

QString ResolvePluralBlocks(const QString &templ, const QList<qint64> &values, qsizetype firstIndex)
{
    // Values go to blocks in the order of their opening brackets, nested ones included, whether or
    // not the alternative around them is chosen. Blocks beyond the last value stay in the text.
    QString r = templ;
    for (qsizetype i = std::max<qsizetype>(firstIndex, 0); i < values.size(); ++i) {
        const qsizetype open = r.indexOf(QLatin1Char('{'));
        if (open < 0)
            break;
        // The three ends must be found in this order: each call may rewrite r from its start
        // onwards, so only marks further left are settled. With values 2 and 1,
        // "{none|one|{no|a|some} left}" first becomes "{none|one|a left}" and then "a left".
        const qsizetype s1 = AlternativeEnd(r, open + 1, QLatin1Char('|'), values, i,
            QStringLiteral("Separator #1 \"|\" not found for block #%1").arg(i));
        const qsizetype s2 = AlternativeEnd(r, s1 + 1, QLatin1Char('|'), values, i,
            QStringLiteral("Separator #2 \"|\" not found for block #%1").arg(i));
        const qsizetype close = AlternativeEnd(
            r, s2 + 1, QLatin1Char('}'), values, i, QStringLiteral("The closing bracket \"}\" was not found"));
        const qint64 v = values.at(i);
        // Only 0 and 1 have their own wording; all other values, negative ones included, take the
        // third alternative.
        const QString chosen = v == 0 ? r.mid(open + 1, s1 - open - 1)
            : v == 1                  ? r.mid(s1 + 1, s2 - s1 - 1)
                                      : r.mid(s2 + 1, close - s2 - 1);
        r = r.left(open) + chosen + r.mid(close + 1);
    }
    return r;
}

QString FormatPlural(const QString &templ, qint64 number)
{
    // Formatting once and then resolving the blocks keeps a "%" that the formatter put in (or that
    // "%%" became) from being read as a specifier on a later pass.
    QString current = Format(templ, {number});
    // The list holds just this number, so each pass resolves the first block left and all blocks
    // follow the same count: "{no files|one file|%d files}" with 3 gives "3 files".
    const QList<qint64> values {number};
    for (;;) {
        // Each pass replaces one block by one of its alternatives, so the text shrinks until no
        // block is left.
        QString next = ResolvePluralBlocks(current, values, 0);
        if (next == current)
            return current;
        current = std::move(next);
    }
}

// ---- Prefixes, suffixes and lists --------------------------------------------------------------

bool HasTextPrefix(const QString &text, const QString &prefix, bool ignoreCase)
{
    // An empty prefix never matches, unlike with startsWith.
    if (prefix.isEmpty() || text.size() < prefix.size())
        return false;
    if (!ignoreCase)
        return text.startsWith(prefix);
    // Compares one character at a time, so case folding cannot change the length: "ß" does not
    // match "SS".
    for (qsizetype i = 0; i < prefix.size(); ++i)
        if (text.at(i).toUpper() != prefix.at(i).toUpper())
            return false;
    return true;
}

bool HasTextSuffix(const QString &text, const QString &suffix)
{
    // An empty suffix does not count as present, though endsWith would accept it.
    return !suffix.isEmpty() && text.endsWith(suffix);
}

QString RemoveTextSuffix(const QString &text, const QString &suffix)
{
    return HasTextSuffix(text, suffix) ? text.left(text.size() - suffix.size()) : text;
}

QString AddPrefixIfMissing(const QString &prefix, const QString &text)
{
    const QString t = Trim(text);
    // The prefix is recognised without regard to ASCII case, and the text keeps its own spelling:
    // "Error" before "error 5" gives "error 5", before "disk full" it gives "Error disk full".
    if (Trim(prefix).isEmpty() || t.isEmpty() || AsciiUpperCase(t.left(prefix.size())) == AsciiUpperCase(prefix))
        return t;
    return JoinWithSeparator(prefix, t, QStringLiteral(" "));
}

namespace {

bool DelimitedContains(const QString &listText, QStringView delimiter, const QString &item)
{
    // Without a delimiter the list is a single item. Returning here also matters for the loop
    // below, which needs a delimiter of some length to move forward.
    if (delimiter.isEmpty())
        return Trim(listText).compare(item, Qt::CaseInsensitive) == 0;
    QString rest = Trim(listText);
    for (qsizetype at = rest.indexOf(delimiter); at >= 0; at = rest.indexOf(delimiter)) {
        const QString part = rest.left(at);
        if (part.size() == item.size() && Trim(part).compare(item, Qt::CaseInsensitive) == 0)
            return true;
        // Trimming the remainder drops white space after the delimiter: "red, Green" is cut to
        // "Green", which then matches "green".
        rest = Trim(rest.mid(at + delimiter.size()));
    }
    return rest.compare(item, Qt::CaseInsensitive) == 0;
}

} // namespace

bool CharDelimitedTextContains(const QString &listText, QChar delimiter, const QString &item)
{
    // The view points at the parameter itself, which lives until the call returns.
    return DelimitedContains(listText, QStringView(&delimiter, 1), item);
}

bool DelimitedTextContains(const QString &listText, const QString &separator, const QString &item)
{
    return DelimitedContains(listText, separator, item);
}

bool SplitCommonPrefix(QString &first, QString &second, QString &prefix, QChar delimiter)
{
    qsizetype common = 0;
    const qsizetype n = std::min(first.size(), second.size());
    while (common < n && first.at(common) == second.at(common))
        ++common;
    if (common == 0)
        return false;
    // The cut falls after the last shared delimiter, not inside a word: "Files/Open" and
    // "Files/Option" share "Files/Op", but the prefix is "Files/", leaving "Open" and "Option". If
    // no delimiter is shared, all arguments stay unchanged.
    const qsizetype lastDelimiter = first.left(common).lastIndexOf(delimiter);
    if (lastDelimiter < 0)
        return false;
    // Has to be copied before the next line removes it from the first text.
    prefix = first.left(lastDelimiter + 1);
    first.remove(0, lastDelimiter + 1);
    second.remove(0, lastDelimiter + 1);
    return true;
}

} // namespace bcv
