/*
 * Brings a database from its stored schema version to the version the application expects, one
 * committed step at a time, and holds the data migrations for invoices. The interactive entry asks
 * about a run already marked in the settings, logs off and calls the plain entry, which takes a
 * server-side lock, compares the versions, runs the missing steps and then the index step. During
 * a run the settings row carries a start time and workstation name, and user actions record the
 * start, outcome and log. The invoice functions copy invoices with their items into GL_INVOICES2,
 * link office accounts to general ones and assign invoice numbers.
 */
#include "sql/schema/ClassDBC_FactoryUpgradeHelper.h"

#include "foundation/core/Exception.h"
#include "foundation/files/StdVersionInfo.h"
#include "foundation/text/TextRoutines.h"
#include "platform/dataaccess/DbConnection.h"
#include "platform/dataaccess/DbQuery.h"
#include "sql/driver/SQL_Core.h"
#include "sql/driver/ServerTimeManager.h"
#include "sql/driver/ServingWait.h"
#include "sql/driver/ValueTexts.h"
#include "sql/schema/SchemaIndexStep.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QSysInfo>

namespace bcv {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// The function-local static is constructed on first use, so a registration made during static
// initialisation of another unit still finds a live object. It stays empty until
// RegisterGlInvoiceItemTableFactory fills it, and GetMigratedInvoiceItems tests for that.
TGlInvoiceItemTableFactory &InvoiceItemTableFactory()
{
    static TGlInvoiceItemTableFactory factory;
    return factory;
}

// An Exception hands over its own Unicode message; other exceptions have just what(), which is
// read in the local 8-bit encoding.
QString MessageOf(const std::exception &e)
{
    if (const auto *exception = dynamic_cast<const Exception *>(&e))
        return exception->Message();
    return QString::fromLocal8Bit(e.what());
}

// The message on one line, ended as a sentence, as logs and message boxes show it.
QString OneLineMessage(const QString &message)
{
    return EnsureSentenceEnd(TextToSingleLine(message));
}

QString LocalNowText()
{
    return DateTimeToYmdHmsText(false, QDateTimeToDateTime(QDateTime::currentDateTime()));
}

QString OperatingSystemText()
{
    return QStringLiteral("%1 (%2 %3)")
        .arg(QSysInfo::prettyProductName(), QSysInfo::kernelType(), QSysInfo::kernelVersion());
}

// Total and available physical memory in bytes and the share in use, from the kernel's figures.
struct TMemoryStatus {
    quint64 Total = 0;
    quint64 Available = 0;
    int Load = 0;
};

// When the file cannot be opened the zeros are returned, so the log line shows 0 MB and 0% instead
// of the upgrade failing over a diagnostic.
TMemoryStatus ReadMemoryStatus()
{
    TMemoryStatus status;
    QFile file(QStringLiteral("/proc/meminfo"));
    if (!file.open(QIODevice::ReadOnly))
        return status;
    const auto kilobytes = [](const QByteArray &line) {
        // "MemTotal:       16316412 kB" is cut after the colon, trimmed and split at the space;
        // "16316412" times 1024 gives bytes. Text that is not a number yields 0.
        return line.mid(line.indexOf(':') + 1).trimmed().split(' ').value(0).toULongLong() * 1024;
    };
    // Files under /proc report a size of 0, so the content is read in one go rather than in a loop
    // that tests for the end of the file.
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (line.startsWith("MemTotal:"))
            status.Total = kilobytes(line);
        else if (line.startsWith("MemAvailable:"))
            status.Available = kilobytes(line);
    }
    // The guard prevents a division by zero. The available share is rounded down, so the load is
    // rounded up: 2999999 of 8000000 available is 37%, which gives a load of 63. Without a
    // MemAvailable line the load comes out as 100.
    if (status.Total > 0)
        status.Load = int(100 - status.Available * 100 / status.Total);
    return status;
}

