// Editors of the edit forms: each has one change handler that code can lock (so that values the
// program sets do not look like the user's edits) and a read-only state that keeps the value but
// refuses the user's changes. Main thread; owned by their Qt parents; they throw nothing themselves
// (exceptions of handlers pass to the caller of the change).
#pragma once

#include "platform/widgets/EditValuePoster.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QTextEdit>
#include <functional>

namespace bcv {

/// Nested locks of an editor's change handler; changes made while locked call no handler, also not
/// when the lock ends.
class TChangeEventLock
{
public:
    void LockChangeEvents() { ++FChangeLockCount; }
    void UnlockChangeEvents() { --FChangeLockCount; }
    bool ChangeEventsLocked() const { return FChangeLockCount > 0; }

private:
    int FChangeLockCount = 0;
};

/// Locks an editor's change events for its lifetime; a null editor locks nothing.
template<class TEditor> class TChangeEventGuard
{
public:
    explicit TChangeEventGuard(TEditor *AEditor) : FEditor(AEditor)
    {
        if (FEditor)
            FEditor->LockChangeEvents();
    }
    ~TChangeEventGuard()
    {
        if (FEditor)
            FEditor->UnlockChangeEvents();
    }
    TChangeEventGuard(const TChangeEventGuard &) = delete;
    TChangeEventGuard &operator=(const TChangeEventGuard &) = delete;

private:
    TEditor *FEditor;
};

class TCheckBox : public QCheckBox, public TChangeEventLock
{
    Q_OBJECT

public:
    using TChangeHandler = std::function<void()>;

    explicit TCheckBox(const QString &ACaption = QString(), QWidget *AParent = nullptr);

    const TChangeHandler &OnChange() const { return FOnChange; }
    void SetOnChange(TChangeHandler AHandler) { FOnChange = std::move(AHandler); }
    bool IsReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool AReadOnly) { FReadOnly = AReadOnly; }

protected:
    void nextCheckState() override;

private:
    TChangeHandler FOnChange;
    bool FReadOnly = false;
};

/// A yes/no switch. With a text state indicator it shows its caption followed by the on or off
/// text ("Yes" and "No" unless set otherwise).
class TToggleSwitch : public TCheckBox
{
    Q_OBJECT

public:
    enum TStateIndicatorKind { sikNone, sikText };

    explicit TToggleSwitch(const QString &ACaption = QString(), QWidget *AParent = nullptr);

    TStateIndicatorKind StateIndicatorKind() const { return FStateIndicatorKind; }
    /// Whether the indicator was configured (by the form or SetStateIndicator).
    bool HasStateIndicator() const { return FHasStateIndicator; }
    void SetStateIndicator(TStateIndicatorKind AKind, const QString &AOffText, const QString &AOnText);
    const QString &Caption() const { return FCaption; }
    void SetCaption(const QString &ACaption);

private:
    void UpdateText();

    QString FCaption;
    TStateIndicatorKind FStateIndicatorKind = sikNone;
    bool FHasStateIndicator = false;
    QString FOffText;
    QString FOnText;
};

/// A drop-down list whose items carry 64-bit IDs (item data, Qt::UserRole). The key handler sees
/// every key press first and swallows it by answering true.
class TComboBoxEdit : public QComboBox, public TChangeEventLock
{
    Q_OBJECT

public:
    using TChangeHandler = std::function<void()>;
    using TKeyHandler = std::function<bool(int AKey, Qt::KeyboardModifiers AModifiers)>;

    explicit TComboBoxEdit(QWidget *AParent = nullptr);

    const TChangeHandler &OnChange() const { return FOnChange; }
    void SetOnChange(TChangeHandler AHandler) { FOnChange = std::move(AHandler); }
    const TKeyHandler &OnKeyDown() const { return FOnKeyDown; }
    void SetOnKeyDown(TKeyHandler AHandler) { FOnKeyDown = std::move(AHandler); }
    bool IsReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool AReadOnly);
    /// The ID of the item; 0 for an item without one and for -1.
    qint64 ItemID(int AIndex) const;
    void AddItemWithID(const QString &AText, qint64 AID);
    void InsertItemWithID(int AIndex, const QString &AText, qint64 AID);
    /// The first item carrying the whole 64-bit ID, or -1.
    int IndexOfID(qint64 AID) const;
    void showPopup() override;

protected:
    void keyPressEvent(QKeyEvent *AEvent) override;
    void wheelEvent(QWheelEvent *AEvent) override;

private:
    void Changed();

    TChangeHandler FOnChange;
    TKeyHandler FOnKeyDown;
    bool FReadOnly = false;
};

/// A list whose items carry 64-bit IDs (Qt::UserRole). OnClick runs when the user selects an item,
/// OnDoubleClick on a double click; OnKeyDown sees every key press, which then passes on.
class TListBox : public QListWidget
{
    Q_OBJECT

public:
    using THandler = std::function<void()>;
    using TKeyHandler = std::function<void(int AKey, Qt::KeyboardModifiers AModifiers)>;

    explicit TListBox(QWidget *AParent = nullptr);

    const THandler &OnClick() const { return FOnClick; }
    void SetOnClick(THandler AHandler) { FOnClick = std::move(AHandler); }
    const THandler &OnDoubleClick() const { return FOnDoubleClick; }
    void SetOnDoubleClick(THandler AHandler) { FOnDoubleClick = std::move(AHandler); }
    const TKeyHandler &OnKeyDown() const { return FOnKeyDown; }
    void SetOnKeyDown(TKeyHandler AHandler) { FOnKeyDown = std::move(AHandler); }
    bool IsReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool AReadOnly);
    void AddItemWithID(const QString &AText, qint64 AID);
    qint64 ItemID(int AIndex) const;
    int IndexOfID(qint64 AID) const;

