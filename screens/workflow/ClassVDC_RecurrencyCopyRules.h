// The radio buttons that choose where a recurrent project's later instances take their owners and
// instructions from: the previous project or the project template.
#pragma once

#include "gui/RadioButtonView.h"
#include "platform/widgets/RadioButton.h"
#include "records/workflow/ClassWF_RecurrencyCopyRules.h"

#include <functional>

class QVBoxLayout;

namespace bcv {

/// The value of "no button checked".
inline constexpr quint8 kNoRecurrencyCopyRules = 255;

/// Main thread; owned by the manager it registers with. The buttons go into AParentLayout of
/// AParentLayoutControl, one under the other, each carrying its rule in the "rule" property.
class TInputControlGroup_RecurrencyCopyRules : public TInputControlGroup_RadioButtons
{
public:
    using TOnChange = std::function<void(quint8 ARules)>;

    TInputControlGroup_RecurrencyCopyRules(QWidget *AForm, TInputControlManager *AInputControlManager,
        QWidget *AParentLayoutControl, QVBoxLayout *AParentLayout, int ARadioButtonGroupIndex);
    static TInputControlGroup_RecurrencyCopyRules *Create(QWidget *AForm, TInputControlManager *AInputControlManager,
        QWidget *AParentLayoutControl, QVBoxLayout *AParentLayout, int ARadioButtonGroupIndex);

    /// One button per rule, 0 then 1, "The previous project" and "The project template".
    void Build();
    /// The rule of the first checked button; 255 when none is checked.
    quint8 GetRecurrencyCopyRules() const;
    /// Checks the button of the rule; nothing for a rule without a button.
    void SetRecurrencyCopyRules(quint8 ARules, bool ATriggerEvents);
    void SetOnChange(TOnChange AHandler) { FOnChange = std::move(AHandler); }
    /// The button of a rule, or null.
    TRadioButton *Button(quint8 ARules) const;

private:
    int FRadioButtonGroupIndex;
    QWidget *FParentLayoutControl;
    QVBoxLayout *FParentLayout;
    TOnChange FOnChange;
    std::vector<TRadioButtonView *> FViews;
};

} // namespace bcv
