/*
 * Lets the user edit a font, its colour and a set of optional effects in a modal dialog, working
 * on copies of the caller's values. The constructor builds the widgets and sets the effect boxes;
 * ShowModal then fills the other controls, runs the dialog and reads them back only on acceptance.
 * Each change of a control redraws the sample text through UpdatePreview. Capability flags in the
 * options decide which effects are offered and which options may be written back.
 * ShowModernFontDialogEx copies the results to the caller only after mrOk, so a cancel changes
 * nothing.
 */
#include "gui/VdcDlgSelectFont.h"

#include "foundation/core/Exception.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace bcv {

namespace {

// The order is a code that other methods rely on: index = (italic ? 1 : 0) + (bold ? 2 : 0), so
// "Bold Italic" is 3. Reordering the names would break FillControls, UpdatePreview and ReadBack.
const char *const StyleNames[] = {"Regular", "Italic", "Bold", "Bold Italic"};

// An invalid QColor stands for the automatic colour: the button then reads "Auto" and loses its
// coloured strip, because an empty style sheet removes the earlier one.
void ShowColor(QPushButton *AButton, const QColor &AColor)
{
    AButton->setText(AColor.isValid() ? AColor.name() : QStringLiteral("Auto"));
    AButton->setStyleSheet(
        AColor.isValid() ? QStringLiteral("border-left: 12px solid %1;").arg(AColor.name()) : QString());
}

} // namespace

