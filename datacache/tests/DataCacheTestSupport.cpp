#include "datacache/tests/DataCacheTestSupport.h"

#include "sql/schema/ChangeLogTriggers.h"
#include "sql/schema/DbSchemaConnection.h"
#include "sql/schema/SchemaCreation.h"

#include <QProcess>
#include <QStandardPaths>

namespace bcv::test {

namespace {

std::mutex GCaptureLock;
QStringList GCaptured; // guarded by GCaptureLock
QtMessageHandler GPreviousHandler = nullptr;

} // namespace

TLogCapture::TLogCapture()
{
    std::lock_guard guard(GCaptureLock);
    GCaptured.clear();
    FPrevious = qInstallMessageHandler(&TLogCapture::Handler);
    GPreviousHandler = FPrevious;
}

TLogCapture::~TLogCapture()
{
    qInstallMessageHandler(FPrevious);
}

QStringList TLogCapture::Messages() const
{
    std::lock_guard guard(GCaptureLock);
    return GCaptured;
}

void TLogCapture::Handler(QtMsgType AType, const QMessageLogContext &AContext, const QString &AMessage)
{
    if (AContext.category && QLatin1String(AContext.category) == QLatin1String("bcv.datacache")) {
        std::lock_guard guard(GCaptureLock);
        GCaptured << AMessage;
        return;
    }
    if (GPreviousHandler)
        GPreviousHandler(AType, AContext, AMessage);
}

qint64 WriteLocally(
    TDBC_Base &AController, TDBC_Record &ARecord, TDBC_TransactionType ATransactionType, void *ABroadcaster)
{
    TDBC_Factory &factory = *AController.DBC_Factory();
    TDBC_Monitor &monitor = *AController.DBC_Monitor();
    TSQL_QueryPtr query = factory.CreateQuery();
    monitor.Subscribers().LockDbcmtIds();
    qint64 id = 0;
    try {
        switch (ATransactionType) {
        case ttInsert:
            id = ARecord.ExecInsert(*query, true);
            break;
        case ttUpdate:
            ARecord.ExecUpdate(*query);
            id = ARecord.GetIdentityValue();
            break;
        default:
            ARecord.ExecDelete(*query);
            id = ARecord.GetIdentityValue();
            break;
        }
        if (ARecord.DbcmtIdIndex() >= 0) {
            const Variant dbcmtId = factory.sqlGetValue(*query,
                QStringLiteral("SELECT %1 FROM %2 WHERE %3=%4")
                    .arg(ARecord.GetNameByIndex(ARecord.DbcmtIdIndex()), ARecord.TableName(), ARecord.IdentityName())
                    .arg(id));
            ARecord.SetDbcmtId(dbcmtId.IsNull() ? 0 : dbcmtId.ToInt64());
            if (AController.IsPolling() && monitor.IsPolling())
                monitor.Subscribers().UpdateDbcmtId(&AController, AController.EntityType(), id, ARecord.DbcmtId());
        }
    } catch (...) {
        monitor.Subscribers().UnlockDbcmtIds();
        throw;
    }
    monitor.Subscribers().UnlockDbcmtIds();
    monitor.FireDBCMT(
        AController.EntityType(), id, ATransactionType, ABroadcaster, &ARecord, &AController, false, ARecord.DbcmtId());
    return id;
}

void DataCacheDatabase::SetUp()
{
    DriverDatabase::SetUp();
    if (IsSkipped() || HasFatalFailure())
        return;
    CreateSettingsTable(TablesVersion());
    std::unique_ptr<TDbConnection> connection = OtherConnection();
    TDbSchemaConnection schema(*connection);
    for (const char *name : {"DBCMT", "TT_NOTES", "CAL_ACCOUNTS"}) {
        const TSchemaTable &table = *FindSchemaTable(QLatin1String(name));
        schema.Execute(CreateTableStatement(TSchemaDialect::MySQL, table, kSchemaVersion));
        if (!table.TrackedAt(kSchemaVersion))
            continue;
        const TChangeLogTarget target {QLatin1String(table.Name), table.Identity()->NameIn(TSchemaDialect::MySQL),
            QLatin1String(table.ChangeLog.ChangeIdColumn), table.ChangeLog.EntityType};
        for (const TChangeLogTrigger &trigger : ChangeLogTriggers(TSchemaDialect::MySQL, target))
            schema.Execute(trigger.Create);
    }
}

void DataCacheDatabase::TearDown()
{
    for (std::unique_ptr<TDBC_Factory> &workstation : FWorkstations) {
        try {
            workstation->Disconnect();
        } catch (const Exception &e) {
            ADD_FAILURE() << "disconnect failed: " << e.what();
        }
        workstation.reset();
    }
    FWorkstations.clear();
    DriverDatabase::TearDown();
}

TDBC_Factory &DataCacheDatabase::NewWorkstation()
{
    FWorkstations.push_back(std::make_unique<TDBC_Factory>(&FSettings, 205));
    return *FWorkstations.back();
}

void DataCacheDatabase::RunClientProcess(const QString &ASql) const
{
    QString client = QStandardPaths::findExecutable(QStringLiteral("mariadb"));
    if (client.isEmpty())
        client = QStandardPaths::findExecutable(QStringLiteral("mysql"));
    if (client.isEmpty())
        throw Exception(QStringLiteral("The server's command-line client was not found"));
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("MYSQL_PWD"), Server().Password);
    process.setProcessEnvironment(environment);
    process.start(client,
        {QStringLiteral("--no-defaults"), QStringLiteral("--protocol=TCP"), QStringLiteral("-h"), Server().Host,
            QStringLiteral("-P"), QString::number(Server().Port), QStringLiteral("-u"), Server().User, DatabaseName(),
            QStringLiteral("-e"), ASql});
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        throw Exception(QStringLiteral("The client failed: ") + QString::fromUtf8(process.readAllStandardError()));
}

} // namespace bcv::test
