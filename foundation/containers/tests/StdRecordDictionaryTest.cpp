/*
 * Tests the dictionary family that keeps its entries in an index array and finds them by key
 * through hash buckets. The central rule is that both views agree after every change, so tests
 * that reorder entries compare the key order and then look each key up again. Later parts cover
 * who owns stored objects, values that stay in place, repeated keys, record pools shared by
 * several dictionaries, and the classes for each key type. The flag in the constructors decides
 * whether deletions and moves keep the order of the remaining entries.
 */
#include "foundation/containers/StdRecordDictionary.h"

#include <gtest/gtest.h>

#include <QList>
#include <thread>

namespace bcv {
namespace {

using TIdDictionary = TStdUniqueIdKeyValDictionary<QString>;

// Lists the keys by position, which makes the effect of a deletion or move on the order visible.
template<typename TDictionary> QList<qint64> KeysInOrder(const TDictionary &ADictionary)
{
    QList<qint64> keys;
    for (qsizetype i = 0; i < ADictionary.Count(); ++i)
        keys.append(ADictionary.GetKeyByIndex(i));
    return keys;
}

// Every key's lookup must answer its position: the index array and the chains agree.
template<typename TDictionary> void ExpectConsistent(const TDictionary &ADictionary)
{
    // With true as second argument a missing key throws; with false the answer is -1.
    for (qsizetype i = 0; i < ADictionary.Count(); ++i)
        EXPECT_EQ(ADictionary.GetIndexByKey(ADictionary.GetKeyByIndex(i), true), i);
}

// Each report line gives a chain length and the number of buckets with that length. Their sum is
// the size of the bucket table: "0: 15" and "1: 1" make 16. The last line is the total of entries
// and is left out.
qsizetype BucketCount(const QStringList &AReport)
{
    qsizetype buckets = 0;
    for (qsizetype i = 0; i + 1 < AReport.size(); ++i)
        buckets += AReport[i].section(QLatin1Char(':'), 1).trimmed().toLongLong();
    return buckets;
}

// Adds the keys AFrom to ATo, both included, each with its number as text. Add throws on a key
// that is already there, so the ranges filled into one dictionary must not overlap.
void Fill(TIdDictionary &ADictionary, qint64 AFrom, qint64 ATo)
{
    for (qint64 key = AFrom; key <= ATo; ++key)
        ADictionary.Add(key, QString::number(key));
}

// The table doubles at one particular entry: the 32nd when the capacity is 0, the 101st when it is
// 100. The entries just before that are checked too, so growing too early fails as well.
TEST(StdRecordDictionary, BucketTableGrowsWithTheIndexArray)
{
    TIdDictionary small(0, false); // capacity 0 behaves as 1
    Fill(small, 1, 31);
    EXPECT_EQ(BucketCount(small.GetCollisionReport()), 16);
    Fill(small, 32, 32);
    EXPECT_EQ(BucketCount(small.GetCollisionReport()), 32);

    TIdDictionary hundred(100, false);
    Fill(hundred, 1, 100);
    EXPECT_EQ(BucketCount(hundred.GetCollisionReport()), 64);
    Fill(hundred, 101, 101);
    EXPECT_EQ(BucketCount(hundred.GetCollisionReport()), 128);
    // Every key must still be found at its position after the buckets were rebuilt.
    ExpectConsistent(hundred);
    EXPECT_EQ(hundred.GetCollisionReport().last(), QStringLiteral("Total: 101"));

    TIdDictionary one(1, false);
    one.Add(7, QString());
    EXPECT_EQ(one.GetCollisionReport(),
        (QStringList {
            QStringLiteral("  0:         15"), QStringLiteral("  1:          1"), QStringLiteral("Total: 1")}));
    // After Clear the report has no bucket lines at all, only the total.
    one.Clear();
    EXPECT_EQ(one.GetCollisionReport(), QStringList {QStringLiteral("Total: 0")});
}

// Covers two kinds of empty: never filled, and filled and then emptied key by key. Lookups have to
// work in both and find nothing.
TEST(StdRecordDictionary, LookupsInAnEmptiedDictionaryFindNothing)
{
    TIdDictionary dictionary(4, false);
    EXPECT_FALSE(dictionary.HasKey(1));
    Fill(dictionary, 1, 3);
    for (qint64 key = 1; key <= 3; ++key)
        dictionary.DeleteByKey(key);
    QString value;
    EXPECT_FALSE(dictionary.HasKey(1));
    EXPECT_FALSE(dictionary.TryGetValueByKey(2, value));
    EXPECT_EQ(dictionary.GetIndexByKey(3, false), -1);
    EXPECT_FALSE(dictionary.TryDeleteByKey(3));
}

// Without the flag the last entry moves into the gap, so deleting index 0 of 1 to 5 gives 5, 2, 3,
// 4. With it the later entries shift down by one, giving 2, 3, 4, 5. Deleting the last entry looks
// the same in both modes.
TEST(StdRecordDictionary, DeletionClosesTheGapInBothModes)
{
    struct Case {
        bool KeepIndexOrder;
        qsizetype Deleted;
        QList<qint64> Expected;
    } cases[] = {
        {false, 0, {5, 2, 3, 4}},
        {true, 0, {2, 3, 4, 5}},
        {false, 2, {1, 2, 5, 4}},
        {true, 2, {1, 2, 4, 5}},
        {false, 4, {1, 2, 3, 4}},
        {true, 4, {1, 2, 3, 4}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "keep " << c.KeepIndexOrder << " deleted " << c.Deleted);
        TIdDictionary dictionary(2, c.KeepIndexOrder);
        Fill(dictionary, 1, 5);
        dictionary.DeleteByIndex(c.Deleted);
        EXPECT_EQ(KeysInOrder(dictionary), c.Expected);
        // Moved entries have new positions, and the lookup by key must already answer those.
        ExpectConsistent(dictionary);
        EXPECT_EQ(dictionary.GetValueByKey(c.Expected.first()), QString::number(c.Expected.first()));
    }
}

// With the flag an entry moves and the ones between shift: from 3 to 1 gives 1, 4, 2, 3. Without
// it the two entries swap, giving 1, 4, 3, 2. Index -1 means the last entry, and a target beyond
// the end, such as 99, is taken as the last one.
TEST(StdRecordDictionary, ChangeIndexMovesOrSwaps)
{
    struct Case {
        bool KeepIndexOrder;
        qsizetype From, To;
        QList<qint64> Expected;
    } cases[] = {
        {true, 0, -1, {2, 3, 4, 1}},
        {false, 0, -1, {4, 2, 3, 1}},
        {true, 3, 1, {1, 4, 2, 3}},
        {false, 3, 1, {1, 4, 3, 2}},
        {true, 1, 99, {1, 3, 4, 2}},
        {true, -1, 0, {4, 1, 2, 3}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "keep " << c.KeepIndexOrder << " " << c.From << " -> " << c.To);
        TIdDictionary dictionary(4, c.KeepIndexOrder);
        Fill(dictionary, 1, 4);
        EXPECT_TRUE(dictionary.ChangeIndex(c.From, c.To));
        EXPECT_EQ(KeysInOrder(dictionary), c.Expected);
        ExpectConsistent(dictionary);
    }
    TIdDictionary dictionary(4, true);
    Fill(dictionary, 1, 4);
    // Index 3 and -1 are the same place among four entries, so nothing moves and the answer is
    // false. Below -1 an index is an error, while an empty dictionary just answers false.
    EXPECT_FALSE(dictionary.ChangeIndex(3, -1));
    EXPECT_THROW(dictionary.ChangeIndex(-2, 0), Exception);
    TIdDictionary empty(4, true);
    EXPECT_FALSE(empty.ChangeIndex(0, -1));
}

// The change is refused when the new key is already in use (3) or the old one is missing (9), and
// nothing is altered then.
TEST(StdRecordDictionary, ChangeKeyMovesTheValueOrRefuses)
{
    for (bool keep : {false, true}) {
        TIdDictionary dictionary(4, keep);
        Fill(dictionary, 1, 4);
        EXPECT_FALSE(dictionary.ChangeKey(2, 3));
        EXPECT_FALSE(dictionary.ChangeKey(9, 10));
        EXPECT_EQ(KeysInOrder(dictionary), (QList<qint64> {1, 2, 3, 4}));
        EXPECT_EQ(dictionary.GetValueByKey(3), QStringLiteral("3"));

        EXPECT_TRUE(dictionary.ChangeKey(2, 20));
        EXPECT_FALSE(dictionary.HasKey(2));
        EXPECT_EQ(dictionary.GetValueByKey(20), QStringLiteral("2"));
        // With the order flag the changed entry goes to the end and the others close up; without
        // it the entry stays at its old position.
        EXPECT_EQ(KeysInOrder(dictionary), keep ? (QList<qint64> {1, 3, 4, 20}) : (QList<qint64> {1, 20, 3, 4}));
        ExpectConsistent(dictionary);
    }
}

// The answer is true only when a new entry was added. Replacing the value of an existing key
// leaves its index alone, and TryAdd never replaces a value.
TEST(StdRecordDictionary, AddOrSetValueKeepsThePosition)
{
    TIdDictionary dictionary(4, true);
    Fill(dictionary, 1, 3);
    EXPECT_FALSE(dictionary.AddOrSetValue(2, QStringLiteral("two")));
    EXPECT_EQ(dictionary.GetIndexByKey(2, true), 1);
    EXPECT_EQ(dictionary.GetValueByIndex(1), QStringLiteral("two"));
    EXPECT_TRUE(dictionary.AddOrSetValue(4, QStringLiteral("four")));
    EXPECT_EQ(dictionary.GetIndexByKey(4, true), 3);
    EXPECT_FALSE(dictionary.TryAdd(4, QStringLiteral("other")));
    EXPECT_EQ(dictionary.GetValueByKey(4), QStringLiteral("four"));
    dictionary.SetValueByIndex(0, QStringLiteral("one"));
    QString value;
    dictionary.GetValueByIndex(0, value);
    EXPECT_EQ(value, QStringLiteral("one"));
}

// The cases run in the order listed and build on each other. The AddFrom case leaves key 3 behind,
// which is why the later index messages speak of Count = 3 although only two keys were filled in.
TEST(StdRecordDictionary, ErrorsCarryTheirExactTexts)
{
    TIdDictionary dictionary(4, false);
    Fill(dictionary, 1, 2);
    TIdDictionary other(4, false);
    // The keys are added as 3, 1, 4, so AddFrom copies 3, fails on 1 and never comes to 4.
    Fill(other, 3, 3);
    Fill(other, 1, 1);
    Fill(other, 4, 4);
    TStdUniqueIdList ids(4, false);
    ids.Add(1);
    TStdUniqueIdKeyValDictionary<QString>::TRecords pool(8);
    // This dictionary takes its records from an outside pool, which is the condition TakeOver
    // refuses.
    TIdDictionary shared(4, false, &pool);
    Fill(shared, 1, 2);

    struct Case {
        std::function<void()> Call;
        const char *Message;
    } cases[] = {
        {[&] { dictionary.GetIndexByKey(9, true); },
            "Key not found in TStdUniqueKeyGenericDictionary<TKey, TValue>.GetIndexByKey"},
        {[&] { dictionary.DeleteByKey(9); },
            "Key not found in TStdUniqueKeyGenericDictionary<TKey, TValue>.DeleteByKey"},
        {[&] { dictionary.Add(1, QString()); },
            "Key already exists in TStdUniqueKeyGenericDictionary<TKey, TValue>.Add"},
        {[&] { ids.Add(1); }, "Key already exists in TStdUniqueKeyGenericDictionary<TKey, TValue>.Add"},
        {[&] { dictionary.AddFrom(other); },
            "Key already exists in TStdUniqueKeyGenericDictionary<TKey, TValue>.AddFrom"},
        {[&] { shared.TakeOver([](const QString &) {}); },
            "Cannot allow taking over records when the memory manager is not owned by dictionary"},
        {[&] { dictionary.GetValueByKey(9); },
            "Key not found in TStdUniqueKeyValDictionary<TKey, TValue>.GetValueByKey"},
        {[&] { dictionary.GetKeyByIndex(dictionary.Count()); },
            "Index 3 is out of bounds (Count = 3) in TStdGenericDictionary<TKey, TValue>.GetKeyByIndex"},
        {[&] { dictionary.DeleteByIndex(-1); },
            "Index -1 is out of bounds (Count = 3) in TStdGenericDictionary<TKey, TValue>.DeleteByIndex"},
        {[&] { dictionary.SetValueByIndex(5, QString()); },
            "Index 5 is out of bounds (Count = 3) in TStdUniqueKeyValDictionary<TKey, TValue>.SetValueByIndex"},
    };
    for (const Case &c : cases) {
        try {
            c.Call();
            ADD_FAILURE() << "no exception: " << c.Message;
        } catch (const Exception &e) {
            EXPECT_EQ(e.Message(), QLatin1String(c.Message));
        }
    }
    // AddFrom kept the entry before the failing key; TakeOver changed nothing.
    EXPECT_EQ(KeysInOrder(dictionary), (QList<qint64> {1, 2, 3}));
    // Both entries of the refused TakeOver are still there.
    EXPECT_EQ(shared.Count(), 2);
}

// The handler with the extra bool can end the walk by setting it. Iterate then answers true, and
// false when it ran through to the end.
TEST(StdRecordDictionary, WalksFollowIndexOrderAndStop)
{
    TIdDictionary dictionary(4, true);
    Fill(dictionary, 1, 4);
    QStringList seen;
    dictionary.Iterate([&](const QString &AValue) { seen.append(AValue); });
    EXPECT_EQ(seen, (QStringList {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4")}));

    seen.clear();
    EXPECT_TRUE(dictionary.Iterate([&](const QString &AValue, bool &AStop) {
        seen.append(AValue);
        AStop = AValue == QStringLiteral("2");
    }));
    EXPECT_EQ(seen.size(), 2);
    EXPECT_FALSE(dictionary.Iterate([](const QString &, bool &) {}));

    qint64 sum = 0;
    dictionary.ForEach([&](const qint64 &AKey, const QString &AValue) { sum += AKey * AValue.toLongLong(); });
    // Each key is multiplied by its value as a number, so the sum comes out only if keys and
    // values arrive in matching pairs.
    EXPECT_EQ(sum, 1 + 4 + 9 + 16);
}

// Counts live objects so that every free shows.
struct TTracked {
    // Live refers to the test's own counter, which therefore has to outlive every object made
    // here.
    TTracked(int AId, int &ALive) : Id(AId), Live(ALive) { ++Live; }
    ~TTracked() { --Live; }
    int Id;
    int &Live;
};

// Follows the number of live objects through each way an entry can leave. The delete methods and
// Clear free the object, the remove methods hand it to the caller, and a refused add leaves it
// where it was.
TEST(StdRecordDictionary, ObjectDictionaryFreesOnDeleteOnly)
{
    int live = 0;
    {
        TStdUniqueIdKeyObjDictionary<TTracked> dictionary(2, false);
        for (int i = 1; i <= 8; ++i)
            dictionary.Add(i, new TTracked(i, live));
        ASSERT_EQ(live, 8);

        dictionary.DeleteByKey(1);
        EXPECT_TRUE(dictionary.TryDeleteByKey(2));
        // Of eight objects two went by key and this one by index, so five remain.
        dictionary.DeleteByIndex(0);
        EXPECT_EQ(live, 5);

        std::unique_ptr<TTracked> removed;
        // Ownership passes to the unique_ptr, so the number of live objects does not fall until it
        // is reset.
        EXPECT_TRUE(dictionary.TryRemoveByKey(4, removed));
        EXPECT_FALSE(dictionary.HasKey(4));
        ASSERT_TRUE(removed);
        EXPECT_EQ(removed->Id, 4);
        // In this mode the last entry fills each gap, so the keys now stand as 6, 7, 3, 5. This
        // call takes out 6 and leaves 5 for the steps below.
        std::unique_ptr<TTracked> byIndex = dictionary.RemoveByIndex(0);
        EXPECT_EQ(live, 5);
        removed.reset();
        byIndex.reset();
        EXPECT_EQ(live, 3);

        // ChangeKey has to carry the same object over to the new key, neither freeing nor
        // replacing it.
        TTracked *moved = dictionary.GetValueByKey(5);
        EXPECT_TRUE(dictionary.ChangeKey(5, 50));
        EXPECT_EQ(dictionary.GetValueByKey(50), moved);
        EXPECT_EQ(live, 3);

        TTracked *refused = new TTracked(99, live);
        EXPECT_FALSE(dictionary.TryAdd(50, refused)); // stays with the caller
        delete refused;

        dictionary.Clear();
        EXPECT_EQ(live, 0);
        // Clear leaves the dictionary usable. The four new objects are left in it on purpose, to
        // be freed when it goes out of scope.
        for (int i = 1; i <= 4; ++i)
            dictionary.Add(i, new TTracked(i, live));
        EXPECT_EQ(live, 4);
    }
    EXPECT_EQ(live, 0); // destruction frees the rest
}

// Once taken over, the objects belong to the handler, here a vector of unique_ptr outside the
// dictionary's scope. After the dictionary is destroyed the two of them are still alive.
TEST(StdRecordDictionary, TakeOverHandsTheObjectsToTheHandler)
{
    int live = 0;
    std::vector<std::unique_ptr<TTracked>> taken;
    {
        TStdUniqueStringKeyObjDictionary<TTracked> dictionary(4, true);
        dictionary.Add(QStringLiteral("a"), new TTracked(1, live));
        dictionary.Add(QStringLiteral("b"), new TTracked(2, live));
        dictionary.TakeOver([&](TTracked *AObject) { taken.emplace_back(AObject); });
        EXPECT_EQ(dictionary.Count(), 0);
        EXPECT_EQ(live, 2);
        // This object was added after the takeover and is freed with the dictionary, so the count
        // returns to 2 and not 3.
        dictionary.Add(QStringLiteral("c"), new TTracked(3, live)); // still owns what comes later
    }
    EXPECT_EQ(live, 2);
    ASSERT_EQ(taken.size(), 2u);
    // The handler got the objects in index order.
    EXPECT_EQ(taken[0]->Id, 1);
    taken.clear();
    EXPECT_EQ(live, 0);
}

TEST(StdRecordDictionary, RefDictionaryValuesStayInPlace)
{
    // A capacity of 1 makes the dictionary grow many times during the loop, while the pointer to
    // the first value is kept and used afterwards.
    TStdUniqueIdKeyRefDictionary<QString> dictionary(1, false);
    QString *first = dictionary.TryAppend(1);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->isEmpty());
    *first = QStringLiteral("first");
    // A null answer means the key is already there. The loop below may dereference the result
    // directly because its keys are all new.
    EXPECT_EQ(dictionary.TryAppend(1), nullptr);
    for (qint64 key = 2; key <= 1000; ++key) // many blocks and several bucket rebuilds
        *dictionary.TryAppend(key) = QString::number(key);
    EXPECT_EQ(dictionary.GetValueByKeyOrNIL(1), first);
    EXPECT_EQ(*first, QStringLiteral("first"));
    EXPECT_EQ(dictionary.GetValueByKeyOrNIL(1001), nullptr);
    // Index 999 belongs to key 1000, as entries are numbered from 0 in the order they were added.
    EXPECT_EQ(*dictionary.GetValueByIndex(999), QStringLiteral("1000"));

    int visited = 0;
    dictionary.IterateRef([&](QString *AValue) { visited += AValue->isEmpty() ? 0 : 1; });
    // The handler gets a pointer to the stored value and can change it in place; the pointer kept
    // from the start then reads "2".
    dictionary.ForEachRef([&](const qint64 &AKey, QString *AValue) { *AValue = QString::number(AKey * 2); });
    EXPECT_EQ(visited, 1000);
    EXPECT_EQ(*first, QStringLiteral("2"));
}

// One key may have several entries here, and the delete methods answer how many they removed.
TEST(StdRecordDictionary, NonUniqueKeysCountAndDelete)
{
    TStdNonUniqueIdKeyValDictionary<int> dictionary(4, true);
    dictionary.Add(1, 10);
    dictionary.Add(2, 20);
    dictionary.Add(1, 11);
    dictionary.Add(2, 21);
    dictionary.Add(1, 12);
    EXPECT_EQ(dictionary.GetKeyCount(1), 3);
    EXPECT_EQ(dictionary.GetKeyCount(2), 2);
    EXPECT_TRUE(dictionary.HasKeyAndValue(1, 11));
    EXPECT_FALSE(dictionary.HasKeyAndValue(2, 11));

    QList<int> values;
    TStdNonUniqueIdKeyValDictionary<int>::PHashRecord cursor = nullptr;
    // The cursor must be null to start. Each call moves it to the next entry with that key, and
    // the last call answers false and sets it back to null.
    while (dictionary.Iterate(1, cursor))
        values.append(cursor->Value);
    EXPECT_EQ(values, (QList<int> {12, 11, 10})); // most recently linked first
    EXPECT_EQ(cursor, nullptr);

    // Of the five entries this removes one and the next line the three with key 1, which leaves
    // only key 2 with value 20.
    EXPECT_EQ(dictionary.DeleteByKeyAndValue(2, 21), 1);
    EXPECT_EQ(dictionary.DeleteByKey(1), 3);
    EXPECT_EQ(dictionary.DeleteByKey(1), 0);
    EXPECT_EQ(dictionary.Count(), 1);
    EXPECT_EQ(dictionary.GetValueByIndex(0), 20);
}

// A key is unique until it is added a second time; from then on it counts as a duplicate, however
// often it comes again.
TEST(StdRecordDictionary, DuplicateKeysAreToldFromUniqueOnes)
{
    TStdDuplicateStringDictionary dictionary(4, true);
    QList<bool> answers;
    for (const char *key : {"a", "b", "a", "a"})
        answers.append(dictionary.AddUniqueKey(QLatin1String(key)));
    EXPECT_EQ(answers, (QList<bool> {true, true, false, false}));
    EXPECT_TRUE(dictionary.IsDuplicateKey(QStringLiteral("a")));
    EXPECT_FALSE(dictionary.IsDuplicateKey(QStringLiteral("b")));
    // Only "b" is left here: "a" was taken out when it came the second time.
    EXPECT_EQ(dictionary.UniqueKeys().Count(), 1);
    EXPECT_TRUE(dictionary.HasDuplicateKeys());
    // False, because "a" is no longer among the unique keys.
    EXPECT_FALSE(dictionary.DeleteUniqueKey(QStringLiteral("a")));
    EXPECT_TRUE(dictionary.DeleteUniqueKey(QStringLiteral("b")));
    dictionary.Clear();
    EXPECT_FALSE(dictionary.HasDuplicateKeys());
}

TEST(StdRecordDictionary, StringKeysDifferByCase)
{
    TStdUniqueStringKeyValDictionary<int> dictionary(4, false);
    dictionary.Add(QStringLiteral("Key"), 1);
    EXPECT_TRUE(dictionary.TryAdd(QStringLiteral("key"), 2));
    EXPECT_EQ(dictionary.GetValueByKey(QStringLiteral("Key")), 1);
    // This overload takes a ready-made hash. It must come from the same function the dictionary
    // uses, or the search would go to the wrong bucket.
    EXPECT_EQ(dictionary.GetValueByKey(QStringLiteral("key"), HashString(QStringLiteral("key"))), 2);
    EXPECT_FALSE(dictionary.HasKey(QStringLiteral("KEY")));
}

// Two dictionaries draw on one pool with blocks of 128 records. Their 150 entries need two blocks,
// and clearing the first gives back its 100 records without touching the second.
TEST(StdRecordDictionary, SharedPoolGetsEveryRecordBack)
{
    // Declared outside the inner scope because the pool has to outlive the dictionaries that
    // return their records to it.
    TStdUniqueIdKeyValDictionary<QString>::TRecords pool(128);
    {
        TIdDictionary first(32, false, &pool);
        TIdDictionary second(32, true, &pool);
        EXPECT_TRUE(pool.IsThreadSafe());
        Fill(first, 1, 100);
        Fill(second, 1, 50);
        EXPECT_EQ(pool.UsedSlotCount(), 150);
        EXPECT_EQ(pool.MemoryBlockCount(), 2);
        first.Clear();
        EXPECT_EQ(pool.UsedSlotCount(), 50);
        EXPECT_EQ(second.GetValueByKey(50), QStringLiteral("50"));
    }
    EXPECT_EQ(pool.UsedSlotCount(), 0);
    // Both blocks stay with the pool after use, so 2 * 128 slots are free.
    EXPECT_EQ(pool.FreeSlotCount(), 256);
}

// Without the pool's lock, two threads handing records out and back would corrupt its free slots.
TEST(StdRecordDictionary, DictionariesSharingAPoolMayRunOnDifferentThreads)
{
    TStdUniqueIdKeyValDictionary<QString>::TRecords pool(16);
    TIdDictionary first(16, false, &pool);
    TIdDictionary second(16, false, &pool);
    // Each round adds and deletes 50 keys so that records keep passing in and out of the pool. The
    // last Fill leaves 50 entries in each dictionary, which makes the 100 used slots at the end.
    const auto churn = [](TIdDictionary &ADictionary) {
        for (int round = 0; round < 200; ++round) {
            Fill(ADictionary, 1, 50);
            for (qint64 key = 1; key <= 50; ++key)
                ADictionary.DeleteByKey(key);
        }
        Fill(ADictionary, 1, 50);
    };
    // std::thread copies its arguments, so std::ref is needed to work on the dictionary itself.
    // Each thread uses its own dictionary and they share only the pool.
    std::thread worker(churn, std::ref(second));
    churn(first);
    worker.join();
    // The checks wait until the worker has been joined, so nothing changes the dictionaries or the
    // pool while they are read.
    ExpectConsistent(first);
    ExpectConsistent(second);
    EXPECT_EQ(pool.UsedSlotCount(), 100);
}

struct TTestMethod {
    const void *Obj = nullptr;
    int Code = 0;
    const void *Object() const { return Obj; }
    bool operator==(const TTestMethod &) const = default;
};

// Gives each key type a short trial, as the classes differ in how they hash and compare their
// keys.
TEST(StdRecordDictionary, KeyTypeClassesFindTheirKeys)
{
    int a = 0, b = 0;
    TStdUniquePointerKeyValDictionary<int> pointers(4, false);
    pointers.Add(&a, 1);
    EXPECT_EQ(pointers.GetValueByKey(&a), 1);
    EXPECT_FALSE(pointers.HasKey(&b));

    TStdUniqueObjKeyValDictionary<int, QString> objects(4, false);
    objects.Add(&a, QStringLiteral("a"));
    EXPECT_TRUE(objects.HasKey(&a));

    TStdUniqueGuidKeyValDictionary<int> guids(4, false);
    const QUuid guid = QUuid::createUuid();
    guids.Add(guid, 5);
    // The key is rebuilt from its text, so it is found by value and not by being the same QUuid
    // object.
    EXPECT_EQ(guids.GetValueByKey(QUuid(guid.toString())), 5);

    // Declared before the dictionaries that hold TTracked objects. Locals are destroyed in reverse
    // order, so the counter still exists when those dictionaries free their objects.
    int live = 0;
    TStdUniqueClassKeyObjDictionary<TTracked> classes(4, false);
    classes.Add(&typeid(int), new TTracked(1, live));
    EXPECT_TRUE(classes.HasKey(&typeid(int)));
    EXPECT_FALSE(classes.HasKey(&typeid(long)));

    TStdUniqueAnsiStringKeyObjDictionary<TTracked> ansi(4, false);
    ansi.Add(QByteArrayLiteral("k"), new TTracked(2, live));
    EXPECT_TRUE(ansi.HasKey(QByteArrayLiteral("k")));

    TStdUniqueMethodKeyObjDictionary<TTestMethod, TTracked> methods(4, false);
    methods.Add({&a, 1}, new TTracked(3, live));
    methods.Add({&a, 2}, new TTracked(4, live));
    methods.Add({&b, 1}, new TTracked(5, live));
    EXPECT_EQ(live, 5);
    // Deletes every entry whose key has this object, whatever its code. Both entries of a go,
    // which takes the count from 5 to 3, and the entry of b stays. A second call finds nothing and
    // answers false.
    EXPECT_TRUE(methods.TryDeleteByMethodObject(&a));
    EXPECT_EQ(live, 3);
    EXPECT_FALSE(methods.TryDeleteByMethodObject(&a));
    EXPECT_TRUE(methods.HasKey({&b, 1}));

    TStdUniqueMethodKeyRefDictionary<TTestMethod, int> methodRefs(4, false);
    *methodRefs.TryAppend({&b, 7}) = 7;
    EXPECT_TRUE(methodRefs.TryDeleteByMethodObject(&b));
    EXPECT_EQ(methodRefs.Count(), 0);

    TStdNonUniqueStringKeyDictionary<int> names(4, false);
    names.Add(QStringLiteral("x"), 1);
    names.Add(QStringLiteral("x"), 2);
    // Both entries are kept, since this class allows a key to repeat.
    EXPECT_EQ(names.GetKeyCount(QStringLiteral("x")), 2);

    TStdUniquePointerList pointerList(4, false);
    EXPECT_TRUE(pointerList.TryAdd(&a));
    // The same pointer is refused the second time, with an answer and not an exception.
    EXPECT_FALSE(pointerList.TryAdd(&a));
}

} // namespace
} // namespace bcv
