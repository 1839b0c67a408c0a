/*
 * Checks that hourglass shows are counted, so that the application's override cursor goes away
 * only when as many hides as shows have been made.
 */
#include "platform/widgets/Hourglass.h"

#include <QCursor>
#include <QGuiApplication>
#include <gtest/gtest.h>

using namespace bcv;

TEST(HourglassTest, NestedShowsKeepTheHourglassUntilTheLastHide)
{
    HideHourglassCursor(); // a hide without a show does nothing
    EXPECT_EQ(HourglassCursorCount(), 0);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    ShowHourglassCursor();
    ShowHourglassCursor();
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    // One of the two shows is still open after this hide, so the cursor has to stay.
    HideHourglassCursor();
    EXPECT_NE(QGuiApplication::overrideCursor(), nullptr);
    HideHourglassCursor();
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(HourglassCursorCount(), 0);
}