// Takes copies of the font and options. Colours, font name, style, size and underline are left for
// FillControls; only the effect boxes get their state here.
TModernFontDialogForm::TModernFontDialogForm(
    QWidget *AOwner, const TFontExtraOpts &AExtraOpts, const TDialogFont &AFont)
    : QDialog(AOwner), FFont(AFont), FExtraOpts(AExtraOpts)
{
    setWindowTitle(QStringLiteral("Font"));
    auto *root = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    root->addLayout(form);
    FFontName = new QFontComboBox(this);
    FFontStyle = new QComboBox(this);
    for (const char *style : StyleNames)
        FFontStyle->addItem(QLatin1String(style));
    FFontSize = new QComboBox(this);
    FFontSize->setEditable(true);
    for (const int size : {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72})
        FFontSize->addItem(QString::number(size));
    form->addRow(QStringLiteral("Font:"), FFontName);
    form->addRow(QStringLiteral("Font style:"), FFontStyle);
    form->addRow(QStringLiteral("Size:"), FFontSize);

    // A colour button opens the colour dialog; "Auto" next to it gives the default colour.
    const auto colorRow = [this, form](
                              const QString &ACaption, QPushButton *&AButton, QColor TModernFontDialogForm::*AColor) {
        auto *row = new QHBoxLayout;
        AButton = new QPushButton(this);
        auto *automatic = new QPushButton(QStringLiteral("Auto"), this);
        row->addWidget(AButton, 1);
        row->addWidget(automatic);
        form->addRow(ACaption, row);
        QPushButton *button = AButton;
        connect(button, &QPushButton::clicked, this, [this, button, AColor] {
            // The colour dialog needs a valid starting colour, so an automatic one starts at
            // black. Cancelling returns an invalid colour, which must not be stored because it
            // would mean "Auto".
            const QColor chosen = QColorDialog::getColor((this->*AColor).isValid() ? this->*AColor : Qt::black, this);
            if (chosen.isValid()) {
                this->*AColor = chosen;
                ShowColor(button, chosen);
                UpdatePreview();
            }
        });
        connect(automatic, &QPushButton::clicked, this, [this, button, AColor] {
            this->*AColor = QColor();
            ShowColor(button, QColor());
            UpdatePreview();
        });
    };
    colorRow(QStringLiteral("Font color:"), FColorButton, &TModernFontDialogForm::FColor);
    FUnderlineStyle = new QComboBox(this);
    form->addRow(QStringLiteral("Underline style:"), FUnderlineStyle);
    colorRow(QStringLiteral("Underline color:"), FUnderlineColorButton, &TModernFontDialogForm::FUnderlineColor);

    auto *effects = new QGroupBox(QStringLiteral("Effects"), this);
    auto *grid = new QGridLayout(effects);
    // Checked is computed so that a font with both strike-through flags starts with only the
    // double one ticked. The exclusion below reacts to later toggles only and would not sort out
    // the initial state.
    const struct {
        const char *Caption;
        bool Offered;
        bool Checked;
    } boxes[] = {
        {"Strikethrough", true,
            FFont.Font.strikeOut() && !(FExtraOpts.DoubleStrikethroughCapability && FExtraOpts.DoubleStrikethrough)},
        // Without its own capability the box stays (disabled) only beside the script boxes.
        {"Double strikethrough", FExtraOpts.DoubleStrikethroughCapability || FExtraOpts.ScriptCapability,
            FExtraOpts.DoubleStrikethroughCapability && FExtraOpts.DoubleStrikethrough},
        {"Superscript", FExtraOpts.ScriptCapability, FExtraOpts.ScriptCapability && FExtraOpts.Superscript},
        {"Subscript", FExtraOpts.ScriptCapability, FExtraOpts.ScriptCapability && FExtraOpts.Subscript},
        {"Hidden", FExtraOpts.HiddenCapability, FExtraOpts.HiddenCapability && FExtraOpts.Hidden},
        {"All caps", FExtraOpts.AllCapsCapability, FExtraOpts.AllCapsCapability && FExtraOpts.AllCaps},
        {"Underline words only", FExtraOpts.UnderlineWordsOnlyCapability,
            FExtraOpts.UnderlineWordsOnlyCapability && FExtraOpts.UnderlineWordsOnly},
    };
    // AddEffect has already appended the box, so size() - 1 is its own index: the third box has
    // index 2 and goes to row 1, column 0. Effects not offered take no index and leave no gap in
    // the two columns.
    for (const auto &box : boxes)
        if (QCheckBox *check = AddEffect(QLatin1String(box.Caption), box.Offered, box.Checked))
            grid->addWidget(check, int(FEffects.size() - 1) / 2, int(FEffects.size() - 1) % 2);
    if (QCheckBox *dbl = EffectBox(QStringLiteral("Double strikethrough")))
        dbl->setEnabled(FExtraOpts.DoubleStrikethroughCapability);
    // Super- and subscript exclude each other, as do the two strike-throughs.
    const auto exclusive = [this](const QString &AFirst, const QString &ASecond) {
        QCheckBox *first = EffectBox(AFirst);
        QCheckBox *second = EffectBox(ASecond);
        if (!first || !second)
            return;
        // Only switching on clears the partner. The partner's own toggled(false) is ignored here,
        // so the two handlers cannot call each other endlessly, and both boxes may be off.
        connect(first, &QCheckBox::toggled, second, [second](bool AOn) {
            if (AOn)
                second->setChecked(false);
        });
        connect(second, &QCheckBox::toggled, first, [first](bool AOn) {
            if (AOn)
                first->setChecked(false);
        });
    };
    exclusive(QStringLiteral("Superscript"), QStringLiteral("Subscript"));
    exclusive(QStringLiteral("Strikethrough"), QStringLiteral("Double strikethrough"));
    root->addWidget(effects);

    FPreview = new QLabel(QStringLiteral("AaBbYyZz"), this);
    FPreview->setAlignment(Qt::AlignCenter);
    FPreview->setMinimumHeight(60);
    FPreview->setFrameShape(QFrame::StyledPanel);
    root->addWidget(FPreview);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    root->addWidget(buttons);

    // Connected last because UpdatePreview uses FPreview and all the combo boxes; filling the
    // combos above already changes their current index and would otherwise call it too early.
    connect(FFontName, &QFontComboBox::currentFontChanged, this, [this] { UpdatePreview(); });
    connect(FFontStyle, &QComboBox::currentIndexChanged, this, [this] { UpdatePreview(); });
    connect(FFontSize, &QComboBox::currentTextChanged, this, [this] { UpdatePreview(); });
    connect(FUnderlineStyle, &QComboBox::currentIndexChanged, this, [this] { UpdatePreview(); });
}

