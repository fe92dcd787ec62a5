// The calculation book of built-in template 1 for a 50-zone project, end to end: template
// opened, repeat block expanded to 51 copies, every table and text written, the .docx saved.
// Also the tables report (5 summary tables and 51 sections) for the same project.
#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>

#include "core/calculation.h"
#include "core/pipelist.h"
#include "core/project.h"
#include "report/report_commands.h"

using namespace Qt::StringLiterals;
using namespace drellow;

namespace {

ProjectModel project(int zoneCount)
{
    ProjectModel p;
    p.runoffCatalog = {
        u"汇水面种类=绿地|下沉式绿地|透水铺装|硬化路面|屋面|绿色屋顶"_s,
        u"绿地=绿地|下沉式绿地"_s,
        u"广义下沉式绿地=下沉式绿地"_s,
        u"透水铺装=透水铺装"_s,
        u"硬化地面=硬化路面|透水铺装"_s,
        u"绿色屋顶=绿色屋顶"_s,
        u"建筑屋顶=屋面|绿色屋顶"_s,
    };
    p.controlRateTable = {u"75=19.9"_s, u"80=25.2"_s, u"85=33.5"_s, u"90=45.0"_s};
    p.targetRateText = u"80%"_s;
    p.targetRainText = u"25.2"_s;
    p.province = u"湖南"_s;
    p.city = u"长沙"_s;
    for (int k = 1; k <= zoneCount; ++k) {
        ZoneRecord &z = p.zones.record(p.zones.addZone());
        z.runoffRows = {
            joinStrict({u"屋面"_s, u"0.9"_s, u"0.85"_s, QString::number(500 + 10 * k), QString()}),
            joinStrict({u"绿色屋顶"_s, u"0.4"_s, u"0.4"_s, u"80"_s, QString()}),
            joinStrict({u"绿地"_s, u"0.15"_s, u"0.15"_s, QString::number(300 + k), QString()}),
            joinStrict({u"下沉式绿地"_s, u"0.15"_s, u"0.15"_s, u"60"_s, QString()}),
            joinStrict({u"透水铺装"_s, u"0.3"_s, u"0.3"_s, u"120"_s, QString()}),
            joinStrict({u"硬化路面"_s, u"0.8"_s, u"0.75"_s, u"200"_s, QString()}),
        };
        z.lidRows = {
            joinStrict({u"下沉式绿地"_s, u"400"_s, u"60"_s, u"0.2"_s, u"100"_s, u"60"_s, u"100"_s, u"0"_s, QString()}),
            joinStrict({u"雨水花园"_s, u"200"_s, u"20"_s, u"0.3"_s, u"100"_s, u"70"_s, u"100"_s, u"0"_s, QString()}),
            joinStrict({u"透水铺装"_s, u"120"_s, u"120"_s, u"0.1"_s, u"30"_s, u"50"_s, u"100"_s, u"0"_s, QString()}),
            joinStrict({u"蓄水池"_s, u"300"_s, u"10"_s, u"1.5"_s, u"100"_s, u"80"_s, u"90"_s, u"0"_s, QString()}),
        };
    }
    runCalculation(p);
    return p;
}

void BM_CalcBookTemplate1(benchmark::State &state)
{
    const ProjectModel base = project(int(state.range(0)));
    const auto templatePath = extractBuiltinTemplate(1, nullptr);
    QTemporaryDir dir;
    const QString out = dir.filePath(u"book.docx"_s);
    for (auto _ : state) {
        ProjectModel p = base;   // the surface table trims the records it shows
        const ReportOutcome outcome = writeCalcBook(p, *templatePath, out, nullptr);
        if (!outcome.ok())
            state.SkipWithError(outcome.error.toStdString().c_str());
    }
    QFile::remove(*templatePath);
}
BENCHMARK(BM_CalcBookTemplate1)->Arg(3)->Arg(50)->Unit(benchmark::kMillisecond);

void BM_TablesReport(benchmark::State &state)
{
    const ProjectModel base = project(int(state.range(0)));
    QTemporaryDir dir;
    const QString out = dir.filePath(u"tables.docx"_s);
    for (auto _ : state) {
        ProjectModel p = base;
        const ReportOutcome outcome = writeTablesReport(p, out, nullptr);
        if (!outcome.ok())
            state.SkipWithError(outcome.error.toStdString().c_str());
    }
}
BENCHMARK(BM_TablesReport)->Arg(50)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
