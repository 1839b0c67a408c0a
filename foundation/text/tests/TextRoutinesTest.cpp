/*
 * Checks the free text functions by comparing literal inputs with exact results, so the
 * expectations also record how edge cases behave. The tests share no state and can run in any
 * order. Where a call must fail, the Exception message is mostly compared word for word, so
 * rewording a message breaks a test.
 */
#include "foundation/text/TextRoutines.h"
#include "testsupport/PrintQt.h"
#include "testsupport/TestHelpers.h"

#include <gtest/gtest.h>

using namespace bcv;
using namespace bcv::test;

namespace {

TEST(TextRoutines, JoinsAndTidies)
{
    EXPECT_EQ(JoinWithSeparator(S("a"), S(""), S(", ")), S("a"));
    EXPECT_EQ(JoinWithSeparator(S(""), S("b"), S(", ")), S("b"));
    EXPECT_EQ(JoinWithSeparator(S("a"), S("b"), S(", ")), S("a, b"));
    // Empty elements are dropped before joining, so no leading or doubled slash appears.
    EXPECT_EQ(JoinArrayWithSeparator({S(""), S("a"), S(""), S("b")}, S("/")), S("a/b"));
    // One empty side empties the whole result, whereas JoinWithSeparator returns the other side.
    EXPECT_EQ(ConcatIfBothNonEmpty(S("a"), S("")), S(""));
    EXPECT_EQ(EnsureSentenceEnd(S("Stop!")), S("Stop!"));
    // Text that trims to nothing gets no full stop.
    EXPECT_EQ(EnsureSentenceEnd(S("  ")), S(""));
    EXPECT_EQ(EnsureSentenceEnd(S(" Done ")), S("Done."));
    EXPECT_EQ(JoinSentences(S("First"), S("second"), S(" ")), S("First. second."));
    EXPECT_EQ(JoinSentences(S("Why?"), S("because"), S(" ")), S("Why? because."));
    EXPECT_EQ(JoinSentences(S(""), S("only"), S(" ")), S("only."));
    // The no-break space counts as white space too, so it is trimmed from the end.
    EXPECT_EQ(CompactWhiteSpace(S("\tone   two \r\n three\u00A0")), S("one two three"));
    // A run of line breaks ends one sentence: a full stop is added where the line has no end mark,
    // and "third!" keeps its own.
    EXPECT_EQ(TextToSingleLine(S("first line\r\n\r\n  second  line\rthird!\n")), S("first line. second line. third!"));
    EXPECT_EQ(TextToSingleLine(S("  no  break  ")), S("no break"));
    // The limit is 10, yet 13 characters survive, because cutting to 10 and adding three dots
    // would save nothing. At 14 characters the cut is made.
    EXPECT_EQ(TruncateWithEllipsis(S("1234567890123"), 10), S("1234567890123"));
    EXPECT_EQ(TruncateWithEllipsis(S("12345678901234"), 10), S("1234567890..."));
}

TEST(TextRoutines, CaptionsCountsAndLists)
{
    EXPECT_EQ(FormatNumberedCaption(S("Task"), S("  Call   the client "), 50, 12), S("Task #12: \"Call the client\""));
    // Text that already carries quotes is not quoted again.
    EXPECT_EQ(FormatNumberedCaption(S("Task"), S("\"Quoted\""), 50, 3), S("Task #3: \"Quoted\""));
    // With both texts empty only the number remains, without a leading space or a trailing colon.
    EXPECT_EQ(FormatNumberedCaption(S(""), S(""), 50, 7), S("#7"));
    EXPECT_EQ(FormatNumberedCaption(S("Note"), S("abcdefghijklmno"), 5, 1), S("Note #1: \"abcde...\""));
    EXPECT_EQ(CountToText(1, S("day"), S("days")), S("1 day"));
    // Minus one takes the singular as well; zero takes the plural.
    EXPECT_EQ(CountToText(-1, S("day"), S("days")), S("-1 day"));
    EXPECT_EQ(CountToText(0, S("day"), S("days")), S("0 days"));
    // An empty word is left out together with its space.
    EXPECT_EQ(CountToText(2, S("day"), S("")), S("2"));
    EXPECT_EQ(CountToTextEx(S("is"), S("are"), 1, S("item"), S("items")), S("is 1 item"));
    EXPECT_EQ(CountToTextEx(S(""), S("are"), 3, S(""), S("items")), S("are 3 items"));
    EXPECT_EQ(CountToTextEx(S("is"), S(""), 0, S("item"), S("")), S("0"));
    const QStringList names {S("A"), S("B"), S("C")};
    // Three names get a comma before "and", two names do not.
    EXPECT_EQ(FlagsToEnglishList({true, true, true}, names), S("A, B, and C"));
    EXPECT_EQ(FlagsToEnglishList({true, false, true}, names), S("A and C"));
    EXPECT_EQ(FlagsToEnglishList({false, true, false}, names), S("B"));
    EXPECT_EQ(FlagsToEnglishList({false, false, false}, names), S(""));
    try {
        FlagsToEnglishList({true}, names);
        // Reached only when the call did not throw, which would otherwise pass unnoticed.
        ADD_FAILURE();
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), S("Enumeration array length does not match the string array length"));
    }
}

