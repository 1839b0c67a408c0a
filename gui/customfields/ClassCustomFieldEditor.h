// The editor control of one custom-field kind: builds the control, sets and reads the value in the
// stored form of that kind.
#pragma once

#include "foundation/core/Variant.h"
#include "records/customfields/ClassCustomFieldType.h"

#include <QStringList>
#include <functional>
#include <memory>

class QWidget;

namespace bcv {

/// Main thread. Owns its control (a child of AOwner that the editor frees).
class TCustomFieldEditor
{
public:
    /// Raises "Incorrect Field Type in TCustomFieldEditor.CreateEditorControl" for a kind without a
    /// control (Unknown, Record, any other ordinal).
    TCustomFieldEditor(TCustomFieldType AFieldType, QWidget *AOwner);
    ~TCustomFieldEditor();
    TCustomFieldEditor(const TCustomFieldEditor &) = delete;
    TCustomFieldEditor &operator=(const TCustomFieldEditor &) = delete;

    /// The choices of a choice kind; the chosen or checked values that remain stay chosen.
    void SetListValues(const QStringList &AValues);
    /// Null empties the control; other values as the kind takes them (others ignored).
    void SetEditorValue(const Variant &AValue);
    /// The value in its stored form; Null for an empty or disabled control.
    Variant GetEditorValue() const;
    QWidget *GetEditorControl() const { return FEditorControl; }
    TCustomFieldType GetFieldType() const { return FFieldType; }
    /// Called whenever the user changes the value.
    void SetEditorOnChange(const std::function<void()> &AEvent);
    /// The control grows with the window's height (text and multiple choice).
    bool IsAnchoredToBottom() const;

private:
    QWidget *CheckedControl(const char *AMethod) const;

    TCustomFieldType FFieldType;
    QWidget *FEditorControl = nullptr;
    std::function<void()> FOnChange;
    // The date editor's last valid date: read back when its text is not a date.
    TDateTime FLastDate = 0;
    void TakeTypedDate(const QString &AText);
};

} // namespace bcv
