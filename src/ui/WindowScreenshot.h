#pragma once
// A picture of the main window for the documentation: a project opened, optionally with the
// balloon of an invalid cell, the window grabbed into a PNG file.
#include <QString>

namespace drellow::ui {

class MainWindow;

struct ScreenshotRequest {
    QString projectFile;    // opened first when not empty
    QString outputFile;     // the PNG written
    bool invalidCell = false;   // spoil the first zone's first area cell to show the balloon
};

// Returns 0 on success, otherwise prints why to stderr and returns 1.
int takeWindowScreenshot(MainWindow &window, const ScreenshotRequest &request);

} // namespace drellow::ui
