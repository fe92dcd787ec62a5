// One complete calculation run (validation, storage, site merge, indicators of every zone and
// the site, site pollution) on synthetic projects: a large one of 200 zones × (15 runoff +
// 10 LID rows) and a typical small one.
#include <benchmark/benchmark.h>

#include <QString>
#include <QStringList>

#include "core/calculation.h"
#include "core/pipelist.h"
#include "core/project.h"

using namespace drellow;
using namespace Qt::StringLiterals;

namespace {

// Builds a project model in memory from index arithmetic and times repeated calculation runs over
// it. The model depends only on the zone and row counts, so equal counts give equal input on every
// run. One untimed calculation checks that the input is accepted; the timed loop then recalculates
// that same model, and the site's row counts are read from it afterwards as counters.
ProjectModel syntheticProject(int zones, int runoffRows, int lidRows)
{
    ProjectModel p;
    p.runoffCatalog = {
        u"汇水面种类=绿地|下沉式绿地|透水铺装|硬化路面|屋面|绿色屋顶|水面|碎石路面"_s,
        u"绿地=绿地|下沉式绿地"_s,
        u"广义下沉式绿地=下沉式绿地"_s,
        u"透水铺装=透水铺装"_s,
        u"硬化地面=硬化路面|透水铺装|碎石路面"_s,
        u"绿色屋顶=绿色屋顶"_s,
        u"建筑屋顶=屋面|绿色屋顶"_s,
    };
    p.controlRateTable = {u"50=11.2"_s, u"55=13.4"_s, u"60=15.9"_s, u"65=18.8"_s, u"70=22.3"_s,
                          u"75=26.6"_s, u"80=32.0"_s, u"85=39.4"_s, u"90=50.6"_s};
    // Rate and rainfall agree with the table's "80=32.0" entry, so change them together.
    p.targetRateText = u"80%"_s;
    p.targetRainText = u"32.0"_s;
    p.safeRateText = u"100"_s;

    const QString kinds[] = {u"绿地"_s, u"下沉式绿地"_s, u"透水铺装"_s, u"硬化路面"_s,
                             u"屋面"_s, u"绿色屋顶"_s, u"水面"_s, u"碎石路面"_s};
    const QString phis[] = {u"0.15"_s, u"0.3"_s, u"0.4"_s, u"0.9"_s, u"0.85"_s, u"0.8"_s};
    const QString facilities[] = {u"下沉式绿地"_s, u"雨水花园"_s, u"透水铺装"_s, u"绿色屋顶"_s,
                                  u"植草沟"_s, u"蓄水池"_s, u"渗透塘"_s};
    for (int z = 0; z < zones; ++z) {
        ZoneRecord &record = p.zones.record(p.zones.addZone());
        for (int r = 0; r < runoffRows; ++r) {
            // Kinds repeat with coefficients that sometimes match other zones' rows (merged)
            // and sometimes do not (inserted into the kind's block).
            const QString &phi = phis[size_t((r + z / 7) % 6)];
            record.runoffRows.append(QStringList(
                {kinds[size_t(r % 8)], phi, u"0.85"_s, QString::number(100 + 13 * r + z % 50), QString()}));
        }
        for (int l = 0; l < lidRows; ++l) {
            // Past the seventh row a number is appended to keep names distinct within a zone: row
            // 7 reuses the first facility with suffix 1.
            const QString name = l < 7 ? facilities[size_t(l)] : facilities[size_t(l % 7)] + QString::number(l / 7);
            record.lidRows.append(QStringList({name, QString::number(200 + 10 * l), QString::number(20 + l),
                                                   z % 3 == 0 ? u"0.3"_s : u"0.2"_s, u"40"_s, u"70"_s,
                                                   z % 5 == 0 ? u"90"_s : u"100"_s, u"0"_s, QString()}));
        }
    }
    return p;
}

void benchmarkCalculation(benchmark::State &state, int zones, int runoffRows, int lidRows)
{
    ProjectModel p = syntheticProject(zones, runoffRows, lidRows);
    // Checked before timing, because a run that stops early would be measured as a fast one.
    if (runCalculation(p).stopped) {
        state.SkipWithError("the synthetic project does not validate");
        return;
    }
    for (auto _ : state) {
        RunOutcome outcome = runCalculation(p);
        benchmark::DoNotOptimize(outcome);
        benchmark::DoNotOptimize(p.zones.site().results.size());
    }
    // Input rows over all zones, 200 × (15 + 10) = 5000 for the large case, to compare with the
    // site's rows after merging.
    state.counters["rows"] = double(zones) * (runoffRows + lidRows);
    state.counters["siteRunoffRows"] = double(p.zones.site().runoffRows.size());
    state.counters["siteLidRows"] = double(p.zones.site().lidRows.size());
}

void BM_CalculationRun_200Zones(benchmark::State &state) { benchmarkCalculation(state, 200, 15, 10); }
void BM_CalculationRun_OneZone(benchmark::State &state) { benchmarkCalculation(state, 1, 5, 3); }

} // namespace

BENCHMARK(BM_CalculationRun_200Zones)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CalculationRun_OneZone)->Unit(benchmark::kMicrosecond);
