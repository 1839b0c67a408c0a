/*
 * Drives the message box routines without a user. TAnswer installs a hook that receives each
 * dialog, records what it shows and then runs an action such as pressing a button; the routine
 * under test returns the outcome to its caller. There is one hook for all dialogs, so the newest
 * living TAnswer answers, and instances must end in the reverse order of their creation. A routine
 * that should stay silent is checked by an empty record list.
 */
#include "gui/VdcDlgMessageBox.h"
#include "gui/VdcDpiManager.h"
#include "gui/session/GuiFoundation.h"

#include <QCommandLinkButton>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace bcv;

namespace {

// What a dialog showed, captured by the hook before it answers.
struct TShown {
    QString Caption;
    QString Question;
    QStringList Captions; // shown buttons only
    QStringList Descriptions;
    QList<int> Images;
    // Button positions, counted from 1. The four lists run in parallel: when buttons 1 and 3 are
    // shown, Numbers is {1, 3} and entry 1 of Captions, Descriptions and Images belongs to button
    // 3.
    QList<int> Numbers;
    int FormIcon = -1;
    QSize LabelSize;
    int ButtonWidth = 0;
};

// Answers every dialog with an action and records what it showed.
class TAnswer
{
public:
    explicit TAnswer(std::function<void(TdlgMessageBox &)> AAction)
    {
        // The hook captures this, so the object must keep its address while the hook is installed;
        // that is why copying is deleted. SetHook hands back the hook it replaces, which the
        // destructor needs.
        FPrevious = TdlgMessageBox::SetHook([this, AAction](TdlgMessageBox &dialog) {
            TShown shown;
            shown.Caption = dialog.windowTitle();
            shown.Question = dialog.QuestionLabel()->text();
            for (int n = 1; n <= 3; ++n)
                if (dialog.IsButtonShown(n)) {
                    shown.Numbers.append(n);
                    shown.Captions.append(dialog.Button(n)->text());
                    shown.Descriptions.append(dialog.Button(n)->description());
                    shown.Images.append(dialog.ButtonImageIndex(n));
                }
            shown.FormIcon = dialog.FormIconIndex();
            shown.LabelSize = dialog.QuestionLabel()->size();
            // Only the first button is measured, so this says nothing about the widths of the
            // others.
            shown.ButtonWidth = dialog.Button(1)->width();
            Shown.append(shown);
            AAction(dialog);
        });
    }
    // Puts back the replaced hook, so an outer TAnswer takes over again when an inner one ends.
    ~TAnswer() { TdlgMessageBox::SetHook(FPrevious); }
    TAnswer(const TAnswer &) = delete;
    TAnswer &operator=(const TAnswer &) = delete;

    static TAnswer Press(int ANumber)
    {
        // Returning a class that cannot be copied works because the result is built directly in
        // the caller's variable, which also keeps the captured this valid. ANumber is captured by
        // value since the action outlives this call.
        return TAnswer([ANumber](TdlgMessageBox &d) { d.PressButton(ANumber); });
    }

    // Gains one record for each dialog, so its size tells how many were opened while this object
    // was answering.
    QList<TShown> Shown;

private:
    TdlgMessageBox::THook FPrevious;
};

class MessageBoxTest : public testing::Test
{
protected:
    // Runs once, before the first test of this suite.
    static void SetUpTestSuite() { RegisterGuiFoundation(); }
};

} // namespace

