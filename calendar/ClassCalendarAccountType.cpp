/*
 * Turns account kinds into their texts and stored numbers back into kinds, with catUnknown as the
 * answer to a number that has no kind, so a bad database value yields an empty text.
 */
#include "calendar/ClassCalendarAccountType.h"

namespace bcv {

QString TCalendarAccountTypeHelper::AsString(TCalendarAccountType AType)
{
    switch (AType) {
    case TCalendarAccountType::catGoogle:
        return QStringLiteral("Google");
    case TCalendarAccountType::catCalDAV:
        return QStringLiteral("CalDAV");
    case TCalendarAccountType::catOffice365:
        return QStringLiteral("Office 365");
    case TCalendarAccountType::catUnknown:
        break;
    }
    return QString();
}

TCalendarAccountType TCalendarAccountTypeHelper::FromInt(int AValue)
{
    return AValue >= 0 && AValue <= 3 ? static_cast<TCalendarAccountType>(AValue) : TCalendarAccountType::catUnknown;
}

} // namespace bcv
