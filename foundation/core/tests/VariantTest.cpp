/*
 * Pins down what other code and stored data rely on in Variant: the numeric type codes, the
 * rounding and text rules of the conversions, the refusals, and strict equality. Each test builds
 * its values on the spot and shares no state with the others.
 */
#include "foundation/core/Variant.h"

#include <gtest/gtest.h>

namespace bcv {
namespace {

TEST(Variant, EmptyAndNullAreDistinctAndNullRefusesConversion)
{
    EXPECT_TRUE(Variant().IsEmpty());
    EXPECT_TRUE(Variant::Null().IsNull());
    EXPECT_NE(Variant(), Variant::Null());
    EXPECT_EQ(Variant().ToInt64(), 0);
    EXPECT_EQ(Variant().ToString(), QString());
    // Catching by hand instead of using EXPECT_THROW allows the exact message to be compared as
    // well.
    try {
        Variant::Null().ToInt64();
        FAIL() << "Null converted";
    } catch (const EVariantTypeCastError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Could not convert variant of type (Null) into type (Int64)"));
    }
}

// The expected codes are written as plain numbers, so that renumbering the enum fails here instead
// of silently changing the stored form.
TEST(Variant, TypeWordsMatchTheStoredCodes)
{
    struct Case {
        Variant value;
        quint16 type;
    } cases[] = {
        {Variant(true), 11},
        {Variant(qint32(5)), 3},
        {Variant(qint64(5)), 20},
        {Variant(1.5), 5},
        {Variant(Currency::FromRaw(15000)), 6},
        {Variant(QStringLiteral("x")), 258},
        {Variant(QByteArray("ab")), 0x2011},
        {Variant::FromDateTime(1.0), 7},
        {Variant::FromInteger(varByte, 255), 17},
        {Variant::FromOleStr(QStringLiteral("x")), 8},
        {Variant::FromAnsiString("x"), 256},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.value.VarType(), c.type);
}

TEST(Variant, ConversionsFollowTheAutomationRules)
{
    EXPECT_EQ(Variant(true).ToInt64(), -1);
    EXPECT_EQ(Variant(2.5).ToInt64(), 2); // banker's rounding
    EXPECT_EQ(Variant(3.5).ToInt64(), 4);
    // Currency rounds 2.5 to 3, whereas the double 2.5 above goes to the even 2.
    EXPECT_EQ(Variant(Currency::FromRaw(25000)).ToInt64(), 3);
    EXPECT_EQ(Variant(Currency::FromRaw(-25000)).ToInt64(), -3);
    // The largest qint64 shows that integer texts are not read through a double, and the blanks
    // that they are trimmed.
    EXPECT_EQ(Variant(QStringLiteral(" 9223372036854775807 ")).ToInt64(), Q_INT64_C(9223372036854775807));
    EXPECT_EQ(Variant(Currency::FromRaw(-12345)).ToString(), QStringLiteral("-1.2345"));
    EXPECT_EQ(Variant(Currency::FromRaw(10000)).ToString(), QStringLiteral("1"));
    EXPECT_EQ(Variant(QStringLiteral("1.25")).ToCurrency(), Currency::FromRaw(12500));
    EXPECT_EQ(Variant::FromDateTime(45000.5).ToString(), QStringLiteral("2023-03-15 12:00:00"));
    EXPECT_DOUBLE_EQ(Variant(QStringLiteral("2023-03-15")).ToDateTime(), 45000.0);
    EXPECT_THROW(Variant(QStringLiteral("12x")).ToInt64(), EVariantTypeCastError);
    // 2^40 fits 64 bits but not 32.
    EXPECT_THROW(Variant(qint64(1) << 40).ToInt32(), EVariantTypeCastError);
    EXPECT_THROW(Variant::FromInteger(varByte, 256), EVariantTypeCastError);
    EXPECT_THROW(Variant(QByteArray("a")).ToString(), EVariantTypeCastError);
}

// Equality does not convert: equal numbers or texts under different type codes are unequal.
TEST(Variant, EqualityNeedsTheSameTypeAndValue)
{
    EXPECT_EQ(Variant(qint64(1)), Variant(qint64(1)));
    EXPECT_NE(Variant(qint64(1)), Variant(qint32(1)));
    EXPECT_EQ(Variant(QByteArray("ab")), Variant(QByteArray("ab")));
    EXPECT_NE(Variant(QStringLiteral("ab")), Variant::FromOleStr(QStringLiteral("ab")));
}

} // namespace
} // namespace bcv
