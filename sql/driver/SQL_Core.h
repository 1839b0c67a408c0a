// The query runner every caller of the database uses: connecting, statements with named parameters
// and a retry policy for transient failures, single values, row iteration, value conversion between
// rows and the data-access layer, and the database's settings with its schema version.
#pragma once

#include "sql/driver/SQL_DatabaseSettings.h"
#include "sql/driver/SQL_Driver.h"
#include "sql/driver/SQL_Parameters.h"

#include <QUuid>
#include <functional>

namespace bcv {

/// A currency value of a variant: Null and Empty as 0, doubles and currency converted, any other
/// value only when it reads as 0; else raises "Variant is not of type currency in
/// GetVarNullOrZeroCurrency: VarType=" and the type number. Pure; any thread.
Currency GetVarNullOrZeroCurrency(const Variant &AValue);

/// Runs statements of one connection profile. Holds no lock: every operation works on its own query
/// (from the pool) or on the caller's, so threads run side by side on separate connections. Connect and
/// Disconnect are not guarded against statements running at the same time: callers stop their
/// background work first. Statement failures raise EDbError (see the retry policy in
/// docs/sql-driver.md); EAbort and exceptions that are not bcv::Exception pass through untouched.
class TSQL_Core : public TSQL_Driver
{
public:
    /// Called once per row with the open query.
    using TIterateHandler = std::function<void(TSQL_Query &AQuery)>;

    TSQL_Core(TSQL_DatabaseConnectionSettings *ASQL_DatabaseConnectionSettingsPtr, int ATablesVersionApp,
        TStdClock *APoolClock = nullptr);
    ~TSQL_Core() override;

    /// Nothing when connected. Raises "Failed to connect to the database - the database connection
    /// settings are not defined" for incomplete settings; otherwise sets the pool's mode for the driver
    /// kind and loads the settings table (the first connection is made there). On failure it stays not
    /// connected, with an empty pool.
    virtual void Connect();
    /// Not connected, the pool emptied, the settings cleared.
    virtual void Disconnect();
    bool IsConnectionEstablished() const { return FIsConnectionEstablished; }

    int TablesVersionDB() const { return FTablesVersionDB; }
    int TablesVersionApp() const { return FTablesVersionApp; }
    bool NeedToUpgradeApplication() const { return FNeedToUpgradeApplication; }
    bool NeedToUpgradeDatabase() const { return FNeedToUpgradeDatabase; }
    TSQL_DatabaseSettings &DatabaseSettings() { return *FDatabaseSettings; }
    const QString &CurrentConnectionName() const { return FCurrentConnectionName; }
    void SetCurrentConnectionName(const QString &AName) { FCurrentConnectionName = AName; }

    /// Both flags false, schema version 0, settings back to their defaults.
    void ClearDatabaseSettings();
    /// Loads the settings table, compares "Tables" with the version the program expects, gives the
    /// database a "DatabaseGUID" when it has none (saved at once) and copies it into the connection
    /// settings.
    void LoadDatabaseSettings();
    /// Writes the changed settings on a query of its own.
    void SaveDatabaseSettings();

    /// A new GUID as "{…}" text; a new GUID value.
    static QString NewGuid();
    static QUuid NewClassID();

    // ---- Statements. Forms with a query use the caller's and leave it to the caller; forms without
    // one take a query from the pool and give it back whatever happens.

    /// Runs a statement without parameters (as written: colons are no parameters); rows affected.
    qint64 sqlExec(TSQL_Query &AQuery, const QString &SQLString);
    qint64 sqlExec(const QString &SQLString);
    /// Runs a statement with parameters; rows affected.
    qint64 sqlExec(TSQL_Query &AQuery, const QString &SQLString, const TSQL_ParamArray &ParamArray);
    qint64 sqlExec(const QString &SQLString, const TSQL_ParamArray &ParamArray);
    /// The parameter form when there are parameters, else the plain form.
    qint64 sqlExec(TSQL_Query &AQuery, const TSQL_Parameters &SqlQueryParameters);
    /// Rewrites the statement and runs it once on the connection, without retries.
    qint64 sqlExec(TDbConnection &AConnection, const QString &SQLString);

    /// Opens the statement; the query stays open.
    void sqlOpen(TSQL_Query &qryQuery, const QString &SQLString);
    void sqlOpen(TSQL_Query &qryQuery, const QString &SQLString, const TSQL_ParamArray &ParamArray);
    void sqlOpen(TSQL_Query &qryQuery, const TSQL_Parameters &ASqlQueryParameters);

