/*
 * Turns the authentication-method captions into pick-list entries whose value is the caption's
 * index, so the first caption gets 0.
 */
#include "mail/engine/ClassEmailAuthMethod.h"

namespace bcv {

void FillEmailAuthMethodList(TStringObjectList &AList)
{
    AList.clear();
    const QList<QString> captions = EmailAuthMethodCaptions();
    for (qsizetype i = 0; i < captions.size(); ++i)
        AList.append({captions[i], qint64(i)});
}

} // namespace bcv
