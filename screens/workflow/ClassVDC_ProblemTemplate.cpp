/*
 * Supplies the problem template combo with the text of each record and adds single templates, such
 * as deleted ones, that its list lacks.
 */
#include "screens/workflow/ClassVDC_ProblemTemplate.h"

namespace bcv {

TComboBoxView_ProblemTemplate *TInputControlData_ProblemTemplate::Link(QWidget *AForm,
    TInputControlManager *AInputControlManager, TComboBoxEdit *AComboBox, const QString &ASelectText,
    TControlTarget AControlTarget)
{
    return AInputControlManager->Add(std::make_unique<TComboBoxView_ProblemTemplate>(AForm, AInputControlManager,
        AComboBox, std::make_unique<TInputControlData_ProblemTemplate>(AControlTarget, ASelectText)));
}

QString TInputControlData_ProblemTemplate::GetRecordItemText(const TSQL_Fields *ARecord)
{
    // When the cast yields null the item text is empty.
    const auto *problemTemplate = As<TDBC_ProblemTemplateRecord>(ARecord);
    return problemTemplate ? problemTemplate->GetProblemTemplateDescription(false, true) : QString();
}

int TInputControlData_ProblemTemplate::AddMissingListItem(qint64 AID)
{
    if (AID == 0)
        return -1;
    TDBC_ProblemTemplates *templates = ValueDescriptorCache<TDBC_ProblemTemplates>();
    if (!templates)
        return -1;
    QString text;
    {
        // Uses the same description call as GetRecordItemText, so an added item reads like the
        // others. The handle is released at the closing brace, before the list changes.
        IDBC_CacheRecord<TDBC_ProblemTemplateRecord> problemTemplate = templates->GetRecordIntf(AID);
        if (!problemTemplate)
            return -1;
        text = problemTemplate->GetProblemTemplateDescription(false, true);
    }
    return AddListItem(text, AID);
}

} // namespace bcv
