// The hash dictionary ("own": TStdUniqueIdKeyValDictionary, TStdUniqueStringKeyValDictionary) beside
// std::unordered_map ("std"): insert, find and delete by key for 64-bit and string keys at 10^3 to 10^6
// entries, grown from a small capacity and sized for the count. Items per second count single operations.
#include "foundation/containers/StdRecordDictionary.h"

#include <benchmark/benchmark.h>

#include <QString>
#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

using namespace bcv;

// Growth step of the index array and block size of the pool: a registry size chosen without knowing the
// final count, as std::unordered_map grows without a reserve.
constexpr qsizetype Capacity = 1024;

// The state moves on by an odd constant and the mixing can be reversed, so values do not repeat
// within 2^64 calls. A fixed starting state gives the same sequence in each run.
quint64 SplitMix(quint64 &AState)
{
    quint64 z = (AState += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

template<typename TKey> std::vector<TKey> MakeKeys(std::size_t ACount);

template<> std::vector<qint64> MakeKeys<qint64>(std::size_t ACount)
{
    std::vector<qint64> keys(ACount);
    // The keys are distinct, so a map filled from them holds exactly ACount entries.
    quint64 state = 1;
    for (auto &key : keys)
        key = static_cast<qint64>(SplitMix(state));
    return keys;
}

// Distinct column-name-like texts of 10 to 16 characters.
template<> std::vector<QString> MakeKeys<QString>(std::size_t ACount)
{
    std::vector<QString> keys(ACount);
    quint64 state = 2;
    // The random part is below 46656 = 36^3, at most three digits in base 36, and may repeat. The
    // index behind it makes each key unique: 35 is written "z" and 36 "10".
    for (std::size_t i = 0; i < ACount; ++i)
        keys[i] = QStringLiteral("FIELD_%1_%2").arg(SplitMix(state) % 46656, 0, 36).arg(i, 0, 36);
    return keys;
}

// Works on its own copy, so the caller keeps the insertion order. The fixed seed gives both maps
// the same order of access.
template<typename TKey> std::vector<TKey> Shuffled(std::vector<TKey> AKeys)
{
    std::shuffle(AKeys.begin(), AKeys.end(), std::mt19937_64(3));
    return AKeys;
}

// Chooses the dictionary class by key type. It is left undefined, so a key type without a
// specialization fails to compile.
template<typename TKey> struct TOwnType;
template<> struct TOwnType<qint64> {
    using TMap = TStdUniqueIdKeyValDictionary<qint64>;
};
template<> struct TOwnType<QString> {
    using TMap = TStdUniqueStringKeyValDictionary<qint64>;
};

// AExpected 0: grown from the registry capacity; else sized for the expected count, as callers that know
// it create their dictionaries (and reserve std::unordered_map).
template<typename TKey> struct TOwnDictionary {
    typename TOwnType<TKey>::TMap Map;
    explicit TOwnDictionary(qsizetype AExpected) : Map(AExpected > 0 ? AExpected : Capacity, false) { }
    void Insert(const TKey &AKey, qint64 AValue) { Map.Add(AKey, AValue); }
    bool Find(const TKey &AKey, qint64 &AValue) const { return Map.TryGetValueByKey(AKey, AValue); }
    void Erase(const TKey &AKey) { Map.DeleteByKey(AKey); }
};

// Offers the same four operations as TOwnDictionary, so one set of benchmark templates serves
// both. Without an expected count nothing is reserved and the map rehashes as it grows.
template<typename TKey> struct TStdMap {
    std::unordered_map<TKey, qint64> Map;
    explicit TStdMap(qsizetype AExpected)
    {
        if (AExpected > 0)
            Map.reserve(static_cast<std::size_t>(AExpected));
    }
    // emplace keeps the old value if the key exists, which the distinct keys of MakeKeys rule out.
    void Insert(const TKey &AKey, qint64 AValue) { Map.emplace(AKey, AValue); }
    bool Find(const TKey &AKey, qint64 &AValue) const
    {
        const auto it = Map.find(AKey);
        if (it == Map.end())
            return false;
        AValue = it->second;
        return true;
    }
    void Erase(const TKey &AKey) { Map.erase(AKey); }
};

// Values count up from 1, so none equals the 0 that Find starts with.
template<typename TMap, typename TKey> std::unique_ptr<TMap> Filled(const std::vector<TKey> &AKeys, bool ASized)
{
    auto map = std::make_unique<TMap>(ASized ? static_cast<qsizetype>(AKeys.size()) : 0);
    qint64 value = 0;
    for (const TKey &key : AKeys)
        map->Insert(key, ++value);
    return map;
}

template<typename TMap, typename TKey> void Insert(benchmark::State &AState, bool ASized)
{
    const auto keys = MakeKeys<TKey>(static_cast<std::size_t>(AState.range(0)));
    // The map is a temporary, so the measured time covers creating it, all insertions and its
    // destruction.
    for (auto _ : AState)
        benchmark::DoNotOptimize(Filled<TMap>(keys, ASized));
    AState.SetItemsProcessed(AState.iterations() * AState.range(0));
}

template<typename TMap, typename TKey> void Find(benchmark::State &AState, bool ASized)
{
    const auto keys = MakeKeys<TKey>(static_cast<std::size_t>(AState.range(0)));
    // The same keys in another order: each lookup hits, but not in the order of insertion, which
    // would favour memory laid out in that order.
    const auto probes = Shuffled(keys);
    const auto map = Filled<TMap>(keys, ASized);
    for (auto _ : AState) {
        qint64 sum = 0;
        for (const TKey &key : probes) {
            qint64 found = 0;
            map->Find(key, found);
            // Using each value keeps the lookups from being optimized away. With 1000 entries the
            // sum is 1000 * 1001 / 2 = 500500.
            sum += found;
        }
        benchmark::DoNotOptimize(sum);
    }
    AState.SetItemsProcessed(AState.iterations() * AState.range(0));
}

template<typename TMap, typename TKey> void Delete(benchmark::State &AState, bool ASized)
{
    const auto keys = MakeKeys<TKey>(static_cast<std::size_t>(AState.range(0)));
    const auto victims = Shuffled(keys);
    for (auto _ : AState) {
        // Each iteration needs a full map again, since the deletions empty it. Filling it is kept
        // out of the measured time.
        AState.PauseTiming();
        auto map = Filled<TMap>(keys, ASized);
        AState.ResumeTiming();
        for (const TKey &key : victims)
            map->Erase(key);
        benchmark::DoNotOptimize(map);
        // Releasing the emptied map is not part of deleting by key, so it happens with the clock
        // stopped.
        AState.PauseTiming();
        map.reset();
        AState.ResumeTiming();
    }
    AState.SetItemsProcessed(AState.iterations() * AState.range(0));
}

template<typename TKey> void RegisterKey(const char *AKeyName)
{
    using TOwn = TOwnDictionary<TKey>;
    using TStd = TStdMap<TKey>;
    // Pairs the two implementations of each operation, so that they are registered with the same
    // sizes and unit.
    struct Operation {
        const char *Name;
        void (*Own)(benchmark::State &, bool);
        void (*Std)(benchmark::State &, bool);
    } operations[] = {
        {"Insert", Insert<TOwn, TKey>, Insert<TStd, TKey>},
        {"Find", Find<TOwn, TKey>, Find<TStd, TKey>},
        {"Delete", Delete<TOwn, TKey>, Delete<TStd, TKey>},
    };
    for (const Operation &op : operations) {
        for (bool sized : {false, true}) {
            // Gives names such as "Insert/Int64/grown/own", to which the library adds the size.
            // The "own" and "std" results of one case differ only in the last part of this name
            // and can be filtered by it.
            const std::string prefix = std::string(op.Name) + '/' + AKeyName + '/' + (sized ? "sized" : "grown") + '/';
            // The multiplier of 10 gives the sizes 1000, 10000, 100000 and 1000000; sized is
            // passed on as the second argument of the benchmark function.
            benchmark::RegisterBenchmark((prefix + "own").c_str(), op.Own, sized)
                ->RangeMultiplier(10)
                ->Range(1000, 1000000)
                ->Unit(benchmark::kMicrosecond);
            benchmark::RegisterBenchmark((prefix + "std").c_str(), op.Std, sized)
                ->RangeMultiplier(10)
                ->Range(1000, 1000000)
                ->Unit(benchmark::kMicrosecond);
        }
    }
}

// The initializer runs during static initialization, so the benchmarks are registered before main
// looks for them. The value itself carries nothing.
const bool Registered = [] {
    RegisterKey<qint64>("Int64");
    RegisterKey<QString>("String");
    return true;
}();

} // namespace
