// The combo of automatic-deadline types allowed for a recurrence type, in their display order, and the
// list data the schedule combos share: a list filled for the recurrence type it was last given.
#pragma once

#include "datacache/StatusEnumeration.h"
#include "gui/inputs/ComboBoxView.h"
#include "records/workflow/ClassWF_ProjectRecurrencyType.h"

namespace bcv {

/// The items a filler gives for the recurrence type, in the filler's order. Owned by its view.
class TInputControlData_RecurrencyList : public TInputControlData
{
public:
    using TFiller = void (*)(TStringObjectList &AStrings, TWF_ProjectRecurrencyType ARecurrencyType);

    explicit TInputControlData_RecurrencyList(TFiller AFiller);
    TWF_ProjectRecurrencyType RecurrencyType() const { return FRecurrencyType; }
    void SetRecurrencyType(TWF_ProjectRecurrencyType ARecurrencyType) { FRecurrencyType = ARecurrencyType; }
    void AddListItems() override;

private:
    TFiller FFiller;
    TWF_ProjectRecurrencyType FRecurrencyType = prtNonRecurrent;
};

/// A combo over a TInputControlData_RecurrencyList. Owned by its manager; main thread.
class TComboBoxView_RecurrencyList : public TComboBoxView
{
public:
    using TComboBoxView::TComboBoxView;
    /// Stored in the data; the list follows on the next Rebuild.
    void SetRecurrencyType(TWF_ProjectRecurrencyType ARecurrencyType);
    /// Fills the list again for the stored recurrence type, keeping the selected item when it is still
    /// listed; no change event.
    void Rebuild();
};

class TComboBoxView_ProjectDeadlineType : public TComboBoxView_RecurrencyList
{
public:
    using TComboBoxView_RecurrencyList::TComboBoxView_RecurrencyList;
    /// -1 when nothing is selected.
    qint64 GetProjectDeadlineType();
    void SetProjectDeadlineType(qint64 ADeadlineType, bool ATriggerEvents);
};

struct TInputControlData_ProjectDeadlineType {
    /// A select combo whose items are the allowed deadline types (type 0 is never listed).
    static TComboBoxView_ProjectDeadlineType *Link(
        QWidget *AForm, TInputControlManager *AInputControlManager, TComboBoxEdit *AComboBox);
};

} // namespace bcv
