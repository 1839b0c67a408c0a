// The currency type's stored integers and texts.
#include "foundation/core/Exception.h"
#include "records/billing/ClassGlCurrencyType.h"
#include "testsupport/PrintQt.h"

#include <gtest/gtest.h>

using namespace bcv;

namespace {

TEST(GlCurrencyTypeTest, ConversionsAndTexts)
{
    EXPECT_EQ(GlCurrencyTypeToStr(IntToGlCurrencyType(4)), QStringLiteral("CAD"));
    // The cast bypasses the check in IntToGlCurrencyType, so a value past CAD reaches the text
    // function, which answers Unknown instead of throwing.
    EXPECT_EQ(GlCurrencyTypeToStr(TGlCurrencyType(5)), QStringLiteral("Unknown"));
    for (const qint64 bad : {5, -1}) {
        try {
            IntToGlCurrencyType(bad);
            // Reached only when the conversion let the bad value through.
            ADD_FAILURE() << bad;
        } catch (const Exception &e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Invalid currency type entity value: %1").arg(bad));
        }
    }
    // The stale entry shows that filling replaces the list and does not append to it.
    TStringObjectList list {{QStringLiteral("old"), 0}};
    FillGlCurrencyTypeStrings(list);
    EXPECT_EQ(list,
        (TStringObjectList {{QStringLiteral("USD"), 1}, {QStringLiteral("GBP"), 2}, {QStringLiteral("EUR"), 3},
            {QStringLiteral("CAD"), 4}}));
}

} // namespace
