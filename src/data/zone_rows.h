#pragma once
// New rows of a zone's two tables as the catalogs give them, and a new zone with the default
// surfaces of the active configuration: the data side of adding rows and zones, for windows
// and for the command-line program alike.
#include <QList>
#include <QString>
#include <QStringList>

#include "core/project.h"

namespace drellow {

inline constexpr int RunoffTagOffset = 101;

// The five cells of a new runoff row for kind number kindIndex (from 0) of the catalog:
// kind, φ default, ψ default, "0", empty. Missing defaults are empty texts.
QStringList newRunoffRowCells(const QStringList &runoffCatalog, qsizetype kindIndex);

// The facility name made unique among the names in use: the name itself, else the name
// followed by 1, 2, ... up to 1000, and 1001 when all of those are taken.
QString uniqueLidName(const QString &name, const QStringList &namesInUse);

// The nine cells of a new LID row: unique name, "0", "0", "0", porosity, removal, the
// safety-factor text, "0", empty.
QStringList newLidRowCells(const QString &uniqueName, const QString &porosity,
                           const QString &ssRemoval, const QString &safeRateText);

// Cell 0 of each row of a zone table.
QStringList rowNames(const QList<QStringList> &rows);

// The kind numbers (from 0) of the configuration's default kinds, in kind order: the surfaces a
// new zone starts with.
QList<qsizetype> defaultKindIndexes(const QStringList &runoffCatalog);

// Automatic pairing after a runoff row of kind was added: the menu tag of the catalog facility
// of the same name, or -1 when there is none or the LID table already has a row of that name.
int pairedLidTag(const ProjectModel &project, const QString &kind, const QStringList &lidNamesInUse);

// Automatic pairing after a facility named lidName was added: the number of the runoff kind of
// the same name, or -1 when there is none or the runoff table already has a row of that name.
qsizetype pairedRunoffKind(const ProjectModel &project, const QString &lidName,
                           const QStringList &runoffNamesInUse);

// addRunoffRow on a record: appends the row of that kind; with automatic pairing, also the
// catalog facility of the same name unless the LID table already has a row of that name.
void addRunoffRow(ZoneRecord &record, const ProjectModel &project, qsizetype kindIndex, bool autoRelate);

// addLidRow on a record for a menu tag (99 the default facility, 1 nothing, else line tag - 100);
// with automatic pairing, also the runoff kind of the same name unless already present.
void addLidRow(ZoneRecord &record, const ProjectModel &project, int tag, bool autoRelate);

// AddNewCalcArea without its window: a zone under the next generated name, holding the
// configuration's default kinds in kind order. Returns its index.
qsizetype addDefaultZone(ProjectModel &project, bool autoRelate);

} // namespace drellow
