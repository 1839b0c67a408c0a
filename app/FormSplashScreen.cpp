/*
 * Shows the program's start window in two ways. For loading, one heap object held in a static
 * pointer is created by BeginLoading, written to by UpdateConnectionStatus and freed by
 * EndLoading. ShowModal instead runs a separate object on the stack in its own event loop. Both
 * come from the same constructor, and the destructor clears the pointer only for the object it
 * holds.
 */
#include "app/FormSplashScreen.h"

#include "foundation/files/StdVersionInfo.h"

#include <QEventLoop>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

namespace bcv {

namespace {

// Returned by reference, so the static routines can assign the pointer as well as read it.
TfrmSplashScreen *&Current()
{
    static TfrmSplashScreen *splash = nullptr;
    return splash;
}

} // namespace

TfrmSplashScreen::TfrmSplashScreen() : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("frmSplashScreen"));
    setFixedSize(751, 466);
    setAutoFillBackground(true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(40, 40, 24, 24);
    auto *title = new QLabel(QStringLiteral("Brindlecove"), this);
    QFont titleFont(QStringLiteral("Verdana"), 36, QFont::Bold);
    title->setFont(titleFont);
    lblTop = new QLabel(this);
    lblStatus = new QLabel(this);
    lblBottom = new QLabel(this);
    lblFoot = new QLabel(this);
    QFont bold(QStringLiteral("Verdana"));
    bold.setBold(true);
    bold.setPixelSize(15);
    lblStatus->setFont(bold);
    auto *version = new QLabel(GetApplicationVersionText(), this);
    QFont small(QStringLiteral("Verdana"));
    small.setPixelSize(12);
    version->setFont(small);
    layout->addWidget(title);
    layout->addWidget(lblTop);
    layout->addStretch(1);
    layout->addWidget(lblStatus);
    layout->addWidget(lblBottom);
    layout->addWidget(lblFoot);
    layout->addWidget(version, 0, Qt::AlignRight);
    // On a 1920 by 1040 area at the origin the centres are (959, 519) and (375, 232), so the
    // window goes to (584, 287).
    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

TfrmSplashScreen::~TfrmSplashScreen()
{
    if (Current() == this)
        Current() = nullptr;
}

void TfrmSplashScreen::keyPressEvent(QKeyEvent *AEvent)
{
    if (AEvent->key() == Qt::Key_Escape)
        close();
    else
        QWidget::keyPressEvent(AEvent);
}

void TfrmSplashScreen::mousePressEvent(QMouseEvent *AEvent)
{
    // Only the modal window closes on a click; the loading window stays until the road ends.
    if (isModal())
        close();
    else
        QWidget::mousePressEvent(AEvent);
}

void TfrmSplashScreen::closeEvent(QCloseEvent *AEvent)
{
    QWidget::closeEvent(AEvent);
    // Ends the loop in ShowModal. Closing the loading window only hides it; the object and the
    // pointer stay until EndLoading.
    emit Closed();
}

void TfrmSplashScreen::ShowModal(QWidget *AOwner, const QString &AStatus, const QString &ABottom)
{
    TfrmSplashScreen splash;
    if (AOwner)
        splash.move(AOwner->geometry().center() - splash.rect().center());
    splash.lblStatus->setText(AStatus);
    splash.lblBottom->setText(ABottom);
    // Must be set before show to take effect; mousePressEvent also relies on it to accept a click.
    splash.setWindowModality(Qt::ApplicationModal);
    QEventLoop loop;
    connect(&splash, &TfrmSplashScreen::Closed, &loop, &QEventLoop::quit);
    splash.show();
    splash.setFocus();
    loop.exec();
}

void TfrmSplashScreen::BeginLoading()
{
    if (Current())
        return;
    Current() = new TfrmSplashScreen;
    Current()->show();
    // Paints now, since an ordinary paint request would wait for the event loop.
    Current()->repaint();
}

void TfrmSplashScreen::UpdateConnectionStatus(const QString &AStatus)
{
    if (!Current())
        return;
    Current()->lblStatus->setText(AStatus);
    Current()->repaint();
}

void TfrmSplashScreen::EndLoading()
{
    // Deleting null does nothing, and the destructor resets the pointer, so BeginLoading can
    // create a new window later.
    delete Current();
}

TfrmSplashScreen *TfrmSplashScreen::Instance()
{
    return Current();
}

} // namespace bcv
