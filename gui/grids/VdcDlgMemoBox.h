// A modal box that asks for a multi-line text.
#pragma once

#include "platform/widgets/ModalResult.h"

#include <QDialog>
#include <QString>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace bcv {

/// Main thread. "Input value", 500 by 250 pixels of client area; ESC cancels, CTRL+ENTER accepts.
class TdlgMemoBox : public QDialog
{
    Q_OBJECT

public:
    explicit TdlgMemoBox(QWidget *AOwner = nullptr);

    /// The window caption, the prompt above the memo and the memo's text.
    void SetTexts(const QString &ACaption, const QString &APrompt, const QString &AText);
    QString Text() const;
    QPlainTextEdit *ValueEdit() const { return FValueEdit; }
    QLabel *PromptLabel() const { return FPrompt; }
    QPushButton *OKButton() const { return btnOK; }
    QPushButton *CancelButton() const { return btnCancel; }

protected:
    void keyPressEvent(QKeyEvent *AEvent) override;
    /// CTRL+ENTER in the memo accepts instead of breaking the line.
    bool eventFilter(QObject *AWatched, QEvent *AEvent) override;

private:
    /// CTRL+ENTER clicks OK, ESC clicks Cancel; true when the key was one of them.
    bool HandleKey(QKeyEvent *AEvent);

    QPlainTextEdit *FValueEdit;
    QLabel *FPrompt;
    QPushButton *btnOK;
    QPushButton *btnCancel;
};

/// Shows the memo box owned by the program's main form: mrOk with the edited text in AText, mrCancel
/// with AText cleared.
TModalResult ShowMemoBox(const QString &ACaption, const QString &APrompt, QString &AText);
/// ShowMemoBox answering whether it was OK.
bool QueryMemoText(const QString &ACaption, const QString &APrompt, QString &AText);

} // namespace bcv
