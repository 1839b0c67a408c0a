/*
 * Converts the mail enumerations to and from stored numbers, supplies their captions and
 * form-URL-encodes text. The functions share no state; each result depends on the argument alone.
 */
#include "sql/session/EmailEngineServices.h"

namespace bcv {

TEmailConnSecurity IntToEmailConnSecurity(qint64 AValue)
{
    // The range is tested on the 64-bit value before the cast, because the enumeration is eight
    // bits wide: 256 would otherwise wrap to csNone.
    return AValue >= csNone && AValue <= csSSL_ETLS ? TEmailConnSecurity(AValue) : csSSL_ITLS;
}

int EmailConnSecurityToInt(TEmailConnSecurity AValue)
{
    return AValue;
}

QList<QString> EmailConnSecurityCaptions()
{
    // The position of a caption is its enumerator's ordinal, so a new enumerator needs its caption
    // here and a wider range in IntToEmailConnSecurity.
    return {QStringLiteral("None"), QStringLiteral("Default"), QStringLiteral("SSL / implicit TLS"),
        QStringLiteral("SSL / explicit TLS")};
}

TEmailAuthMethod IntToEmailAuthMethod(qint64 AValue)
{
    return AValue >= amNormalPassword && AValue <= amTLSCertificate ? TEmailAuthMethod(AValue) : amNormalPassword;
}

int EmailAuthMethodToInt(TEmailAuthMethod AValue)
{
    return AValue;
}

QList<QString> EmailAuthMethodCaptions()
{
    return {QStringLiteral("Normal password"), QStringLiteral("Encrypted password"),
        QStringLiteral("Kerberos / GSSAPI"), QStringLiteral("NTLM"), QStringLiteral("TLS Certificate")};
}

QString UrlEncode(const QString &AText)
{
    static const char Hex[] = "0123456789ABCDEF";
    QString result;
    result.reserve(AText.size() * 3);
    for (QChar c : AText) {
        const char16_t u = c.unicode();
        const bool plain = (u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || u == '_'
            || u == '*' || u == '-' || u == '.';
        if (plain) {
            result.append(c);
        } else if (u == ' ') {
            result.append(QLatin1Char('+'));
        } else {
            // For example, ":" is 0x3A, so the high half picks "3", the low half "A", giving
            // "%3A".
            const quint8 low = quint8(u & 0xFF);
            result.append(QLatin1Char('%'));
            result.append(QLatin1Char(Hex[low >> 4]));
            result.append(QLatin1Char(Hex[low & 0x0F]));
        }
    }
    return result;
}

} // namespace bcv
