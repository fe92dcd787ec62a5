// The calculation book of built-in template 1 for a 50-zone project, end to end: template
// opened, repeat block expanded to 51 copies, every table and text written, the .docx saved;
// also for 3, 1,000 and 4,000 zones. Also the tables report (5 summary tables and 51 sections)
// for the same project, and for projects of 250, 1,000 and 4,000 zones.
#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>

#include "runoff_catalog.h"
#include "core/calculation.h"
#include "core/pipelist.h"
#include "core/project.h"
#include "report/blank_docx.h"
#include "report/docx_document.h"
#include "report/docx_package.h"
#include "report/markers.h"
#include "report/report_commands.h"
#include "report/report_pictures.h"

using namespace Qt::StringLiterals;
using namespace drellow;

namespace {

ProjectModel project(int zoneCount)
{
    ProjectModel p;
    p.runoffCatalog = drellow::testing::testRunoffCatalog();
    p.controlRateTable = {u"75=19.9"_s, u"80=25.2"_s, u"85=33.5"_s, u"90=45.0"_s};
    p.targetRateText = u"80%"_s;
    p.targetRainText = u"25.2"_s;
    p.province = u"湖南"_s;
    p.city = u"长沙"_s;
    for (int k = 1; k <= zoneCount; ++k) {
        ZoneRecord &z = p.zones.record(p.zones.addZone());
        z.runoffRows = {
            QStringList{u"屋面"_s, u"0.9"_s, u"0.85"_s, QString::number(500 + 10 * k), QString()},
            QStringList{u"绿色屋顶"_s, u"0.4"_s, u"0.4"_s, u"80"_s, QString()},
            QStringList{u"绿地"_s, u"0.15"_s, u"0.15"_s, QString::number(300 + k), QString()},
            QStringList{u"下沉式绿地"_s, u"0.15"_s, u"0.15"_s, u"60"_s, QString()},
            QStringList{u"透水铺装"_s, u"0.3"_s, u"0.3"_s, u"120"_s, QString()},
            QStringList{u"硬化路面"_s, u"0.8"_s, u"0.75"_s, u"200"_s, QString()},
        };
        z.lidRows = {
            QStringList{u"下沉式绿地"_s, u"400"_s, u"60"_s, u"0.2"_s, u"100"_s, u"60"_s, u"100"_s, u"0"_s, QString()},
            QStringList{u"雨水花园"_s, u"200"_s, u"20"_s, u"0.3"_s, u"100"_s, u"70"_s, u"100"_s, u"0"_s, QString()},
            QStringList{u"透水铺装"_s, u"120"_s, u"120"_s, u"0.1"_s, u"30"_s, u"50"_s, u"100"_s, u"0"_s, QString()},
            QStringList{u"蓄水池"_s, u"300"_s, u"10"_s, u"1.5"_s, u"100"_s, u"80"_s, u"90"_s, u"0"_s, QString()},
        };
    }
    runCalculation(p);
    return p;
}

// The two pictures every book carries, painted and encoded as PNG at 300 dpi.
void BM_ReportPictures(benchmark::State &state)
{
    const ProjectModel p = project(int(state.range(0)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(curvePicturePng(p));
        benchmark::DoNotOptimize(zoneChartPng(p.zones));
    }
}
BENCHMARK(BM_ReportPictures)->Arg(50)->Unit(benchmark::kMillisecond);

void BM_CalcBookTemplate1(benchmark::State &state)
{
    const ProjectModel base = project(int(state.range(0)));
    const auto templatePath = extractBuiltinTemplate(1, nullptr);
    QTemporaryDir dir;
    const QString out = dir.filePath(u"book.docx"_s);
    for (auto _ : state) {
        ProjectModel p = base;   // the surface table trims the records it shows
        // Without the layout pass: LibreOffice's seconds are not the writer's.
        const ReportOutcome outcome = writeCalcBook(p, *templatePath, out, nullptr, ContentsPages::Left);
        if (!outcome.ok())
            state.SkipWithError(outcome.error.toStdString().c_str());
    }
    QFile::remove(*templatePath);
}
// 1,000 and 4,000 zones: each zone's copy is filled as it is made and kept as finished text.
BENCHMARK(BM_CalcBookTemplate1)->Arg(3)->Arg(50)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond);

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
    state.SetComplexityN(state.range(0));
}
// 1,000 zones: about 90 MB of document.xml, written as it is compressed (the time should
// grow with the zones, the memory not with the document).
BENCHMARK(BM_TablesReport)->Arg(50)->Arg(250)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

// A template of one paragraph holding N unknown markers "【**】" between the known ones: the
// markers are filled in one pass per paragraph, so the time grows with N, not with N squared.
void BM_FillTemplateTokens(benchmark::State &state)
{
    const ProjectModel base = project(1);
    const QString tokens = QString(u"【**】"_s).repeated(int(state.range(0)));
    const QByteArray body = "<w:p><w:r><w:t>" + (tokens + u"【*占地面积(m2)*】"_s + tokens + u"【*1-分区名称*】"_s).toUtf8()
        + "</w:t></w:r></w:p>";
    DocxPackage package = blankDocxPackage();
    package.parts[u"word/document.xml"_s] =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><w:document xmlns:w=\"http://schemas.openxmlformats.org/"
        "wordprocessingml/2006/main\"><w:body>" + body + "<w:sectPr/></w:body></w:document>";
    QString error;
    const QByteArray bytes = package.toBytes(&error).value_or(QByteArray());
    for (auto _ : state) {
        auto document = DocxDocument::fromBytes(bytes, &error);
        if (!document) {
            state.SkipWithError("the template did not open");
            break;
        }
        ProjectModel p = base;
        const FillOutcome fill = fillMarkers(*document, p, nullptr);
        benchmark::DoNotOptimize(document->toBytes(&error));
        if (fill.status != FillStatus::Completed) {
            state.SkipWithError("the fill did not complete");
            break;
        }
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_FillTemplateTokens)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond)->Complexity();

} // namespace
