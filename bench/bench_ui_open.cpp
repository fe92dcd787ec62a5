// "打开工程..." in the window for projects of 100 and 400 zones: the file read and calculated,
// the previous project's panels removed, a panel with its grids and menus built for every zone
// and the zone area laid out once. Each doubling of zones should about double the time.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>

#include "core/textfile.h"
#include "large_project_file.h"
#include "ui/MainWindow.h"
#include "ui/MessageBox.h"

using namespace Qt::StringLiterals;
using namespace drellow;
using namespace drellow::ui;

namespace {

void BM_OpenProjectInWindow(benchmark::State &state)
{
    static QTemporaryDir folder;
    const int zones = int(state.range(0));
    const QString path = folder.filePath(u"%1.txt"_s.arg(zones));
    if (!writeTextFile(path, bench::largeProjectLines(zones))) {
        state.SkipWithError("the project could not be written");
        return;
    }
    MessageBox::setTestMode(true);
    MainWindow window(StartupFolders{QString::fromUtf8(DRELLOW_PROGRAM_FOLDER), folder.path()});
    window.show();
    for (auto _ : state) {
        QString error;
        if (!window.openProjectFrom(path, &error)) {
            state.SkipWithError(error.toStdString().c_str());
            break;
        }
        // What the event loop does next belongs to the opening: the layouts, polish and paint
        // the new panels asked for. The panels of the project before go, untimed.
        QCoreApplication::sendPostedEvents();
        state.PauseTiming();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
    if (window.zoneCount() != zones)
        state.SkipWithError("the window does not show every zone");
    state.SetComplexityN(zones);
}
BENCHMARK(BM_OpenProjectInWindow)->Arg(100)->Arg(200)->Arg(400)->Unit(benchmark::kMillisecond)->Complexity();

} // namespace
