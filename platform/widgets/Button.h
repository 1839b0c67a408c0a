// The push button of windows and dialogs: a caption, a picture from an image list or a glyph of its
// own, a click handler or an action it executes.
#pragma once

#include "foundation/threads/NotifyEventHandler.h"

#include <QPixmap>
#include <QPushButton>
#include <functional>
#include <memory>

namespace bcv {

class TAction;
class TActionLink;
class TImageList;
struct TActionState;

/// A QPushButton with an image index into a borrowed image list, a glyph that takes precedence over
/// it, and an optional action: a linked button takes the action's caption, hint, image index,
/// enabled state and visibility, and a click executes the action instead of OnClick. Main thread;
/// owned by its Qt parent. Exceptions of the handlers go to HandleCommandException.
class TButton : public QPushButton
{
    Q_OBJECT

public:
    explicit TButton(QWidget *AParent = nullptr);
    explicit TButton(const QString &AText, QWidget *AParent = nullptr);
    ~TButton() override;

    TImageList *Images() const { return FImages; }
    void SetImages(TImageList *AImages);
    int ImageIndex() const { return FImageIndex; }
    void SetImageIndex(int AImageIndex);
    const QPixmap &Glyph() const { return FGlyph; }
    void SetGlyph(const QPixmap &AGlyph);
    /// A glyph of zero width or height counts as none.
    bool HasGlyph() const { return FGlyph.width() > 0 && FGlyph.height() > 0; }
    const TNotifyEvent &OnClick() const { return FOnClick; }
    void SetOnClick(const TNotifyEvent &AOnClick) { FOnClick = AOnClick; }

    TAction *Action() const;
    void SetAction(TAction *AAction);

private:
    void Clicked();
    void ApplyActionState(unsigned AChanged, const TActionState &AState);
    void UpdateIcon();

    TImageList *FImages = nullptr;
    int FImageIndex = -1;
    QPixmap FGlyph;
    TNotifyEvent FOnClick;
    std::unique_ptr<TActionLink> FActionLink;
};

} // namespace bcv
