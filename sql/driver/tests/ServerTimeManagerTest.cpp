// The server-time manager without a server: code numbers, conversions and texts at zero offsets.
#include "sql/driver/ServerTimeManager.h"
#include "foundation/text/Convert.h"
#include "foundation/threads/StdWinSynchronizer.h"

#include <QRegularExpression>
#include <gtest/gtest.h>
#include <set>
#include <thread>

using namespace bcv;

namespace {

class ServerTimeManagerUnit : public ::testing::Test
{
protected:
    TStdWinSynchronizer FSync;
    TServerTimeManager FManager {&FSync};
};

TEST_F(ServerTimeManagerUnit, CodeNumbersAreUniqueAcrossThreadsAndFormatted)
{
    const QString first = FManager.CreateCodeNumber();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{3}-\\d{3}-\\d{3}$")).match(first).hasMatch())
        << first.toStdString();
    // Called straight after the first number, so uniqueness cannot rest on the clock's second
    // alone.
    EXPECT_NE(FManager.CreateCodeNumber(), first) << "two numbers within one second differ";

    constexpr int kPerThread = 500;
    std::vector<std::vector<QString>> made(4);
    std::vector<std::thread> threads;
    // Each thread appends to its own list and the outer vector keeps its size, so no lock is
    // needed. Capturing the loop's reference leads to the element itself, which outlives the
    // iteration.
    for (auto &list : made)
        threads.emplace_back([&] {
            for (int i = 0; i < kPerThread; ++i)
                list.push_back(FManager.CreateCodeNumber());
        });
    for (std::thread &t : threads)
        t.join();
    // A number made twice would be held once, leaving fewer than 4 * 500 = 2000.
    std::set<QString> all;
    for (const auto &list : made)
        all.insert(list.begin(), list.end());
    EXPECT_EQ(all.size(), made.size() * kPerThread);
}

TEST_F(ServerTimeManagerUnit, ZeroIsNoTimeForEveryConversion)
{
    using M = TServerTimeManager;
    // Runs one step past tzcConvertFromServerUTC: zero is answered before the kind is looked at,
    // so even an unknown kind gives 0 and does not raise.
    for (int kind = M::tzcDoNotConvert; kind <= M::tzcConvertFromServerUTC + 1; ++kind)
        EXPECT_EQ(FManager.ConvertDateTime(0, M::TTimeZoneConversion(kind)), 0) << kind;
    EXPECT_EQ(M::GetLocalTimeFromUTC(0), 0);
    EXPECT_EQ(M::GetUTCFromLocalTime(0), 0);
    EXPECT_EQ(FManager.ServerTimeTzToServerTimeUTC(0), 0);
    try {
        // The value must differ from zero here, or the check of the kind would not be reached.
        FManager.ConvertDateTime(1, M::TTimeZoneConversion(99));
        FAIL() << "an unknown conversion";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Invalid type of coverting DateTime in ConvertDateTime"));
    }
    try {
        FManager.GetNowDateTime(M::TClockType(99));
        FAIL() << "an unknown clock";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Unknown datetime version in TServerTimeManager.GetNowDateTime"));
    }
    EXPECT_EQ(FManager.GetNowDateTime(M::dtvNone), 0);
}

TEST_F(ServerTimeManagerUnit, LocalAndUtcConvertBothWays)
{
    using M = TServerTimeManager;
    // A winter and a summer day, so that a zone with daylight saving is tried at both of its
    // offsets.
    for (TDateTime local : {EncodeDate(2024, 1, 15) + 0.5, EncodeDate(2024, 7, 15) + 0.25}) {
        const TDateTime utc = FManager.LocalTimeToServerTimeUtc(local);
        EXPECT_NEAR(FManager.ServerTimeUtcToLocalTime(utc), local, 1e-9);
        EXPECT_NEAR(M::GetLocalTimeFromUTC(M::GetUTCFromLocalTime(local)), local, 1e-9);
        // The manager was not started, so its offsets are zero and server time equals local time.
        EXPECT_NEAR(FManager.ConvertDateTime(local, M::tzcConvertToServerTZ), local, 1e-9) << "no offsets yet";
    }
    // The two clocks are read one after the other, so they may differ slightly.
    EXPECT_NEAR(FManager.GetServerTimeNowUTC(), M::GetLocalTimeNowUTC(), 1.0 / 86400);
}

TEST_F(ServerTimeManagerUnit, TextsOfStoredTimes)
{
    const TDateTime noon = EncodeDate(2024, 3, 5) + 0.5;
    const QString dflt = QStringLiteral("n/a");
    // Null means that no value is there and gives the default; a stored zero means that there is
    // no time and gives an empty text.
    EXPECT_EQ(FManager.ServerTimeUtcToLocalTimeString(Variant::Null(), dflt), dflt);
    EXPECT_EQ(FManager.ServerTimeUtcToLocalTimeString(Variant(0.0), dflt), QString());
    EXPECT_EQ(FManager.ServerTimeUtcToLocalDateString(Variant::Null(), dflt), dflt);
    EXPECT_EQ(FManager.ServerTimeUtcToLocalDateTimeWithoutSecondsString(Variant(qint32(0)), dflt), QString());
    EXPECT_EQ(FManager.VariantServerTimeTzToLocalDateString(Variant::Null()), QString());
    // Needs no zone conversion at zero offsets, so noon stays noon on any machine.
    EXPECT_EQ(FManager.VariantServerTimeTzToLocalDateTimeString(Variant::FromDateTime(noon)),
        QStringLiteral("2024-03-05 12:00:00"));
    EXPECT_EQ(
        TServerTimeManager::ConvertVariantToDateString(Variant::FromDateTime(noon)), QStringLiteral("2024-03-05"));
    EXPECT_EQ(TServerTimeManager::ConvertVariantToDateString(Variant(0.0)), QString());
    const TDateTime local = FManager.ServerTimeUtcToLocalTime(noon);
    // The expected text is worked out by Qt from the same UTC moment, so the check holds in
    // whatever zone the machine runs.
    EXPECT_EQ(FManager.ServerTimeUtcToLocalTimeString(Variant::FromDateTime(noon), dflt),
        QDateTime(QDate(2024, 3, 5), QTime(12, 0), Qt::UTC)
            .toLocalTime()
            .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    EXPECT_NE(local, 0);
}

} // namespace
