/*
 * Builds and runs a modal dialog with a list between two labels, and wraps it in functions that
 * show a numbered list, pick a text or pick an object. Each of them creates the dialog through
 * NewListBox, fills the list and passes the dialog to RunListBox, which calls Execute and reads
 * the answer before the dialog is freed. A pick counts only when the result is mrOk and the
 * current entry is also selected.
 */
#include "gui/grids/VdcDlgListBox.h"

#include "gui/VdcMainForm.h"
#include "platform/widgets/ModalResult.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>

namespace bcv {

TdlgListBox::TdlgListBox(QWidget *AOwner) : QDialog(AOwner)
{
    setObjectName(QStringLiteral("dlgListBox"));
    setWindowTitle(QStringLiteral("Information"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    lblHeaderDescription = new QLabel(QStringLiteral("The following return types are used in the actual records."));
    lblHeaderDescription->setWordWrap(true);
    FListBox = new QListWidget;
    FListBox->setObjectName(QStringLiteral("ListBox"));
    lblFooterDescription
        = new QLabel(QStringLiteral("You need to add them to the list of serviced types to enable this feature."));
    lblFooterDescription->setWordWrap(true);
    btnOK = new QPushButton(QStringLiteral("OK"));
    btnOK->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Cancel"));
    // done ends exec with the button's own code. Closing the window goes through QDialog's reject
    // instead and gives 0, which the pickers treat like Cancel because it is not mrOk.
    connect(btnOK, &QPushButton::clicked, this, [this] { done(mrOk); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto *root = new QVBoxLayout(this);
    root->addWidget(lblHeaderDescription);
    root->addWidget(FListBox, 1);
    root->addWidget(lblFooterDescription);
    root->addLayout(buttons);
}

void TdlgListBox::SetTexts(const QString &ACaption, const QString &AHeader, const QString &AFooter)
{
    if (ACaption.isEmpty() && AHeader.isEmpty() && AFooter.isEmpty())
        return;
    setWindowTitle(ACaption);
    lblHeaderDescription->setText(AHeader);
    lblFooterDescription->setText(AFooter);
}

int TdlgListBox::Execute()
{
    // An empty hook falls through to exec. A hook has to end the dialog itself, by done or a
    // button click, since result() is 0 on a dialog that was never ended and the pickers read that
    // as no choice.
    if (const THook &hook = TDialogHook<TdlgListBox>::Get()) {
        hook(*this);
        return result();
    }
    return exec();
}

void TdlgListBox::keyPressEvent(QKeyEvent *AEvent)
{
    // Keys arrive here when the focused child has ignored them, as the list does with Enter. Going
    // through the buttons ends ESC with mrCancel, where QDialog's own handling would call reject
    // and give 0.
    if (AEvent->key() == Qt::Key_Return || AEvent->key() == Qt::Key_Enter)
        btnOK->click();
    else if (AEvent->key() == Qt::Key_Escape)
        btnCancel->click();
    else
        QDialog::keyPressEvent(AEvent);
}

void RegisterListBoxFormBehavior()
{
    TVdcMainForm::RegisterStandardFormBehavior<TdlgListBox>([](QWidget *AForm) {
        TVdcMainForm::SetStandardFormBehavior(AForm);
        TVdcMainForm::SetFormSize(AForm, 800, 600);
    });
}

namespace {

/// A dialog with the main window as parent; RunListBox frees it.
TdlgListBox *NewListBox(const QString &ACaption, const QString &AHeader, const QString &AFooter)
{
    auto *dialog = new TdlgListBox(TVdcMainForm::GetDialogOwner());
    dialog->SetTexts(ACaption, AHeader, AFooter);
    return dialog;
}

/// Runs the dialog and frees it; AResult reads the dialog before it goes.
template<class F> int RunListBox(TdlgListBox *ADialog, F &&AResult)
{
    // Holds the dialog until AResult has returned, because the pickers' lambdas still read the
    // list through their own pointer.
    std::unique_ptr<TdlgListBox> owner(ADialog);
    const int result = ADialog->Execute();
    AResult(result);
    return result;
}

} // namespace

int ShowListBoxDialog(const QStringList &AList, const QString &ACaption, const QString &AHeader, const QString &AFooter)
{
    TdlgListBox *dialog = NewListBox(ACaption, AHeader, AFooter);
    for (int i = 0; i < AList.size(); ++i)
        dialog->ListBox()->addItem(QString::number(i + 1) + QStringLiteral(". ") + AList.at(i));
    return RunListBox(dialog, [](int) {});
}

void SelectStringFromListBox(const QStringList &AList, const QString &ACaption, const QString &AHeader,
    const QString &AFooter, QString &ASelected)
{
    TdlgListBox *dialog = NewListBox(ACaption, AHeader, AFooter);
    dialog->ListBox()->addItems(AList);
    // A cancelled dialog empties ASelected too, so the caller's earlier value does not survive.
    // The isSelected test matters because an entry can stay current after a CTRL click has
    // deselected it.
    RunListBox(dialog, [&](int AResult) {
        const QListWidgetItem *item = dialog->ListBox()->currentItem();
        ASelected = AResult == mrOk && item && item->isSelected() ? item->text() : QString();
    });
}

void *SelectObjectFromListBox(const QList<QPair<QString, void *>> &AList, const QString &ACaption,
    const QString &AHeader, const QString &AFooter, void *ADefault)
{
    TdlgListBox *dialog = NewListBox(ACaption, AHeader, AFooter);
    // Rows are added in AList's order, so row i stands for AList.at(i) both in the preselection
    // and in the result; sorting the list widget would break that link.
    for (const auto &[text, object] : AList)
        dialog->ListBox()->addItem(text);
    // A null default selects nothing up front, even when an entry holds a null object.
    if (ADefault)
        for (int i = 0; i < AList.size(); ++i)
            if (AList.at(i).second == ADefault)
                dialog->ListBox()->setCurrentRow(i);
    void *selected = nullptr;
    RunListBox(dialog, [&](int AResult) {
        const int row = dialog->ListBox()->currentRow();
        const QListWidgetItem *item = dialog->ListBox()->currentItem();
        if (AResult == mrOk && row >= 0 && item && item->isSelected())
            selected = AList.at(row).second;
    });
    return selected;
}

} // namespace bcv
