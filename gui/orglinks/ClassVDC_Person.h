// Combo boxes of person editors over the fixed lists of a person's name prefix, name suffix, preferred
// language and salutation kind.
#pragma once

#include "datacache/ClassPersonSalutation.h"
#include "gui/inputs/ComboBoxView.h"
#include "gui/inputs/TextComboBoxView.h"

namespace bcv {

/// A fixed list filled by AFill (text with the ordinal as id), sorted by text when asked. Owned by its
/// view.
class TInputControlData_PersonList : public TInputControlData
{
public:
    using TFiller = void (*)(TStringObjectList &AStrings);

    TInputControlData_PersonList(TControlTarget AControlTarget, TFiller AFill, bool ASorted);
    void AddListItems() override;

private:
    TFiller FFill;
};

class TComboBoxView_PersonPrefix : public TTextComboBoxView
{
public:
    using TTextComboBoxView::TTextComboBoxView;
};
class TComboBoxView_PersonSuffix : public TTextComboBoxView
{
public:
    using TTextComboBoxView::TTextComboBoxView;
};
class TComboBoxView_PersonLanguage : public TTextComboBoxView
{
public:
    using TTextComboBoxView::TTextComboBoxView;
};

/// The prefixes "Mr." to "Professor", sorted; the user may also type any text, which is kept.
class TInputControlData_PersonPrefix : public TInputControlData_PersonList
{
public:
    TInputControlData_PersonPrefix();
    /// The view over the combo box, added to (and owned by) the manager.
    static TComboBoxView_PersonPrefix *Link(
        QWidget *AForm, TInputControlManager *AInputControlManager, TComboBoxEdit *AComboBox);
};

/// The suffixes "Jr." to "Ph.D.", sorted.
class TInputControlData_PersonSuffix : public TInputControlData_PersonList
{
public:
    TInputControlData_PersonSuffix();
    static TComboBoxView_PersonSuffix *Link(
        QWidget *AForm, TInputControlManager *AInputControlManager, TComboBoxEdit *AComboBox);
};

/// The 49 languages in their enumeration order.
class TInputControlData_PersonLanguage : public TInputControlData_PersonList
{
public:
    TInputControlData_PersonLanguage();
    static TComboBoxView_PersonLanguage *Link(
        QWidget *AForm, TInputControlManager *AInputControlManager, TComboBoxEdit *AComboBox);
};

class TComboBoxView_PersonSalutationType;

/// The four salutation kinds, worded for FPersonSalutationKind (psakCustomer until set); a pick list.
class TInputControlData_PersonSalutationType : public TInputControlData
{
public:
    TInputControlData_PersonSalutationType();
    static TComboBoxView_PersonSalutationType *Link(
        QWidget *AForm, TInputControlManager *AInputControlManager, TComboBoxEdit *AComboBox);

    TPersonSalutationKind PersonSalutationKind() const { return FPersonSalutationKind; }
    void SetPersonSalutationKind(TPersonSalutationKind AValue) { FPersonSalutationKind = AValue; }
    void AddListItems() override;

private:
    TPersonSalutationKind FPersonSalutationKind = psakCustomer;
};

/// Selects psaFullName once built; never without a selection.
class TComboBoxView_PersonSalutationType : public TComboBoxView
{
public:
    TComboBoxView_PersonSalutationType(QWidget *AForm, TInputControlManager *AInputControlManager,
        TComboBoxEdit *AComboBox, std::unique_ptr<TInputControlData> AControlData);

    /// The selected kind; psaFullName when none is selected or input is pending.
    TPersonSalutation GetPersonSalutationType();
    void SetPersonSalutationType(TPersonSalutation AValue, bool ATriggerEvents);
    /// The wording of the items; set before the view is built.
    void SetPersonSalutationKind(TPersonSalutationKind AValue);
};

} // namespace bcv
