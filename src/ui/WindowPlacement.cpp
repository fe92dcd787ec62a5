/*
 * Converts between the live main window and a saved WindowGeometry. Reading takes the normal
 * rectangle, the main split and the first unfolded zone panel. Both apply functions pass the saved
 * values through fittedToScreens with the usable screen areas, then set each splitter only if the
 * saved list has one size per pane.
 */
#include "ui/WindowPlacement.h"

#include <QGuiApplication>
#include <QMainWindow>
#include <QScreen>
#include <QSplitter>

#include "ui/ZonePanel.h"
#include "ui/ZoneStack.h"

using namespace Qt::StringLiterals;

namespace drellow::ui {

WindowGeometry currentWindowGeometry(const QMainWindow *window, const QSplitter *splitter,
                                     const ZoneStack &zones)
{
    WindowGeometry geometry;
    // The frame's position (what move() takes) and the inside size (what resize() takes).
    const QPoint frameOffset = window->pos() - window->geometry().topLeft();
    // While maximised, size() is the maximised size, so the rectangle to return to comes from
    // normalGeometry(). That excludes the frame, hence the shift by the offset.
    geometry.normal = window->isMaximized() && window->normalGeometry().isValid()
                          ? window->normalGeometry().translated(frameOffset)
                          : QRect(window->pos(), window->size());
    geometry.maximized = window->isMaximized();
    geometry.splitter = splitter->sizes();
    for (const ZonePanel *panel : zones.panels()) {
        // A folded panel's height is no use as the height for a new one.
        if (panel->isFolded())
            continue;
        geometry.zonePanelHeight = panel->height();
        if (const QSplitter *split = panel->gridSplitter())
            geometry.zoneSplitter = split->sizes();
        break;
    }
    return geometry;
}

namespace {

QList<QRect> availableScreenAreas()
{
    QList<QRect> screens;
    for (const QScreen *screen : QGuiApplication::screens())
        screens << screen->availableGeometry();
    return screens;
}

} // namespace

void applyWindowGeometry(QMainWindow *window, QSplitter *splitter, const WindowGeometry &saved)
{
    const QList<QRect> screens = availableScreenAreas();
    const WindowGeometry geometry = fittedToScreens(saved, screens);
    window->resize(geometry.normal.size());
    if (isReachable(geometry.normal, screens))
        window->move(geometry.normal.topLeft());
    if (geometry.splitter.size() == splitter->count())
        splitter->setSizes(geometry.splitter);
    // Last, so that the normal size is already set. The OR keeps the other state bits.
    if (geometry.maximized)
        window->setWindowState(window->windowState() | Qt::WindowMaximized);
}

void applyZonePanelGeometry(ZonePanel *panel, const WindowGeometry &saved)
{
    const WindowGeometry geometry = fittedToScreens(saved, availableScreenAreas());
    // A height not above FoldedHeight is ignored and the panel keeps its own.
    if (geometry.zonePanelHeight > ZonePanel::FoldedHeight)
        panel->setFixedHeight(geometry.zonePanelHeight);
    QSplitter *split = panel->gridSplitter();
    if (split && geometry.zoneSplitter.size() == split->count())
        split->setSizes(geometry.zoneSplitter);
}

} // namespace drellow::ui
