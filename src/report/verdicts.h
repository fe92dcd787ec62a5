#pragma once
// Verdicts computed from the results: a record meets its target when its achieved control rate
// is not below the target and no storage is missing. The project meets its targets only when
// the site and every zone do: one zone's surplus cannot serve another catchment.
#include <QList>
#include "core/zone_records.h"

namespace drellow {

struct RecordVerdict {
    bool rateMet = false;      // achieved control rate >= target
    bool storageMet = false;   // storage still needed <= 0 (no safety fraction: storage >= control volume)
    double shortfall = 0;      // storage still needed, m³ (negative: surplus)
    bool met() const { return rateMet && storageMet; }
};

RecordVerdict judgeRecord(const ZoneRecord &record);

struct ProjectVerdict {
    RecordVerdict site;               // the site's own figures
    QList<qsizetype> shortZones;      // zones 1..n that fall short, in list order
    bool met() const { return site.met() && shortZones.isEmpty(); }
};

ProjectVerdict judgeProject(const ZoneList &zones);

} // namespace drellow
