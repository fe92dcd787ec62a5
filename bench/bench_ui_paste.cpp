// Pasting a block of 500 cells into a zone grid of a 50-zone project: the block is parsed and
// laid into the grid, the related areas follow, every zone and the site are recomputed once
// and the paste becomes one undo step. This is what the user waits for after Ctrl+V.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTableWidget>

#include "large_project_window.h"
#include "ui/EditCommands.h"

using namespace Qt::StringLiterals;
using namespace drellow;
using namespace drellow::ui;

namespace {

constexpr int ZoneCount = 50;
constexpr int PastedRows = 100;
constexpr int PastedColumns = 5;   // area, depth, porosity, SS removal, safety factor

// The zone pasted into gets enough facility rows for the whole block.
MainWindow &largeProjectWindow()
{
    static MainWindow &window = [] () -> MainWindow & {
        MainWindow &w = bench::largeProjectWindow(ZoneCount);
        QTableWidget *lid = w.zonePanel(ZoneCount / 2)->grid(GridTable::Lid);
        while (lid->rowCount() < PastedRows)
            appendRow(lid, {u"LID设施%1"_s.arg(lid->rowCount()), u"0"_s, u"0"_s, u"0"_s, u"30"_s, u"60"_s,
                            u"100"_s, u"0"_s, QString()});
        w.recalculate();
        return w;
    }();
    return window;
}

// 100 rows of 5 cells, as a spreadsheet copies them; value varies the areas between runs.
QString pastedBlock(int value)
{
    QString text;
    for (int r = 0; r < PastedRows; ++r)
        text += u"%1\t0.2\t30\t60\t100\r\n"_s.arg(100 + r + value % 7);
    return text;
}

void BM_Paste500CellsAndRecalculate(benchmark::State &state)
{
    MainWindow &window = largeProjectWindow();
    QTableWidget *grid = window.zonePanel(ZoneCount / 2)->grid(GridTable::Lid);
    int value = 0;
    qsizetype written = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QString text = pastedBlock(++value);
        grid->setCurrentCell(0, LidArea);
        state.ResumeTiming();
        written = window.editCommands().pasteText(grid, text).writes.size();
    }
    if (written != PastedRows * PastedColumns)
        state.SkipWithError("the block did not land on 500 cells");
    if (window.lastInvalidCell())
        state.SkipWithError("the calculation stopped at an invalid cell");
    state.SetLabel(QString::number(window.zoneCount()).toStdString() + " zones, 500 cells");
}
BENCHMARK(BM_Paste500CellsAndRecalculate)->Unit(benchmark::kMillisecond);

} // namespace
