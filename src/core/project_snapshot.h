#pragma once
// A project as one edit leaves it, for undo and redo: the model with the rows as the grids
// hold them, and the runoff configuration chosen in the list. What kind of edit turned one
// snapshot into the next is read from the difference, never from the results (they follow).
#include "core/project.h"

namespace drellow {

struct ProjectSnapshot {
    ProjectModel model;
    int configIndex = 0;          // the configuration chosen in the list
    int appliedConfigIndex = 0;   // the configuration whose catalog the zones use
    // The title each zone shows ("(i)name"): the numbers close up only when a zone is renamed,
    // so after a deletion they are not derived from the zone list.
    QStringList zoneTitles;
};

enum class ProjectChange {
    None,           // nothing the user entered differs (results and storage volumes may)
    Cells,          // cell texts of existing rows
    RowsAdded,
    RowsDeleted,
    ZoneAdded,
    ZoneDeleted,
    ZoneRenamed,
    Region,         // province or city
    TargetRate,
    SafetyFactor,
    RunoffConfig,
    ContinuousCheck,   // the drawdown times of the continuous check, or its place in the tables report
    ProjectName,    // the project's name for its books
    Several,        // more than one of the above
};

// The kind of edit between two snapshots of the same project.
ProjectChange classifyChange(const ProjectSnapshot &before, const ProjectSnapshot &after);

// Whether the zones hold the same input: names, generated names, and every row cell but the
// computed storage volume of a facility.
bool sameZoneInput(const ZoneRecord &a, const ZoneRecord &b);

} // namespace drellow
