#include "mail/engine/ClassEmailAuthMethod.h"

namespace bcv {

QList<QString> EmailAuthMethodCaptions()
{
    return {QStringLiteral("Normal password"), QStringLiteral("Encrypted password"),
        QStringLiteral("Kerberos / GSSAPI"), QStringLiteral("NTLM"), QStringLiteral("TLS Certificate")};
}

void FillEmailAuthMethodList(TStringObjectList &AList)
{
    AList.clear();
    const QList<QString> captions = EmailAuthMethodCaptions();
    for (qsizetype i = 0; i < captions.size(); ++i)
        AList.append({captions[i], qint64(i)});
}

} // namespace bcv