QString MemoryStatusText()
{
    const TMemoryStatus status = ReadMemoryStatus();
    return QStringLiteral("Physical memory status: Total - %1 MB; Available - %2 MB; Load - %3%.")
        .arg(status.Total / 1048576)
        .arg(status.Available / 1048576)
        .arg(status.Load);
}

// The server-side lock that keeps two workstations from upgrading one database at once. It belongs
// to a connection of its own, which holds it for the whole run; a workstation that dies loses its
// connection and with it the lock.
class TUpgradeLock
{
public:
    // Returns with the lock held or throws. A try comes before the first look at the clock, so a
    // timeout of 0 still makes one attempt. If this constructor throws, the destructor does not
    // run, but FConnection is a member and is destroyed all the same.
    TUpgradeLock(TSQL_Core &AFramework, int ATimeoutSecs)
    {
        FDialect = AFramework.GetSqlDriverType() == sdtSqlServer ? TSchemaDialect::MSSQL : TSchemaDialect::MySQL;
        if (AFramework.GetSqlDriverType() != sdtSqlServer && AFramework.GetSqlDriverType() != sdtMySql)
            AFramework.RaiseInvalidDriverCodeException();
        FConnection = AFramework.CreateConnection();
        FConnection->Open();
        QElapsedTimer waited;
        waited.start();
        // Short tries with served pauses between them, so that a wait on the main thread keeps its
        // synchroniser going.
        while (!TryLock()) {
            // The widening keeps the product from overflowing an int, which would happen from
            // 2147484 seconds upwards.
            if (waited.elapsed() >= qint64(ATimeoutSecs) * 1000)
                throw Exception(UpgradeLockTimeoutMessage());
            SleepServing(250);
        }
    }
    // The explicit release runs while FConnection is still alive, since members are destroyed
    // after this body. Exceptions are swallowed because one leaving a destructor would end the
    // program.
    ~TUpgradeLock()
    {
        try {
            Value(UpgradeLockStatement(FDialect, false));
        } catch (...) {
            // Closing the connection below releases the lock anyway.
        }
    }
    TUpgradeLock(const TUpgradeLock &) = delete;
    TUpgradeLock &operator=(const TUpgradeLock &) = delete;

private:
    // True means taken, false means busy and worth another try; an error throws, so the
    // constructor does not wait out its timeout on a request that cannot succeed. On SQL Server 0
    // and 1 return true, -1 returns false and -999 throws. Null covers both a failed GET_LOCK and
    // an empty result.
    bool TryLock()
    {
        const Variant result = Value(UpgradeLockStatement(FDialect, true));
        if (result.IsNull())
            throw Exception(QStringLiteral("The database upgrade lock could not be requested from the server."));
        // GET_LOCK: 1 taken, 0 busy. sp_getapplock: 0 or 1 taken, -1 busy, below that an error.
        const qint64 code = result.ToInt64();
        if (FDialect == TSchemaDialect::MySQL)
            return code == 1;
        if (code < -1)
            throw Exception(
                QStringLiteral("The database upgrade lock could not be requested from the server (%1).").arg(code));
        return code >= 0;
    }
    // Returns the first column of the first row, or Null when there is no row. The release
    // statements go through here as well, because they too end in a result set.
    Variant Value(const QString &sql)
    {
        TDbQuery query(FConnection.get());
        query.SetParamCheck(false);
        query.SetSql(sql);
        query.Open();
        return query.Eof() ? Variant::Null() : query.Field(0).Value();
    }

    // Both statements must run on this connection: the lock belongs to its session, and another
    // session could not release it.
    TSchemaDialect FDialect;
    std::unique_ptr<TDbConnection> FConnection;
};

