// Opening a 200-zone project as the program does (file read, regions, configuration, zones and
// the calculation), and its parts alone: reading the file, the calculation, writing the file.
#include <benchmark/benchmark.h>

#include <QFileInfo>
#include <QTemporaryDir>

#include "core/calculation.h"
#include "core/pipelist.h"
#include "core/textfile.h"
#include "data/project_file.h"
#include "data/project_session.h"
#include "data/rainfall_database.h"

using namespace Qt::StringLiterals;
using namespace drellow;

namespace {

const QString programFolder = QString::fromUtf8(DRELLOW_PROGRAM_FOLDER) + u'/';

// Zones of six surfaces and four facilities each, like a large residential site.
QStringList largeProjectLines(int zones)
{
    QStringList lines = {u"SIGN="_s + projectSignature(), u"DATA_VERSION=1.00"_s, u"省=湖北"_s, u"市=武汉"_s,
                         u"径流系数配置文件=默认"_s, u"安全系数=100"_s, u"年径流总量控制率=85%"_s,
                         u"汇水分区个数="_s + QString::number(zones)};
    const QStringList kinds = {u"硬屋面"_s, u"绿色屋顶"_s, u"混凝土或沥青路面及广场"_s, u"透水铺装"_s,
                               u"绿地"_s, u"下沉式绿地"_s};
    const QStringList phi = {u"0.9"_s, u"0.4"_s, u"0.9"_s, u"0.3"_s, u"0.15"_s, u"0.15"_s};
    for (int z = 1; z <= zones; ++z) {
        QStringList runoff;
        for (qsizetype k = 0; k < kinds.size(); ++k)
            runoff.append(joinLoose({kinds[k], phi[k], phi[k], QString::number(500 + 37 * z + 11 * k), QString()}));
        QStringList lid;
        for (const QString &name : {u"下沉式绿地"_s, u"透水铺装"_s, u"绿色屋顶"_s, u"雨水罐"_s})
            lid.append(joinLoose({name, QString::number(300 + z), QString::number(100 + z), u"0.2"_s, u"100"_s,
                                  u"60"_s, u"100"_s, u"0"_s, QString()}));
        lines << u"%1-分区名称=第%1分区 (北)"_s.arg(z) << u"%1-径流系数="_s.arg(z) + joinLoose(runoff)
              << u"%1-LID设施="_s.arg(z) + joinLoose(lid);
    }
    return lines;
}

struct LargeProject {
    QTemporaryDir dir;
    QString path;
    LargeProject()
    {
        path = dir.filePath(u"200.txt"_s);
        writeTextFile(path, largeProjectLines(200));
    }
};

const LargeProject &largeProject()
{
    static const LargeProject project;
    return project;
}

void BM_OpenAndCalculate200Zones(benchmark::State &state)
{
    if (!openRainfallDatabase().ok()) {
        state.SkipWithError("the rainfall database did not open");
        return;
    }
    ProjectSession session(programFolder, &sharedRainfallDatabase());
    session.initProject();
    for (auto _ : state) {
        const OpenResult opened = session.openProject(largeProject().path);
        if (!opened.ok() || opened.outcome.stopped || !opened.regionFound) {
            state.SkipWithError("the project did not open cleanly");
            break;
        }
        benchmark::DoNotOptimize(session.model().zones.site().results.size());
    }
}
BENCHMARK(BM_OpenAndCalculate200Zones)->Unit(benchmark::kMillisecond);

void BM_ReadProjectFile200Zones(benchmark::State &state)
{
    for (auto _ : state) {
        const ProjectFileReadResult read = readProjectFile(largeProject().path);
        benchmark::DoNotOptimize(read.data.zones.size());
    }
}
BENCHMARK(BM_ReadProjectFile200Zones)->Unit(benchmark::kMillisecond);

void BM_Calculate200Zones(benchmark::State &state)
{
    ProjectModel model;
    model.controlRateTable = {u"50=12.7"_s, u"75=29.4"_s, u"85=43.5"_s, u"90=55.5"_s};
    model.targetRateText = u"85%"_s;
    model.targetRainText = u"43.5"_s;
    TextLines catalog;
    readTextFile(programFolder + u"汇水面种类和径流系数/默认.txt"_s, catalog);
    model.runoffCatalog = catalog.lines;
    applyProjectZones(model, readProjectFile(largeProject().path).data);
    for (auto _ : state) {
        const RunOutcome outcome = runCalculation(model);
        benchmark::DoNotOptimize(outcome.stopped.has_value());
    }
}
BENCHMARK(BM_Calculate200Zones)->Unit(benchmark::kMillisecond);

void BM_WriteProjectFile200Zones(benchmark::State &state)
{
    ProjectModel model;
    applyProjectZones(model, readProjectFile(largeProject().path).data);
    const QString target = largeProject().dir.filePath(u"written.txt"_s);
    for (auto _ : state)
        benchmark::DoNotOptimize(writeProjectFile(target, model));
}
BENCHMARK(BM_WriteProjectFile200Zones)->Unit(benchmark::kMillisecond);

// Growth with the zone count: files of 500 to 4,000 zones read, taken over and calculated as
// "打开工程..." does. Each doubling should about double the time.
struct SizedProjects {
    QTemporaryDir dir;
    QString pathFor(int zones)
    {
        const QString path = dir.filePath(u"%1.txt"_s.arg(zones));
        if (!QFileInfo::exists(path))
            writeTextFile(path, largeProjectLines(zones));
        return path;
    }
};

void BM_OpenProjectZones(benchmark::State &state)
{
    static SizedProjects projects;
    const QString path = projects.pathFor(int(state.range(0)));
    if (!openRainfallDatabase().ok()) {
        state.SkipWithError("the rainfall database did not open");
        return;
    }
    ProjectSession session(programFolder, &sharedRainfallDatabase());
    session.initProject();
    for (auto _ : state) {
        const OpenResult opened = session.openProject(path);
        if (!opened.ok() || opened.outcome.stopped) {
            state.SkipWithError("the project did not open cleanly");
            break;
        }
        benchmark::DoNotOptimize(session.model().zones.site().results.size());
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_OpenProjectZones)->Arg(500)->Arg(1000)->Arg(2000)->Arg(4000)->Unit(benchmark::kMillisecond)->Complexity();

} // namespace
