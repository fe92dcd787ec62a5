/*
 * Builds the text cells of new runoff and LID rows and appends them to a zone record.
 * addDefaultZone creates a zone and calls addRunoffRow for each default kind; addRunoffRow and
 * addLidRow can each add a partner row of the same name to the other table. Partners go in through
 * appendRunoff and appendLid, which do no pairing, so the two public functions never call each
 * other in a circle. Names in use are read from the first cell of the rows already present, so the
 * order of additions affects the outcome.
 */
#include "data/zone_rows.h"

#include "core/keyfile.h"
#include "core/pipelist.h"
#include "data/lid_catalog.h"
#include "data/runoff_catalog.h"

using namespace Qt::StringLiterals;

namespace drellow {

QStringList newRunoffRowCells(const QStringList &runoffCatalog, qsizetype kindIndex)
{
    const RunoffConfig config = parseRunoffConfig(runoffCatalog);
    // The kind must stay in the first cell, where rowNames looks for it. An index outside the
    // catalog gives blank texts instead of failing.
    return {alignedItem(config.kinds, kindIndex), alignedItem(config.rainfallDefaults, kindIndex),
            alignedItem(config.flowDefaults, kindIndex), u"0"_s, QString()};
}

QString uniqueLidName(const QString &name, const QStringList &namesInUse)
{
    if (!namesInUse.contains(name))
        return name;
    // The lowest free suffix is taken: with "A" and "A1" in use, "A" becomes "A2". Names are
    // compared exactly, including letter case.
    for (int suffix = 1; suffix <= 1000; ++suffix) {
        const QString candidate = name + QString::number(suffix);
        if (!namesInUse.contains(candidate))
            return candidate;
    }
    return name + u"1001"_s;
}

QStringList newLidRowCells(const QString &uniqueName, const QString &porosity,
                           const QString &ssRemoval, const QString &safeRateText)
{
    return {uniqueName, u"0"_s, u"0"_s, u"0"_s, porosity, ssRemoval, safeRateText, u"0"_s, QString()};
}

QStringList rowNames(const QList<QStringList> &rows)
{
    QStringList names;
    names.reserve(rows.size());
    // A row without cells gives an empty name, so positions in the result still match the rows.
    for (const QStringList &row : rows)
        names.append(row.value(0));
    return names;
}

QList<qsizetype> defaultKindIndexes(const QStringList &runoffCatalog)
{
    const RunoffConfig config = parseRunoffConfig(runoffCatalog);
    QList<qsizetype> indexes;
    // Indexes come in the order of kinds, not in that of the default list. A default name that is
    // no kind is ignored, and a kind listed twice gives both positions.
    for (qsizetype i = 0; i < config.kinds.size(); ++i)
        if (config.defaultKinds.contains(config.kinds[i]))
            indexes.append(i);
    return indexes;
}

int pairedLidTag(const ProjectModel &project, const QString &kind, const QStringList &lidNamesInUse)
{
    // A facility of this name already serves as the partner; adding another would only produce a
    // numbered copy such as "A1".
    if (lidNamesInUse.contains(kind))
        return -1;
    return lidTagForName(project.lidCatalog, kind);
}

qsizetype pairedRunoffKind(const ProjectModel &project, const QString &lidName,
                           const QStringList &runoffNamesInUse)
{
    if (runoffNamesInUse.contains(lidName))
        return -1;
    // indexOf also gives -1 for an unknown name, so callers need a single test for "no partner".
    return parseRunoffConfig(project.runoffCatalog).kinds.indexOf(lidName);
}

namespace {

void appendRunoff(ZoneRecord &record, const ProjectModel &project, qsizetype kindIndex)
{
    record.runoffRows.append(newRunoffRowCells(project.runoffCatalog, kindIndex));
}

// Returns the name the facility got, or nothing when the tag stands for no facility.
std::optional<QString> appendLid(ZoneRecord &record, const ProjectModel &project, int tag)
{
    const std::optional<LidFacility> facility = lidFacilityForTag(project.lidCatalog, tag);
    if (!facility)
        return std::nullopt;
    // The name is settled before the row is appended, as the new row would otherwise count as a
    // name in use.
    const QString name = uniqueLidName(facility->name, rowNames(record.lidRows));
    record.lidRows.append(newLidRowCells(name, facility->porosity, facility->ssRemoval, project.safeRateText));
    return name;
}

} // namespace

void addRunoffRow(ZoneRecord &record, const ProjectModel &project, qsizetype kindIndex, bool autoRelate)
{
    appendRunoff(record, project, kindIndex);
    if (!autoRelate)
        return;
    const QString kind = newRunoffRowCells(project.runoffCatalog, kindIndex).value(0);
    // Tag 0 counts as a facility; only negative values mean that there is no partner.
    if (const int tag = pairedLidTag(project, kind, rowNames(record.lidRows)); tag >= 0)
        appendLid(record, project, tag);
}

void addLidRow(ZoneRecord &record, const ProjectModel &project, int tag, bool autoRelate)
{
    const std::optional<QString> name = appendLid(record, project, tag);
    if (!name || !autoRelate)
        return;
    // Pairing uses the name the row received, not the catalog's: a second "A" is stored as "A1"
    // and pairs only with a runoff kind called "A1".
    if (const qsizetype kindIndex = pairedRunoffKind(project, *name, rowNames(record.runoffRows)); kindIndex >= 0)
        appendRunoff(record, project, kindIndex);
}

qsizetype addDefaultZone(ProjectModel &project, bool autoRelate)
{
    const qsizetype index = project.zones.addZone();
    // The reference points into project.zones. The loop adds rows to this record but no further
    // zones, so the reference is not disturbed by another addZone.
    ZoneRecord &record = project.zones.record(index);
    for (const qsizetype kind : defaultKindIndexes(project.runoffCatalog))
        addRunoffRow(record, project, kind, autoRelate);
    return index;
}

} // namespace drellow
