// The continuous check: 30 years of Wuhan's bundled daily series through the storage of 200
// zones (two drawdown times each), and the same with each zone's storage reaching the target
// found by bisection.
#include <benchmark/benchmark.h>

#include "core/rain_simulation.h"
#include "data/rainfall_database.h"
#include "data/simulation_series.h"

using namespace Qt::StringLiterals;
using namespace drellow;

namespace {

const SimulationSeries &wuhan()
{
    static const SimulationSeries series = [] {
        if (!openRainfallDatabase().ok())
            return SimulationSeries();
        const Result<SimulationSeries> bundled = bundledSeries(sharedRainfallDatabase(), u"武汉"_s);
        return bundled.ok() ? bundled.value() : SimulationSeries();
    }();
    return series;
}

// The series, or nothing with the benchmark marked as skipped.
const SimulationSeries *wuhanOrSkip(benchmark::State &state)
{
    if (wuhan().years.size() == 30)
        return &wuhan();
    state.SkipWithError("no bundled series for 武汉");
    return nullptr;
}

// Zones of 2000 to 12000 m², φ 0.4 to 0.8, 15 to 45 mm of storage split between a sunken green
// space (24 h) and a tank (72 h).
QList<ZoneStorage> zones(int count)
{
    QList<ZoneStorage> list;
    for (int i = 0; i < count; ++i) {
        ZoneStorage zone;
        zone.phi = 0.4 + 0.4 * (i % 7) / 6;
        zone.area = 2000 + 10000.0 * (i % 11) / 10;
        const double volume = zone.phi * zone.area * (15 + 30.0 * (i % 13) / 12) / 1000;
        zone.groups = {{volume * 0.6, 24}, {volume * 0.4, 72}};
        list.append(zone);
    }
    return list;
}

// The state.range(0) zones through perZone(series, zone) each iteration; the zone-days of one
// iteration (0 when skipped).
template <typename PerZone>
double overZones(benchmark::State &state, PerZone perZone)
{
    const SimulationSeries *series = wuhanOrSkip(state);
    if (!series)
        return 0;
    const QList<ZoneStorage> list = zones(int(state.range(0)));
    for (auto _ : state) {
        double sum = 0;
        for (const ZoneStorage &zone : list)
            sum += perZone(*series, zone);
        benchmark::DoNotOptimize(sum);
    }
    return double(series->rain.size()) * double(list.size());
}

void BM_Simulate30Years(benchmark::State &state)
{
    const double zoneDays = overZones(state, [](const SimulationSeries &series, const ZoneStorage &zone) {
        return simulateZone(series, zone).ratio;
    });
    state.counters["zone_days"] = benchmark::Counter(zoneDays, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_Simulate30Years)->Arg(1)->Arg(200)->Unit(benchmark::kMillisecond);

void BM_StorageReachingTarget(benchmark::State &state)
{
    overZones(state, [](const SimulationSeries &series, const ZoneStorage &zone) {
        return storageReachingTarget(series, zone, 85).value_or(0);
    });
}
BENCHMARK(BM_StorageReachingTarget)->Arg(200)->Unit(benchmark::kMillisecond);

} // namespace
