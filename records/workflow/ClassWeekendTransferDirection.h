// Where a deadline that falls on Saturday or Sunday is moved: nowhere, to the Monday or to the Friday.
#pragma once

#include "datacache/StatusEnumeration.h"

namespace bcv {

enum TWeekendTransferDirection : quint8 {
    tddNone = 0,
    tddForward = 1,
    tddBackward = 2,
};

/// Pure; any thread; nothing raises: unknown values read as tddNone and have the empty text.
qint32 WeekendTransferDirectionToInt(TWeekendTransferDirection AValue);
TWeekendTransferDirection IntToWeekendTransferDirection(qint64 AValue);
/// "Monday", "Friday", empty for tddNone.
QString WeekendTransferDirectionToStr(TWeekendTransferDirection AValue);
QString WeekendTransferDirectionIntToStr(qint64 AValue);
/// Replaces the list by tddForward and tddBackward with their codes (tddNone is not offered).
void FillWeekendTransferDirectionStrings(TStringObjectList &AStrings);

} // namespace bcv
