#pragma once
// The window the user-interface benchmarks measure: the built program folder, a project of
// `zoneCount` zones with the default surfaces, an area in every surface row and a depth in
// every facility, so that each run computes real storage. Built once per benchmark program
// and kept for its lifetime (test mode answers any message box).
#include <QString>
#include <QTableWidget>
#include <QTemporaryDir>

#include "ui/GridCells.h"
#include "ui/MainWindow.h"
#include "ui/MessageBox.h"
#include "ui/ZonePanel.h"

namespace drellow::ui::bench {

inline MainWindow &largeProjectWindow(int zoneCount)
{
    static QTemporaryDir userFolder;
    static MainWindow *window = [zoneCount] {
        MessageBox::setTestMode(true);
        auto *w = new MainWindow(StartupFolders{QString::fromUtf8(DRELLOW_PROGRAM_FOLDER), userFolder.path()});
        while (w->zoneCount() < zoneCount)
            w->addZone();
        for (qsizetype z = 1; z <= w->zoneCount(); ++z) {
            QTableWidget *runoff = w->zonePanel(z)->grid(GridTable::Runoff);
            QTableWidget *lid = w->zonePanel(z)->grid(GridTable::Lid);
            for (int r = 0; r < runoff->rowCount(); ++r)
                setCellText(runoff, r, RunoffArea, QString::number(400 + 13 * r + z));
            for (int r = 0; r < lid->rowCount(); ++r)
                setCellText(lid, r, LidDepth, QStringLiteral("0.2"));
        }
        w->show();
        w->recalculate();
        return w;
    }();
    return *window;
}

} // namespace drellow::ui::bench
