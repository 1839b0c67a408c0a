/*
 * Checks when a run request reaches the launcher closure, first for a single counter and then for
 * one that keeps a count per id. The closures record each launch, so a blocked run shows as an
 * unchanged record.
 */
#include "foundation/containers/Counter.h"
#include "foundation/containers/IdCounter.h"

#include <gtest/gtest.h>
#include <vector>

namespace bcv {
namespace {

TEST(Counter, RunsTheLauncherOnlyWithBothClosuresAndNoVeto)
{
    TCounter counter;
    int launches = 0;
    counter.SetCounterLauncher([&] { ++launches; });
    counter.RunCounter();
    EXPECT_EQ(launches, 0); // no caption builder yet

    // An empty body is enough: the builder only has to be assigned. The setter returns the
    // counter, so this line launches once and the next line a second time.
    counter.SetCaptionBuilder([](int) {}).RunCounter();
    counter.RunCounter();
    EXPECT_EQ(launches, 2);

    bool veto = true;
    // The closure's answer blocks the run when it is true and lets it through when it is false.
    counter.SetCounterEnabler([&] { return veto; }).RunCounter();
    EXPECT_EQ(launches, 2);
    veto = false;
    counter.RunCounter();
    EXPECT_EQ(launches, 3);

    counter.SetCaptionBuilder({}).RunCounter();
    EXPECT_EQ(launches, 3);
}

/// Reads the counts the way the change-notification subclasses do.
class TestIdCounter : public TIdCounter
{
public:
    const int *Count(qint64 id) { return FCounterValues.GetValueByKeyOrNIL(id); }
};

TEST(IdCounter, RunsOnlyForIdsWithACount)
{
    TestIdCounter counter;
    std::vector<qint64> launched;
    counter.SetCounterLauncher([&](qint64 id) { launched.push_back(id); }).SetCaptionBuilder([](int, qint64) {});
    counter.RunCounter(7);
    EXPECT_TRUE(launched.empty());

    counter.SetCounterValue(7, 3);
    counter.RunCounter(7);
    EXPECT_EQ(launched, std::vector<qint64> {7});
    counter.SetCounterValue(7, 5);
    ASSERT_NE(counter.Count(7), nullptr);
    EXPECT_EQ(*counter.Count(7), 5);

    counter.SetCounterValue(8, 1);
    // Blocks id 8 only, so 7 is launched again although 8 has a count too.
    counter.SetCounterEnabler([](qint64 id) { return id == 8; });
    counter.RunCounter(8);
    counter.RunCounter(7);
    EXPECT_EQ(launched, (std::vector<qint64> {7, 7}));
}

} // namespace
} // namespace bcv
