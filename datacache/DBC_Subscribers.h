// The requests of listeners and consumers for rows of a controller: one thread pool per requester, the
// base of the worker threads that read rows and hand them to the requester's thread, and the five
// workers of the base controller.
#pragma once

#include "datacache/DBC_MonitorTypes.h"
#include "foundation/files/VariantArray.h"
#include "foundation/threads/StdThreadPool.h"
#include "sql/driver/SQL_Parameters.h"

#include <QStringList>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace bcv {

class TDBC_Base;
class TDBC_Factory;
class TDBC_Record;
class TDBC_SubscriberThread;
class TSQL_Query;
class TSQL_Record;
class TStdUniqueIdList;

/// The requesters of one controller, each with a thread pool (and its synchroniser) created on the thread
/// of its first request, where every later delivery to it runs. A new load of a listener replaces its
/// earlier one; single-row and value requests run beside the others.
///
/// Subscribe may be called on any thread that serves its synchronisers (the main thread in the
/// programs); the waits, Unsubscribe and Clear run on the requesters' thread and serve its
/// synchronisers while they wait. No lock is held while a listener runs or a wait is made. A listener
/// whose loads are aborted (a newer load, AbortAndWaitForListener, Unsubscribe, Clear) still receives
/// ttLoadFinish and its finish handler for every load that had started. Not copyable.
class TDBC_Subscribers
{
public:
    /// Receives the pool of the requester and returns a new, not yet started worker on it, or null.
    using TThreadCreationFunc = std::function<TDBC_SubscriberThread *(TStdThreadPool *AThreadPool)>;
    /// Answers the owner of an object (a window's child's window, say), or null: how the registry learns
    /// which listener objects belong to an object that unsubscribes. Any thread; must not throw.
    using TOwnerResolver = std::function<const void *(const void *AObject)>;

    TDBC_Subscribers(TDBC_Base *AParentDBC, int AEstimatedSubscriberCount);
    TDBC_Subscribers(TDBC_Factory *ADBC_Factory, int AEstimatedSubscriberCount);
    /// Aborts every worker, waits for them and frees the pools.
    ~TDBC_Subscribers();
    TDBC_Subscribers(const TDBC_Subscribers &) = delete;
    TDBC_Subscribers &operator=(const TDBC_Subscribers &) = delete;

    /// Starts a worker for the listener: with AIsLoader its earlier workers are aborted and waited for
    /// first. A loader's ttLoadStart reaches the listener before this returns, on this thread. When the
    /// worker cannot be made or started the listener's entry is removed and the exception raised.
    void Subscribe(const TDBC_MonitorListener &AListener, bool AIsLoader, const TThreadCreationFunc &AThreadCreator);
    /// The same for a consumer; earlier workers are never aborted.
    void Subscribe(const TDBC_ValueConsumer &AConsumer, const TThreadCreationFunc &AThreadCreator);

    /// Waits until the listener has no worker left; nothing for an unknown listener.
    void WaitForListener(const TDBC_MonitorListener &AListener);
    void AbortAndWaitForListener(const TDBC_MonitorListener &AListener);
    bool IsWaitingForListener(const TDBC_MonitorListener &AListener);
    /// Waits for the workers of every requester whose object is AObject or is owned by it (directly or
    /// through a chain of owners).
    void WaitForListener(const void *AObject);
    /// Removes those requesters, ending their workers.
    void Unsubscribe(const void *AObject);
    /// Ends every worker and removes every requester.
    void Clear();

    int Count() const;
    TDBC_Base *ParentDBC() const { return FParentDBC; }
    TDBC_Factory *DBC_Factory() const { return FDBC_Factory; }

    /// Told of every load that failed, on the listener's thread after its ttLoadFinish (which carries
    /// the message in LoadError) and finish handler: the listener's object and the failure's message.
    /// The application shell shows it as an alert for the window the object belongs to. Must not throw.
    using TLoadFailureHandler = std::function<void(const void *AListenerObject, const QString &AMessage)>;

