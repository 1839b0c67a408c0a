/*
 * Connects to the database, runs its statements and converts values on the way in and out. Connect
 * prepares the pool and loads the settings table, whose schema version then decides how currency
 * is sent and read, so currency work belongs after it. The query forms of exec, open, single value
 * and iteration all end in Run, which rewrites the text, binds parameters and repeats transient
 * failures; only the exec form that takes a connection goes around it. Forms without a query
 * argument create one and pass it on.
 */
#include "sql/driver/SQL_Core.h"

#include "foundation/text/CommonRoutines.h"
#include "foundation/text/Format.h"
#include "foundation/text/TextRoutines.h"
#include "sql/driver/ServingWait.h"

namespace bcv {

namespace {

const QString kTables = QStringLiteral("Tables");
const QString kDatabaseGUID = QStringLiteral("DatabaseGUID");

// From this schema version on money is stored as a 64-bit count of ten-thousandths.
constexpr int kCurrencyAsInt64Version = 97;

// Waits of 250 and 500 ms lie between the three attempts, so a statement that keeps failing adds
// about 750 ms before its error is raised.
constexpr int kAttempts = 3;
constexpr quint32 kFirstRetryWaitMsecs = 250;

QString TextOf(const Variant &AValue)
{
    try {
        return AValue.IsEmptyOrNull() ? QString() : AValue.ToString();
    } catch (const Exception &) {
        return QString(); // a byte array has no text
    }
}

// Failures worth another attempt: the server refused the statement for a passing reason (deadlock,
// lock-wait time-out) and undid it, or the statement never reached the server (no connection could
// be made, or the request could not be written). A statement whose reply was lost is never re-sent:
// it may have run.
bool IsTransientFailure(const EDbError &AError, TDbProvider AProvider)
{
    if (AError.IsConnectFailure())
        return true;
    // The codes need the provider beside them: 1205 is a lock wait time-out on MySQL but a
    // deadlock victim on SQL Server.
    switch (AProvider) {
    case TDbProvider::MySql:
        switch (AError.NativeError()) {
        case 1205: // lock wait time-out
        case 1213: // deadlock
        case 2002: // cannot connect through the socket
        case 2003: // cannot connect to the server
        case 2006: // server gone away: the request could not be sent
        case 5014: // write error: the request could not be sent
            return true;
        // MySQL's 2013, a connection lost during the query, lands here: the statement may already
        // have taken effect.
        default:
            return false;
        }
    case TDbProvider::SqlServer:
        return AError.NativeError() == 1205 || AError.NativeError() == 1222; // deadlock victim, lock time-out
    }
    return false;
}

// Carries the codes and connection flags into the error that Run raises anew, so callers can still
// test them. Any other exception, such as an invalid parameter, yields default details.
EDbError::Details DetailsOf(const Exception *AError)
{
    const auto *dbError = dynamic_cast<const EDbError *>(AError);
    if (!dbError)
        return {};
    return {dbError->NativeError(), dbError->SqlState(), dbError->IsConnectionError(), dbError->IsConnectFailure()};
}

} // namespace

Currency GetVarNullOrZeroCurrency(const Variant &AValue)
{
    if (AValue.IsEmptyOrNull())
        return Currency {};
    if (AValue.VarType() == varDouble || AValue.VarType() == varCurrency)
        return AValue.ToCurrency();
    bool zero = false;
    // An integer 0 gives zero here, while an integer 5 goes on to the raise below. A value that
    // cannot be read as a number ends in that same raise, so the caller sees the type number and
    // not a conversion error.
    try {
        zero = AValue.ToDouble() == 0;
    } catch (const Exception &) {
        zero = false;
    }
    if (zero)
        return Currency {};
    throw Exception(QStringLiteral("Variant is not of type currency in GetVarNullOrZeroCurrency: VarType=")
        + QString::number(AValue.VarType()));
}

TSQL_Core::TSQL_Core(
    TSQL_DatabaseConnectionSettings *ASQL_DatabaseConnectionSettingsPtr, int ATablesVersionApp, TStdClock *APoolClock)
    : TSQL_Driver(ASQL_DatabaseConnectionSettingsPtr, APoolClock),
      FTablesVersionApp(ATablesVersionApp),
      FDatabaseSettings(std::make_unique<TSQL_DatabaseSettings>())
{ }

TSQL_Core::~TSQL_Core() = default;

// ---- Connecting and the settings table ----------------------------------------------------------

void TSQL_Core::Connect()
{
    if (FIsConnectionEstablished)
        return;
    if (!FSQL_DatabaseConnectionSettingsPtr || !FSQL_DatabaseConnectionSettingsPtr->IsConnectionAvailable())
        throw Exception(ConnectionSettingsNotDefinedMessage());
    FPool->Init(FSQL_DatabaseConnectionSettingsPtr->DBDriver);
    // Any failure while loading, even one that is not an Exception, empties the pool and the
    // half-read settings before it is passed on, so a later Connect starts from the beginning. The
    // connected flag is set only after this block.
    try {
        LoadDatabaseSettings();
    } catch (...) {
        FPool->Done();
        ClearDatabaseSettings();
        throw;
    }
    FIsConnectionEstablished = true;
}

void TSQL_Core::Disconnect()
{
    FIsConnectionEstablished = false;
    FPool->Done();
    ClearDatabaseSettings();
}

void TSQL_Core::ClearDatabaseSettings()
{
    FNeedToUpgradeApplication = false;
    FNeedToUpgradeDatabase = false;
    FTablesVersionDB = 0;
    FDatabaseSettings->Clear();
}

void TSQL_Core::LoadDatabaseSettings()
{
    // A reload may find another version, and the comparison below only ever sets a flag to true,
    // so both start from false.
    FNeedToUpgradeApplication = false;
    FNeedToUpgradeDatabase = false;
    FDatabaseSettings->Load(*this);
    FTablesVersionDB = FDatabaseSettings->GetValue(kTables).ToInt32();
    // With 97 in the program and 95 in the database the database flag is set; with 95 and 97 it is
    // the application flag; equal versions leave both false.
    if (FTablesVersionApp < FTablesVersionDB)
        FNeedToUpgradeApplication = true;
    else if (FTablesVersionApp > FTablesVersionDB)
        FNeedToUpgradeDatabase = true;

    QString guid = TextOf(FDatabaseSettings->GetValue(kDatabaseGUID));
    if (guid.isEmpty()) {
        guid = NewGuid();
        FDatabaseSettings->SetValue(kDatabaseGUID, Variant(guid), true);
        // Saved before the GUID is copied to the connection settings, so a save that raises does
        // not leave a GUID there that the database does not hold.
        SaveDatabaseSettings();
    }
    if (FSQL_DatabaseConnectionSettingsPtr && FSQL_DatabaseConnectionSettingsPtr->DBGUID != guid)
        FSQL_DatabaseConnectionSettingsPtr->DBGUID = guid;
}

void TSQL_Core::SaveDatabaseSettings()
{
    TSQL_QueryPtr query = CreateQuery();
    FDatabaseSettings->SaveChanges(*query);
}

QString TSQL_Core::NewGuid()
{
    return GuidToText(QUuid::createUuid());
}

QUuid TSQL_Core::NewClassID()
{
    return QUuid::createUuid();
}

// ---- The statement runner -----------------------------------------------------------------------

qint64 TSQL_Core::Run(TSQL_Query &AQuery, const QString &SQLString, const TSQL_ParamArray *AParamArray, TRunKind AKind)
{
    TDbConnection *connection = AQuery.Connection();
    // Inside a transaction there is one attempt. A deadlock makes the server undo the whole
    // transaction, so repeating just this statement would go on without the work done before it.
    const int attempts = connection && connection->InTransaction() ? 1 : kAttempts;
    const TDbProvider provider = connection  ? connection->Provider()
        : GetSqlDriverType() == sdtSqlServer ? TDbProvider::SqlServer
                                             : TDbProvider::MySql;
    const QString adjusted = AdjustSqlString(SQLString);
    // Holds each different message once, so three equal deadlock errors are reported as one line.
    QStringList messages;
    quint32 waitMsecs = kFirstRetryWaitMsecs;
    // The loop has no end condition: it is left by a return or a throw, and the last attempt
    // cannot ask for a retry.
    for (int attempt = 1;; ++attempt) {
        // Reconnecting is inside the try, so a failed Open of the connection counts as that
        // attempt's failure and may itself be retried.
        try {
            // A lost connection is made again before the next attempt, never in the middle of one.
            if (attempt > 1 && connection && connection->IsBroken())
                connection->Open();
            // Plain text runs with parameter checking off, so '10:30' in a literal keeps its
            // colon. The other kinds first drop the previous statement's preparation and
            // parameters, since the same query serves many statements and every attempt. An open
            // without parameters belongs to these kinds, so checking is on for its text too.
            if (AKind == TRunKind::ExecPlain) {
                AQuery.SetParamCheck(false);
            } else {
                AQuery.Unprepare();
                AQuery.Params().Clear();
                AQuery.SetParamCheck(true);
            }
            AQuery.SetSql(adjusted);
            if (AParamArray) {
                for (const TSQL_Parameter &parameter : *AParamArray) {
                    if (parameter.Name.isEmpty())
                        continue;
                    try {
                        SqlParameterToAdoParameter(parameter, AQuery.ParamByName(parameter.Name));
                    } catch (const EAbort &) {
                        throw;
                    } catch (const Exception &e) {
                        // Names the parameter for the caller. This is a plain Exception and no
                        // EDbError, so the outer handler does not retry it: the same value would
                        // fail again.
                        throw Exception(Format(QStringLiteral("Invalid parameter \"%s\"=\"%s\". %s"),
                            {parameter.Name, TextOf(parameter.Value), e.Message()}));
                    }
                }
            }
            if (AKind == TRunKind::ExecPlain)
                return AQuery.Execute();
            AQuery.Prepare();
            if (AKind == TRunKind::Open) {
                AQuery.Open();
                return 0;
            }
            return AQuery.Execute();
        } catch (const EAbort &) {
            throw;
        } catch (const Exception &e) {
            const auto *dbError = dynamic_cast<const EDbError *>(&e);
            const bool retry = attempt < attempts && dbError && IsTransientFailure(*dbError, provider);
            if (!messages.contains(e.Message()))
                messages << e.Message();
            if (retry) {
                SleepServing(waitMsecs);
                waitMsecs *= 2;
                continue;
            }
            NumberStringListItems(messages);
            QString text;
            for (const QString &line : std::as_const(messages))
                text += line + QStringLiteral("\r\n");
            // A failed open reports its messages alone. A failed exec adds the statement: the
            // rewritten text for the plain kind, the caller's own text for the parameter kind.
            if (AKind == TRunKind::Open)
                text = TrimRight(text);
            else
                text += QStringLiteral(". SQL = ") + (AKind == TRunKind::ExecPlain ? adjusted : SQLString);
            // Whatever Exception was caught, other than an abort, leaves as EDbError. The text
            // gathers the messages of all attempts, but the codes are those of the last failure
            // alone.
            throw EDbError(text, DetailsOf(&e));
        }
    }
}

qint64 TSQL_Core::sqlExec(TSQL_Query &AQuery, const QString &SQLString)
{
    return Run(AQuery, SQLString, nullptr, TRunKind::ExecPlain);
}

qint64 TSQL_Core::sqlExec(const QString &SQLString)
{
    TSQL_QueryPtr query = CreateQuery();
    return sqlExec(*query, SQLString);
}

qint64 TSQL_Core::sqlExec(TSQL_Query &AQuery, const QString &SQLString, const TSQL_ParamArray &ParamArray)
{
    return Run(AQuery, SQLString, &ParamArray, TRunKind::ExecParams);
}

qint64 TSQL_Core::sqlExec(const QString &SQLString, const TSQL_ParamArray &ParamArray)
{
    TSQL_QueryPtr query = CreateQuery();
    return sqlExec(*query, SQLString, ParamArray);
}

qint64 TSQL_Core::sqlExec(TSQL_Query &AQuery, const TSQL_Parameters &SqlQueryParameters)
{
    // An empty array chooses the plain kind, where colons stay text. The overload that takes an
    // array directly keeps the parameter kind even when the array is empty.
    if (SqlQueryParameters.ParamArray.isEmpty())
        return sqlExec(AQuery, SqlQueryParameters.SQLString);
    return sqlExec(AQuery, SqlQueryParameters.SQLString, SqlQueryParameters.ParamArray);
}

// Goes around Run, so there is no wait or repeat, and an error arrives as ExecSql raised it,
// without the statement text that Run adds.
qint64 TSQL_Core::sqlExec(TDbConnection &AConnection, const QString &SQLString)
{
    return AConnection.ExecSql(AdjustSqlString(SQLString));
}

void TSQL_Core::sqlOpen(TSQL_Query &qryQuery, const QString &SQLString)
{
    Run(qryQuery, SQLString, nullptr, TRunKind::Open);
}

void TSQL_Core::sqlOpen(TSQL_Query &qryQuery, const QString &SQLString, const TSQL_ParamArray &ParamArray)
{
    Run(qryQuery, SQLString, &ParamArray, TRunKind::Open);
}

void TSQL_Core::sqlOpen(TSQL_Query &qryQuery, const TSQL_Parameters &ASqlQueryParameters)
{
    const TSQL_ParamArray &params = ASqlQueryParameters.ParamArray;
    Run(qryQuery, ASqlQueryParameters.SQLString, params.isEmpty() ? nullptr : &params, TRunKind::Open);
}

bool TSQL_Core::sqlCheckValue(TSQL_Query &qryQuery, const QString &SQLString)
{
    sqlOpen(qryQuery, SQLString);
    const bool found = !qryQuery.Eof();
    qryQuery.Close();
    return found;
}

bool TSQL_Core::sqlCheckValue(TSQL_Query &qryQuery, const QString &SQLString, const TSQL_ParamArray &ParamArray)
{
    sqlOpen(qryQuery, SQLString, ParamArray);
    const bool found = !qryQuery.Eof();
    qryQuery.Close();
    return found;
}

// Once the statement is open, each way out closes it, so the caller's query can be used again even
// after an error in reading.
Variant TSQL_Core::ReadSingleValue(
    TSQL_Query &AQuery, const QString &SQLString, const TSQL_ParamArray *AParamArray, int AFieldIndex)
{
    Run(AQuery, SQLString, AParamArray && !AParamArray->isEmpty() ? AParamArray : nullptr, TRunKind::Open);
    Variant value = Variant::Null();
    try {
        if (!AQuery.Eof()) {
            // The index is checked only when a row exists: an empty result gives Null even for an
            // index out of range.
            if (AFieldIndex < 0 || AFieldIndex >= AQuery.FieldCount())
                throw Exception(QStringLiteral("Field index %1 out of range").arg(AFieldIndex));
            value = AQuery.Field(AFieldIndex).Value();
            AQuery.Next();
            if (!AQuery.Eof())
                throw Exception(QStringLiteral("The command returned more than one row."));
        }
    } catch (...) {
        AQuery.Close();
        throw;
    }
    AQuery.Close();
    return value;
}

Variant TSQL_Core::sqlGetValue(TSQL_Query &AQuery, const QString &SQLString)
{
    return ReadSingleValue(AQuery, SQLString, nullptr, 0);
}

Variant TSQL_Core::sqlGetValue(TSQL_Query &AQuery, const QString &SQLString, const TSQL_ParamArray &ParamArray)
{
    return ReadSingleValue(AQuery, SQLString, &ParamArray, 0);
}

Variant TSQL_Core::sqlGetValue(const QString &SQLString)
{
    TSQL_QueryPtr query = CreateQuery();
    return sqlGetValue(*query, SQLString);
}

Variant TSQL_Core::sqlGetValue(const QString &SQLString, const TSQL_ParamArray &ParamArray)
{
    TSQL_QueryPtr query = CreateQuery();
    return sqlGetValue(*query, SQLString, ParamArray);
}

Variant TSQL_Core::sqlGetValue(TSQL_Query &qryQuery, const TSQL_Parameters &ASqlQueryParameters)
{
    return ReadSingleValue(qryQuery, ASqlQueryParameters.SQLString, &ASqlQueryParameters.ParamArray, 0);
}

Variant TSQL_Core::sqlGetValue(const TSQL_Parameters &ASqlQueryParameters)
{
    TSQL_QueryPtr query = CreateQuery();
    return sqlGetValue(*query, ASqlQueryParameters);
}

Variant TSQL_Core::sqlGetValueOrNull(TSQL_Query &AQuery, const QString &SQLString)
{
    return sqlGetValue(AQuery, SQLString);
}

Variant TSQL_Core::sqlGetValueOrNull(TSQL_Query &AQuery, const QString &SQLString, const TSQL_ParamArray &ParamArray)
{
    return sqlGetValue(AQuery, SQLString, ParamArray);
}

Variant TSQL_Core::sqlGetValueByFieldIndex(TSQL_Query &AQuery, const QString &SQLString, int AFieldIndex)
{
    return ReadSingleValue(AQuery, SQLString, nullptr, AFieldIndex);
}

// The handler works on the very query being walked, so it must not move, close or reopen it;
// statements of its own need another query.
void TSQL_Core::Iterate(TSQL_Query &AQuery, const TSQL_Parameters &ASqlParameters, const TIterateHandler &AHandler)
{
    sqlOpen(AQuery, ASqlParameters);
    for (; !AQuery.Eof(); AQuery.Next())
        AHandler(AQuery);
    AQuery.Close();
}

void TSQL_Core::sqlIterate(TSQL_Query &AQuery, const QString &SQLString, const TIterateHandler &AHandler)
{
    TSQL_Parameters parameters;
    parameters.SetSqlQuery(SQLString);
    Iterate(AQuery, parameters, AHandler);
}

void TSQL_Core::sqlIterate(const QString &SQLString, const TIterateHandler &AHandler)
{
    TSQL_QueryPtr query = CreateQuery();
    sqlIterate(*query, SQLString, AHandler);
}

void TSQL_Core::sqlIterate(TSQL_Query &AQuery, const TSQL_Parameters &ASqlParameters, const TIterateHandler &AHandler)
{
    Iterate(AQuery, ASqlParameters, AHandler);
}

void TSQL_Core::sqlIterate(const TSQL_Parameters &ASqlParameters, const TIterateHandler &AHandler)
{
    TSQL_QueryPtr query = CreateQuery();
    Iterate(*query, ASqlParameters, AHandler);
}

// Names cannot be bound as parameters, so they are checked before they go into the text. Table Doc
// with key ID, deleted field Deleted, where-field OwnerID and id 7 gives SELECT COUNT([Doc].[ID])
// AS [RESULT] FROM [Doc] WHERE ([Doc].[OwnerID]=7) AND ([Doc].[Deleted]=0).
qint64 TSQL_Core::sqlGetCountByID(TSQL_Query *AQuery, const QString &ATableName, const QString &AKeyFieldName,
    const QString &ADeletedFieldName, const QString &AWhereFieldName, qint64 AID)
{
    CheckSqlIdentifier(ATableName);
    CheckSqlIdentifier(AKeyFieldName);
    CheckSqlIdentifier(AWhereFieldName);
    QString sql
        = Format(QStringLiteral("SELECT COUNT([%0:s].[%1:s]) AS [RESULT] FROM [%0:s] WHERE ([%0:s].[%2:s]=%3:d)"),
            {ATableName, AKeyFieldName, AWhereFieldName, AID});
    if (!ADeletedFieldName.isEmpty()) {
        CheckSqlIdentifier(ADeletedFieldName);
        sql += Format(QStringLiteral(" AND ([%0:s].[%1:s]=0)"), {ATableName, ADeletedFieldName});
    }
    Variant count;
    if (AQuery) {
        count = sqlGetValue(*AQuery, sql);
    } else {
        TSQL_QueryPtr query = CreateQuery();
        count = sqlGetValue(*query, sql);
    }
    return count.IsNull() ? 0 : count.ToInt64();
}

// ---- Values between rows and the data-access layer ----------------------------------------------

void TSQL_Core::SqlParameterToAdoParameter(const TSQL_Parameter &SqlParameter, TDbParam &UniParameter) const
{
    const Variant &value = SqlParameter.Value;
    switch (SqlParameter.DataType) {
    case ftString:
    case ftFixedChar:
    case ftWideString:
    case ftFixedWideChar:
        switch (GetSqlDriverType()) {
        case sdtSqlServer:
            UniParameter.Value = value;
            UniParameter.DataType = ftWideString;
            UniParameter.Size = int(TextOf(value).size());
            break;
        case sdtMySql:
            UniParameter.DataType = ftWideString;
            UniParameter.Value = value;
            break;
        default:
            RaiseInvalidDriverCodeException();
        }
        break;
    case ftBoolean:
        UniParameter.DataType = ftBoolean;
        UniParameter.Value = value.IsNull() ? Variant::Null() : Variant(value.ToBool());
        break;
    case ftCurrency:
    case ftDate:
    case ftDateTime:
        // Must come first: the next line reads the type chosen here to decide whether to convert
        // the value.
        AdjustAdoParameterDataType(SqlParameter.DataType, UniParameter);
        // ftLargeint arises here only for currency from version 97 on. Then 12.34 goes out as
        // 123400 and Null as 0; below 97 the value passes unconverted and Null stays Null.
        UniParameter.Value = UniParameter.DataType == ftLargeint ? Variant(GetVarNullOrZeroCurrency(value).Raw) : value;
        break;
    case ftGuid: {
        Variant guid = value;
        ConvertGuidVariantToText(guid);
        switch (GetSqlDriverType()) {
        case sdtSqlServer:
            UniParameter.DataType = ftGuid;
            break;
        case sdtMySql:
            UniParameter.DataType = ftString;
            break;
        default:
            RaiseInvalidDriverCodeException();
        }
        UniParameter.Value = guid;
        break;
    }
    default:
        UniParameter.DataType = SqlParameter.DataType;
        UniParameter.Value = value;
        break;
    }
}

// Version 96 gives ftCurrency, 97 gives ftLargeint. With no settings loaded the version is 0, and
// the older form is chosen.
void TSQL_Core::AdjustAdoParameterDataType(TFieldType AFieldType, TDbParam &AParameterObject) const
{
    switch (AFieldType) {
    case ftCurrency:
        AParameterObject.DataType = FTablesVersionDB < kCurrencyAsInt64Version ? ftCurrency : ftLargeint;
        break;
    case ftDate:
    case ftDateTime:
        AParameterObject.DataType = ftDateTime;
        break;
    default:
        AParameterObject.DataType = AFieldType;
        break;
    }
}

// The reading side of the same version switch: a stored 123400 becomes 12.34. Null comes back as
// Null here, while a Null currency parameter is sent as 0.
Variant TSQL_Core::ConvertFieldValueFromQuery(TFieldType AFieldType, const Variant &AValue) const
{
    if (AFieldType == ftCurrency && FTablesVersionDB >= kCurrencyAsInt64Version && !AValue.IsNull())
        return Variant(Currency::FromRaw(AValue.ToInt64()));
    if (AFieldType == ftGuid) {
        Variant guid = AValue;
        ConvertGuidVariantToText(guid);
        return guid;
    }
    return AValue;
}

QString TSQL_Core::GetEncryptionStatus()
{
    switch (GetSqlDriverType()) {
    case sdtSqlServer:
        try {
            // @@SPID is the session that runs this query, so the answer describes that connection
            // and not others in the pool. A refusal gives the message without statement text,
            // because Run adds none for an open.
            const Variant value = sqlGetValue(QStringLiteral(
                "SELECT encrypt_option as [RESULT] FROM sys.dm_exec_connections WHERE session_id = @@SPID"));
            return QStringLiteral("Encryption=\"") + TextOf(value) + QLatin1Char('"');
        } catch (const EAbort &) {
            throw;
        } catch (const Exception &e) {
            // A login without the right to read the connection view gets the server's word for it.
            return e.Message();
        }
    case sdtMySql: {
        TSQL_QueryPtr query = CreateQuery();
        // Column 0 of SHOW STATUS is the variable's name and column 1 its value, hence the index.
        // Unlike in the SQL Server branch, an error here goes on to the caller.
        const Variant version = sqlGetValueByFieldIndex(*query, QStringLiteral("SHOW STATUS LIKE 'Ssl_version'"), 1);
        const Variant cipher = sqlGetValueByFieldIndex(*query, QStringLiteral("SHOW STATUS LIKE 'Ssl_cipher'"), 1);
        return QStringLiteral("SSL Version=\"") + TextOf(version) + QStringLiteral("\", SSL Cipher=\"") + TextOf(cipher)
            + QLatin1Char('"');
    }
    default:
        return QString();
    }
}

} // namespace bcv
