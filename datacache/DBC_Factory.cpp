/*
 * Keeps the process-wide lists of controller classes and entity descriptors and builds from them a
 * factory that owns one controller per registered class, along with the services they share.
 * Connecting loads the controllers and then starts delivery and polling; disconnecting stops
 * polling, drains outstanding work, clears the controllers and closes the database last. The
 * registrations are guarded by one mutex, which is released before a controller constructor or a
 * descriptor is called.
 */
#include "datacache/DBC_Factory.h"

#include "foundation/threads/ThreadErrorHook.h"

#include <mutex>

namespace bcv {

namespace {

/// The process-wide registrations, in registration order.
struct TDbcRegistrations {
    std::mutex Lock;
    std::vector<TDBC_BaseClass> Classes;
    TStdUniqueIdKeyValDictionary<TDBC_Factory::TDBC_Descriptor> Descriptors {100, true};
};

// The function-local static is built on first use, so a registration made during another unit's
// static initialisation still finds a constructed registry.
TDbcRegistrations &Registrations()
{
    static TDbcRegistrations registry;
    return registry;
}

} // namespace

void TDBC_Factory::RegisterClass(const TDBC_BaseClass &ADBC_BaseClass)
{
    TDbcRegistrations &registry = Registrations();
    std::lock_guard guard(registry.Lock);
    // Pointers are compared first, then the type_info objects themselves, since one type can have
    // several type_info objects in a program with shared libraries.
    for (const TDBC_BaseClass &registered : registry.Classes)
        if (registered.Class == ADBC_BaseClass.Class || *registered.Class == *ADBC_BaseClass.Class)
            throw Exception(QStringLiteral("DBC class already registered: ") + ADBC_BaseClass.ClassName);
    registry.Classes.push_back(ADBC_BaseClass);
}

void TDBC_Factory::RegisterDescriptor(TDBC_EntityType ADBC_EntityType, TDBC_Descriptor ADBC_Descriptor)
{
    TDbcRegistrations &registry = Registrations();
    std::lock_guard guard(registry.Lock);
    if (!registry.Descriptors.TryAdd(qint64(ADBC_EntityType), ADBC_Descriptor))
        throw Exception(QStringLiteral("DBC record descriptor already registered for entity: ")
            + DbcEntityTypeToText(ADBC_EntityType));
}

void TDBC_Factory::ClearRegistrations()
{
    TDbcRegistrations &registry = Registrations();
    std::lock_guard guard(registry.Lock);
    registry.Classes.clear();
    registry.Descriptors.Clear();
}

TDBC_Factory::TDBC_Factory(TSQL_DatabaseConnectionSettings *ASQL_DatabaseConnectionSettingsPtr, int ATablesVersionApp)
    : TSQL_Core(ASQL_DatabaseConnectionSettingsPtr, ATablesVersionApp),
      FSynchronizer(std::make_unique<TStdWinSynchronizer>(QStringLiteral("Factory"))),
      FAtomicMutexes(std::make_unique<TAtomicMutexes>(FSynchronizer.get())),
      FServerTimeManager(std::make_unique<TServerTimeManager>(FSynchronizer.get())),
      FDBC_Monitor(std::make_unique<TDBC_Monitor>(this, FSynchronizer.get(), FAtomicMutexes.get())),
      FDBCs(std::make_unique<TStdUniqueClassKeyObjDictionary<TDBC_Base>>(100, true))
{
    // The list is copied so that the lock is free while the controllers are built: std::mutex is
    // not recursive, and a constructor that reaches GetDescription would lock it a second time.
    std::vector<TDBC_BaseClass> classes;
    {
        TDbcRegistrations &registry = Registrations();
        std::lock_guard guard(registry.Lock);
        classes = registry.Classes;
    }
    // A controller is added only after its constructor returns, so a GetDBC call inside a
    // constructor finds just the classes registered earlier.
    for (const TDBC_BaseClass &dbcClass : classes)
        FDBCs->Add(dbcClass.Class, dbcClass.Create(this).release());
}

TDBC_Factory::~TDBC_Factory()
{
    // The monitor's threads reach the controllers, so they end before the controllers go.
    RunReportingErrors(QStringLiteral("Controller factory"), [this] {
        FDBC_Monitor->FinishPolling();
        FDBC_Monitor->FinishBroadcasting();
    });
    // The monitor was given raw pointers to the synchroniser and the atomic mutexes, so the
    // teardown runs against the order of construction.
    FDBCs.reset();
    FDBC_Monitor.reset();
    FServerTimeManager.reset();
    FAtomicMutexes.reset();
    FSynchronizer.reset();
}

std::vector<TDBC_Base *> TDBC_Factory::DBCs() const
{
    std::vector<TDBC_Base *> dbcs;
    dbcs.reserve(size_t(FDBCs->Count()));
    FDBCs->Iterate([&](TDBC_Base *ADBC) { dbcs.push_back(ADBC); });
    return dbcs;
}

TDBC_Base *TDBC_Factory::FindDBC(TClass AClass, const QString &AClassName) const
{
    TDBC_Base *dbc = nullptr;
    if (FDBCs && FDBCs->TryGetValueByKey(AClass, dbc))
        return dbc;
    RaiseDBCNotFound(AClassName);
}

void TDBC_Factory::RaiseDBCNotFound(const QString &AClassName)
{
    throw Exception(QStringLiteral("Failed to locate DBC controller: ") + AClassName);
}

void TDBC_Factory::Connect()
{
    TSQL_Core::Connect();
    FServerTimeManager->Start(this);
    // Read before the loads, so that changes written while they run are polled afterwards.
    FDBC_Monitor->MarkPollingStart();
    LoadDBCs();
    // StartBroadcasting empties the change queue, so it has to run before polling starts; the
    // other way round it could discard changes the first poll had just queued.
    FDBC_Monitor->StartBroadcasting();
    FDBC_Monitor->StartPolling();
}

void TDBC_Factory::Disconnect()
{
    // Polling stops first so that no new changes arrive from the log, while the broadcaster stays
    // up until the controllers are idle and cleared. FinishBroadcasting then drops whatever is
    // still queued.
    FDBC_Monitor->FinishPolling();
    StopPollingDBCs();
    WaitForDBCs();
    ClearDBCs();
    FDBC_Monitor->FinishBroadcasting();
    FServerTimeManager->Finish();
    TSQL_Core::Disconnect();
}

void TDBC_Factory::LoadDBCs()
{
    for (TDBC_Base *dbc : DBCs())
        dbc->Load();
}

void TDBC_Factory::ReloadDBCs()
{
    FDBC_Monitor->FinishPolling();
    StopPollingDBCs();
    WaitForDBCs();
    // The failure is kept and rethrown at the end, because leaving at once would leave polling
    // stopped and the controllers without a fresh load.
    std::exception_ptr failure;
    try {
        LoadDatabaseSettings();
    } catch (...) {
        failure = std::current_exception();
    }
    FDBC_Monitor->MarkPollingStart();
    LoadDBCs();
    FDBC_Monitor->StartPolling();
    if (failure)
        std::rethrow_exception(failure);
}

void TDBC_Factory::StopPollingDBCs()
{
    for (TDBC_Base *dbc : DBCs())
        dbc->StopPolling();
}

void TDBC_Factory::WaitForDBCs()
{
    for (;;) {
        bool found = false;
        // WaitFor stands left of the || so that it runs for every controller even when found is
        // already true. The outer loop repeats because work done in one pass may queue more.
        for (TDBC_Base *dbc : DBCs())
            found = dbc->WaitFor() || found;
        found = FDBC_Monitor->WaitFor() || found;
        if (!found)
            return;
    }
}

void TDBC_Factory::ClearDBCs()
{
    for (TDBC_Base *dbc : DBCs())
        dbc->Clear();
}

void TDBC_Factory::Subscribe(const TDBC_MonitorListener &AListener, const T128BitMask &AEntityTypeMask)
{
    FDBC_Monitor->Subscribers().Subscribe(AListener, AEntityTypeMask);
}

bool TDBC_Factory::Unsubscribe(const void *AObject)
{
    const bool result = FDBC_Monitor->Subscribers().Unsubscribe(AObject);
    for (TDBC_Base *dbc : DBCs())
        dbc->Unsubscribe(AObject);
    return result;
}

void TDBC_Factory::WaitForListener(const TDBC_MonitorListener &AListener)
{
    for (TDBC_Base *dbc : DBCs())
        dbc->WaitForListener(AListener);
}

void TDBC_Factory::WaitForListener(const void *AObject)
{
    for (TDBC_Base *dbc : DBCs())
        dbc->WaitForListener(AObject);
}

void TDBC_Factory::AbortAndWaitForListener(const TDBC_MonitorListener &AListener)
{
    for (TDBC_Base *dbc : DBCs())
        dbc->AbortAndWaitForListener(AListener);
}

void TDBC_Factory::WakeUpPolling()
{
    FDBC_Monitor->WakeUpPolling();
}

void TDBC_Factory::WakeUpBroadcasting()
{
    FDBC_Monitor->WakeUpBroadcasting();
}

QString TDBC_Factory::GetDescription(
    TDBC_EntityType AEntityType, qint64 AEntityID, bool APartOfSentence, bool AShowDeleted)
{
    // The function pointer is copied out and called after the lock is released, so a descriptor
    // may itself call GetDescription for another entity.
    TDBC_Descriptor descriptor = nullptr;
    {
        TDbcRegistrations &registry = Registrations();
        std::lock_guard guard(registry.Lock);
        if (!registry.Descriptors.TryGetValueByKey(qint64(AEntityType), descriptor))
            return QString();
    }
    return descriptor(this, AEntityID, APartOfSentence, AShowDeleted);
}

std::shared_ptr<IAtomicMutex> TDBC_Factory::GetWorkFlowAtomicMutex()
{
    return FAtomicMutexes->GetAtomicMutex(kWorkFlowAtomicMutexID);
}

void TDBC_Factory::WaitForAtomicMutexes()
{
    FAtomicMutexes->WaitForAtomicMutexes();
}

} // namespace bcv
