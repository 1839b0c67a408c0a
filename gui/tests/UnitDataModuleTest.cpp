/*
 * Checks the data module that holds what the windows share: image lists filled from the icon
 * theme, text styles, one of which follows the screen resolution, named screen tips and a common
 * check box editor. Most tests build a TDM of their own; the single instance reached through DM()
 * is tested apart and freed again. The resolution and the alert window module are process-wide
 * state, so the tests that touch them restore or remove them at the end.
 */
#include "gui/UnitDataModule.h"
#include "gui/ClassGridViewColumnBehaviorManager.h"
#include "gui/GridViewColumnScreenTipManager.h"
#include "gui/VdcDlgAlertWindow.h"
#include "gui/VdcDpiManager.h"

#include <QCheckBox>
#include <QFontInfo>
#include <gtest/gtest.h>
#include <memory>

using namespace bcv;

namespace {

TEST(UnitDataModuleTest, EveryImageTheWindowsUseComesFromTheIconThemeAndOtherSlotsStayEmpty)
{
    TDM dm;
    const struct {
        TDMImageList List;
        const TImageList *Images;
        int Size;
    } lists[] = {
        {TDMImageList::ToolbarsSmall, &dm.ilToolbarsSmall, 16},
        {TDMImageList::ToolbarsLarge, &dm.ilToolbarsLarge, 32},
        {TDMImageList::ViewEmailSmall, &dm.FormViewEmail_ilSmall, 16},
        {TDMImageList::ViewEmailLarge, &dm.FormViewEmail_ilLarge, 32},
        {TDMImageList::EditEmailSmall, &dm.FormEditEmail_ilSmall, 16},
        {TDMImageList::EditEmailLarge, &dm.FormEditEmail_ilLarge, 32},
    };
    for (const auto &l : lists) {
        SCOPED_TRACE(int(l.List));
        EXPECT_EQ(l.Images->Count(), TDM::ImageCount(l.List));
        EXPECT_EQ(l.Images->Width(), l.Size);
        int pictures = 0;
        for (int i = 0; i < l.Images->Count(); ++i) {
            // A slot must have a picture exactly when IconName gives it a name, so both a missing
            // picture and an unexpected one fail.
            const bool named = !TDM::IconName(l.List, i).isEmpty();
            // A name the theme lacks would leave a window's command without its picture.
            EXPECT_EQ(!l.Images->GetImage(i).isNull(), named) << i << " " << TDM::IconName(l.List, i).toStdString();
            EXPECT_TRUE(l.Images->GetImage(i).isNull() || l.Images->GetImage(i).width() == l.Size);
            pictures += named;
        }
        // Without this a list with no named slot would pass the loop unnoticed.
        EXPECT_GT(pictures, 0);
    }
    EXPECT_FALSE(dm.ilToolbarsLarge.GetImage(469).isNull()); // the alerts' default image
    EXPECT_TRUE(dm.ilToolbarsSmall.GetImage(365).isNull()); // the status tips' blank image
    EXPECT_EQ(TDM::IconName(TDMImageList::ViewEmailSmall, 2), QStringLiteral("mail-reply-sender"));
}

TEST(UnitDataModuleTest, TheSingleInstanceGivesTheAlertWindowsTheirDefaultImage)
{
    // The test needs a process in which no instance is registered yet; another test that leaves
    // one behind would make it stop here.
    ASSERT_EQ(DM(), nullptr);
    TDM *dm = RegisterDataModule();
    ASSERT_NE(dm, nullptr);
    EXPECT_EQ(DM(), dm);
    EXPECT_EQ(RegisterDataModule(), dm);
    const TdmAlertWindow *alerts = GetAlertWindowModule();
    ASSERT_GE(alerts->DefaultImageIndex(), 0);
    // Compared as QImage, whose equality looks at the picture's content.
    EXPECT_EQ(
        alerts->Images().GetImage(alerts->DefaultImageIndex()).toImage(), dm->ilToolbarsLarge.GetImage(469).toImage());
    FreeDataModule();
    EXPECT_EQ(DM(), nullptr);
    delete GetAlertWindowModule(); // other tests of this process expect the module as start-up leaves it
}

TEST(UnitDataModuleTest, TheBoldPopupStyleFollowsTheDpiAndAFreedModuleHearsNoMore)
{
    // Held by pointer so that the module can be freed in the middle of the test.
    auto dm = std::make_unique<TDM>();
    EXPECT_EQ(dm->srsBoldPopupMenuItem.Font.pointSize(), 8);
    EXPECT_TRUE(dm->srsBoldPopupMenuItem.Font.bold());
    EXPECT_EQ(dm->srsBoldPopupMenuItem.TextColor, QPalette::WindowText);
    EXPECT_EQ(dm->srsUnreadStyle.Font.families().first(), QStringLiteral("Segoe UI"));
    EXPECT_EQ(dm->srsUnreadStyle.Font.pointSize(), 8);
    EXPECT_TRUE(dm->srsUnreadStyle.Font.bold());

    // The resolution is shared by the whole process, so it is kept here and set back at the end.
    const int before = GetCurrentDpi();
    SetDpi(144, false); // fires the event with the factor 1.5
    EXPECT_EQ(dm->srsBoldPopupMenuItem.Font.pointSize(), 13);
    // A factor of 0 is ignored, so the size stays at 13.
    dm->DpiChanged(96, 0.0);
    EXPECT_EQ(dm->srsBoldPopupMenuItem.Font.pointSize(), 13);
    // The factor applies to the designed size and not to the current one: 8 times 2 is 16, while
    // 13 would give 26.
    dm->DpiChanged(0, 2.0);
    EXPECT_EQ(dm->srsBoldPopupMenuItem.Font.pointSize(), 16);
    EXPECT_EQ(dm->srsUnreadStyle.Font.pointSize(), 8); // only the popup style follows

    dm.reset();
    SetDpi(before, false); // fires again: a freed module must not be called
}

TEST(UnitDataModuleTest, ScreenTipsCarryTheDesignedTexts)
{
    TDM dm;
    EXPECT_EQ(dm.bstRepository.Count(), 28);
    EXPECT_EQ(TDM::ScreenTipNames().size(), 28);
    const struct {
        const char *Name;
        const char *Header;
        const char *Description;
    } cases[] = {
        {"stTaskNew", "New Task", "Create a new task"},
        {"stTaskDelete", "Fail Task", "Fail this task"},
        {"stViewNavigation", "Navigation", "Switch beetwen modules"},
        {"stCalendarViewMonth", "Month View",
            "Switch to the Month (Multi-Week) view. Calendar view useful for long-term plans"},
        {"stAppointmentDelete", "Delete", "Delete the selected appointment"},
    };
    for (const auto &c : cases) {
        const TScreenTip &tip = dm.ScreenTip(QString::fromLatin1(c.Name));
        EXPECT_EQ(tip.Header.Text, QString::fromLatin1(c.Header));
        EXPECT_EQ(tip.Description.Text, QString::fromLatin1(c.Description));
    }
    // An unknown name throws instead of returning an empty tip.
    EXPECT_THROW(dm.ScreenTip(QStringLiteral("stMissing")), Exception);
}

TEST(UnitDataModuleTest, OnlyBooleanCheckBoxColumnsGetTheSharedCentredCheckBox)
{
    TDM dm;
    EXPECT_EQ(dm.cxEditRepositoryCheckBoxItem.Glyph.Count(), 2);
    EXPECT_FALSE(dm.cxEditRepositoryCheckBoxItem.Glyph.GetImage(0).isNull());
    EXPECT_FALSE(dm.cxEditRepositoryCheckBoxItem.Glyph.GetImage(1).isNull());

    // Both value type and format must match for the shared editor: a Boolean shown as ToggleSwitch
    // and a String with CheckBox are left alone.
    const struct {
        TGridValueType Type;
        const char *Format;
        bool Shared;
    } cases[] = {
        {TGridValueType::Boolean, "CheckBox", true},
        {TGridValueType::Boolean, "ToggleSwitch", false},
        {TGridValueType::Boolean, "YesNo", false},
        {TGridValueType::String, "CheckBox", false},
    };
    TGridViewColumnScreenTipManager screenTips;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Format);
        TGridViewColumnBehavior behavior;
        behavior.ColumnName = QStringLiteral("Done");
        behavior.Init(c.Type, QStringLiteral("Done"), taLeftJustify, QString::fromLatin1(c.Format), 60, false, false);
        TGridColumn column;
        behavior.SetGridColumnBehavior(&screenTips, column, true);
        // Kept to show that AssignSharedEditor leaves the editor kind as it was and changes
        // ImmediatePost for shared columns alone.
        const TGridEditorProperties before = column.Properties;
        dm.AssignSharedEditor(column);
        EXPECT_EQ(column.Properties.Alignment == Qt::AlignHCenter, c.Shared);
        EXPECT_EQ(column.Properties.ImmediatePost, c.Shared || before.ImmediatePost);
        EXPECT_EQ(column.Properties.Kind, before.Kind);
        if (c.Shared) {
            // A shared column must still produce a real QCheckBox.
            QWidget parent;
            EXPECT_NE(qobject_cast<QCheckBox *>(CreateGridColumnEditor(column, &parent)), nullptr);
        }
    }
}

} // namespace
