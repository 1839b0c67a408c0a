#include "mail/engine/ClassEmailAuthMethod.h"

namespace bcv {

QList<QString> EmailAuthMethodCaptions()
{
    return {QStringLiteral("Normal password"), QStringLiteral("Encrypted password"),
        QStringLiteral("Kerberos / GSSAPI"), QStringLiteral("NTLM"), QStringLiteral("TLS Certificate")};
}

} // namespace bcv
