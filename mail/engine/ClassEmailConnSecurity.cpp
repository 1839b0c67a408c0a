/*
 * Rebuilds a connection-security pick list from the captions, giving each entry its caption's
 * index as a qint64 value.
 */
#include "mail/engine/ClassEmailConnSecurity.h"

namespace bcv {

void FillEmailConnSecurityList(TStringObjectList &AList)
{
    AList.clear();
    const QList<QString> captions = EmailConnSecurityCaptions();
    for (qsizetype i = 0; i < captions.size(); ++i)
        AList.append({captions[i], qint64(i)});
}

} // namespace bcv
