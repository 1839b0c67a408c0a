#include "foundation/threads/CurrencyRoutines.h"
#include "foundation/core/Exception.h"

#include <gtest/gtest.h>
#include <limits>

using namespace bcv;

namespace {

Currency Raw(qint64 ARaw)
{
    return Currency::FromRaw(ARaw);
}

TEST(CurrencyRoutinesTest, RawConversionsAreExact)
{
    EXPECT_EQ(CurrencyToRawInt64(Raw(-12345)), -12345);
    EXPECT_EQ(RawInt64ToCurrency(std::numeric_limits<qint64>::min()).Raw, std::numeric_limits<qint64>::min());
}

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
            ADD_FAILURE() << "no exception for " << c.Text;
        } catch (const Exception &e) {
            EXPECT_EQ(e.Message(), QString::fromLatin1(c.Message));
        }
    }
}

TEST(CurrencyRoutinesTest, TextRoundTrips)
{
    for (qint64 raw : {qint64(0), qint64(1), qint64(-1), qint64(123456789), qint64(-50000)})
        EXPECT_EQ(TextToCurrency(CurrencyToText(Raw(raw), 0, true)).Raw, raw);
}

} // namespace
