/*
 * Turns a mask of billing statuses into one text.
 */
#include "datacache/ClassGlBillingStatus.h"

#include <QStringList>

namespace bcv {

QString TGlBillingStatusHelper::MaskToString(qint64 AMask)
{
    QStringList texts;
    // A mask of 5 has bits 0 and 2 and gives "Billable, Billed"; 0 gives an empty text.
    for (qint64 status = GlBillingStatusTexts.First; status <= GlBillingStatusTexts.Last(); ++status)
        if (AMask & (Q_INT64_C(1) << status))
            texts.append(GlBillingStatusTexts.Text(status));
    return texts.join(QStringLiteral(", "));
}

} // namespace bcv