protected:
    void keyPressEvent(QKeyEvent *AEvent) override;

private:
    THandler FOnClick;
    THandler FOnDoubleClick;
    TKeyHandler FOnKeyDown;
    bool FReadOnly = false;
};

/// A drop-down of check items, each carrying a 64-bit tag (Qt::UserRole). The edit box shows the
/// checked items' texts joined by the delimiter, or the empty text when none is checked. OnChange
/// runs when the user checks or unchecks an item.
class TCheckComboBox : public QComboBox, public TChangeEventLock
{
    Q_OBJECT

public:
    using TChangeHandler = std::function<void()>;

    explicit TCheckComboBox(QWidget *AParent = nullptr);

    const TChangeHandler &OnChange() const { return FOnChange; }
    void SetOnChange(TChangeHandler AHandler) { FOnChange = std::move(AHandler); }
    bool IsReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool AReadOnly) { FReadOnly = AReadOnly; }
    void SetDelimiter(const QString &ADelimiter) { FDelimiter = ADelimiter; }
    void SetEmptySelectionText(const QString &AText) { FEmptySelectionText = AText; }
    void AddCheckItem(const QString &AText, qint64 ATag);
    qint64 ItemTag(int AIndex) const;
    bool IsItemChecked(int AIndex) const;
    void SetItemChecked(int AIndex, bool AChecked);
    /// Sorts the items by their text, ignoring case.
    void SortItems();
    QString DisplayText() const;
    void showPopup() override;
    void hidePopup() override;

protected:
    void paintEvent(QPaintEvent *AEvent) override;

private:
    TChangeHandler FOnChange;
    bool FReadOnly = false;
    bool FKeepOpen = false;
    QString FDelimiter = QStringLiteral(", ");
    QString FEmptySelectionText = QStringLiteral(" ");
};

/// A single-line edit whose typed text becomes its value when posted: on Enter, when the focus
/// leaves, or through PostEditValue. OnChange runs on every keystroke, OnEditValueChanged when a
/// changed value is posted. The validator (when set) checks a posted text; a failure shows the error
/// icon with the message as its tip.
class TTextEdit : public QLineEdit, public TChangeEventLock, public IEditValuePoster
{
    Q_OBJECT

public:
    using THandler = std::function<void()>;
    /// Fills AError for a text that is not valid.
    using TValidator = std::function<void(const QString &ADisplayValue, QString &AError)>;

    explicit TTextEdit(QWidget *AParent = nullptr);

    const THandler &OnChange() const { return FOnChange; }
    void SetOnChange(THandler AHandler) { FOnChange = std::move(AHandler); }
    const THandler &OnEditValueChanged() const { return FOnEditValueChanged; }
    void SetOnEditValueChanged(THandler AHandler) { FOnEditValueChanged = std::move(AHandler); }
    const THandler &OnFocusChanged() const { return FOnFocusChanged; }
    void SetOnFocusChanged(THandler AHandler) { FOnFocusChanged = std::move(AHandler); }
    const TValidator &OnValidate() const { return FOnValidate; }
    void SetOnValidate(TValidator AValidator) { FOnValidate = std::move(AValidator); }

    /// The last posted value.
    const QString &EditValue() const { return FEditValue; }
    /// Sets the value and the shown text; marks the edit validated and not modified.
    void SetEditValue(const QString &AValue);
    /// True while the shown text has not been validated since it was typed.
    bool IsEditValidated() const { return FValidated; }
    /// The error of the last validation; empty when it passed.
    const QString &ValidationError() const { return FValidationError; }
    bool PostEditValue() override;

protected:
    void focusInEvent(QFocusEvent *AEvent) override;
    void focusOutEvent(QFocusEvent *AEvent) override;
    void keyPressEvent(QKeyEvent *AEvent) override;

private:
    THandler FOnChange;
    THandler FOnEditValueChanged;
    THandler FOnFocusChanged;
    TValidator FOnValidate;
    QString FEditValue;
    QString FValidationError;
    QAction *FErrorIcon = nullptr;
    bool FValidated = true;
};

/// A plain rich-text editor: its document is the rich text. OnTextChange runs on every change of the
/// text, OnEditValueChanged when the focus leaves after a change.
class TRichTextEdit : public QTextEdit, public TChangeEventLock, public IEditValuePoster
{
    Q_OBJECT

public:
    using THandler = std::function<void()>;

    explicit TRichTextEdit(QWidget *AParent = nullptr);

    const THandler &OnTextChange() const { return FOnTextChange; }
    void SetOnTextChange(THandler AHandler) { FOnTextChange = std::move(AHandler); }
    const THandler &OnEditValueChanged() const { return FOnEditValueChanged; }
    void SetOnEditValueChanged(THandler AHandler) { FOnEditValueChanged = std::move(AHandler); }
    const QString &ContentName() const { return FContentName; }
    void SetContentName(const QString &AName) { FContentName = AName; }
    bool IsEmpty() const;
    bool IsModified() const;
    void ClearModified();
    void MoveCaretToTheBeginning();
    /// Typed and not yet reported by OnEditValueChanged.
    bool HasUnpostedChange() const { return FUnposted; }
    /// Reports an unposted change through OnEditValueChanged.
    bool PostEditValue() override;

protected:
    void focusOutEvent(QFocusEvent *AEvent) override;

private:
    THandler FOnTextChange;
    THandler FOnEditValueChanged;
    QString FContentName;
    bool FUnposted = false;
};

} // namespace bcv
