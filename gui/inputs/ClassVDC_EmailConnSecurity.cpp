/*
 * Feeds the shared caption list with the connection security captions and links it to a combo box
 * on a form.
 */
#include "gui/inputs/ClassVDC_EmailConnSecurity.h"

namespace bcv {

TInputControlData_EmailConnSecurity::TInputControlData_EmailConnSecurity(
    TControlTarget AControlTarget, const QString &ASelectText)
    : TInputControlData_CaptionList(AControlTarget, ASelectText, &EmailConnSecurityCaptions, csSSL_ITLS,
        QStringLiteral("-- All Email Connection Security Types --"))
{ }

TComboBoxView_EmailConnSecurity *TInputControlData_EmailConnSecurity::Link(
    QWidget *AForm, TInputControlManager *AInputControlManager, TComboBoxEdit *AComboBox, const QString &ASelectText)
{
    // The view takes over the data object and the manager takes over the view, so callers must not
    // delete the returned pointer.
    return AInputControlManager->Add(std::make_unique<TComboBoxView_EmailConnSecurity>(AForm, AInputControlManager,
        AComboBox, std::make_unique<TInputControlData_EmailConnSecurity>(ctSelectControl, ASelectText)));
}

} // namespace bcv
