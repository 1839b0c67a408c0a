/*
 * Fills the problem category combo from the cached categories: Link builds data and view,
 * AddListItems lists the live ones, and AddMissingListItem adds a single category, deleted or not,
 * that the list lacks.
 */
#include "screens/workflow/ClassVDC_ProblemCategory.h"

#include "gui/ValueDescriptorCaches.h"
#include "records/problems/ClassDBC_ProblemCategories.h"

namespace bcv {

TComboBoxView_ProblemCategory *TInputControlData_ProblemCategory::Link(QWidget *AForm,
    TInputControlManager *AInputControlManager, TComboBoxEdit *AComboBox, const QString &ASelectText,
    TControlTarget AControlTarget)
{
    return AInputControlManager->Add(std::make_unique<TComboBoxView_ProblemCategory>(AForm, AInputControlManager,
        AComboBox, std::make_unique<TInputControlData_ProblemCategory>(AControlTarget, ASelectText)));
}

void TInputControlData_ProblemCategory::AddListItems()
{
    TDBC_ProblemCategories *categories = ValueDescriptorCache<TDBC_ProblemCategories>();
    if (!categories)
        return;
    // The record's identity becomes the item ID, the same key AddMissingListItem looks up.
    categories->Iterate(true, [this](TDBC_ProblemCategoryRecord *ARecord, bool &) {
        if (!ARecord->GetDeletedValue())
            AddListItem(ARecord->GetProblemCategoryName(), ARecord->GetIdentityValue());
    });
}

int TInputControlData_ProblemCategory::AddMissingListItem(qint64 AID)
{
    if (AID == 0)
        return -1;
    TDBC_ProblemCategories *categories = ValueDescriptorCache<TDBC_ProblemCategories>();
    if (!categories)
        return -1;
    QString text;
    {
        // The record handle lives only to the closing brace, so the text is taken out and the
        // handle released before the list changes.
        IDBC_CacheRecord<TDBC_ProblemCategoryRecord> category = categories->GetRecordIntf(AID);
        if (!category)
            return -1;
        text = category->GetProblemCategoryDescription(false, true);
    }
    return AddListItem(text, AID);
}

} // namespace bcv