// Returns nullptr for an effect that is not offered. The state is set before the signal is
// connected, since the preview label does not exist yet while the constructor adds the boxes.
QCheckBox *TModernFontDialogForm::AddEffect(const QString &ACaption, bool AOffered, bool AChecked)
{
    if (!AOffered)
        return nullptr;
    auto *box = new QCheckBox(ACaption, this);
    box->setChecked(AChecked);
    connect(box, &QCheckBox::toggled, this, [this] { UpdatePreview(); });
    FEffects.append(box);
    return box;
}

// The caption is the lookup key, so a changed caption must be changed in every lookup as well.
// Callers must expect nullptr for effects that were not offered.
QCheckBox *TModernFontDialogForm::EffectBox(const QString &ACaption) const
{
    for (QCheckBox *box : FEffects)
        if (box->text() == ACaption)
            return box;
    return nullptr;
}

void TModernFontDialogForm::SetFontColor(const QColor &AColor)
{
    FColor = AColor;
    ShowColor(FColorButton, AColor);
    UpdatePreview();
}

void TModernFontDialogForm::SetUnderlineColor(const QColor &AColor)
{
    FUnderlineColor = AColor;
    ShowColor(FUnderlineColorButton, AColor);
    UpdatePreview();
}

// Refills the controls from FFont and FExtraOpts, apart from the effect boxes. The changes made
// here already trigger UpdatePreview, so the whole form must have been built.
void TModernFontDialogForm::FillControls()
{
    const QFont &font = FFont.Font;
    FFontName->setCurrentFont(font);
    FFontStyle->setCurrentIndex((font.italic() ? 1 : 0) + (font.bold() ? 2 : 0));
    // A font sized in pixels reports a point size of -1 and is shown as 10. The box is editable,
    // so a size missing from its list, such as 10.5, still appears.
    FFontSize->setCurrentText(QString::number(font.pointSizeF() > 0 ? font.pointSizeF() : 10));
    FUnderlineStyle->clear();
    FUnderlineStyle->addItems({QStringLiteral("(none)"), QStringLiteral("Single")});
    if (FExtraOpts.UnderlineStylesCapability)
        FUnderlineStyle->addItems(
            {QStringLiteral("Double"), QStringLiteral("Dotted"), QStringLiteral("Dashed"), QStringLiteral("Wave")});
    // The enum value is used directly as the list index, so the items must stay in the order of
    // the enum.
    FUnderlineStyle->setCurrentIndex(font.underline() ? usSingle : usNone);
    SetFontColor(FFont.Color);
    SetUnderlineColor(FExtraOpts.UnderlineColorCapability ? FExtraOpts.UnderlineColor : QColor());
    FUnderlineColorButton->setEnabled(FExtraOpts.UnderlineColorCapability);
}

// Builds the sample's font from the controls without touching FFont. Either strike-through box
// gives the same single line, as QFont has only one strike-out.
void TModernFontDialogForm::UpdatePreview()
{
    QFont font = FFontName->currentFont();
    bool ok = false;
    const double size = FFontSize->currentText().toDouble(&ok);
    // The sample is capped at 36 points to keep the dialog compact: 72 is previewed at 36, yet
    // ReadBack returns 72. Text that is no positive number previews at 10.
    font.setPointSizeF(ok && size > 0 ? qMin(size, 36.0) : 10);
    font.setItalic(FFontStyle->currentIndex() % 2 == 1);
    font.setBold(FFontStyle->currentIndex() >= 2);
    font.setUnderline(FUnderlineStyle->currentIndex() > usNone);
    const QCheckBox *strike = EffectBox(QStringLiteral("Strikethrough"));
    const QCheckBox *dbl = EffectBox(QStringLiteral("Double strikethrough"));
    font.setStrikeOut((strike && strike->isChecked()) || (dbl && dbl->isChecked()));
    const QCheckBox *caps = EffectBox(QStringLiteral("All caps"));
    font.setCapitalization(caps && caps->isChecked() ? QFont::AllUppercase : QFont::MixedCase);
    FPreview->setFont(font);
    QPalette palette = FPreview->palette();
    palette.setColor(QPalette::WindowText, FColor.isValid() ? FColor : QColor(Qt::black));
    FPreview->setPalette(palette);
}

