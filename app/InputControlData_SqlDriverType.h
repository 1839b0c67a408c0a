// The database driver combo box of the connection settings: SQL Server (code 0) or MySQL (code 1).
#pragma once

#include "gui/InputControlManager.h"
#include "gui/inputs/ComboBoxView.h"

namespace bcv {

/// The two driver codes tagged with their code; MySQL is chosen by default, -1 means none.
class TInputControlData_SqlDriverType : public TInputControlData
{
public:
    explicit TInputControlData_SqlDriverType(
        TControlTarget AControlTarget = ctSelectControl, const QString &ASelectText = QString());
    void AddListItems() override;
    QString GetDefaultAllItemsText() const override;

    /// Creates the combo box's view on a new data object and adds it to the manager (which owns it).
    static TComboBoxView *Link(QWidget *AForm, TInputControlManager *AInputControlManager, TComboBoxEdit *AComboBox,
        const QString &ASelectText);
};

/// The combo box view of the driver list; no behaviour of its own.
class TComboBoxView_SqlDriverType : public TComboBoxView
{
public:
    using TComboBoxView::TComboBoxView;
};

} // namespace bcv
