// The e-mail entity filter values: ordinals, texts, menu entries and mail-table codes.
#include "records/billing/ClassEmailEntityFilter.h"
#include "testsupport/PrintQt.h"

#include <gtest/gtest.h>

using namespace bcv;

namespace {

TEST(EmailEntityFilterTest, OrdinalsOutsideTheRangeReadAsAll)
{
    // 12 is the last valid ordinal, so 13 and -1 test the first value beyond either end. Both fall
    // back to tlemAll instead of raising an error.
    const std::pair<qint64, TEmailEntityFilter> cases[]
        = {{13, tlemAll}, {-1, tlemAll}, {12, tlemUnsentEmails}, {0, tlemAll}, {3, tlemCustomer}};
    for (const auto &[value, filter] : cases)
        EXPECT_EQ(IntToEmailEntityFilter(value), filter) << value;
}

TEST(EmailEntityFilterTest, TextsAndTableCodes)
{
    // The two similar names differ: tlemCustomer reads "Client", while tlemCustomers has no text
    // at all.
    EXPECT_EQ(EmailEntityFilterToText(tlemCustomer), QStringLiteral("Client"));
    EXPECT_EQ(EmailEntityFilterToText(tlemCustomers), QString());
    EXPECT_EQ(EmailEntityFilterToText(tlemProblem), QStringLiteral("Problem"));
    EXPECT_EQ(EmailEntityFilterToEmailTableCode(tlemOutgoingEmails), 2);
    EXPECT_EQ(EmailEntityFilterToEmailTableCode(tlemUnsentEmails), 3);
    EXPECT_EQ(EmailEntityFilterToEmailTableCode(tlemClutter), 1);
}

TEST(EmailEntityFilterTest, MenuEntriesAreAppended)
{
    // The list starts with an entry of its own to show that filling keeps what is there: 1 + 5
    // gives the 6 expected below.
    TStringObjectList list {{QStringLiteral("Existing"), 99}};
    FillEmailEntityFilterStrings(list);
    ASSERT_EQ(list.size(), 6);
    EXPECT_EQ(list[0].first, QStringLiteral("Existing"));
    // An entry pairs its caption with the filter's ordinal, so 12 leads back to tlemUnsentEmails
    // through IntToEmailEntityFilter.
    EXPECT_EQ(list[1], (QPair<QString, qint64> {QStringLiteral("Customer emails"), 2}));
    EXPECT_EQ(list[5], (QPair<QString, qint64> {QStringLiteral("Unsent emails"), 12}));
}

} // namespace
