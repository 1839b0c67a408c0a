/*
 * Pins the exact results of the general helpers for texts, sizes, dates, GUIDs, passwords,
 * addresses and bit masks by calling them with fixed inputs. Several tests loop over a local table
 * of cases and stream part of the row into the assertion, so that a failure names its case. Error
 * paths run as a lambda inside MessageOf, which makes the wording of a message part of the
 * contract: rewording one breaks a test here. The tests share no state, but inside a test the
 * output variables carry over from call to call, so reordering lines can weaken a check.
 */
#include "foundation/text/CommonRoutines.h"
#include "testsupport/PrintQt.h"
#include "testsupport/TestHelpers.h"

#include <gtest/gtest.h>

using namespace bcv;
using namespace bcv::test;

namespace {

TDateTime Day(int y, int m, int d)
{
    return EncodeDate(y, m, d);
}

TEST(CommonRoutines, NameValueServerAndLists)
{
    QString name, value, server;
    int port = -1;
    // Only the first "=" splits, and both halves are trimmed, so " Key = a=b " keeps the second
    // "=" inside the value.
    SplitNameValue(S(" Key = a=b "), name, value);
    EXPECT_EQ(name, S("Key"));
    EXPECT_EQ(value, S("a=b"));
    EXPECT_EQ(
        MessageOf([&] { SplitNameValue(S("novalue"), name, value); }), S("Invalid Name=Value string: \"novalue\""));
    // With a port in the text the server name comes back upper-cased; without one, as for "myHost"
    // below, it keeps its case.
    SplitServerAndPort(S("db.example.local, 1433"), server, port);
    EXPECT_EQ(server, S("DB.EXAMPLE.LOCAL"));
    EXPECT_EQ(port, 1433);
    SplitServerAndPort(S("host:3306"), server, port);
    EXPECT_EQ(port, 3306);
    // port still holds 3306 from the call above, so the 0 expected below shows that a missing port
    // is written as 0 and not left alone.
    SplitServerAndPort(S("myHost"), server, port);
    EXPECT_EQ(server, S("myHost"));
    EXPECT_EQ(port, 0);
    EXPECT_THROW(SplitServerAndPort(S("host:x"), server, port), EConvertError);

    QStringList ordinals;
    // 11, 12, 13, 111 and 112 must take "th" although they end in 1, 2 or 3; 21, 22 and 101 go by
    // their last digit.
    for (const int n : {1, 2, 3, 4, 11, 12, 13, 21, 22, 101, 111, 112})
        ordinals << OrdinalNumberText(n);
    EXPECT_EQ(ordinals.join(u' '), S("1st 2nd 3rd 4th 11th 12th 13th 21st 22nd 101st 111th 112th"));

    // Empty text still gives one empty item, and a closing delimiter likewise adds an empty one at
    // the end. Callers cannot take an empty list for granted.
    EXPECT_EQ(SplitToStringListByChar(S(""), u';'), QStringList({S("")}));
    EXPECT_EQ(SplitToStringListByChar(S(" a ; b ;"), u';'), QStringList({S("a"), S("b"), S("")}));
    // Duplicates are found ignoring case and the first spelling wins, so "B" stays and "b" goes.
    EXPECT_EQ(SplitToStringList(S("a, B, b, c"), S(", "), true), QStringList({S("a"), S("B"), S("c")}));
    EXPECT_EQ(JoinStringListItems({S(" a"), S(""), S("b "), S("c")}, S(", "), S(" and ")), S("a, b and c"));
    // The closing separator belongs to the last position of the list, not to the last non-empty
    // item: with an empty third item " and " is not used at all.
    EXPECT_EQ(JoinStringListItems({S("a"), S("b"), S("")}, S(", "), S(" and ")), S("a, b"));
    QStringList numbered {S("x"), S("y")};
    NumberStringListItems(numbered);
    EXPECT_EQ(numbered, QStringList({S("1. x"), S("2. y")}));
    QStringList filled {S("old")};
    // The old content is replaced. The excluded "b" is matched by exact case, so "B" survives, and
    // the result opens with an empty item.
    FillStringListFromArray(filled, {S("a"), S("b"), S("B")}, S("b"), true);
    EXPECT_EQ(filled, QStringList({S(""), S("a"), S("B")}));
    EXPECT_TRUE(ListContainsAll({S("a"), S("b")}, {S("B")}));
    EXPECT_FALSE(TextInArray(S("A"), {S("a")}));
}

TEST(CommonRoutines, DayCountsDurationsAndSizes)
{
    // Days are fractions, so 125 minutes is 125 / 1440. The short form abbreviates that to "2 h 5
    // m", yet spells out zero and a span that includes days.
    const struct {
        bool Long;
        double Days;
        const char *Text;
    } durations[] = {
        {false, 0, "0 minutes"},
        {false, 1 + 2 / 24.0, "1 day 2 hours"},
        {false, (2 * 60 + 5) / 1440.0, "2 h 5 m"},
        {true, (2 * 60 + 5) / 1440.0, "2 hours 5 minutes"},
        {true, 3, "3 days"},
        {true, 1 / 1440.0, "1 minute"},
    };
    for (const auto &d : durations)
        EXPECT_EQ(DurationToText(d.Long, d.Days), S(d.Text)) << d.Text;

    EXPECT_EQ(ElapsedDaysToText(true, -1), S("Future"));
    EXPECT_EQ(ElapsedDaysToText(false, -1), S("Today"));
    // 1.5 gives 1 while 12.6 gives 13: neither cutting the fraction nor rounding halves up would
    // satisfy both lines.
    EXPECT_EQ(ElapsedDaysToText(false, 1.5), S("1 day"));
    EXPECT_EQ(ElapsedDaysToText(false, 12.6), S("13 days"));
    EXPECT_EQ(DaysTextToNumber(S("Today")), 0);
    EXPECT_EQ(DaysTextToNumber(S("< 1 day")), 0);
    // -1 stands for empty and upcoming texts, while an unreadable one such as "soon" gives 0, the
    // same number as "Today".
    EXPECT_EQ(DaysTextToNumber(S("Upcoming...")), -1);
    EXPECT_EQ(DaysTextToNumber(S("")), -1);
    EXPECT_EQ(DaysTextToNumber(S("12 days")), 12);
    EXPECT_EQ(DaysTextToNumber(S("soon")), 0);

    // Without the flag even sizes under 1024 are shown in KB: 1023 / 1024 is 0.999, printed as
    // 1.0.
    EXPECT_EQ(ByteSizeToText(false, 1023), S("1.0 KB"));
    EXPECT_EQ(ByteSizeToText(true, 1023), S("1023 Bytes"));
    EXPECT_EQ(ByteSizeToText(true, 1536), S("1.5 KB"));
    EXPECT_EQ(ByteSizeToText(true, 1048576), S("1.0 MB"));
    EXPECT_EQ(SizeTextToBytes(S("12 KB")), 12 * 1024);
    EXPECT_EQ(SizeTextToBytes(S("1.5 mb")), 1572864);
    EXPECT_EQ(SizeTextToBytes(S("300")), 300);
    EXPECT_EQ(SizeTextToBytes(S("N/A")), -1);
    EXPECT_EQ(SizeTextToBytes(S("word")), 0);

    EXPECT_EQ(CompareIntegerTexts(S("9"), S("10")), -1);
    EXPECT_EQ(CompareIntegerTexts(S("N/A"), S("1")), -1);
    EXPECT_EQ(CompareIntegerTexts(S(""), S("N/A")), 0);
    // A text that is no number compares as equal to 1, so a result of 0 does not prove that two
    // texts hold the same number.
    EXPECT_EQ(CompareIntegerTexts(S("x"), S("1")), 0);
    // Units are applied before comparing: 2097152 bytes against 921600, although 2 is less than
    // 900.
    EXPECT_EQ(CompareSizeTexts(S("2 MB"), S("900 KB")), 1);
}

TEST(CommonRoutines, FileNameChecks)
{
    EXPECT_EQ(RemoveInvalidFileNameChars(S("a:b*c?\"d|e")), S("abcde"));
    EXPECT_EQ(ReplaceInvalidFileNameChars(S("a/b\\c"), u'_'), S("a_b_c"));
    // Unlike the two checks below, this one is compared with a number: the 1-based position of the
    // offending character, here the third.
    EXPECT_EQ(FolderNameHasInvalidChars(S("ab;c")), 3);
    EXPECT_FALSE(FileNameHasInvalidChars(S("Report 2020.pdf")));
    // A colon is accepted after the drive letter but rejected further along the path.
    EXPECT_FALSE(PathHasInvalidChars(S("C:\\Docs\\a.pdf")));
    EXPECT_TRUE(PathHasInvalidChars(S("C:\\Docs\\a:b.pdf")));
    EXPECT_TRUE(PathHasInvalidChars(S("/docs/a?.pdf")));
}

TEST(CommonRoutines, GuidTextsBytesAndVariants)
{
    TGUID g;
    TextToGuid(S("{0a1b2c3d-4e5f-6a7b-8c9d-0e1f2a3b4c5d}"), g);
    EXPECT_EQ(GuidToText(g), S("{0A1B2C3D-4E5F-6A7B-8C9D-0E1F2A3B4C5D}"));
    EXPECT_EQ(GuidToCompactText(g), S("0A1B2C3D4E5F6A7B8C9D0E1F2A3B4C5D"));
    TGUID a;
    TextToGuid(QByteArray("0A1B2C3D-4E5F-6A7B-8C9D-0E1F2A3B4C5D"), a);
    EXPECT_EQ(a, g);
    // The first three groups are stored with their bytes reversed (0A1B2C3D becomes 3d2c1b0a) and
    // the last eight bytes in reading order. Stored values depend on this layout.
    EXPECT_EQ(GuidToBytes(g).toHex(), QByteArray("3d2c1b0a5f4e7b6a8c9d0e1f2a3b4c5d"));
    EXPECT_EQ(BytesToGuid(GuidToBytes(g)), g);
    // One digit too many, a character that is not hexadecimal, a wrong separator and the wrong
    // kind of bracket, in that order.
    for (const char *bad : {"0A1B2C3D-4E5F-6A7B-8C9D-0E1F2A3B4C5D0", "0A1B2C3D-4E5F-6A7B-8C9D-0E1F2A3B4C5G",
             "0A1B2C3D+4E5F-6A7B-8C9D-0E1F2A3B4C5D", "(0A1B2C3D-4E5F-6A7B-8C9D-0E1F2A3B4C5D)"})
        EXPECT_EQ(MessageOf([&] { TextToGuid(S(bad), a); }), S("Invalid GUID")) << bad;
    EXPECT_EQ(CreateGuidText().size(), 32);

    Variant v(GuidToText(g));
    ConvertGuidVariantToBytes(v);
    EXPECT_EQ(v, Variant(GuidToBytes(g)));
    ConvertGuidVariantToText(v);
    EXPECT_EQ(v, Variant(GuidToText(g)));
    Variant empty(QString {});
    ConvertGuidVariantToBytes(empty);
    EXPECT_TRUE(empty.IsNull());
    Variant bad(S("not a guid"));
    // The variant is Null after the throw, so a caller that still needs the rejected text must
    // keep its own copy.
    EXPECT_THROW(ConvertGuidVariantToBytes(bad), EConvertError);
    EXPECT_TRUE(bad.IsNull());
    Variant shortArray(QByteArray(15, 'x'));
    EXPECT_EQ(MessageOf([&] { ConvertGuidVariantToText(shortArray); }), S("Invalid var byte array count"));
    Variant number(qint32(5));
    EXPECT_EQ(MessageOf([&] { VariantToGuid(number, a); }), S("Invalid var type: 3"));
    // Null and the all-zero GUID stand for each other in both directions: Null reads as zero here,
    // and zero is written as Null below.
    VariantToGuid(Variant::Null(), a);
    EXPECT_TRUE(a.isNull());
    Variant out;
    GuidToVariant(TGUID(), out);
    EXPECT_TRUE(out.IsNull());
    GuidToVariant(g, out);
    VariantToGuid(out, a);
    EXPECT_EQ(a, g);
}

TEST(CommonRoutines, WorkdaysAndDateMoves)
{
    // Added to both sides of a case to show that the time of day survives the move; one half is
    // exact in binary, so equality is reliable.
    const double noon = 0.5;
    // 2024-05-10 is a Friday.
    const struct {
        // A start on a weekend counts from the following Monday, so Saturday plus 1 is Tuesday,
        // but moving by 0 leaves the Saturday as it is.
        int N;
        TDateTime From, To;
    } workdays[] = {
        {1, Day(2024, 5, 10), Day(2024, 5, 13)}, // Friday to Monday
        {-1, Day(2024, 5, 13), Day(2024, 5, 10)}, // Monday to Friday
        {5, Day(2024, 5, 8), Day(2024, 5, 15)}, // Wednesday to Wednesday
        {1, Day(2024, 5, 11), Day(2024, 5, 14)}, // Saturday to Tuesday
        {3, Day(2024, 5, 9), Day(2024, 5, 14)}, // Thursday over the weekend
        {-7, Day(2024, 5, 15), Day(2024, 5, 6)},
        {0, Day(2024, 5, 11), Day(2024, 5, 11)},
    };
    for (const auto &w : workdays)
        EXPECT_EQ(AddWorkdays(w.N, w.From + noon), w.To + noon) << w.N;

    EXPECT_EQ(WeekendToWorkday(false, Day(2024, 5, 12)), Day(2024, 5, 10));
    // A day the target month lacks is cut to its last day, so 31 becomes 29 in February of a leap
    // year; the time is kept.
    EXPECT_EQ(SetDateMonth(2, Day(2024, 3, 31) + noon), Day(2024, 2, 29) + noon);
    EXPECT_EQ(SetDateDay(31, Day(2024, 4, 10)), Day(2024, 4, 30));
    // Day 1 is Monday and Sunday closes the week, so Sunday the 12th goes back to the 6th.
    // FirstDayOfNextWeek below starts its weeks on Sunday instead.
    EXPECT_EQ(SetDateDayOfWeek(1, Day(2024, 5, 12)), Day(2024, 5, 6));
    EXPECT_EQ(SetDateMonthOfQuarter(3, Day(2024, 5, 31)), Day(2024, 6, 30));
    EXPECT_EQ(AddMonthToQuarter(2, Day(2024, 12, 31)), Day(2025, 2, 28));
    EXPECT_EQ(FirstDayOfNextWeek(Day(2024, 5, 8) + noon), Day(2024, 5, 12));
    EXPECT_EQ(FirstDayOfNextWeek(Day(2024, 5, 12)), Day(2024, 5, 19));
    EXPECT_EQ(LastDayOfQuarter(Day(2024, 11, 15)), Day(2024, 12, 31));
    EXPECT_EQ(FirstDayOfQuarter(Day(2024, 11, 15)), Day(2024, 10, 1));
    EXPECT_EQ(LastDayOfMonth(Day(2023, 2, 3) + noon), Day(2023, 2, 28));
    EXPECT_EQ(LastDayOfYear(Day(2023, 2, 3)), Day(2023, 12, 31));

    const TDateTime d = Day(2024, 5, 8);
    const struct {
        // Held as a callable so that the throw happens inside MessageOf in the loop and not while
        // the table is being built.
        std::function<void()> Call;
        const char *Message;
    } errors[] = {
        {[&] { SetDateMonth(13, d); }, "Invalid month value in SetDateMonth: 13"},
        {[&] { SetDateDay(0, d); }, "Invalid day value in SetDateDay: 0"},
        {[&] { SetDateDayOfWeek(8, d); }, "Invalid day of week value in SetDateDayOfWeek: 8"},
        {[&] { SetDateMonthOfQuarter(4, d); }, "Invalid month value in SetDateMonthOfQuarter: 4"},
        {[&] { AddMonthToQuarter(3, d); }, "Invalid month value in AddMonthToQuarter: 3"},
    };
    for (const auto &e : errors)
        EXPECT_EQ(MessageOf(e.Call), S(e.Message));

    const TDateTime t = d + EncodeTime(10, 20, 30, 600);
    // 30.6 seconds becomes 31, or 30 when the flag asks for cutting. Unit 2 works on minutes, and
    // unit 3 returns the time unchanged.
    EXPECT_EQ(RoundDateTime(1, false, t), d + EncodeTime(10, 20, 31, 0));
    EXPECT_EQ(RoundDateTime(1, true, t), d + EncodeTime(10, 20, 30, 0));
    EXPECT_EQ(RoundDateTime(2, false, t), d + EncodeTime(10, 21, 0, 0));
    EXPECT_EQ(RoundDateTime(3, false, t), t);
}

TEST(CommonRoutines, PasswordRules)
{
    // The checks run in a fixed order and only the first failure is reported: "abc 1" is short and
    // has a space, yet only its length is named.
    const auto lettersDigits = TPasswordCharClasses(pcLetters | pcDigits);
    const struct {
        const char *Password;
        TPasswordCharClasses Classes;
        int Minimum;
        const char *Message;
    } cases[] = {
        {"abc 1", lettersDigits, 12, "Password must be at least 12 characters long."},
        {"abcdefghij1", lettersDigits, 12, "Password must be at least 12 characters long."},
        {"abc defGHI12", lettersDigits, 12, "Password must not contain spaces."},
        {"abcdefghij12", lettersDigits, 12, "Password must contain an upper case character."},
        {"ABCDEFGHIJ12", pcLowerCase, 0, "Password must contain a lower case character."},
        {"abcdefGHIJkl", lettersDigits, 12, "Password must contain a numeric character."},
        {"abcDEF123456", pcAll, 0, "Password must contain a special symbol character."},
        {"abcDEF12345~", pcAll, 12, ""},
        {"x", 0, 0, ""},
    };
    for (const auto &c : cases) {
        // Starts with a leftover text so that an accepted password proves the message is cleared.
        QString message = S("stale");
        EXPECT_EQ(CheckPasswordRules(S(c.Password), c.Classes, c.Minimum, message), *c.Message == 0) << c.Password;
        EXPECT_EQ(message, S(c.Message)) << c.Password;
    }

    EXPECT_EQ(PasswordCharacters(pcDigits | pcSymbols), S("0123456789_!+,-.()<>[]{}"));
    // No class at all means every class here, whereas CheckPasswordRules with 0 demands none.
    EXPECT_EQ(PasswordCharacters(0).size(), 26 + 26 + 10 + 14);
    // The output is random, so it is judged by the rule checker and not against a fixed text.
    for (const TPasswordCharClasses classes : {lettersDigits, TPasswordCharClasses(pcAll), TPasswordCharClasses(0)}) {
        const QString password = GeneratePassword(12, classes);
        QString message;
        EXPECT_EQ(password.size(), 12);
        EXPECT_TRUE(CheckPasswordRules(password, classes, 12, message)) << message.toStdString();
    }
    EXPECT_EQ(GeneratePassword(4, pcAll).size(), 4);
    // Three kinds cannot fit in two characters: raised instead of drawing forever.
    EXPECT_EQ(MessageOf([&] { GeneratePassword(2, lettersDigits); }),
        S("Cannot generate a password of 2 characters: the required kinds of characters need at least 3."));
}

TEST(CommonRoutines, PostalAddresses)
{
    // Empty lines vanish, and the home country is dropped however it is written ("u.s.a." here,
    // "usa" below); Germany gets a line of its own.
    EXPECT_EQ(FormatPostalAddressBlock(
                  S(" 1 Main St "), S(""), S("Suite 5"), S("\r\n"), S("Springfield"), S("IL"), S("62701"), S("u.s.a.")),
        S("1 Main St\r\nSuite 5\r\nSpringfield, IL 62701"));
    EXPECT_EQ(FormatPostalAddressBlock(
                  S("Hauptstr. 1"), S(""), S(""), S("\r\n"), S("Berlin"), S(""), S("10115"), S("Germany")),
        S("Hauptstr. 1\r\nBerlin 10115\r\nGermany"));
    EXPECT_EQ(
        FormatPostalAddress(S("1 Main St"), S(""), S(""), S(", "), S("Springfield"), S("IL"), S("62701"), S("usa")),
        S("1 Main St, Springfield, IL 62701"));
    EXPECT_EQ(
        AppendCityStateZipCountry(S(""), S("Toronto"), S("ON"), S(", "), S(""), S("Canada")), S("Toronto, ON, Canada"));
}

TEST(CommonRoutines, BitMask)
{
    T128BitMask m;
    m.Init({5, 0, 64});
    EXPECT_EQ(m.ToArray(), QList<int>({0, 5, 64}));
    m.Include(127);
    EXPECT_TRUE(m.Has(127));
    // 127 is 3 * 32 + 31, the top bit of the fourth 32-bit word.
    EXPECT_EQ(m.i4, 0x80000000u);
    EXPECT_EQ(m.Count(), 4);
    T128BitMask other;
    other.Include(QList<int> {5, 64});
    m.Exclude(other);
    EXPECT_EQ(m.ToArray(), QList<int>({0, 127}));
    EXPECT_EQ(MessageOf([&] { m.Include(128); }), S("Value greater than 127 is not supported in T128BitMask.Include"));
    EXPECT_EQ(MessageOf([&] { m.Has(-1); }), S("Value less than 0 is not supported in T128BitMask.Has"));
    // Init adds its values through Include, which is why the message names Include.
    EXPECT_EQ(MessageOf([&] {
        m.Init({1, 200});
    }),
        S("Value greater than 127 is not supported in T128BitMask.Include"));
}

TEST(CommonRoutines, ComputerNameIsTrimmedAndBounded)
{
    // The name depends on the machine, so only its form can be checked.
    const QString name = GetLocalComputerName();
    EXPECT_EQ(name, name.trimmed());
    EXPECT_LE(name.size(), 256);
}

} // namespace
