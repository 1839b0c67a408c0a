// The problem category combo box of the problem template editor.
#pragma once

#include "gui/InputControlManager.h"
#include "gui/inputs/ComboBoxView.h"

namespace bcv {

class TComboBoxView_ProblemCategory;

/// The categories not marked deleted, by name, read from the workstation's cache when the control
/// builds. A missing item (such as the deleted category of a template) is added with the category's
/// description (capitalised, deleted state shown). Owned by its view.
class TInputControlData_ProblemCategory : public TInputControlData
{
public:
    using TInputControlData::TInputControlData;

    /// Creates the data and the view, adds the view to the manager (which owns it) and returns it.
    static TComboBoxView_ProblemCategory *Link(QWidget *AForm, TInputControlManager *AInputControlManager,
        TComboBoxEdit *AComboBox, const QString &ASelectText, TControlTarget AControlTarget);

    QString GetDefaultAllItemsText() const override { return QStringLiteral("-- All Problem Categories --"); }
    void AddListItems() override;
    /// -1 for 0 or an ID the cache does not hold.
    int AddMissingListItem(qint64 AID) override;
};

class TComboBoxView_ProblemCategory : public TComboBoxView
{
public:
    using TComboBoxView::TComboBoxView;
};

} // namespace bcv
