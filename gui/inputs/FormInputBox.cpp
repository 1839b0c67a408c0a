/*
 * Builds a one-line text prompt in code and runs it modally. QueryInputTextResult fills a stack
 * dialog with caption, prompt and starting text, runs it through Execute and copies the text back;
 * QueryInputText reduces that result to a bool. Buttons and keys both end in accept or reject,
 * which set the result Execute returns.
 */
#include "gui/inputs/FormInputBox.h"

#include "gui/VdcMainForm.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace bcv {

TdlgInputBox::TdlgInputBox(QWidget *AParent) : QDialog(AParent)
{
    setObjectName(QStringLiteral("dlgInputBox"));
    setWindowTitle(QStringLiteral("Input value"));
    auto *root = new QVBoxLayout(this);
    FValueLabel = new QLabel(QStringLiteral("Value:"), this);
    FValueEdit = new QLineEdit(this);
    FValueLabel->setBuddy(FValueEdit);
    FShowPassword = new QCheckBox(QStringLiteral("Show password"), this);
    root->addWidget(FValueLabel);
    root->addWidget(FValueEdit);
    root->addWidget(FShowPassword);
    root->addStretch(1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    FOk = new QPushButton(QStringLiteral("OK"), this);
    FCancel = new QPushButton(QStringLiteral("Cancel"), this);
    FOk->setDefault(true);
    buttons->addWidget(FOk);
    buttons->addWidget(FCancel);
    root->addLayout(buttons);
    FShowPassword->hide();
    connect(FOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(FCancel, &QPushButton::clicked, this, &QDialog::reject);
    // The echo mode follows this signal, which fires only when the check state really changes.
    connect(FShowPassword, &QCheckBox::toggled, this,
        [this](bool AChecked) { FValueEdit->setEchoMode(AChecked ? QLineEdit::Normal : QLineEdit::Password); });
    setFixedSize(359, 169);
    // The behaviours run now, so that password mode set afterwards is what stays.
    ensurePolished();
}

void TdlgInputBox::SetPasswordMode()
{
    // Unchecking a box that is already unchecked emits no toggled signal, so the echo mode is also
    // set directly below.
    FShowPassword->setChecked(false);
    FShowPassword->show();
    FValueEdit->setEchoMode(QLineEdit::Password);
}

void TdlgInputBox::keyPressEvent(QKeyEvent *AEvent)
{
    // Handled keys click the buttons, so keyboard and mouse share one path; other keys go to
    // QDialog.
    switch (AEvent->key()) {
    case Qt::Key_Escape:
        FCancel->click();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        FOk->click();
        return;
    default:
        QDialog::keyPressEvent(AEvent);
    }
}

int TdlgInputBox::Execute()
{
    FValueEdit->setFocus();
    // The hook must accept or reject the dialog itself; if it does neither, result() stays 0,
    // which is Rejected.
    if (const THook &hook = TDialogHook<TdlgInputBox>::Get()) {
        hook(*this);
        return result();
    }
    return exec();
}

bool QueryInputText(const QString &ACaption, const QString &APrompt, QString &AValue, bool APassword)
{
    // Compares with 1 because the cancel result 2 would also convert to true.
    return QueryInputTextResult(ACaption, APrompt, AValue, APassword) == 1;
}

int QueryInputTextResult(const QString &ACaption, const QString &APrompt, QString &AValue, bool APassword)
{
    TdlgInputBox dialog(TVdcMainForm::MainForm());
    dialog.setWindowTitle(ACaption);
    dialog.ValueLabel()->setText(APrompt);
    dialog.ValueEdit()->setText(AValue);
    if (APassword)
        dialog.SetPasswordMode();
    if (dialog.Execute() == QDialog::Accepted) {
        AValue = dialog.ValueEdit()->text();
        return 1;
    }
    // Cancelling also discards the caller's starting text: "abc" passed in comes back empty with
    // result 2.
    AValue.clear();
    return 2;
}

void RegisterInputBoxBehavior()
{
    TVdcMainForm::RegisterStandardFormBehavior<TdlgInputBox>([](QWidget *AForm) {
        static_cast<TdlgInputBox *>(AForm)->ShowPasswordCheckBox()->hide();
        TVdcMainForm::SetStandardFormBehavior(AForm);
    });
}

} // namespace bcv
