// Input views whose value is text: a combo box whose value is its text, with suggestions that may
// come from an SQL query, and a drop-down of check items whose value is the tag set of the checked
// IDs ("<3><7>").
#pragma once

#include "gui/InputControlManager.h"
#include "platform/widgets/InputEditors.h"

#include <QPointer>

namespace bcv {

class TSQL_Core;

/// Owned by its manager; main thread. The build fills the suggestions (the prompt entry first, as a
/// combo box does) and replays the queued SetText; the text is trimmed. Exceptions of the getter,
/// setter and handlers pass to the caller.
class TTextComboBoxView : public TInputControlViewOf<QString>
{
public:
    TTextComboBoxView(QWidget *AForm, TInputControlManager *AInputControlManager, TComboBoxEdit *AComboBox,
        std::unique_ptr<TInputControlData> AInputControlData);
    static TTextComboBoxView *Create(QWidget *AForm, TInputControlManager *AInputControlManager,
        TComboBoxEdit *AComboBox, std::unique_ptr<TInputControlData> AInputControlData);
    TTextComboBoxView *Link(TGetter ALinkedObjectGetter, TSetter ALinkedObjectSetter);

    TComboBoxEdit *ComboBox() const { return FComboBox; }
    void SetText(const QString &AText, bool ATriggerEvents);
    void UnselectComboBox(bool ATriggerEvents);
    void Clear();
    void SetEnabled(bool AEnabled) override;
    void SetReadOnly(bool AReadOnly) override;
    /// Trimmed.
    QString GetText();
    bool HasText() { return !GetText().isEmpty(); }
    int GetItemCount();
    /// As FireChangeEventWith, passing the trimmed text.
    void FireChangeEvent(bool AFromEventHandler);

    void BeforeBuild() override;
    void PostDataToControl() override;
    void ReadFromLinkedObject(bool ATriggerEvents) override;
    void WriteToLinkedObject() override;

protected:
    QWidget *FocusWidget() const override;

private:
    void ComboBoxChange();

    QPointer<TComboBoxEdit> FComboBox;
};

/// Adds each row's value of the field, in the order returned, to the data as a text without an ID
/// (the data drops the ignored name and repeats in a unique list). The statement is the program's
/// own; errors of the query pass to the caller.
void LoadTextComboItemsFromSql(
    TControlData *AControlData, TSQL_Core &ACore, const QString &ASQLString, const QString &AFieldName);

/// Owned by its manager; main thread. The value is the tag set of the checked items in item order,
/// kept current after every change; SetValue only checks (never unchecks) and asks the data for an
/// ID no item has. A malformed tag set raises the parser's error; the IDs before the bad tag stay
/// checked.
class TCheckComboBoxView : public TInputControlViewOf<QString>
{
public:
    TCheckComboBoxView(QWidget *AForm, TInputControlManager *AInputControlManager, TCheckComboBox *ACheckComboBox,
        std::unique_ptr<TControlData> AControlData);
    static TCheckComboBoxView *Create(QWidget *AForm, TInputControlManager *AInputControlManager,
        TCheckComboBox *ACheckComboBox, std::unique_ptr<TControlData> AControlData);
    TCheckComboBoxView *Link(TGetter ALinkedObjectGetter, TSetter ALinkedObjectSetter);

    TCheckComboBox *CheckComboBox() const { return FCheckComboBox; }
    void SetValue(const QString &ATagSet, bool ATriggerEvents);
    QString GetValue();
    /// The shown text: the checked items' texts joined by ", ", or " ".
    QString GetText();
    bool GetCheckedByID(qint64 AID);
    /// Checks the item of the ID (added through the data when missing); false when there is none.
    bool SetCheckedByID(qint64 AID);
    bool CheckID(qint64 AID);
    void SetEnabled(bool AEnabled) override;
    void SetReadOnly(bool AReadOnly) override;
    /// As FireChangeEventWith, passing the value.
    void FireChangeEvent(bool AFromEventHandler);

    void PostDataToControl() override;
    void ReadFromLinkedObject(bool ATriggerEvents) override;
    /// Writes the empty text while building.
    void WriteToLinkedObject() override;

protected:
    QWidget *FocusWidget() const override;

private:
    void InternalSetValue(const QString &ATagSet, bool ATriggerEvents);
    void UpdateValue();
    void CheckComboBoxChange();

    QPointer<TCheckComboBox> FCheckComboBox;
    QString FValue;
};

} // namespace bcv
