/*
 * Writes a small skins file to a temporary directory, checks how names and palettes are read from
 * it, and applies one skin through a controller. A second test checks that selecting the same skin
 * twice signals once. The palette and style belong to the whole application, so the first test
 * switches skins off again at its end.
 */
#include "platform/widgets/Skins.h"

#include <QApplication>
#include <QFile>
#include <QSignalSpy>
#include <QStyle>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace bcv;

TEST(SkinsTest, SkinsFileListsNamesAndReadsPalettesLeniently)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Test.skins"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Text));
    // The text holds a comment, an unknown key, an unreadable colour and a lower-case key with
    // spaces around its equals sign; loading has to succeed despite them.
    file.write("; comment\n[Whiteprint]\nWindow=#ffffff\nWindowText=#101010\nBogus=#123456\nButton=notacolour\n"
               "\n[Black]\nwindow = #202020\n");
    file.close();

    EXPECT_EQ(TSkinsFile::SkinNames(path), QStringList({"Whiteprint", "Black"}));
    EXPECT_TRUE(TSkinsFile::SkinNames(dir.filePath(QStringLiteral("missing.skins"))).isEmpty());

    QPalette palette;
    // The section is written as Black, so this also checks that case is ignored.
    ASSERT_TRUE(TSkinsFile::LoadPalette(path, QStringLiteral("black"), palette));
    EXPECT_EQ(palette.color(QPalette::Window), QColor(0x20, 0x20, 0x20));
    ASSERT_TRUE(TSkinsFile::LoadPalette(path, QStringLiteral("Whiteprint"), palette));
    EXPECT_EQ(palette.color(QPalette::WindowText), QColor(0x10, 0x10, 0x10));
    EXPECT_EQ(palette.color(QPalette::Window), QColor(Qt::white));
    const QPalette before = palette;
    EXPECT_FALSE(TSkinsFile::LoadPalette(path, QStringLiteral("Nope"), palette));
    EXPECT_EQ(palette, before);

    TSkinController controller;
    EXPECT_TRUE(controller.LoadUserSkin(path, QStringLiteral("Black")));
    controller.SetUseSkins(true);
    // The spy starts after SetUseSkins, so it counts only what follows.
    QSignalSpy refreshed(&controller, &TSkinController::Refreshed);
    controller.Refresh();
    EXPECT_EQ(refreshed.count(), 1);
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), QColor(0x20, 0x20, 0x20));
    EXPECT_EQ(QApplication::style()->name().toLower(), QStringLiteral("fusion"));
    controller.SetUseSkins(false);
    controller.Refresh();
}

TEST(SkinsTest, ChooserSignalsOnlyChanges)
{
    TSkinChooser chooser;
    QSignalSpy changed(&chooser, &TSkinChooser::SkinChanged);
    chooser.SelectSkinName(QStringLiteral("Black"));
    chooser.SelectSkinName(QStringLiteral("Black"));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(chooser.SelectedSkinName(), QStringLiteral("Black"));
}
