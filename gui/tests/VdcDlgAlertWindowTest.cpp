#include "gui/VdcDlgAlertWindow.h"

#include <QImage>
#include <gtest/gtest.h>

using namespace bcv;

TEST(AlertWindowTest, TheDefaultImageIsACopyInTheModulesOwnList)
{
    TdmAlertWindow *module = GetAlertWindowModule();
    EXPECT_EQ(GetAlertWindowModule(), module);
    EXPECT_EQ(module->DefaultImageIndex(), -1);

    TImageList source(32, 32);
    QPixmap red(32, 32);
    red.fill(Qt::red);
    source.Add(QPixmap());
    source.Add(red);
    SetDefaultAlertImage(source, 5);
    EXPECT_EQ(module->DefaultImageIndex(), -1) << "an index the list lacks changes nothing";
    SetDefaultAlertImage(source, 1);
    ASSERT_TRUE(module->Images().IsValidIndex(module->DefaultImageIndex()));
    source.Clear();
    EXPECT_EQ(module->Images().GetImage(module->DefaultImageIndex()).toImage().pixelColor(4, 4), QColor(Qt::red));
}
