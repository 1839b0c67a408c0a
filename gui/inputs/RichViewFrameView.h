// The input view of a rich-text editor bound to a rich-text field (plain text and packed RTF) of the
// edited object.
#pragma once

#include "gui/InputControlManager.h"
#include "platform/richtext/ExtRichText.h"
#include "platform/widgets/InputEditors.h"

#include <QPointer>

namespace bcv {

/// Owned by its manager; main thread; never built on a thread, so its requests act at once. The first
/// keystroke marks input pending and reports one modified and one change event; further typing is
/// not reported until the editor posts its value (when the focus leaves). Exceptions of the getter,
/// setter and handlers pass to the caller; a rich text that cannot be loaded raises ERtfError "Failed
/// to write rtf text to the editor".
class TRichViewFrameView : public TInputControlViewOf<TExtRichText>
{
public:
    TRichViewFrameView(QWidget *AForm, TInputControlManager *AInputControlManager, TRichTextEdit *AEditor);

    /// Creates the view with the getter and setter and adds it to the manager, which owns it.
    static TRichViewFrameView *Link(QWidget *AForm, TInputControlManager *AInputControlManager, TRichTextEdit *AEditor,
        TGetter ALinkedObjectGetter, TSetter ALinkedObjectSetter);

    TRichTextEdit *Editor() const { return FEditor; }
    /// A blank value for an empty editor, else the document as packed RTF with its plain text.
    TExtRichText GetRichText();
    /// Replaces the content; without ATriggerEvents the editor's events stay silent, with it the
    /// posted-value handling runs afterwards.
    void SetRichText(const TExtRichText &AValue, bool ATriggerEvents);
    void SetContentName(const QString &AValue);
    bool IsEmpty();
    void Clear();
    void InsertPlainText(const QString &APlainText);
    void ClearModified();
    void SetEnabled(bool AEnabled) override;
    void SetReadOnly(bool AReadOnly) override;

    bool CanLoadData() override { return true; }
    void PostDataToControl() override;
    /// Loads the value silently, puts the caret at the start and clears the modified flag.
    void ReadFromLinkedObject(bool ATriggerEvents) override;
    /// A blank value while building; then clears the modified flag.
    void WriteToLinkedObject() override;

protected:
    QWidget *FocusWidget() const override;

private:
    TExtRichText CurrentRichText() const;
    void InternalSetRichText(const TExtRichText &AValue, bool ATriggerEvents);
    void FrameTextChange();
    void FrameEditValueChanged();

    QPointer<TRichTextEdit> FEditor;
};

} // namespace bcv
