// The provider-neutral calendar model: an account at a calendar service, its calendars and their
// events, with the colour tables and colour identifiers the services and the stored rows share.
#pragma once

#include "calendar/ClassCalendarAccountType.h"
#include "calendar/ClassCalendarEventType.h"
#include "calendar/ClassCalendarHttp.h"
#include "calendar/ClassTimezoneList.h"
#include "calendar/SchedulerEvent.h"

#include <QList>
#include <QMap>
#include <QString>
#include <memory>
#include <vector>

namespace bcv {

/// Windows colour values the colour tables compare with.
inline constexpr quint32 clNone = 0x1FFFFFFF;
inline constexpr quint32 clDefault = 0x20000000;

/// One colour of a provider's table: foreground and background texts as the provider gives them.
struct TCalendarColor {
    QString Foreground;
    QString Background;

    static TCalendarColor Create(const QString &AForeground, const QString &ABackground)
    {
        return {AForeground, ABackground};
    }
    bool IsEmpty() const { return Foreground.isEmpty() && Background.isEmpty(); }
    /// "name|foreground|background".
    QString SaveToString(const QString &AName) const;
    void SaveToStrings(const QString &AName, QStringList &ALines) const;
    quint32 BackgroundAsColor() const { return HtmlToColor(Background); }

    /// "#rrggbb" or "#rrggbbaa" (the last pair ignored) as a Windows colour (red in the lowest byte);
    /// otherwise a colour name ("clRed"), a decimal or a "$" hexadecimal number. Throws bcv::Exception
    /// "'<text>' is not a valid integer value" for any other text.
    static quint32 HtmlToColor(const QString &AText);
    /// The colour identifier of an explicit colour; ADefault for an empty or unreadable text.
    static qint64 HtmlToColorID(const QString &AText, qint64 ADefault);
    /// True for no colour (0) and explicit colours; false for a palette index.
    static bool ExtractColorFromColorID(qint64 AColorID, quint32 &AColor, int &AIndex);
    /// The identifier of an explicit colour: the colour sign-extended, with bit 32 set.
    static qint64 ColorToColorID(quint32 AColor);
};

/// Colour tables by colour id, in the order of their ids' text.
using TCalendarColors = QMap<QString, TCalendarColor>;

/// Replaces the table with the lines "id|foreground|background"; a line without both bars throws
/// "Failed to read delimiter: \"|\" in string: \"<line>\"".
void LoadCalendarColors(TCalendarColors &AColors, const QString &AText);
/// The lines of the table joined by CR LF, empty colours left out.
QString SaveCalendarColors(const TCalendarColors &AColors);

class TCalendar;
class TCalendarEvent;

/// The stored credentials of an account row, as stored (enciphered or scrambled); each provider takes
/// what it needs.
struct TCalendarAccountCredentials {
    QString Url;
    QString Login;
    QString Password;
    QString SecurityTokens;
};

/// One connection to a calendar service. Owns its calendars. One thread at a time.
class TCalendarAccount : public TCalendarHttp
{
public:
    explicit TCalendarAccount(TCalendarAccountType AType);
    ~TCalendarAccount() override;

    TCalendarAccountType CalendarAccountType() const { return FType; }
    const std::vector<std::unique_ptr<TCalendar>> &Calendars() const { return FCalendars; }
    bool IsConnected = false;
    TDateTime LastAuthUTC = 0;
    int RetryAuthInMinutes = 0;
    TCalendarColors &CalendarColors() { return FCalendarColors; }
    TCalendarColors &CalendarEventColors() { return FCalendarEventColors; }
    const TCalendarColors &CalendarColors() const { return FCalendarColors; }
    const TCalendarColors &CalendarEventColors() const { return FCalendarEventColors; }
    qint64 IdentityValue = 0;
    QString AccountOwner;
    bool IsEnabled = false;

    virtual void Authenticate() = 0;
    virtual void Connect() = 0;
    virtual void Disconnect();
    virtual void RequestCalendars() = 0;
    virtual void RequestColors() = 0;
    /// A new calendar of the provider's kind, owned by the account.
    virtual TCalendar *AddCalendar() = 0;
    virtual bool SupportsSync() const = 0;
    /// Takes the credentials of a stored row; the providers decipher what they read.
    virtual void InitCredentials(const TCalendarAccountCredentials &ACredentials) { }