// The framework raises its stored version after every committed step. It keeps the version of the
// settings table, so the table is read again; the step's own last statement wrote the new version.
void TakeCommittedVersion(TSQL_Core &AFramework, int AVersion)
{
    AFramework.LoadDatabaseSettings();
    if (AFramework.TablesVersionDB() != AVersion)
        throw Exception(QStringLiteral("The settings row \"Tables\" holds version %1 after the upgrade to version %2.")
                            .arg(AFramework.TablesVersionDB())
                            .arg(AVersion));
}

void PostAction(IDatabaseUpgradeServices &AServices, TUpgradeUserActionType AType, qint64 AUserID,
    const QString &AObject, const QString &AError = QString())
{
    AServices.PostUserAction({AType, AUserID, AObject, AError});
}

} // namespace

QString UpgradeLockTimeoutMessage()
{
    return QStringLiteral("The database upgrade could not start because another workstation is upgrading the "
                          "database. Please try again when that upgrade has finished.");
}

// The acquiring forms ask with a wait of 0, because the waiting is done by the loop in
// TUpgradeLock. Acquire and release must name the same resource. On SQL Server a fixed name is
// enough, as application locks are scoped to the database; the session owner lets the lock outlast
// single transactions. On MySQL the name has 19 characters of prefix and 32 of MD5 text, 51 in
// total, below the limit of 64.
QString UpgradeLockStatement(TSchemaDialect ADialect, bool AAcquire)
{
    if (ADialect == TSchemaDialect::MSSQL)
        return AAcquire
            ? QStringLiteral("SET NOCOUNT ON; DECLARE @Result int; EXEC @Result = sp_getapplock @Resource = "
                             "N'BrindlecoveUpgrade', @LockMode = N'Exclusive', @LockOwner = N'Session', "
                             "@LockTimeout = 0; SELECT @Result;")
            : QStringLiteral("SET NOCOUNT ON; DECLARE @Result int; EXEC @Result = sp_releaseapplock "
                             "@Resource = N'BrindlecoveUpgrade', @LockOwner = N'Session'; SELECT @Result;");
    // GET_LOCK names are server-wide; the database's own name keeps other databases free. Hashed,
    // because a lock name may hold at most 64 characters.
    return AAcquire ? QStringLiteral("SELECT GET_LOCK(CONCAT('BrindlecoveUpgrade.', MD5(DATABASE())), 0)")
                    : QStringLiteral("SELECT RELEASE_LOCK(CONCAT('BrindlecoveUpgrade.', MD5(DATABASE())))");
}

void RegisterGlInvoiceItemTableFactory(TGlInvoiceItemTableFactory AFactory)
{
    InvoiceItemTableFactory() = std::move(AFactory);
}

// ---- The entries -------------------------------------------------------------------------------------

void GUI_UpgradeDatabase(IDatabaseUpgradeGuiSession &ASession, const TDatabaseUpgradeOptions &AOptions)
{
    TDateTime since = 0;
    QString workstation;
    ASession.Framework().DatabaseSettings().GetUpgradeValues(since, workstation);
    // A start time of 0 means that no run is marked. The marker can outlive a run whose process
    // died, so it leads to a question and not to a refusal; the lock in UpgradeDatabase is what
    // keeps two runs apart.
    if (since != 0) {
        QString question = QStringLiteral("The database upgrade is already in progress since ")
            + DateTimeToYmdHmsText(false, ASession.ServerTimeUtcToLocalTime(since));
        if (!workstation.isEmpty())
            question += QStringLiteral(" from workstation \"") + workstation + QLatin1Char('"');
        question = EnsureSentenceEnd(question)
            + QStringLiteral(" You can continue if the previous upgrade failed, otherwise please wait until the "
                             "already running upgrade process is finished.");
        if (!ASession.AskContinue(question))
            return;
    }
    ASession.SetHourglass(true);
    try {
        // The id is read before the log-off so that the upgrade's actions can still name the user
        // who started it. The log-off has to precede UpgradeDatabase, which refuses an established
        // connection.
        const qint64 userID = ASession.CurrentUserID();
        ASession.Logoff();
        UpgradeDatabase(ASession.Framework(), nullptr, ASession.UpgradeServices(), userID, AOptions);
        ASession.SetHourglass(false);
        ASession.ShowInformation(QStringLiteral("The database update was successful."));
    } catch (const std::exception &e) {
        ASession.SetHourglass(false);
        // Only the exception's text is flattened to one line, so the carriage return after the
        // introduction survives.
        ASession.ShowError(EnsureSentenceEnd(QStringLiteral("The database upgrade failed with the following error:\r")
            + TextToSingleLine(MessageOf(e))));
    }
}

