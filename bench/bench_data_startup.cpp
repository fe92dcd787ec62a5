// Start-up of the command-line path over the rainfall data: the embedded database written to a
// temporary copy, opened with its key (the key derivation dominates), version check and counts,
// then the province list with its pinyin initials and the first province's first city table.
#include <benchmark/benchmark.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include "core/textfile.h"
#include "data/custom_control_rates.h"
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

// A program folder whose custom control-rate file holds count regions: count / 4 provinces of
// four cities each, names of varied readings as a large hand-made file would have them.
QString folderWithCustomRegions(int count)
{
    static QTemporaryDir root;
    const QString folder = root.filePath(QString::number(count));
    if (QFile::exists(customControlRateFilePath(folder)))
        return folder;
    QDir().mkpath(folder);
    const QString syllables = u"安北长大鄂福广海吉喀兰美南欧平青日山太乌西新阳中"_s;
    QStringList lines;
    lines.reserve(count);
    for (int i = 0; i < count; ++i) {
        QString province;
        for (int n = i / 4; n > 0 || province.isEmpty(); n /= int(syllables.size()))
            province += syllables[n % syllables.size()];
        lines.append(u"%1省%2|%3市|75=19.6|80=24.1|85=30.2"_s.arg(province).arg(i / 4).arg(i % 4));
    }
    (void)writeTextFile(customControlRateFilePath(folder), lines);
    return folder;
}

// The province list and the first city's table from the custom file alone: linear in the
// regions (time per region the same at 10,000 and 160,000).
void BM_ProvincesFromLargeCustomFile(benchmark::State &state)
{
    const QString folder = folderWithCustomRegions(int(state.range(0)));
    for (auto _ : state) {
        RegionSelection regions(nullptr, folder);
        (void)regions.loadProvinces();
        regions.chooseProvince(regions.provinces().name(0));
        benchmark::DoNotOptimize(regions.controlRateTable().size());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ProvincesFromLargeCustomFile)->Arg(10000)->Arg(40000)->Arg(160000)->Unit(benchmark::kMillisecond);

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
