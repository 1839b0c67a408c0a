// The database server's clock as seen from this workstation: the offsets between the two clocks,
// refreshed once a minute on a thread of the manager's own, the conversions and text forms built on
// them, and the unique code numbers of invoices.
#pragma once

#include "foundation/core/DateTime.h"
#include "foundation/core/Variant.h"
#include "foundation/threads/StdEvent.h"
#include "foundation/threads/StdThreadPool.h"

#include <QString>
#include <atomic>
#include <memory>
#include <mutex>

namespace bcv {

class TSQL_Core;
class TStdWinSynchronizer;

/// Create, Start, Finish and free it on the synchroniser's thread (normally the main thread); the
/// conversions may be called from any thread. Offset readers wait for the first measurement after Start
/// (serving the calling thread's synchronisers meanwhile). Measurement failures are never raised: the
/// last good offsets stay, or zero offsets are used before the first good measurement. Not copyable.
class TServerTimeManager
{
public:
    enum TClockType : int { dtvNone, dtvLocal, dtvServerTZ, dtvLocalUTC, dtvServerUTC };
    enum TTimeZoneConversion : int {
        tzcDoNotConvert,
        tzcConvertToServerTZ,
        tzcConvertToServerUTC,
        tzcConvertFromServerTZ,
        tzcConvertFromServerUTC
    };

    /// Measurements run on a pool of the manager's own, bound to ASynchronizer.
    explicit TServerTimeManager(TStdWinSynchronizer *ASynchronizer);
    /// Finish.
    ~TServerTimeManager();
    TServerTimeManager(const TServerTimeManager &) = delete;
    TServerTimeManager &operator=(const TServerTimeManager &) = delete;

    /// Finish, then measures on the connection every 60 s from now on; the connection must outlive
    /// Finish. Offset readers wait until the first measurement has succeeded or failed.
    void Start(TSQL_Core *ASQL_Core);
    /// Stops the measuring thread and waits for it; offsets 0, not synchronised, readers go on.
    void Finish();
    /// Measures the offsets once on a query of the connection. Raises what the query raises.
    void ComputeDeltas();
    /// Measures again when started and synchronised (after the system clock changed); failures are
    /// ignored.
    void Update();
    bool IsSynchronized() const;
    /// Whether the offset readers would answer at once (the first measurement after Start is done,
    /// or the manager was never started). Never waits.
    bool AreDeltasInitialized() const { return FServerTimeDeltasInitializedEvent.IsSet(); }

    /// Workstation UTC minus server UTC, in days; waits for the first measurement after Start.
    double GetServerTimeUtcDelta() const;
    /// Workstation local time minus server local time, in days; waits likewise.
    double GetServerTimeTzDelta() const;

    /// The workstation's UTC time, to the millisecond.
    static TDateTime GetLocalTimeNowUTC();
    TDateTime GetServerTimeNowUTC() const;
    TDateTime GetDatabaseServerTimeTz() const;
    /// The current time of the clock; raises "Unknown datetime version in
    /// TServerTimeManager.GetNowDateTime" for another value.
    TDateTime GetNowDateTime(TClockType ADateTimeVersion) const;

    // Conversions; each gives 0 for 0.
    static TDateTime GetLocalTimeFromUTC(TDateTime AUtcDateTime);
    static TDateTime GetUTCFromLocalTime(TDateTime ALocalTime);
    TDateTime ServerTimeUtcToLocalTime(TDateTime AServerTimeUTC) const;
    TDateTime LocalTimeToServerTimeUtc(TDateTime ALocalTime) const;
    TDateTime ServerTimeTzToLocalTime(TDateTime AServerTimeTZ) const;
    TDateTime LocalTimeToServerTimeTz(TDateTime ALocalTime) const;
    TDateTime ServerTimeTzToServerTimeUTC(TDateTime AServerTimeTZ) const;
    /// Raises "Invalid type of coverting DateTime in ConvertDateTime" for another kind (0 stays 0 first).
    TDateTime ConvertDateTime(TDateTime ADateTime, TTimeZoneConversion ATimeZoneConversion) const;

    // Texts of stored times (Null gives the default or an empty text, 0 an empty text).
    QString ServerTimeUtcToLocalTimeString(const Variant &AServerTimeUTC, const QString &ADefault) const;
    QString ServerTimeUtcToLocalDateString(const Variant &AServerTimeUTC, const QString &ADefault) const;
    QString ServerTimeUtcToLocalDateTimeWithoutSecondsString(
        const Variant &AServerTimeUTC, const QString &ADefault) const;
    QString VariantServerTimeTzToLocalDateString(const Variant &AServerTimeTZ) const;
    QString VariantServerTimeTzToLocalDateTimeString(const Variant &AServerTimeTZ) const;
    static QString ConvertVariantToDateString(const Variant &AValue);

    /// A new code number "NNN-NNN-NNN" from the server clock's seconds since 2014-01-01, greater than the
    /// last one handed out by this manager (on any thread), its 30 bits in the fixed permuted order.
    QString CreateCodeNumber();

private:
    class TTimeUpdateThread;

    void ResetDeltas();

    std::unique_ptr<TStdThreadPool> FThreadPool;
    mutable std::mutex FLock;
    double FServerTimeUtcDelta = 0; // guarded by FLock
    double FServerTimeTzDelta = 0; // guarded by FLock
    bool FIsServerTimeDeltasSynchronized = false; // guarded by FLock
    mutable TStdEvent FServerTimeDeltasInitializedEvent {true, true};
    std::atomic<TSQL_Core *> FSQL_Core {nullptr};
    std::atomic<quint32> FPrevCodeNumber {0};
};

} // namespace bcv
