// Routines that build and tidy the texts the program shows and stores: joins, sentences, counts with
// words, count-dependent message blocks, captions, English lists, prefixes and character edits.
//
// All are pure functions of their arguments and may run on any thread. Positions are 1-based with 0
// for "not found". Only FlagsToEnglishList, ResolvePluralBlocks and FormatPlural raise (bcv::Exception,
// and EConvertError from the formatter).
#pragma once

#include "foundation/text/CharSet.h"
#include "foundation/text/Format.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace bcv {

// ---- Trimming and ASCII case -------------------------------------------------------------------

/// Removes leading and trailing characters of code 32 or below.
QString Trim(const QString &text);
QString TrimLeft(const QString &text);
QString TrimRight(const QString &text);
/// Changes only the letters a to z (or A to Z).
QString AsciiUpperCase(const QString &text);
QString AsciiLowerCase(const QString &text);
/// White space of the text routines: the codes 9 to 13, 32 and 160.
bool IsWhiteSpaceChar(QChar c);

// ---- Character edits ---------------------------------------------------------------------------

qsizetype FirstCharPos(const QString &text, QChar c);
/// The last occurrence within the first `limit` characters.
qsizetype LastCharPos(const QString &text, QChar c, qsizetype limit);
QString DoubleChar(const QString &text, QChar c);
/// Each pair of the character becomes one: "&&&" gives "&&".
QString UndoubleChar(const QString &text, QChar c);
QString RemoveTrailingChar(const QString &text, QChar c);
QString RemoveChar(const QString &text, QChar c);
QString RemoveCharsInSet(const QString &text, const TCharSet &set);
QString ReplaceChar(const QString &text, QChar oldChar, QChar newChar);
bool ContainsAnyChar(const QString &text, const QString &chars);
qsizetype FirstPosOfAnyChar(const QString &text, const QString &chars);
bool ContainsZeroByte(const void *buffer, qsizetype length);

// ---- Joining and tidying -----------------------------------------------------------------------

/// first + separator + second, leaving out the separator when either is empty.
QString JoinWithSeparator(const QString &first, const QString &second, const QString &separator);
QString JoinArrayWithSeparator(const QStringList &texts, const QString &separator);
QString ConcatIfBothNonEmpty(const QString &first, const QString &second);
/// Trimmed, with "." added unless empty or ending in ".", "?" or "!".
QString EnsureSentenceEnd(const QString &text);
/// Two sentences joined, each ending as a sentence: ("First", "second", " ") gives "First. second.".
QString JoinSentences(const QString &first, const QString &second, const QString &separator);
/// Drops outer white space and turns inner runs of it into one blank.
QString CompactWhiteSpace(const QString &text);
/// Lines become sentences on one line; a text without line breaks is only compacted.
QString TextToSingleLine(const QString &text);
/// The text when at most maximum + 3 long, else its first `maximum` characters and "...".
QString TruncateWithEllipsis(const QString &text, qsizetype maximum);
/// "Prefix #12: \"Description\"", the description compacted and cut at `maximum`.
QString FormatNumberedCaption(const QString &prefix, const QString &description, qsizetype maximum, qint64 id);
/// "1 day", "-1 day", "0 days"; an empty word leaves no blank.
QString CountToText(qint64 count, const QString &singular, const QString &plural);
/// prefix, count and suffix with blanks between the non-empty parts, prefix and suffix chosen by
/// whether the count is 1 or -1.
QString CountToTextEx(const QString &singularPrefix, const QString &pluralPrefix, qint64 count,
    const QString &singularSuffix, const QString &pluralSuffix);
/// The names of the set flags as an English list: "A", "A and B", "A, B, and C". Throws
/// bcv::Exception when the arrays differ in length.
QString FlagsToEnglishList(const QList<bool> &flags, const QStringList &names);

/// Resolves count-dependent blocks "{zero|one|other}" of the template, the first block by
/// values[firstIndex], the next by the next value, and so on; a block nested in an alternative takes
/// the next value. 0 picks the first alternative, 1 the second, anything else the third. Throws
/// bcv::Exception naming the missing separator or bracket and the block's value index.
QString ResolvePluralBlocks(const QString &templ, const QList<qint64> &values, qsizetype firstIndex = 0);
/// Formats the template with the number as its one argument, then resolves every block by that same
/// number: "Cleaned %d old {records|record|records}." with 1 gives "Cleaned 1 old record.". The
/// number is substituted once, so "%" or "%d" in the text that the formatter put in is never read
/// as a specifier. Throws what Format and ResolvePluralBlocks throw.
QString FormatPlural(const QString &templ, qint64 number);

// ---- Prefixes, suffixes and lists --------------------------------------------------------------

/// Whether the text starts with a non-empty prefix; ignoring case compares upper-cased characters.
bool HasTextPrefix(const QString &text, const QString &prefix, bool ignoreCase);
bool HasTextSuffix(const QString &text, const QString &suffix);
QString RemoveTextSuffix(const QString &text, const QString &suffix);
/// The trimmed text with the prefix and a blank in front unless it starts with it (ASCII case
/// ignored) or either is blank.
QString AddPrefixIfMissing(const QString &prefix, const QString &text);
/// Whether an item of the delimited list equals the item, ignoring case. An item with blanks before
/// its delimiter never matches; blanks after a delimiter are harmless.
bool CharDelimitedTextContains(const QString &listText, QChar delimiter, const QString &item);
bool DelimitedTextContains(const QString &listText, const QString &separator, const QString &item);
/// Moves the longest common beginning of both texts that ends in the delimiter into `prefix` and
/// removes it from both; false (nothing changed) when there is none.
bool SplitCommonPrefix(QString &first, QString &second, QString &prefix, QChar delimiter);

} // namespace bcv
