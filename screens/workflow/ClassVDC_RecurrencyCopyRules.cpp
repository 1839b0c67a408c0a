/*
 * Builds a radio button for each copy rule and translates between the checked button and the
 * rule's number. Build has to run first: SetRecurrencyCopyRules and Button search the views it
 * collects, and with none they do nothing or return null. A click reaches FOnChange through the
 * handler set on each view, a change by code through SetRecurrencyCopyRules itself.
 */
#include "screens/workflow/ClassVDC_RecurrencyCopyRules.h"

#include "platform/widgets/RadioButton.h"

#include <QVBoxLayout>

namespace bcv {

namespace {

// Build writes the rule under this key and RulesOf reads it back, so both must use the same name.
const char *const kRulesProperty = "rule";

// A null button and a button without the property both give 255, so callers need no null check of
// their own.
quint8 RulesOf(const TRadioButton *AButton)
{
    const QVariant rule = AButton ? AButton->property(kRulesProperty) : QVariant();
    return rule.isValid() ? quint8(rule.toInt()) : kNoRecurrencyCopyRules;
}

} // namespace

TInputControlGroup_RecurrencyCopyRules::TInputControlGroup_RecurrencyCopyRules(QWidget *AForm,
    TInputControlManager *AInputControlManager, QWidget *AParentLayoutControl, QVBoxLayout *AParentLayout,
    int ARadioButtonGroupIndex)
    : TInputControlGroup_RadioButtons(AForm, AInputControlManager, AParentLayoutControl),
      FRadioButtonGroupIndex(ARadioButtonGroupIndex),
      FParentLayoutControl(AParentLayoutControl),
      FParentLayout(AParentLayout)
{ }

TInputControlGroup_RecurrencyCopyRules *TInputControlGroup_RecurrencyCopyRules::Create(QWidget *AForm,
    TInputControlManager *AInputControlManager, QWidget *AParentLayoutControl, QVBoxLayout *AParentLayout,
    int ARadioButtonGroupIndex)
{
    return AInputControlManager->AddGroup(std::make_unique<TInputControlGroup_RecurrencyCopyRules>(
        AForm, AInputControlManager, AParentLayoutControl, AParentLayout, ARadioButtonGroupIndex));
}

void TInputControlGroup_RecurrencyCopyRules::Build()
{
    ForEachRecurrencyCopyRules([this](TWF_RecurrencyCopyRules ARules) {
        auto *button
            = new TRadioButton(QStringLiteral("The ") + RecurrencyCopyRulesToStr(ARules), FParentLayoutControl);
        button->setObjectName(QStringLiteral("rbRecurrencyCopyRules%1").arg(int(ARules)));
        button->setProperty(kRulesProperty, int(ARules));
        button->setProperty("radioGroupIndex", FRadioButtonGroupIndex);
        button->setFocusPolicy(Qt::NoFocus);
        FParentLayout->addWidget(button, 0, Qt::AlignTop);
        TRadioButtonView *view = TRadioButtonView::Link(FForm, InputControlManager(), button, FParentLayoutControl);
        // The AChecked test silences the button being unchecked: moving from rule 0 to rule 1
        // reports 1 once. The handler uses this group, which must therefore outlive the view's
        // notifications.
        view->SetOnChange([this, button](bool AChecked) {
            const quint8 rules = RulesOf(button);
            if (AChecked && FOnChange && rules != kNoRecurrencyCopyRules)
                FOnChange(rules);
        });
        Link(view);
        FViews.push_back(view);
    });
}

quint8 TInputControlGroup_RecurrencyCopyRules::GetRecurrencyCopyRules() const
{
    return RulesOf(GetCheckedRadioButton());
}

void TInputControlGroup_RecurrencyCopyRules::SetRecurrencyCopyRules(quint8 ARules, bool ATriggerEvents)
{
    // The target is looked up before any button changes, so an unknown rule leaves the selection
    // as it was. Passing 255 therefore does not clear it.
    TRadioButtonView *target = nullptr;
    for (TRadioButtonView *view : FViews)
        if (RulesOf(view->RadioButton()) == ARules)
            target = view;
    if (!target)
        return;
    for (TRadioButtonView *view : FViews)
        view->SetChecked(view == target, false);
    // Called after all buttons have their new state, so a handler that asks for the current rule
    // gets ARules. It is called even if that rule was already checked.
    if (ATriggerEvents && FOnChange)
        FOnChange(ARules);
}

TRadioButton *TInputControlGroup_RecurrencyCopyRules::Button(quint8 ARules) const
{
    for (TRadioButtonView *view : FViews)
        if (RulesOf(view->RadioButton()) == ARules)
            return view->RadioButton();
    return nullptr;
}

} // namespace bcv
