/*
 * Three stateless helpers that work on their arguments and locals alone, so they may be called in
 * any order.
 */
#include "records/workflow/WorkflowNames.h"

#include "foundation/containers/StdRecordDictionary.h"
#include "foundation/containers/StdTagSetRoutines.h"

#include <QCollator>
#include <algorithm>

namespace bcv {

QString TemplateNameKey(const QString &AName)
{
    return Trim(AsciiUpperCase(AName));
}

bool IsCustomerInTagSet(const QString &ATagSet, qint64 ACustomerID)
{
    const QString tagSet = Trim(ATagSet);
    // A blank set means no restriction, so the customer passes without the parser running.
    if (tagSet.isEmpty())
        return true;
    TStdUniqueIdList customers(16, true);
    ParseTagSetToIdList(tagSet, customers);
    return customers.GetIndexByKey(ACustomerID, false) >= 0;
}

void SortPickList(TStringObjectList &AItems)
{
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Stable, so items differing only in case keep their given order.
    std::stable_sort(AItems.begin(), AItems.end(), [&collator](const auto &AItem1, const auto &AItem2) {
        return collator.compare(AItem1.first, AItem2.first) < 0;
    });
}

} // namespace bcv