    /// The first calendar with that resource id (case-sensitive), else none.
    TCalendar *GetCalendar(const QString &ACalendarID) const;
    quint32 GetCalendarBackgroundColor(const QString &AColorID) const;
    quint32 GetCalendarEventBackgroundColor(const QString &AColorID) const;
    /// True without authentication, or once RetryAuthInMinutes (when set) have passed; ANowUTC is the
    /// moment to judge by (the current UTC time when 0).
    bool NeedsAuthentication(TDateTime ANowUTC = 0) const;
    bool NeedsConnect() const { return NeedsAuthentication() || !IsConnected; }
    /// Notes the moment and passes the authentication to every calendar.
    void AuthenticationDone();

protected:
    /// Takes over a calendar created by the provider.
    TCalendar *AdoptCalendar(std::unique_ptr<TCalendar> ACalendar);
    void ClearCalendars() { FCalendars.clear(); }

private:
    TCalendarAccountType FType;
    std::vector<std::unique_ptr<TCalendar>> FCalendars;
    TCalendarColors FCalendarColors;
    TCalendarColors FCalendarEventColors;
};

/// One calendar of an account. Owns its time-zone list.
class TCalendar : public TCalendarHttp
{
public:
    explicit TCalendar(TCalendarAccount *AAccount);
    ~TCalendar() override;

    TCalendarAccount *CalendarAccount() const { return FAccount; }
    QString ResourceID;
    QString Description;
    QString Location;
    QString CalendarName;
    bool IsReadOnly = false;
    qint64 IdentityValue = 0;
    qint64 ColorID = 0;
    bool IsEnabled = false;

    /// The first event colour id whose background is the colour; empty for clNone, clDefault or none.
    virtual QString GetEventColorID(quint32 AColor) const;
    virtual TTimeZoneList &GetTimeZoneList() = 0;
    virtual bool IsSyncing() const = 0;
    /// The calendar's events, owned by the caller.
    virtual std::vector<std::unique_ptr<TCalendarEvent>> RequestCalendarEvents(bool AFullList) = 0;
    virtual std::unique_ptr<TCalendarEvent> CreateCalendarEvent() = 0;
    virtual void Delete(TSchedulerEvent &AEvent) = 0;
    virtual void Update(TSchedulerEvent &AEvent) = 0;
    virtual void Insert(TSchedulerEvent &AEvent) = 0;
    /// An attachment of an event: its content type and bytes. The base has none.
    virtual bool GetAttachment(
        const QString &AEventID, const QString &AAttachmentID, QString &AContentType, QByteArray &AData)
    {
        AContentType.clear();
        AData.clear();
        return false;
    }
    virtual bool AllowsCustomEventColors() const { return false; }

    TCalendarAccountType GetCalendarAccountType() const;
    const TCalendarColors *GetCalendarColors() const;
    const TCalendarColors *GetCalendarEventColors() const;
    bool HasEventColorTable() const;
    bool SupportsSync() const;

protected:
    std::unique_ptr<TTimeZoneList> FTimeZoneList;

private:
    TCalendarAccount *FAccount;
};

enum class TVisibility { viDefault, viPublic, viPrivate };
enum class TStatus { stConfirmed, stTentative, stCancelled };
enum class TSensitivity { seNormal, sePersonal, sePrivate, seConfidential };
enum class TTransparency { trBusy, trFree };

/// One event as read from a service, or filled from a model event for sending.
class TCalendarEvent : public TCalendarHttp
{
public:
    explicit TCalendarEvent(TCalendar *ACalendar);

    TCalendar *Calendar = nullptr;
    QString Location;
    QString Summary;
    TDateTime StartTime = 0;
    TDateTime FinishTime = 0;
    QString Description;
    QString DescriptionHTML;
    QString EventID;
    QString ICalUID;
    TVisibility Visibility = TVisibility::viDefault;
    TStatus Status = TStatus::stConfirmed;
    TSensitivity Sensitivity = TSensitivity::seNormal;
    TTransparency Transparency = TTransparency::trBusy;
    QString Recurrence;
    bool IsAllDayEvent = false;
    QString RecurringEventID;
    QString ETag;
    QString Sequence;
    TDateTime UpdatedUTC = 0;
    TDateTime CreatedUTC = 0;
    QString StartTimeZone;
    QString FinishTimeZone;
    qint64 ColorId = 0;
    bool HasAttachments = false;
    TCalendarEventType CalendarEventType = TCalendarEventType::cetNone;
    QString RawData;
    QString WebLink;
    TDateTime OriginalStartTime = 0;
    QString OriginalStartTimeZone;
    QString OriginalFinishTimeZone;

    TDateTime StartTimeUTC() const;
    TDateTime FinishTimeUTC() const;
    TCalendarAccountType CalendarAccountType() const;
    QString ResourceID() const;

    virtual void Clear();
    /// Fills the event from a model event for sending.
    virtual void CopyFrom(const TSchedulerEvent &AEvent);
};

} // namespace bcv
