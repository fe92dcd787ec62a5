#pragma once
// The calculation run: validation, storage volumes, the site merge, the zone indicators,
// the achieved control rate and pollution removal.
#include <functional>
#include <optional>
#include <QString>
#include <QStringList>
#include "core/project.h"

namespace drellow {

enum class GridTable { Runoff, Lid };

// The first invalid cell a run met: where it is and what is wrong.
struct InvalidCell {
    qsizetype zone = 0;     // ZoneList index (1..n)
    GridTable table = GridTable::Runoff;
    int row = 0;            // grid row = record row + 1
    int column = 0;         // cell index
    QString message;
};

QString emptyNameMessage();   // "出错：名称不能为空，计算终止，请检查！"
QString badNumberMessage();   // "出错：数值有误，计算终止，请检查！"

// A name cell that holds nothing but blanks and control characters.
bool isBlankName(QStringView text);

QString outOfRangeMessage(double low, double high);   // "出错：数值超出合理范围（low～high），计算终止，请检查！"
QString overflowMessage();   // "出错：计算结果超出数值范围，计算终止，请检查！"

// The validation of one cell of the table: the message when it is invalid, nothing when it is
// fine. Column 0 must not be blank; every other column must be a number within the range its
// meaning allows (cellRange), so that no sum or product of a run can overflow.
std::optional<QString> validateCell(const QString &text, int column, GridTable table);

// The numbers a checked column admits: coefficients 0 to 1, areas of at most 10^9 m²
// (1,000 km²) either way, depths of 0 to 1,000 m, percentages 0 to 100 (the safety factor up
// to MaxSafetyPercent).
inline constexpr double MaxCellArea = 1e9;
inline constexpr double MaxCellDepth = 1000;
struct CellRange {
    double low = 0, high = 0;
};
std::optional<CellRange> cellRange(GridTable table, int column);

// What the target design rainfall and the table's rainfalls (0 to this many mm), the table's
// rates (a magnitude in %: a direct hit is taken as written) and the safety factor (0 to this
// many %) admit; other values count as texts that are not numbers.
inline constexpr double MaxDesignRainfall = 10000;
inline constexpr double MaxTableRatePercent = 1000;
inline constexpr double MaxSafetyPercent = 1000;

// Called per zone at the start of its turn in a run, so a window can copy its grids into the
// record's rows first (the command-line program's rows are already there).
using RowSource = std::function<void(qsizetype zone, ZoneRecord &record)>;

struct RunOutcome {
    std::optional<InvalidCell> stopped;   // set when the run ended at an invalid cell
};

// One complete pass over all zones and the site. On an invalid cell every results is
// emptied and the outcome names the cell (the site keeps the rows merged up to then).
// Sets project.modified.
RunOutcome runCalculation(ProjectModel &project, const RowSource &rows = {});

// The indicators of one record (zone or site) into its results; rewrites LID cell 7.
// Returns P (the actual control rate, percent; 0 when not computed).
double computeZoneIndicators(ZoneRecord &record, const ProjectModel &project);

struct Interpolation {
    double rate = 0;      // P, percent
    QString explanation;  // E
};
Interpolation interpolateControlRate(double rainfall, const QStringList &controlRateTable);

// Replaces the site's "年径流污染去除率(%)" by the area- and φ-weighted combination of the
// zones and returns the explanation text. Missing or unreadable zone values count as 0 (after a
// stopped run); a site without that entry gets none.
QString combineSitePollutionRemoval(ZoneList &zones);

} // namespace drellow
