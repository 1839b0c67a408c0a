/*
 * Converts currencies between stored integer, enum and text. Both numeric directions share one
 * range check that raises, while the text lookup answers a bad value with a word.
 */
#include "records/billing/ClassGlCurrencyType.h"

#include "foundation/core/Exception.h"

namespace bcv {

namespace {

// Indexed by the enum value, so the order must follow TGlCurrencyType.
const char *const kCurrencyTexts[] = {"ALL", "USD", "GBP", "EUR", "CAD"};

qint64 Checked(qint64 AValue)
{
    // Tested before the cast to eight bits, where 257 would wrap to 1.
    if (AValue < ctALL || AValue > ctCAD)
        throw Exception(QStringLiteral("Invalid currency type entity value: %1").arg(AValue));
    return AValue;
}

} // namespace

TGlCurrencyType IntToGlCurrencyType(qint64 AValue)
{
    return TGlCurrencyType(Checked(AValue));
}

int GlCurrencyTypeToInt(TGlCurrencyType AValue)
{
    return int(Checked(AValue));
}

QString GlCurrencyTypeToStr(TGlCurrencyType AValue)
{
    return AValue >= ctALL && AValue <= ctCAD ? QString::fromLatin1(kCurrencyTexts[AValue]) : QStringLiteral("Unknown");
}

void FillGlCurrencyTypeStrings(TStringObjectList &AList)
{
    AList.clear();
    for (int value = ctUSD; value <= ctCAD; ++value)
        AList.append({QString::fromLatin1(kCurrencyTexts[value]), value});
}

} // namespace bcv
