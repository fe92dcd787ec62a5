#pragma once
// The continuous check of a design: each zone's storage over a daily rainfall series, filled by
// the rain of each day and emptied between storms at the rate its drawdown times allow, against
// the design method, which treats the storage as empty at the start of every rainy day.
#include <optional>
#include <vector>
#include <QDate>
#include <QList>
#include <QString>
#include "core/drawdown_times.h"
#include "core/project.h"

namespace drellow {

// A daily series as the check reads it: from firstDay on, the rain of each day that the design
// method counts (more than 2 mm, not snowfall), 0 for days it drops and for missing days; and
// for each day the index of its year in years, or -1 for a day of a year that is not counted
// (a year with too many missing days inside the series).
struct SimulationSeries {
    QDate firstDay;
    std::vector<float> rain;         // mm
    std::vector<qint16> yearIndex;
    QList<int> years;                // the counted years, ascending
    QString source;                  // where the days come from, for users
    qsizetype countedDays() const;   // days with rain in counted years

    // The days with rain, in order: between two of them the storage only empties, which the
    // run does in one step.
    struct WetDay {
        qint32 day;     // index into rain
        float rain;
        qint16 year;    // yearIndex of the day
    };
    std::vector<WetDay> wetDays;
};

// The series of days from firstDay (rain as SimulationSeries holds it) with the days of the
// counted years only tallied; days before the first and after the last counted year are left
// out. An empty series when no counted year lies inside the days.
SimulationSeries makeSimulationSeries(QDate firstDay, const std::vector<float> &rain,
                                      const QList<int> &countedYears, const QString &source);

// Storage of one drawdown time within a zone.
struct StorageGroup {
    double volume = 0;   // m³
    double hours = 0;    // drawdown time; 0 empties at once
};

// A zone as the check sees it: the design method's φ (rounded to three decimals) and area,
// its storage by drawdown time, and the design-method rate the calculation gave it.
struct ZoneStorage {
    QString name;
    double phi = 0;
    double area = 0;                 // m²
    QList<StorageGroup> groups;      // one per drawdown time, volumes > 0
    double volume() const;           // m³, all groups
    // The storage as a rainfall depth over the zone: 1000·U ÷ (φ·F), mm; 0 when φ·F is 0.
    double depthOf(double volume) const;
    std::optional<double> designRate;   // %, the calculation's 实际年径流总量控制率
};

struct YearCapture {
    int year = 0;
    double rain = 0;           // mm (the site: m³)
    double held = 0;
    double ratio = 0;          // %, held ÷ rain of the year's counted days (0 when it had none)
    int overflowDays = 0;
};

// What the series did to one zone (or the site).
struct CaptureResult {
    double rain = 0;           // mm, counted days of counted years (the site: m³)
    double held = 0;           // of that, held by the storage
    double ratio = 0;          // %, held ÷ rain
    double overflowDaysPerYear = 0;
    QList<YearCapture> years;
    std::optional<YearCapture> worstYear() const;   // the year of the lowest ratio, among years with rain
};

// Day by day: the day's rain is held up to the free storage (shared among the groups in
// proportion to their free space), the rest overflows; each group then empties by
// volume × 24 ÷ hours (all of it when hours ≤ 24). Storage scaled by scale.
CaptureResult simulateZone(const SimulationSeries &series, const ZoneStorage &zone, double scale = 1);

// The zones of a calculated project (1..n) with their storage grouped by the drawdown time of
// each facility row's name; rows that do not read as numbers hold nothing.
QList<ZoneStorage> zoneStorages(const ProjectModel &project, const DrawdownTimes &edited);

// The storage that makes the simulated ratio reach targetRate (%): the zone's groups scaled
// alike, found by bisection to 0.01 %; a zone without storage gets one of 24 h. Nothing when φ·F
// is 0 or the target is not below 100.
std::optional<double> storageReachingTarget(const SimulationSeries &series, const ZoneStorage &zone,
                                            double targetRate);

struct ZoneCheck {
    ZoneStorage zone;
    CaptureResult capture;
    std::optional<double> neededVolume;   // m³
    // Simulated ratio − design rate, percentage points; nothing without a design rate.
    std::optional<double> gap() const;
};

struct ContinuousCheck {
    QList<ZoneCheck> zones;
    // The site: the zones' held and rain volumes (φ·F·depth) added up, each year and in all;
    // an overflow day is a day on which any zone overflows.
    CaptureResult site;
    std::optional<double> siteDesignRate;
    std::optional<double> targetRate;     // %, the project's target
    QList<int> years;
};

// The whole check of a calculated project.
ContinuousCheck runContinuousCheck(const ProjectModel &project, const SimulationSeries &series,
                                   const DrawdownTimes &edited);

} // namespace drellow
