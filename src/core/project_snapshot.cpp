/*
 * Names the one kind of edit that separates two project snapshots by comparing what the user
 * enters. classifyChange tests the project-wide fields first and then the zones, where the helpers
 * narrow a difference down to names, cells or row counts. Two or more kinds at once come out as
 * Several.
 */
#include "core/project_snapshot.h"


namespace drellow {

namespace {

// Both rows come by value because the storage cell is blanked before the second comparison; the
// caller's rows keep theirs.
bool sameLidRow(QStringList a, QStringList b)
{
    if (a == b)
        return true;
    // The storage volume is written by the calculation, not entered.
    if (a.size() > LidStorage)
        a[LidStorage].clear();
    // A row too short to hold the storage cell stays as it is, so it still differs from a longer
    // one.
    if (b.size() > LidStorage)
        b[LidStorage].clear();
    return a == b;
}

bool sameLidRows(const QList<QStringList> &a, const QList<QStringList> &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (!sameLidRow(a.at(i), b.at(i)))
            return false;
    return true;
}

// The kind of change inside the zones when their number is the same.
ProjectChange zoneChange(const ZoneList &before, const ZoneList &after)
{
    bool renamed = false, cells = false, added = false, deleted = false;
    // Records are paired by number, from 1, so the caller must first have found equal zone counts.
    for (qsizetype z = 1; z <= before.zoneCount(); ++z) {
        const ZoneRecord &a = before.record(z), &b = after.record(z);
        renamed = renamed || a.name != b.name || before.key(z) != after.key(z);
        const qsizetype rowsBefore = a.runoffRows.size() + a.lidRows.size();
        const qsizetype rowsAfter = b.runoffRows.size() + b.lidRows.size();
        added = added || rowsAfter > rowsBefore;
        deleted = deleted || rowsAfter < rowsBefore;
        // Cells are compared only when the zone's total row count is unchanged; otherwise an added
        // row would also count as a cell change and the edit would read as Several.
        if (rowsAfter == rowsBefore && (a.runoffRows != b.runoffRows || !sameLidRows(a.lidRows, b.lidRows)))
            cells = true;
    }
    // A flag counts once however many zones raise it: rows added in two zones give RowsAdded, but
    // a row added in one and deleted in another gives 2 kinds.
    const int kinds = int(renamed) + int(cells) + int(added) + int(deleted);
    if (kinds == 0)
        return ProjectChange::None;
    if (kinds > 1)
        return ProjectChange::Several;
    return renamed ? ProjectChange::ZoneRenamed
           : cells ? ProjectChange::Cells
           : added ? ProjectChange::RowsAdded
                   : ProjectChange::RowsDeleted;
}

} // namespace

bool sameZoneInput(const ZoneRecord &a, const ZoneRecord &b)
{
    return a.name == b.name && a.runoffRows == b.runoffRows && sameLidRows(a.lidRows, b.lidRows);
}

ProjectChange classifyChange(const ProjectSnapshot &before, const ProjectSnapshot &after)
{
    const ProjectModel &a = before.model, &b = after.model;
    // A test adds at most one entry: province and city together give one Region, while city and
    // target rate give two entries and so Several.
    QList<ProjectChange> changes;
    if (a.province != b.province || a.city != b.city)
        changes << ProjectChange::Region;
    if (a.targetRateText != b.targetRateText)
        changes << ProjectChange::TargetRate;
    if (a.safeRateText != b.safeRateText)
        changes << ProjectChange::SafetyFactor;
    if (a.projectName != b.projectName)
        changes << ProjectChange::ProjectName;
    if (before.configIndex != after.configIndex || before.appliedConfigIndex != after.appliedConfigIndex
        || a.runoffConfigName != b.runoffConfigName || a.runoffCatalog != b.runoffCatalog)
        changes << ProjectChange::RunoffConfig;
    if (a.drawdownTimes != b.drawdownTimes || a.continuousCheckInTables != b.continuousCheckInTables)
        changes << ProjectChange::ContinuousCheck;
    const qsizetype zonesBefore = a.zones.zoneCount(), zonesAfter = b.zones.zoneCount();
    // With differing zone counts the records no longer pair up by number, so changes inside the
    // zones are not looked for.
    if (zonesAfter != zonesBefore) {
        changes << (zonesAfter > zonesBefore ? ProjectChange::ZoneAdded : ProjectChange::ZoneDeleted);
    } else if (const ProjectChange inZones = zoneChange(a.zones, b.zones); inZones != ProjectChange::None) {
        changes << inZones;
    }
    if (changes.isEmpty())
        return ProjectChange::None;
    return changes.size() == 1 ? changes.constFirst() : ProjectChange::Several;
}

} // namespace drellow
