/*
 * Builds the window shared by the wait dialogs and turns the Cancel button and the ESC key into
 * one call of CancelRequested. Derived dialogs implement that call, end the modal loop themselves
 * and move the bar through SetProgress.
 */
#include "gui/grids/VdcDlgWaitDialogBase.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace bcv {

TdlgWaitDialogBase::TdlgWaitDialogBase(QWidget *AOwner) : QDialog(AOwner)
{
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowModality(Qt::ApplicationModal);
    auto *layout = new QVBoxLayout(this);
    liProgressBar = new QLabel(QStringLiteral("Please wait for operation to complete..."), this);
    liProgressBar->setObjectName(QStringLiteral("liProgressBar"));
    pbProgress = new QProgressBar(this);
    pbProgress->setObjectName(QStringLiteral("pbProgress"));
    pbProgress->setRange(0, 100);
    pbProgress->setValue(0);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    // QDialog would otherwise let Enter press this button and cancel the job.
    btnCancel->setAutoDefault(false);
    btnCancel->setMinimumSize(75, 25);
    layout->addWidget(liProgressBar);
    layout->addWidget(pbProgress);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnCancel);
    buttons->addStretch();
    layout->addLayout(buttons);
    setMinimumWidth(360);
    connect(btnCancel, &QPushButton::clicked, this, [this] { CancelRequested(); });
}

void TdlgWaitDialogBase::SetCaption(const QString &ACaption)
{
    if (!ACaption.isEmpty())
        liProgressBar->setText(ACaption);
}

void TdlgWaitDialogBase::SetProgress(qint64 ADone, qint64 ATotal)
{
    // A zero total is caught before the division. The percentage is cut, not rounded: 2 of 3 shows
    // 66.
    pbProgress->setValue(ATotal == 0 ? 100 : int(ADone * 100 / ATotal));
}

void TdlgWaitDialogBase::keyPressEvent(QKeyEvent *AEvent)
{
    // ESC acts when released, like the Cancel button; the dialog must not close on the press.
    if (AEvent->key() == Qt::Key_Escape) {
        // Passed on to QDialog, the press would reject the dialog without CancelRequested being
        // called.
        AEvent->accept();
        return;
    }
    QDialog::keyPressEvent(AEvent);
}

void TdlgWaitDialogBase::keyReleaseEvent(QKeyEvent *AEvent)
{
    // A held key can send repeated releases; only the real one cancels.
    if (AEvent->key() == Qt::Key_Escape && !AEvent->isAutoRepeat()) {
        AEvent->accept();
        CancelRequested();
        return;
    }
    QDialog::keyReleaseEvent(AEvent);
}

} // namespace bcv
