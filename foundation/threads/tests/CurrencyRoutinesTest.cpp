/*
 * Checks the conversion, rounding, text and multiplication routines of Currency, whose Raw field
 * counts ten-thousandths in a qint64. The larger tests are tables of cases run in a loop, with a
 * failure message that names the case. Amounts go in and out as raw integers, so no floating-point
 * value blurs an expectation. Two rounding rules meet here: products round ties to even, while
 * RoundCurrency rounds ties away from zero.
 */
#include "foundation/threads/CurrencyRoutines.h"
#include "foundation/core/Exception.h"

#include <gtest/gtest.h>
#include <limits>

using namespace bcv;

namespace {

// Builds an amount from ten-thousandths: Raw(15000) is 1.5 and Raw(1) is 0.0001.
Currency Raw(qint64 ARaw)
{
    return Currency::FromRaw(ARaw);
}

TEST(CurrencyRoutinesTest, RawConversionsAreExact)
{
    EXPECT_EQ(CurrencyToRawInt64(Raw(-12345)), -12345);
    EXPECT_EQ(RawInt64ToCurrency(std::numeric_limits<qint64>::min()).Raw, std::numeric_limits<qint64>::min());
}

// Counts of decimals outside the rounded range leave the value alone, as the rows with 4 and -1
// show. The last row is the upper limit: 922337203685477.5807 would round up to 922337203685478,
// whose raw value 9223372036854780000 does not fit in a qint64, so the expected result is the
// whole units below it.
TEST(CurrencyRoutinesTest, RoundCurrencyRoundsHalfAwayFromZero)
{
    struct Case {
        qint64 Raw;
        int Decimals;
        qint64 Expected;
    } cases[] = {
        {23450, 2, 23500}, // 2.345 -> 2.35
        {-23450, 2, -23500}, // -2.345 -> -2.35
        {23449, 2, 23400}, // 2.3449 -> 2.34
        {23449, 4, 23449}, // any other count: unchanged
        {23449, -1, 23449},
        {15000, 0, 20000}, // 1.5 -> 2
        {-14999, 0, -10000},
        {12345, 3, 12350},
        {12344, 1, 12000},
        {std::numeric_limits<qint64>::max(), 0, std::numeric_limits<qint64>::max() / 10000 * 10000},
    };
    for (const Case &c : cases)
        EXPECT_EQ(RoundCurrency(Raw(c.Raw), c.Decimals).Raw, c.Expected) << c.Raw << " to " << c.Decimals;
}

// MinDecimals is a lower bound on the digits written: 1.05 keeps both decimals with a minimum of
// 0, and 1.5 is padded to 1.50 with a minimum of 2. A minimum of 7 still gives four decimals, the
// full precision. The minus sign comes before the dollar sign. The last row needs care in the
// routine, because the smallest qint64 has no positive counterpart to negate into.
TEST(CurrencyRoutinesTest, CurrencyToTextWritesPlainDigits)
{
    struct Case {
        qint64 Raw;
        int MinDecimals;
        bool Dollar;
        const char *Expected;
    } cases[] = {
        {15000, 2, true, "$1.50"},
        {-30000, 0, false, "-3"},
        {-200000, 2, true, "-$20.00"},
        {12345000, 2, true, "$1234.50"},
        {0, 0, false, "0"},
        {12345, 2, false, "1.2345"},
        {10500, 0, false, "1.05"},
        {5, 0, false, "0.0005"},
        {10000, 7, false, "1.0000"},
        {std::numeric_limits<qint64>::min(), 0, false, "-922337203685477.5808"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CurrencyToText(Raw(c.Raw), c.MinDecimals, c.Dollar), QString::fromLatin1(c.Expected)) << c.Raw;
}

// Blank text reads as zero, and spaces may surround the sign and the dollar sign. Digits past the
// fourth decimal round the value: 1.23456 becomes 12346, 1.23454999 stays at 12345 because its
// fifth decimal is 4, and 0.99995 carries into the whole units to give 10000.
TEST(CurrencyRoutinesTest, TextToCurrencyReadsValidTexts)
{
    struct Case {
        const char *Text;
        qint64 Expected;
    } cases[] = {
        {"  - $12.5  ", -125000},
        {"12.", 120000},
        {"", 0},
        {"   ", 0},
        {"1.23456", 12346},
        {"1.23454999", 12345},
        {"$0.0001", 1},
        {"0.99995", 10000},
        {"-0", 0},
        {"922337203685477.5807", std::numeric_limits<qint64>::max()},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TextToCurrency(QString::fromLatin1(c.Text)).Raw, c.Expected) << c.Text;
}

// The quoted text is the input as given, outer spaces included, as the " $ " row shows. A leading
// delimiter is refused although a trailing one, as in "12.", is accepted. The last two rows are
// overflows: 922337203685477.5808 is one raw unit above the largest amount, and the twenty nines
// exceed 64 bits even before scaling.
TEST(CurrencyRoutinesTest, TextToCurrencyNamesTheFaultAndQuotesTheText)
{
    struct Case {
        const char *Text;
        const char *Message;
    } cases[] = {
        {".5", "Invalid position of the decimal delimiter in currency value \".5\""},
        {"1 2", "Invalid space delimiter in currency value \"1 2\""},
        {"-", "Invalid currency value \"-\""},
        {" $ ", "Invalid currency value \" $ \""},
        {"$$1", "Invalid repeating dollar sign in currency value \"$$1\""},
        {"1$", "Invalid position of the dollar sign in currency value \"1$\""},
        {"--1", "Invalid repeating negative sign in currency value \"--1\""},
        {"1-", "Invalid position of the negative sign in currency value \"1-\""},
        {"1.2.3", "Invalid repeating decimal delimiter in currency value \"1.2.3\""},
        {"1,5", "Invalid character \",\" in currency value \"1,5\""},
        {"922337203685477.5808", "Invalid currency value \"922337203685477.5808\""},
        {"99999999999999999999", "Invalid currency value \"99999999999999999999\""},
    };
    for (const Case &c : cases) {
        try {
            TextToCurrency(QString::fromLatin1(c.Text));
            // Reached only when nothing was thrown; it records the failure and lets the remaining
            // cases run.
            ADD_FAILURE() << "no exception for " << c.Text;
        } catch (const Exception &e) {
            EXPECT_EQ(e.Message(), QString::fromLatin1(c.Message));
        }
    }
}

// Writes with a dollar sign and no minimum of decimals, so -50000 travels as "-$5" and must come
// back unchanged.
TEST(CurrencyRoutinesTest, TextRoundTrips)
{
    for (qint64 raw : {qint64(0), qint64(1), qint64(-1), qint64(123456789), qint64(-50000)})
        EXPECT_EQ(TextToCurrency(CurrencyToText(Raw(raw), 0, true)).Raw, raw);
}

} // namespace

namespace {

// Made once with Python's decimal module: the product to four decimals (ROUND_HALF_EVEN), that product to
// two decimals and to whole units (ROUND_HALF_UP, which is half away from zero).
TEST(CurrencyRoutinesTest, MultiplyCurrencyIsExactWithTiesToEven)
{
    // The product is A x B / 10000 in raw units. For 5 x 5000 that is 2.5, which goes to the even
    // 2, while 15 x 5000 gives 7.5 and goes to 8. Units is rounded from the product, not from
    // TwoDecimals: 4999 gives 5000 at two decimals but 0 units, where rounding 5000 again would
    // give 10000.
    struct Case {
        qint64 A, B, Product, TwoDecimals, Units;
    } cases[] = {
        {333333, 30000, 999999, 1000000, 1000000}, // 33.3333 x 3 = 99.9999
        {50, 10000, 50, 100, 0}, // 0.005 x 1 = 0.005
        {-50, 10000, -50, -100, 0}, // -0.005 x 1 = -0.005
        {5, 5000, 2, 0, 0}, // 0.0005 x 0.5 = 0.00025
        {15, 5000, 8, 0, 0}, // 0.0015 x 0.5 = 0.00075
        {25, 5000, 12, 0, 0}, // 0.0025 x 0.5 = 0.00125
        {-25, 5000, -12, 0, 0}, // -0.0025 x 0.5 = -0.00125
        {-15, 5000, -8, 0, 0}, // -0.0015 x 0.5 = -0.00075
        {12345, 6789, 8381, 8400, 10000}, // 1.2345 x 0.6789 = 0.83810205
        {-12345, 6789, -8381, -8400, -10000}, // -1.2345 x 0.6789 = -0.83810205
        {99999, 99999, 999980, 1000000, 1000000}, // 9.9999 x 9.9999 = 99.99800001
        {1, 1, 0, 0, 0}, // 0.0001 x 0.0001 = 1E-8
        {5000, 1, 0, 0, 0}, // 0.5 x 0.0001 = 0.00005
        {15000, 1, 2, 0, 0}, // 1.5 x 0.0001 = 0.00015
        {2500000, 3333, 833250, 833300, 830000}, // 250 x 0.3333 = 83.325
        {-2500000, 3333, -833250, -833300, -830000}, // -250 x 0.3333 = -83.325
        {123456789, 1250, 15432099, 15432100, 15430000}, // 12345.6789 x 0.125 = 1543.2098625
        {4999, 10000, 4999, 5000, 0}, // 0.4999 x 1 = 0.4999
        {12500, 2, 2, 0, 0}, // 1.25 x 0.0002 = 0.00025
        {37500, 2, 8, 0, 0}, // 3.75 x 0.0002 = 0.00075
        // Raw products beyond 64 bits.
        {922337203685477, 10000, 922337203685477, 922337203685500, 922337203690000},
        {10000, -922337203685477, -922337203685477, -922337203685500, -922337203690000},
        {100000000000000, 500000, 5000000000000000, 5000000000000000, 5000000000000000}, // 1e10 x 50
        {123456789012345, 987654, 12193259149519859, 12193259149519900, 12193259149520000},
        {-123456789012345, 987654, -12193259149519859, -12193259149519900, -12193259149520000},
        {98765432109876, -3, -29629629633, -29629629600, -29629630000}, // 9876543210.9876 x -0.0003
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.A << " x " << c.B);
        const Currency product = MultiplyCurrency(Raw(c.A), Raw(c.B));
        EXPECT_EQ(product.Raw, c.Product);
        // Swapping the factors must not change the result, ties and signs included.
        EXPECT_EQ(MultiplyCurrency(Raw(c.B), Raw(c.A)).Raw, c.Product);
        EXPECT_EQ(RoundCurrency(product, 2).Raw, c.TwoDecimals);
        EXPECT_EQ(RoundCurrency(product, 0).Raw, c.Units);
    }
}

TEST(CurrencyRoutinesTest, MultiplyCurrencyRefusesProductsOutOfRange)
{
    // The first product is twice the largest amount. The second is the smallest amount times -1,
    // which lands one raw unit above the largest. The third is -9223372036854780000, just below
    // the smallest qint64.
    for (const auto &[a, b] : {std::pair {std::numeric_limits<qint64>::max(), qint64(20000)},
             std::pair {std::numeric_limits<qint64>::min(), qint64(-10000)},
             std::pair {qint64(922337203685478), qint64(-100000000)}}) {
        try {
            MultiplyCurrency(Raw(a), Raw(b));
            ADD_FAILURE() << a << " x " << b << " did not raise";
        } catch (const Exception &e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Currency product out of range"));
        }
    }
}

} // namespace
