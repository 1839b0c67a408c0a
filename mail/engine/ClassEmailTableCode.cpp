/*
 * Converts the table code to and from its ordinal and into a display word. Reading a number is
 * strict and raises outside 0 to 4, while the text lookup answers an empty string.
 */
#include "mail/engine/ClassEmailTableCode.h"

#include "foundation/core/Exception.h"

namespace bcv {

TEmailTableCode IntToEmailTableCode(qint32 AValue)
{
    if (AValue < 0 || AValue > 4)
        throw Exception(QStringLiteral("Invalid email table code value: ") + QString::number(AValue));
    return TEmailTableCode(AValue);
}

qint32 EmailTableCodeToInt(TEmailTableCode ACode)
{
    return qint32(ACode);
}

QString EmailTableCodeToText(TEmailTableCode ACode, bool ACapitalize)
{
    static const char *const texts[] = {"new", "synced", "outgoing", "unsent", "document"};
    const qint32 value = qint32(ACode);
    if (value < 0 || value > 4)
        return {};
    // The array follows the ordinals: etcOutgoing is 2 and gives "outgoing", or "Outgoing" when
    // capitalised.
    QString text = QString::fromLatin1(texts[value]);
    if (ACapitalize)
        text[0] = text.at(0).toUpper();
    return text;
}

} // namespace bcv
