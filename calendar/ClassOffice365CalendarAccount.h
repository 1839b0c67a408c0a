// The Office 365 account over the service's v1.0 JSON API: OAuth sign-in and refresh, the calendar
// list, events read in delta rounds of the calendar view, and events written.
#pragma once

#include "calendar/ClassOAuthCalendarAccount.h"

#include <QJsonObject>

namespace bcv {

class TOffice365CalendarAccount : public TOAuthCalendarAccount
{
public:
    TOffice365CalendarAccount();

    /// Host names (optionally with a port) of the OAuth and the API servers; settings.
    QString OAuthServer = QStringLiteral("login.microsoftonline.com");
    QString ApiServer = QStringLiteral("graph.microsoft.com");
    /// The application's client id and secret, enciphered with the settings-string cipher; settings.
    QString StoredAppKey;
    QString StoredAppSecret;

    void Init(const QString &ASecurityTokens);
    void SetAppInfo() override;
    void InitCredentials(const TCalendarAccountCredentials &ACredentials) override
    {
        Init(ACredentials.SecurityTokens);
    }
    void RequestTokens() override;

    void Authenticate() override;
    void Connect() override;
    void RequestCalendars() override;
    void RequestColors() override { }
    TCalendar *AddCalendar() override;
    bool SupportsSync() const override { return true; }

    QString ApiUrl(const QString &APath) const;
    QJsonObject RequestJson(const QString &AMethod, const QString &AUrl, const QByteArray &ABody = QByteArray()) const;

private:
    void UpdateEndpoints();
};

class TOffice365Calendar : public TCalendar
{
public:
    explicit TOffice365Calendar(TOffice365CalendarAccount *AAccount);

    /// The delta link of the last listing, a complete URL as the service gave it.
    QString FDeltaToken;
    /// The end of the listed window (UTC); a year from now when 0.
    TDateTime HorizonUTC = 0;

    void ReadFrom(const QJsonObject &AEntry);

    TTimeZoneList &GetTimeZoneList() override;
    bool IsSyncing() const override;
    std::vector<std::unique_ptr<TCalendarEvent>> RequestCalendarEvents(bool AFullList) override;
    std::unique_ptr<TCalendarEvent> CreateCalendarEvent() override;
    void Delete(TSchedulerEvent &AEvent) override;
    void Update(TSchedulerEvent &AEvent) override;
    void Insert(TSchedulerEvent &AEvent) override;

    QJsonObject BuildEventObject(const TSchedulerEvent &AEvent) const;

private:
    TOffice365CalendarAccount *Account() const;
    QString EventsUrl() const;
    /// Adds a cancelled event for every occurrence of a series before the horizon that the listing
    /// did not bring.
    void AddCancelledOccurrences(std::vector<std::unique_ptr<TCalendarEvent>> &AEvents, TDateTime AHorizonUTC);
};

/// Reads a service event object (or a removal of a delta listing) into the model event; an event
/// whose EventID is empty afterwards is to be dropped.
void ReadOffice365Event(const QJsonObject &AObject, TCalendarEvent &AEvent);

} // namespace bcv
