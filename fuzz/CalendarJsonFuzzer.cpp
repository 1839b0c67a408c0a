// Feeds arbitrary text to the JSON event readers of the Google and Office 365 accounts and to the
// Office 365 recurrence reader: they may raise their errors, never crash, hang or read out of bounds.
#include "calendar/ClassCalendarAccount.h"
#include "calendar/ClassGoogleCalendarAccount.h"
#include "calendar/ClassOffice365CalendarAccount.h"
#include "calendar/ClassOffice365Recurrence.h"
#include "foundation/core/Exception.h"

#include <QJsonDocument>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QJsonObject object = QJsonDocument::fromJson(bytes).object();
    bcv::TCalendarEvent event(nullptr);
    try {
        bcv::ReadGoogleEvent(object, event);
    } catch (const bcv::Exception &) { }
    try {
        bcv::ReadOffice365Event(object, event);
    } catch (const bcv::Exception &) { }
    bcv::TSchedulerEvent scheduler;
    scheduler.Start = 44000.375;
    try {
        bcv::TOffice365Recurrence::ToSchedulerEventFromJsonString(QString::fromUtf8(bytes), scheduler);
        bcv::TOffice365Recurrence::FromSchedulerEventAsJsonString(scheduler);
    } catch (const bcv::Exception &) { }
    bcv::StoredNamesFromGraph(bcv::GraphNamesFromStored(object));
    return 0;
}
