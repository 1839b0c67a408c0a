/*
 * Fills combo boxes with weeks, months or quarters through one shared data class. Each Link
 * supplies a filler for its kind of period, and the data calls it when the list is built, passing
 * on whether an empty entry is wanted and which name to leave out. The filler's texts and values
 * then go into the item list in the order they came.
 */
#include "gui/inputs/ClassVDC_Period.h"

namespace bcv {

namespace {

// The data object is a plain TInputControlData_Period for every view type, so the filler alone
// decides which periods are listed.
template<class TView>
TView *LinkPeriod(QWidget *AForm, TInputControlManager *AManager, TComboBoxEdit *AComboBox,
    TInputControlData_Period::TFiller AFiller, bool AIsAddEmptyLine)
{
    return AManager->Add(std::make_unique<TView>(
        AForm, AManager, AComboBox, std::make_unique<TInputControlData_Period>(AFiller, AIsAddEmptyLine)));
}

} // namespace

TInputControlData_Period::TInputControlData_Period(TFiller AFiller, bool AIsAddEmptyLine)
    : TInputControlData(ctSelectControl), FFiller(AFiller), FIsAddEmptyLine(AIsAddEmptyLine)
{
    // The periods keep their calendar order.
    FSortItemList = false;
}

void TInputControlData_Period::AddListItems()
{
    TStringObjectList strings;
    // The name to leave out is asked for at each build, not stored at construction.
    FFiller(strings, FIsAddEmptyLine, ToBeIgnoredName());
    // Added directly: the empty None entry is an item of its own.
    for (const auto &[text, value] : strings)
        FItemList.Add(text, value);
}

TComboBoxView_PeriodWeek *TInputControlData_PeriodWeek::Link(
    QWidget *AForm, TInputControlManager *AInputControlManager, TComboBoxEdit *AComboBox, bool AIsAddEmptyLine)
{
    return LinkPeriod<TComboBoxView_PeriodWeek>(
        AForm, AInputControlManager, AComboBox,
        [](TStringObjectList &AStrings, bool AIncludeNone, const QString &AExcluded) {
            // The excluded name arrives as text and is turned into a week here, which lets all
            // three kinds share one filler signature.
            TPeriodWeekHelper::FillStrings(AStrings, AIncludeNone, TPeriodWeekHelper::FromString(AExcluded));
        },
        AIsAddEmptyLine);
}

TComboBoxView_PeriodMonth *TInputControlData_PeriodMonth::Link(
    QWidget *AForm, TInputControlManager *AInputControlManager, TComboBoxEdit *AComboBox, bool AIsAddEmptyLine)
{
    return LinkPeriod<TComboBoxView_PeriodMonth>(
        AForm, AInputControlManager, AComboBox,
        [](TStringObjectList &AStrings, bool AIncludeNone, const QString &AExcluded) {
            TPeriodMonthHelper::FillStrings(AStrings, AIncludeNone, TPeriodMonthHelper::FromString(AExcluded));
        },
        AIsAddEmptyLine);
}

TComboBoxView_PeriodQuarter *TInputControlData_PeriodQuarter::Link(
    QWidget *AForm, TInputControlManager *AInputControlManager, TComboBoxEdit *AComboBox, bool AIsAddEmptyLine)
{
    return LinkPeriod<TComboBoxView_PeriodQuarter>(
        AForm, AInputControlManager, AComboBox,
        [](TStringObjectList &AStrings, bool AIncludeNone, const QString &AExcluded) {
            // FromString also runs when there is no name to leave out, so its result for such text
            // decides what is excluded.
            TPeriodQuarterHelper::FillStrings(AStrings, AIncludeNone, TPeriodQuarterHelper::FromString(AExcluded));
        },
        AIsAddEmptyLine);
}

} // namespace bcv
