// Opening a 200-zone project as the program does (file read, regions, configuration, zones and
// the calculation), and its parts alone: reading the file, the calculation, writing the file.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <QFileInfo>
#include <QTemporaryDir>

#include "core/calculation.h"
#include "core/pipelist.h"
#include "core/textfile.h"
#include "data/project_file.h"
#include "data/project_session.h"
#include "data/rainfall_database.h"
#include "large_project_file.h"

using namespace Qt::StringLiterals;
using namespace drellow;

namespace {

const QString programFolder = QString::fromUtf8(DRELLOW_PROGRAM_FOLDER) + u'/';

using bench::largeProjectLines;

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

// The file of that many zones, or empty (the run skipped) when the database is missing.
QString sizedProjectPath(benchmark::State &state, int zones)
{
    static SizedProjects projects;
    if (!openRainfallDatabase().ok()) {
        state.SkipWithError("the rainfall database did not open");
        return {};
    }
    return projects.pathFor(zones);
}

QString sizedProjectPath(benchmark::State &state) { return sizedProjectPath(state, int(state.range(0))); }

// On a shared machine a run is slowed now and then by others: with --benchmark_repetitions the
// fastest repetition is the steadiest figure to compare sizes by.
double fastest(const std::vector<double> &times) { return *std::min_element(times.begin(), times.end()); }

// A session that holds no project yet, as at the program's start.
std::unique_ptr<ProjectSession> newSession()
{
    auto session = std::make_unique<ProjectSession>(programFolder, &sharedRainfallDatabase());
    session->initProject();
    return session;
}

bool openedCleanly(const OpenResult &opened) { return opened.ok() && !opened.outcome.stopped; }

void BM_OpenProjectZones(benchmark::State &state)
{
    const QString path = sizedProjectPath(state);
    if (path.isEmpty())
        return;
    const auto session = newSession();
    for (auto _ : state) {
        if (!openedCleanly(session->openProject(path))) {
            state.SkipWithError("the project did not open cleanly");
            break;
        }
        benchmark::DoNotOptimize(session->model().zones.site().results.size());
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_OpenProjectZones)->Arg(500)->Arg(1000)->Arg(2000)->Arg(4000)->Unit(benchmark::kMillisecond)->Complexity()->ComputeStatistics("min", fastest);

// The same files opened in a session that holds no project yet, as at the program's start:
// the previous project's teardown is left out of the timing.
void BM_OpenProjectZonesFresh(benchmark::State &state)
{
    const QString path = sizedProjectPath(state);
    if (path.isEmpty())
        return;
    for (auto _ : state) {
        state.PauseTiming();
        auto session = newSession();
        state.ResumeTiming();
        if (!openedCleanly(session->openProject(path))) {
            state.SkipWithError("the project did not open cleanly");
            break;
        }
        benchmark::DoNotOptimize(session->model().zones.site().results.size());
        state.PauseTiming();
        session.reset();
        state.ResumeTiming();
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_OpenProjectZonesFresh)->Arg(500)->Arg(1000)->Arg(2000)->Arg(4000)->Unit(benchmark::kMillisecond)->Complexity()->ComputeStatistics("min", fastest);

// The two halves of that opening at the sizes compared: reading the file into zone data, and the
// calculation of the opened zones.
void BM_ReadProjectFileZones(benchmark::State &state)
{
    const QString path = sizedProjectPath(state);
    if (path.isEmpty())
        return;
    for (auto _ : state) {
        const ProjectFileReadResult read = readProjectFile(path);
        benchmark::DoNotOptimize(read.data.zones.size());
    }
}
BENCHMARK(BM_ReadProjectFileZones)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", fastest);

void BM_CalculateZones(benchmark::State &state)
{
    const QString path = sizedProjectPath(state);
    if (path.isEmpty())
        return;
    const auto session = newSession();
    if (!openedCleanly(session->openProject(path))) {
        state.SkipWithError("the project did not open cleanly");
        return;
    }
    for (auto _ : state) {
        const RunOutcome outcome = session->calculate();
        benchmark::DoNotOptimize(outcome.stopped.has_value());
    }
}
BENCHMARK(BM_CalculateZones)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", fastest);

// 1,000 and 4,000 zones opened one after the other in each iteration, each into a new session,
// so that a shared machine's changing speed slows both alike; the counters give the fastest
// opening of each size and their ratio (linear growth gives 4). Before each opening the heap is
// given back to the system, as in a program just started: otherwise the smaller project reuses
// the memory the larger one freed while the larger one must fault in new pages, and the ratio
// measures that order rather than the opening.
void BM_OpenProjectGrowthFrom1000To4000(benchmark::State &state)
{
    const QString smaller = sizedProjectPath(state, 1000);
    const QString larger = sizedProjectPath(state, 4000);
    if (smaller.isEmpty() || larger.isEmpty())
        return;
    using Clock = std::chrono::steady_clock;
    const auto timedOpening = [](const QString &path) {
#ifdef __GLIBC__
        malloc_trim(0);
#endif
        const auto session = newSession();
        const Clock::time_point start = Clock::now();
        const bool clean = openedCleanly(session->openProject(path));
        const std::chrono::duration<double, std::milli> took = Clock::now() - start;
        benchmark::DoNotOptimize(session->model().zones.site().results.size());
        return clean ? took.count() : -1.0;
    };
    double fastestSmaller = 1e300;
    double fastestLarger = 1e300;
    for (auto _ : state) {
        const double smallerTook = timedOpening(smaller);
        const double largerTook = timedOpening(larger);
        if (smallerTook < 0 || largerTook < 0) {
            state.SkipWithError("the project did not open cleanly");
            break;
        }
        fastestSmaller = std::min(fastestSmaller, smallerTook);
        fastestLarger = std::min(fastestLarger, largerTook);
    }
    state.counters["1000_ms"] = fastestSmaller;
    state.counters["4000_ms"] = fastestLarger;
    state.counters["ratio"] = fastestLarger / fastestSmaller;
}
BENCHMARK(BM_OpenProjectGrowthFrom1000To4000)->Unit(benchmark::kMillisecond)->MinTime(3);

} // namespace
