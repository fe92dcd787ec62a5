#pragma once
// The daily series the continuous check runs on: a city's bundled series from the rainfall
// database, or a user's own daily file read as "由日降雨资料计算..." reads it, under the same
// rules (days of more than 2 mm count, snowfall days and missing days do not, complete years).
#include <optional>
#include <QString>
#include "core/rain_simulation.h"
#include "core/result.h"
#include "data/daily_rainfall.h"

namespace drellow {

class RainfallDatabase;
struct StoredDailySeries;

// The days of a stored series; BadContent when the text is not one entry a day.
Result<SimulationSeries> parseStoredDailySeries(const StoredDailySeries &stored);

// The bundled series of a city (by name, as the control-rate table is found). Unavailable when
// the city has none.
Result<SimulationSeries> bundledSeries(const RainfallDatabase &db, const QString &city);

// A user's series: the complete years in [fromYear, toYear] (each bound optional) are counted;
// the days between them run through the storage as well. False with a Chinese reason when no
// complete year is left.
bool simulationSeriesFromDaily(const DailyRainfallSeries &daily, std::optional<int> fromYear,
                               std::optional<int> toYear, const QString &source,
                               SimulationSeries &out, QString *error = nullptr);

// readDailyRainfall, then the above (source: the file's name).
bool readSimulationSeries(const QString &path, std::optional<int> fromYear, std::optional<int> toYear,
                          SimulationSeries &out, QString *error = nullptr);

// The facility kinds a drawdown table lists: the LID catalog's names, then the names of the
// project's facility rows, each once.
QStringList drawdownKinds(const ProjectModel &model);

// "武汉站(57494) 1983—2012年…" or the file's name, and the years counted: for the results' heading.
QString seriesDescription(const SimulationSeries &series);

} // namespace drellow