TEST(TextRoutines, FormatPluralPicksTheAlternativeByTheNumber)
{
    const QString files = S("{No files|One file|%d files}");
    // The alternatives stand for zero, one and every other number tested here, in that order.
    EXPECT_EQ(FormatPlural(files, 0), S("No files"));
    EXPECT_EQ(FormatPlural(files, 1), S("One file"));
    EXPECT_EQ(FormatPlural(files, 5), S("5 files"));
    EXPECT_EQ(FormatPlural(S("Cleaned %d old DBCMT {records|record|records}."), 1), S("Cleaned 1 old DBCMT record."));
    EXPECT_EQ(FormatPlural(S("%d {files|file|files} {were|was|were} removed"), 2), S("2 files were removed"));
    EXPECT_EQ(FormatPlural(S("No block at all"), 3), S("No block at all"));
}

TEST(TextRoutines, FormatPluralNeverRereadsSubstitutedPercentSigns)
{
    // The caller escapes the name; a second formatting pass would read "% o" and "%s" of it.
    const QString templ = S("Folder \"") + DoubleChar(S("50% off %s"), u'%') + S("\" holds %d {files|file|files}");
    EXPECT_EQ(FormatPlural(templ, 3), S("Folder \"50% off %s\" holds 3 files"));
    // A doubled percent sign becomes a single one, and only %d takes the number.
    EXPECT_EQ(FormatPlural(S("100%% of %d {items|item|items}"), 1), S("100% of 1 item"));
}

TEST(TextRoutines, ResolvesNestedBlocksAndReportsBrokenOnes)
{
    // Blocks take the values in order: 2 picks the third alternative "c", 1 picks the second, "y".
    EXPECT_EQ(ResolvePluralBlocks(S("{a|b|c} and {x|y|z}"), {2, 1}), S("c and y"));
    // A block for which no value is left stays in the text as it is.
    EXPECT_EQ(ResolvePluralBlocks(S("{a|b|c} and {x|y|z}"), {0}), S("a and {x|y|z}"));
    // The last argument is the index of the first value to use, so the first block takes 5 and
    // picks "c"; nothing is left for the second.
    EXPECT_EQ(ResolvePluralBlocks(S("{a|b|c} and {x|y|z}"), {0, 5}, 1), S("c and {x|y|z}"));
    // The outer block is resolved first: 0 picks "{none|one|many} left", then 1 picks "one" from
    // the block inside it.
    EXPECT_EQ(ResolvePluralBlocks(S("{{none|one|many} left|b|c}!"), {0, 1}), S("one left!"));
    EXPECT_EQ(ResolvePluralBlocks(S("{a|{p|q|r} b|c}"), {1, 2}), S("r b"));

    const struct {
        const char *Template;
        QList<qint64> Values;
        const char *Message;
    } failures[] = {
        {"{a|b}", {1}, "Separator #2 \"|\" not found for block #0"},
        {"x {ab}", {1}, "Separator #1 \"|\" not found for block #0"},
        {"{a|b|c", {2}, "The closing bracket \"}\" was not found"},
        {"{a|b|c} {d|e}", {0, 1}, "Separator #2 \"|\" not found for block #1"},
        {"{{a|b|c", {0, 1}, "Closing bracket \"}\" not found for block #1"},
        {"{a}{|b|c}", {0}, "The closing bracket \"}\" cannot be before the opening bracket \"{\""},
        {"{{a|b|c}}|x|y}", {0, 1}, "The closing bracket \"}\" cannot be before separator \"|\""},
    };
    for (const auto &f : failures) {
        try {
            ResolvePluralBlocks(S(f.Template), f.Values);
            ADD_FAILURE() << f.Template;
        } catch (const Exception &e) {
            EXPECT_EQ(e.Message(), S(f.Message)) << f.Template;
        }
    }
    // The number 1 would pick "two", but a block lacking its third alternative throws all the
    // same.
    EXPECT_THROW(FormatPlural(S("{one|two} %d"), 1), Exception);
}

