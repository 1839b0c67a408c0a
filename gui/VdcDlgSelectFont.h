// The program's font dialog: face, style, size and colour, underline style and colour, and the extra
// effects (double strike-through, underline words only, super- and subscript, hidden, all capitals)
// that the caller says it can apply.
#pragma once

#include "gui/DialogHook.h"
#include "platform/widgets/ModalResult.h"

#include <QColor>
#include <QDialog>
#include <QFont>
#include <functional>

class QCheckBox;
class QComboBox;
class QFontComboBox;
class QLabel;
class QPushButton;

namespace bcv {

/// Which extra effects the dialog offers (…Capability) and their values. An invalid colour is the
/// default ("Auto") colour.
struct TFontExtraOpts {
    bool DoubleStrikethroughCapability = false;
    bool UnderlineWordsOnlyCapability = false;
    bool ScriptCapability = false;
    bool HiddenCapability = false;
    bool AllCapsCapability = false;
    bool UnderlineColorCapability = false;
    bool UnderlineStylesCapability = false;
    bool DoubleStrikethrough = false;
    bool UnderlineWordsOnly = false;
    bool Superscript = false;
    bool Subscript = false;
    bool Hidden = false;
    bool AllCaps = false;
    QColor UnderlineColor;
};

/// A font and its colour (invalid: the default colour).
struct TDialogFont {
    QFont Font;
    QColor Color;
};

/// Main thread. Works on its own copy of the font and options; the caller reads them back after OK.
class TModernFontDialogForm : public QDialog
{
    Q_OBJECT

public:
    enum TUnderlineStyle { usNone, usSingle, usDouble, usDotted, usDashed, usWave };

    TModernFontDialogForm(QWidget *AOwner, const TFontExtraOpts &AExtraOpts, const TDialogFont &AFont);

    /// Fills the controls, shows the dialog modally (or hands it to the test hook) and, on OK, reads
    /// the values back. mrOk or mrCancel.
    TModalResult ShowModal();
    const TDialogFont &Font() const { return FFont; }
    const TFontExtraOpts &ExtraOpts() const { return FExtraOpts; }

    QFontComboBox *FontNameEdit() const { return FFontName; }
    QComboBox *FontStyleEdit() const { return FFontStyle; }
    QComboBox *FontSizeEdit() const { return FFontSize; }
    QComboBox *UnderlineStyleEdit() const { return FUnderlineStyle; }
    /// The effect check box by caption ("Strikethrough", "Double strikethrough", "Superscript",
    /// "Subscript", "Hidden", "All caps", "Underline words only"); null when the dialog does not offer it.
    QCheckBox *EffectBox(const QString &ACaption) const;
    void SetFontColor(const QColor &AColor);
    void SetUnderlineColor(const QColor &AColor);

    /// A hook that answers the dialog instead of a user (it sets controls and calls accept or reject).
    /// Returns the previous hook.
    using THook = TDialogHook<TModernFontDialogForm>::THook;
    static THook SetHook(THook AHook) { return TDialogHook<TModernFontDialogForm>::Set(std::move(AHook)); }

private:
    void FillControls();
    void ReadBack();
    void UpdatePreview();
    QCheckBox *AddEffect(const QString &ACaption, bool AOffered, bool AChecked);

    TDialogFont FFont;
    TFontExtraOpts FExtraOpts;
    QColor FColor;
    QColor FUnderlineColor;
    QFontComboBox *FFontName = nullptr;
    QComboBox *FFontStyle = nullptr;
    QComboBox *FFontSize = nullptr;
    QComboBox *FUnderlineStyle = nullptr;
    QPushButton *FColorButton = nullptr;
    QPushButton *FUnderlineColorButton = nullptr;
    QList<QCheckBox *> FEffects;
    QLabel *FPreview = nullptr;
};

/// Shows the dialog for AFont; on OK copies the chosen font and options back. Raises "Failed to show
/// font dialog: the font object is not assigned" without a font.
TModalResult ShowModernFontDialogEx(QWidget *AOwner, TDialogFont *AFont, TFontExtraOpts &AExtraOpts);
/// The same with every extra effect off.
TModalResult ShowModernFontDialog(QWidget *AOwner, TDialogFont *AFont);

} // namespace bcv
