/*
 * Converts weekend transfer directions to and from integers and texts; the integer conversions
 * keep only forward and backward and turn other values into none.
 */
#include "records/workflow/ClassWeekendTransferDirection.h"

namespace bcv {

namespace {
constexpr TEnumerationTexts<3> kDirectionTexts {0, {"", "Monday", "Friday"}};
}

qint32 WeekendTransferDirectionToInt(TWeekendTransferDirection AValue)
{
    return AValue == tddForward || AValue == tddBackward ? AValue : 0;
}

TWeekendTransferDirection IntToWeekendTransferDirection(qint64 AValue)
{
    return AValue == tddForward || AValue == tddBackward ? TWeekendTransferDirection(AValue) : tddNone;
}

QString WeekendTransferDirectionToStr(TWeekendTransferDirection AValue)
{
    return kDirectionTexts.Text(AValue);
}

QString WeekendTransferDirectionIntToStr(qint64 AValue)
{
    // The code is reduced to a known direction first, so 7 becomes tddNone and gives the empty
    // text.
    return WeekendTransferDirectionToStr(IntToWeekendTransferDirection(AValue));
}

void FillWeekendTransferDirectionStrings(TStringObjectList &AStrings)
{
    // AppendRange adds to what the list holds, so old entries must go first.
    AStrings.clear();
    kDirectionTexts.AppendRange(AStrings, tddForward, tddBackward);
}

} // namespace bcv