void UpgradeDatabase(TSQL_Core &AFramework, QStringList *ALog, IDatabaseUpgradeServices &AServices, qint64 AUserID,
    const TDatabaseUpgradeOptions &AOptions)
{
    // Tested outside the try block, so a refused call leaves the framework's loaded settings as
    // they are.
    if (AFramework.IsConnectionEstablished())
        throw Exception(QStringLiteral("Cannot perform the database upgrade on the open connection"));
    try {
        // Taken before the version is read: a workstation that waited finds the work done.
        TUpgradeLock lock(AFramework, AOptions.LockTimeoutSecs);
        AFramework.LoadDatabaseSettings();
        // With application version 172 and database version 169, the steps 170, 171 and 172 run. A
        // database that is equal or newer skips this. A failed step makes RunDatabaseUpgrade
        // throw, and then the index step is not reached.
        if (AFramework.TablesVersionApp() > AFramework.TablesVersionDB())
            RunDatabaseUpgrade(AFramework, AFramework.TablesVersionDB(), AFramework.TablesVersionApp(), ALog, AServices,
                AUserID, AOptions);
        // Also for a database that was already current: it may predate the index step.
        RunIndexStep(AFramework);
    } catch (...) {
        // The lock has already been released by stack unwinding at this point; on the normal path
        // it also ends with the try block, before the settings are cleared.
        AFramework.ClearDatabaseSettings();
        throw;
    }
    AFramework.ClearDatabaseSettings();
}

