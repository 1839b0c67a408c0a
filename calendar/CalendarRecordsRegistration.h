// Start-up registration of the calendar controllers and of the providers' account classes.
#pragma once

namespace bcv {

/// Registers TDBC_CalendarAccounts, TDBC_Calendars and TDBC_CalendarEvents with the controller factory
/// and the CalDAV account as the account class of its type. Call once at start-up, before any factory
/// exists.
void RegisterCalendarRecords();

} // namespace bcv