    /// Whether the statement returns a row; the query is closed afterwards.
    bool sqlCheckValue(TSQL_Query &qryQuery, const QString &SQLString);
    bool sqlCheckValue(TSQL_Query &qryQuery, const QString &SQLString, const TSQL_ParamArray &ParamArray);

    /// The first column of the only row, Null when there is none; raises "The command returned more than
    /// one row." for a second row. The query is closed afterwards in every case.
    Variant sqlGetValue(TSQL_Query &AQuery, const QString &SQLString);
    Variant sqlGetValue(TSQL_Query &AQuery, const QString &SQLString, const TSQL_ParamArray &ParamArray);
    Variant sqlGetValue(const QString &SQLString);
    Variant sqlGetValue(const QString &SQLString, const TSQL_ParamArray &ParamArray);
    Variant sqlGetValue(TSQL_Query &qryQuery, const TSQL_Parameters &ASqlQueryParameters);
    Variant sqlGetValue(const TSQL_Parameters &ASqlQueryParameters);
    Variant sqlGetValueOrNull(TSQL_Query &AQuery, const QString &SQLString);
    Variant sqlGetValueOrNull(TSQL_Query &AQuery, const QString &SQLString, const TSQL_ParamArray &ParamArray);
    /// As sqlGetValue for the column at AFieldIndex.
    Variant sqlGetValueByFieldIndex(TSQL_Query &AQuery, const QString &SQLString, int AFieldIndex);

    /// Calls the handler for every row in order, then closes. A failure in the handler leaves the
    /// caller's query open (the own-query forms give theirs back).
    void sqlIterate(TSQL_Query &AQuery, const QString &SQLString, const TIterateHandler &AHandler);
    void sqlIterate(const QString &SQLString, const TIterateHandler &AHandler);
    void sqlIterate(TSQL_Query &AQuery, const TSQL_Parameters &ASqlParameters, const TIterateHandler &AHandler);
    void sqlIterate(const TSQL_Parameters &ASqlParameters, const TIterateHandler &AHandler);

    /// COUNT of the key field of the rows whose where-field equals the id (and, with a deleted-field name,
    /// whose deleted flag is 0); 0 for Null. On AQuery, or an own query when it is null. The names must
    /// be plain identifiers (else "Invalid identifier in SQL: …").
    qint64 sqlGetCountByID(TSQL_Query *AQuery, const QString &ATableName, const QString &AKeyFieldName,
        const QString &ADeletedFieldName, const QString &AWhereFieldName, qint64 AID);

    /// Fills a layer parameter from a row parameter for the driver kind and schema version: texts as
    /// wide text, Booleans as bit, currency from schema version 97 on as the 64-bit count of
    /// ten-thousandths (Null as 0), dates as date-time, GUIDs as text. Raises "Invalid SQL driver code: "
    /// and "Variant is not of type currency in GetVarNullOrZeroCurrency: VarType=" and the type number.
    void SqlParameterToAdoParameter(const TSQL_Parameter &SqlParameter, TDbParam &UniParameter) const;
    /// The type of a parameter a caller fills itself: currency as SqlParameterToAdoParameter chooses.
    void AdjustAdoParameterDataType(TFieldType AFieldType, TDbParam &AParameterObject) const;
    /// A value read from a query for a row field of the type: currency from schema version 97 on from
    /// its 64-bit count, GUIDs as text, others as read.
    Variant ConvertFieldValueFromQuery(TFieldType AFieldType, const Variant &AValue) const;

    /// The transport encryption of a connection: SQL Server "Encryption="…"" (or the server's message
    /// when the view is not allowed), MySQL "SSL Version="…", SSL Cipher="…"", else empty.
    QString GetEncryptionStatus();

protected:
    int FTablesVersionDB = 0;
    int FTablesVersionApp;
    bool FNeedToUpgradeApplication = false;
    bool FNeedToUpgradeDatabase = false;
    std::unique_ptr<TSQL_DatabaseSettings> FDatabaseSettings;
    QString FCurrentConnectionName;
    bool FIsConnectionEstablished = false;

private:
    enum class TRunKind { ExecPlain, ExecParams, Open };
    qint64 Run(TSQL_Query &AQuery, const QString &SQLString, const TSQL_ParamArray *AParamArray, TRunKind AKind);
    Variant ReadSingleValue(
        TSQL_Query &AQuery, const QString &SQLString, const TSQL_ParamArray *AParamArray, int AFieldIndex);
    void Iterate(TSQL_Query &AQuery, const TSQL_Parameters &ASqlParameters, const TIterateHandler &AHandler);
};

} // namespace bcv
