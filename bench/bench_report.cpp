// The calculation book of built-in template 1 for a 50-zone project, end to end: template
// opened, repeat block expanded to 51 copies, every table and text written, the .docx saved;
// also for 3, 200 and 1,000 zones (the largest report), and templates 2 and 3 at 1,000 zones.
// Also the tables report (5 summary tables and 51 sections) for the same project, and for
// projects of 200 and 1,000 zones.
#include <benchmark/benchmark.h>

#include <chrono>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "runoff_catalog.h"
#include "core/calculation.h"
#include "core/pipelist.h"
#include "core/project.h"
#include "core/textfile.h"
#include "report/blank_docx.h"
#include "report/docx_document.h"
#include "report/docx_package.h"
#include "report/markers.h"
#include "report/report_commands.h"
#include "report/report_pictures.h"
#include "large_project_file.h"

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

void BM_CalcBook(benchmark::State &state)
{
    const ProjectModel base = project(int(state.range(1)));
    const auto templatePath = extractBuiltinTemplate(int(state.range(0)), nullptr);
    QTemporaryDir dir;
    const QString out = dir.filePath(u"book.docx"_s);
    for (auto _ : state) {
        ProjectModel p = base;   // the surface table trims the records it shows
        // Without the layout pass: LibreOffice's seconds are not the writer's.
        const ReportOutcome outcome = writeCalcBook(p, *templatePath, out, nullptr, QString(), ContentsPages::Left);
        if (!outcome.ok())
            state.SkipWithError(outcome.error.toStdString().c_str());
    }
    QFile::remove(*templatePath);
}
// Arguments: the template, the zones.
BENCHMARK(BM_CalcBook)
    ->ArgNames({"book", "zones"})
    ->Args({1, 3})->Args({1, 50})->Args({1, 200})->Args({1, 1000})->Args({2, 1000})->Args({3, 1000})
    ->Unit(benchmark::kMillisecond);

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
// 1,000 zones: about 60 MB of document.xml; the time should grow with the zones.
BENCHMARK(BM_TablesReport)->Arg(50)->Arg(200)->Arg(1000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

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

// The 50-zone book of template 1 as a whole drellow-cli process (start, database, project,
// calculation, book saved), paired in every iteration with LibreOffice opening and saving that
// finished book as .docx (soffice --headless --convert-to docx, a private profile made once
// before). Counters: each one's mean wall time and their ratio. Skipped without LibreOffice.
void BM_Book50AsProcessBesideOffice(benchmark::State &state)
{
    const QString office = QStandardPaths::findExecutable(u"soffice"_s);
    if (office.isEmpty()) {
        state.SkipWithError("LibreOffice (soffice) is not installed");
        return;
    }
    QTemporaryDir dir;
    const QString projectPath = dir.filePath(u"zones50.txt"_s);
    writeTextFile(projectPath, bench::largeProjectLines(50));
    const QString program = QStringLiteral(DRELLOW_PROGRAM_FOLDER);
    const QString book = dir.filePath(u"book.docx"_s);
    // The writer alone: the contents' layout would run LibreOffice inside drellow-cli as well.
    const QStringList drellowArguments{u"report"_s, projectPath, u"--book"_s, u"1"_s, u"-o"_s, book,
                                       u"--no-page-numbers"_s, u"--program-folder"_s, program};
    const QStringList officeArguments{u"-env:UserInstallation=file://"_s + dir.filePath(u"profile"_s), u"--headless"_s,
                                      u"--convert-to"_s, u"docx"_s, u"--outdir"_s, dir.filePath(u"office"_s), book};
    const auto run = [](const QString &command, const QStringList &arguments) {
        QElapsedTimer timer;
        timer.start();
        QProcess process;
        process.start(command, arguments);
        const bool ok = process.waitForFinished(120000) && process.exitStatus() == QProcess::NormalExit
                        && process.exitCode() == 0;
        return ok ? double(timer.nsecsElapsed()) / 1e6 : -1.0;
    };
    if (run(program + u"/drellow-cli"_s, drellowArguments) < 0 || run(office, officeArguments) < 0) {
        state.SkipWithError("drellow-cli or soffice failed");
        return;
    }
    double drellowTotal = 0;
    double officeTotal = 0;
    for (auto _ : state) {
        const double drellow = run(program + u"/drellow-cli"_s, drellowArguments);
        const double officeTime = run(office, officeArguments);
        if (drellow < 0 || officeTime < 0) {
            state.SkipWithError("drellow-cli or soffice failed");
            break;
        }
        drellowTotal += drellow;
        officeTotal += officeTime;
        state.SetIterationTime((drellow + officeTime) / 1000);
    }
    const auto n = double(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["drellow_ms"] = drellowTotal / n;
    state.counters["office_ms"] = officeTotal / n;
    state.counters["ratio"] = drellowTotal > 0 ? officeTotal / drellowTotal : 0;
}
BENCHMARK(BM_Book50AsProcessBesideOffice)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