// Runs the steps above ACurrentVersion up to and including ATargetVersion and stops at the first
// failure. Steps committed before it stay, so after a failure at 171 on the way from 169 to 172
// the database is at 170 and the next run resumes with 171. The failure is thrown only at the end,
// once the marker is gone and the actions are posted.
void RunDatabaseUpgrade(TSQL_Core &AFramework, int ACurrentVersion, int ATargetVersion, QStringList *ALog,
    IDatabaseUpgradeServices &AServices, qint64 AUserID, const TDatabaseUpgradeOptions &AOptions)
{
    // The conditional yields a temporary, which the const reference keeps alive until the function
    // returns.
    const TUpgradeStepRoutine &buildStep
        = AOptions.StepRoutine ? AOptions.StepRoutine : TUpgradeStepRoutine(BuildUpgradeStep);
    const QString computer = AServices.ComputerName();
    AServices.LoadUserActions();
    PostAction(AServices, uatUpgradeStarted, AUserID, computer);

    QStringList log;
    TSQL_DatabaseSettings &settings = AFramework.DatabaseSettings();
    // The local UTC time is corrected by the server delta, so the marker is in server time;
    // GUI_UpgradeDatabase converts it back for display. It is saved before the first step, so
    // other workstations can see the run and the settings reload after each step does not lose it.
    settings.SetUpgradeValues(TServerTimeManager::GetLocalTimeNowUTC() - AServices.ServerTimeUtcDelta(), computer);
    AFramework.SaveDatabaseSettings();

    QString errorText;
    bool failed = false;
    try {
        log << QStringLiteral("Database upgrade started at %1.").arg(LocalNowText())
            << QStringLiteral("Current version: %1. Target version: %2.").arg(ACurrentVersion).arg(ATargetVersion)
            << QStringLiteral("Brindlecove version: %1.").arg(GetApplicationVersionText())
            << QStringLiteral("OS version: %1.").arg(OperatingSystemText()) << MemoryStatusText();

        TDBC_FactoryUpgradeScriptBuilder builder;
        for (int version = ACurrentVersion + 1; version <= ATargetVersion; ++version) {
            try {
                builder.BeginUpdate();
                try {
                    // The builder is reused for each version; without the clearing, the statements
                    // of the previous step would run a second time.
                    builder.Clear();
                    buildStep(AFramework, quint32(version), builder);
                } catch (...) {
                    // BeginUpdate and EndUpdate stay paired when building a step throws.
                    builder.EndUpdate();
                    throw;
                }
                builder.EndUpdate();
                // One transaction on a connection of its own; the builder wrote the dialect itself.
                AFramework.ExecuteStatements(builder.Lines(), true, true, false);
                log << QStringLiteral("Successfully upgraded to version %1.").arg(version);
                // The step is already committed here. Reloading makes TablesVersionDB() equal to
                // this version while the next step is built, which GetMigratedInvoiceItems relies
                // on.
                TakeCommittedVersion(AFramework, version);
            } catch (const std::exception &e) {
                // The error is kept instead of rethrown, so the closing log line, the marker's
                // removal and the failure action still follow. The text is inserted by the last
                // arg call, so a "%1" inside an error message is left alone.
                errorText = OneLineMessage(MessageOf(e));
                log << QStringLiteral("Upgrade to version %1 FAILED with the following error(s): %2")
                           .arg(version)
                           .arg(errorText);
                failed = true;
                break;
            }
        }
        log << QStringLiteral("Database upgrade finished at %1.").arg(LocalNowText());
    } catch (...) {
        // The marker goes whatever happened; the error that ended the run is the one to report.
        try {
            settings.ClearUpgradeValues();
            AFramework.SaveDatabaseSettings();
        } catch (...) { }
        throw;
    }
    settings.ClearUpgradeValues();
    AFramework.SaveDatabaseSettings();

    if (failed)
        PostAction(AServices, uatUpgradeFailed, AUserID, computer, errorText);
    else
        PostAction(AServices, uatUpgradeFinished, AUserID, computer);
    if (!log.isEmpty())
        PostAction(AServices, uatUpgradeLog, AUserID, log.join(kCrLf));
    // Filled before the throw below, so the caller gets the log of a failed run too. A line of 47
    // equals signs separates it from the next run's log.
    if (ALog) {
        *ALog << log;
        ALog->append(QString(47, QLatin1Char('=')) + kCrLf + kCrLf);
    }
    if (failed)
        throw Exception(errorText);
}

// ---- The invoice migrations --------------------------------------------------------------------------

