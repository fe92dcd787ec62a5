// The continuous check: a zone's storage over a daily series, emptied between storms at the
// rate of its drawdown times; the site; the storage that reaches the target; drawdown times.
#include <gtest/gtest.h>

#include <cmath>

#include "calc_test_support.h"
#include "core/rain_simulation.h"

using namespace Qt::StringLiterals;
using namespace drellow;
using drellow::testing::lidRow;
using drellow::testing::makeProject;
using drellow::testing::runoffRow;

namespace {

// Every day in one counted year, from 1 January 2001.
SimulationSeries oneYear(std::vector<float> rain)
{
    rain.resize(365, 0.f);
    return makeSimulationSeries(QDate(2001, 1, 1), rain, {2001}, u"test"_s);
}

// φ 1 over 1000 m²: one m³ of storage is one mm.
ZoneStorage zoneOf(QList<StorageGroup> groups)
{
    ZoneStorage zone;
    zone.phi = 1;
    zone.area = 1000;
    zone.groups = std::move(groups);
    return zone;
}

} // namespace

TEST(RainSimulation, StorageEmptiesAtItsDrawdownRate)
{
    struct Case {
        const char *what;
        std::vector<float> rain;
        QList<StorageGroup> groups;
        double held;
        int overflowDays;
    };
    const std::vector<float> storms{8, 8, 0, 8};
    const Case cases[] = {
        // 10 mm emptying at once: every storm fits.
        {"instant", storms, {{10, 0}}, 24, 0},
        // 24 h empties within the day: the same as at once.
        {"24 h", storms, {{10, 24}}, 24, 0},
        // 48 h: 5 mm a day. 8 held (3 left), 7 held (10, then 5), 0 (empty), 8 held.
        {"48 h", storms, {{10, 48}}, 23, 1},
        // 72 h: 10/3 mm a day. 8, then 16/3, then 20/3 held.
        {"72 h", storms, {{10, 72}}, 20, 2},
        {"storm above the storage", {12}, {{10, 0}}, 10, 1},
        {"no storage", storms, {}, 0, 3},
        // 5 mm at once and 5 mm over 120 h (1 mm a day), filled in proportion to free space:
        // 6 held (3 + 3; then 0 and 2), 6 held (3.75 + 2.25; then 0 and 3.25), 6.75 of 10 held.
        {"two drawdown times", {6, 6, 10}, {{5, 0}, {5, 120}}, 18.75, 1},
        // Four groups, two of each time (as 5 mm at once and 5 mm over 48 h): 8 held (4 + 4;
        // then 0 and 1.5), 8.5 of 9 held (both full; then 0 and 2.5), empty, 8 held.
        {"four groups", {8, 9, 0, 8}, {{2.5, 0}, {2.5, 48}, {2.5, 0}, {2.5, 48}}, 24.5, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const CaptureResult result = simulateZone(oneYear(c.rain), zoneOf(c.groups));
        double rain = 0;
        for (float x : c.rain)
            rain += x;
        EXPECT_DOUBLE_EQ(result.rain, rain);
        EXPECT_NEAR(result.held, c.held, 1e-9);
        EXPECT_NEAR(result.ratio, c.held / rain * 100, 1e-9);
        EXPECT_DOUBLE_EQ(result.overflowDaysPerYear, c.overflowDays);
        ASSERT_EQ(result.years.size(), 1);
        EXPECT_EQ(result.years[0].year, 2001);
    }
}

TEST(RainSimulation, InstantDrawdownIsTheShareOfEachDayUpToTheStorage)
{
    // Σ min(x, D) ÷ Σ x over a varied series of several years, for several D.
    std::vector<float> rain(3 * 365 + 1, 0.f);
    for (size_t d = 0; d < rain.size(); d += 3)
        rain[d] = float((d * 7919) % 613) / 10.f + 2.1f;
    const SimulationSeries series = makeSimulationSeries(QDate(2001, 1, 1), rain, {2001, 2002, 2003, 2004}, u""_s);
    ASSERT_EQ(series.years, (QList<int>{2001, 2002, 2003, 2004}));
    for (double depth : {0.5, 5.0, 17.3, 40.0, 70.0}) {
        double all = 0, held = 0;
        for (float x : rain) {
            all += x;
            held += std::min(double(x), depth);
        }
        const CaptureResult result = simulateZone(series, zoneOf({{depth / 2, 0}, {depth / 2, 12}}));
        EXPECT_NEAR(result.ratio, held / all * 100, 1e-9) << depth;
    }
}

TEST(RainSimulation, OnlyCountedYearsAreTalliedButEveryDayRuns)
{
    // 2001 and 2003 counted, 2002 not: its storm still fills the storage on 31 December 2002,
    // which, emptying over 240 h (1 mm a day), has room for 1 mm only on 1 January 2003.
    std::vector<float> rain(3 * 365, 0.f);
    rain[10] = 4;
    rain[2 * 365 - 1] = 10;
    rain[2 * 365] = 5;
    rain.insert(rain.begin(), 20, 9.f);   // days before the first counted year are left out
    const SimulationSeries series = makeSimulationSeries(QDate(2000, 12, 12), rain, {2003, 2001, 1990}, u""_s);
    EXPECT_EQ(series.firstDay, QDate(2001, 1, 1));
    EXPECT_EQ(series.years, (QList<int>{2001, 2003}));
    EXPECT_EQ(series.countedDays(), 2);
    const CaptureResult result = simulateZone(series, zoneOf({{10, 240}}));
    ASSERT_EQ(result.years.size(), 2);
    EXPECT_DOUBLE_EQ(result.years[0].ratio, 100);
    EXPECT_NEAR(result.years[1].held, 1, 1e-9);
    EXPECT_NEAR(result.years[1].ratio, 20, 1e-9);
    EXPECT_EQ(result.years[1].overflowDays, 1);
    EXPECT_EQ(result.worstYear()->year, 2003);
    EXPECT_DOUBLE_EQ(result.overflowDaysPerYear, 0.5);
    EXPECT_NEAR(result.ratio, 5.0 / 9 * 100, 1e-9);
}

TEST(RainSimulation, AYearWithoutRainIsNoWorstYear)
{
    // 2002 is counted but has no day of rain: its ratio of 0 is no capture at all.
    std::vector<float> rain(2 * 365, 0.f);
    rain[10] = 20;
    const SimulationSeries series = makeSimulationSeries(QDate(2001, 1, 1), rain, {2001, 2002}, u""_s);
    ASSERT_EQ(series.years, (QList<int>{2001, 2002}));
    const CaptureResult result = simulateZone(series, zoneOf({{10, 24}}));
    ASSERT_EQ(result.years.size(), 2);
    EXPECT_DOUBLE_EQ(result.years[0].ratio, 50);
    ASSERT_TRUE(result.worstYear().has_value());
    EXPECT_EQ(result.worstYear()->year, 2001);
    EXPECT_DOUBLE_EQ(result.worstYear()->ratio, 50);

    // No rain in any year: no worst year.
    const SimulationSeries dry = makeSimulationSeries(QDate(2001, 1, 1), std::vector<float>(365, 0.f), {2001}, u""_s);
    EXPECT_FALSE(simulateZone(dry, zoneOf({{10, 24}})).worstYear().has_value());
}

TEST(RainSimulation, StorageReachingTheTargetIsTheSmallestThatDoes)
{
    const SimulationSeries series = oneYear({8, 8, 0, 8, 30, 2.5f, 12});
    struct Case {
        const char *what;
        QList<StorageGroup> groups;
        double target;
    };
    const Case cases[] = {
        {"slow storage", {{10, 72}}, 90},
        {"more than needed", {{60, 48}}, 50},
        {"two kinds", {{3, 0}, {4, 96}}, 75},
        {"none yet (24 h assumed)", {}, 80},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const ZoneStorage zone = zoneOf(c.groups);
        const std::optional<double> needed = storageReachingTarget(series, zone, c.target);
        ASSERT_TRUE(needed);
        ZoneStorage scaled = zone;
        if (scaled.groups.isEmpty())
            scaled.groups = {{1, 24}};
        const double base = scaled.volume();
        EXPECT_GE(simulateZone(series, scaled, *needed / base).ratio, c.target);
        EXPECT_LT(simulateZone(series, scaled, *needed / base * 0.999).ratio, c.target);
    }
    EXPECT_FALSE(storageReachingTarget(series, zoneOf({{10, 72}}), 100));
    ZoneStorage flat = zoneOf({{10, 72}});
    flat.area = 0;
    EXPECT_FALSE(storageReachingTarget(series, flat, 80));
}

TEST(RainSimulation, ProjectZonesAndSite)
{
    // Zone 1: φ 1 over 1000 m², a 10 m³ tank (72 h): 10 mm. Zone 2: φ 0.5 over 2000 m², a
    // 5 m³ sunken green space (24 h): 5 mm. Both turn one mm of rain into one m³ of runoff.
    ProjectModel project = makeProject(2);
    project.zones.record(1).runoffRows = {runoffRow(u"硬化地面"_s, u"1"_s, u"1"_s, u"1000"_s)};
    project.zones.record(1).lidRows = {lidRow(u"蓄水池"_s, u"1000"_s, u"10"_s, u"1"_s, u"100"_s, u"80"_s, u"100"_s)};
    project.zones.record(2).runoffRows = {runoffRow(u"绿地"_s, u"0.5"_s, u"0.5"_s, u"2000"_s)};
    project.zones.record(2).lidRows = {lidRow(u"下沉式绿地1"_s, u"2000"_s, u"10"_s, u"0.5"_s, u"100"_s, u"60"_s, u"100"_s)};
    const SimulationSeries series = oneYear({8, 8, 0, 8});

    ContinuousCheck check = runContinuousCheck(project, series, {});
    ASSERT_EQ(check.zones.size(), 2);
    EXPECT_NEAR(check.zones[0].capture.held, 20, 1e-9);
    EXPECT_DOUBLE_EQ(check.zones[1].capture.held, 15);
    EXPECT_DOUBLE_EQ(check.site.rain, 48);
    EXPECT_NEAR(check.site.ratio, 35.0 / 48 * 100, 1e-9);
    EXPECT_DOUBLE_EQ(check.site.overflowDaysPerYear, 3);   // days 1, 2 and 4
    EXPECT_EQ(check.targetRate, 85);
    ASSERT_TRUE(check.zones[0].neededVolume);
    EXPECT_GT(*check.zones[0].neededVolume, 10);

    // An edited time reaches the rows whose names begin with the kind.
    check = runContinuousCheck(project, series, {{u"下沉式绿地"_s, 48}, {u"蓄水池"_s, 0}});
    EXPECT_DOUBLE_EQ(check.zones[0].capture.held, 24);
    // 2.5 mm a day: full after the first storm, half empty for the second, empty for the third.
    EXPECT_DOUBLE_EQ(check.zones[1].capture.held, 5 + 2.5 + 5);
}

TEST(DrawdownTimes, DefaultsEditsAndText)
{
    EXPECT_EQ(defaultDrawdownHours(u"下沉式绿地"_s), 24);
    EXPECT_EQ(defaultDrawdownHours(u"生物滞留设施2"_s), 24);
    EXPECT_EQ(defaultDrawdownHours(u"透水铺装"_s), 24);
    EXPECT_EQ(defaultDrawdownHours(u"绿色屋顶"_s), 24);
    EXPECT_EQ(defaultDrawdownHours(u"蓄水池"_s), 72);
    EXPECT_EQ(defaultDrawdownHours(u"雨水罐"_s), 72);
    EXPECT_EQ(defaultDrawdownHours(u"调节塘"_s), 72);
    EXPECT_EQ(defaultDrawdownHours(u"简易型生物滞留设施"_s), 24);
    EXPECT_EQ(defaultDrawdownHours(u"透水砖铺装"_s), 24);
    EXPECT_EQ(defaultDrawdownHours(u"渗井"_s), 72);

    const DrawdownTimes edited{{u"下沉式绿地"_s, 36}, {u"下沉式绿地A"_s, 6}};
    EXPECT_EQ(drawdownHours(edited, u"下沉式绿地"_s), 36);
    EXPECT_EQ(drawdownHours(edited, u"下沉式绿地2"_s), 36);
    EXPECT_EQ(drawdownHours(edited, u"下沉式绿地A1"_s), 6);   // the longest kind wins
    EXPECT_EQ(drawdownHours(edited, u"蓄水池"_s), 72);

    const DrawdownTimes table = drawdownTable({u"蓄水池"_s, u"下沉式绿地"_s, u"蓄水池"_s, u""_s}, edited);
    EXPECT_EQ(table, (DrawdownTimes{{u"蓄水池"_s, 72}, {u"下沉式绿地"_s, 36}}));
    EXPECT_EQ(editedDrawdowns(table), (DrawdownTimes{{u"下沉式绿地"_s, 36}}));
    // A row's own name left at its default under an edited kind keeps its default.
    const DrawdownTimes rows{{u"下沉式绿地"_s, 36}, {u"下沉式绿地2"_s, 24}, {u"蓄水池"_s, 72}};
    const DrawdownTimes kept = editedDrawdowns(rows);
    EXPECT_EQ(kept, (DrawdownTimes{{u"下沉式绿地"_s, 36}, {u"下沉式绿地2"_s, 24}}));
    for (const DrawdownTime &time : rows)
        EXPECT_EQ(drawdownHours(kept, time.kind), time.hours) << time.kind.toStdString();
    EXPECT_TRUE(sameDrawdowns(kept, {{u"下沉式绿地2"_s, 24}, {u"下沉式绿地"_s, 36}}));
    EXPECT_FALSE(sameDrawdowns(kept, {{u"下沉式绿地"_s, 36}}));

    const DrawdownTimes times{{u"下沉式绿地"_s, 36}, {u"a|b=c"_s, 0.5}};
    EXPECT_EQ(parseDrawdownTimes(drawdownTimesText(times)), times);
    EXPECT_EQ(parseDrawdownTimes(u"蓄水池=48|=3|雨水罐=-1|绿色屋顶=x|透水铺装|雨水罐=9000"_s),
              (DrawdownTimes{{u"蓄水池"_s, 48}}));
    EXPECT_TRUE(parseDrawdownTimes(u""_s).isEmpty());

    struct HoursCase {
        QString text;
        std::optional<double> hours;
    };
    const HoursCase hours[] = {{u"24"_s, 24}, {u" 36h"_s, 36}, {u"2d"_s, 48}, {u"0"_s, 0}, {u"1.5H"_s, 1.5},
                               {u"-1"_s, std::nullopt}, {u"h"_s, std::nullopt}, {u"24 小时"_s, std::nullopt},
                               {u"400d"_s, std::nullopt}, {u"nan"_s, std::nullopt}};
    for (const HoursCase &c : hours)
        EXPECT_EQ(parseDrawdownHours(c.text), c.hours) << c.text.toStdString();
}
