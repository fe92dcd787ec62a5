#include "data/zone_rows.h"

#include "core/keyfile.h"
#include "core/pipelist.h"
#include "data/lid_catalog.h"
#include "data/runoff_catalog.h"

using namespace Qt::StringLiterals;

namespace drellow {

QStringList NewRunoffRowCells(const QStringList &runoffCatalog, qsizetype kindIndex)
{
    const RunoffConfig config = parseRunoffConfig(runoffCatalog);
    return {alignedItem(config.kinds, kindIndex), alignedItem(config.rainfallDefaults, kindIndex),
            alignedItem(config.flowDefaults, kindIndex), u"0"_s, QString()};
}

QString UniqueLidName(const QString &name, const QStringList &namesInUse)
{
    if (!namesInUse.contains(name))
        return name;
    for (int suffix = 1; suffix <= 1000; ++suffix) {
        const QString candidate = name + QString::number(suffix);
        if (!namesInUse.contains(candidate))
            return candidate;
    }
    return name + u"1001"_s;
}

QStringList NewLidRowCells(const QString &uniqueName, const QString &porosity,
                           const QString &ssRemoval, const QString &safeRateText)
{
    return {uniqueName, u"0"_s, u"0"_s, u"0"_s, porosity, ssRemoval, safeRateText, u"0"_s, QString()};
}

QStringList rowNames(const QStringList &rows)
{
    QStringList names;
    names.reserve(rows.size());
    for (const QString &row : rows)
        names.append(splitStrict(row).value(0));
    return names;
}

namespace {

void appendRunoff(TCalcData &record, const ProjectModel &project, qsizetype kindIndex)
{
    record.List_RunOffRateData.append(joinLoose(NewRunoffRowCells(project.runoffCatalog, kindIndex)));
}

// Returns the name the facility got, or nothing when the tag stands for no facility.
std::optional<QString> appendLid(TCalcData &record, const ProjectModel &project, int tag)
{
    const std::optional<LidFacility> facility = lidFacilityForTag(project.lidCatalog, tag);
    if (!facility)
        return std::nullopt;
    const QString name = UniqueLidName(facility->name, rowNames(record.List_LIDData));
    record.List_LIDData.append(
        joinStrict(NewLidRowCells(name, facility->porosity, facility->ssRemoval, project.safeRateText)));
    return name;
}

} // namespace

void AddRunOff(TCalcData &record, const ProjectModel &project, qsizetype kindIndex, bool autoRelate)
{
    appendRunoff(record, project, kindIndex);
    if (!autoRelate)
        return;
    const QString kind = NewRunoffRowCells(project.runoffCatalog, kindIndex).value(0);
    const int tag = lidTagForName(project.lidCatalog, kind);
    if (tag >= 0 && !rowNames(record.List_LIDData).contains(kind))
        appendLid(record, project, tag);
}

void AddLID(TCalcData &record, const ProjectModel &project, int tag, bool autoRelate)
{
    const std::optional<QString> name = appendLid(record, project, tag);
    if (!name || !autoRelate)
        return;
    const qsizetype kindIndex = splitStrict(keyValue(project.runoffCatalog, runoffConfigKeys()[0])).indexOf(*name);
    if (kindIndex >= 0 && !rowNames(record.List_RunOffRateData).contains(*name))
        appendRunoff(record, project, kindIndex);
}

qsizetype AddDefaultZone(ProjectModel &project, bool autoRelate)
{
    const qsizetype index = project.zones.addZone();
    const RunoffConfig config = parseRunoffConfig(project.runoffCatalog);
    TCalcData &record = project.zones.record(index);
    for (qsizetype i = 0; i < config.kinds.size(); ++i) {
        if (config.defaultKinds.contains(config.kinds[i]))
            AddRunOff(record, project, i, autoRelate);
    }
    return index;
}

} // namespace drellow
