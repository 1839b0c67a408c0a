// The common face of the wait dialogs: a message above a progress bar and a Cancel button that also
// answers ESC when the key is released.
#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QProgressBar;
class QPushButton;

namespace bcv {

/// Main thread. Modal to the application, without border icons.
class TdlgWaitDialogBase : public QDialog
{
    Q_OBJECT

public:
    explicit TdlgWaitDialogBase(QWidget *AOwner = nullptr);

    /// Replaces the text above the bar; an empty caption keeps the designed one.
    void SetCaption(const QString &ACaption);
    QProgressBar *ProgressBar() const { return pbProgress; }
    QLabel *MessageLabel() const { return liProgressBar; }
    QPushButton *CancelButton() const { return btnCancel; }

protected:
    /// The Cancel button or ESC.
    virtual void CancelRequested() = 0;
    /// The bar at ADone of ATotal, 100 % for a total of 0.
    void SetProgress(qint64 ADone, qint64 ATotal);
    void keyPressEvent(QKeyEvent *AEvent) override;
    void keyReleaseEvent(QKeyEvent *AEvent) override;

private:
    QLabel *liProgressBar;
    QProgressBar *pbProgress;
    QPushButton *btnCancel;
};

} // namespace bcv
