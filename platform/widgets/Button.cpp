/*
 * A push button whose look is fed from two sides: its own setters and the state of a linked
 * action, which ApplyActionState copies over them. Every change of picture ends in UpdateIcon, and
 * a click ends in Clicked.
 */
#include "platform/widgets/Button.h"

#include "platform/widgets/Action.h"
#include "platform/widgets/ImageList.h"

namespace bcv {

TButton::TButton(QWidget *AParent) : TButton(QString(), AParent) { }

TButton::TButton(const QString &AText, QWidget *AParent)
    : QPushButton(AText, AParent),
      FActionLink(std::make_unique<TActionLink>(
          [this](unsigned AChanged, const TActionState &AState) { ApplyActionState(AChanged, AState); }))
{
    connect(this, &QPushButton::clicked, this, [this] { RunCommand([this] { Clicked(); }); });
}

// Defined here because the header only forward-declares TActionLink, and the unique_ptr needs the
// full type to delete it.
TButton::~TButton() = default;

void TButton::SetImages(TImageList *AImages)
{
    FImages = AImages;
    UpdateIcon();
}

void TButton::SetImageIndex(int AImageIndex)
{
    FImageIndex = AImageIndex;
    UpdateIcon();
}

void TButton::SetGlyph(const QPixmap &AGlyph)
{
    FGlyph = AGlyph;
    UpdateIcon();
}

TAction *TButton::Action() const
{
    return FActionLink->Action();
}

void TButton::SetAction(TAction *AAction)
{
    FActionLink->SetAction(AAction);
}

void TButton::Clicked()
{
    if (TAction *action = Action())
        action->Execute();
    else if (FOnClick)
        FOnClick(this);
}

// AChanged is a set of ap… bits, and a property whose bit is clear is left alone, so a caption set
// directly survives a change of the enabled state.
void TButton::ApplyActionState(unsigned AChanged, const TActionState &AState)
{
    if (AChanged & apCaption)
        setText(AState.Caption);
    if (AChanged & apHint)
        setToolTip(AState.Hint);
    if (AChanged & apImageIndex)
        SetImageIndex(AState.ImageIndex);
    if (AChanged & apEnabled)
        setEnabled(AState.Enabled);
    // A button without parent is not shown, which would open it as a window.
    if ((AChanged & apVisible) && (!AState.Visible || parentWidget()))
        setVisible(AState.Visible);
}

void TButton::UpdateIcon()
{
    if (HasGlyph())
        setIcon(QIcon(FGlyph));
    else
        setIcon(FImages ? FImages->GetIcon(FImageIndex) : QIcon());
}

} // namespace bcv