TEST_F(MessageBoxTest, EveryQuestionRoutineAnswersWithTheResultOfThePressedButton)
{
    struct TCase {
        const char *Name;
        std::function<TModalResult()> Ask;
        const char *Caption;
        QStringList Buttons;
        QList<int> Numbers;
        // Matches Numbers by index: with Numbers {1, 3} and Results {mrYes, mrCancel}, pressing
        // button 3 must return mrCancel.
        QList<TModalResult> Results; // per shown button
    };
    const QString q = QStringLiteral("Proceed?");
    const QString yes = QStringLiteral("Do it.");
    const QString no = QStringLiteral("Leave it.");
    // The result follows the button's position and not its caption. In a two-button question "No"
    // sits at position 3 and gives mrCancel, so the caller cannot tell it from Escape; with three
    // buttons "No" sits at position 2 and gives mrNo. The lambdas hold the local strings by
    // reference, so they may only be called inside this test.
    const TCase cases[] = {
        {"AskErrorQuestion", [&] { return AskErrorQuestion(q, yes, no); }, "Error", {"Yes", "No"}, {1, 3},
            {mrYes, mrCancel}},
        {"AskWarningQuestion", [&] { return AskWarningQuestion(q, yes, no); }, "Warning", {"Yes", "No"}, {1, 3},
            {mrYes, mrCancel}},
        {"AskConfirmation", [&] { return AskConfirmation(q, yes, no); }, "Confirmation", {"Yes", "No"}, {1, 3},
            {mrYes, mrCancel}},
        {"AskConfirmationYesNoCancel", [&] { return AskConfirmationYesNoCancel(q); }, "Confirmation",
            {"Yes", "No", "Cancel"}, {1, 2, 3}, {mrYes, mrNo, mrCancel}},
        {"AskSaveChanges", [&] { return AskSaveChanges(q); }, "Confirmation",
            {"Save the changes", "Discard the changes", "Cancel"}, {1, 2, 3}, {mrYes, mrNo, mrCancel}},
        {"ShowSaveChangesDialog", [&] { return ShowSaveChangesDialog({}); }, "Unsaved Changes",
            {"Save the changes", "Discard the changes", "Cancel"}, {1, 2, 3}, {mrYes, mrNo, mrCancel}},
        {"ShowThreeButtonQuestion",
            [&] { return ShowThreeButtonQuestion("Pick", q, "A", "a", "B", "b", "C", "c", 0, 1, 2); }, "Pick",
            {"A", "B", "C"}, {1, 2, 3}, {mrYes, mrNo, mrCancel}},
        {"ShowTwoButtonQuestion", [&] { return ShowTwoButtonQuestion("Pick", q, "A", "a", "C", "c", 10, 2); }, "Pick",
            {"A", "C"}, {1, 3}, {mrYes, mrCancel}},
        {"ShowTwoChoiceQuestion", [&] { return ShowTwoChoiceQuestion("Pick", q, "A", "a", "B", "b"); }, "Pick",
            {"A", "B", "Cancel"}, {1, 2, 3}, {mrYes, mrNo, mrCancel}},
        {"AskOverwriteExistingFile", [&] { return AskOverwriteExistingFile(); }, "The file already exists.",
            {"Yes", "No", "Cancel"}, {1, 2, 3}, {mrYes, mrNo, mrCancel}},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        for (int i = 0; i < c.Numbers.size(); ++i) {
            // A fresh recorder for each button keeps the size check at exactly one dialog per
            // call.
            TAnswer answer = TAnswer::Press(c.Numbers.at(i));
            EXPECT_EQ(c.Ask(), c.Results.at(i));
            ASSERT_EQ(answer.Shown.size(), 1);
            EXPECT_EQ(answer.Shown[0].Caption, QString::fromLatin1(c.Caption));
            EXPECT_EQ(answer.Shown[0].Captions, c.Buttons);
            EXPECT_EQ(answer.Shown[0].Numbers, c.Numbers);
        }
        TAnswer escape([](TdlgMessageBox &d) { QTest::keyClick(&d, Qt::Key_Escape); });
        EXPECT_EQ(c.Ask(), mrCancel) << "Escape";
        // Created while escape is still alive, so this hook takes its place; at the end of the
        // loop body the two are undone in reverse order.
        TAnswer nothing([](TdlgMessageBox &) {});
        EXPECT_EQ(c.Ask(), mrCancel) << "closed without an answer";
    }
}

TEST_F(MessageBoxTest, ButtonsCarryTheirDescriptionsAndImages)
{
    {
        TAnswer answer = TAnswer::Press(1);
        AskWarningQuestion(QStringLiteral("Delete?"), QStringLiteral("Delete it."), QStringLiteral("Keep it."));
        EXPECT_EQ(answer.Shown[0].Descriptions, QStringList({"Delete it.", "Keep it."}));
        // Button 2 is hidden here, so the second image and "Keep it." both belong to button 3.
        EXPECT_EQ(answer.Shown[0].Images, QList<int>({10, 2}));
    }
    {
        TAnswer answer = TAnswer::Press(1);
        AskConfirmationYesNoCancel(QStringLiteral("Go?"));
        EXPECT_EQ(answer.Shown[0].Descriptions, QStringList({"", "", ""}));
        EXPECT_EQ(answer.Shown[0].Images, QList<int>({10, 30, 2}));
    }
    {
        TAnswer answer = TAnswer::Press(3);
        AskSaveChanges(QStringLiteral("Save?"));
        EXPECT_EQ(answer.Shown[0].Descriptions,
            QStringList({"Save changes and close this window.", "Discard changes and close this window.",
                "Go back to editing"}));
        EXPECT_EQ(answer.Shown[0].Images, QList<int>({0, 1, 2}));
    }
    {
        // An empty record keeps the design caption and question and takes the default buttons.
        TAnswer answer = TAnswer::Press(3);
        ShowSaveChangesDialog({});
        EXPECT_EQ(answer.Shown[0].Question, QStringLiteral("What would you like to do? "));
        // The final full stop tells the design text apart from the one AskSaveChanges shows above,
        // which has none.
        EXPECT_EQ(answer.Shown[0].Descriptions.last(), QStringLiteral("Go back to editing."));
    }
    {
        // A two-choice question keeps the design images and the designed third button.
        TAnswer answer = TAnswer::Press(3);
        ShowTwoChoiceQuestion("Pick", "Which?", "A", "", "B", "");
        EXPECT_EQ(answer.Shown[0].Images, QList<int>({0, 1, 2}));
        EXPECT_EQ(answer.Shown[0].Descriptions, QStringList({"", "", "Go back to editing."}));
    }
    {
        // 999999999 keeps the design image, a negative index removes it.
        TAnswer answer = TAnswer::Press(1);
        ShowThreeButtonQuestion("Pick", "Which?", "A", "", "B", "", "C", "", KeepDesignImage, -1, 30);
        // The design images are 0, 1 and 2, as the block above shows. Button 1 keeps its 0, button
        // 2 loses its 1 and reports -1, and button 3 changes from 2 to 30.
        EXPECT_EQ(answer.Shown[0].Images, QList<int>({0, -1, 30}));
    }
}

