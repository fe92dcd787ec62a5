// A key released in a zone grid of a 50-zone project: the related rows follow, every zone and
// the site are recomputed, the storage volumes go back into the grids and the results grid is
// refreshed. This is what the user waits for after each keystroke.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QKeyEvent>
#include <QTableWidget>

#include "large_project_window.h"

using namespace Qt::StringLiterals;
using namespace drellow;
using namespace drellow::ui;

namespace {

constexpr int ZoneCount = 50;

MainWindow &largeProjectWindow() { return bench::largeProjectWindow(ZoneCount); }

void BM_KeyReleaseInRunoffGrid(benchmark::State &state)
{
    MainWindow &window = largeProjectWindow();
    QTableWidget *grid = window.zonePanel(ZoneCount / 2)->grid(GridTable::Runoff);
    int value = 0;
    for (auto _ : state) {
        // The key that was typed changes the area of the related surface.
        setCellText(grid, 1, RunoffArea, QString::number(500 + (++value % 7)));
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_5, Qt::NoModifier, u"5"_s);
        QApplication::sendEvent(grid, &release);
    }
    if (window.lastInvalidCell())
        state.SkipWithError("the calculation stopped at an invalid cell");
    state.SetLabel(QString::number(window.zoneCount()).toStdString() + " zones");
}
BENCHMARK(BM_KeyReleaseInRunoffGrid)->Unit(benchmark::kMillisecond);

void BM_CalculationRunOnly(benchmark::State &state)
{
    MainWindow &window = largeProjectWindow();
    for (auto _ : state)
        window.recalculate();
}
BENCHMARK(BM_CalculationRunOnly)->Unit(benchmark::kMillisecond);

} // namespace
