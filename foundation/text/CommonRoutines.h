// Free routines used all over the system: name=value and server texts, string lists, day counts,
// durations and sizes, file-name checks, GUIDs in text, binary and variant form, schedule date
// arithmetic, password rules and generated passwords, postal address blocks and the 128-member set.
//
// All are stateless and may run on any thread. They raise only the messages documented here
// (bcv::Exception, EConvertError for texts that are no number or GUID); every other input gives the
// stated fall-back value.
#pragma once

#include "foundation/core/DateTime.h"
#include "foundation/core/Variant.h"
#include "foundation/text/Convert.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <initializer_list>

namespace bcv {

// ---- Texts and lists ----------------------------------------------------------------------------

/// Splits at the first "=" into trimmed name and value; throws "Invalid Name=Value string: \"…\"".
void SplitNameValue(const QString &text, QString &name, QString &value);
/// "host:port" or "host,port": the host trimmed and upper-cased, the port read as an integer
/// (EConvertError otherwise); a text without separator is the server as it is, port 0.
void SplitServerAndPort(const QString &text, QString &server, int &port);
/// With more than one line, each line becomes "1. line", "2. line", …
void NumberStringListItems(QStringList &list);
/// "1st", "2nd", "3rd", "4th", "11th", "112th", "121st".
QString OrdinalNumberText(qint64 n);
/// The trimmed text cut at each occurrence of the character into trimmed items; an empty text gives
/// one empty item.
QStringList SplitToStringListByChar(const QString &text, QChar c);
/// The same with a separator text; `noDuplicates` skips items already present (case ignored).
QStringList SplitToStringList(const QString &text, const QString &separator, bool noDuplicates);
/// The trimmed non-empty lines joined by the separator; the list's last line, when it is one of
/// them, follows `lastSeparator` instead when that is given ("a, b and c").
QString JoinStringListItems(const QStringList &list, const QString &separator, const QString &lastSeparator = {});
/// Replaces the list by the texts that differ from `excluded` (case-sensitive), after an empty line
/// when `emptyFirst`.
void FillStringListFromArray(QStringList &list, const QStringList &texts, const QString &excluded, bool emptyFirst);
/// Whether every line of `other` is in `list` (lines compared without regard to case).
bool ListContainsAll(const QStringList &list, const QStringList &other);
/// Whether the text equals one of the texts (case-sensitive).
bool TextInArray(const QString &text, const QStringList &texts);

// ---- Day counts, durations and sizes ------------------------------------------------------------

/// "Future" (negative, when allowed), "Today" (below 1), "1 day", else "<n> days".
QString ElapsedDaysToText(bool futureAllowed, double days);
/// The number of a day-count text: "Today" and "< 1 day" 0, "", "Never", "Upcoming..." and "Future"
/// -1, "5 days" 5; 0 for anything unreadable.
int DaysTextToNumber(const QString &text);
/// -1, 0 or 1 for integer texts; empty and "N/A" sort first; a text that is no integer gives 0.
int CompareIntegerTexts(const QString &a, const QString &b);
/// "2 days 3 hours", "45 minutes"; the short form writes hours and minutes as "2 h 5 m".
QString DurationToText(bool longForm, double days);
/// "512 Bytes" (when asked), "1.5 KB", "2.0 MB".
QString ByteSizeToText(bool withBytes, qint64 size);
/// The bytes of a size text ("12 KB", "1.5 MB", "300"): -1 for "" and "N/A", 0 when unreadable.
qint64 SizeTextToBytes(const QString &text);
int CompareSizeTexts(const QString &a, const QString &b);

// ---- File and folder names ----------------------------------------------------------------------

/// The characters not allowed in file names: " * / : ; < > ? \ |
QString RemoveInvalidFileNameChars(const QString &text);
QString ReplaceInvalidFileNameChars(const QString &text, QChar replacement);
bool FileNameHasInvalidChars(const QString &text);
/// 1-based position of the first character not allowed in a name, 0 when none.
qsizetype FolderNameHasInvalidChars(const QString &text);
/// Whether a path holds any of < > | ; * ? " or a colon that is not its second character.
bool PathHasInvalidChars(const QString &text);

// ---- GUIDs --------------------------------------------------------------------------------------

/// A GUID; QUuid has the same fields (32-bit, two 16-bit, eight bytes).
using TGUID = QUuid;

/// Reads "XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX", optionally in braces, digits in either case.
/// Throws EConvertError "Invalid GUID" for anything else.
void TextToGuid(const QString &text, TGUID &guid);
void TextToGuid(const QByteArray &text, TGUID &guid);
/// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" in upper case.
QString GuidToText(const TGUID &guid);
QByteArray GuidToTextA(const TGUID &guid);
/// The 32 upper-case digits without braces and dashes.
QString GuidToCompactText(const TGUID &guid);
/// A new random GUID in the compact form.
QString CreateGuidText();
/// The 16 stored bytes: the first three fields little-endian, the last eight as they are.
QByteArray GuidToBytes(const TGUID &guid);
TGUID BytesToGuid(const QByteArray &bytes);

/// In place: a non-empty text becomes the 16-byte array (on a parse error the variant becomes Null
/// and the error is raised), an empty text Null; Empty, Null and 16-byte arrays stay. Other byte
/// arrays raise "Invalid var byte array count", other types "Invalid var type: <type number>".
void ConvertGuidVariantToBytes(Variant &value);
/// In place: a 16-byte array becomes the 38-character text; Empty, Null and texts stay; errors as above.
void ConvertGuidVariantToText(Variant &value);
/// Empty, Null and an empty text give the zero GUID; a text is parsed; a 16-byte array copied.
void VariantToGuid(const Variant &value, TGUID &guid);
/// The zero GUID gives Null, any other its 16-byte array.
void GuidToVariant(const TGUID &guid, Variant &value);

// ---- Dates (Monday 1 to Sunday 7; moves keep the time of day) -----------------------------------

/// A Saturday moves 2 days forward or 1 back, a Sunday 1 forward or 2 back.
TDateTime WeekendToWorkday(bool forward, TDateTime date);
/// Adds n working days (Monday to Friday), starting off a weekend in the direction of n.
TDateTime AddWorkdays(int n, TDateTime date);
/// Raise "Invalid month value in SetDateMonth: <n>" and the like for values out of range.
TDateTime SetDateMonth(int month, TDateTime date);
TDateTime SetDateDay(int day, TDateTime date);
TDateTime SetDateDayOfWeek(int dayOfWeek, TDateTime date);
TDateTime SetDateMonthOfQuarter(int n, TDateTime date);
TDateTime AddMonthToQuarter(int n, TDateTime date);
/// The Sunday after the date's Sunday-to-Saturday week, at midnight.
TDateTime FirstDayOfNextWeek(TDateTime date);
/// These four give midnight of the day.
TDateTime LastDayOfMonth(TDateTime date);
TDateTime FirstDayOfQuarter(TDateTime date);
TDateTime LastDayOfQuarter(TDateTime date);
TDateTime LastDayOfYear(TDateTime date);
/// Unit 1 whole seconds, 2 whole minutes, else unchanged; rounds to nearest or truncates, then
/// keeps whole milliseconds only.
TDateTime RoundDateTime(int unit, bool truncate, TDateTime date);

// ---- Passwords ----------------------------------------------------------------------------------

/// Flags of the password character classes; 0 (no flag) means all kinds when generating.
enum TPasswordCharClass : quint32 {
    pcUpperCase = 1,
    pcLowerCase = 2,
    pcLetters = 4, ///< both cases
    pcDigits = 8,
    pcSymbols = 16,
    pcAll = 32,
};
using TPasswordCharClasses = quint32;
inline constexpr int DefaultPasswordLength = 12;
inline constexpr TPasswordCharClasses DefaultPasswordCharClasses = pcLetters | pcDigits;

/// The characters a generated password draws from.
QString PasswordCharacters(TPasswordCharClasses classes);
/// `length` characters drawn uniformly from the pool with the system's cryptographic random source.
QString RandomPasswordText(int length, TPasswordCharClasses classes);
/// A random password that passes CheckPasswordRules with the length as minimum. Throws
/// bcv::Exception when the length is too short to hold every kind the classes require.
QString GeneratePassword(int length = DefaultPasswordLength, TPasswordCharClasses classes = DefaultPasswordCharClasses);
/// False with the first failed rule's message: length, no blanks, then the kinds the classes ask for.
bool CheckPasswordRules(const QString &password, TPasswordCharClasses classes, int minimumLength, QString &message);

// ---- Postal addresses ---------------------------------------------------------------------------

QString JoinWithSeparator3(const QString &a, const QString &b, const QString &c, const QString &separator);
/// Street lines, "City, ST 12345" and the country on its own line unless it names the United States.
QString FormatPostalAddressBlock(const QString &street1, const QString &street2, const QString &street3,
    const QString &separator, const QString &city, const QString &state, const QString &zip, const QString &country);
QString AppendCityStateZipCountry(const QString &text, const QString &city, const QString &state,
    const QString &separator, const QString &zip, const QString &country);
QString FormatPostalAddress(const QString &street1, const QString &street2, const QString &street3,
    const QString &separator, const QString &city, const QString &state, const QString &zip, const QString &country);

// ---- 128-member integer set ---------------------------------------------------------------------

/// The members 0 to 127, one bit each in four 32-bit words (member n is bit n mod 32 of word n div 32).
/// A value type. Values outside 0 to 127 raise "Value less than 0 is not supported in
/// T128BitMask.Include" (or "greater than 127", with the operation's name).
struct T128BitMask {
    quint32 i1 = 0;
    quint32 i2 = 0;
    quint32 i3 = 0;
    quint32 i4 = 0;

    /// Clears, then includes each value.
    void Init(std::initializer_list<int> values);
    void Clear() { i1 = i2 = i3 = i4 = 0; }
    void Include(int value);
    void Include(const T128BitMask &mask);
    void Include(const QList<int> &values);
    void Exclude(int value);
    void Exclude(const T128BitMask &mask);
    bool Has(int value) const;
    /// The members in ascending order.
    QList<int> ToArray() const;
    int Count() const;
    bool operator==(const T128BitMask &) const = default;

private:
    quint32 &Word(int value, const char *operation);
};

/// The computer's name (at most 256 characters), trimmed. Any thread.
QString GetLocalComputerName();

} // namespace bcv