    /// Installs the process-wide owner resolver (the GUI layer's); an empty one knows no owners.
    static void SetOwnerResolver(TOwnerResolver AResolver);
    /// Installs the process-wide handler of failed loads; without one they are logged (bcv.datacache)
    /// besides going to the thread-error hook. Returns the previous handler.
    static TLoadFailureHandler SetLoadFailureHandler(TLoadFailureHandler AHandler);
    /// Whether AObject is AOwner or owned by it through the resolver.
    static bool IsOwnedBy(const void *AObject, const void *AOwner);

private:
    struct TEntry {
        TDBC_MonitorListener Listener; // or
        TDBC_ValueConsumer Consumer;
        std::shared_ptr<TStdThreadPool> Pool;
        const void *Object() const { return Listener ? Listener.Object() : Consumer.Object(); }
    };

    void SubscribeEntry(const TEntry &AKey, bool AIsLoader, const TThreadCreationFunc &AThreadCreator);
    /// Index of the entry of the key, -1 when none. FLock held.
    int IndexOf(const TEntry &AKey) const;
    std::shared_ptr<TStdThreadPool> PoolOf(const TDBC_MonitorListener &AListener) const;
    /// The pools of the requesters AObject owns (all with a null object), exact owners first.
    std::vector<std::shared_ptr<TStdThreadPool>> PoolsOf(const void *AObject, bool ARemove);
    static void AbortAndWait(const std::vector<std::shared_ptr<TStdThreadPool>> &APools);

    TDBC_Base *FParentDBC = nullptr;
    TDBC_Factory *FDBC_Factory;
    std::vector<TEntry> FSubscribers; // guarded by FLock
    mutable std::recursive_mutex FLock;
};

/// A worker that reads rows or a value for one requester on the requester's pool and hands them to the
/// requester's thread through the pool's synchroniser. Subclasses override Execute; the registry sets the
/// requester before the worker starts.
class TDBC_SubscriberThread : public TStdPooledThread
{
public:
    TDBC_SubscriberThread(
        TStdThreadPool *AThreadPool, TDBC_OnFinishHandler AOnFinishHandler, bool ASkipStartFinishLoading);

    /// Resets the transaction sent with every event: the controller's entity type (0 without one), the
    /// listener's object as broadcaster, the controller as firing controller.
    virtual void InitTransaction(TDBC_Base *AParentDBC);
    /// Whether the registry sends ttLoadStart when it starts this worker (the row loaders do).
    virtual bool SendsLoadStartOnSubscribe() const { return false; }

    /// Unless start and finish are skipped, sends ttLoadStart, directly or (ASynchronize) through the
    /// synchroniser as a call that must run.
    void SendLoadStartEvent(bool ASynchronize);
    /// Once per worker, when framing is wanted or a finish handler exists: ttLoadFinish (unless skipped),
    /// then the finish handler, directly or through the synchroniser as a call that must run. Exceptions
    /// of the listener and the handler are swallowed. With AFailure (not an abort) the load failed:
    /// ttLoadFinish carries its message in LoadError and the load-failure handler is told.
    void SendLoadFinishEvent(bool ASynchronize, const std::exception_ptr &AFailure = nullptr);

protected:
    /// Sends one event to the listener on the calling thread (the listener's): notes the row's version
    /// for the listener when the controller and the monitor poll, then calls it. Its exception is
    /// swallowed.
    void SendEvent(
        TDBC_TransactionType ATransactionType, TSQL_Record *ADatabaseRecord, bool AWithDbcmtId, qint64 AEntityID);
    /// Hands the value to the consumer (on the calling thread); its exception is swallowed.
    void SendValue(const Variant &AValue);
    /// The controller whose rows are read.
    TDBC_Base *ParentDBC() const;

    TDBC_MonitorListener FMethod;
    TDBC_ValueConsumer FConsumer;
    void *FBroadcaster = nullptr;
    TDBC_MonitorTransaction FTransaction;
    TDBC_Subscribers *FSubscribers = nullptr;
    TDBC_OnFinishHandler FOnFinishHandler;
    bool FSkipStartFinishLoading;

private:
    friend class TDBC_Subscribers;
    bool FLoadFinishSent = false;
};

/// Delivers the rows of a query, reading them on the listener's thread in one synchronised call so that
/// the worker does not switch threads per row; one record object carries every row.
class TDBC_SqlLoaderThread : public TDBC_SubscriberThread
{
public:
    /// ARecord is taken over; null builds the controller's row for the first row.
    TDBC_SqlLoaderThread(TStdThreadPool *AThreadPool, const TSQL_SelectQueryBuilder &ASqlQueryBuilder,
        std::unique_ptr<TSQL_Record> ARecord, TDBC_OnFinishHandler AOnFinishHandler);
    bool SendsLoadStartOnSubscribe() const override { return true; }

protected:
    void Execute() override;

