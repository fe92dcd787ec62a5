#include "ui/WindowScreenshot.h"

#include <cstdio>
#include <QApplication>
#include <QLayout>
#include <QPainter>
#include <QPixmap>
#include <QBuffer>
#include <QTableWidget>

#include "core/output_file.h"
#include "ui/BalloonHint.h"
#include "ui/ZonePanel.h"
#include "ui/MainWindow.h"
#include "ui/ProjectCommands.h"
#include "ui/GridCells.h"
#include "ui/MessageBox.h"

using namespace Qt::StringLiterals;

namespace drellow::ui {

namespace {
// Lays the window out and delivers what it has posted to itself (layout requests, the
// balloon a run asks for once it is over). Window-system input is not read: the picture
// shows the window as the program made it. QWidget::grab paints the widgets itself, so no
// expose from the window system is waited for.
void settle(MainWindow &window)
{
    window.ensurePolished();
    for (int round = 0; round < 4; ++round) {
        if (window.layout())
            window.layout()->activate();
        QCoreApplication::sendPostedEvents();
    }
}

int failWith(const QString &reason)
{
    std::fprintf(stderr, "%s\n", reason.toLocal8Bit().constData());
    return 1;
}
} // namespace

int takeWindowScreenshot(MainWindow &window, const ScreenshotRequest &request)
{
    MessageBox::setTestMode(true);   // nothing may wait for a click here
    window.show();
    settle(window);
    if (!request.projectFile.isEmpty() && !window.projectCommands().openProjectFile(request.projectFile)) {
        const auto &shown = MessageBox::shown();
        return failWith(shown.isEmpty() ? u"cannot open "_s + request.projectFile
                                        : shown.constLast().text);
    }
    if (request.invalidCell) {
        ZonePanel *zone = window.zonePanel(1);
        if (!zone || zone->grid(GridTable::Runoff)->rowCount() == 0)
            return failWith(u"the first zone has no runoff row to spoil"_s);
        setCellText(zone->grid(GridTable::Runoff), 0, 3, u"12a"_s);
        window.recalculate();
    }
    settle(window);

    QPixmap picture = window.grab();
    // The balloon is a window of its own: paint it where it stands over the main window.
    if (window.balloon()->isVisible()) {
        QPainter painter(&picture);
        const QPoint offset = window.balloon()->pos() - window.mapToGlobal(QPoint(0, 0));
        painter.drawPixmap(offset, window.balloon()->grab());
    }
    QByteArray png;
    QBuffer buffer(&png);
    QString error;
    if (!buffer.open(QIODevice::WriteOnly) || !picture.save(&buffer, "PNG") || !writeOutputFile(request.outputFile, png, &error))
        return failWith(u"cannot write "_s + request.outputFile + u": "_s + error);
    return 0;
}

} // namespace drellow::ui
