/*
 * Checks unique lists of strings, method records and class pointers: what counts as a repeat, what
 * a deletion leaves behind, which text a failed call throws and how a walk stops early. Each test
 * builds its own lists, so none depends on another having run.
 */
#include "foundation/containers/StdRecordList.h"

#include <gtest/gtest.h>

namespace bcv {
namespace {

TEST(StdRecordList, StringListRefusesRepeatsAndKeepsCase)
{
    TStdUniqueStringList list(4, true);
    EXPECT_TRUE(list.TryAdd(QStringLiteral("b")));
    EXPECT_TRUE(list.TryAdd(QStringLiteral("a")));
    EXPECT_FALSE(list.TryAdd(QStringLiteral("b")));
    EXPECT_TRUE(list.TryAdd(QStringLiteral("A")));
    EXPECT_EQ(list.MergeToString(QStringLiteral(", ")), QStringLiteral("b, a, A"));
    EXPECT_EQ(list.GetIndexByKey(QStringLiteral("A"), true), 2);
    list.DeleteByKey(QStringLiteral("b"));
    EXPECT_EQ(list.ToStringArray(), (QStringList {QStringLiteral("a"), QStringLiteral("A")}));

    TStdUniqueStringList empty(4, false);
    EXPECT_TRUE(empty.ToStringArray(true).isEmpty());
    EXPECT_EQ(empty.MergeToString(QStringLiteral(", ")), QString());
}

struct TTestMethod {
    const void *Obj = nullptr;
    int Code = 0;
    const void *Object() const { return Obj; }
    // Compares both fields, so {&x, 1} and {&x, 2} are different keys and only the repeated pair
    // is refused.
    bool operator==(const TTestMethod &) const = default;
};

TEST(StdRecordList, MethodListDropsAllHandlersOfAnObject)
{
    // Runs with and without kept order. The entries of x sit at indexes 0 and 2 around that of y,
    // so the removal must reach both even though entries move while it works.
    for (bool keep : {false, true}) {
        int x = 0, y = 0;
        TStdUniqueMethodList<TTestMethod> listeners(2, keep);
        listeners.Add({&x, 1});
        listeners.Add({&y, 1});
        listeners.Add({&x, 2});
        EXPECT_FALSE(listeners.TryAdd({&x, 2}));
        EXPECT_TRUE(listeners.TryDeleteByMethodObject(&x));
        ASSERT_EQ(listeners.Count(), 1);
        EXPECT_EQ(listeners.GetKeyByIndex(0), (TTestMethod {&y, 1}));
        EXPECT_FALSE(listeners.TryDeleteByMethodObject(&x));
    }
}

TEST(StdRecordList, ErrorsCarryTheirExactTexts)
{
    TStdUniqueStringList list(4, false);
    list.Add(QStringLiteral("a"));
    // The calls share one list that holds only "a", so index 1 is the first out of bounds; the
    // count must still be 1 after all four failures.
    struct Case {
        std::function<void()> Call;
        const char *Message;
    } cases[] = {
        {[&] { list.GetIndexByKey(QStringLiteral("x"), true); },
            "Key not found in TStdUniqueRecordList<TKey>.GetIndexByKey"},
        {[&] { list.DeleteByKey(QStringLiteral("x")); }, "Key not found in TStdUniqueRecordList<TKey>.DeleteByKey"},
        {[&] { list.Add(QStringLiteral("a")); }, "Key already exists in TStdUniqueRecordList<TKey>.Add"},
        {[&] { list.GetKeyByIndex(1); }, "Index 1 is out of bounds (Count = 1) in TStdRecordList<T>.GetKeyByIndex"},
    };
    for (const Case &c : cases) {
        try {
            c.Call();
            ADD_FAILURE() << "no exception: " << c.Message;
        } catch (const Exception &e) {
            EXPECT_EQ(e.Message(), QLatin1String(c.Message));
        }
    }
    EXPECT_EQ(list.Count(), 1);
    EXPECT_EQ(list.GetIndexByKey(QStringLiteral("x"), false), -1);
}

TEST(StdRecordList, ClassListAndBreakableWalk)
{
    TStdUniqueClassList classes(4, false);
    classes.Add(&typeid(int));
    classes.Add(&typeid(double));
    EXPECT_TRUE(classes.HasKey(&typeid(double)));
    int visited = 0;
    // The stop flag becomes true on the first visit, so the second class is skipped and the walk
    // returns true. The plain walk below then visits both, taking the counter from 1 to 3.
    EXPECT_TRUE(classes.Iterate([&](const TClass &, bool &AStop) { AStop = ++visited == 1; }));
    EXPECT_EQ(visited, 1);
    classes.Iterate([&](const TClass &) { ++visited; });
    EXPECT_EQ(visited, 3);
}

} // namespace
} // namespace bcv
