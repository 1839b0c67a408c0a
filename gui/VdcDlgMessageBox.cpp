/*
 * Shows modal questions and messages in a box with up to three command-link buttons. The functions
 * at the end choose texts, pictures and hidden buttons and pass them to RunDialog, which builds a
 * fresh dialog, fills it, hides what is not wanted and runs it. The constructor first gives the
 * box a complete default design, so an empty caption or question passed later keeps the default
 * text. Whenever texts change, ArrangeLayout measures them again and gives the three buttons one
 * common size. The result is that of the button pressed, or mrCancel for Escape and the close box.
 */
#include "gui/VdcDlgMessageBox.h"

#include "foundation/files/StdFileRoutines.h"
#include "foundation/text/Format.h"
#include "gui/VdcDpiManager.h"
#include "gui/VdcMainForm.h"
#include "platform/widgets/FontFaces.h"
#include "platform/widgets/ThemeIcons.h"

#include <QCommandLinkButton>
#include <QDesktopServices>
#include <QFileInfo>
#include <QLabel>
#include <QUrl>
#include <QVBoxLayout>
#include <cmath>

namespace bcv {

namespace {

// Margins of a command-link button around its texts, for 96 DPI: image side, text indent and right
// edge, and above and below the texts.
constexpr int ButtonHorzMargin = 7 + 6 + 4;
constexpr int ButtonVertMargin = 10 + 10;
constexpr int ButtonImageSize = 32;
constexpr int MinTextWidth = 250;
constexpr int MaxTextWidth = 650;

// Indexed by button number minus one. The answer follows the position, not the caption: a third
// button captioned No still answers mrCancel.
const TModalResult ButtonResults[3] = {mrYes, mrNo, mrCancel};

// The size a text takes in a font: one line when it fits the available width, else wrapped at it.
QSize MeasureText(const QString &AText, const QFont &AFont, int ALeftMargin)
{
    if (AText.isEmpty())
        return {0, 0};
    const QFontMetrics metrics(AFont);
    // With a maximum of 650 and a margin of 49, 601 remains at scale one. The lower bound of 1
    // keeps the wrapping rectangle from becoming empty.
    const int available = std::max(1, ScaleByDpi(MaxTextWidth) - ALeftMargin);
    // The huge rectangle sets no practical limit, so this yields the natural one-line width to
    // compare with the available space.
    QRect rect = metrics.boundingRect(QRect(0, 0, 1 << 20, 1 << 20), Qt::TextSingleLine, AText);
    if (rect.width() > available)
        rect = metrics.boundingRect(QRect(0, 0, available, 1 << 20), Qt::TextWordWrap, AText);
    return rect.size();
}

int Bounded(int AWidth)
{
    return std::clamp(AWidth, ScaleByDpi(MinTextWidth), ScaleByDpi(MaxTextWidth));
}

QWidget *MessageOwner()
{
    QWidget *main = TVdcMainForm::MainForm();
    // Without a visible main form the box gets no parent.
    return main && main->isVisible() ? main : nullptr;
}

TModalResult RunDialog(const QString &ACaption, const QString &AQuestion, const QString &ABtn1Caption,
    const QString &ABtn1Description, const QString &ABtn2Caption, const QString &ABtn2Description,
    const QString &ABtn3Caption, const QString &ABtn3Description, int AImage1, int AImage2, int AImage3,
    std::initializer_list<int> AHiddenButtons, int AFormIcon = -1)
{
    TdlgMessageBox dialog(MessageOwner());
    dialog.SetupDialog(ACaption, AQuestion, ABtn1Caption, ABtn1Description, ABtn2Caption, ABtn2Description,
        ABtn3Caption, ABtn3Description, AImage1, AImage2, AImage3);
    // Hiding comes before SetupSingleButton, which centres just the buttons still shown.
    for (int number : AHiddenButtons)
        dialog.HideButton(number);
    if (AFormIcon >= 0)
        dialog.SetupSingleButton(AFormIcon);
    return dialog.Execute();
}

void ShowSingleButtonMessage(const QString &ACaption, const QString &AText, int AFormIcon)
{
    RunDialog(ACaption, AText, QStringLiteral("OK"), QStringLiteral("Close this window"), QString(), QString(),
        QString(), QString(), 10, KeepDesignImage, KeepDesignImage, {2, 3}, AFormIcon);
}

// No takes the third place and the second button is hidden, so this returns mrYes or mrCancel, not
// mrNo. Callers should test for mrYes; No and Escape look the same to them.
TModalResult AskYesNo(
    const QString &ACaption, const QString &AQuestion, const QString &AYesDescription, const QString &ANoDescription)
{
    return RunDialog(ACaption, AQuestion, QStringLiteral("Yes"), AYesDescription, QString(), QString(),
        QStringLiteral("No"), ANoDescription, 10, KeepDesignImage, 2, {2});
}

bool FileExists(const QString &AFileName)
{
    const QFileInfo info(ToLongPathName(AFileName));
    // A directory with this name does not count as a file.
    return info.exists() && !info.isDir();
}

} // namespace

TdlgMessageBox::TdlgMessageBox(QWidget *AOwner)
    : QDialog(AOwner,
        Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
            | Qt::WindowCloseButtonHint),
      ilButtonIcons(ButtonImageSize, ButtonImageSize),
      ilFormIcons(ButtonImageSize, ButtonImageSize)
{
    FillProgramImageList(ilButtonIcons, TProgramImageList::MessageButtons);
    FillProgramImageList(ilFormIcons, TProgramImageList::MessageForms);

    // The design.
    setWindowTitle(QStringLiteral("Unsaved Changes"));
    setFont(ProgramFont(9));
    setBackgroundRole(QPalette::Base);
    setAutoFillBackground(true);
    QPalette navy = palette();
    navy.setColor(QPalette::WindowText, QColor(0, 0, 128));
    navy.setColor(QPalette::ButtonText, QColor(0, 0, 128));
    navy.setColor(QPalette::Text, QColor(0, 0, 128)); // labels on a Base background draw with Text

    lgRoot = new QVBoxLayout(this);
    lgRoot->setSizeConstraint(QLayout::SetFixedSize);
    lgRoot->setContentsMargins(8, 8, 8, 8);
    lgRoot->setSpacing(20);
    lblQuestion = new QLabel(QStringLiteral("What would you like to do? "), this);
    lblQuestion->setObjectName(QStringLiteral("lblQuestion"));
    // Messages may contain file names or markup characters; plain text shows them literally, where
    // the label's automatic detection could take them for rich text.
    lblQuestion->setTextFormat(Qt::PlainText);
    lblQuestion->setWordWrap(true);
    lblQuestion->setPalette(navy);
    lblQuestion->setFont(ProgramFont(12));
    lgRoot->addWidget(lblQuestion);
    lgButtons = new QVBoxLayout();
    lgButtons->setSpacing(1);
    lgRoot->addLayout(lgButtons);

    static const char *const captions[3][2] = {{"Save", "Save the changes."},
        {"Don't save", "Discard the unsaved changes."}, {"Cancel", "Go back to editing."}};
    for (int i = 0; i < 3; ++i) {
        auto *button
            = new QCommandLinkButton(QString::fromLatin1(captions[i][0]), QString::fromLatin1(captions[i][1]), this);
        button->setObjectName(QStringLiteral("btnButton%1").arg(i + 1));
        button->setPalette(navy);
        button->setFont(ProgramFont(12));
        button->setIconSize(QSize(ButtonImageSize, ButtonImageSize));
        button->setAutoDefault(true);
        const TModalResult result = ButtonResults[i];
        connect(button, &QCommandLinkButton::clicked, this, [this, result] { done(result); });
        FButtons[i] = button;
        lgButtons->addWidget(button);
        // The button must already be in FButtons, because SetButtonImage finds it there through
        // Button.
        SetButtonImage(i + 1, FButtonImages[i]);
    }
    // This is the answer when a dialog hook returns from Execute without pressing a button.
    setResult(mrCancel);

    // Behaviours and font adjustment of the class run here, as after reading a design; what
    // follows overrides them.
    ensurePolished();
    if (GetScaleIcons()) {
        // The cast keeps the fraction: 144 DPI over a base of 96 gives 1.5, not 1.
        const double factor = double(GetCurrentDpi()) / BaseDpi;
        QFont formFont = font();
        formFont.setPointSize(ScaleByFactor(false, formFont.pointSize(), factor));
        setFont(formFont);
        const int size = ScaleByFactor(false, int(std::nearbyint(1.5 * GetCurrentFontSize())), factor);
        lblQuestion->setFont(ProgramFont(size));
        for (QCommandLinkButton *button : FButtons) {
            button->setFont(ProgramFont(size));
            button->setIconSize(QSize(ScaleByDpi(ButtonImageSize), ScaleByDpi(ButtonImageSize)));
        }
    } else {
        // Rounding takes halves to the even number: a current size of 9 gives 13.5 and so 14,
        // while 11 gives 16.5 and so 16.
        const int size = int(std::nearbyint(1.5 * GetCurrentFontSize()));
        lblQuestion->setFont(ProgramFont(size));
        for (QCommandLinkButton *button : FButtons)
            button->setFont(ProgramFont(size));
    }
    // Measuring comes last, since the sizes depend on the fonts and icon sizes set above.
    ArrangeLayout();
}

TdlgMessageBox::~TdlgMessageBox() = default;

// Numbers run from 1 to 3; others give null, which the setters and PressButton use to ignore a
// wrong number.
QCommandLinkButton *TdlgMessageBox::Button(int ANumber) const
{
    return ANumber >= 1 && ANumber <= 3 ? FButtons[ANumber - 1] : nullptr;
}

int TdlgMessageBox::ButtonImageIndex(int ANumber) const
{
    return ANumber >= 1 && ANumber <= 3 ? FButtonImages[ANumber - 1] : -1;
}

bool TdlgMessageBox::IsButtonShown(int ANumber) const
{
    return ANumber >= 1 && ANumber <= 3 && FButtonShown[ANumber - 1];
}

// A negative index removes the picture, a valid one replaces it, and an index beyond the list
// leaves the present picture and its recorded index alone.
void TdlgMessageBox::SetButtonImage(int ANumber, int AImageIndex)
{
    QCommandLinkButton *button = Button(ANumber);
    if (!button)
        return;
    if (AImageIndex < 0) {
        FButtonImages[ANumber - 1] = -1;
        button->setIcon(QIcon());
    } else if (ilButtonIcons.IsValidIndex(AImageIndex)) {
        FButtonImages[ANumber - 1] = AImageIndex;
        button->setIcon(ilButtonIcons.GetIcon(AImageIndex));
    }
}

void TdlgMessageBox::SetupDialog(const QString &ACaption, const QString &AQuestion, const QString &ABtn1Caption,
    const QString &ABtn1Description, const QString &ABtn2Caption, const QString &ABtn2Description,
    const QString &ABtn3Caption, const QString &ABtn3Description, int ABtn1ImageIndex, int ABtn2ImageIndex,
    int ABtn3ImageIndex)
{
    // Painting is held back until texts, pictures and sizes agree, and must be turned on again at
    // the end.
    setUpdatesEnabled(false);
    if (!ACaption.isEmpty())
        setWindowTitle(ACaption);
    if (!AQuestion.isEmpty())
        lblQuestion->setText(AQuestion);
    const QString *texts[3][2]
        = {{&ABtn1Caption, &ABtn1Description}, {&ABtn2Caption, &ABtn2Description}, {&ABtn3Caption, &ABtn3Description}};
    const int images[3] = {ABtn1ImageIndex, ABtn2ImageIndex, ABtn3ImageIndex};
    for (int i = 0; i < 3; ++i) {
        // An empty caption keeps both default texts of the button and ignores the description
        // passed with it. A caption with an empty description clears the default description.
        if (!texts[i][0]->isEmpty()) {
            FButtons[i]->setText(*texts[i][0]);
            FButtons[i]->setDescription(*texts[i][1]);
        }
        SetButtonImage(i + 1, images[i]);
    }
    ArrangeLayout();
    setUpdatesEnabled(true);
}

void TdlgMessageBox::HideButton(int ANumber)
{
    if (QCommandLinkButton *button = Button(ANumber)) {
        button->hide();
        // Kept apart from the widget's own visibility, which is false for all buttons until the
        // dialog is shown; Execute needs to know the choice before that.
        FButtonShown[ANumber - 1] = false;
    }
}

void TdlgMessageBox::SetupSingleButton(int AFormIconIndex)
{
    FFormIconIndex = ilFormIcons.IsValidIndex(AFormIconIndex) ? AFormIconIndex : -1;
    setWindowIcon(ilFormIcons.GetIcon(FFormIconIndex));
    for (int i = 0; i < 3; ++i)
        if (FButtonShown[i])
            lgButtons->setAlignment(FButtons[i], Qt::AlignHCenter);
    // Fixed border: the size constraint already keeps the window at its computed size.
}

// Adds margins, icon and the larger text width, and stacks the text heights. At scale one with a
// 32 pixel icon, the fixed part is 17 + 32 = 49; a caption of 200 × 20 and a description of 300 ×
// 18 then give 49 + 300 = 349 by 20 + 20 + 18 + 4 = 62. The width is finally held between 250 and
// 650. The number must be 1 to 3, as the button is used without a null check.
QSize TdlgMessageBox::ButtonSize(int ANumber) const
{
    const QCommandLinkButton *button = Button(ANumber);
    int horz = UnscaleByDpi(ButtonHorzMargin);
    const int vert = UnscaleByDpi(ButtonVertMargin);
    if (!button->icon().isNull())
        horz += button->iconSize().width();
    QFont captionFont = button->font();
    // The caption is measured in bold and the description in the button's plain font.
    captionFont.setBold(true);
    const QSize caption = MeasureText(button->text(), captionFont, ScaleByDpi(horz));
    const QSize description = MeasureText(button->description(), button->font(), ScaleByDpi(horz));
    int width = horz + std::max(UnscaleByDpi(caption.width()), UnscaleByDpi(description.width()));
    int height = vert + UnscaleByDpi(caption.height()) + UnscaleByDpi(description.height()) + 4;
    if (GetScaleIcons()) {
        width = ScaleByDpi(width);
        height = ScaleByDpi(height);
    }
    return {Bounded(width), height};
}

QSize TdlgMessageBox::LabelSize() const
{
    const QSize text = MeasureText(lblQuestion->text(), lblQuestion->font(), ScaleByDpi(4));
    return {Bounded(text.width() + 4), text.height() + 4};
}

// Gives buttons and question the width of the widest of them: buttons of 349, 310 and 250 with a
// question of 400 all become 400 wide. Hidden buttons count too, so hiding one later does not
// change the sizes.
void TdlgMessageBox::ArrangeLayout()
{
    QSize common;
    for (int n = 1; n <= 3; ++n)
        common = common.expandedTo(ButtonSize(n));
    const int width = std::max(common.width(), LabelSize().width());
    int height = common.height();
    // The toolkit's own painter needs at least its height for the width.
    for (QCommandLinkButton *button : FButtons)
        height = std::max(height, button->heightForWidth(width));
    for (QCommandLinkButton *button : FButtons)
        button->setFixedSize(width, height);
    lblQuestion->setFixedWidth(width);
    // LabelSize measures a short text as one line even if it contains line breaks; the label's own
    // height for the width makes room for them.
    lblQuestion->setMinimumHeight(std::max(LabelSize().height(), lblQuestion->heightForWidth(width)));
}

void TdlgMessageBox::PressButton(int ANumber)
{
    // Goes through the normal click signal, so the dialog closes with the result of that button.
    if (QCommandLinkButton *button = Button(ANumber))
        button->click();
}

TModalResult TdlgMessageBox::Execute()
{
    // The first button still shown becomes the default, so Enter chooses it.
    for (int i = 0; i < 3; ++i)
        if (FButtonShown[i]) {
            FButtons[i]->setDefault(true);
            FButtons[i]->setFocus();
            break;
        }
    // An installed hook receives the finished dialog in place of the modal loop. The layout is
    // activated first because no show event will do it, and the answer is whatever result the hook
    // has left.
    if (const THook &hook = TDialogHook<TdlgMessageBox>::Get()) {
        layout()->activate();
        hook(*this);
        return result();
    }
    return exec();
}

void TdlgMessageBox::reject()
{
    // Escape and the close box answer Cancel, never 0.
    done(mrCancel);
}

void TdlgMessageBox::showEvent(QShowEvent *AEvent)
{
    QDialog::showEvent(AEvent);
    TVdcMainForm::BringWindowToForeground(this);
}

void RegisterMessageBoxBehavior()
{
    // Register before the first box is built: the constructor passes the point where behaviours
    // run just once, at ensurePolished.
    TVdcMainForm::RegisterStandardFormBehavior<TdlgMessageBox>(
        [](QWidget *AForm) { TVdcMainForm::SetStandardFormBehavior(AForm); });
}

void ShowErrorMessage(const QString &AText)
{
    // The three message functions differ in title and form icon index alone; each blocks until the
    // box is closed.
    ShowSingleButtonMessage(QStringLiteral("Error"), AText, 0);
}

void ShowWarningMessage(const QString &AText)
{
    ShowSingleButtonMessage(QStringLiteral("Warning"), AText, 1);
}

void ShowInformationMessage(const QString &AText)
{
    ShowSingleButtonMessage(QStringLiteral("Information"), AText, 2);
}

TModalResult AskErrorQuestion(const QString &AQuestion, const QString &AYesDescription, const QString &ANoDescription)
{
    return AskYesNo(QStringLiteral("Error"), AQuestion, AYesDescription, ANoDescription);
}

TModalResult AskWarningQuestion(const QString &AQuestion, const QString &AYesDescription, const QString &ANoDescription)
{
    return AskYesNo(QStringLiteral("Warning"), AQuestion, AYesDescription, ANoDescription);
}

TModalResult AskConfirmation(const QString &AQuestion, const QString &AYesDescription, const QString &ANoDescription)
{
    return AskYesNo(QStringLiteral("Confirmation"), AQuestion, AYesDescription, ANoDescription);
}

TModalResult AskConfirmationYesNoCancel(const QString &AQuestion)
{
    // The captions are given but the descriptions are empty, so the default descriptions
    // disappear. Here No is the second button and answers mrNo, distinct from Cancel.
    return RunDialog(QStringLiteral("Confirmation"), AQuestion, QStringLiteral("Yes"), QString(), QStringLiteral("No"),
        QString(), QStringLiteral("Cancel"), QString(), 10, 30, 2, {});
}

TModalResult AskSaveChanges(const QString &AQuestion)
{
    return RunDialog(QStringLiteral("Confirmation"), AQuestion, QStringLiteral("Save the changes"),
        QStringLiteral("Save changes and close this window."), QStringLiteral("Discard the changes"),
        QStringLiteral("Discard changes and close this window."), QStringLiteral("Cancel"),
        QStringLiteral("Go back to editing"), 0, 1, 2, {});
}

TModalResult ShowSaveChangesDialog(const TSaveDialogMessage &AMessage)
{
    // Each empty button text gets its own default here, because SetupDialog would clear the
    // description when just the caption is given. An empty form caption or question is left to
    // SetupDialog, which keeps the default design.
    auto orDefault = [](const QString &AText, const char *ADefault) {
        return AText.isEmpty() ? QString::fromLatin1(ADefault) : AText;
    };
    return RunDialog(AMessage.FormCaption, AMessage.FormQuestion, orDefault(AMessage.Btn1Caption, "Save the changes"),
        orDefault(AMessage.Btn1Description, "Save changes and close this window."),
        orDefault(AMessage.Btn2Caption, "Discard the changes"),
        orDefault(AMessage.Btn2Description, "Discard changes and close this window."),
        orDefault(AMessage.Btn3Caption, "Cancel"), orDefault(AMessage.Btn3Description, "Go back to editing."), 0, 1, 2,
        {});
}

TModalResult ShowThreeButtonQuestion(const QString &ACaption, const QString &AQuestion, const QString &ABtn1Caption,
    const QString &ABtn1Description, const QString &ABtn2Caption, const QString &ABtn2Description,
    const QString &ABtn3Caption, const QString &ABtn3Description, int ABtn1ImageIndex, int ABtn2ImageIndex,
    int ABtn3ImageIndex)
{
    return RunDialog(ACaption, AQuestion, ABtn1Caption, ABtn1Description, ABtn2Caption, ABtn2Description, ABtn3Caption,
        ABtn3Description, ABtn1ImageIndex, ABtn2ImageIndex, ABtn3ImageIndex, {});
}

TModalResult ShowTwoButtonQuestion(const QString &ACaption, const QString &AQuestion, const QString &ABtn1Caption,
    const QString &ABtn1Description, const QString &ABtn3Caption, const QString &ABtn3Description, int ABtn1ImageIndex,
    int ABtn3ImageIndex)
{
    // With the middle button hidden the answers are mrYes and mrCancel.
    return RunDialog(ACaption, AQuestion, ABtn1Caption, ABtn1Description, QString(), QString(), ABtn3Caption,
        ABtn3Description, ABtn1ImageIndex, KeepDesignImage, ABtn3ImageIndex, {2});
}

TModalResult ShowTwoChoiceQuestion(const QString &ACaption, const QString &AQuestion, const QString &ABtn1Caption,
    const QString &ABtn1Description, const QString &ABtn2Caption, const QString &ABtn2Description)
{
    // The third button is not hidden and, its caption being empty, stays the default Cancel. The
    // box thus shows three buttons and can answer mrYes, mrNo or mrCancel.
    return RunDialog(ACaption, AQuestion, ABtn1Caption, ABtn1Description, ABtn2Caption, ABtn2Description, QString(),
        QString(), KeepDesignImage, KeepDesignImage, KeepDesignImage, {});
}

void AskToOpenFile(const QString &AFileName)
{
    if (AskConfirmation(Format(QStringLiteral("Would you like to open file %s?"), {AFileName}),
            QStringLiteral("Open this file"), QStringLiteral("Cancel"))
        == mrYes)
        QDesktopServices::openUrl(QUrl::fromLocalFile(ToLongPathName(AFileName)));
}

bool ConfirmFileOverwrite(const QString &AFileName)
{
    // The question appears only if the file exists. Both No and Cancel give false, so the caller
    // must not write then.
    return !FileExists(AFileName) || AskOverwriteExistingFile() == mrYes;
}

TModalResult AskOverwriteExistingFile()
{
    return ShowTwoChoiceQuestion(QStringLiteral("The file already exists."),
        QStringLiteral("The file already exists. Do you want to overwrite the existing file?"), QStringLiteral("Yes"),
        QStringLiteral("Overwrite the existing file."), QStringLiteral("No"),
        QStringLiteral("Select another file location."));
}

bool CheckFileExistsWithMessage(const QString &AFileName)
{
    if (FileExists(AFileName))
        return true;
    // The caller gets false only after the user has closed this box.
    ShowErrorMessage(Format(QStringLiteral("File not found: %s"), {AFileName}));
    return false;
}

} // namespace bcv