void GetMigratedInvoiceItems(TSQL_Core &AFramework, Variant &AItems, qint64 AInvoiceID)
{
    AItems = Variant::Null();
    // In RunDatabaseUpgrade the stored version is 169 while step 170 is built and executed; at
    // other versions the call throws.
    if (AFramework.TablesVersionDB() != 169)
        throw Exception(QStringLiteral("Invalid database version: %1").arg(AFramework.TablesVersionDB()));
    const TGlInvoiceItemTableFactory &factory = InvoiceItemTableFactory();
    if (!factory)
        throw Exception(QStringLiteral("The invoice items cannot be migrated: no invoice item table is registered."));
    std::unique_ptr<IGlInvoiceItemTable> table = factory(AFramework);

    TSQL_Parameter invoiceID;
    invoiceID.Name = QStringLiteral("I_ID");
    invoiceID.DataType = ftLargeint;
    invoiceID.Value = Variant(AInvoiceID);
    TSQL_Parameters select;
    // From TT_WORK_TIME just WT_ID is selected, so looking up II_ID by name finds the item's own
    // column. The left join keeps items without a work-time row; their WT_ID is null.
    select.SetSqlAndParameters(
        QStringLiteral(
            "SELECT GL_INVOICE_ITEMS.*, TT_WORK_TIME.WT_ID FROM GL_INVOICE_ITEMS LEFT JOIN TT_WORK_TIME ON "
            "TT_WORK_TIME.II_ID = GL_INVOICE_ITEMS.II_ID WHERE GL_INVOICE_ITEMS.I_ID=:I_ID AND II_DELETED=0"),
        {invoiceID});
    // Treats 0 as "no reference": null and 0 both give Null, while 42 gives 42, as a 64-bit value
    // when wide is set and as a 32-bit one otherwise.
    const auto nullIfZero = [](const Variant &value, bool wide) {
        const qint64 number = value.IsNull() ? 0 : value.ToInt64();
        if (number == 0)
            return Variant::Null();
        return wide ? Variant(number) : Variant(qint32(number));
    };
    // The stored integer is taken as the currency's raw value, not as whole units; null becomes an
    // amount of zero.
    const auto fixedPoint
        = [](const Variant &value) { return Variant(Currency::FromRaw(value.IsNull() ? 0 : value.ToInt64())); };
    AFramework.sqlIterate(select, [&](TSQL_Query &AQuery) {
        const auto field = [&](const char *name) { return AQuery.FieldByName(QString::fromLatin1(name)).Value(); };
        const Variant workTime = field("WT_ID");
        // The old comment fills both the billing description and the comments, and the rich-text
        // column starts out null. A_ID is renamed to ACCOUNT_ID and narrowed to 32 bits.
        table->AddItem({
            {QStringLiteral("II_ID"), nullIfZero(field("II_ID"), true)},
            {QStringLiteral("ACCOUNT_ID"), nullIfZero(field("A_ID"), false)},
            {QStringLiteral("II_RATE"), fixedPoint(field("II_RATE"))},
            {QStringLiteral("II_QTY"), fixedPoint(field("II_QTY"))},
            {QStringLiteral("II_WEEK"), field("II_WEEK")},
            {QStringLiteral("II_MONTH"), field("II_MONTH")},
            {QStringLiteral("II_QUARTER"), field("II_QUARTER")},
            {QStringLiteral("II_YEAR"), field("II_YEAR")},
            {QStringLiteral("II_SERVICED"), field("II_SERVICED")},
            {QStringLiteral("II_CREATED_TIMESTAMP_UTC"), field("II_CREATED_TIMESTAMP_UTC")},
            {QStringLiteral("II_UPDATED_TIMESTAMP_UTC"), field("II_UPDATED_TIMESTAMP_UTC")},
            {QStringLiteral("II_BILLING_DESCRIPTION"), field("II_COMMENTS")},
            {QStringLiteral("II_COMMENTS"), field("II_COMMENTS")},
            {QStringLiteral("II_COMMENTS_RTF"), Variant::Null()},
            {QStringLiteral("WT_ID"), workTime.IsNull() ? Variant::Null() : Variant(workTime.ToInt64())},
        });
    });
    AItems = table->SaveToVariant();
}

namespace {

TSQL_Parameter Param(const QString &AName, TFieldType AType, const Variant &AValue)
{
    TSQL_Parameter parameter;
    parameter.Name = AName;
    parameter.DataType = AType;
    parameter.Value = AValue;
    return parameter;
}

} // namespace

