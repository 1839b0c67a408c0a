#include "mail/engine/ClassEmailConnSecurity.h"

namespace bcv {

QList<QString> EmailConnSecurityCaptions()
{
    return {QStringLiteral("None"), QStringLiteral("Default"), QStringLiteral("SSL / implicit TLS"),
        QStringLiteral("SSL / explicit TLS")};
}

} // namespace bcv
