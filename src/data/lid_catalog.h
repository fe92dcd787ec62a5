#pragma once
// The LID facility catalog "LID设施定义.txt": one facility per line
// (name|default porosity %|default SS removal %|SS removal range), comment lines ("//") and
// blank lines allowed. The catalog is kept as the file's lines; a menu entry is tagged with its
// line index + 100, counting every line, so tags fit only the lines they were built from.
#include <optional>
#include <QList>
#include <QString>
#include "core/result.h"
#include <QStringList>

namespace drellow {

QString lidCatalogFileName();   // "LID设施定义.txt"
// The file that is read: the user's edited copy first for an installed program (programFilePath).
QString lidCatalogPath(const QString &programFolder);
// The file an editor saves to: beside the program, or for an installed program the user's copy
// (made from the installed catalog on first use, programFilePath).
QString lidCatalogSavePath(const QString &programFolder);

inline constexpr int LidTagOffset = 100;
inline constexpr int LidDefaultTag = 99;   // the menu's fixed "默认LID设施" item
inline constexpr int LidNoneTag = 1;

// Empties catalog, then fills it with the file's lines when the file exists and can be read.
// Otherwise the catalog stays empty and the result says why (FileMissing, FileUnreadable, or
// BadContent for more than limits::MaxCatalogEntries facility lines).
Status loadLidCatalog(const QString &path, QStringList &catalog);

// A line that is blank after trimming or whose trimmed text begins with "//".
bool isLidCommentOrBlank(const QString &line);

struct LidFacility {
    QString name;
    QString porosity;     // default porosity, percent
    QString ssRemoval;    // default SS removal rate, percent
    QString ssRange;      // reference range of the removal rate, free text
};

// A facility line cut at every "|" with no unquoting; missing fields are empty texts.
LidFacility lidFacilityFromLine(const QString &line);

// The facility a menu tag stands for: 99 the default facility ("LID设施", "0", "0", "0"),
// line index tag - 100 otherwise; nothing for tag 1 or a tag outside the catalog.
std::optional<LidFacility> lidFacilityForTag(const QStringList &catalog, int tag);

struct LidMenuEntry {
    int tag = 0;
    QString caption;   // name + "   污染物去除率%:" + trimmed range
    QString hint;
    LidFacility facility;
};
// One entry per facility line, in line order, tagged line index + 100.
QList<LidMenuEntry> lidMenuEntries(const QStringList &catalog);

// The tag (line index + 100) of the first facility line whose trimmed name equals name, or -1.
int lidTagForName(const QStringList &catalog, const QString &name);

// The editor's view: each facility line, trimmed and split as a strict pipe list into exactly
// four fields (surplus dropped, missing empty).
QList<QStringList> lidEditorRows(const QStringList &catalog);
// Lines for saving the editor's rows: four fields joined as a strict pipe list.
QStringList lidCatalogLines(const QList<QStringList> &rows);

} // namespace drellow