void MigrateGlInvoices(TSQL_Core &AFramework)
{
    const bool mssql = AFramework.GetSqlDriverType() == sdtSqlServer;
    // Two queries are needed because rows stays open as the read cursor while writer executes the
    // inserts.
    TSQL_QueryPtr rows = AFramework.CreateQuery();
    TSQL_QueryPtr writer = AFramework.CreateQuery();
    // Invoices copied by an earlier run that failed part-way are skipped, so the step can run again.
    AFramework.sqlOpen(*rows,
        QStringLiteral("SELECT * FROM GL_INVOICES WHERE I_DELETED=0 AND NOT EXISTS (SELECT 1 FROM GL_INVOICES2 WHERE "
                       "GL_INVOICES2.INVOICE_ID = GL_INVOICES.I_ID)"));
    // The old I_ID is written into INVOICE_ID, which SQL Server allows for an identity column only
    // under this setting. Keeping the id is also what lets the NOT EXISTS test recognise copied
    // invoices. The setting lasts for the session, so it is switched off on both the normal and
    // the failing path.
    if (mssql)
        AFramework.sqlExec(*writer, QStringLiteral("SET IDENTITY_INSERT GL_INVOICES2 ON;"));
    try {
        const QString insert = QStringLiteral(
            "INSERT INTO [GL_INVOICES2] (INVOICE_ID, CUSTOMER_ID, CO_ID, INVOICE_CURRENCY_ID, INVOICE_TYPE, "
            "INVOICE_ISSUED, INVOICE_STATUS, INVOICE_PAID, INVOICE_ITEMS, INVOICE_COMMENTS, INVOICE_COMMENTS_RTF, "
            "INVOICE_CREATED_TIMESTAMP_UTC, INVOICE_UPDATED_TIMESTAMP_UTC, INVOICE_DELETED, "
            "INVOICE_QUICKBOOKS_LIST_ID, INVOICE_QUICKBOOKS_SYNC_STATUS, INVOICE_QUICKBOOKS_SYNC_DIRECTION, "
            "INVOICE_QUICKBOOKS_SYNC_TIMESTAMP_UTC ) VALUES (:p1, :p2, :p3, :p4, :p5, :p6, :p7, :p8, :p9, :p10, :p11, "
            ":p12, :p13, :p14, :p15, :p16, :p17, :p18)");
        for (; !rows->Eof(); rows->Next()) {
            const auto field = [&](const char *name) { return rows->FieldByName(QString::fromLatin1(name)).Value(); };
            const qint64 invoiceID = field("I_ID").ToInt64();
            Variant items;
            GetMigratedInvoiceItems(AFramework, items, invoiceID);
            const Variant status = field("I_STATUS");
            AFramework.sqlExec(*writer, insert,
                {
                    Param(QStringLiteral("p1"), ftLargeint, Variant(invoiceID)),
                    Param(QStringLiteral("p2"), ftLargeint, field("CUSTOMER_ID")),
                    Param(QStringLiteral("p3"), ftLargeint, field("CO_ID")),
                    Param(QStringLiteral("p4"), ftInteger, Variant(qint32(1))), // ctUSD
                    Param(QStringLiteral("p5"), ftInteger, field("I_TYPE")),
                    Param(QStringLiteral("p6"), ftDateTime, field("I_ISSUED")),
                    Param(QStringLiteral("p7"), ftInteger,
                        status.IsNull() ? Variant::Null() : Variant(qint32(status.ToInt32() + 1))),
                    Param(QStringLiteral("p8"), ftLargeint, field("I_PAID")),
                    Param(QStringLiteral("p9"), ftBlob, items),
                    Param(QStringLiteral("p10"), ftWideString, field("I_COMMENTS")),
                    Param(QStringLiteral("p11"), ftBlob, Variant::Null()),
                    Param(QStringLiteral("p12"), ftDateTime, field("I_CREATED")),
                    Param(QStringLiteral("p13"), ftDateTime, field("I_UPDATED")),
                    Param(QStringLiteral("p14"), ftBoolean, field("I_DELETED")),
                    Param(QStringLiteral("p15"), ftWideString, field("I_QUICKBOOKS_LIST_ID")),
                    Param(QStringLiteral("p16"), ftBoolean, field("I_QUICKBOOKS_SYNC_STATUS")),
                    Param(QStringLiteral("p17"), ftInteger, field("I_QUICKBOOKS_SYNC_DIRECTION")),
                    Param(QStringLiteral("p18"), ftDateTime, field("I_QUICKBOOKS_SYNC_TIMESTAMP_UTC")),
                });
        }
    } catch (...) {
        if (mssql) {
            try {
                AFramework.sqlExec(*writer, QStringLiteral("SET IDENTITY_INSERT GL_INVOICES2 OFF;"));
            } catch (...) {
                // The insert's failure is the one to report.
            }
        }
        throw;
    }
    if (mssql)
        AFramework.sqlExec(*writer, QStringLiteral("SET IDENTITY_INSERT GL_INVOICES2 OFF;"));
    rows->Close();

    // Office accounts take the general account of the same name as their parent.
    struct TAccount {
        qint64 ID;
        QString Name;
    };
    // Reads the id and name by position, so the SELECT must list them in that order. The rows are
    // gathered first, so the updates below do not run inside an open read.
    const auto accounts = [&](const QString &sql) {
        QList<TAccount> list;
        AFramework.sqlIterate(sql, [&](TSQL_Query &AQuery) {
            list.append({AQuery.Field(0).Value().ToInt64(), AQuery.Field(1).Value().ToString()});
        });
        return list;
    };
    const QList<TAccount> officeAccounts = accounts(QStringLiteral(
        "SELECT [A_ID], [A_NAME] FROM GL_ACCOUNTS WHERE (A_DELETED=0) AND ([CO_ID] IS NOT NULL) AND ([CO_ID]<>0)"));
    const QList<TAccount> generalAccounts = accounts(QStringLiteral(
        "SELECT [A_ID], [A_NAME] FROM GL_ACCOUNTS WHERE (A_DELETED=0) AND (([CO_ID] IS NULL) OR ([CO_ID]=0))"));
    // Names must match exactly, including case. If office account 12 and general account 5 are
    // both called "Travel", account 12 gets A_PARENT_ID 5. The break takes the first of several
    // general accounts with that name; an office account without a match keeps its parent value.
    for (const TAccount &office : officeAccounts) {
        for (const TAccount &general : generalAccounts) {
            if (general.Name != office.Name)
                continue;
            AFramework.sqlExec(*writer, QStringLiteral("UPDATE GL_ACCOUNTS SET A_PARENT_ID=:p1 WHERE A_ID=:p2;"),
                {Param(QStringLiteral("p1"), ftLargeint, Variant(general.ID)),
                    Param(QStringLiteral("p2"), ftLargeint, Variant(office.ID))});
            break;
        }
    }
}

// Gives each undeleted row of GL_INVOICES2 a number from its own CreateCodeNumber call and the
// same INVOICE_FOR text. Existing numbers are not tested for, so a second run would replace them.
// The ids are collected before the first update, which keeps the read finished before the writes
// begin.
void NumberMigratedInvoices(TSQL_Core &AFramework, TServerTimeManager &AServerTime)
{
    QList<qint64> invoices;
    AFramework.sqlIterate(QStringLiteral("SELECT INVOICE_ID FROM GL_INVOICES2 WHERE INVOICE_DELETED=0"),
        [&](TSQL_Query &AQuery) { invoices.append(AQuery.Field(0).Value().ToInt64()); });
    TSQL_QueryPtr writer = AFramework.CreateQuery();
    for (qint64 invoiceID : invoices)
        AFramework.sqlExec(*writer,
            QStringLiteral(
                "UPDATE GL_INVOICES2 SET INVOICE_NUMBER=:p1, INVOICE_FOR='Services Provided' WHERE INVOICE_ID=:p2;"),
            {Param(QStringLiteral("p1"), ftWideString, Variant(AServerTime.CreateCodeNumber())),
                Param(QStringLiteral("p2"), ftLargeint, Variant(invoiceID))});
}

} // namespace bcv
