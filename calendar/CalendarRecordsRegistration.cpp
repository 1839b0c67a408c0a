/*
 * Makes the calendar controllers known to the controller factory and ties each of three account
 * types to a function that creates its account.
 */
#include "calendar/CalendarRecordsRegistration.h"

#include "calendar/ClassCalDavCalendarAccount.h"
#include "calendar/ClassDBC_CalendarAccounts.h"
#include "calendar/ClassDBC_CalendarEvents.h"
#include "calendar/ClassDBC_Calendars.h"
#include "calendar/ClassGoogleCalendarAccount.h"
#include "calendar/ClassOffice365CalendarAccount.h"
#include "datacache/DBC_Factory.h"

namespace bcv {

void RegisterCalendarRecords()
{
    TDBC_Factory::RegisterClass<TDBC_CalendarAccounts>();
    TDBC_Factory::RegisterClass<TDBC_Calendars>();
    TDBC_Factory::RegisterClass<TDBC_CalendarEvents>();
    // Nothing is created here: the lambda builds a new account on each call and hands its
    // ownership to the caller.
    RegisterCalendarAccountClass(
        TCalendarAccountType::catCalDAV, [] { return std::make_unique<TCalDavCalendarAccount>(); });
    RegisterCalendarAccountClass(
        TCalendarAccountType::catGoogle, [] { return std::make_unique<TGoogleCalendarAccount>(); });
    RegisterCalendarAccountClass(
        TCalendarAccountType::catOffice365, [] { return std::make_unique<TOffice365CalendarAccount>(); });
}

} // namespace bcv
