// The Google Calendar account: OAuth sign-in and refresh, the calendar list, the colour tables, and
// events read with incremental sync tokens and written over version 3 of the JSON API.
#pragma once

#include "calendar/ClassOAuthCalendarAccount.h"

#include <QJsonObject>

namespace bcv {

class TGoogleCalendarAccount : public TOAuthCalendarAccount
{
public:
    TGoogleCalendarAccount();

    /// Host names (optionally with a port) of the OAuth and the calendar API servers; settings.
    QString OAuthServer = QStringLiteral("accounts.google.com");
    QString ApiServer = QStringLiteral("www.googleapis.com");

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
    void RequestColors() override;
    TCalendar *AddCalendar() override;
    bool SupportsSync() const override { return true; }

    /// "https://" + API server + path; the answer of a JSON request, error statuses raised.
    QString ApiUrl(const QString &APath) const;
    QJsonObject RequestJson(const QString &AMethod, const QString &AUrl, const QByteArray &ABody = QByteArray()) const;

private:
    void UpdateEndpoints();
};

class TGoogleCalendar : public TCalendar
{
public:
    explicit TGoogleCalendar(TGoogleCalendarAccount *AAccount);

    QString FBackgroundColor;
    QString FForegroundColor;
    QString FSyncToken1;
    QString FSyncToken2;

    /// Reads a calendar-list entry.
    void ReadFrom(const QJsonObject &AEntry);

    TTimeZoneList &GetTimeZoneList() override;
    bool IsSyncing() const override;
    std::vector<std::unique_ptr<TCalendarEvent>> RequestCalendarEvents(bool AFullList) override;
    std::unique_ptr<TCalendarEvent> CreateCalendarEvent() override;
    void Delete(TSchedulerEvent &AEvent) override;
    void Update(TSchedulerEvent &AEvent) override;
    void Insert(TSchedulerEvent &AEvent) override;

    /// The event object sent for a scheduler event (the update form carries "id").
    QJsonObject BuildEventObject(const TSchedulerEvent &AEvent, bool AUpdate) const;

private:
    TGoogleCalendarAccount *Account() const;
    QString EventsUrl() const;
};

/// Reads a service event object into the model event.
void ReadGoogleEvent(const QJsonObject &AObject, TCalendarEvent &AEvent);

} // namespace bcv
