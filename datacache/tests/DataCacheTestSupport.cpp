/*
 * Runs data-cache factories as separate workstations over one test database, so that tests can
 * watch a change made in one place arrive in another. The fixture's SetUp prepares the settings
 * and the tracked tables with their triggers; NewWorkstation then adds factories, and rows are
 * written through WriteLocally or, as by a foreign program, through RunClientProcess. PollUntil
 * drives polling and the event loop until the expected deliveries have come. LiveTestWorkstations
 * lists the same factories without owning them, so TearDown empties it before freeing any.
 * TLogCapture works apart from the database and diverts one log category into a list.
 */
#include "datacache/tests/DataCacheTestSupport.h"

#include "sql/schema/ChangeLogTriggers.h"
#include "sql/schema/DbSchemaConnection.h"
#include "sql/schema/SchemaCreation.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>

namespace bcv::test {

namespace {

// These are globals because Qt takes a plain function pointer as message handler, which leaves
// Handler no object to reach.
std::mutex GCaptureLock;
QStringList GCaptured; // guarded by GCaptureLock
QtMessageHandler GPreviousHandler = nullptr;

} // namespace

TLogCapture::TLogCapture()
{
    // Captures must not overlap: they share one list, and each new one empties it.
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
    // Messages of this category are kept and go no further, so they do not show in the test
    // output; the rest pass on to the handler that was installed before.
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
    // The record must have been created by this very controller, since the notification goes
    // through the record's parent.
    Q_ASSERT(ARecord.ParentDBC() == &AController);
    switch (ATransactionType) {
    case ttInsert:
        ARecord.NotifyDBC_Insert(ABroadcaster);
        break;
    case ttUpdate:
        ARecord.NotifyDBC_Update(ABroadcaster);
        break;
    default:
        ARecord.NotifyDBC_Delete(ABroadcaster);
        break;
    }
    // Read after the notification, so that an insert returns the id the new row was given.
    return ARecord.GetIdentityValue();
}

void DataCacheDatabase::SetUp()
{
    DriverDatabase::SetUp();
    // A fatal assertion in the base SetUp leaves only that function, so its outcome has to be
    // checked here before the database is used.
    if (IsSkipped() || HasFatalFailure())
        return;
    CreateSettingsTable(TablesVersion());
    CreateTrackedTables(
        {QStringLiteral("DBCMT"), QStringLiteral("TT_NOTES"), QStringLiteral("CAL_ACCOUNTS")}, kSchemaVersion);
}

void DataCacheDatabase::CreateTrackedTables(const QStringList &ANames, int AVersion)
{
    // The qualifier is needed: the member of the same name hides the free function.
    test::CreateTrackedTables(*OtherConnection(), ANames, AVersion);
}

void CreateTrackedTables(TDbConnection &AConnection, const QStringList &ANames, int AVersion)
{
    TDbSchemaConnection schema(AConnection);
    for (const QString &name : ANames) {
        const TSchemaTable *table = FindSchemaTable(name);
        // An unknown name stops the loop, but the tables named before it have already been
        // created.
        if (!table)
            throw Exception(QStringLiteral("No table %1 in the schema").arg(name));
        schema.Execute(CreateTableStatement(TSchemaDialect::MySQL, *table, AVersion));
        if (!table->TrackedAt(AVersion))
            continue;
        const TChangeLogTarget target {QLatin1String(table->Name), table->Identity()->NameIn(TSchemaDialect::MySQL),
            QLatin1String(table->ChangeLog.ChangeIdColumn), table->ChangeLog.EntityType};
        // The triggers come after the table because MySQL refuses a trigger on a table that does
        // not exist.
        for (const TChangeLogTrigger &trigger : ChangeLogTriggers(TSchemaDialect::MySQL, target))
            schema.Execute(trigger.Create);
    }
}

std::vector<TDBC_Factory *> &LiveTestWorkstations()
{
    static std::vector<TDBC_Factory *> workstations;
    return workstations;
}

void DataCacheDatabase::TearDown()
{
    // Listeners that are fixture members are destroyed after TearDown; with the list empty, their
    // destructors do not touch freed factories.
    LiveTestWorkstations().clear();
    for (std::unique_ptr<TDBC_Factory> &workstation : FWorkstations) {
        // A failed disconnect fails the test but does not stop the loop, so the other workstations
        // and the database are still cleaned up.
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
    // Held by pointer, so the returned reference stays valid when the vector grows.
    FWorkstations.push_back(std::make_unique<TDBC_Factory>(&FSettings, 205));
    LiveTestWorkstations().push_back(FWorkstations.back().get());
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
    // The client reads the password from this variable, which keeps it off the command line.
    environment.insert(QStringLiteral("MYSQL_PWD"), Server().Password);
    process.setProcessEnvironment(environment);
    // The client accepts --no-defaults only as its first option; it keeps option files on the
    // machine from changing the run. Forcing TCP makes the port count even for localhost, where
    // the client would otherwise use a socket.
    process.start(client,
        {QStringLiteral("--no-defaults"), QStringLiteral("--protocol=TCP"), QStringLiteral("-h"), Server().Host,
            QStringLiteral("-P"), QString::number(Server().Port), QStringLiteral("-u"), Server().User, DatabaseName(),
            QStringLiteral("-e"), ASql});
    // The wait also returns false when the client could not start. After a timeout of 30 seconds
    // the throw destroys the QProcess, which kills the client.
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        throw Exception(QStringLiteral("The client failed: ") + QString::fromUtf8(process.readAllStandardError()));
}

void TwoWorkstations::SetUp()
{
    DataCacheDatabase::SetUp();
    if (IsSkipped() || HasFatalFailure())
        return;
    FA = &NewWorkstation();
    FB = &NewWorkstation();
    FA->Connect();
    FB->Connect();
}

bool TwoWorkstations::PollUntil(TDBC_Factory &AWorkstation, const std::function<bool()> &APredicate, int ATimeOutMsec)
{
    // Woken again and again: a cycle that ran just before the awaited rows were committed must not leave
    // the test waiting for the next regular one.
    QElapsedTimer timer;
    timer.start();
    do {
        AWorkstation.WakeUpPolling();
        // The time limit is checked only between slices of 200 ms, so there is at least one
        // wake-up, and a slice begun at 14,999 ms of 15,000 may end near 15,200.
        if (RunEventLoopUntil(APredicate, 200))
            return true;
    } while (timer.elapsed() < ATimeOutMsec);
    return false;
}

QStringList DataCacheDatabase::Changes(const TRecordingListener &AListener)
{
    QStringList changes;
    // The trailing space matters: "start Note" is dropped as a batch frame, while "load-start" and
    // "insert Note 5 text" stay.
    for (const QString &line : AListener.Lines())
        if (!line.startsWith(QLatin1String("start ")) && !line.startsWith(QLatin1String("finish ")))
            changes << line;
    return changes;
}

// The row exists only in memory until it is written, for example with WriteLocally. An empty text
// leaves the field untouched.
std::unique_ptr<TDBC_Record> TwoWorkstations::NewNote(TDBC_Factory &AWorkstation, const QString &AText)
{
    std::unique_ptr<TDBC_Record> record = AWorkstation.GetDBC<TDBC_TestNotes>()->CreateDatabaseRecord();
    SetText(*record, AText);
    return record;
}

} // namespace bcv::test
