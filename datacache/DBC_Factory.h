// The database connection of the data cache with everything that hangs on it: one instance of every
// registered entity controller, the change-log monitor, the server time, the atomic mutexes and the
// synchroniser through which worker threads reach the main thread.
#pragma once

#include "datacache/ClassDBC_Base.h"
#include "datacache/DBC_Monitor.h"
#include "foundation/containers/StdRecordDictionary.h"
#include "foundation/threads/AtomicMutexes.h"
#include "foundation/threads/StdWinSynchronizer.h"
#include "sql/driver/SQL_Core.h"
#include "sql/driver/ServerTimeManager.h"

#include <memory>

namespace bcv {

/// Controller classes and entity descriptors are registered process-wide at start-up, before any
/// factory exists (explicit register calls, in the order the controllers are to be created and loaded);
/// each factory creates one controller of every registered class when it is created.
///
/// Created, connected, disconnected, reloaded and freed on the main thread, which becomes the
/// synchroniser's thread; so are Subscribe, Unsubscribe and the waits, which serve the synchroniser
/// while they wait. GetDBC, GetDescription, GetWorkFlowAtomicMutex and WaitForAtomicMutexes: any thread.
/// Raises what TSQL_Core raises, and the registration and lookup messages below. Not copyable.
class TDBC_Factory : public TSQL_Core
{
public:
    /// The human-readable description of one entity; APartOfSentence gives the form used inside a
    /// sentence (lower-case start).
    using TDBC_Descriptor
        = QString (*)(TDBC_Factory *ADBC_Factory, qint64 AEntityID, bool APartOfSentence, bool AShowDeleted);

    /// Raises "DBC class already registered: " and the class name for a class registered before.
    static void RegisterClass(const TDBC_BaseClass &ADBC_BaseClass);
    template<class T> static void RegisterClass() { RegisterClass(TDBC_BaseClass::Of<T>()); }
    /// Raises "DBC record descriptor already registered for entity: " and the entity type's text.
    static void RegisterDescriptor(TDBC_EntityType ADBC_EntityType, TDBC_Descriptor ADBC_Descriptor);
    /// Forgets every registration (the program's end; tests). No factory may exist.
    static void ClearRegistrations();

    /// The connection object, then the synchroniser "Factory" (on this thread), the atomic mutexes, the
    /// server time manager, the monitor and one controller of every registered class in registration
    /// order. Raises what a controller's constructor raises.
    TDBC_Factory(TSQL_DatabaseConnectionSettings *ASQL_DatabaseConnectionSettingsPtr, int ATablesVersionApp);
    /// Stops the monitor's threads, then frees the controllers, the monitor, the server time manager, the
    /// atomic mutexes and the synchroniser. Call Disconnect first.
    ~TDBC_Factory() override;

    /// Connects the database (nothing there when connected), starts the server time, marks where polling
    /// starts, loads every controller and starts the monitor's broadcasting and polling.
    void Connect() override;
    /// Stops polling and every controller's polling, waits for the controllers and the monitor, clears the
    /// controllers, stops broadcasting and the server time and disconnects the database.
    void Disconnect() override;
    /// Calls Load of every controller.
    virtual void LoadDBCs();
    /// While connected: stops polling, waits for the controllers, reads the database settings again and,
    /// also when that fails, loads the controllers and restarts polling; a failure to read the settings
    /// is raised afterwards.
    virtual void ReloadDBCs();
    /// Passes of WaitFor over every controller and the monitor until a pass finds nothing to wait for.
    void WaitForDBCs();
    /// Calls Clear of every controller.
    void ClearDBCs();

    /// Subscribes the listener to the changes of the entity types of the mask.
    void Subscribe(const TDBC_MonitorListener &AListener, const T128BitMask &AEntityTypeMask);
    /// Removes the object's change subscriptions (the result) and its requests to every controller.
    bool Unsubscribe(const void *AObject);
    void WaitForListener(const TDBC_MonitorListener &AListener);
    void WaitForListener(const void *AObject);
    void AbortAndWaitForListener(const TDBC_MonitorListener &AListener);
    void WakeUpPolling();
    void WakeUpBroadcasting();

    /// The registered descriptor's text, or empty when the type has none.
    QString GetDescription(TDBC_EntityType AEntityType, qint64 AEntityID, bool APartOfSentence, bool AShowDeleted);
    /// Waits until the workflow mutex (atomic mutex 1) is free and takes it; it is released when the last
    /// reference goes. Not re-entrant. While it is held the broadcaster delivers nothing.
    std::shared_ptr<IAtomicMutex> GetWorkFlowAtomicMutex();
    void WaitForAtomicMutexes();

    /// The controller of exactly class T. Raises "Failed to locate DBC controller: " and the class name.
    template<class T> T *GetDBC() const
    {
        return static_cast<T *>(FindDBC(&typeid(T), TDBC_BaseClass::ClassNameOfType(typeid(T))));
    }
    /// The first controller, in registration order, that implements interface I: for callers below the
    /// layer of the controller's class. Raises "Failed to locate DBC controller: " and AClassName, the
    /// class expected to implement it.
    template<class I> I &GetDBCInterface(const QString &AClassName) const
    {
        for (TDBC_Base *controller : DBCs())
            if (auto *found = dynamic_cast<I *>(controller))
                return *found;
        RaiseDBCNotFound(AClassName);
    }
    /// Every controller in registration order.
    std::vector<TDBC_Base *> DBCs() const;

    TServerTimeManager *ServerTimeManager() const { return FServerTimeManager.get(); }
    TStdWinSynchronizer *Synchronizer() const { return FSynchronizer.get(); }
    TDBC_Monitor *DBC_Monitor() const { return FDBC_Monitor.get(); }
    TAtomicMutexes *AtomicMutexes() const { return FAtomicMutexes.get(); }

    /// The id of the workflow mutex.
    static constexpr qint64 kWorkFlowAtomicMutexID = 1;

private:
    TDBC_Base *FindDBC(TClass AClass, const QString &AClassName) const;
    [[noreturn]] static void RaiseDBCNotFound(const QString &AClassName);
    void StopPollingDBCs();

    std::unique_ptr<TStdWinSynchronizer> FSynchronizer;
    std::unique_ptr<TAtomicMutexes> FAtomicMutexes;
    std::unique_ptr<TServerTimeManager> FServerTimeManager;
    std::unique_ptr<TDBC_Monitor> FDBC_Monitor;
    std::unique_ptr<TStdUniqueClassKeyObjDictionary<TDBC_Base>> FDBCs;
};

} // namespace bcv
