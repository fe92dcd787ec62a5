#pragma once
// The main window's size, position and splits as the user left them, kept in options.ini
// between runs: read back at start (a position no screen shows is not used) and applied to
// every zone panel as it is created.
#include "data/options.h"

class QMainWindow;
class QSplitter;

namespace drellow::ui {

class ZonePanel;
class ZoneStack;

// The window as it stands: its normal geometry, whether it is maximised, the main split, and
// the height and split of the first unfolded zone panel.
WindowGeometry currentWindowGeometry(const QMainWindow *window, const QSplitter *splitter,
                                     const ZoneStack &zones);
// Size, maximised state and split; the position only when a screen shows it.
void applyWindowGeometry(QMainWindow *window, QSplitter *splitter, const WindowGeometry &geometry);
// A new zone panel's height and split.
void applyZonePanelGeometry(ZonePanel *panel, const WindowGeometry &geometry);

} // namespace drellow::ui
