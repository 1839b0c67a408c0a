/*
 * Connects a rich-text editor to a value that is read and written through a getter and a setter.
 * Loading goes from ReadFromLinkedObject through SetRichText to InternalSetRichText; on the way
 * back FrameEditValueChanged calls WriteToLinkedObject. FUserInputPending ties the two editor
 * events together: FrameTextChange sets it at the first change made with focus, and a posted value
 * clears it. The public setters go through QueueOrPerform, while GetRichText and IsEmpty wait for
 * the control.
 */
#include "gui/inputs/RichViewFrameView.h"

#include "platform/richtext/Rtf.h"
#include "platform/widgets/ComponentState.h"
#include "platform/widgets/InputEditors.h"

#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>

namespace bcv {

TRichViewFrameView::TRichViewFrameView(
    QWidget *AForm, TInputControlManager *AInputControlManager, TRichTextEdit *AEditor)
    : TInputControlViewOf<TExtRichText>(AForm, AInputControlManager, AEditor, nullptr, AEditor->isReadOnly()),
      FEditor(AEditor)
{
    // Taken from the editor, so that PostDataToControl does not enable an editor that was disabled
    // beforehand.
    FToBeEnabled = AEditor->isEnabled();
    if (!AEditor->OnTextChange())
        AEditor->SetOnTextChange(WhileAlive([this] { FrameTextChange(); }));
    if (!AEditor->OnEditValueChanged())
        AEditor->SetOnEditValueChanged(WhileAlive([this] { FrameEditValueChanged(); }));
}

TRichViewFrameView *TRichViewFrameView::Link(QWidget *AForm, TInputControlManager *AInputControlManager,
    TRichTextEdit *AEditor, TGetter ALinkedObjectGetter, TSetter ALinkedObjectSetter)
{
    auto view = std::make_unique<TRichViewFrameView>(AForm, AInputControlManager, AEditor);
    view->SetLinkedObject(std::move(ALinkedObjectGetter), std::move(ALinkedObjectSetter));
    return AInputControlManager->Add(std::move(view));
}

// Does not wait, unlike GetRichText, so the build and event code can call it. An empty or
// destroyed editor gives the default value.
TExtRichText TRichViewFrameView::CurrentRichText() const
{
    TExtRichText result;
    if (FEditor && !FEditor->IsEmpty())
        result.Assign(*FEditor->document());
    return result;
}

TExtRichText TRichViewFrameView::GetRichText()
{
    WaitForControl();
    return CurrentRichText();
}

void TRichViewFrameView::InternalSetRichText(const TExtRichText &AValue, bool ATriggerEvents)
{
    if (!FEditor)
        return;
    // Read into a document of its own first, so that a damaged value leaves the editor as it was.
    QTextDocument loaded;
    QTextCursor cursor(&loaded);
    try {
        AValue.InsertInto(cursor);
    } catch (const ERtfError &) {
        throw ERtfError(QStringLiteral("Failed to write rtf text to the editor"));
    }
    {
        // With events, the load is reported once, as a posted value, not as typing.
        TChangeEventGuard<TRichTextEdit> lock(FEditor);
        FEditor->clear();
        QTextCursor target(FEditor->document());
        target.insertFragment(QTextDocumentFragment(&loaded));
    }
    // Comes after the guard's scope has ended and the new content is complete.
    if (ATriggerEvents)
        FrameEditValueChanged();
}

void TRichViewFrameView::SetRichText(const TExtRichText &AValue, bool ATriggerEvents)
{
    // AValue is captured by copy because a queued call may run after the caller's reference has
    // ended.
    QueueOrPerform(ATriggerEvents, [this, AValue, ATriggerEvents] { InternalSetRichText(AValue, ATriggerEvents); });
}

void TRichViewFrameView::SetContentName(const QString &AValue)
{
    QueueOrPerform([this, AValue] {
        if (FEditor)
            FEditor->SetContentName(AValue);
    });
}

bool TRichViewFrameView::IsEmpty()
{
    WaitForControl();
    return !FEditor || FEditor->IsEmpty();
}

void TRichViewFrameView::Clear()
{
    QueueOrPerform([this] {
        if (FEditor)
            FEditor->clear();
    });
}

void TRichViewFrameView::InsertPlainText(const QString &APlainText)
{
    QueueOrPerform([this, APlainText] {
        // textCursor() returns a copy, but inserting through it still changes the document;
        // selected text is replaced.
        if (FEditor)
            FEditor->textCursor().insertText(APlainText);
    });
}

void TRichViewFrameView::ClearModified()
{
    QueueOrPerform([this] {
        if (FEditor)
            FEditor->ClearModified();
    });
}

void TRichViewFrameView::SetEnabled(bool AEnabled)
{
    QueueOrPerform([this, AEnabled] {
        if (FEditor)
            FEditor->setEnabled(AEnabled);
        FToBeEnabled = AEnabled;
    });
}

void TRichViewFrameView::SetReadOnly(bool AReadOnly)
{
    QueueOrPerform([this, AReadOnly] {
        if (FEditor)
            FEditor->setReadOnly(AReadOnly);
        FToBeReadOnly = AReadOnly;
    });
}

void TRichViewFrameView::PostDataToControl()
{
    if (!FEditor || IsComponentDestroying(FEditor))
        return;
    TPostLock lock(this);
    FUserInputPending = false;
    // Delayed calls may change FToBeEnabled and FToBeReadOnly, so they run before both are
    // applied.
    RunDelayedPostToControlProcs();
    FEditor->setEnabled(FToBeEnabled && CanLoadData());
    FEditor->setReadOnly(FToBeReadOnly);
    if (FFireChangeEventAfterBuild && FOnChange) {
        WriteToLinkedObject();
        FOnChange(CurrentRichText());
    }
}

void TRichViewFrameView::ReadFromLinkedObject(bool ATriggerEvents)
{
    if (!FLinkedObjectGetter)
        return;
    // With ATriggerEvents the load ends in FrameEditValueChanged, which also calls
    // WriteToLinkedObject, as after a user's edit.
    SetRichText(FLinkedObjectGetter(), ATriggerEvents);
    QueueOrPerform([this] {
        if (!FEditor)
            return;
        FEditor->MoveCaretToTheBeginning();
        FEditor->ClearModified();
    });
}

void TRichViewFrameView::WriteToLinkedObject()
{
    if (!FLinkedObjectSetter)
        return;
    // While the control is not ready a blank value goes out, and FUserInputPending is left as it
    // is.
    if (IsBuilding() || NeedToWaitForControl()) {
        TExtRichText blank;
        blank.MakeBlank();
        FLinkedObjectSetter(blank);
    } else {
        FUserInputPending = false;
        FLinkedObjectSetter(CurrentRichText());
    }
    if (FEditor)
        FEditor->ClearModified();
}

void TRichViewFrameView::FrameTextChange()
{
    // Typing abc with focus reports at a, which sets the flag; b and c return here until a posted
    // value clears it. This method does not write the linked object, so during typing that still
    // holds the earlier value.
    if (!InputControlManager()->IsOwnerReady() || FUserInputPending)
        return;
    // Typing is reported once; changes made by the program are reported each time.
    if (FEditor->hasFocus())
        FUserInputPending = true;
    FireModifiedEvent(true);
    if (FOnChange)
        FOnChange(CurrentRichText());
}

void TRichViewFrameView::FrameEditValueChanged()
{
    // Cleared here as well, because WriteToLinkedObject returns early without a setter and later
    // typing would then go unreported.
    FUserInputPending = false;
    WriteToLinkedObject();
    FireModifiedEvent(true);
    if (FOnChange)
        FOnChange(CurrentRichText());
}

QWidget *TRichViewFrameView::FocusWidget() const
{
    return FEditor;
}

} // namespace bcv
