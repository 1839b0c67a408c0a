/*
 * Checks the id list's text form, its splitting into batches and its copying. One helper builds a
 * list by adding ids in the given order, and another reads a list back into a QList for
 * comparison.
 */
#include "foundation/containers/StdRecordDictionary.h"

#include <gtest/gtest.h>

#include <QList>

namespace bcv {
namespace {

std::unique_ptr<TStdUniqueIdList> IdList(const QList<qint64> &AIds, bool AKeepIndexOrder = false)
{
    auto list = std::make_unique<TStdUniqueIdList>(8, AKeepIndexOrder);
    for (qint64 id : AIds)
        list->Add(id);
    return list;
}

QList<qint64> Ids(const TStdUniqueIdList &AList)
{
    QList<qint64> ids;
    AList.ForEachKey([&](const qint64 &AID) { ids.append(AID); });
    return ids;
}

TEST(StdUniqueIdList, ListOfIdsAddsNullAfterZero)
{
    // A 0 brings an extra Null right after it, wherever it stands, so 5, 0, 7 gives four items.
    struct Case {
        QList<qint64> Ids;
        const char *Separator;
        const char *Expected;
    } cases[] = {
        {{}, ",", ""},
        {{0}, ",", "0,Null"},
        {{5, 0, 7}, ",", "5,0,Null,7"},
        {{-3, 9000000000LL}, ", ", "-3, 9000000000"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(IdList(c.Ids)->GetListOfIDs(QLatin1String(c.Separator)), QLatin1String(c.Expected));
}

TEST(StdUniqueIdList, BatchesJoinASmallRestToTheBatchBefore)
{
    // A rest below half the batch size joins the batch before: 240 gives 100 and 140, as 40 < 50,
    // while 150 leaves exactly 50, which stays a batch of its own. With no batch before it, 40
    // stands alone.
    struct Case {
        qint64 IdCount;
        QList<qsizetype> Sizes;
    } cases[] = {
        {250, {100, 100, 50}},
        {240, {100, 140}},
        {40, {40}},
        {0, {}},
        {100, {100}},
        {149, {149}},
        {150, {100, 50}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.IdCount);
        QList<qint64> ids;
        for (qint64 id = 1; id <= c.IdCount; ++id)
            ids.append(id * 3);
        const auto list = IdList(ids);
        QList<qsizetype> sizes;
        QList<qint64> seen;
        list->Batch(100, [&](const TStdUniqueIdList &ABatch) {
            sizes.append(ABatch.Count());
            seen += Ids(ABatch);
        });
        EXPECT_EQ(sizes, c.Sizes);
        EXPECT_EQ(seen, ids); // every id once, in order
    }
    const auto list = IdList({1, 2, 3});
    EXPECT_THROW(list->Batch(0, [](const TStdUniqueIdList &) {}), Exception);
    // An exception thrown by the handler must reach the caller of Batch.
    EXPECT_THROW(
        list->Batch(2, [](const TStdUniqueIdList &) { throw Exception(QStringLiteral("handler")); }), Exception);
}

TEST(StdUniqueIdList, CopyKeepsIdsOrderAndMode)
{
    for (bool keep : {false, true}) {
        const auto list = IdList({7, 3, 9, 1}, keep);
        // After this deletion the remaining order may depend on the mode, so the copy is compared
        // with the list itself, not with fixed ids.
        list->DeleteByKey(7);
        const auto copy = list->GetCopy();
        EXPECT_EQ(Ids(*copy), Ids(*list));
        EXPECT_EQ(copy->KeepIndexOrder(), keep);
        copy->Add(42);
        EXPECT_FALSE(list->HasKey(42));
    }
}

} // namespace
} // namespace bcv
