#pragma once
// Pieces of the calculation shared between its source files; not for use outside src/core.
#include <array>
#include <optional>
#include <vector>
#include <QHash>
#include <QString>
#include <QStringList>
#include "core/calculation.h"
#include "core/indicator_numbers.h"
#include "core/project.h"
#include "core/runoff_attributes.h"

namespace drellow::detail {

// The six land-cover categories of the runoff catalog (its attributes).
inline constexpr int CategoryCount = RunoffAttributeCount;
enum Category {
    SunkenGreen = SunkenGreenAttribute, Green = GreenAttribute, PermeablePaving = PermeablePavingAttribute,
    HardGround = HardGroundAttribute, GreenRoof = GreenRoofAttribute, BuildingRoof = BuildingRoofAttribute
};

// The control-rate table read once per run: each pair's rainfall in ten-thousandths of a mm,
// its rate at full precision and at four decimals; nothing where a text is not a number.
struct RatePair {
    std::optional<qint64> rain;
    std::optional<double> rate;
    std::optional<double> rate4;
};
using RateTable = std::vector<RatePair>;
RateTable parseRateTable(const QStringList &controlRateTable);
Interpolation interpolate(double rainfall, const RateTable &table);

// What computeZoneIndicators reads from the project, prepared once per run instead of once per record.
struct IndicatorInputs {
    QString targetRateText;
    QString targetRainText;
    double H = 0;                 // target design rainfall, mm
    bool rainIsNumber = false;
    double k = 1;                 // safety fraction
    // How often each kind name is listed under each category key (a kind listed twice counts twice).
    QHash<QString, std::array<int, CategoryCount>> kindCounts;
    RateTable rateTable;
};

IndicatorInputs indicatorInputs(const ProjectModel &project);

// The numbers of a row as the indicators read them (a text that is not a number reads 0).
struct RunoffValues {
    QString kind;
    double phi = 0, psi = 0, area = 0;
};
struct LidValues {
    double catchment = 0, area = 0, depth = 0, porosity = 0, ss = 0, safety = 0;
};

// The first cell of a row that validateCell refuses: its column (-1: none) and the message.
struct CellCheck {
    int column = -1;
    QString message;
};

// validateCell, giving the number of a number column in *value (when value is given).
std::optional<QString> checkCell(QStringView text, int column, GridTable table, double *value);

// The numbers of a row, read by the run and by computeZoneIndicators alike. With check, the
// first refused cell (in column order, the LID name first) is recorded and the reading stops
// there; without it a text that is not a number reads 0.
RunoffValues readRunoffRow(const QStringList &cells, CellCheck *check = nullptr);
LidValues readLidRow(const QStringList &cells, CellCheck *check = nullptr);

// Storage without and with the row's safety factor, m³ (the same operations in the same
// order wherever they are computed, so the texts agree to the last digit).
inline double storageWithoutSafety(const LidValues &v) { return v.area * v.depth * v.porosity / 100; }
inline double storage(const LidValues &v) { return storageWithoutSafety(v) * v.safety / 100; }

// The texts of a row's storage cell.
QString storageText(double volume);

// The indicators of one record from its row numbers into result (emptied first); returns P,
// or nothing (and no results) when a value on the way is not finite: tiny areas as divisors can
// overflow what the cell ranges keep finite. The caller has already written each LID row's
// storage into its cell 7. numbers, when given, gets the unrounded values behind the results.
std::optional<double> calcZoneValues(ResultList &result, const std::vector<RunoffValues> &runoff,
                                     const std::vector<LidValues> &lid, const IndicatorInputs &inputs,
                                     IndicatorNumbers *numbers = nullptr);

// Entries 26 to 28 of a record from its LID rows and its control rate P (percent).
void appendPollutionEntries(ResultList &result, const std::vector<LidValues> &lid, double P,
                            IndicatorNumbers *numbers = nullptr);

// combineSitePollutionRemoval; without explain only the site's rate is set (the run discards the
// text, so it does not pay for building it).
QString sitePollutionRemoval(ZoneList &zones, bool explain);

} // namespace drellow::detail
