/*
 * Tracks how far the workstation's clock is from the database server's and uses that to convert
 * times, format them and make code numbers. A pooled thread queries the server's local and UTC
 * time, stores the two differences under one lock and then sets an event. Offset readers wait for
 * that event first and take the lock second, so after Start they block until a measurement has
 * succeeded or failed. Offsets are workstation minus server, in days: subtracting one gives server
 * time, adding it gives workstation time.
 */
#include "sql/driver/ServerTimeManager.h"

#include "foundation/text/Convert.h"
#include "foundation/text/Format.h"
#include "sql/driver/SQL_Core.h"
#include "sql/driver/ServingWait.h"
#include "sql/driver/ValueTexts.h"

#include <QDateTime>
#include <QLoggingCategory>
#include <cmath>
#include <utility>

namespace bcv {

namespace {

Q_LOGGING_CATEGORY(lcServerTime, "bcv.sql.servertime")

constexpr quint32 kMeasureIntervalMsecs = 60000;
// Keeps bits 0 to 29, which covers every position named in the swap table below.
constexpr quint32 kCodeNumberBits = 0x3FFFFFFF;

// The bit positions exchanged in a code number. Invoices of every deliverable carry numbers made with
// this table: it never changes.
constexpr std::pair<int, int> kCodeNumberBitSwaps[] = {
    {0, 17},
    {2, 25},
    {4, 11},
    {7, 28},
    {9, 20},
    {13, 22},
    {15, 27},
};

// No position occurs twice in the table, so the swaps are independent and different inputs give
// different outputs. Applying the function twice returns the original value. Example: 5 has bits 0
// and 2 set, which move to 17 and 25, giving 131072 + 33554432 = 33685504.
quint32 PermuteCodeNumberBits(quint32 AValue)
{
    for (const auto &[a, b] : kCodeNumberBitSwaps) {
        const quint32 bitA = (AValue >> a) & 1u, bitB = (AValue >> b) & 1u;
        // Equal bits need no exchange; when they differ, flipping both is the exchange.
        if (bitA != bitB)
            AValue ^= (1u << a) | (1u << b);
    }
    return AValue;
}

TDateTime LocalNow()
{
    return QDateTimeToDateTime(QDateTime::currentDateTime());
}

} // namespace

class TServerTimeManager::TTimeUpdateThread : public TStdPooledThread
{
public:
    TTimeUpdateThread(TStdThreadPool *APool, TServerTimeManager *AParent)
        : TStdPooledThread(APool), FParent(AParent) { }

protected:
    void Execute() override
    {
        // The pause sits in the loop condition, so the first measurement starts at once and a
        // failed one is tried again after the next interval.
        do {
            try {
                FParent->ComputeDeltas();
            } catch (const std::exception &e) {
                qCWarning(lcServerTime, "Measuring the database server's clock failed: %s", e.what());
                FParent->ResetDeltas();
            }
        } while (!IsAborted(kMeasureIntervalMsecs));
    }

private:
    TServerTimeManager *FParent;
};

TServerTimeManager::TServerTimeManager(TStdWinSynchronizer *ASynchronizer)
    : FThreadPool(std::make_unique<TStdThreadPool>(ASynchronizer))
{ }

TServerTimeManager::~TServerTimeManager()
{
    Finish();
}

void TServerTimeManager::Start(TSQL_Core *ASQL_Core)
{
    Finish();
    // Finish has already stopped any earlier thread, and the new one must find the connection set,
    // because ComputeDeltas raises without it.
    FSQL_Core = ASQL_Core;
    {
        std::lock_guard lock(FLock);
        FServerTimeUtcDelta = FServerTimeTzDelta = 0;
        FIsServerTimeDeltasSynchronized = false;
    }
    // Must come before the thread is resumed: a reset after a quick first measurement would wipe
    // out its signal and leave readers waiting for the next one.
    FServerTimeDeltasInitializedEvent.ResetEvent();
    (new TTimeUpdateThread(FThreadPool.get(), this))->Resume();
}

void TServerTimeManager::Finish()
{
    // The thread has to be gone before the offsets are cleared, or a measurement still running
    // could store its result over the zeros.
    FThreadPool->AbortAndWaitForThreads();
    {
        std::lock_guard lock(FLock);
        FServerTimeUtcDelta = FServerTimeTzDelta = 0;
        FIsServerTimeDeltasSynchronized = false;
    }
    // Releases readers still waiting for a first measurement; they go on with zero offsets.
    FServerTimeDeltasInitializedEvent.SetEvent();
    FSQL_Core = nullptr;
}

void TServerTimeManager::ComputeDeltas()
{
    TSQL_Core *core = FSQL_Core.load();
    if (!core)
        throw Exception(QStringLiteral("The server time cannot be measured: no database connection"));
    TDateTime serverTz = 0, serverUtc = 0;
    {
        TSQL_QueryPtr query = core->CreateQuery();
        core->sqlOpen(*query, QStringLiteral("SELECT getdate() AS [v_tz], getutcdate() AS [v_utc]"));
        serverTz = query->FieldByName(QStringLiteral("v_tz")).Value().ToDateTime();
        serverUtc = query->FieldByName(QStringLiteral("v_utc")).Value().ToDateTime();
    }
    // One reading serves both offsets, so they describe the same moment. With agreeing clocks, a
    // workstation at UTC+2 and a server at UTC+1 give a UTC offset of 0 and a local offset of
    // 1/24.
    const QDateTime nowUtc = QDateTime::currentDateTimeUtc();
    {
        // The lock is taken only to store the results, so readers are not held up while the query
        // runs.
        std::lock_guard lock(FLock);
        FServerTimeTzDelta = QDateTimeToDateTime(nowUtc.toLocalTime()) - serverTz;
        FServerTimeUtcDelta = QDateTimeToDateTime(nowUtc) - serverUtc;
        FIsServerTimeDeltasSynchronized = true;
    }
    FServerTimeDeltasInitializedEvent.SetEvent();
}

void TServerTimeManager::ResetDeltas()
{
    {
        std::lock_guard lock(FLock);
        // A failure after a good measurement keeps its offsets; before one, readers go on with none.
        if (!FIsServerTimeDeltasSynchronized)
            FServerTimeUtcDelta = FServerTimeTzDelta = 0;
    }
    // Set after a failure too, since readers wait without a time limit.
    FServerTimeDeltasInitializedEvent.SetEvent();
}

// Runs on the caller's thread. A failing query raises before anything is stored, so the previous
// offsets stay in force.
void TServerTimeManager::Update()
{
    if (!FSQL_Core.load() || !IsSynchronized())
        return;
    try {
        ComputeDeltas();
    } catch (const std::exception &e) {
        qCWarning(lcServerTime, "Measuring the database server's clock failed: %s", e.what());
    }
}

bool TServerTimeManager::IsSynchronized() const
{
    std::lock_guard lock(FLock);
    return FIsServerTimeDeltasSynchronized;
}

double TServerTimeManager::GetServerTimeUtcDelta() const
{
    // Wait before locking: the measuring thread needs FLock to store its result before it sets the
    // event, so waiting with the lock held would deadlock.
    WaitForEventServing(FServerTimeDeltasInitializedEvent, INFINITE);
    std::lock_guard lock(FLock);
    return FServerTimeUtcDelta;
}

double TServerTimeManager::GetServerTimeTzDelta() const
{
    WaitForEventServing(FServerTimeDeltasInitializedEvent, INFINITE);
    std::lock_guard lock(FLock);
    return FServerTimeTzDelta;
}

TDateTime TServerTimeManager::GetLocalTimeNowUTC()
{
    return QDateTimeToDateTime(QDateTime::currentDateTimeUtc());
}

TDateTime TServerTimeManager::GetServerTimeNowUTC() const
{
    return GetLocalTimeNowUTC() - GetServerTimeUtcDelta();
}

TDateTime TServerTimeManager::GetDatabaseServerTimeTz() const
{
    return LocalNow() - GetServerTimeTzDelta();
}

TDateTime TServerTimeManager::GetNowDateTime(TClockType ADateTimeVersion) const
{
    switch (ADateTimeVersion) {
    case dtvNone:
        return 0;
    case dtvLocal:
        return LocalNow();
    case dtvServerTZ:
        return GetDatabaseServerTimeTz();
    case dtvLocalUTC:
        return GetLocalTimeNowUTC();
    case dtvServerUTC:
        return GetServerTimeNowUTC();
    }
    throw Exception(QStringLiteral("Unknown datetime version in TServerTimeManager.GetNowDateTime"));
}

TDateTime TServerTimeManager::GetLocalTimeFromUTC(TDateTime AUtcDateTime)
{
    // 0 stands for no date. Converted, it would become a small non-zero value such as 2/24 and no
    // longer count as empty.
    if (AUtcDateTime == 0)
        return 0;
    return QDateTimeToDateTime(DateTimeToQDateTime(AUtcDateTime, Qt::UTC).toLocalTime());
}

TDateTime TServerTimeManager::GetUTCFromLocalTime(TDateTime ALocalTime)
{
    if (ALocalTime == 0)
        return 0;
    // The zone offset is the one valid at the given date, so daylight saving follows the value and
    // not today. At UTC+2, 14:00 less 7200/86400 of a day is 12:00.
    const int offsetSecs = DateTimeToQDateTime(ALocalTime, Qt::LocalTime).offsetFromUtc();
    return ALocalTime - offsetSecs / 86400.0;
}

TDateTime TServerTimeManager::ServerTimeUtcToLocalTime(TDateTime AServerTimeUTC) const
{
    if (AServerTimeUTC == 0)
        return 0;
    // The clock difference is removed first, giving workstation UTC, and then the zone is applied;
    // LocalTimeToServerTimeUtc undoes the steps in reverse order.
    return GetLocalTimeFromUTC(AServerTimeUTC + GetServerTimeUtcDelta());
}

TDateTime TServerTimeManager::LocalTimeToServerTimeUtc(TDateTime ALocalTime) const
{
    if (ALocalTime == 0)
        return 0;
    return GetUTCFromLocalTime(ALocalTime) - GetServerTimeUtcDelta();
}

TDateTime TServerTimeManager::ServerTimeTzToLocalTime(TDateTime AServerTimeTZ) const
{
    if (AServerTimeTZ == 0)
        return 0;
    // This offset holds both the clock difference and the zone difference, so no separate zone
    // step is needed.
    return AServerTimeTZ + GetServerTimeTzDelta();
}

TDateTime TServerTimeManager::LocalTimeToServerTimeTz(TDateTime ALocalTime) const
{
    if (ALocalTime == 0)
        return 0;
    return ALocalTime - GetServerTimeTzDelta();
}

TDateTime TServerTimeManager::ServerTimeTzToServerTimeUTC(TDateTime AServerTimeTZ) const
{
    // Goes through workstation local time. With agreeing clocks, a server at UTC+1 and a
    // workstation at UTC+2, 10:00 becomes 11:00 and then 09:00 UTC.
    return LocalTimeToServerTimeUtc(ServerTimeTzToLocalTime(AServerTimeTZ));
}

TDateTime TServerTimeManager::ConvertDateTime(TDateTime ADateTime, TTimeZoneConversion ATimeZoneConversion) const
{
    if (ADateTime == 0)
        return 0;
    switch (ATimeZoneConversion) {
    case tzcDoNotConvert:
        return ADateTime;
    case tzcConvertToServerTZ:
        return LocalTimeToServerTimeTz(ADateTime);
    case tzcConvertToServerUTC:
        return LocalTimeToServerTimeUtc(ADateTime);
    case tzcConvertFromServerTZ:
        return ServerTimeTzToLocalTime(ADateTime);
    case tzcConvertFromServerUTC:
        return ServerTimeUtcToLocalTime(ADateTime);
    }
    throw Exception(QStringLiteral("Invalid type of coverting DateTime in ConvertDateTime"));
}

QString TServerTimeManager::ServerTimeUtcToLocalTimeString(const Variant &AServerTimeUTC, const QString &ADefault) const
{
    if (AServerTimeUTC.IsNull())
        return ADefault;
    const TDateTime value = AServerTimeUTC.ToDateTime();
    return value == 0 ? QString() : DateTimeToYmdHmsText(false, ServerTimeUtcToLocalTime(value));
}

QString TServerTimeManager::ServerTimeUtcToLocalDateString(const Variant &AServerTimeUTC, const QString &ADefault) const
{
    if (AServerTimeUTC.IsNull())
        return ADefault;
    const TDateTime value = AServerTimeUTC.ToDateTime();
    // The day is taken after conversion, so 23:30 UTC on 5 March prints as 6 March on a
    // workstation at UTC+2.
    return value == 0 ? QString() : DateToYmdText(false, ServerTimeUtcToLocalTime(value));
}

QString TServerTimeManager::ServerTimeUtcToLocalDateTimeWithoutSecondsString(
    const Variant &AServerTimeUTC, const QString &ADefault) const
{
    if (AServerTimeUTC.IsNull())
        return ADefault;
    const TDateTime value = AServerTimeUTC.ToDateTime();
    return value == 0 ? QString() : DateTimeToYmdHmText(ServerTimeUtcToLocalTime(value));
}

QString TServerTimeManager::VariantServerTimeTzToLocalDateString(const Variant &AServerTimeTZ) const
{
    if (AServerTimeTZ.IsNull())
        return QString();
    const TDateTime value = AServerTimeTZ.ToDateTime();
    return value == 0 ? QString() : DateToYmdText(false, ServerTimeTzToLocalTime(value));
}

QString TServerTimeManager::VariantServerTimeTzToLocalDateTimeString(const Variant &AServerTimeTZ) const
{
    if (AServerTimeTZ.IsNull())
        return QString();
    const TDateTime value = AServerTimeTZ.ToDateTime();
    return value == 0 ? QString() : DateTimeToYmdHmsText(false, ServerTimeTzToLocalTime(value));
}

QString TServerTimeManager::ConvertVariantToDateString(const Variant &AValue)
{
    if (AValue.IsNull())
        return QString();
    const TDateTime value = AValue.ToDateTime();
    // No clock or zone offset is applied here; the day is printed as stored.
    return value == 0 ? QString() : DateToYmdText(false, value);
}

// Waits for the first measurement after Start, as it reads the server clock.
QString TServerTimeManager::CreateCodeNumber()
{
    static const TDateTime origin = EncodeDate(2014, 1, 1);
    const double seconds = std::floor((GetServerTimeNowUTC() - origin) * 86400.0);
    const quint32 candidate = quint32(qint64(seconds)) & kCodeNumberBits;
    // Callers on several threads each get a number of their own, always above the last one.
    quint32 previous = FPrevCodeNumber.load();
    quint32 next = 0;
    // A failed exchange reloads previous, so next is worked out again from the newest number. If
    // the last number was 500 and the clock also gives 500, the result is 501; a burst of calls
    // thus runs ahead of the clock until it catches up.
    do {
        next = candidate > previous ? candidate : previous + 1;
    } while (!FPrevCodeNumber.compare_exchange_weak(previous, next));
    // Permuted only after the comparison, because the permutation keeps numbers distinct but not
    // in rising order; FPrevCodeNumber holds the unpermuted value.
    const quint32 n = PermuteCodeNumberBits(next);
    // Splits the decimal digits into zero-padded groups of three: 131072 becomes 000-131-072.
    return Format(QStringLiteral("%.3d-%.3d-%.3d"), {(n / 1000000) % 1000, (n / 1000) % 1000, n % 1000});
}

} // namespace bcv