    TSQL_SelectQueryBuilder FSqlQueryBuilder;
    std::unique_ptr<TSQL_Record> FRecord;
};

/// Delivers one row by id, with its change id.
class TDBC_ItemLoaderThread : public TDBC_SubscriberThread
{
public:
    TDBC_ItemLoaderThread(TStdThreadPool *AThreadPool, qint64 AEntityID, const QStringList &ASelectableFields,
        TDBC_OnFinishHandler AOnFinishHandler, bool ASkipStartFinishLoading);
    bool SendsLoadStartOnSubscribe() const override { return true; }

protected:
    void Execute() override;
    /// Called on the listener's thread for the row before it is delivered. Nothing here.
    virtual void PrepareLoadedRecord(TSQL_Record *ARecord) { }

    qint64 FEntityID;
    QStringList FSelectableFields;
};

/// Delivers the rows of a list of ids (500 per statement and per synchronised call) or of column
/// conditions; ttLoadFinish follows the last delivery when the worker ends.
class TDBC_ItemsLoaderThread : public TDBC_SubscriberThread
{
public:
    /// The id list is taken over.
    TDBC_ItemsLoaderThread(TStdThreadPool *AThreadPool, std::unique_ptr<TStdUniqueIdList> AEntityIDs,
        const QStringList &ASelectableFields, const QString &AOrderCondition, TDBC_OnFinishHandler AOnFinishHandler,
        bool ASkipStartFinishLoading);
    TDBC_ItemsLoaderThread(TStdThreadPool *AThreadPool, const QList<TIndexedVariant> &AForeignKeys,
        const QStringList &ASelectableFields, const QString &AOrderCondition, TDBC_OnFinishHandler AOnFinishHandler,
        bool ASkipStartFinishLoading);
    ~TDBC_ItemsLoaderThread() override;
    bool SendsLoadStartOnSubscribe() const override { return true; }

    /// Ids per statement and per delivery.
    static constexpr int kBatchCount = 500;

protected:
    void Execute() override;
    void BeforeDestruction() override;
    virtual void PrepareLoadedRecord(TSQL_Record *ARecord) { }

    std::unique_ptr<TStdUniqueIdList> FEntityIDs;
    std::exception_ptr FLoadFailure; // what ended Execute, for the finish event
    QList<TIndexedVariant> FForeignKeys;
    QStringList FSelectableFields;
    QString FOrderCondition;

private:
    void LoadIds(TSQL_Query &AQuery, TDBC_Record &ARecord, bool AWithDbcmtId);
    void LoadForeignKeys(TSQL_Query &AQuery, TDBC_Record &ARecord, bool AWithDbcmtId);
};

/// Delivers the first column of a query's only row to a consumer; no framing, no finish handler.
class TDBC_ValueLoaderThread : public TDBC_SubscriberThread
{
public:
    TDBC_ValueLoaderThread(TStdThreadPool *AThreadPool, const TSQL_SelectQueryBuilder &ASqlQueryBuilder,
        TDBC_OnFinishHandler AOnFinishHandler);

protected:
    void Execute() override;

    TSQL_SelectQueryBuilder FSqlQueryBuilder;
};

/// Delivers one column of one row to a consumer, through a value processor when given; no framing.
class TDBC_RecordFieldValueLoaderThread : public TDBC_SubscriberThread
{
public:
    /// The record is taken over.
    TDBC_RecordFieldValueLoaderThread(TStdThreadPool *AThreadPool, std::unique_ptr<TDBC_Record> ADBC_Record,
        qint64 AIdentityValue, int AFieldIndex, TDBC_ValueProcessor ADBC_ValueProcessor);
    ~TDBC_RecordFieldValueLoaderThread() override;

protected:
    void Execute() override;

    std::unique_ptr<TDBC_Record> FDBC_Record;
    qint64 FIdentityValue;
    int FFieldIndex;
    TDBC_ValueProcessor FDBC_ValueProcessor;
};

} // namespace bcv
