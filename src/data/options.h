#pragma once
// The per-user folder and the options kept in its "options.ini" (section "OPTION"): the two
// View options and the report commands' "同时输出PDF".
#include <optional>
#include <QList>
#include <QRect>
#include <QString>

namespace drellow {

// QStandardPaths::GenericConfigLocation + "/korvanta/Drellow/" (with a trailing separator).
QString userFolderPath();
// Creates the folder with all missing parents; false with the reason when that fails.
bool ensureUserFolder(const QString &folder, QString *error = nullptr);
// folder + "options.ini".
QString optionsFilePath(const QString &userFolder);

struct Options {
    bool showFlowCoefficient = true;   // "显示流量径流系数"
    bool autoRelateAddLid = true;      // "自动关联添加"
};

// An absent or unreadable file, or a key without a readable value, gives the default (true).
Options loadOptions(const QString &path);

// Writes both keys as 1 or 0 into section "OPTION", keeping any other sections and keys of the
// file. The file is written in UTF-8 through OutputFile; false with the reason on failure. A
// file that exists but cannot be read (or is refused as too large or not a regular file) is
// left as it is and the save fails, rather than losing the keys we could not read.
bool saveOptions(const QString &path, const Options &options, QString *error = nullptr);

// "同时输出PDF" in section "OPTION": whether the report commands also write a PDF beside each
// .docx. Off when absent or unreadable. Saving writes only this key, keeping the others.
bool loadAlsoWritePdf(const QString &path);
bool saveAlsoWritePdf(const QString &path, bool on, QString *error = nullptr);

// The folder of the file last chosen in an open or save dialog, in section "FOLDERS" (key
// "LastFolder"); empty when none was kept. Saving writes only this key, keeping the others.
QString loadLastFolder(const QString &path);
bool saveLastFolder(const QString &path, const QString &folder, QString *error = nullptr);

// The main window as it was left, in section "WINDOW" (device-independent pixels).
struct WindowGeometry {
    QRect normal;               // frame position and inside size when not maximised
    bool maximized = false;
    QList<int> splitter;        // the zones beside the results
    int zonePanelHeight = 0;    // the height zone panels are given (0: the program's own)
    QList<int> zoneSplitter;    // a zone panel's surfaces above its facilities
    bool operator==(const WindowGeometry &) const = default;
};

// Nothing when the section is absent or its size is missing or not positive; lists that do
// not read as numbers are left empty.
std::optional<WindowGeometry> loadWindowGeometry(const QString &path);
// Writes the keys of section "WINDOW", keeping everything else (as saveOptions does).
bool saveWindowGeometry(const QString &path, const WindowGeometry &geometry, QString *error = nullptr);
// Whether a window placed at rect can be reached: the strip along its top edge (where its
// title is) overlaps the available area of one of the screens by at least a small square.
bool isReachable(const QRect &rect, const QList<QRect> &screens);

// The geometry fitted to the screens' available areas: the size no larger than the largest of
// them in each direction (options.ini may ask for any size), the zone panels no taller, and
// each split scaled down in proportion to what the window or the panel can show. No screens:
// the geometry as it is.
WindowGeometry fittedToScreens(const WindowGeometry &geometry, const QList<QRect> &screens);

// The same on bytes: the options a file's bytes hold, and the bytes saveOptions writes over
// a file that held oldBytes.
Options parseOptions(const QByteArray &bytes);
QByteArray optionsFileBytes(const QByteArray &oldBytes, const Options &options);

} // namespace drellow
