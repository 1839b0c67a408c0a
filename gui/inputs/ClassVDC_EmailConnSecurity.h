// Combo boxes that pick how a mail account's connections are secured.
#pragma once

#include "gui/inputs/ClassVDC_EmailAuthMethod.h"

namespace bcv {

class TComboBoxView_EmailConnSecurity;

/// The four security kinds; "SSL / implicit TLS" pre-selected.
class TInputControlData_EmailConnSecurity : public TInputControlData_CaptionList
{
public:
    explicit TInputControlData_EmailConnSecurity(
        TControlTarget AControlTarget = ctSelectControl, const QString &ASelectText = QString());
    /// A select-target view over the combo box, added to (and owned by) the manager.
    static TComboBoxView_EmailConnSecurity *Link(QWidget *AForm, TInputControlManager *AInputControlManager,
        TComboBoxEdit *AComboBox, const QString &ASelectText);
};

class TComboBoxView_EmailConnSecurity : public TComboBoxView
{
public:
    using TComboBoxView::TComboBoxView;
};

} // namespace bcv
