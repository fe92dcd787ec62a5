/*
 * Runs daily rain through each zone's storage and reports how much of it is held.
 * makeSimulationSeries cuts the rain to the counted years and lists the wet days; zoneStorages
 * turns the project's rows into storage volumes grouped by drawdown time; simulate converts these
 * to depths and steps them through the wet days. runContinuousCheck joins the steps, searches for
 * the volume that reaches the target, and adds the zones up to the site.
 */
#include "rain_simulation.h"

#include <algorithm>
#include <cmath>

#include "core/calculation_internal.h"
#include "core/numbers.h"

using namespace Qt::StringLiterals;

namespace drellow {

namespace {

// Storage of one drawdown time during a run, as depths over the zone (mm).
struct Reservoir {
    double capacity = 0;
    // Same unit as capacity, at most the whole capacity.
    double drain = 0;    // recovered each day
};

// Turns the yearly sums into percentages and totals. It adds to the totals already in result, so
// it must run once, after the years are filled.
void finish(CaptureResult &result)
{
    for (YearCapture &year : result.years) {
        year.ratio = year.rain > 0 ? year.held / year.rain * 100 : 0;
        result.rain += year.rain;
        result.held += year.held;
        // A plain sum until the division below makes it a yearly mean.
        result.overflowDaysPerYear += year.overflowDays;
    }
    result.ratio = result.rain > 0 ? result.held / result.rain * 100 : 0;
    if (!result.years.isEmpty())
        result.overflowDaysPerYear /= double(result.years.size());
}

// One zeroed entry for each counted year, in the order of series.years, so that a wet day's year
// index can address it directly.
CaptureResult emptyResult(const SimulationSeries &series)
{
    CaptureResult result;
    result.years.reserve(series.years.size());
    for (int year : series.years) {
        YearCapture capture;
        capture.year = year;
        result.years.append(capture);
    }
    return result;
}

// The wet days through the reservoirs, each emptying at its own rate.
void runWetDays(const SimulationSeries &series, const std::vector<Reservoir> &reservoirs, YearCapture *years,
                std::vector<char> *overflow)
{
    const size_t count = reservoirs.size();
    std::vector<double> capacity(count), drain(count), stored(count);
    for (size_t i = 0; i < count; ++i) {
        capacity[i] = reservoirs[i].capacity;
        drain[i] = reservoirs[i].drain;
    }
    // The first day whose emptying has not been applied yet, not the last wet day itself.
    qint32 lastDay = 0;
    for (const SimulationSeries::WetDay &wet : series.wetDays) {
        const double dryDays = double(wet.day - lastDay);
        lastDay = wet.day + 1;
        double free = 0;
        for (size_t i = 0; i < count; ++i) {
            // The wet day also drains, before its rain arrives. With rain on days 3 and 7, lastDay
            // is 4 and dryDays is 3, so 4 days of drain are taken off, one for each day from 4 to
            // 7.
            stored[i] = std::max(0.0, stored[i] - drain[i] * (dryDays + 1));
            free += capacity[i] - stored[i];
        }
        const double rain = wet.rain;
        const double held = std::min(rain, free);
        if (held > 0) {
            // Rain is shared in proportion to free room, so no reservoir overfills: with 10 and 30
            // mm free, 20 mm of rain gives a share of 0.5 and adds 5 and 15 mm. held > 0 implies
            // free > 0, so the division is defined.
            const double share = held / free;
            for (size_t i = 0; i < count; ++i)
                stored[i] += (capacity[i] - stored[i]) * share;
        }
        // Rain of a year that is not counted still fills the stores, so the next counted year
        // starts with what is left, but it enters no sum and sets no overflow flag.
        if (wet.year >= 0) {
            const bool overflowed = rain > held;
            YearCapture &year = years[wet.year];
            year.rain += rain;
            year.held += held;
            year.overflowDays += overflowed ? 1 : 0;
            if (overflow && overflowed)
                (*overflow)[size_t(wet.day)] = 1;
        }
    }
}

// The run itself, over the wet days only: emptying by drain a day for k dry days is emptying by
// k × drain at once, since the store never goes below zero. overflow, when given, is set on the
// days on which rain overflowed.
CaptureResult simulate(const SimulationSeries &series, const ZoneStorage &zone, double scale,
                       std::vector<char> *overflow)
{
    CaptureResult result = emptyResult(series);
    std::vector<Reservoir> reservoirs;
    reservoirs.reserve(size_t(zone.groups.size()));
    for (const StorageGroup &group : zone.groups) {
        // The scale changes the volume and not the hours, so a larger store also drains more each
        // day. A group of 30 mm over 48 hours recovers 15 mm a day; at 24 hours or less it empties
        // fully each day.
        const double capacity = zone.depthOf(group.volume * scale);
        if (capacity > 0)
            reservoirs.push_back({capacity, group.hours <= 24 ? capacity : capacity * 24 / group.hours});
    }
    runWetDays(series, reservoirs, result.years.data(), overflow);
    finish(result);
    return result;
}

// Reads a rate with or without its percent sign: "75%" and "75" both give 75.
std::optional<double> rateOf(const QString &text)
{
    QStringView value(text);
    if (value.endsWith(u'%'))
        value.chop(1);
    return parseNumber(value);
}

} // namespace

qsizetype SimulationSeries::countedDays() const
{
    qsizetype count = 0;
    for (size_t d = 0; d < rain.size(); ++d)
        count += rain[d] > 0 && yearIndex[d] >= 0 ? 1 : 0;
    return count;
}

SimulationSeries makeSimulationSeries(QDate firstDay, const std::vector<float> &rain,
                                      const QList<int> &countedYears, const QString &source)
{
    SimulationSeries series;
    series.source = source;
    QList<int> years = countedYears;
    std::sort(years.begin(), years.end());
    years.erase(std::unique(years.begin(), years.end()), years.end());
    const QDate lastDay = firstDay.addDays(qint64(rain.size()) - 1);
    // Years outside the data are dropped, so begin and count below stay within rain.
    years.removeIf([&](int y) { return y < firstDay.year() || y > lastDay.year(); });
    if (rain.empty() || years.isEmpty())
        return series;
    // From 1 January of the first counted year (or firstDay) to 31 December of the last.
    const QDate from = std::max(firstDay, QDate(years.front(), 1, 1));
    // Uncounted years between the first and the last stay in the series with index -1: counting
    // 2001 and 2003 keeps the days of 2002, so the storage runs on without a break.
    const QDate to = std::min(lastDay, QDate(years.back(), 12, 31));
    const qint64 begin = firstDay.daysTo(from);
    const qint64 count = from.daysTo(to) + 1;
    series.firstDay = from;
    series.years = years;
    series.rain.assign(rain.begin() + begin, rain.begin() + begin + count);
    series.yearIndex.resize(size_t(count));
    QDate day = from;
    qsizetype index = 0;
    for (qint64 d = 0; d < count; ++d, day = day.addDays(1)) {
        // Days and years both ascend, so index only moves forward.
        while (index < years.size() && years[index] < day.year())
            ++index;
        series.yearIndex[size_t(d)] = index < years.size() && years[index] == day.year() ? qint16(index) : qint16(-1);
        if (series.rain[size_t(d)] > 0)
            series.wetDays.push_back({qint32(d), series.rain[size_t(d)], series.yearIndex[size_t(d)]});
    }
    return series;
}

double ZoneStorage::volume() const
{
    double total = 0;
    for (const StorageGroup &group : groups)
        total += group.volume;
    return total;
}

double ZoneStorage::depthOf(double volume) const
{
    // With the volume in m³ and the area in m², 50 m³ at phi 0.5 over 10000 m² is 10 mm. A zone
    // without a positive phi × area gets 0, and simulate then gives it no reservoir.
    return phi * area > 0 ? 1000 * volume / (phi * area) : 0;
}

std::optional<YearCapture> CaptureResult::worstYear() const
{
    // A year without counted rain has a ratio of 0 that captured nothing: it is no worst year.
    std::optional<YearCapture> worst;
    for (const YearCapture &year : years) {
        // On equal ratios the earlier year stays.
        if (year.rain > 0 && (!worst || year.ratio < worst->ratio))
            worst = year;
    }
    return worst;
}

CaptureResult simulateZone(const SimulationSeries &series, const ZoneStorage &zone, double scale)
{
    return simulate(series, zone, scale, nullptr);
}

QList<ZoneStorage> zoneStorages(const ProjectModel &project, const DrawdownTimes &edited)
{
    QList<ZoneStorage> zones;
    for (qsizetype i = 1; i < project.zones.count(); ++i) {
        const ZoneRecord &record = project.zones.record(i);
        ZoneStorage zone;
        zone.name = record.name;
        double weighted = 0;
        for (const QStringList &row : record.runoffRows) {
            const detail::RunoffValues v = detail::readRunoffRow(row);
            zone.area += v.area;
            weighted += v.phi * v.area;
        }
        // The area-weighted mean of the rows, to 3 decimals: 1000 at 0.8 and 2000 at 0.15 give
        // 1100 / 3000, so 0.367.
        zone.phi = zone.area != 0 ? roundHalfUp(weighted / zone.area, 3) : 0;
        for (const QStringList &row : record.lidRows) {
            const double volume = detail::storage(detail::readLidRow(row));
            if (!(volume > 0))
                continue;
            const double hours = drawdownHours(edited, cellAt(row, LidName).trimmed());
            // Facilities with equal hours can share one group: starting empty, they fill and drain
            // by the same fraction, so the merged store behaves as the separate ones would.
            auto same = std::find_if(zone.groups.begin(), zone.groups.end(),
                                     [&](const StorageGroup &g) { return g.hours == hours; });
            if (same == zone.groups.end())
                zone.groups.append({volume, hours});
            else
                same->volume += volume;
        }
        zone.designRate = rateOf(record.results.value(Indicator::AchievedRate));
        zones.append(zone);
    }
    return zones;
}

std::optional<double> storageReachingTarget(const SimulationSeries &series, const ZoneStorage &zone,
                                            double targetRate)
{
    // The negated comparisons also turn away NaN. A target of 100 or more is not searched for.
    if (!(zone.phi * zone.area > 0) || !(targetRate < 100) || series.rain.empty())
        return std::nullopt;
    ZoneStorage base = zone;
    // A zone without storage has nothing to scale, so the search starts from an assumed store that
    // empties within a day.
    if (!(base.volume() > 0))
        base.groups = {{zone.phi * zone.area * 10 / 1000, 24}};   // 10 mm
    const auto reaches = [&](double scale) { return simulate(series, base, scale, nullptr).ratio >= targetRate; };
    if (targetRate <= 0)
        return 0.0;
    double low = 0, high = 1;
    // Doubles until the target is reached, keeping the last failing scale as low: if 3 is needed,
    // 1 and 2 fail and 4 succeeds, leaving 2 to 4 to search. The limit ends the loop when no size
    // helps, as when the counted years have no rain.
    for (int doubling = 0; !reaches(high); ++doubling) {
        if (doubling == 60)
            return std::nullopt;
        low = high;
        high *= 2;
    }
    // low stays below the target and high reaches it, so returning high gives a volume that meets
    // the target, within 0.01 % of the scale. Halving relies on the ratio not falling as the scale
    // grows.
    while (high - low > 1e-4 * high) {
        const double middle = (low + high) / 2;
        (reaches(middle) ? high : low) = middle;
    }
    return base.volume() * high;
}

std::optional<double> ZoneCheck::gap() const
{
    if (!zone.designRate)
        return std::nullopt;
    // In percentage points, negative when the simulation holds less than the design rate: 78
    // against 80 gives -2.
    return capture.ratio - *zone.designRate;
}

ContinuousCheck runContinuousCheck(const ProjectModel &project, const SimulationSeries &series,
                                   const DrawdownTimes &edited)
{
    ContinuousCheck check;
    check.years = series.years;
    check.targetRate = rateOf(project.targetRateText);
    check.siteDesignRate = rateOf(project.zones.site().results.value(Indicator::AchievedRate));
    check.site = emptyResult(series);
    // One flag per day, shared by the zones' runs: a day on which several zones overflow counts
    // once for the site.
    std::vector<char> overflow(series.rain.size(), 0);
    for (const ZoneStorage &zone : zoneStorages(project, edited)) {
        ZoneCheck zoneCheck{zone, simulate(series, zone, 1, &overflow), std::nullopt};
        if (check.targetRate)
            zoneCheck.neededVolume = storageReachingTarget(series, zone, *check.targetRate);
        // Depths of different zones cannot be added, so they become volumes first: phi 0.5 over
        // 10000 m² makes 5 m³ of each mm. The site's ratio is thereby weighted by phi × area.
        const double volumePerMm = zone.phi * zone.area / 1000;
        for (qsizetype y = 0; y < check.site.years.size(); ++y) {
            check.site.years[y].rain += zoneCheck.capture.years[y].rain * volumePerMm;
            check.site.years[y].held += zoneCheck.capture.years[y].held * volumePerMm;
        }
        check.zones.append(zoneCheck);
    }
    for (size_t d = 0; d < overflow.size(); ++d) {
        if (overflow[d])
            ++check.site.years[series.yearIndex[d]].overflowDays;
    }
    // Comes last because the yearly mean needs the overflow days just counted.
    finish(check.site);
    return check;
}

} // namespace drellow
