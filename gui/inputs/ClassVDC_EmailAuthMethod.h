// Combo boxes that pick a mail account's authentication method; and the caption-list data both mail
// account combo boxes share.
#pragma once

#include "gui/inputs/ComboBoxView.h"
#include "sql/session/EmailEngineServices.h"

namespace bcv {

/// A fixed list: one caption per ordinal, in ordinal order (never sorted), the ordinal as the item's ID.
/// No selection reads as -1; a new control starts on its pre-selected ordinal.
class TInputControlData_CaptionList : public TInputControlData
{
public:
    TInputControlData_CaptionList(TControlTarget AControlTarget, const QString &ASelectText,
        QList<QString> (*ACaptions)(), qint64 APreSelectedID, const QString &ADefaultAllItemsText);
    void AddListItems() override;
    QString GetDefaultAllItemsText() const override { return FDefaultAllItemsText; }

private:
    QList<QString> (*FCaptions)();
    QString FDefaultAllItemsText;
};

class TComboBoxView_EmailAuthMethod;

/// The five authentication methods; "Normal password" pre-selected.
class TInputControlData_EmailAuthMethod : public TInputControlData_CaptionList
{
public:
    explicit TInputControlData_EmailAuthMethod(
        TControlTarget AControlTarget = ctSelectControl, const QString &ASelectText = QString());
    /// A select-target view over the combo box, added to (and owned by) the manager.
    static TComboBoxView_EmailAuthMethod *Link(QWidget *AForm, TInputControlManager *AInputControlManager,
        TComboBoxEdit *AComboBox, const QString &ASelectText);
};

class TComboBoxView_EmailAuthMethod : public TComboBoxView
{
public:
    using TComboBoxView::TComboBoxView;
};

} // namespace bcv
