/*
 * Adds the two tips in index order, so False must stay ahead of True.
 */
#include "gui/columns/ClassYesOnlyStatus.h"

namespace bcv {

TdmYesOnlyStatus::TdmYesOnlyStatus()
{
    for (const QString &header : {QStringLiteral("False"), QStringLiteral("True")}) {
        TScreenTip tip;
        tip.Header.Text = header;
        strRepository.Add(tip);
    }
}

} // namespace bcv