TEST(TextRoutines, CharacterEdits)
{
    // Pairs are folded from the left: the first two become one and the odd third stays.
    EXPECT_EQ(UndoubleChar(S("&&&"), u'&'), S("&&"));
    EXPECT_EQ(UndoubleChar(S("a&&b&c"), u'&'), S("a&b&c"));
    EXPECT_EQ(DoubleChar(S("R&D"), u'&'), S("R&&D"));
    // Positions count from 1, which leaves 0 to mean not found.
    EXPECT_EQ(FirstCharPos(S("abcabc"), u'c'), 3);
    // The search runs backwards from position 5, so the "c" at position 6 is out of reach.
    EXPECT_EQ(LastCharPos(S("abcabc"), u'c', 5), 3);
    EXPECT_EQ(LastCharPos(S("abcabc"), u'x', 6), 0);
    EXPECT_EQ(RemoveTrailingChar(S("path\\"), u'\\'), S("path"));
    // The low byte of U+013B equals the code of ";", so this fails if the set is tested with a
    // narrowed character.
    EXPECT_EQ(RemoveCharsInSet(S("a-b;c\u013B"), TCharSet {u'-', u';'}), S("abc\u013B"));
    EXPECT_EQ(FirstPosOfAnyChar(S("hello"), S("ol")), 3);
    EXPECT_FALSE(ContainsAnyChar(S("hello"), S("xyz")));
    const char bytes[] = {'a', 'b', 0, 'c'};
    // The length bounds the scan: the zero at index 2 is seen only when three bytes are examined.
    EXPECT_FALSE(ContainsZeroByte(bytes, 2));
    EXPECT_TRUE(ContainsZeroByte(bytes, 3));
}

TEST(TextRoutines, PrefixesSuffixesAndDelimitedLists)
{
    EXPECT_TRUE(HasTextPrefix(S("Straße"), S("STRA"), true));
    // An empty prefix does not count as present.
    EXPECT_FALSE(HasTextPrefix(S("abc"), S(""), true));
    EXPECT_FALSE(HasTextPrefix(S("abc"), S("AB"), false));
    EXPECT_EQ(RemoveTextSuffix(S("file.txt"), S(".txt")), S("file"));
    EXPECT_EQ(AddPrefixIfMissing(S("Re:"), S("  hello ")), S("Re: hello"));
    EXPECT_EQ(AddPrefixIfMissing(S("Re:"), S("RE: hello")), S("RE: hello"));
    // A blank prefix adds nothing, but the text is still trimmed.
    EXPECT_EQ(AddPrefixIfMissing(S(" "), S(" hello")), S("hello"));
    EXPECT_TRUE(CharDelimitedTextContains(S("a; b"), u';', S("b")));
    // Blanks after a delimiter are ignored, blanks before it belong to the item, so the first item
    // here is "a " and not "a".
    EXPECT_FALSE(CharDelimitedTextContains(S("a ;b"), u';', S("a")));
    EXPECT_TRUE(CharDelimitedTextContains(S("A;b"), u';', S("a")));
    EXPECT_TRUE(DelimitedTextContains(S("one, TWO, three"), S(", "), S("two")));
    // Whole items are compared, so "on" does not match "one".
    EXPECT_FALSE(DelimitedTextContains(S("one, two"), S(", "), S("on")));

    QString a = S("C:\\Docs\\Client\\a.pdf"), b = S("C:\\Docs\\Clients\\b.pdf"), prefix;
    // The shared characters run up to "C:\Docs\Client", but the split falls back to the last
    // delimiter, so no folder name is cut in two. Both texts lose the prefix in place.
    EXPECT_TRUE(SplitCommonPrefix(a, b, prefix, u'\\'));
    EXPECT_EQ(prefix, S("C:\\Docs\\"));
    EXPECT_EQ(a, S("Client\\a.pdf"));
    EXPECT_EQ(b, S("Clients\\b.pdf"));
    QString c = S("abc"), d = S("abd");
    // "ab" is shared but holds no delimiter, so nothing is split off.
    EXPECT_FALSE(SplitCommonPrefix(c, d, prefix, u'\\'));
    EXPECT_EQ(c, S("abc"));
}

} // namespace
