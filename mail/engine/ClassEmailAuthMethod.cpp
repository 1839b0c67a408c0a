#include "mail/engine/ClassEmailAuthMethod.h"

namespace bcv {

TEmailAuthMethod IntToEmailAuthMethod(qint32 AValue)
{
    return AValue >= 0 && AValue <= 4 ? TEmailAuthMethod(AValue) : TEmailAuthMethod::amNormalPassword;
}

qint32 EmailAuthMethodToInt(TEmailAuthMethod AValue)
{
    return qint32(AValue);
}

QList<QString> EmailAuthMethodCaptions()
{
    return {QStringLiteral("Normal password"), QStringLiteral("Encrypted password"),
        QStringLiteral("Kerberos / GSSAPI"), QStringLiteral("NTLM"), QStringLiteral("TLS Certificate")};
}

} // namespace bcv
