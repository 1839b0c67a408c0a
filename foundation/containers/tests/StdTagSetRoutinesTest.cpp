/*
 * Checks the conversions between id lists, names and tag sets, which are texts such as "<12><7>"
 * with each id in angle brackets. The tests go from writing to parsing, then to the errors of
 * malformed text, and then to names looked up through a resolver callback and joined into one
 * text.
 */
#include "foundation/containers/StdTagSetRoutines.h"

#include <gtest/gtest.h>

#include <QList>

namespace bcv {
namespace {

QList<qint64> Ids(const TStdUniqueIdList &AList)
{
    QList<qint64> ids;
    AList.ForEachKey([&](const qint64 &AID) { ids.append(AID); });
    return ids;
}

TEST(StdTagSetRoutines, WritesTagSetsInSourceOrder)
{
    TStdUniqueIdList ids(4, true);
    for (qint64 id : {12, 7, 3})
        ids.Add(id);
    EXPECT_EQ(ResolveIdListIntoTagSet(ids), QStringLiteral("<12><7><3>"));
    EXPECT_EQ(ResolveIdListIntoTagSet(TStdUniqueIdList(4, false)), QString());

    TStdUniqueStringKeyValDictionary<qint64> nameToId(4, false);
    nameToId.Add(QStringLiteral("Tax"), 4);
    nameToId.Add(QStringLiteral("Audit"), 9);
    const QStringList names {
        QStringLiteral("Audit"), QStringLiteral("tax"), QStringLiteral("Tax"), QStringLiteral("Audit")};
    // "tax" has no exact match in the dictionary and adds no tag, while the second "Audit" is
    // written again: 9, nothing, 4, 9.
    EXPECT_EQ(TagSetFromNameArray(names, nameToId), QStringLiteral("<9><4><9>"));
    EXPECT_EQ(TagSetFromNameList(names, nameToId), QStringLiteral("<9><4><9>"));
}

TEST(StdTagSetRoutines, ParsesIdsOnceInFirstOrder)
{
    TStdUniqueIdList ids(4, false);
    // A leftover id that must be gone after the parse, since parsing replaces the list's contents
    // instead of adding to them.
    ids.Add(99);
    ParseTagSetToIdList(QStringLiteral("<12><7><12>"), ids);
    EXPECT_EQ(Ids(ids), (QList<qint64> {12, 7}));
    ParseTagSetToIdList(QString(), ids);
    EXPECT_EQ(ids.Count(), 0);
    // The largest qint64 is still accepted; one more, in the malformed cases below, is too large.
    ParseTagSetToIdList(QStringLiteral("<9223372036854775807><0>"), ids);
    EXPECT_EQ(Ids(ids), (QList<qint64> {9223372036854775807LL, 0}));
}

TEST(StdTagSetRoutines, MalformedTagSetsNameTheTagAndTheFault)
{
    struct Case {
        const char *TagSet;
        const char *Message;
        // Ids parsed before the faulty tag stay in the list: "<5>< 6>" fails at tag 2 and leaves
        // 5.
        QList<qint64> KeptIds;
    } cases[] = {
        {"<>", "Tag #1 is empty: <>", {}},
        {"12>", "Tag #1 does not start with \"<\": 12>", {}},
        {"<12", "Tag #1 does not end with \">\": <12", {}},
        {"<1<2>", "Tag #1 does not end with \">\": <1<2>", {}},
        {"<-1>", "Tag #1 contains a non-numerical character: <-1>", {}},
        {"<1>x", "Tag #2 does not start with \"<\": <1>x", {1}},
        {"<1><x>", "Tag #2 contains a non-numerical character: <1><x>", {1}},
        {"<5>< 6>", "Tag #2 contains a non-numerical character: <5>< 6>", {5}},
        {"<3><9223372036854775808>", "Tag #2 is too large for a 64-bit id: <3><9223372036854775808>", {3}},
    };
    for (const Case &c : cases) {
        TStdUniqueIdList ids(4, false);
        try {
            ParseTagSetToIdList(QLatin1String(c.TagSet), ids);
            ADD_FAILURE() << "no exception: " << c.TagSet;
        } catch (const Exception &e) {
            EXPECT_EQ(e.Message(), QLatin1String(c.Message));
        }
        EXPECT_EQ(Ids(ids), c.KeptIds) << c.TagSet;
        // The resolving path must reject the same texts, whatever its callback returns.
        EXPECT_THROW(ResolveTagSetToStrings(QLatin1String(c.TagSet), [](qint64) { return QString(); }), Exception);
    }
}

TEST(StdTagSetRoutines, ResolvesToSortedNames)
{
    // Id 3 falls to the default and gets an empty name, which the results leave out.
    const TTagResolver resolver = [](qint64 AID) {
        switch (AID) {
        case 1:
            return QStringLiteral("b");
        case 2:
            return QStringLiteral("A");
        default:
            return QString();
        }
    };
    // Without sorting, names follow the tags and repeat with them: 3 gives nothing, then 1, 2, 1
    // give b, A, b.
    EXPECT_EQ(ResolveTagSetToStrings(QStringLiteral("<3><1><2><1>"), resolver),
        (QStringList {QStringLiteral("b"), QStringLiteral("A"), QStringLiteral("b")}));
    EXPECT_EQ(TagSetToSortedNameArray(QStringLiteral("<3><1><2>"), resolver),
        (QStringList {QStringLiteral("A"), QStringLiteral("b")}));
    EXPECT_EQ(ResolveTagSetToText(QStringLiteral("<3><1><2>"), QStringLiteral(", "), resolver), QStringLiteral("A, b"));
    EXPECT_EQ(ResolveTagSetToText(QStringLiteral("<3>"), QStringLiteral(", "), resolver), QString());
    EXPECT_TRUE(TagSetToSortedNameArray(QString(), resolver).isEmpty());
}

TEST(StdTagSetRoutines, AppendWithSeparatorSkipsEmptySides)
{
    const QString sep = QStringLiteral("; ");
    // The separator appears only when both sides have text, so no result starts or ends with a
    // stray one.
    EXPECT_EQ(AppendWithSeparator(QStringLiteral("a"), QString(), sep), QStringLiteral("a"));
    EXPECT_EQ(AppendWithSeparator(QString(), QStringLiteral("b"), sep), QStringLiteral("b"));
    EXPECT_EQ(AppendWithSeparator(QStringLiteral("a"), QStringLiteral("b"), sep), QStringLiteral("a; b"));
}

} // namespace
} // namespace bcv
