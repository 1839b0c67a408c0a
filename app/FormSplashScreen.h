// The window shown while the first connection is made: the program's name and a status line that the
// connection road writes its progress into.
#pragma once

#include <QWidget>

class QLabel;

namespace bcv {

/// At most one exists, reached through the static routines. Main thread.
class TfrmSplashScreen : public QWidget
{
    Q_OBJECT

public:
    TfrmSplashScreen();
    ~TfrmSplashScreen() override;

    QLabel *StatusLabel() const { return lblStatus; }

    /// Creates and shows the window unless one is shown, and paints it at once.
    static void BeginLoading();
    /// Writes the status line and repaints at once; nothing without a window.
    static void UpdateConnectionStatus(const QString &AStatus);
    /// Frees the window; nothing without one.
    static void EndLoading();
    /// The shown window, or null.
    static TfrmSplashScreen *Instance();
    /// A window of its own over the owner, with the two texts, shown modally until a click on it or
    /// Escape closes it. Not the loading window: Instance stays as it was.
    static void ShowModal(QWidget *AOwner, const QString &AStatus, const QString &ABottom);

signals:
    void Closed();

protected:
    void keyPressEvent(QKeyEvent *AEvent) override;
    void mousePressEvent(QMouseEvent *AEvent) override;
    void closeEvent(QCloseEvent *AEvent) override;

private:
    QLabel *lblTop;
    QLabel *lblStatus;
    QLabel *lblBottom;
    QLabel *lblFoot;
};

} // namespace bcv
