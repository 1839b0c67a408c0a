// The inclusive, open-ended validity period of organisation links.
#include "foundation/text/Convert.h"
#include "records/offices/ClassDBC_OrgLinkBase.h"

#include <gtest/gtest.h>

using namespace bcv;

TEST(ValidityPeriod, BoundsAreInclusiveAndZeroIsOpen)
{
    const TDateTime jan1 = EncodeDate(2024, 1, 1);
    const TDateTime dec31 = EncodeDate(2024, 12, 31);
    const TDateTime next = EncodeDate(2025, 1, 1);
    // Both bounds belong to the period, and one day beyond either is outside. A zero bound opens
    // its side, so jan1 - 400 fits when From is 0, while next still fails against dec31. A zero
    // Date is within even when both bounds are set.
    const struct {
        TDateTime Date, From, To;
        bool Within;
    } cases[] = {
        {dec31, jan1, dec31, true},
        {jan1, jan1, dec31, true},
        {next, jan1, dec31, false},
        {jan1 - 1, jan1, dec31, false},
        {jan1 - 400, 0, dec31, true},
        {next, 0, dec31, false},
        {next, jan1, 0, true},
        {jan1 - 1, jan1, 0, false},
        {next, 0, 0, true},
        {0, jan1, dec31, true},
    };
    for (const auto &c : cases)
        EXPECT_EQ(IsWithinValidityPeriod(c.Date, c.From, c.To), c.Within) << c.Date << " " << c.From << " " << c.To;
}
