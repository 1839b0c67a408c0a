// The office-wide settings kept in the database's settings table: typed defaults, loading, change
// tracking, saving the changed rows, typed accessors and the marks of a running upgrade.
#pragma once

#include "foundation/core/DateTime.h"
#include "foundation/core/Variant.h"
#include "foundation/files/VariantDictionary.h"

#include <QString>

namespace bcv {

class TSQL_Driver;
class TSQL_Query;

/// How the program keeps a user's credentials; the ordinals are stored.
enum TUserAuthenticationMode : quint8 {
    uamSaveLoginAndPassword = 0,
    uamSaveLoginOnly = 1,
    uamPromptForBoth = 2,
};
/// Numbers outside 0..2 give uamSaveLoginAndPassword.
TUserAuthenticationMode IntToUserAuthenticationMode(qint64 AValue);

/// Who is told of documents uploaded through the client portal; the ordinals are stored.
enum TClientPortalUploadNotificationRecipient : quint8 {
    ntDefaultOnly = 0,
    ntClientRepOnly = 1,
    ntBoth = 2,
};
/// Numbers outside 0..2 give ntDefaultOnly.
TClientPortalUploadNotificationRecipient IntToClientPortalUploadNotificationRecipient(qint64 AValue);

/// The in-memory copy of [Settings] (columns Name and Value). Holds no lock: it is loaded at connect
/// time and changed by the administration screens on the main thread. Not copyable.
class TSQL_DatabaseSettings
{
public:
    TSQL_DatabaseSettings();
    TSQL_DatabaseSettings(const TSQL_DatabaseSettings &) = delete;
    TSQL_DatabaseSettings &operator=(const TSQL_DatabaseSettings &) = delete;

    /// Empties the values and the changed names, then sets the defaults (unmarked).
    void Clear();
    void SetDefaults();

    /// Stores a value; with AUpdateExisting the name is marked changed when it is new or its value
    /// changes, and a known key keeps its type (the text is converted; conversion errors propagate).
    void SetValue(const QString &AParamName, const Variant &AParamValue, bool AUpdateExisting);
    /// The value; Null for an unknown name.
    Variant GetValue(const QString &AParamName) const;
    /// The names changed since the last Load or SaveChanges, in the order first changed.
    const QStringList &ChangedNames() const { return FSettings.ChangedFields(); }

    /// Reads the whole table on a query of the driver: defaults, then every row, then no changes. A row
    /// whose value does not convert to its key's type raises the conversion message; the rows before it
    /// stay. Raises what the query raises.
    void Load(TSQL_Driver &ADriver);
    /// Adds every row of the open query from its "Name" and "Value" columns, marking changes.
    void AddFromOpenQuery(TSQL_Query &AQuery);
    /// Reads one setting straight from the table (the name is bound as a parameter): the trimmed
    /// "Value" as text. Raises "Query returned an empty result set" / "Query returned multiple rows as
    /// result" and what the query raises.
    static QString ReadValueFromDatabase(TSQL_Query &AQuery, const QString &AFieldName);
    /// Writes each changed name in order on the query: an UPDATE of its row, an INSERT when none was
    /// updated; values as text (Booleans as True and False), bound as parameters. True when anything was
    /// changed. Raises what the query raises; the changed names stay then.
    bool SaveChanges(TSQL_Query &AQuery);

    TUserAuthenticationMode GetUserAuthenticationMode() const;
    /// Raises "Invalid empty user password enabled/disabled setting: " and the value for a value that is
    /// not a Boolean.
    bool GetAllowEmptyUserPassword() const;
    bool GetClientPortalEnabled() const;
    void SetClientPortalEnabled(bool AValue);
    QString GetClientPortalUrl() const;
    void SetClientPortalUrl(const QString &AValue);
    QString GetClientPortalUploadRecipients() const;
    void SetClientPortalUploadRecipients(const QString &AValue);
    TClientPortalUploadNotificationRecipient GetClientPortalUploadNotification() const;
    void SetClientPortalUploadNotification(TClientPortalUploadNotificationRecipient AValue);
    qint64 GetClientPortalUploadCategoryID() const;
    void SetClientPortalUploadCategoryID(qint64 AValue);
    bool GetDocuSignEnabled() const;
    void SetDocuSignEnabled(bool AValue);
    bool ShowClientEmailsOnly() const;

    /// "UpgradeInProgress" = the UTC time in ISO 8601 with Z, "UpgradeWorkstation" = the computer; marked
    /// changed, saved by the caller.
    void SetUpgradeValues(TDateTime AServerTimeNowUTC, const QString &AMachineName);
    void ClearUpgradeValues();
    /// Time 0 and an empty name when no upgrade is marked; an unreadable time reads as now (UTC).
    void GetUpgradeValues(TDateTime &AServerTimeNowUTC, QString &AMachineName) const;

private:
    bool GetFlag(const QString &AName) const;

    TVariantDictionary FSettings {64};
};

} // namespace bcv
