// Position-based text readers (digits, dates, ISO 8601 date-times, tokens), token iteration, a text
// classifier and the caption and sentence case converters.
//
// Readers take a 1-based start position and return the position after what they consumed, so that
// calls chain; reaching the end of the text gives length + 1. They throw bcv::Exception with a message
// that quotes the whole input (EConvertError for an impossible date or time). All routines are pure
// and may run on any thread.
#pragma once

#include "foundation/core/DateTime.h"
#include "foundation/text/CharSet.h"

#include <QString>
#include <functional>

namespace bcv {

// ---- Digit readers ------------------------------------------------------------------------------
// Read decimal digits into a signed 64-bit value up to the delimiter (or a member of the set) and
// return the position after it. Delimiter 0 (or code 0 in the set) lets the end of the text stand in
// place of a delimiter; the delimiter found is then 0. A value beyond 64 bits is an invalid character.

qsizetype ReadDigitsUntil(qsizetype start, const QString &text, QChar delimiter, qint64 &value);
qsizetype ReadDigitsUntilCounted(qsizetype start, const QString &text, QChar delimiter, qint64 &value, int &digitCount);
qsizetype ReadDigitsUntilEx(qsizetype start, const QString &text, QChar delimiter, qint64 &value, QChar &found);
qsizetype ReadDigitsUntilAny(
    qsizetype start, const QString &text, const TCharSet &delimiters, qint64 &value, QChar &found);
qsizetype ReadDigitsUntilAnyCounted(
    qsizetype start, const QString &text, const TCharSet &delimiters, qint64 &value, QChar &found, int &digitCount);

// ---- Date readers -------------------------------------------------------------------------------

/// Reads year "-" month "-" day up to the terminal (any number of digits each).
qsizetype ReadYmdDate(qsizetype start, const QString &text, QChar terminal, TDateTime &date);
qsizetype ReadYmdDateFromStart(const QString &text, QChar terminal, TDateTime &date);
/// The whole text as one YYYY-MM-DD date; throws "Invalid YYYY-MM-DD date format: \"…\"" otherwise.
TDateTime YmdTextToDate(const QString &text);
/// Reads an ISO 8601 date or date-time ("2020-06-01T12:30:15.5+02:00") up to the terminal. A zone
/// offset or "Z" sets `zoneGiven` and turns the value into UTC; year 0 gives the value 0.
qsizetype ReadIso8601DateTime(qsizetype start, const QString &text, QChar terminal, bool &zoneGiven, TDateTime &value);

// ---- Token readers ------------------------------------------------------------------------------

/// The token up to the delimiter without surrounding white space; the white space after the
/// delimiter is skipped too.
qsizetype ReadTrimmedToken(qsizetype start, const QString &text, QChar delimiter, QString &token);
/// As ReadTrimmedToken up to any member of the set, which is reported; a white-space delimiter
/// followed by another member reports and consumes that member ("a , b" gives "a" and ",").
qsizetype ReadTrimmedTokenEx(
    qsizetype start, const QString &text, const TCharSet &delimiters, QChar &found, QString &token);
/// Every character up to the first member of the set, untrimmed.
qsizetype ReadUntilDelimiters(qsizetype start, const QString &text, const TCharSet &delimiters, QString &token);
/// A token between quote characters after any run of delimiters; `after` is the character after the
/// closing quote (0 at the end). A white-space delimiter after it is skipped as a whole run.
qsizetype ReadQuotedToken(
    qsizetype start, const QString &text, QChar quote, QChar delimiter, QString &token, QChar &after);
/// The first position at or after start whose character is not in the set.
qsizetype SkipCharsInSet(qsizetype start, const QString &text, const TCharSet &set);

/// Receives each non-empty token; setting `stop` ends the iteration.
using TDelimitedTokenHandler = std::function<void(const QString &token, bool &stop)>;
using TDelimitedTokenHandlerEx = std::function<void(const QString &token, bool isLast, bool &stop)>;
/// Untrimmed tokens between the delimiters; empty ones are skipped.
void IterateDelimitedTokens(const QString &text, QChar delimiter, const TDelimitedTokenHandler &handler);
/// Trimmed tokens read with ReadTrimmedTokenEx; the set decides whether the end of the text is
/// accepted (code 0).
void IterateDelimitedTokensEx(const QString &text, const TCharSet &delimiters, const TDelimitedTokenHandlerEx &handler);

// ---- Others -------------------------------------------------------------------------------------

/// 0 empty, 1 only white space, 2 only digits 0 to 9, 3 only ASCII letters, 4 anything else.
int ClassifyText(const QString &text);
/// The members in ascending order, code 0 left out.
QString CharSetToText(const TCharSet &set);

/// The caption and sentence case converters. They change only the first letter of a word (letters,
/// digits and "_"), never a word in capitals or mixed case (USA, iPhone), and never fail.
class TStdStringCutter
{
public:
    /// "open file" gives "Open File"; with ACapitalizeFirstWordOnly "Open file".
    static QString ToCaptionCase(const QString &text, bool ACapitalizeFirstWordOnly = false);
    /// "Open The File" gives "Open the file"; with ACapitalizeFirstWord an all-lower first word gets
    /// a capital, without it a capitalised first word is lowered too.
    static QString ToSentenceCase(const QString &text, bool ACapitalizeFirstWord = true);
};

} // namespace bcv
