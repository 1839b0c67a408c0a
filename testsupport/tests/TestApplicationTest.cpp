/*
 * Checks that GUI tests get a QApplication on the offscreen platform.
 */
#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <gtest/gtest.h>

namespace {

TEST(TestApplication, GuiTestsRunUnderAnOffscreenApplication)
{
    // Fatal on failure, because creating the QLabel below needs a QApplication.
    ASSERT_NE(qobject_cast<QApplication *>(QCoreApplication::instance()), nullptr);
    EXPECT_EQ(QGuiApplication::platformName(), QStringLiteral("offscreen"));
    QLabel label(QStringLiteral("Brindlecove"));
    label.show();
    EXPECT_TRUE(label.isVisible());
}

} // namespace
