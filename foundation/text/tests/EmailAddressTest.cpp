/*
 * Checks the validation of single e-mail addresses and the reading, writing, searching and pruning
 * of address lists. A list text is parsed into name and address pairs, and a malformed one raises
 * EEmailAddressListError with the reason and the whole text. The yes-or-no helpers return false
 * for broken lists instead. Formatting must quote names in such a way that parsing gives back the
 * same pair.
 */
#include "foundation/text/EmailAddress.h"
#include "testsupport/PrintQt.h"
#include "testsupport/TestHelpers.h"

#include <gtest/gtest.h>

using namespace bcv;
using namespace bcv::test;

namespace {

TEST(EmailAddress, ValidationExpression)
{
    // The whole text has to match, without trimming: a blank or a line break at the end makes it
    // invalid. The domain needs an inner dot, so "john@localhost" fails, but one dot at the very
    // end is accepted. Letters outside ASCII are allowed on both sides of the "@".
    const struct {
        const char *Text;
        bool Valid;
    } cases[] = {
        {"john.q.public@example.com", true},
        {"John.Public@Example.COM", true},
        {"o'brien+tag@sub.example.co.uk", true},
        {"\"john doe\"@example.com", true},
        {"jöhn@exämple.de", true},
        {"john@example.com.", true},
        {"john@localhost", false},
        {"john@example.com ", false},
        {"john@example.com\n", false},
        {"john..doe@example.com", false},
        {"@example.com", false},
        {"john@-example.com", false},
        {"", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(IsValidEmailAddress(S(c.Text)), c.Valid) << c.Text;
}

TEST(EmailAddress, ReadsAddressLists)
{
    // One text covers the separator rules. The comma inside quotes doesn't split "Lee, Ann", a
    // comment after a bare address becomes its name, the group name "Team" is dropped while its
    // members stay, and the empty entries between separators vanish.
    const TEmailAddressList list = CreateEmailAddressList(
        S("\"Lee, Ann\" <ann@example.com>, bob@example.com (Bob Smith), Team: carl@example.org, "
          "Dee Ray <dee@example.org>;, ,<eve@example.net>"));
    const TEmailAddressList expected {
        {S("Lee, Ann"), S("ann@example.com")},
        {S("Bob Smith"), S("bob@example.com")},
        {S(""), S("carl@example.org")},
        {S("Dee Ray"), S("dee@example.org")},
        {S(""), S("eve@example.net")},
    };
    EXPECT_EQ(list, expected);

    const struct {
        const char *Text;
        const char *Message;
    } failures[] = {
        {"\"Ann <ann@example.com>", "unterminated quoted string"},
        {"Ann <ann@example.com", "missing \">\""},
        {"ann@example.com>", "unexpected \">\""},
        {"Ann <ann@example.com> x", "text after \">\""},
        {"ann (note", "unterminated comment"},
        {"Ann Lee", "\"Ann Lee\" is not an e-mail address"},
    };
    for (const auto &f : failures) {
        try {
            CreateEmailAddressList(S(f.Text));
            // Reached when the call returns normally, which would mean a malformed list was
            // accepted.
            ADD_FAILURE() << f.Text;
        } catch (const EEmailAddressListError &e) {
            EXPECT_EQ(e.Message(), S("Invalid e-mail address list: %1 in \"%2\"").arg(S(f.Message), S(f.Text)));
        }
    }

    QString trimmed;
    // Blank text counts as a valid list, but a group without members, as tested below, does not.
    EXPECT_TRUE(IsValidEmailAddressListText(S("  "), trimmed));
    EXPECT_TRUE(IsValidEmailAddressListText(S(" a@b.c "), trimmed));
    EXPECT_EQ(trimmed, S("a@b.c"));
    EXPECT_FALSE(IsValidEmailAddressListText(S("undisclosed-recipients:;"), trimmed));
    EXPECT_FALSE(IsValidEmailAddressListText(S("<a@b.c"), trimmed));
}

TEST(EmailAddress, FormatsAndRoundTrips)
{
    EXPECT_EQ(FormatEmailAddress(S(""), S("a@b.c")), S("a@b.c"));
    EXPECT_EQ(FormatEmailAddress(S("Ann Lee"), S("a@b.c")), S("Ann Lee <a@b.c>"));
    // The comma and the quotes force the name into quotes, with the inner quotes escaped by
    // backslashes. Without that the comma would split the entry when it is read back.
    EXPECT_EQ(FormatEmailAddress(S("Lee, Ann \"AL\""), S("a@b.c")), S("\"Lee, Ann \\\"AL\\\"\" <a@b.c>"));
    const TEmailAddressItem item {S("Lee, Ann \"AL\""), S("a@b.c")};
    EXPECT_EQ(CreateEmailAddressList(item.Text()), TEmailAddressList {item});
}

TEST(EmailAddress, MembershipAndDuplicates)
{
    const QString text = S("Ann <Ann@Example.com>, bob@example.com");
    // The search ignores letter case and blanks around the address.
    EXPECT_TRUE(EmailAddressListTextContains(S(" ann@example.COM "), text));
    EXPECT_FALSE(EmailAddressListTextContains(S(""), text));
    EXPECT_FALSE(EmailAddressListTextContains(S("ann@example.com"), S("<broken")));

    // Entries are equal when both name and address match, ignoring case and outer blanks. The
    // second and fifth repeat the first and go; "Other" stays although it shares the address, and
    // the order is kept.
    TEmailAddressList list {{S("Ann"), S("ann@x.org")}, {S("ann "), S(" ANN@x.org")}, {S("Other"), S("ann@x.org")},
        {S("Bob"), S("bob@x.org")}, {S("Ann"), S("ann@x.org")}};
    RemoveDuplicateAddresses(list);
    EXPECT_EQ(list,
        (TEmailAddressList {{S("Ann"), S("ann@x.org")}, {S("Other"), S("ann@x.org")}, {S("Bob"), S("bob@x.org")}}));
    TEmailAddressList b {{S("BOB"), S("Bob@x.org")}, {S("Carl"), S("carl@x.org")}};
    // The second list is the one that shrinks: "BOB" is taken out of b because the first list
    // holds Bob.
    RemoveAddresses(list, b);
    EXPECT_EQ(b, (TEmailAddressList {{S("Carl"), S("carl@x.org")}}));
    TEmailAddressList c {{S("A"), S("a@x")}, {S("A"), S("a@x")}, {S("A"), S("a@x")}};
    RemoveDuplicateAddress(c, c.first(), 1);
    EXPECT_EQ(c.size(), 1);
}

} // namespace
