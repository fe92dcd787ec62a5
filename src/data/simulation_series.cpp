/*
 * Builds a SimulationSeries, one rain depth per calendar day from a first date plus the years that
 * count, from either of two sources. bundledSeries looks up a city's stored text in the database
 * and parseStoredDailySeries decodes it; readSimulationSeries reads a daily rainfall file and
 * simulationSeriesFromDaily converts it. Both paths end in makeSimulationSeries. Two further
 * functions collect LID facility names from a project and describe a series in words.
 */
#include "simulation_series.h"

#include <map>
#include <QFileInfo>

#include "data/lid_catalog.h"
#include "data/rainfall_database.h"

using namespace Qt::StringLiterals;

namespace drellow {

namespace {

// A stored series longer than this is damaged: the bundled ones hold 30 years.
constexpr qsizetype kMaxStoredDays = 200 * 366;

bool fail(QString *error, const QString &why)
{
    // Callers may pass a null error when they do not want the text. The constant false lets them
    // report and return in one statement.
    if (error)
        *error = why;
    return false;
}

bool isSnowDay(const DailyRainfallDay &day)
{
    // A day without a temperature is not a snow day; exactly 0 is.
    return day.temperature && *day.temperature <= 0;
}

} // namespace

Result<SimulationSeries> parseStoredDailySeries(const StoredDailySeries &stored)
{
    const QDate first = QDate::fromString(stored.firstDay, u"yyyy-MM-dd"_s);
    const QList<QStringView> entries = QStringView(stored.days).split(u',');
    if (!first.isValid() || entries.size() > kMaxStoredDays)
        return Result<SimulationSeries>::failure(ErrorCode::BadContent, stored.station);
    std::vector<float> rain(size_t(entries.size()), 0.f);
    std::map<int, int> missing;
    QDate day = first;
    for (qsizetype i = 0; i < entries.size(); ++i, day = day.addDays(1)) {
        QStringView entry = entries[i];
        if (entry.isEmpty()) {
            // A missing day keeps depth 0 and counts against its year. The loop header still moves
            // the date on, so position and date stay in step.
            ++missing[day.year()];
            continue;
        }
        // A "d" or "s" suffix marks a day that was recorded but whose rain is left out: "12"
        // stores 1.2, while "12d" stores 0 without counting as missing. The number before the
        // suffix must still be valid.
        const bool dropped = entry.endsWith(u'd') || entry.endsWith(u's');
        if (dropped)
            entry.chop(1);
        bool ok = false;
        const int tenths = entry.toInt(&ok);
        if (!ok || tenths < 0)
            return Result<SimulationSeries>::failure(ErrorCode::BadContent, stored.station);
        if (!dropped)
            rain[size_t(i)] = float(tenths / 10.0);
    }
    // The build keeps complete years only; a year with more missing days is still not counted.
    QList<int> years;
    for (int year = first.year(); year <= day.addDays(-1).year(); ++year) {
        const int length = QDate(year, 1, 1).daysInYear();
        // Here day is the day after the last entry, so a year counts only if the entries span it
        // from 1 January to 31 December. At most 5% may be missing: in 365 days 18 pass (1800 <=
        // 1825) and 19 do not.
        if (missing[year] * 100 <= 5 * length && QDate(year, 1, 1) >= first && QDate(year, 12, 31) < day)
            years.append(year);
    }
    return makeSimulationSeries(first, rain, years, stored.source);
}

Result<SimulationSeries> bundledSeries(const RainfallDatabase &db, const QString &city)
{
    const auto id = db.cityIdByName(city);
    if (!id)
        return id.error();
    // The outer result tells a failed query, the inner optional a city that is not there; the
    // series lookup below is checked in the same two steps.
    if (!id->has_value())
        return Result<SimulationSeries>::failure(ErrorCode::Unavailable, city);
    const auto stored = db.dailySeries(**id);
    if (!stored)
        return stored.error();
    if (!stored->has_value())
        return Result<SimulationSeries>::failure(ErrorCode::Unavailable, city);
    return parseStoredDailySeries(**stored);
}

bool simulationSeriesFromDaily(const DailyRainfallSeries &daily, std::optional<int> fromYear,
                               std::optional<int> toYear, const QString &source,
                               SimulationSeries &out, QString *error)
{
    QList<int> years;
    for (int year : completeYears(daily)) {
        // Both bounds are inclusive, and an absent one leaves that side open.
        if ((!fromYear || year >= *fromYear) && (!toYear || year <= *toYear))
            years.append(year);
    }
    if (years.isEmpty())
        return fail(error, u"所选时段内没有完整年份（缺测不超过5%且全年都在文件中的年份）。"_s);
    const QDate first = daily.days.front().date;
    // daysTo leaves out the end day, hence the + 1: 1 to 3 January is 2 days apart but needs 3
    // slots. The days must be in date order, as each index is counted from the first date.
    std::vector<float> rain(size_t(first.daysTo(daily.days.back().date) + 1), 0.f);
    for (const DailyRainfallDay &day : daily.days) {
        // Dates absent from the file, snow days and depths not above kMinimumRainDepth stay 0.
        if (day.precipitation && *day.precipitation > kMinimumRainDepth && !isSnowDay(day))
            rain[size_t(first.daysTo(day.date))] = float(*day.precipitation);
    }
    out = makeSimulationSeries(first, rain, years, source);
    return true;
}

bool readSimulationSeries(const QString &path, std::optional<int> fromYear, std::optional<int> toYear,
                          SimulationSeries &out, QString *error)
{
    DailyRainfallSeries daily;
    if (!readDailyRainfall(path, daily, error))
        return false;
    return simulationSeriesFromDaily(daily, fromYear, toYear, QFileInfo(path).fileName(), out, error);
}

QStringList drawdownKinds(const ProjectModel &model)
{
    QStringList kinds;
    for (const QString &line : model.lidCatalog) {
        if (!isLidCommentOrBlank(line))
            kinds.append(lidFacilityFromLine(line).name.trimmed());
    }
    // Starts at record 1, so record 0 adds no names.
    for (qsizetype i = 1; i < model.zones.count(); ++i) {
        for (const QStringList &row : model.zones.record(i).lidRows)
            kinds.append(cellAt(row, LidName).trimmed());
    }
    kinds.removeAll(QString());
    // The first occurrence stays, so catalog names keep their order and come before names found
    // only in zones.
    kinds.removeDuplicates();
    return kinds;
}

QString seriesDescription(const SimulationSeries &series)
{
    // Returning here keeps front() and back() below from being called on an empty list.
    if (series.years.isEmpty())
        return series.source;
    return u"%1；计入%2个完整年份（%3—%4年）、%5个降雨日"_s.arg(series.source)
        .arg(series.years.size())
        .arg(series.years.front())
        .arg(series.years.back())
        .arg(series.countedDays());
}

} // namespace drellow
