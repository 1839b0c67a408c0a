/*
 * Builds a modal window in which a text is typed or pasted and then accepted. The constructor
 * creates the memo and the ribbon commands, links each command to its handler and, where it has
 * one, its enabling condition, and finally initialises and loads the form. Every change of the
 * memo either sets the form's modified flag or refreshes the controls, because Accept and Clear
 * depend on both that flag and the memo's content.
 */
#include "gui/FormInputText.h"

#include "gui/InfoPanel.h"
#include "gui/VdcActionView.h"
#include "gui/VdcMainForm.h"
#include "platform/widgets/Action.h"
#include "platform/widgets/BarManager.h"
#include "platform/widgets/Ribbon.h"

#include <QApplication>
#include <QClipboard>
#include <QFrame>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace bcv {

namespace {

// Gives the action only an owner and a caption; what it executes and when it is enabled come from
// the TVdcActionView links in the constructor.
TAction *CreateControlAction(QObject *AOwner, const QString &ACaption)
{
    auto *action = new TAction(AOwner);
    action->SetCaption(ACaption);
    return action;
}

} // namespace

TfrmInputText::TfrmInputText(QWidget *AParent) : TfrmBarManagerModalBase(AParent)
{
    FLayoutBarManagerPath = QStringLiteral("TfrmInputText.BarManager");
    setWindowTitle(QStringLiteral("Input Text"));
    resize(684, 462);
    HideReloadButton();
    HideHelpButton();

    auto *layout = new QVBoxLayout(ContentPanel());
    lgDescription = new QFrame(ContentPanel());
    layout->addWidget(lgDescription);
    FMemoInput = new QPlainTextEdit(ContentPanel());
    FMemoInput->setObjectName(QStringLiteral("MemoInput"));
    FMemoInput->setLineWrapMode(QPlainTextEdit::NoWrap);
    FMemoInput->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    FMemoInput->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    layout->addWidget(FMemoInput, 1);
    FInfoPanel = std::make_unique<TInfoPanel>(this, lgDescription);

    barControl = BarManager()->AddBar(QStringLiteral("Control"), QStringLiteral("barControl"));
    barControl->SetLargeItems(true);
    actAccept = CreateControlAction(this, QStringLiteral("Accept"));
    actPaste = CreateControlAction(this, QStringLiteral("Paste"));
    actClear = CreateControlAction(this, QStringLiteral("Clear"));
    // Adds each button to barControl, so that bar has to exist before the first call, and the call
    // order is the order on the bar.
    auto button = [this](TAction *AAction, const QString &AName) {
        auto *item = new TBarLargeButton(BarManager());
        item->setObjectName(AName);
        item->SetAction(AAction);
        barControl->ItemLinks().Add(item);
        return item;
    };
    barlbAccept = button(actAccept, QStringLiteral("barlbAccept"));
    barlbPaste = button(actPaste, QStringLiteral("barlbPaste"));
    barlbClear = button(actClear, QStringLiteral("barlbClear"));
    // Inserting at the system group's own index puts the control group in front of it: with the
    // system group at 0, the control group takes 0 and the system group moves to 1.
    RibbonTab()->InsertGroup(RibbonTab()->IndexOfGroup(RibbonTab()->FindGroup(SystemBar())), barControl);

    // With empty texts allowed, Accept is enabled at once, even for an untouched memo; otherwise
    // it needs both a change and some text.
    TVdcActionView::Link(&ActionManager(), actAccept, {barlbAccept})
        .AddOnEnable([this] { return FAllowEmptyText || (IsFormModified() && HasText()); })
        .SetOnExecute([this] { SaveAndClose(); });
    // Replaces the whole memo instead of inserting at the cursor; a clipboard without text
    // therefore leaves the memo empty.
    TVdcActionView::Link(&ActionManager(), actPaste, {barlbPaste}).SetOnExecute([this] {
        FMemoInput->setPlainText(QApplication::clipboard()->text());
    });
    TVdcActionView::Link(&ActionManager(), actClear, {barlbClear})
        .AddOnEnable([this] { return IsFormModified() && HasText(); })
        .SetOnExecute([this] { FMemoInput->clear(); });
    // The memo also emits this for text set from code, so an initial text from the caller is
    // handled like typing.
    connect(FMemoInput, &QPlainTextEdit::textChanged, this, [this] { MemoInputPropertiesChange(); });

    // Kept last, so that the memo, panel, actions and links exist when the base class starts to
    // use them. LoadInternal is empty, so loading puts no text into the memo.
    InitializeForm();
    Reload();
}

TfrmInputText::~TfrmInputText()
{
    FInfoPanel.reset();
}

void TfrmInputText::SetAllowEmptyText(bool AValue)
{
    FAllowEmptyText = AValue;
    // Accept's condition reads the flag, so it has to be evaluated again.
    FireUpdateAllControls();
}

bool TfrmInputText::HasText() const
{
    // Blanks and line breaks count as text: a memo holding a single space is not empty.
    return !FMemoInput->document()->isEmpty();
}

void TfrmInputText::SetActiveControl()
{
    // Remembers only a successful attempt, so a failed one is repeated and a later call does not
    // pull the focus back.
    if (!FIsActiveControlSet)
        FIsActiveControlSet = TVdcMainForm::SetActiveControl(this, FMemoInput);
}

TSaveDialogMessage TfrmInputText::GetSaveDialogMessage()
{
    // A title and a question, followed by a caption and an explanation for each of the Yes, No and
    // Cancel answers.
    return {QStringLiteral("Save text"), QStringLiteral("You want to save the text?"), QStringLiteral("Yes"),
        QStringLiteral("Save text and return to previous window."), QStringLiteral("No"),
        QStringLiteral("Cancel text input and return to previous window."), QStringLiteral("Cancel"),
        QStringLiteral("Go back to editing.")};
}

void TfrmInputText::MemoInputPropertiesChange()
{
    // Once the form is modified, setting the flag again would change nothing, yet the commands
    // still depend on the content: deleting the last character must disable Accept. Later changes
    // therefore refresh the controls directly.
    if (IsFormModified())
        FireUpdateAllControls();
    else
        SetFormModified(true);
}

void RegisterInputTextBehavior()
{
    TVdcMainForm::RegisterStandardFormBehavior<TfrmInputText>([](QWidget *AForm) {
        TVdcMainForm::SetFormSize(AForm, 700, 500);
        // Finds the memo by the object name given in the constructor; if the two names differ, the
        // size limits are silently not applied.
        if (auto *memo = AForm->findChild<QPlainTextEdit *>(QStringLiteral("MemoInput")))
            TVdcMainForm::SetLayoutConstraints(memo, 100, 300);
    });
}

} // namespace bcv
