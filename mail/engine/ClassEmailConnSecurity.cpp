#include "mail/engine/ClassEmailConnSecurity.h"

namespace bcv {

TEmailConnSecurity IntToEmailConnSecurity(qint32 AValue)
{
    return AValue >= 0 && AValue <= 3 ? TEmailConnSecurity(AValue) : TEmailConnSecurity::csSSL_ITLS;
}

qint32 EmailConnSecurityToInt(TEmailConnSecurity AValue)
{
    return qint32(AValue);
}

QList<QString> EmailConnSecurityCaptions()
{
    return {QStringLiteral("None"), QStringLiteral("Default"), QStringLiteral("SSL / implicit TLS"),
        QStringLiteral("SSL / explicit TLS")};
}

} // namespace bcv
