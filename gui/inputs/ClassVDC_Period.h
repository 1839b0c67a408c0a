// Value descriptors of the parts of a recurring schedule: the week of a month, the month and the
// quarter of a year, each a combo box whose items carry the period's ordinal.
#pragma once

#include "datacache/ClassPeriodMonth.h"
#include "datacache/ClassPeriodQuarter.h"
#include "datacache/ClassPeriodWeek.h"
#include "gui/inputs/ComboBoxView.h"

namespace bcv {

/// The periods of one enumeration in their order, the None entry (an empty text, ordinal 0) first
/// when asked, and the period named by the to-be-ignored name left out. Owned by its view.
class TInputControlData_Period : public TInputControlData
{
public:
    /// Fills the list with the period texts, leaving out the period of the given name.
    using TFiller = void (*)(TStringObjectList &AStrings, bool AIncludeNone, const QString &AExcludedName);

    TInputControlData_Period(TFiller AFiller, bool AIsAddEmptyLine);
    void AddListItems() override;

private:
    TFiller FFiller;
    bool FIsAddEmptyLine;
};

class TComboBoxView_PeriodWeek : public TComboBoxView
{
public:
    using TComboBoxView::TComboBoxView;
};
class TComboBoxView_PeriodMonth : public TComboBoxView
{
public:
    using TComboBoxView::TComboBoxView;
};
class TComboBoxView_PeriodQuarter : public TComboBoxView
{
public:
    using TComboBoxView::TComboBoxView;
};

/// "1st Week" .. "5th Week".
struct TInputControlData_PeriodWeek {
    static TComboBoxView_PeriodWeek *Link(
        QWidget *AForm, TInputControlManager *AInputControlManager, TComboBoxEdit *AComboBox, bool AIsAddEmptyLine);
};
/// "01 - Jan" .. "12 - Dec".
struct TInputControlData_PeriodMonth {
    static TComboBoxView_PeriodMonth *Link(
        QWidget *AForm, TInputControlManager *AInputControlManager, TComboBoxEdit *AComboBox, bool AIsAddEmptyLine);
};
/// "1st Quarter" .. "4th Quarter".
struct TInputControlData_PeriodQuarter {
    static TComboBoxView_PeriodQuarter *Link(
        QWidget *AForm, TInputControlManager *AInputControlManager, TComboBoxEdit *AComboBox, bool AIsAddEmptyLine);
};

} // namespace bcv
