/*
 * Tests the font dialog by letting a hook operate its controls and then accept or reject it. The
 * hook runs inside the modal call, so the checks after that call see the final state. The choice
 * is followed along three paths: the form itself, the functions that write into the caller's font
 * and options, and the rich text editor's font command.
 */
#include "gui/VdcDlgSelectFont.h"

#include "foundation/core/Exception.h"
#include "gui/FrameRichTextEditor.h"
#include "platform/widgets/InputEditors.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFontComboBox>
#include <QTextCursor>
#include <gtest/gtest.h>

using namespace bcv;

namespace {

// Answers every font dialog with AAnswer until it goes out of scope.
struct TFontDialogAnswer {
    TModernFontDialogForm::THook Previous;
    explicit TFontDialogAnswer(TModernFontDialogForm::THook AAnswer)
        : Previous(TModernFontDialogForm::SetHook(std::move(AAnswer)))
    { }
    // Each guard restores the hook it replaced, so nested guards must end in reverse order.
    ~TFontDialogAnswer() { TModernFontDialogForm::SetHook(Previous); }
};

} // namespace

TEST(SelectFontTest, OffersOnlyTheEffectsTheCallerCanApply)
{
    TDialogFont font {QFont("Arial", 10), QColor()};
    TFontExtraOpts none;
    TModernFontDialogForm plain(nullptr, none, font);
    TFontDialogAnswer answer([](TModernFontDialogForm &ADialog) { ADialog.reject(); });
    EXPECT_EQ(plain.ShowModal(), mrCancel);
    EXPECT_NE(plain.EffectBox("Strikethrough"), nullptr);
    for (const char *effect :
        {"Double strikethrough", "Superscript", "Subscript", "Hidden", "All caps", "Underline words only"})
        EXPECT_EQ(plain.EffectBox(effect), nullptr) << effect;
    EXPECT_EQ(plain.UnderlineStyleEdit()->count(), 2); // none and single

    TFontExtraOpts script;
    script.ScriptCapability = true;
    script.UnderlineStylesCapability = true;
    TModernFontDialogForm withScript(nullptr, script, font);
    // The answer declared above is still in scope and rejects this dialog too.
    withScript.ShowModal();
    ASSERT_NE(withScript.EffectBox("Double strikethrough"), nullptr);
    // With these two capabilities the box exists but cannot be ticked.
    EXPECT_FALSE(withScript.EffectBox("Double strikethrough")->isEnabled());
    EXPECT_NE(withScript.EffectBox("Superscript"), nullptr);
    EXPECT_EQ(withScript.UnderlineStyleEdit()->count(), 6);
}

TEST(SelectFontTest, OkCopiesTheChoiceBackAndCancelOrAMissingFontChangesNothing)
{
    TDialogFont font {QFont("Arial", 10), QColor()};
    TFontExtraOpts options;
    options.ScriptCapability = true;
    options.AllCapsCapability = true;
    options.Hidden = true; // not offered: stays as given
    {
        TFontDialogAnswer answer([](TModernFontDialogForm &ADialog) {
            ADialog.FontSizeEdit()->setCurrentText("14");
            ADialog.FontStyleEdit()->setCurrentIndex(3); // bold italic
            ADialog.EffectBox("Subscript")->setChecked(true);
            ADialog.EffectBox("Superscript")->setChecked(true); // clears subscript
            ADialog.EffectBox("All caps")->setChecked(true);
            ADialog.SetFontColor(QColor(200, 0, 0));
            ADialog.accept();
        });
        // On OK the choice is written through the font pointer and into options, so both are read
        // back below.
        EXPECT_EQ(ShowModernFontDialogEx(nullptr, &font, options), mrOk);
    }
    EXPECT_EQ(font.Font.pointSizeF(), 14);
    EXPECT_TRUE(font.Font.bold());
    EXPECT_TRUE(font.Font.italic());
    EXPECT_EQ(font.Color, QColor(200, 0, 0));
    EXPECT_TRUE(options.Superscript);
    EXPECT_FALSE(options.Subscript);
    EXPECT_TRUE(options.AllCaps);
    EXPECT_TRUE(options.Hidden);

    {
        TFontDialogAnswer answer([](TModernFontDialogForm &ADialog) {
            // The size is changed before rejecting, so a font still at 14 proves that cancelling
            // discards an edit.
            ADialog.FontSizeEdit()->setCurrentText("30");
            ADialog.reject();
        });
        EXPECT_EQ(ShowModernFontDialog(nullptr, &font), mrCancel);
    }
    EXPECT_EQ(font.Font.pointSizeF(), 14);
    // No answer is installed by this test at this point: the call has to throw before a dialog
    // opens, or it would wait for a user.
    try {
        ShowModernFontDialogEx(nullptr, nullptr, options);
        FAIL() << "no error without a font";
    } catch (const Exception &e) {
        EXPECT_STREQ(e.what(), "Failed to show font dialog: the font object is not assigned");
    }
}

TEST(SelectFontTest, TheEditorsFontCommandAppliesTheChoiceToTheSelection)
{
    TfraRichTextEditor frame;
    frame.SetPlainText("plain word");
    QTextCursor word(frame.Editor()->document());
    // Positions 6 to 10 of "plain word" enclose "word"; the first call also sets the anchor that
    // the second one keeps.
    word.setPosition(6);
    word.setPosition(10, QTextCursor::KeepAnchor);
    // The cursor is separate from the editor's own, so the selection takes effect only once it is
    // handed over.
    frame.Editor()->setTextCursor(word);
    TFontDialogAnswer answer([](TModernFontDialogForm &ADialog) {
        ADialog.FontSizeEdit()->setCurrentText("20");
        ADialog.EffectBox("Superscript")->setChecked(true);
        ADialog.accept();
    });
    frame.Action("bbFontDialog")->trigger();
    QTextCursor probe(frame.Editor()->document());
    // Without a selection, charFormat describes the character before the position: 8 reads the "o"
    // of "word", and 3 below reads the "a" of "plain", which must stay unchanged.
    probe.setPosition(8);
    EXPECT_EQ(probe.charFormat().fontPointSize(), 20);
    EXPECT_EQ(probe.charFormat().verticalAlignment(), QTextCharFormat::AlignSuperScript);
    probe.setPosition(3);
    EXPECT_NE(probe.charFormat().fontPointSize(), 20);
}
