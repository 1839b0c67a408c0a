/*
 * Checks the small readers that cut numbers, dates and tokens out of a string. They share one
 * convention: positions count from 1, and a reader returns where the next read goes on, so calls
 * can be chained over one text. The character 0 as a delimiter stands for the end of the text,
 * where the position returned is the length plus one. Bad input raises an exception, whose text
 * MessageOf hands to the comparison. Iteration, classification and case conversion of texts are
 * tested at the end.
 */
#include "foundation/text/StdStringCutter.h"
#include "foundation/text/Convert.h"
#include "testsupport/PrintQt.h"
#include "testsupport/TestHelpers.h"

#include <gtest/gtest.h>

using namespace bcv;
using namespace bcv::test;

namespace {

TEST(StdStringCutter, DigitReadersReportDelimiterAndPosition)
{
    qint64 v = 0;
    QChar found;
    int digits = 0;
    // The "-" stands at position 3, so reading goes on at 4. The next call starts there and ends
    // at 6, one past the last character.
    EXPECT_EQ(ReadDigitsUntil(1, S("12-34"), u'-', v), 4);
    EXPECT_EQ(v, 12);
    EXPECT_EQ(ReadDigitsUntil(4, S("12-34"), QChar(0), v), 6);
    EXPECT_EQ(v, 34);
    // The digit count keeps what the value loses: "007" is 7, but written with three digits.
    EXPECT_EQ(ReadDigitsUntilAnyCounted(1, S("007;x"), TCharSet {u',', u';'}, v, found, digits), 5);
    EXPECT_EQ(found, QChar(u';'));
    EXPECT_EQ(digits, 3);
    // Because the set holds 0, the end of the text is accepted as a delimiter and reported as 0.
    EXPECT_EQ(ReadDigitsUntilAny(1, S("42"), TCharSet {u',', 0}, v, found), 3);
    EXPECT_EQ(found, QChar(0));
    EXPECT_EQ(ReadDigitsUntilEx(1, S("9"), QChar(0), v, found), 2);
}

TEST(StdStringCutter, DigitReadersRaiseTheirMessages)
{
    qint64 v = 0;
    QChar found;
    const struct {
        // The cases call different readers, so each is wrapped in a function. The lambdas hold v
        // and found by reference and must run while both still exist.
        std::function<void()> Call;
        const char *Message;
    } cases[] = {
        {[&] { ReadDigitsUntil(1, S("12x"), u'-', v); }, "Invalid character encountered: \"x\" in string: \"12x\""},
        {[&] { ReadDigitsUntil(1, S("-5"), u'-', v); }, "Integer part is empty in string: \"-5\""},
        {[&] { ReadDigitsUntil(1, S("12"), u'-', v); }, "Failed to read delimiter: \"-\" in string: \"12\""},
        {[&] {
             // The set is given as "/" and "-" but the message lists "-/", so the characters come
             // out in code order, not in the order written.
             ReadDigitsUntilAny(1, S("12"), TCharSet {u'/', u'-'}, v, found);
         },
            "Failed to read delimiters: \"-/\" in string: \"12\""},
        // U+013B has the low byte of ";" and is still no delimiter.
        {[&] { ReadDigitsUntilAny(1, S("1\u013B"), TCharSet {u';'}, v, found); },
            "Invalid character encountered: \"\u013B\" in string: \"1\u013B\""},
        // 2^63 does not fit: reported, not wrapped.
        {[&] { ReadDigitsUntil(1, S("9223372036854775808"), QChar(0), v); },
            "Invalid character encountered: \"8\" in string: \"9223372036854775808\""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(MessageOf(c.Call), S(c.Message));
    // The largest value that fits must still be read. Together with the refused 2^63 above, this
    // pins the limit from both sides.
    ReadDigitsUntil(1, S("9223372036854775807"), QChar(0), v);
    EXPECT_EQ(v, std::numeric_limits<qint64>::max());
}

TEST(StdStringCutter, YmdDates)
{
    // Month and day may have one digit here, which the ISO 8601 reader further down refuses.
    EXPECT_EQ(YmdTextToDate(S("2020-6-1")), EncodeDate(2020, 6, 1));
    TDateTime d = 0;
    // Reading starts at position 3, the date fills 3 to 12, the ";" is at 13, and 14 is returned.
    EXPECT_EQ(ReadYmdDate(3, S("x 2014-05-12;rest"), u';', d), 14);
    EXPECT_EQ(d, EncodeDate(2014, 5, 12));
    EXPECT_EQ(MessageOf([] { YmdTextToDate(S("2020-6-1 ")); }),
        S("Invalid character encountered: \" \" in string: \"2020-6-1 \""));
    // The digits are well formed, so the error comes from encoding the date and doesn't quote the
    // text.
    EXPECT_EQ(MessageOf([] { YmdTextToDate(S("2020-2-30")); }), S("Invalid argument to date encode"));
}

TEST(StdStringCutter, Iso8601Readings)
{
    // A time with a zone is converted to UTC: 12:30+02:00 becomes 10:30, and 12:00+14:00 falls on
    // 22:00 of the day before. Without a zone the time stays as written and the flag is false.
    // Fractions are cut to milliseconds. The all-zero date reads as 0 instead of failing.
    const struct {
        const char *Text;
        TDateTime Expected;
        bool Zone;
    } cases[] = {
        {"2020-06-01T12:30:15.5Z", EncodeDate(2020, 6, 1) + EncodeTime(12, 30, 15, 500), true},
        {"2020-06-01T12:30+02:00", EncodeDate(2020, 6, 1) + EncodeTime(10, 30, 0, 0), true},
        {"2020-06-01T12:30-01:30", EncodeDate(2020, 6, 1) + EncodeTime(14, 0, 0, 0), true},
        {"2020-06-01", EncodeDate(2020, 6, 1), false},
        {"2020-06-01T08:00:00.123456", EncodeDate(2020, 6, 1) + EncodeTime(8, 0, 0, 123), false},
        {"2020-06-01T08:00:00.25+01", EncodeDate(2020, 6, 1) + EncodeTime(7, 0, 0, 250), true},
        {"2020-06-01T12:00+14:00", EncodeDate(2020, 5, 31) + EncodeTime(22, 0, 0, 0), true}, // widest zone
        {"0000-00-00", 0, false},
    };
    for (const auto &c : cases) {
        // Starts as the opposite of the expected flag, so the reader has to set it in both
        // directions.
        bool zone = !c.Zone;
        TDateTime value = -1;
        const QString text = S(c.Text);
        EXPECT_EQ(ReadIso8601DateTime(1, text, QChar(0), zone, value), text.size() + 1) << c.Text;
        EXPECT_NEAR(value, c.Expected, 1e-9) << c.Text;
        EXPECT_EQ(zone, c.Zone) << c.Text;
    }
    // Another terminal: the reader stops after it, so that the caller goes on from there.
    bool zone = false;
    TDateTime value = 0;
    EXPECT_EQ(ReadIso8601DateTime(1, S("2020-06-01T12:30:00|next"), u'|', zone, value), 21);
    EXPECT_NEAR(value, EncodeDate(2020, 6, 1) + EncodeTime(12, 30, 0, 0), 1e-9);
}

TEST(StdStringCutter, Iso8601Errors)
{
    // Fields need their full width, unlike in YmdTextToDate. Offsets may reach 14:00 but not
    // 14:01, and their minutes stay below 60, so "+01:60" is refused even though it would add up
    // to two hours. The offset with the largest 64-bit number would overflow if it were turned
    // into minutes before the range check.
    const struct {
        const char *Text;
        const char *Message;
    } cases[] = {
        {"20-06-01", "Year must be 4-digit in ISO 8601 date/time string: \"20-06-01\""},
        {"2020-6-01", "Month must be 2-digit in ISO 8601 date/time string: \"2020-6-01\""},
        {"2020-06-1", "Day must be 2-digit in ISO 8601 date/time string: \"2020-06-1\""},
        {"2020-06-01T1:30", "Hour must be 2-digit in ISO 8601 date/time string: \"2020-06-01T1:30\""},
        {"2020-06-01T12:3", "Minute must be 2-digit in ISO 8601 date/time string: \"2020-06-01T12:3\""},
        {"2020-06-01T12:30:1", "Second must be 2-digit in ISO 8601 date/time string: \"2020-06-01T12:30:1\""},
        {"2020-06-01T12:30Zx",
            "Invalid character \"x\" encountered at position 18 in ISO 8601 date/time string: \"2020-06-01T12:30Zx\""},
        {"2020-06-01T25:30", "Invalid argument to time encode"},
        {"2020-06-01T00:00+99999999",
            "Zone offset out of range in ISO 8601 date/time string: \"2020-06-01T00:00+99999999\""},
        {"2020-06-01T00:00-14:01", "Zone offset out of range in ISO 8601 date/time string: \"2020-06-01T00:00-14:01\""},
        {"2020-06-01T00:00+9223372036854775807",
            "Zone offset out of range in ISO 8601 date/time string: \"2020-06-01T00:00+9223372036854775807\""},
        {"2020-06-01T00:00+01:60", "Zone offset out of range in ISO 8601 date/time string: \"2020-06-01T00:00+01:60\""},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(MessageOf([&] {
            bool zone = false;
            TDateTime value = 0;
            ReadIso8601DateTime(1, S(c.Text), QChar(0), zone, value);
        }),
            S(c.Message));
    }
}

TEST(StdStringCutter, TokenReaders)
{
    QString token;
    QChar found;
    const QString text = S("  first token ;  second;");
    // Blanks after the delimiter are skipped as well: the ";" is at 15, but the position returned
    // is 18, the first letter of "second".
    qsizetype p = ReadTrimmedToken(1, text, u';', token);
    EXPECT_EQ(token, S("first token"));
    EXPECT_EQ(p, 18);
    p = ReadTrimmedToken(p, text, u';', token);
    EXPECT_EQ(token, S("second"));
    EXPECT_EQ(p, text.size() + 1);
    EXPECT_EQ(MessageOf([&] { ReadTrimmedToken(1, S("a b"), u';', token); }),
        S("Failed to read delimiter: \";\" in string: \"a b\""));

    const TCharSet commaSpace {u',', u' ', 0};
    // With both blank and comma as delimiters, blanks before a comma don't end the token on their
    // own. The comma is reported, and reading goes on at the "b".
    p = ReadTrimmedTokenEx(1, S("a , b"), commaSpace, found, token);
    EXPECT_EQ(token, S("a"));
    EXPECT_EQ(found, QChar(u','));
    EXPECT_EQ(p, 5);
    p = ReadTrimmedTokenEx(1, S("a  "), commaSpace, found, token);
    EXPECT_EQ(found, QChar(0)) << "white space at the end counts as the end";
    EXPECT_EQ(MessageOf([&] {
        ReadTrimmedTokenEx(1, S("a"), TCharSet {u',', u';'}, found, token);
    }),
        S("Failed to read delimiter: \",;\" in string: \"a\""));

    // This reader doesn't trim, so the leading blank stays in the token.
    EXPECT_EQ(ReadUntilDelimiters(1, S(" a b;c"), TCharSet {u';'}, token), 6);
    EXPECT_EQ(token, S(" a b"));
    EXPECT_EQ(SkipCharsInSet(1, S("  x"), TCharSet {u' '}), 3);
}

TEST(StdStringCutter, QuotedTokens)
{
    QString token;
    QChar after;
    // A run of blanks counts as a single delimiter: the quoted token ends at 7, and the position
    // returned is 11, the next quote.
    EXPECT_EQ(ReadQuotedToken(1, S("  'a b'   'c'"), u'\'', u' ', token, after), 11);
    EXPECT_EQ(token, S("a b"));
    EXPECT_EQ(after, QChar(u' '));
    EXPECT_EQ(ReadQuotedToken(1, S("'a b'   "), u'\'', u' ', token, after), 9);
    EXPECT_EQ(after, QChar(0));
    // With a comma the position stays on the delimiter itself, at 4, instead of moving past it. A
    // caller has to step over the comma before reading the next token.
    EXPECT_EQ(ReadQuotedToken(1, S("\"x\",\"y\""), u'"', u',', token, after), 4);
    EXPECT_EQ(after, QChar(u','));
    EXPECT_EQ(MessageOf([&] { ReadQuotedToken(1, S("  x"), u'\'', u' ', token, after); }),
        S("Failed to read quoted string: delimiter \" \" or quote \"'\" characters expected in string   x"));
    // Blanks before the token are skipped, so text made of blanks alone runs into the end and gets
    // a different message from text with a wrong first character.
    EXPECT_EQ(MessageOf([&] { ReadQuotedToken(1, S("   "), u'\'', u' ', token, after); }),
        S("Failed to read quoted string: unexpected EOL in string    "));
    EXPECT_EQ(MessageOf([&] { ReadQuotedToken(1, S("'abc"), u'\'', u' ', token, after); }),
        S("Failed to read quoted string: quotes are not matched up in string 'abc"));
}

TEST(StdStringCutter, IteratesTokens)
{
    QStringList seen;
    // Empty tokens are not passed on, whether they come from a leading, doubled or trailing
    // delimiter.
    IterateDelimitedTokens(S(";a;;b;"), u';', [&](const QString &t, bool &) { seen << t; });
    EXPECT_EQ(seen, QStringList({S("a"), S("b")}));
    seen.clear();
    // Setting stop ends the loop after the current token: "b" is still recorded, "c" is never
    // seen.
    IterateDelimitedTokens(S("a;b;c"), u';', [&](const QString &t, bool &stop) {
        seen << t;
        stop = t == S("b");
    });
    EXPECT_EQ(seen, QStringList({S("a"), S("b")}));
    QList<bool> last;
    seen.clear();
    // This variant trims the tokens and tells the callback which is the last. The set includes 0
    // because "z" is closed by the end of the text.
    IterateDelimitedTokensEx(S(" x , y ,z "), TCharSet {u',', 0}, [&](const QString &t, bool isLast, bool &) {
        seen << t;
        last << isLast;
    });
    EXPECT_EQ(seen, QStringList({S("x"), S("y"), S("z")}));
    EXPECT_EQ(last, QList<bool>({false, false, true}));
}

TEST(StdStringCutter, ClassifiesTexts)
{
    // The kinds are 0 for empty, 1 for white space including the no-break space, 2 for digits, 3
    // for ASCII letters and 4 for the rest. Mixed texts and "é" are therefore 4.
    const struct {
        const char *Text;
        int Kind;
    } cases[] = {{"", 0}, {" \t\u00A0", 1}, {"0123", 2}, {"abcXYZ", 3}, {"abc1", 4}, {"é", 4}, {" 1", 4}};
    for (const auto &c : cases)
        EXPECT_EQ(ClassifyText(S(c.Text)), c.Kind) << c.Text;
    // The end marker 0 is left out of the text, and the other characters come sorted by code.
    EXPECT_EQ(CharSetToText(TCharSet {u'b', 0, u'a'}), S("ab"));
}

TEST(StdStringCutter, CaseConverters)
{
    // For captions the flag limits capitals to the first word; for sentences it turns the first
    // capital on. Sentence case lowers words with just a leading capital, such as "Drive", but
    // keeps "USB" and "iPhone". Words containing a digit or an underscore stay as they are.
    const struct {
        const char *Text;
        bool Flag;
        const char *Caption;
        const char *Sentence;
    } cases[] = {
        {"open file", false, "Open File", "open file"},
        {"open file", true, "Open file", "Open file"},
        {"Open The File In Excel", true, "Open The File In Excel", "Open the file in excel"},
        {"Open The File", false, "Open The File", "open the file"},
        {"USB Drive", true, "USB Drive", "USB drive"},
        {"the iPhone of USA", false, "The iPhone Of USA", "the iPhone of USA"},
        {"émigré ünd_x a1b", false, "Émigré ünd_x a1b", "émigré ünd_x a1b"},
        {"", true, "", ""},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(TStdStringCutter::ToCaptionCase(S(c.Text), c.Flag), S(c.Caption)) << c.Text;
        EXPECT_EQ(TStdStringCutter::ToSentenceCase(S(c.Text), c.Flag), S(c.Sentence)) << c.Text;
    }
}

} // namespace