// Moves the controls' state into FFont and FExtraOpts. An option whose capability is off is
// skipped and keeps the value the caller passed in.
void TModernFontDialogForm::ReadBack()
{
    // A missing or disabled box counts as unchecked.
    const auto checked = [this](const char *ACaption) {
        const QCheckBox *box = EffectBox(QLatin1String(ACaption));
        return box && box->isChecked() && box->isEnabled();
    };
    QFont font = FFontName->currentFont();
    bool ok = false;
    const double size = FFontSize->currentText().toDouble(&ok);
    // An unusable entry such as "abc" or 0 falls back to the original point size, and to 10 if the
    // original font has none.
    font.setPointSizeF(ok && size > 0 ? size : (FFont.Font.pointSizeF() > 0 ? FFont.Font.pointSizeF() : 10));
    font.setItalic(FFontStyle->currentIndex() % 2 == 1);
    font.setBold(FFontStyle->currentIndex() >= 2);
    font.setUnderline(FUnderlineStyle->currentIndex() > usNone);
    font.setStrikeOut(checked("Strikethrough"));
    if (FExtraOpts.DoubleStrikethroughCapability)
        FExtraOpts.DoubleStrikethrough = checked("Double strikethrough");
    if (FExtraOpts.AllCapsCapability)
        FExtraOpts.AllCaps = checked("All caps");
    if (FExtraOpts.UnderlineColorCapability)
        FExtraOpts.UnderlineColor = FUnderlineColor;
    if (FExtraOpts.UnderlineWordsOnlyCapability)
        FExtraOpts.UnderlineWordsOnly = checked("Underline words only");
    if (FExtraOpts.HiddenCapability)
        FExtraOpts.Hidden = checked("Hidden");
    if (FExtraOpts.ScriptCapability) {
        FExtraOpts.Superscript = checked("Superscript");
        FExtraOpts.Subscript = checked("Subscript");
    }
    FFont.Font = font;
    FFont.Color = FColor;
}

// Runs the dialog through the hook when one is set, else modally; both paths end in a QDialog
// result, and anything but Accepted returns mrCancel before ReadBack.
TModalResult TModernFontDialogForm::ShowModal()
{
    FillControls();
    UpdatePreview();
    int result = QDialog::Rejected;
    if (TDialogHook<TModernFontDialogForm>::Get()) {
        // Set beforehand so that a hook which neither accepts nor rejects counts as a cancel.
        setResult(QDialog::Rejected);
        TDialogHook<TModernFontDialogForm>::Get()(*this);
        result = this->result();
    } else {
        result = exec();
    }
    if (result != QDialog::Accepted)
        return mrCancel;
    ReadBack();
    return mrOk;
}

// Throws if AFont is null, before any window is created. AFont and AExtraOpts are both written on
// mrOk and both left alone otherwise.
TModalResult ShowModernFontDialogEx(QWidget *AOwner, TDialogFont *AFont, TFontExtraOpts &AExtraOpts)
{
    if (!AFont)
        throw Exception(QStringLiteral("Failed to show font dialog: the font object is not assigned"));
    TModernFontDialogForm dialog(AOwner, AExtraOpts, *AFont);
    const TModalResult result = dialog.ShowModal();
    if (result == mrOk) {
        *AFont = dialog.Font();
        AExtraOpts = dialog.ExtraOpts();
    }
    return result;
}

TModalResult ShowModernFontDialog(QWidget *AOwner, TDialogFont *AFont)
{
    // Serves as a throwaway argument: whatever the dialog writes to it is dropped on return, and
    // the caller receives only the font and its colour.
    TFontExtraOpts none;
    return ShowModernFontDialogEx(AOwner, AFont, none);
}

} // namespace bcv
