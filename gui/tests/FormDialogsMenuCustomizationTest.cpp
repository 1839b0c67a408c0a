/*
 * Tests the menu customization dialog on a real bar manager with a single bar, whose default
 * layout is stored and then changed as a user would change it. A hook catches the message boxes,
 * logs their title and text, and presses Yes only when answerYes is set, so no test waits for a
 * person. The hook is shared by all message boxes, so the fixture puts the former one back when it
 * ends.
 */
#include "gui/FormDialogsMenuCustomization.h"

#include "gui/VdcDlgMessageBox.h"
#include "platform/widgets/BarManager.h"
#include "testsupport/PrintQt.h"

#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <gtest/gtest.h>

using namespace bcv;

namespace {

class MenuCustomizationTest : public ::testing::Test
{
protected:
    MenuCustomizationTest()
    {
        bar = bars.AddBar("Clients", "barClients");
        first = new TBarButton(&bars);
        first->SetCaption("&New");
        second = new TBarButton(&bars);
        second->SetCaption("Edit");
        bar->ItemLinks().Add(first);
        bar->ItemLinks().Add(second);
        // The order matters: the default is stored with two links and one is deleted afterwards,
        // so a reset shows as a count going from 1 back to 2.
        bars.StoreDefaultLayout();
        bar->ItemLinks().Delete(0); // the user's change
        previous = TdlgMessageBox::SetHook([this](TdlgMessageBox &ADialog) {
            shown.append(ADialog.windowTitle() + "|" + ADialog.QuestionLabel()->text());
            // Without a pressed button the box closes and the dialog takes that as No.
            if (answerYes)
                ADialog.PressButton(1);
        });
    }
    ~MenuCustomizationTest() override { TdlgMessageBox::SetHook(previous); }

    TBarManager bars;
    TBar *bar = nullptr;
    TBarButton *first = nullptr;
    TBarButton *second = nullptr;
    QStringList shown;
    bool answerYes = false;
    TdlgMessageBox::THook previous;
};

} // namespace

TEST_F(MenuCustomizationTest, WithoutHandlersSaveAndClearShowTheirErrorsAndChangeNothing)
{
    TdlgMenuCustomization dialog(&bars);
    dialog.SaveLayoutButton()->click();
    dialog.ClearLayoutButton()->click();
    ASSERT_EQ(shown.size(), 2);
    // Entries have the form title|text, so the leading bar makes this compare the whole text.
    EXPECT_TRUE(shown.at(0).endsWith("|Layout save event is not defined."));
    EXPECT_TRUE(shown.at(1).endsWith("|Layout clear event is not defined."));
    EXPECT_EQ(bar->ItemLinks().Count(), 1);
}

TEST_F(MenuCustomizationTest, ClearAsksAndResetsTheBarsOnlyOnYes)
{
    TdlgMenuCustomization dialog(&bars);
    int saved = 0;
    int cleared = 0;
    dialog.OnLayoutSaveEvent = [&] { ++saved; };
    dialog.OnLayoutClearEvent = [&] { ++cleared; };
    dialog.SaveLayoutButton()->click();
    EXPECT_EQ(saved, 1);

    dialog.ClearLayout(); // answered No
    // One box in total: the save above had its handler and showed none.
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown.first().contains("This will reset the menu to the original state and remove all saved menu "
                                       "settings.\nAre you sure to proceed?"));
    EXPECT_EQ(bar->ItemLinks().Count(), 1);
    EXPECT_EQ(cleared, 0);

    answerYes = true;
    dialog.ClearLayout();
    EXPECT_EQ(bar->ItemLinks().Count(), 2);
    // The reset brings back the same button object in its old place, not a copy.
    EXPECT_EQ(bar->ItemLinks().Item(0), first);
    EXPECT_EQ(cleared, 1);
}

TEST_F(MenuCustomizationTest, OpensInTheBottomRightCornerWithBarsCommandsAndHelp)
{
    std::unique_ptr<TdlgMenuCustomization> dialog(TdlgMenuCustomization::CreateEx(&bars));
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // The frame geometry includes the title bar and borders, so the whole window has to fit into
    // the corner of the area that the desktop leaves free.
    EXPECT_EQ(dialog->frameGeometry().right(), area.right());
    EXPECT_EQ(dialog->frameGeometry().bottom(), area.bottom());

    ASSERT_EQ(dialog->BarsList()->count(), 1);
    EXPECT_EQ(dialog->BarsList()->item(0)->text(), "Clients");
    // The bar has one link left, yet both commands are listed, so a removed command stays
    // available. Its caption "&New" is shown without the ampersand.
    EXPECT_EQ(dialog->CommandsList()->count(), 2);
    EXPECT_EQ(dialog->CommandsList()->item(0)->text(), "New");
    dialog->BarsList()->item(0)->setCheckState(Qt::Unchecked);
    EXPECT_FALSE(bar->Visible());

    int topic = 0;
    const auto previousHelp = TdlgMenuCustomization::SetHelpHandler([&](int AContext) { topic = AContext; });
    dialog->HelpButton()->click();
    // The handler is set on the class, so the former one is restored before the local topic goes
    // out of scope.
    TdlgMenuCustomization::SetHelpHandler(previousHelp);
    EXPECT_EQ(topic, 903);
}
