// Shared helpers of the data-cache tests: controllers over two tracked tables, a listener that records
// what it receives as text, log capture, and the write a controller record makes on this workstation.
#pragma once

#include "datacache/DBC_Factory.h"
#include "datacache/DBC_Subscribers.h"
#include "foundation/threads/tests/ThreadTestSupport.h"
#include "sql/driver/tests/DriverTestSupport.h"

#include <QStringList>
#include <atomic>
#include <functional>
#include <mutex>

namespace bcv::test {

/// The notes table, entity type etNote; its change-id column exists from schema version 196.
class TDBC_TestNotes : public TDBC_Base
{
public:
    explicit TDBC_TestNotes(TDBC_Factory *ADBC_Factory) : TDBC_Base(ADBC_Factory, etNote) { }

    std::unique_ptr<TDBC_Record> CreateDatabaseRecord() override
    {
        auto record = std::make_unique<TDBC_Record>(this, QStringLiteral("TT_NOTES"), QStringLiteral("NOTE_ID"), 0,
            IDX_NOTE_ID, QStringLiteral("NOTE_DELETED"), false, IDX_NOTE_DELETED, 5);
        record->AddField(QStringLiteral("NOTE_TEXT"), ftWideString, Variant::Null(), IDX_NOTE_TEXT);
        record->AddField(QStringLiteral("OWNER_ID"), ftLargeint, Variant::Null(), IDX_OWNER_ID);
        if (TablesVersionDB() > 195)
            record->AddField(QStringLiteral("NOTE_DBCMT_ID"), ftLargeint, Variant::Null(), IDX_NOTE_DBCMT_ID);
        record->SetDbcmtGuidField(IDX_NOTE_DBCMT_ID);
        return record;
    }
    void Clear() override
    {
        TDBC_Base::Clear();
        IDX_NOTE_ID = IDX_NOTE_DELETED = IDX_NOTE_TEXT = IDX_OWNER_ID = IDX_NOTE_DBCMT_ID = -1;
    }
    void Load() override
    {
        TDBC_Base::Load();
        StartPolling();
    }

    int IDX_NOTE_ID = -1, IDX_NOTE_DELETED = -1, IDX_NOTE_TEXT = -1, IDX_OWNER_ID = -1, IDX_NOTE_DBCMT_ID = -1;
};

/// The calendar accounts table, entity type etCalendarAccount.
class TDBC_TestCalendarAccounts : public TDBC_Base
{
public:
    explicit TDBC_TestCalendarAccounts(TDBC_Factory *ADBC_Factory) : TDBC_Base(ADBC_Factory, etCalendarAccount) { }

    std::unique_ptr<TDBC_Record> CreateDatabaseRecord() override
    {
        auto record = std::make_unique<TDBC_Record>(this, QStringLiteral("CAL_ACCOUNTS"), QStringLiteral("CA_ID"), 0,
            IDX_CA_ID, QStringLiteral("CA_DELETED"), false, IDX_CA_DELETED, 4);
        record->AddField(QStringLiteral("CA_LOGIN"), ftWideString, Variant::Null(), IDX_CA_LOGIN);
        // A field named like a column of the notes, read from a column of another name.
        record->AddField(QStringLiteral("OWNER_ID"), ftWideString, Variant::Null(), IDX_OWNER_ID);
        record->SetColumnName(QStringLiteral("OWNER_ID"), QStringLiteral("CA_OWNER"));
        if (TablesVersionDB() >= 190)
            record->AddField(QStringLiteral("CA_DBCMT_ID"), ftLargeint, Variant::Null(), IDX_CA_DBCMT_ID);
        record->SetDbcmtGuidField(IDX_CA_DBCMT_ID);
        return record;
    }
    void Clear() override
    {
        TDBC_Base::Clear();
        IDX_CA_ID = IDX_CA_DELETED = IDX_CA_LOGIN = IDX_OWNER_ID = IDX_CA_DBCMT_ID = -1;
    }
    void Load() override
    {
        TDBC_Base::Load();
        StartPolling();
    }

