/*
 * Covers the dictionary that keeps named variants with a list of changed names, and the small
 * named and indexed variant records. Values go in through SetValues as text lines or through
 * SetValue one at a time, and come out through GetValue, where null also stands for a missing
 * name.
 */
#include "foundation/files/VariantDictionary.h"
#include "foundation/files/VariantArray.h"

#include <gtest/gtest.h>

namespace bcv {
namespace {

QString Text(const char *text)
{
    return QString::fromUtf8(text);
}

// Returns an empty string when nothing was thrown, so comparing with an expected text also fails
// if the exception is missing.
QString MessageOf(const std::function<void()> &statement)
{
    try {
        statement();
    } catch (const Exception &e) {
        return e.Message();
    }
    return QString();
}

TEST(VariantDictionary, SetValuesStoresTrimmedPairsAndSkipsTheRest)
{
    TVariantDictionary dict(10);
    // Only "A" and "B" get through: comment lines and lines without an equals sign are dropped.
    // "B=" stores an empty string, which differs from the null of the missing "C".
    dict.SetValues({Text("; A=comment"), Text("// B=comment"), Text("x"), Text(" A = 1 "), Text("B="), Text("C")});
    EXPECT_EQ(dict.GetValue(Text("A")), Variant(Text("1")));
    EXPECT_EQ(dict.GetValue(Text("B")), Variant(QString()));
    EXPECT_TRUE(dict.GetValue(Text("C")).IsNull());
    EXPECT_TRUE(dict.GetValue(Text("a")).IsNull()); // names match exactly
    EXPECT_EQ(dict.ChangedFields(), (QStringList {Text("A"), Text("B")}));
}

TEST(VariantDictionary, UpdatesKeepTheStoredTypeAndTrackRealChanges)
{
    TVariantDictionary dict(10);
    // The last argument false stores the value without listing it as changed.
    dict.SetValue(Text("Limit"), Variant(qint32(5)), false);
    dict.SetValue(Text("Rate"), Variant(1.5), false);
    EXPECT_TRUE(dict.ChangedFields().isEmpty());

    // The text is converted to the stored integer type before comparing, so "5" equals 5 and
    // counts as no change.
    dict.SetValue(Text("Limit"), Variant(Text("5")), true);
    EXPECT_EQ(dict.GetValue(Text("Limit")), Variant(qint32(5)));
    EXPECT_TRUE(dict.ChangedFields().isEmpty());

    dict.SetValue(Text("Limit"), Variant(Text("6")), true);
    EXPECT_EQ(dict.GetValue(Text("Limit")), Variant(qint32(6)));
    dict.SetValue(Text("Rate"), Variant(qint64(2)), true);
    EXPECT_EQ(dict.GetValue(Text("Rate")), Variant(2.0));
    dict.SetValue(Text("limit"), Variant(Text("7")), true); // a new name, differing only in case
    EXPECT_EQ(dict.ChangedFields(), (QStringList {Text("Limit"), Text("Rate")}));
    EXPECT_EQ(dict.GetValue(Text("limit")), Variant(Text("7")));

    EXPECT_EQ(MessageOf([&] { dict.SetValue(Text("Limit"), Variant(Text("many")), true); }),
        Text("'many' is not a valid integer value"));
    // The conversion fails before anything is stored, so the former value stays.
    EXPECT_EQ(dict.GetValue(Text("Limit")), Variant(qint32(6)));

    // A stored null has no type to convert to, so text is refused. A name not yet present, like
    // "limit" above, takes the type of its first value.
    dict.SetValue(Text("Nothing"), Variant::Null(), false);
    EXPECT_EQ(MessageOf([&] { dict.SetValue(Text("Nothing"), Variant(Text("1")), true); }),
        Text("Can not determine string type (target type is NULL)"));
    EXPECT_TRUE(dict.GetValue(Text("Nothing")).IsNull());

    dict.Clear();
    EXPECT_TRUE(dict.GetValue(Text("Rate")).IsNull());
    EXPECT_TRUE(dict.ChangedFields().isEmpty());
}

TEST(VariantArray, NullableValuesAndLookupByExactName)
{
    // Zero and the empty string become null; other values keep their type.
    EXPECT_TRUE(TNamedVariant::CreateNullable(Text("Id"), 0).Value.IsNull());
    EXPECT_EQ(TNamedVariant::CreateNullable(Text("Id"), 42).Value, Variant(qint64(42)));
    EXPECT_TRUE(TIndexedVariant::CreateNullable(1, QString()).Value.IsNull());
    EXPECT_EQ(TIndexedVariant::CreateNullable(1, Text("x")).Value, Variant(Text("x")));
    EXPECT_TRUE(TIndexedVariant::CreateNullable(2, qint64(0)).Value.IsNull());

    const QList<TNamedVariant> values {TNamedVariant::CreateNullable(Text("ClientId"), 0),
        TNamedVariant::Create(Text("FolderId"), Variant(qint64(9))),
        TNamedVariant::Create(Text("FolderId"), Variant(qint64(10)))};
    // With duplicate names the first one wins.
    EXPECT_EQ(GetNamedVariantAsInt64(values, Text("FolderId")), 9);
    // A null value reads as 0, just like a missing name, so callers can't tell the two apart.
    EXPECT_EQ(GetNamedVariantAsInt64(values, Text("ClientId")), 0);
    EXPECT_EQ(GetNamedVariantAsInt64(values, Text("folderid")), 0);
    EXPECT_EQ(GetNamedVariantAsInt64({}, Text("FolderId")), 0);
}

} // namespace
} // namespace bcv
