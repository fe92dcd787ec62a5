// Start-up of the command-line path over the rainfall data: the embedded database written to a
// temporary copy, opened with its key (the key derivation dominates), version check and counts,
// then the province list with its pinyin initials and the first province's first city table.
#include <benchmark/benchmark.h>
#include <QFile>
#include <QTemporaryDir>
#include "data/pinyin.h"
#include "data/rainfall_database.h"
#include "data/regions.h"

using namespace Qt::StringLiterals;
using namespace drellow;

namespace {

// An empty program folder: no custom control-rate file.
QString emptyProgramFolder()
{
    static QTemporaryDir dir;
    return dir.path();
}

void closeAndRemove(RainfallDatabase &db)
{
    const QString copy = db.copyPath();
    db.close();
    QFile::remove(copy);
}

void BM_StartupDatabaseAndProvinces(benchmark::State &state)
{
    for (auto _ : state) {
        RainfallDatabase db;
        const RainfallOpenResult opened = db.openCopyOf(embeddedRainfallData(), rainfallDatabaseKey());
        if (!opened.ok()) {
            state.SkipWithError("the rainfall database did not open");
            break;
        }
        RegionSelection regions(&db, emptyProgramFolder());
        (void)regions.loadProvinces();
        regions.chooseProvince(regions.provinces().name(0));
        benchmark::DoNotOptimize(regions.controlRateTable().size());
        state.PauseTiming();
        closeAndRemove(db);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StartupDatabaseAndProvinces)->Unit(benchmark::kMillisecond);

void BM_OpenEncryptedCopy(benchmark::State &state)
{
    const QByteArray bytes = embeddedRainfallData();
    for (auto _ : state) {
        RainfallDatabase db;
        benchmark::DoNotOptimize(db.openCopyOf(bytes, rainfallDatabaseKey()).ok());
        state.PauseTiming();
        closeAndRemove(db);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenEncryptedCopy)->Unit(benchmark::kMillisecond);

void BM_ProvinceListOnOpenDatabase(benchmark::State &state)
{
    RainfallDatabase db;
    if (!db.openCopyOf(embeddedRainfallData(), rainfallDatabaseKey()).ok()) {
        state.SkipWithError("the rainfall database did not open");
        return;
    }
    RegionSelection regions(&db, emptyProgramFolder());
    for (auto _ : state) {
        (void)regions.loadProvinces();
        regions.chooseProvince(regions.provinces().name(0));
        benchmark::DoNotOptimize(regions.controlRateTable().size());
    }
    closeAndRemove(db);
}
BENCHMARK(BM_ProvinceListOnOpenDatabase)->Unit(benchmark::kMicrosecond);

void BM_PinyinInitials(benchmark::State &state)
{
    const QStringList names{u"黑龙江"_s, u"齐齐哈尔"_s, u"内蒙古"_s, u"新疆"_s, u"亳州"_s};
    for (auto _ : state) {
        for (const QString &name : names)
            benchmark::DoNotOptimize(pinyinInitials(name));
    }
}
BENCHMARK(BM_PinyinInitials);

} // namespace
