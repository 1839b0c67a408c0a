/*
 * Runs the combos whose items depend on a recurrence type: the data object stores the type and a
 * filler function, and AddListItems asks the filler for the items. Setting the type alone does not
 * refill the list; Rebuild must follow.
 */
#include "screens/workflow/ClassVDC_ProjectDeadlineType.h"

#include "records/workflow/ClassWF_ProjectDeadlineType.h"

namespace bcv {

TInputControlData_RecurrencyList::TInputControlData_RecurrencyList(TFiller AFiller)
    : TInputControlData(ctSelectControl), FFiller(AFiller)
{
    // The filler's order is the display order.
    FSortItemList = false;
}

void TInputControlData_RecurrencyList::AddListItems()
{
    TStringObjectList strings;
    FFiller(strings, FRecurrencyType);
    for (const auto &[text, value] : strings)
        FItemList.Add(text, value);
}

void TComboBoxView_RecurrencyList::SetRecurrencyType(TWF_ProjectRecurrencyType ARecurrencyType)
{
    if (auto *data = dynamic_cast<TInputControlData_RecurrencyList *>(ControlData()))
        data->SetRecurrencyType(ARecurrencyType);
}

void TComboBoxView_RecurrencyList::Rebuild()
{
    // Read before Build replaces the list. -1 stands for no selection, so an item with ID 0 can
    // still be kept.
    const qint64 selected = HasID() ? GetID() : -1;
    Build();
    // IndexOfID below needs the finished list.
    WaitForControl();
    // The old choice may not be allowed for the new recurrence type.
    if (selected >= 0 && ComboBox()->IndexOfID(selected) >= 0)
        SetID(selected, false);
    else
        UnselectComboBox(false);
}

qint64 TComboBoxView_ProjectDeadlineType::GetProjectDeadlineType()
{
    return HasID() ? GetID() : -1;
}

void TComboBoxView_ProjectDeadlineType::SetProjectDeadlineType(qint64 ADeadlineType, bool ATriggerEvents)
{
    SetID(ADeadlineType, ATriggerEvents);
}

TComboBoxView_ProjectDeadlineType *TInputControlData_ProjectDeadlineType::Link(
    QWidget *AForm, TInputControlManager *AInputControlManager, TComboBoxEdit *AComboBox)
{
    return AInputControlManager->Add(std::make_unique<TComboBoxView_ProjectDeadlineType>(AForm, AInputControlManager,
        AComboBox, std::make_unique<TInputControlData_RecurrencyList>(&FillProjectDeadlineTypeStrings)));
}

} // namespace bcv
