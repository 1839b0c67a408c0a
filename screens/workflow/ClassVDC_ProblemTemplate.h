// The problem template combo box of edit windows, following the workstation's cached templates.
#pragma once

#include "gui/ValueDescriptorCaches.h"
#include "gui/inputs/ComboBoxView.h"
#include "records/problems/ClassDBC_ProblemTemplates.h"

namespace bcv {

class TComboBoxView_ProblemTemplate;

/// The live templates by description (capitalised, deleted state shown). A missing item (such as a
/// deleted template still referenced) is added from the cache. Owned by its view.
class TInputControlData_ProblemTemplate : public TCacheBoundData<TInputControlData, TDBC_ProblemTemplates>
{
public:
    using TCacheBoundData::TCacheBoundData;

    /// Creates the data and the view, adds the view to the manager (which owns it) and returns it.
    static TComboBoxView_ProblemTemplate *Link(QWidget *AForm, TInputControlManager *AInputControlManager,
        TComboBoxEdit *AComboBox, const QString &ASelectText, TControlTarget AControlTarget);

    QString GetDefaultAllItemsText() const override { return QStringLiteral("-- All Problem Templates --"); }
    QString GetRecordItemText(const TSQL_Fields *ARecord) override;
    /// -1 for 0 or an ID the cache does not hold.
    int AddMissingListItem(qint64 AID) override;
};

class TComboBoxView_ProblemTemplate : public TComboBoxView
{
public:
    using TComboBoxView::TComboBoxView;
};

} // namespace bcv
