// Captions, masks and the display and grid forms of stored custom-field values.
#include "foundation/core/DateTime.h"
#include "records/customfields/ClassCustomFieldType.h"
#include "records/customfields/ClassDBC_CustomFieldTemplates.h"
#include "testsupport/PrintQt.h"

#include <gtest/gtest.h>

using namespace bcv;

TEST(CustomFieldType, MasksAndPickLists)
{
    // The mask 14 is 2 + 4 + 8, so three captions are joined with a comma and a space.
    EXPECT_EQ(CustomFieldEntityTypeMaskToText(14), QStringLiteral("Clients, Tasks, Projects"));
    EXPECT_EQ(CustomFieldEntityTypeMaskToText(0), QString());
    // Bit 0 (the unknown kind) has an empty caption and adds no separator.
    EXPECT_EQ(CustomFieldEntityTypeMaskToText(1 | 32), QStringLiteral("Companies"));
    // An entity kind converts to one bit of that mask: Tasks is 4, the middle bit of the 14 above.
    EXPECT_EQ(CustomFieldEntityTypeToBitMask(enTasks), 4);

    TStringObjectList kinds;
    // The stale entry proves that Populate replaces the list. If it only appended, the size would
    // be 11 and the first entry would still be "stale".
    kinds.append({QStringLiteral("stale"), 99});
    TCustomFieldTypeHelper::Populate(kinds);
    ASSERT_EQ(kinds.size(), 10);
    EXPECT_EQ(kinds.front(), qMakePair(QStringLiteral("Text"), qint64(1)));
    EXPECT_EQ(kinds.back(), qMakePair(QStringLiteral("Multiple Choice"), qint64(11)));
    // Ten kinds with numbers from 1 to 11 leave a gap, and this loop pins down that cftColor is
    // the kind not offered.
    for (const auto &kind : kinds)
        EXPECT_NE(kind.second, qint64(cftColor));

    TStringObjectList filters;
    PopulateCustomFieldTypeFilter(filters);
    // The filter list is longer than the pick list above and ends with Record, which the pick list
    // does not reach.
    ASSERT_EQ(filters.size(), 12);
    EXPECT_EQ(filters.back(), qMakePair(QStringLiteral("Record"), qint64(12)));
    // Numbers outside the known kinds, above or below, become cftUnknown and not an invalid enum
    // value.
    EXPECT_EQ(FilterValueToCustomFieldType(13), cftUnknown);
    EXPECT_EQ(IntToCustomFieldType(-1), cftUnknown);
}

TEST(CustomFieldType, DisplayTextAndGridValue)
{
    struct Case {
        TCustomFieldType Type;
        Variant Value;
        QString Text;
    };
    // Times are fractions of a day: 0.5 is noon and 1/86400 adds one second, giving 12:00:01.
    // Money shows at least two decimals and rounds to four, so -12.5 becomes -12.50 and 3.14159
    // becomes 3.1416. The line break that ends the multiple-choice value must not leave a trailing
    // comma.
    const Case cases[] = {
        {cftText, Variant(QStringLiteral("  a \t b\r\n c ")), QStringLiteral("a b c")},
        {cftDate, Variant::FromDateTime(QDateToDateTime(QDate(2024, 3, 5))), QStringLiteral("2024-03-05")},
        {cftTime, Variant(0.5 + 1.0 / 86400), QStringLiteral("12:00:01")},
        {cftMoney, Variant(-12.5), QStringLiteral("-12.50")},
        {cftMoney, Variant(3.14159), QStringLiteral("3.1416")},
        {cftBoolean, Variant(true), QStringLiteral("Yes")},
        {cftBoolean, Variant(false), QStringLiteral("No")},
        {cftMultipleChoice, Variant(QStringLiteral("A\r\nB\r\n")), QStringLiteral("A, B")},
        {cftInteger, Variant(qint32(42)), QStringLiteral("42")},
        {cftText, Variant::Null(), QString()},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CustomFieldValueToText(c.Type, c.Value), c.Text) << int(c.Type) << qPrintable(c.Text);

    // Numbers stay numbers in a grid cell; the rest become their text; kinds without a column are Null.
    EXPECT_EQ(CustomFieldValueToGridVariant(cftMoney, Variant(-12.5)).VarType(), varDouble);
    EXPECT_EQ(CustomFieldValueToGridVariant(cftBoolean, Variant(true)).ToString(), QStringLiteral("Yes"));
    EXPECT_TRUE(CustomFieldValueToGridVariant(cftRecord, Variant(qint32(1))).IsNull());
    // The cast makes a kind that has no enumerator, to check that such a number also ends in Null.
    EXPECT_TRUE(CustomFieldValueToGridVariant(TCustomFieldType(13), Variant(qint32(1))).IsNull());

    TCustomFieldGridValueType type;
    int width = 0;
    bool searchable = false;
    EXPECT_TRUE(CustomFieldDefaultBehavior(cftMoney, type, width, searchable));
    EXPECT_EQ(type, cfvCurrency);
    EXPECT_EQ(width, 75);
    EXPECT_FALSE(searchable);
    // Kinds without a grid column are reported through the return value, so callers must test it
    // before they use the three outputs.
    EXPECT_FALSE(CustomFieldDefaultBehavior(cftRecord, type, width, searchable));
    EXPECT_FALSE(CustomFieldDefaultBehavior(TCustomFieldType(13), type, width, searchable));
}

TEST(CustomFieldType, ValueBlobRoundTrip)
{
    // The empty string must come back as a string and not as Null, and the accented text checks
    // that the encoding survives.
    for (const Variant &value :
        {Variant(QString()), Variant(QStringLiteral("Ünï")), Variant(-12.5), Variant(qint32(7)), Variant(true)}) {
        const Variant back = CustomFieldValueFromBlob(CustomFieldValueToBlob(value));
        // The type is compared as well as the text, because the text alone cannot tell the integer
        // 7 from the string "7".
        EXPECT_EQ(back.VarType(), value.VarType());
        EXPECT_EQ(back.ToString(), value.ToString());
    }
    EXPECT_TRUE(CustomFieldValueFromBlob(Variant::Null()).IsNull());
}