    int IDX_CA_ID = -1, IDX_CA_DELETED = -1, IDX_CA_LOGIN = -1, IDX_OWNER_ID = -1, IDX_CA_DBCMT_ID = -1;
};

/// A mask of the given entity types.
inline T128BitMask Mask(std::initializer_list<int> AEntityTypes)
{
    T128BitMask mask;
    mask.Init(AEntityTypes);
    return mask;
}

/// Sets the text column of a test row (NOTE_TEXT or CA_LOGIN); nothing for an empty text.
inline void SetText(TSQL_Record &ARecord, const QString &AText)
{
    if (AText.isEmpty())
        return;
    ARecord.SetStringByName(
        ARecord.HasField(QStringLiteral("NOTE_TEXT")) ? QStringLiteral("NOTE_TEXT") : QStringLiteral("CA_LOGIN"),
        AText);
}

/// Registers the two test controllers (after forgetting earlier registrations) for a fixture's life.
struct TTestRegistrations {
    TTestRegistrations()
    {
        TDBC_Factory::ClearRegistrations();
        TDBC_Factory::RegisterClass<TDBC_TestNotes>();
        TDBC_Factory::RegisterClass<TDBC_TestCalendarAccounts>();
    }
    ~TTestRegistrations() { TDBC_Factory::ClearRegistrations(); }
};

/// The workstations of the running test (main thread only): listeners that go before the workstations
/// unsubscribe from them.
std::vector<TDBC_Factory *> &LiveTestWorkstations();

/// Records every call as a line of text: "start Note" / "finish Note" for update batches, "insert Note 5
/// text" for changes (the text column of the row when it has one), "load-start", "item 5 text",
/// "load-finish" for loads. Any thread may read the lines; calls arrive on the delivering thread.
/// Freed on the main thread, it unsubscribes from the test's workstations, so that a change queued for it
/// is not delivered to a listener of a test body that has ended (the fixture's tear-down serves the queue).
class TRecordingListener
{
public:
    TRecordingListener() = default;
    TRecordingListener(const TRecordingListener &) = delete;
    TRecordingListener &operator=(const TRecordingListener &) = delete;
    ~TRecordingListener()
    {
        for (TDBC_Factory *workstation : LiveTestWorkstations())
            workstation->Unsubscribe(this);
    }

    TDBC_MonitorListener Listener() { return TDBC_MonitorListener(this, &TRecordingListener::OnTransaction); }

    void OnTransaction(const TDBC_MonitorTransaction &AMt)
    {
        {
            std::lock_guard guard(FLock);
            FLines << Describe(AMt);
            FTransactions.push_back(AMt);
            FTransactions.back().DatabaseRecord = nullptr;
        }
        if (OnCall)
            OnCall(AMt);
    }

    QStringList Lines() const
    {
        std::lock_guard guard(FLock);
        return FLines;
    }
    int Count() const { return int(Lines().size()); }
    std::vector<TDBC_MonitorTransaction> Transactions() const
    {
        std::lock_guard guard(FLock);
        return FTransactions;
    }
    void Clear()
    {
        std::lock_guard guard(FLock);
        FLines.clear();
        FTransactions.clear();
    }

    static QString Describe(const TDBC_MonitorTransaction &AMt)
    {
        static const char *const kNames[] = {"unknown", "insert", "update", "delete", "load-start", "item",
            "load-finish", "load-batch-start", "load-batch-finish", "start", "finish"};
        const QString name = QLatin1String(kNames[AMt.TransactionType]);
        switch (AMt.TransactionType) {
        case ttUpdateBatchStart:
        case ttUpdateBatchFinish:
            return name + QLatin1Char(' ') + DbcEntityTypeToText(AMt.EntityType);
        case ttLoadStart:
        case ttLoadFinish:
            return name;
        case ttLoadItem:
            return name + QLatin1Char(' ') + QString::number(AMt.EntityID) + TextOf(AMt);
        default:
            return name + QLatin1Char(' ') + DbcEntityTypeToText(AMt.EntityType) + QLatin1Char(' ')
                + QString::number(AMt.EntityID) + TextOf(AMt);
        }
    }

