// The texts the client editor copies and the web addresses it opens.
#include "screens/clients/CustomerTextBlocks.h"

#include "testsupport/PrintQt.h"

#include <gtest/gtest.h>

using namespace bcv;

namespace {

// Compares the address, name and folder texts built for a client with exact expected strings. The
// shared constants carry outer spaces, an empty second address line and a country in lower case,
// so the expected strings also show what gets trimmed or dropped. Everything here is plain text in
// and out, with no database or window.
const TPersonNameParts kJohn {
    QStringLiteral("Mr."), QStringLiteral("John"), QStringLiteral("Smith"), QStringLiteral("Jr.")};
const TPersonNameParts kJane {QString(), QStringLiteral("Jane"), QStringLiteral("Smith"), QString()};
const TPostalAddressParts kAddress {QStringLiteral(" 1 Main St "), QString(), QStringLiteral("Suite 4"),
    QStringLiteral(" Springfield "), QStringLiteral("IL"), QStringLiteral("62701 "), QStringLiteral("usa")};

TEST(CustomerTextBlocks, PostalAndNameBlocksLeaveOutEmptyPartsAndTheUnitedStates)
{
    // The empty second line leaves no blank row, and "usa" is dropped although it is in lower
    // case. "Canada" below gets a row of its own.
    EXPECT_EQ(GetPostalAddressText(kAddress), QStringLiteral("1 Main St\nSuite 4\nSpringfield, IL 62701"));
    TPostalAddressParts abroad = kAddress;
    abroad.Country = QStringLiteral("Canada");
    EXPECT_EQ(GetPostalAddressText(abroad), QStringLiteral("1 Main St\nSuite 4\nSpringfield, IL 62701\nCanada"));

    EXPECT_EQ(CustomerAddressBlock(QStringLiteral(" Acme "), kAddress),
        QStringLiteral("Acme\n1 Main St\nSuite 4\nSpringfield, IL 62701"));
    // Without a company the block has no heading row and equals the bare address.
    EXPECT_EQ(CustomerAddressBlock(QString(), kAddress), GetPostalAddressText(kAddress));
    EXPECT_EQ(CustomerPersonBlock(kJohn, QString(), kAddress),
        QStringLiteral("Mr. John Smith, Jr.\n1 Main St\nSuite 4\nSpringfield, IL 62701"));
    // With no person the company takes the heading row, and an empty address adds nothing after
    // it.
    EXPECT_EQ(CustomerPersonBlock({}, QStringLiteral("Acme"), {}), QStringLiteral("Acme"));
    EXPECT_EQ(PersonLastFirstName(kJohn), QStringLiteral("Mr. Smith, John, Jr."));
}

TEST(CustomerTextBlocks, FolderLabelsNameTheCompanyForBusinessReturnsAndThePeopleOtherwise)
{
    // A type of 1120S picks the company even though both people are given, and "1120s" matches too
    // but is printed as passed in. For 1040 an empty spouse also removes the " / " separator.
    const struct {
        const char *ReturnType;
        TPersonNameParts Spouse;
        const char *Expected;
    } cases[] = {
        {"1120S", kJane, "(42) Acme Inc\n1120S"},
        {"1120s", kJane, "(42) Acme Inc\n1120s"},
        {"1040", kJane, "(42) Mr. Smith, John, Jr. / Smith, Jane\n1040"},
        {"1040", {}, "(42) Mr. Smith, John, Jr.\n1040"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(CustomerFolderLabel(42, QLatin1String(c.ReturnType), QStringLiteral(" Acme Inc "), kJohn, c.Spouse),
            QLatin1String(c.Expected))
            << c.ReturnType;
}

} // namespace
