/*
 * Asks for a multi-line text in a modal box and gives it back through a reference parameter.
 * ShowMemoBox fills the box, runs it and copies the text out after OK; QueryMemoText reduces the
 * answer to a bool. Keys reach HandleKey in two ways: from the memo through the event filter,
 * before the memo sees them, and from the rest of the box through keyPressEvent.
 */
#include "gui/grids/VdcDlgMemoBox.h"

#include "gui/VdcMainForm.h"
#include "platform/widgets/ThemeIcons.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace bcv {

TdlgMemoBox::TdlgMemoBox(QWidget *AOwner) : QDialog(AOwner)
{
    setWindowTitle(QStringLiteral("Input value"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint);
    auto *layout = new QVBoxLayout(this);
    FPrompt = new QLabel(QStringLiteral("Value:"), this);
    FValueEdit = new QPlainTextEdit(this);
    FValueEdit->setObjectName(QStringLiteral("ValueEdit"));
    FValueEdit->setLineWrapMode(QPlainTextEdit::NoWrap);
    FValueEdit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    FValueEdit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    FPrompt->setBuddy(FValueEdit);
    FValueEdit->installEventFilter(this);
    layout->addWidget(FPrompt);
    layout->addWidget(FValueEdit, 1);
    btnOK = new QPushButton(ProgramIcon(TProgramImageList::MessageButtons, 10), QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnCancel = new QPushButton(ProgramIcon(TProgramImageList::MessageButtons, 2), QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
    connect(btnOK, &QPushButton::clicked, this, [this] { done(mrOk); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
    resize(500, 250);
}

void TdlgMemoBox::SetTexts(const QString &ACaption, const QString &APrompt, const QString &AText)
{
    setWindowTitle(ACaption);
    FPrompt->setText(APrompt);
    FValueEdit->setPlainText(AText);
}

QString TdlgMemoBox::Text() const
{
    // A CR LF pair passed to SetTexts comes back as a single LF.
    return FValueEdit->toPlainText();
}

bool TdlgMemoBox::HandleKey(QKeyEvent *AEvent)
{
    const bool enter = AEvent->key() == Qt::Key_Return || AEvent->key() == Qt::Key_Enter;
    // Enter without CTRL is left alone: in the memo it breaks the line, elsewhere QDialog gives it
    // to the default button.
    if (enter && AEvent->modifiers().testFlag(Qt::ControlModifier)) {
        btnOK->click();
        return true;
    }
    if (AEvent->key() == Qt::Key_Escape) {
        btnCancel->click();
        return true;
    }
    return false;
}

void TdlgMemoBox::keyPressEvent(QKeyEvent *AEvent)
{
    if (HandleKey(AEvent))
        AEvent->accept();
    else
        QDialog::keyPressEvent(AEvent);
}

bool TdlgMemoBox::eventFilter(QObject *AWatched, QEvent *AEvent)
{
    // The type test has to come before the cast, which is valid for key events only.
    if (AWatched == FValueEdit && AEvent->type() == QEvent::KeyPress && HandleKey(static_cast<QKeyEvent *>(AEvent)))
        return true;
    return QDialog::eventFilter(AWatched, AEvent);
}

TModalResult ShowMemoBox(const QString &ACaption, const QString &APrompt, QString &AText)
{
    TdlgMemoBox box(TVdcMainForm::MainForm());
    // AText is both the starting text and the output, so a caller that needs the old value after a
    // cancel has to keep its own copy.
    box.SetTexts(ACaption, APrompt, AText);
    const TModalResult result = box.exec();
    if (result == mrOk)
        AText = box.Text();
    else
        AText.clear();
    // exec can also return 0, when the box is closed without either button; that becomes mrCancel
    // here, so callers see two results only.
    return result == mrOk ? mrOk : mrCancel;
}

bool QueryMemoText(const QString &ACaption, const QString &APrompt, QString &AText)
{
    return ShowMemoBox(ACaption, APrompt, AText) == mrOk;
}

} // namespace bcv