TEST_F(MessageBoxTest, SingleButtonMessagesShowTheirIconAndOneOkButton)
{
    const struct {
        std::function<void(const QString &)> Show;
        const char *Caption;
        int Icon;
    } cases[] = {
        {ShowErrorMessage, "Error", 0}, {ShowWarningMessage, "Warning", 1}, {ShowInformationMessage, "Information", 2}};
    for (const auto &c : cases) {
        TAnswer answer = TAnswer::Press(1);
        c.Show(QStringLiteral("Something happened."));
        ASSERT_EQ(answer.Shown.size(), 1);
        const TShown &shown = answer.Shown[0];
        EXPECT_EQ(shown.Caption, QString::fromLatin1(c.Caption));
        EXPECT_EQ(shown.Question, QStringLiteral("Something happened."));
        EXPECT_EQ(shown.Captions, QStringList({"OK"}));
        EXPECT_EQ(shown.Descriptions, QStringList({"Close this window"}));
        EXPECT_EQ(shown.Images, QList<int>({10}));
        // The form icon differs for each kind of message, while the button image stays 10 for all
        // three.
        EXPECT_EQ(shown.FormIcon, c.Icon);
    }
}

TEST_F(MessageBoxTest, SizesFollowTheTextsWithinTheirBounds)
{
    // The limits of 250 and 650 pixels below are meant for the base DPI, so the test stops at once
    // under any other scale.
    ASSERT_EQ(GetCurrentDpi(), BaseDpi);
    TAnswer shortText = TAnswer::Press(1);
    AskConfirmation(QStringLiteral("Go?"), QString(), QString());
    EXPECT_GE(shortText.Shown[0].ButtonWidth, 250);
    // A short question does not narrow the dialog: the label takes the full width of the button.
    EXPECT_EQ(shortText.Shown[0].LabelSize.width(), shortText.Shown[0].ButtonWidth);

    // Takes over the hook while shortText stays alive, because its recorded sizes are still needed
    // for the comparison below.
    TAnswer longText = TAnswer::Press(1);
    // Twelve repeats make 444 characters, far too many for one line of 650 pixels, so the text has
    // to grow in height instead.
    AskConfirmation(
        QString(QStringLiteral("A rather long question that goes on. ")).repeated(12), QString(), QString());
    const TShown &shown = longText.Shown[0];
    EXPECT_LE(shown.LabelSize.width(), 650);
    EXPECT_GT(shown.LabelSize.height(), 3 * shortText.Shown[0].LabelSize.height()) << "wraps into more lines";
}

TEST_F(MessageBoxTest, FileQuestionsTestTheFileAndNameItAsGiven)
{
    QTemporaryDir dir;
    const QString existing = dir.filePath(QStringLiteral("report.pdf"));
    // Opening for writing creates the file; it stays empty, as only its existence matters.
    QFile file(existing);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // The leading blanks are there to show that the message repeats the name unchanged.
    const QString missing = QStringLiteral("  ") + dir.filePath(QStringLiteral("missing.pdf"));

    {
        TAnswer answer = TAnswer::Press(1);
        EXPECT_TRUE(ConfirmFileOverwrite(missing));
        // A missing file needs no question: the answer is true straight away, and the single
        // record after the next call comes from the existing file.
        EXPECT_TRUE(answer.Shown.isEmpty());
        EXPECT_TRUE(ConfirmFileOverwrite(existing));
        ASSERT_EQ(answer.Shown.size(), 1);
        EXPECT_EQ(answer.Shown[0].Question,
            QStringLiteral("The file already exists. Do you want to overwrite the existing file?"));
    }
    {
        TAnswer answer = TAnswer::Press(2);
        EXPECT_FALSE(ConfirmFileOverwrite(existing));
    }
    {
        TAnswer answer = TAnswer::Press(1);
        // The leading blank is ignored when looking for the file, so this succeeds without a
        // dialog. The count of one below therefore belongs to the missing file.
        EXPECT_TRUE(CheckFileExistsWithMessage(QStringLiteral(" ") + existing));
        EXPECT_FALSE(CheckFileExistsWithMessage(missing));
        ASSERT_EQ(answer.Shown.size(), 1);
        EXPECT_EQ(answer.Shown[0].Caption, QStringLiteral("Error"));
        EXPECT_EQ(answer.Shown[0].Question, QStringLiteral("File not found: ") + missing);
    }
    {
        // A percent sign in a name is text, not a format specifier.
        TAnswer answer = TAnswer::Press(3);
        AskToOpenFile(QStringLiteral("100%s done.txt"));
        EXPECT_EQ(answer.Shown[0].Question, QStringLiteral("Would you like to open file 100%s done.txt?"));
        EXPECT_EQ(answer.Shown[0].Descriptions, QStringList({"Open this file", "Cancel"}));
    }
}
