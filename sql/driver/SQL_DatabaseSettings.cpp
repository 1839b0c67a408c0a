/*
 * Keeps the rows of the settings table in a typed dictionary and writes back only what changed.
 * Defaults go in first and fix the type of each known name; rows loaded over them are converted to
 * that type, and the marks this leaves are then dropped. Setters change memory only and mark the
 * name, and SaveChanges later turns each mark into an UPDATE or INSERT. The typed getters read the
 * dictionary and differ in how they treat bad values: some fall back, one raises.
 * ReadValueFromDatabase bypasses the dictionary and asks the table directly.
 */
#include "sql/driver/SQL_DatabaseSettings.h"

#include "foundation/text/StdStringCutter.h"
#include "foundation/text/TextRoutines.h"
#include "sql/driver/SQL_Driver.h"
#include "sql/driver/ValueTexts.h"

#include <QDateTime>

namespace bcv {

namespace {

// These texts are the keys in the table's Name column as well as in the dictionary; a changed
// spelling would no longer find the rows already stored.
const QString kBuild = QStringLiteral("Build");
const QString kTables = QStringLiteral("Tables");
const QString kUserAuthenticationMode = QStringLiteral("UserAuthenticationMode");
const QString kAllowEmptyUserPassword = QStringLiteral("AllowEmptyUserPassword");
const QString kDatabaseGUID = QStringLiteral("DatabaseGUID");
const QString kEnableClientPortal = QStringLiteral("EnableClientPortal");
const QString kClientPortalURL = QStringLiteral("ClientPortalURL");
const QString kClientPortalUploadCategoryID = QStringLiteral("ClientPortalUploadCategoryID");
const QString kShowClientEmailsOnly = QStringLiteral("ShowClientEmailsOnly");
const QString kApiServerAddress = QStringLiteral("ApiServerAddress");
const QString kApiServerPort = QStringLiteral("ApiServerPort");
const QString kClientPortalUploadRecipients = QStringLiteral("ClientPortalUploadRecipients");
const QString kClientPortalUploadNotification = QStringLiteral("ClientPortalUploadNotification");
const QString kEnableDocuSign = QStringLiteral("EnableDocuSign");
const QString kUpgradeInProgress = QStringLiteral("UpgradeInProgress");
const QString kUpgradeWorkstation = QStringLiteral("UpgradeWorkstation");

// Statements of the settings table that need no dialect rewrite: no bracketed names.
const QString kSelectOneSql = QStringLiteral("SELECT Value FROM Settings WHERE Name = :NAME");
const QString kUpdateSql = QStringLiteral("UPDATE Settings SET Value = :VALUE WHERE Name = :NAME");
const QString kInsertSql = QStringLiteral("INSERT INTO Settings (Name, Value) VALUES (:NAME, :VALUE)");

QString TextOf(const Variant &AValue)
{
    return AValue.IsEmptyOrNull() ? QString() : AValue.ToString();
}

// The parameter must already exist, so SetStatement has to run first. Values of every type are
// bound as wide text.
void SetTextParam(TDbQuery &AQuery, const QString &AName, const QString &AValue)
{
    TDbParam &param = AQuery.ParamByName(AName);
    param.DataType = ftWideString;
    param.Value = Variant(AValue);
}

// A statement of this unit on the caller's query: parameters rebuilt empty, so that only ours are bound.
void SetStatement(TDbQuery &AQuery, const QString &ASql)
{
    // The old parameters go before the new text arrives, and parameter checking is on by then, so
    // that SetSql builds the list from the :NAME and :VALUE marks that SetTextParam looks up.
    AQuery.Unprepare();
    AQuery.Params().Clear();
    AQuery.SetParamCheck(true);
    AQuery.SetSql(ASql);
}

} // namespace

// The range is tested on the full 64 bits before the cast to a one-byte enum: 257 would otherwise
// narrow to 1 and pass for uamSaveLoginOnly. 2 gives uamPromptForBoth; 3 and -1 give the fallback.
TUserAuthenticationMode IntToUserAuthenticationMode(qint64 AValue)
{
    return AValue >= 0 && AValue <= 2 ? static_cast<TUserAuthenticationMode>(AValue) : uamSaveLoginAndPassword;
}

// Tested before narrowing for the same reason: 258 would otherwise turn into ntBoth.
TClientPortalUploadNotificationRecipient IntToClientPortalUploadNotificationRecipient(qint64 AValue)
{
    return AValue >= 0 && AValue <= 2 ? static_cast<TClientPortalUploadNotificationRecipient>(AValue) : ntDefaultOnly;
}

// With the defaults in place, the getters find a typed value for each known name even before Load.
TSQL_DatabaseSettings::TSQL_DatabaseSettings()
{
    SetDefaults();
}

void TSQL_DatabaseSettings::Clear()
{
    FSettings.Clear();
    SetDefaults();
}

// Overwrites the names listed here and leaves any others in the dictionary; Clear empties it first
// for a full reset.
void TSQL_DatabaseSettings::SetDefaults()
{
    // The default's type is the key's type: loaded texts are converted to it.
    const struct {
        const QString &Name;
        Variant Value;
    } defaults[] = {
        {kBuild, Variant(QStringLiteral("0.0.0.0"))},
        {kTables, Variant(qint32(1))},
        {kUserAuthenticationMode, Variant(qint32(uamSaveLoginAndPassword))},
        {kAllowEmptyUserPassword, Variant(false)},
        {kDatabaseGUID, Variant(QString())},
        {kEnableClientPortal, Variant(false)},
        {kClientPortalURL, Variant(QString())},
        {kClientPortalUploadCategoryID, Variant(qint64(0))},
        {kShowClientEmailsOnly, Variant(false)},
        {kApiServerAddress, Variant(QString())},
        {kApiServerPort, Variant(qint32(0))},
        {kClientPortalUploadRecipients, Variant(QString())},
        {kClientPortalUploadNotification, Variant(qint32(ntDefaultOnly))},
        {kEnableDocuSign, Variant(false)},
        {kUpgradeInProgress, Variant(QString())},
        {kUpgradeWorkstation, Variant(QString())},
    };
    // Passing false leaves the defaults unmarked; otherwise the next SaveChanges would write all
    // sixteen of them to the table.
    for (const auto &d : defaults)
        FSettings.SetValue(d.Name, d.Value, false);
}

void TSQL_DatabaseSettings::SetValue(const QString &AParamName, const Variant &AParamValue, bool AUpdateExisting)
{
    FSettings.SetValue(AParamName, AParamValue, AUpdateExisting);
}

Variant TSQL_DatabaseSettings::GetValue(const QString &AParamName) const
{
    return FSettings.GetValue(AParamName);
}

// The query is opened before Clear, so if the table cannot be read the current settings stay. The
// marks are dropped at the end because the loaded values are already in the table.
void TSQL_DatabaseSettings::Load(TSQL_Driver &ADriver)
{
    TSQL_QueryPtr query = ADriver.CreateQuery();
    // The bracketed name is SQL Server quoting, so this statement goes through the driver, unlike
    // the constants above, which are set on the query directly.
    ADriver.OpenQuery(*query, QStringLiteral("SELECT * FROM [Settings]"));
    Clear();
    AddFromOpenQuery(*query);
    FSettings.ChangedFields().clear();
}

// Starts at the query's current row and does not rewind. The two field references are fetched once
// and give the values of whichever row is current. Text "12" for "Tables" is stored as the number
// 12, since the default is a qint32; if a name occurs twice, the later row wins.
void TSQL_DatabaseSettings::AddFromOpenQuery(TSQL_Query &AQuery)
{
    const TDbField &name = AQuery.FieldByName(QStringLiteral("Name"));
    const TDbField &value = AQuery.FieldByName(QStringLiteral("Value"));
    for (; !AQuery.Eof(); AQuery.Next()) {
        const Variant key = name.Value();
        if (key.IsNull())
            continue; // a row without a name is no setting
        SetValue(key.ToString(), value.Value(), true);
    }
}

// Replaces the statement and parameters of the given query and leaves it closed, on failure too. A
// row whose value is Null gives an empty text, while a missing row raises, so callers can tell the
// two apart.
QString TSQL_DatabaseSettings::ReadValueFromDatabase(TSQL_Query &AQuery, const QString &AFieldName)
{
    SetStatement(AQuery, kSelectOneSql);
    SetTextParam(AQuery, QStringLiteral("NAME"), AFieldName);
    AQuery.Open();
    QString result;
    try {
        if (AQuery.Eof())
            throw Exception(QStringLiteral("Query returned an empty result set"));
        // The value is taken before Next, because the field follows the current row; the step
        // after it only proves that there is no second row.
        result = Trim(TextOf(AQuery.FieldByName(QStringLiteral("Value")).Value()));
        AQuery.Next();
        if (!AQuery.Eof())
            throw Exception(QStringLiteral("Query returned multiple rows as result"));
    } catch (...) {
        AQuery.Close();
        throw;
    }
    AQuery.Close();
    return result;
}

// Returns false without touching the query when nothing is marked. The marks are cleared only
// after the last row is written, so after a failure the next call starts again from the first
// name; repeating an UPDATE with the same value does no harm. No transaction is begun here.
bool TSQL_DatabaseSettings::SaveChanges(TSQL_Query &AQuery)
{
    const QStringList names = FSettings.ChangedFields();
    if (names.isEmpty())
        return false;
    for (const QString &name : names) {
        const QString value = TextOf(GetValue(name));
        SetStatement(AQuery, kUpdateSql);
        SetTextParam(AQuery, QStringLiteral("VALUE"), value);
        SetTextParam(AQuery, QStringLiteral("NAME"), name);
        // The number of updated rows decides: a name with no row yet gives 0 and falls through to
        // the INSERT.
        if (AQuery.Execute() > 0)
            continue;
        SetStatement(AQuery, kInsertSql);
        SetTextParam(AQuery, QStringLiteral("NAME"), name);
        SetTextParam(AQuery, QStringLiteral("VALUE"), value);
        AQuery.Execute();
    }
    FSettings.ChangedFields().clear();
    return true;
}

TUserAuthenticationMode TSQL_DatabaseSettings::GetUserAuthenticationMode() const
{
    return IntToUserAuthenticationMode(GetValue(kUserAuthenticationMode).ToInt64());
}

// Unlike GetFlag, this raises on an unreadable value, so a damaged setting is not silently taken
// as either answer about empty passwords. The value is fetched outside the try so that the message
// can quote it.
bool TSQL_DatabaseSettings::GetAllowEmptyUserPassword() const
{
    const Variant value = GetValue(kAllowEmptyUserPassword);
    try {
        return value.ToBool();
    } catch (const Exception &) {
        throw Exception(QStringLiteral("Invalid empty user password enabled/disabled setting: ") + TextOf(value));
    }
}

// A value that does not convert counts as off, so the portal, DocuSign and client-email switches
// do not raise for a damaged setting.
bool TSQL_DatabaseSettings::GetFlag(const QString &AName) const
{
    try {
        return GetValue(AName).ToBool();
    } catch (const Exception &) {
        return false;
    }
}

bool TSQL_DatabaseSettings::GetClientPortalEnabled() const
{
    return GetFlag(kEnableClientPortal);
}

// As with the other setters here, the change stays in memory until SaveChanges, and setting the
// value already held adds no mark.
void TSQL_DatabaseSettings::SetClientPortalEnabled(bool AValue)
{
    SetValue(kEnableClientPortal, Variant(AValue), true);
}

QString TSQL_DatabaseSettings::GetClientPortalUrl() const
{
    return TextOf(GetValue(kClientPortalURL));
}

void TSQL_DatabaseSettings::SetClientPortalUrl(const QString &AValue)
{
    SetValue(kClientPortalURL, Variant(AValue), true);
}

QString TSQL_DatabaseSettings::GetClientPortalUploadRecipients() const
{
    return TextOf(GetValue(kClientPortalUploadRecipients));
}

void TSQL_DatabaseSettings::SetClientPortalUploadRecipients(const QString &AValue)
{
    SetValue(kClientPortalUploadRecipients, Variant(AValue), true);
}

TClientPortalUploadNotificationRecipient TSQL_DatabaseSettings::GetClientPortalUploadNotification() const
{
    const Variant value = GetValue(kClientPortalUploadNotification);
    // Null is turned into 0 before the conversion and so reads as ntDefaultOnly.
    return IntToClientPortalUploadNotificationRecipient(value.IsNull() ? 0 : value.ToInt64());
}

void TSQL_DatabaseSettings::SetClientPortalUploadNotification(TClientPortalUploadNotificationRecipient AValue)
{
    // Stored as a qint32, the type of the default, not as the one-byte enum.
    SetValue(kClientPortalUploadNotification, Variant(qint32(AValue)), true);
}

qint64 TSQL_DatabaseSettings::GetClientPortalUploadCategoryID() const
{
    return GetValue(kClientPortalUploadCategoryID).ToInt64();
}

void TSQL_DatabaseSettings::SetClientPortalUploadCategoryID(qint64 AValue)
{
    SetValue(kClientPortalUploadCategoryID, Variant(AValue), true);
}

bool TSQL_DatabaseSettings::GetDocuSignEnabled() const
{
    return GetFlag(kEnableDocuSign);
}

void TSQL_DatabaseSettings::SetDocuSignEnabled(bool AValue)
{
    SetValue(kEnableDocuSign, Variant(AValue), true);
}

bool TSQL_DatabaseSettings::ShowClientEmailsOnly() const
{
    return GetFlag(kShowClientEmailsOnly);
}

// The time must already be UTC, as the text is written as such. Other workstations can see the
// mark only once the caller has run SaveChanges.
void TSQL_DatabaseSettings::SetUpgradeValues(TDateTime AServerTimeNowUTC, const QString &AMachineName)
{
    SetValue(kUpgradeInProgress, Variant(DateTimeToIso8601Text(true, AServerTimeNowUTC)), true);
    SetValue(kUpgradeWorkstation, Variant(AMachineName), true);
}

// Empties the values instead of removing the names, so the next save overwrites the rows. An empty
// time is what GetUpgradeValues takes as no upgrade.
void TSQL_DatabaseSettings::ClearUpgradeValues()
{
    SetValue(kUpgradeInProgress, Variant(QString()), true);
    SetValue(kUpgradeWorkstation, Variant(QString()), true);
}

void TSQL_DatabaseSettings::GetUpgradeValues(TDateTime &AServerTimeNowUTC, QString &AMachineName) const
{
    const QString text = TextOf(GetValue(kUpgradeInProgress));
    if (text.isEmpty()) {
        AServerTimeNowUTC = 0;
        AMachineName.clear();
        return;
    }
    bool zoneGiven = false;
    TDateTime value = 0;
    bool read = false;
    try {
        // Positions count from 1, so a complete read ends one past the last character:
        // "2024-05-01T10:00:00Z" has 20 characters and must give 21. Anything left over after the
        // time makes the text unreadable.
        read = ReadIso8601DateTime(1, text, QChar(0), zoneGiven, value) == text.size() + 1;
    } catch (const Exception &) {
        read = false;
    }
    // A mark that cannot be read still counts as a running upgrade: it gets the present time from
    // this computer's clock, not 0, which would mean that none is running.
    AServerTimeNowUTC = read ? value : QDateTimeToDateTime(QDateTime::currentDateTimeUtc());
    AMachineName = TextOf(GetValue(kUpgradeWorkstation));
}

} // namespace bcv
