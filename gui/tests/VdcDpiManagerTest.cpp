/*
 * Checks the process-wide DPI state: how a DPI and the scale-icons flag become font sizes and
 * scaled lengths, and which events subscribers hear when SetDpi changes that state. The tests
 * drive it through free functions and read it back the same way. Since the state outlives a test,
 * the fixture sets it back to BaseDpi with the flag off.
 */
#include "gui/VdcDpiManager.h"

#include <QVector>
#include <gtest/gtest.h>

using namespace bcv;

namespace {

// Records the DPI-changed events it hears.
struct TDpiListener {
    QVector<QPair<int, double>> Events;
    void OnDpiChanged(int ADpi, double AFactor) { Events.append({ADpi, AFactor}); }
    TDpiChangedHandler Handler() { return TDpiChangedHandler(this, &TDpiListener::OnDpiChanged); }
};

class DpiManagerTest : public testing::Test
{
protected:
    void TearDown() override { SetDpi(BaseDpi, false); }
};

} // namespace

TEST_F(DpiManagerTest, FontSizeForDpiFollowsTheTableAndRoundsOtherwise)
{
    // The last five rows fit 8 * Dpi / 96, rounded: 100 gives 8.33, hence 8, and 336 gives 28. A
    // row such as 120 has to come from the table, since the formula would give 10, not 11.
    const struct {
        int Dpi;
        int Size;
    } cases[] = {{96, 8}, {108, 9}, {120, 11}, {144, 13}, {168, 14}, {192, 16}, {216, 19}, {240, 21}, {288, 25},
        {100, 8}, {72, 6}, {132, 11}, {156, 13}, {336, 28}};
    for (const auto &c : cases)
        EXPECT_EQ(GetFontSizeForDpi(c.Dpi), c.Size) << c.Dpi;
    EXPECT_EQ(GetFontSizeForScaleFactor(true, 2.0), 8);
    EXPECT_EQ(GetFontSizeForScaleFactor(false, 1.5), 13);
    EXPECT_EQ(ScaleByFactor(true, 10, 2.0), 10);
    // A factor of zero leaves the value alone instead of wiping it out.
    EXPECT_EQ(ScaleByFactor(false, 10, 0.0), 10);
    EXPECT_EQ(ScaleByFactor(false, 5, 2.5), 12) << "halves round to even";
}

TEST_F(DpiManagerTest, ScalingRulesDependOnTheScaleIconsFlag)
{
    SetDpi(96, true);
    EXPECT_FALSE(GetScaleIcons()) << "scale icons at 96 is stored as off";

    // With the flag off the program scales for itself: 100 * 144 / 96 is 150, and the toolkit
    // stays at 96.
    SetDpi(144, false);
    EXPECT_EQ(GetCurrentFontSize(), 13);
    EXPECT_EQ(ScaleByDpi(100), 150);
    EXPECT_EQ(ScaleByDpiUnlessSystemScaled(100), 150);
    EXPECT_EQ(UnscaleByDpi(150), 150);
    EXPECT_EQ(GetToolkitDpi(), 96);

    // With the flag on the toolkit does the scaling, so the font stays at 8 and lengths are
    // divided back: 150 / 1.5 is 100. The reverse DPI is 96 * 96 / 144, which is 64.
    SetDpi(144, true);
    EXPECT_EQ(GetCurrentFontSize(), 8);
    EXPECT_EQ(ScaleByDpiUnlessSystemScaled(100), 100);
    EXPECT_EQ(UnscaleByDpi(150), 100);
    EXPECT_EQ(GetReverseDpi(), 64);
    EXPECT_EQ(GetToolkitDpi(), 144);
    EXPECT_EQ(GetBarSystemFontHeight(), -11);
}

TEST_F(DpiManagerTest, SetDpiUndoesThePreviousScalingBeforeAnnouncingTheNewOne)
{
    TDpiListener listener;
    SubscribeDpiChanged(true, listener.Handler());
    SubscribeDpiChanged(false, listener.Handler());
    EXPECT_EQ(listener.Events, (QVector<QPair<int, double>> {{0, 1.0}})) << "called at once, added once";

    listener.Events.clear();
    SetDpi(144, true);
    EXPECT_EQ(listener.Events, (QVector<QPair<int, double>> {{0, 0.0}, {144, 1.5}}));

    listener.Events.clear();
    SetDpi(120, false);
    // The undo event carries the reverse DPI of the old state, 64 for 144. The new one carries 0
    // as its DPI because the flag is now off, and only the factor 120 / 96 tells the change.
    EXPECT_EQ(listener.Events, (QVector<QPair<int, double>> {{64, 0.0}, {0, 1.25}}));
    EXPECT_EQ(GetReverseDpi(), 0);

    listener.Events.clear();
    SetDpi(120, false);
    EXPECT_TRUE(listener.Events.isEmpty()) << "unchanged values do nothing";

    // The handler points at a local object, so it must be gone before a later SetDpi could call
    // it.
    UnsubscribeDpiChanged(listener.Handler());
    SetDpi(96, false);
    EXPECT_TRUE(listener.Events.isEmpty());
}

TEST_F(DpiManagerTest, AHandlerMayUnsubscribeWhileTheEventFires)
{
    TDpiListener first;
    TDpiListener second;
    // Removes itself and the subscriber after it from inside the event, so the list shrinks while
    // it is being walked.
    struct TQuitter {
        TDpiListener *Other;
        int Calls = 0;
        void OnDpiChanged(int, double)
        {
            ++Calls;
            UnsubscribeDpiChanged(TDpiChangedHandler(this, &TQuitter::OnDpiChanged));
            UnsubscribeDpiChanged(Other->Handler());
        }
    } quitter {&second};
    SubscribeDpiChanged(false, first.Handler());
    SubscribeDpiChanged(false, TDpiChangedHandler(&quitter, &TQuitter::OnDpiChanged));
    SubscribeDpiChanged(false, second.Handler());
    SetDpi(120, false);
    SetDpi(144, false);
    EXPECT_EQ(quitter.Calls, 1);
    EXPECT_EQ(first.Events.size(), 2);
    // Whether the removed subscriber still hears the event in progress is left open; it must not
    // hear the next one.
    EXPECT_LE(second.Events.size(), 1);
    UnsubscribeDpiChanged(first.Handler());
}
