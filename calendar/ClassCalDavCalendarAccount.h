// Calendar accounts at CalDAV servers: discovery of the principal, the calendar home and the calendars,
// reading a calendar's events, and writing events as iCalendar resources.
#pragma once

#include "calendar/ClassCalendarAccount.h"
#include "calendar/ClassICalCalendar.h"

#include <QSet>
#include <QString>
#include <memory>
#include <vector>

namespace bcv {

/// The WebDAV methods and features a server announced (OPTIONS); recorded only.
struct TCalDavOptions {
    QSet<QString> WebDavMethods;
    QSet<QString> WebDavSupports;
    void Clear()
    {
        WebDavMethods.clear();
        WebDavSupports.clear();
    }
    /// Reads the "DAV:" and "Allow:" lines of an OPTIONS answer.
    void Read(const QStringList &AHeaderLines);
};

/// What discovery found.
struct TCalDavInfo {
    QString DisplayText;
    QString PrincipalUrl;
    QString InboxUrl;
    QString OutboxUrl;
    QString HomeUrl;
    TCalDavOptions PrincipalOptions;
    TCalDavOptions InboxOptions;
    TCalDavOptions OutboxOptions;
    TCalDavOptions HomeOptions;
    bool HasInbox = false;
    bool HasOutBox = false;
    void Clear() { *this = TCalDavInfo(); }
};

class TCalDavCalendar;

/// One CalDAV account. Not thread-safe: one thread uses an account and its calendars.
class TCalDavCalendarAccount : public TCalendarAccount
{
public:
    TCalDavCalendarAccount();

    QString CalDavUrl;
    const TCalDavInfo &CalDavInfo() const { return FCalDavInfo; }

    /// Deciphers the stored user name and password and sets the Basic authentication; sends nothing.
    TCalDavCalendarAccount &Init(
        const QString &ACalDavUrl, const QString &AEncryptedUserName, const QString &AEncryptedPassword);
    void InitCredentials(const TCalendarAccountCredentials &ACredentials) override;

    void Authenticate() override;
    void Connect() override;
    void Disconnect() override;
    void RequestCalendars() override;
    void RequestColors() override { }
    TCalendar *AddCalendar() override;
    bool SupportsSync() const override { return false; }

private:
    void RequestDavOptions(const QString &AUrl, TCalDavOptions &AOptions);
    QString ResolveHref(const QString &AHref, bool AAddSlash) const;

    TCalDavInfo FCalDavInfo;
};

/// One calendar collection of a CalDAV account.
class TCalDavCalendar : public TCalendar
{
public:
    explicit TCalDavCalendar(TCalDavCalendarAccount *AAccount);

    /// The absolute URL of the collection, ending in "/".
    QString CalendarUrl;
    QString SyncToken;
    QSet<QString> SupportedReports;

    TTimeZoneList &GetTimeZoneList() override;
    bool IsSyncing() const override { return SupportsSync(); }
    /// Every event of the calendar. A resource whose text cannot be read is skipped and logged.
    std::vector<std::unique_ptr<TCalendarEvent>> RequestCalendarEvents(bool AFullList) override;
    std::unique_ptr<TCalendarEvent> CreateCalendarEvent() override;
    /// A new event gets a new resource name as its id and the resource's URL as its web link.
    void Insert(TSchedulerEvent &AEvent) override;
    void Update(TSchedulerEvent &AEvent) override;
    void Delete(TSchedulerEvent &AEvent) override;

    /// The collection's URL, from the resource id for calendars rebuilt from stored rows.
    QString GetCalendarUrl() const;
    /// Reads a calendar-query answer into events (the events of unreadable resources are left out).
    std::vector<std::unique_ptr<TCalendarEvent>> ReadCalendarEvents(const TDavXmlNode &ARoot);

private:
    TCalDavCalendarAccount *Account() const;
    void PutEvent(TSchedulerEvent &AEvent, TICalRestApiMethod AMethod, bool ANewResource);
    void AddItemEvents(const QString &AStringData, const QString &AUrl, const QString &AETag,
        std::vector<std::unique_ptr<TCalendarEvent>> &AEvents);
};

/// Fills a provider event from one iCalendar event of a resource.
void AssignFromICalEvent(TCalendarEvent &AEvent, const TICalEvent &AICalEvent, const QString &AUrl,
    const QString &AStringData, const QString &AETag);

} // namespace bcv
