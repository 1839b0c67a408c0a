/*
 * Fills the combo boxes of a person's prefix, suffix, language and salutation. The first three
 * share one data class that is given a fill function and a sort flag; they accept typed text. The
 * salutation list is a pick list with its own data class, because its wording depends on a kind
 * that must be set before the items are added. All four views are created through the same linking
 * template.
 */
#include "gui/orglinks/ClassVDC_Person.h"

namespace bcv {

namespace {

// This and the next two functions give the helpers the plain signature that TFiller expects, so
// that the shared data class can store any of them as a pointer.
void FillPrefixes(TStringObjectList &AStrings)
{
    TPersonPrefixHelper::FillStrings(AStrings);
}

void FillSuffixes(TStringObjectList &AStrings)
{
    TPersonSuffixHelper::FillStrings(AStrings);
}

void FillLanguages(TStringObjectList &AStrings)
{
    TPersonLanguageHelper::FillStrings(AStrings);
}

// V is the view type and D its data type, which needs a constructor without arguments. The manager
// takes ownership of the view, the view of the data; the returned pointer only refers to the view.
template<class V, class D>
V *LinkPersonView(QWidget *AForm, TInputControlManager *AInputControlManager, TComboBoxEdit *AComboBox)
{
    return AInputControlManager->Add(
        std::make_unique<V>(AForm, AInputControlManager, AComboBox, std::make_unique<D>()));
}

} // namespace

TInputControlData_PersonList::TInputControlData_PersonList(TControlTarget AControlTarget, TFiller AFill, bool ASorted)
    : TInputControlData(AControlTarget), FFill(AFill)
{
    FSortItemList = ASorted;
}

void TInputControlData_PersonList::AddListItems()
{
    TStringObjectList items;
    // The pointer is called without a check, so a derived class must pass a real function.
    FFill(items);
    for (const auto &[text, ordinal] : items)
        AddListItem(text, ordinal);
}

TInputControlData_PersonPrefix::TInputControlData_PersonPrefix()
    : TInputControlData_PersonList(ctEditControl, &FillPrefixes, true)
{ }

TComboBoxView_PersonPrefix *TInputControlData_PersonPrefix::Link(
    QWidget *AForm, TInputControlManager *AInputControlManager, TComboBoxEdit *AComboBox)
{
    return LinkPersonView<TComboBoxView_PersonPrefix, TInputControlData_PersonPrefix>(
        AForm, AInputControlManager, AComboBox);
}

TInputControlData_PersonSuffix::TInputControlData_PersonSuffix()
    : TInputControlData_PersonList(ctEditControl, &FillSuffixes, true)
{ }

TComboBoxView_PersonSuffix *TInputControlData_PersonSuffix::Link(
    QWidget *AForm, TInputControlManager *AInputControlManager, TComboBoxEdit *AComboBox)
{
    return LinkPersonView<TComboBoxView_PersonSuffix, TInputControlData_PersonSuffix>(
        AForm, AInputControlManager, AComboBox);
}

// Passes false for sorting, unlike the prefix and suffix lists, so the languages keep the order in
// which the helper fills them.
TInputControlData_PersonLanguage::TInputControlData_PersonLanguage()
    : TInputControlData_PersonList(ctEditControl, &FillLanguages, false)
{ }

TComboBoxView_PersonLanguage *TInputControlData_PersonLanguage::Link(
    QWidget *AForm, TInputControlManager *AInputControlManager, TComboBoxEdit *AComboBox)
{
    return LinkPersonView<TComboBoxView_PersonLanguage, TInputControlData_PersonLanguage>(
        AForm, AInputControlManager, AComboBox);
}

TInputControlData_PersonSalutationType::TInputControlData_PersonSalutationType() : TInputControlData(ctSelectControl)
{
    FSortItemList = false;
    // Makes -1 the id for "nothing selected", so no salutation may use -1 as its ordinal.
    SetUnselectedID(-1);
}

TComboBoxView_PersonSalutationType *TInputControlData_PersonSalutationType::Link(
    QWidget *AForm, TInputControlManager *AInputControlManager, TComboBoxEdit *AComboBox)
{
    return LinkPersonView<TComboBoxView_PersonSalutationType, TInputControlData_PersonSalutationType>(
        AForm, AInputControlManager, AComboBox);
}

void TInputControlData_PersonSalutationType::AddListItems()
{
    TStringObjectList items;
    // The kind is read at this moment; changing it afterwards does not reword items already added.
    TPersonSalutationHelper::FillStrings(items, FPersonSalutationKind);
    for (const auto &[text, ordinal] : items)
        AddListItem(text, ordinal);
}

TComboBoxView_PersonSalutationType::TComboBoxView_PersonSalutationType(QWidget *AForm,
    TInputControlManager *AInputControlManager, TComboBoxEdit *AComboBox,
    std::unique_ptr<TInputControlData> AControlData)
    : TComboBoxView(AForm, AInputControlManager, AComboBox, std::move(AControlData))
{
    // Together with the next line this keeps the box from standing empty: no selection is
    // disallowed, and the default is noted as the id to select once there are items.
    SetAllowUnselectedID(false);
    ControlData()->SetToBeSelectedID(TPersonSalutationHelper::GetDefault());
}

TPersonSalutation TComboBoxView_PersonSalutationType::GetPersonSalutationType()
{
    // Falls back to the same default that the constructor preselects, so callers get a usable
    // value even before the list is ready.
    if (IsInputPending() || !HasID())
        return TPersonSalutationHelper::GetDefault();
    return TPersonSalutationHelper::FromInt(GetID());
}

void TComboBoxView_PersonSalutationType::SetPersonSalutationType(TPersonSalutation AValue, bool ATriggerEvents)
{
    // The enumeration value serves directly as the id, matching the ordinals given to the items in
    // AddListItems.
    SetID(AValue, ATriggerEvents);
}

void TComboBoxView_PersonSalutationType::SetPersonSalutationKind(TPersonSalutationKind AValue)
{
    // The unchecked cast relies on the view having been given salutation data, as Link does; the
    // constructor itself would accept other list data.
    static_cast<TInputControlData_PersonSalutationType *>(ControlData())->SetPersonSalutationKind(AValue);
}

} // namespace bcv
