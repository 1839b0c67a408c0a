// A radio button whose state only its owner changes: a click checks it (never unchecks it), and its
// click handler runs whenever it becomes checked, by the user or by code, so that a group can route
// the change to its other buttons. Main thread; owned by its Qt parent; throws nothing itself.
#pragma once

#include <QRadioButton>
#include <functional>

namespace bcv {

class TRadioButton : public QRadioButton
{
    Q_OBJECT

public:
    using TClickHandler = std::function<void()>;

    explicit TRadioButton(const QString &ACaption = QString(), QWidget *AParent = nullptr);

    const TClickHandler &OnClick() const { return FOnClick; }
    void SetOnClick(TClickHandler AHandler) { FOnClick = std::move(AHandler); }
    bool WordWrap() const { return FWordWrap; }
    void SetWordWrap(bool AWordWrap) { FWordWrap = AWordWrap; }
    /// The size factor the button was designed for; its sizes are set by its view.
    double ScaleFactor() const { return FScaleFactor; }
    void SetScaleFactor(double AFactor) { FScaleFactor = AFactor; }
    /// The rectangle of the round check mark in the current style.
    QRect CheckMarkRect() const;

protected:
    void nextCheckState() override;

private:
    TClickHandler FOnClick;
    bool FWordWrap = false;
    double FScaleFactor = 1.0;
};

} // namespace bcv
