// The control-rate curve drawn and written as a picture at 1000 × 600: the whole EMF and WMF
// (drawing through the metafile engine, records, OutputFile), and for comparison the drawing
// into a bitmap and the PNG and SVG files.
#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include "chart/chart_pictures.h"
#include "chart/control_rate_chart.h"

using namespace Qt::StringLiterals;
using namespace drellow::chart;

namespace {

const QSize kSize(1000, 600);

// 湖北-武汉's table.
ControlRateCurve wuhanCurve()
{
    return buildControlRateCurve(
        {u"50%"_s, u"55%"_s, u"60%"_s, u"65%"_s, u"70%"_s, u"75%"_s, u"80%"_s, u"85%"_s, u"90%"_s},
        {u"12.7"_s, u"15.0"_s, u"17.7"_s, u"20.8"_s, u"24.6"_s, u"29.4"_s, u"35.5"_s, u"43.5"_s, u"55.5"_s});
}

void savePicture(benchmark::State &state, PictureFormat format)
{
    QTemporaryDir dir;
    const ControlRateCurve curve = wuhanCurve();
    const QString path = dir.filePath(u"curve."_s + pictureSuffix(format));
    for (auto _ : state) {
        QString error;
        if (!saveChartPicture(path, format, kSize, curve, {}, &error))
            state.SkipWithError(error.toUtf8().constData());
    }
}

void BM_SaveEmf(benchmark::State &state) { savePicture(state, PictureFormat::Emf); }
void BM_SaveWmf(benchmark::State &state) { savePicture(state, PictureFormat::Wmf); }
void BM_SavePng(benchmark::State &state) { savePicture(state, PictureFormat::Png); }
void BM_SaveSvg(benchmark::State &state) { savePicture(state, PictureFormat::Svg); }

void BM_DrawIntoImage(benchmark::State &state)
{
    const ControlRateCurve curve = wuhanCurve();
    for (auto _ : state)
        benchmark::DoNotOptimize(renderChartImage(kSize, curve, {}));
}

BENCHMARK(BM_SaveEmf)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveWmf)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawIntoImage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SavePng)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveSvg)->Unit(benchmark::kMillisecond);

} // namespace
