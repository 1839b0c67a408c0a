// The value lists of address combo boxes: the countries ("USA" first, the others alphabetical) and the
// two-letter codes of the US states, DC and the territories; the text may also be typed.
#pragma once

#include "gui/inputs/TextComboBoxView.h"

namespace bcv {

/// The fixed tables, in list order.
const QStringList &AddressCountryNames();
const QStringList &AddressStateCodes();

class TComboBoxView_AddressCountry : public TTextComboBoxView
{
public:
    using TTextComboBoxView::TTextComboBoxView;
};

class TComboBoxView_AddressState : public TTextComboBoxView
{
public:
    using TTextComboBoxView::TTextComboBoxView;
};

/// A fixed, unsorted list of texts (no ids) with its all-items text. Owned by its view.
class TInputControlData_AddressList : public TInputControlData
{
public:
    TInputControlData_AddressList(TControlTarget AControlTarget, const QString &ASelectText,
        const QStringList &(*ATexts)(), const QString &ADefaultAllItemsText);
    void AddListItems() override;
    QString GetDefaultAllItemsText() const override { return FDefaultAllItemsText; }

private:
    const QStringList &(*FTexts)();
    QString FDefaultAllItemsText;
};

/// The country names; "-- All Countries --" for all.
class TInputControlData_AddressCountry : public TInputControlData_AddressList
{
public:
    explicit TInputControlData_AddressCountry(
        TControlTarget AControlTarget = ctEditControl, const QString &ASelectText = QString());
    /// A view over the combo box with new data, added to (and owned by) the manager.
    static TComboBoxView_AddressCountry *Link(QWidget *AForm, TInputControlManager *AInputControlManager,
        const QString &ASelectText, TControlTarget AControlTarget, TComboBoxEdit *AComboBox);
};

/// The state codes; no all-items text.
class TInputControlData_AddressState : public TInputControlData_AddressList
{
public:
    explicit TInputControlData_AddressState(
        TControlTarget AControlTarget = ctEditControl, const QString &ASelectText = QString());
    static TComboBoxView_AddressState *Link(QWidget *AForm, TInputControlManager *AInputControlManager,
        const QString &ASelectText, TControlTarget AControlTarget, TComboBoxEdit *AComboBox);
};

} // namespace bcv
