#pragma once
// Runoff-coefficient configurations: one key file per configuration in the folder
// "汇水面种类和径流系数" beside the program. The active catalog is kept as the file's lines and
// looked up when used; RunoffConfig is the parsed view for readers that need whole lists.
#include <QString>
#include "core/result.h"
#include <QStringList>
#include "core/runoff_attributes.h"

namespace drellow {

QString runoffConfigFolderName();   // "汇水面种类和径流系数"
QString defaultRunoffConfigName();  // "默认"

// The twelve keys, in the order a configuration file is written.
const QStringList &runoffConfigKeys();
// Keys 6 to 11 are runoffAttributeKeys(): the attributes by which the indicators sum areas.

// ProgramFolder + "汇水面种类和径流系数/" (with a trailing separator).
QString runoffConfigFolder(const QString &programFolder);
// The file of a configuration: folder + name + ".txt"; for an installed program the user's saved
// copy when there is one (programFilePath).
QString runoffConfigPath(const QString &programFolder, const QString &configName);
// The file an editor saves a configuration to: beside the program, or for an installed program
// the user's copy (made from the installed file of that name on first use, programFilePath).
QString runoffConfigSavePath(const QString &programFolder, const QString &configName);

// "默认" first, then the base names of the "*.txt" files directly inside the folder, in name
// order, leaving out any name that is "默认" after trimming. A missing folder gives "默认" alone.
// An installed program lists the user's saved configurations too, each name once.
QStringList listRunoffConfigs(const QString &programFolder);

// Replaces catalog by the lines of the file when it exists and can be read; otherwise the
// catalog keeps its content and the result says why: FileMissing (callers that keep the old
// catalog then say nothing), FileUnreadable (a folder, a device, too large, no permission:
// always shown to the user) or BadContent (more than limits::MaxCatalogEntries kinds or
// default kinds).
Status loadRunoffConfig(const QString &path, QStringList &catalog);

// The parsed configuration. The four per-kind lists are aligned with kinds by position.
struct RunoffConfig {
    QStringList kinds;                 // "汇水面种类"
    QStringList rainfallRanges;        // "雨量径流系数参考范围"
    QStringList rainfallDefaults;      // "雨量径流系数默认值"
    QStringList flowRanges;            // "流量径流系数参考范围"
    QStringList flowDefaults;          // "流量径流系数默认值"
    QList<QStringList> attributes;     // keys 6..11, in runoffAttributeKeys() order (names only)
    QStringList defaultKinds;          // "默认汇水面种类"
};

// Item index of list, or the empty text when the list is shorter (surplus items are ignored).
QString alignedItem(const QStringList &list, qsizetype index);

// Values are strict pipe lists; a missing key gives an empty list. The attribute lists keep
// only the non-empty names (the "|" after every name reads as a final empty item).
RunoffConfig parseRunoffConfig(const QStringList &lines);

// The twelve lines: keys 1..5 and 12 as strict pipe lists, keys 6..11 each name followed by "|".
QStringList runoffConfigLines(const RunoffConfig &config);

// The editor's grid: one row of seven cells per kind, in kind order.
enum RunoffEditorColumn {
    RunoffEditorKind, RunoffEditorRainfallRange, RunoffEditorRainfallDefault, RunoffEditorFlowRange,
    RunoffEditorFlowDefault, RunoffEditorAttributes, RunoffEditorAddByDefault, RunoffEditorColumnCount
};
// The text of the "默认添加" cell of a kind added to every new zone.
QString runoffAddByDefaultText();   // "是"

// Rows from catalog lines: the four per-kind values aligned by position, the attribute cell
// holding the kind's attributes in attribute order (not file order) joined by "|", and "是" in
// the last cell when the kind is a default kind. Default kinds that are not kinds are ignored.
QList<QStringList> runoffEditorRows(const QStringList &catalogLines);

// The twelve lines for rows: the first five cells of every row as aligned lists, each attribute
// listing the kinds whose attribute cell (split at "|") holds its name exactly, and the default
// kinds those whose last cell is exactly "是".
QStringList runoffConfigLinesFromRows(const QList<QStringList> &rows);

// "Save as" names: the typed name with its extension, if any, replaced by ".txt". A usable name
// is a plain file name (no folder, no characters the file systems refuse) whose part before the
// extension is not blank; anything else could write outside the configuration folder.
bool isUsableRunoffConfigName(const QString &typedName);
QString runoffConfigNameFromTyped(const QString &typedName);   // the name without extension
QString runoffConfigPathFromTyped(const QString &programFolder, const QString &typedName);

// Whether kind is listed under the attribute key (one of runoffAttributeKeys()).
bool kindHasAttribute(const QStringList &catalogLines, QStringView attributeKey, const QString &kind);

} // namespace drellow
