// A control-rate table from 60 years of daily rainfall: the file read and parsed, the complete
// years found, the rain days sorted and the nine design rainfalls solved.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

#include <QDate>
#include <QTemporaryDir>

#include "core/textfile.h"
#include "data/daily_rainfall.h"

using namespace Qt::StringLiterals;
using namespace drellow;

namespace {

// 60 years (1961-2020) of a wet climate: rain on about a third of the days, exponential depths,
// a temperature column with frosty winter days, and a few missing values.
QStringList sixtyYears()
{
    std::mt19937 random(54511);
    std::uniform_real_distribution<double> uniform(0, 1);
    std::exponential_distribution<double> depth(1.0 / 8);
    QStringList lines{u"date,precip_mm,tmean_c"_s};
    for (QDate d(1961, 1, 1); d <= QDate(2020, 12, 31); d = d.addDays(1)) {
        const double u = uniform(random);
        const QString precipitation = u < 0.003 ? QString() : u < 0.35 ? QString::number(depth(random), 'f', 1) : u"0.0"_s;
        const double temperature = 12 - 15 * std::cos((d.dayOfYear() - 15) * 2 * 3.14159265 / 365) + 4 * (uniform(random) - 0.5);
        lines.append(d.toString(u"yyyy-MM-dd"_s) + u',' + precipitation + u',' + QString::number(temperature, 'f', 1));
    }
    return lines;
}

const QString &seriesFile()
{
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString p = dir.filePath(u"daily.csv"_s);
        writeTextFile(p, sixtyYears(), TextEncoding::Utf8Bom);
        return p;
    }();
    return path;
}

void BM_TableFromDailyFile_60Years(benchmark::State &state)
{
    const QString path = seriesFile();
    for (auto _ : state) {
        DailyRainfallSeries series;
        DesignRainfallTable table;
        if (!readDailyRainfall(path, series) ||
            !computeDesignRainfalls(series, defaultDesignRates(), std::nullopt, std::nullopt, table)) {
            state.SkipWithError("the series did not give a table");
            break;
        }
        benchmark::DoNotOptimize(table.rainfalls.data());
    }
}
BENCHMARK(BM_TableFromDailyFile_60Years)->Unit(benchmark::kMillisecond);

void BM_DesignRainfalls_60Years(benchmark::State &state)
{
    DailyRainfallSeries series;
    readDailyRainfall(seriesFile(), series);
    for (auto _ : state) {
        DesignRainfallTable table;
        computeDesignRainfalls(series, defaultDesignRates(), std::nullopt, std::nullopt, table);
        benchmark::DoNotOptimize(table.rainfalls.data());
    }
}
BENCHMARK(BM_DesignRainfalls_60Years)->Unit(benchmark::kMillisecond);

} // namespace