    /// Runs after each call has been recorded, on the delivering thread.
    std::function<void(const TDBC_MonitorTransaction &AMt)> OnCall;

private:
    static QString TextOf(const TDBC_MonitorTransaction &AMt)
    {
        if (!AMt.DatabaseRecord)
            return QString();
        for (const char *column : {"NOTE_TEXT", "CA_LOGIN"})
            if (AMt.DatabaseRecord->HasField(QLatin1String(column))) {
                const QString text = AMt.DatabaseRecord->GetStringByName(QLatin1String(column));
                return text.isEmpty() ? QString() : QLatin1Char(' ') + text;
            }
        return QString();
    }

    mutable std::mutex FLock;
    QStringList FLines;
    std::vector<TDBC_MonitorTransaction> FTransactions;
};

/// Collects the messages of the data cache's log category while it lives.
class TLogCapture
{
public:
    TLogCapture();
    ~TLogCapture();
    QStringList Messages() const;

private:
    static void Handler(QtMsgType AType, const QMessageLogContext &AContext, const QString &AMessage);
    QtMessageHandler FPrevious;
};

/// Writes the controller's row on this workstation on the calling thread (NotifyDBC_Insert, _Update or
/// _Delete) and returns its id; ARecord holds the id and the change id afterwards.
qint64 WriteLocally(
    TDBC_Base &AController, TDBC_Record &ARecord, TDBC_TransactionType ATransactionType, void *ABroadcaster);

/// Creates the schema's tables as at AVersion over the connection, with the change-log triggers of those
/// tracked at it. Throws bcv::Exception when a name is not in the schema or a statement fails.
void CreateTrackedTables(TDbConnection &AConnection, const QStringList &ANames, int AVersion);

/// A database at schema version 205 (or TablesVersion()) with the change log and the two tracked tables
/// of the test controllers, their triggers included, and workstations on it: each a factory of its own
/// over the same database. Background failures fail the test.
class DataCacheDatabase : public DriverDatabase
{
protected:
    void SetUp() override;
    /// Disconnects and frees the workstations, then drops the database.
    void TearDown() override;
    virtual int TablesVersion() const { return 205; }

    /// CreateTrackedTables over a connection of its own.
    void CreateTrackedTables(const QStringList &ANames, int AVersion);
    /// A new, unconnected workstation; the fixture owns it.
    TDBC_Factory &NewWorkstation();
    /// The changes (no batch frames) a listener has received.
    static QStringList Changes(const TRecordingListener &AListener);
    /// Runs the statements in a separate process (the server's command-line client), as another program
    /// writing by plain SQL. Throws bcv::Exception with the client's output when it fails.
    void RunClientProcess(const QString &ASql) const;

    TTestRegistrations FRegistrations;
    std::vector<std::unique_ptr<TDBC_Factory>> FWorkstations;
};

/// Two connected workstations, A and B, on the database.
class TwoWorkstations : public DataCacheDatabase
{
protected:
    void SetUp() override;

    /// Wakes the workstation's polling and serves the main thread until the predicate holds.
    static bool PollUntil(
        TDBC_Factory &AWorkstation, const std::function<bool()> &APredicate, int ATimeOutMsec = 15000);
    /// A new notes row of the workstation with the text; the caller owns it.
    static std::unique_ptr<TDBC_Record> NewNote(TDBC_Factory &AWorkstation, const QString &AText);

    TDBC_Factory *FA = nullptr;
    TDBC_Factory *FB = nullptr;
    /// Listeners for the tests: members, so that they outlive the workstations' last deliveries.
    TRecordingListener FOnA, FOnB;
};

/// A notes row that counts its hooks and tells when it is freed. Any thread.
class TProbeRecord : public TDBC_Record
{
public:
    struct TCounts {
        std::atomic<int> Before {0};
        std::atomic<int> After {0};
        std::atomic<int> Freed {0};
    };

    TProbeRecord(const TDBC_Record &ARecord, TCounts &ACounts) : TDBC_Record(ARecord), FCounts(ACounts) { }
    ~TProbeRecord() override { ++FCounts.Freed; }

    void BeforeNotifyDBC(TDBC_TransactionType) override { ++FCounts.Before; }
    void AfterNotifyDBC(TDBC_TransactionType) override { ++FCounts.After; }

private:
    TCounts &FCounts;
};

} // namespace bcv::test
