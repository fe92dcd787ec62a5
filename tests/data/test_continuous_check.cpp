// The continuous check on real data: every bundled city's series against its own table, a
// user's file of the same station against the bundled series, the sample project, and the
// drawdown times in project files.
#include <gtest/gtest.h>

#include <algorithm>
#include <QFile>
#include <QTemporaryDir>

#include "core/rain_simulation.h"
#include "data/project_file.h"
#include "data/project_session.h"
#include "data/rainfall_database.h"
#include "data/simulation_series.h"
#include "data_test_support.h"

using namespace Qt::StringLiterals;
using namespace drellow;
using drellow::testing::readBytes;
using drellow::testing::writeBytes;

namespace {

const QString sourceDir = QString::fromUtf8(DRELLOW_SOURCE_DIR);
// The trailing slash is part of the value because relative file names are appended to it directly.
const QString buildFolder = QString::fromUtf8(DRELLOW_PROGRAM_FOLDER) + u'/';

struct BundledTable {
    QString city;
    // Each entry is one text such as 85=43.5, a capture rate in percent and the daily rainfall in
    // mm that achieves it; the test splits it at the equals sign.
    QStringList pairs;   // rate=rain
};

// The tables the database was built from (UTF-8; province,city,data1,source; no quoted fields).
QList<BundledTable> bundledTables()
{
    const QStringList lines = QString::fromUtf8(readBytes(sourceDir + u"/resources/rainfall/control_rates.csv"_s))
                                  .split(u'\n', Qt::SkipEmptyParts);
    QList<BundledTable> tables;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QStringList fields = lines[i].split(u',');
        if (fields.size() >= 3)
            tables.append({fields[1], fields[2].split(u'|')});
    }
    return tables;
}

// A zone that can hold the given depth in mm and has emptied again before the next day. With a
// runoff coefficient of 1 and zero drawdown hours, each day stands alone: a 50 mm day against a
// depth of 30 captures 30 and overflows 20, which is the assumption behind the control-rate
// tables.
ZoneStorage instantZone(double depth)
{
    ZoneStorage zone;
    zone.phi = 1;
    zone.area = 1000;
    zone.groups = {{depth, 0}};
    return zone;
}

class ContinuousCheckTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no test goes on to query a
    // database that did not open.
    void SetUp() override { ASSERT_TRUE(openRainfallDatabase().ok()); }
    const RainfallDatabase &db() { return sharedRainfallDatabase(); }
};

} // namespace

TEST_F(ContinuousCheckTest, InstantDrawdownGivesEachBundledTableAtItsOwnPoints)
{
    const QList<BundledTable> tables = bundledTables();
    ASSERT_EQ(tables.size(), 8);
    for (const BundledTable &table : tables) {
        SCOPED_TRACE(table.city.toStdString());
        const Result<SimulationSeries> series = bundledSeries(db(), table.city);
        ASSERT_TRUE(series.ok()) << series.detail().toStdString();
        EXPECT_GE(series->years.size(), 29);
        EXPECT_EQ(series->firstDay, QDate(series->years.front(), 1, 1));
        EXPECT_TRUE(series->source.startsWith(table.city + u"站("_s)) << series->source.toStdString();
        // The loop below would pass without checking anything on an empty list, so the count is
        // asserted first.
        ASSERT_EQ(table.pairs.size(), 9);
        for (const QString &pair : table.pairs) {
            const double rate = pair.section(u'=', 0, 0).toDouble();
            const double rain = pair.section(u'=', 1).toDouble();
            // The table's rainfall is the depth that captures the rate, rounded to 0.1 mm: the
            // rate lies between the ratios half a tenth below and above it.
            const double below = simulateZone(*series, instantZone(rain - 0.05)).ratio;
            // For a table rainfall of 43.5 mm the two probes are 43.45 and 43.55 mm. A deeper
            // store never captures less, so the two ratios bracket the rate.
            const double above = simulateZone(*series, instantZone(rain + 0.05)).ratio;
            EXPECT_LE(below, rate + 1e-9) << pair.toStdString();
            EXPECT_GE(above, rate - 1e-9) << pair.toStdString();
            const double ratio = simulateZone(*series, instantZone(rain)).ratio;
            // The tolerance is half the width of the bracket, but at least 0.1 percentage points,
            // so a narrow bracket does not turn the check into one on rounding noise.
            EXPECT_NEAR(ratio, rate, std::max(0.1, (above - below) / 2)) << pair.toStdString();
        }
    }
    EXPECT_EQ(bundledSeries(db(), u"石家庄"_s).code(), ErrorCode::Unavailable);   // a table-less city
    EXPECT_EQ(bundledSeries(db(), u"不存在"_s).code(), ErrorCode::Unavailable);
}

TEST_F(ContinuousCheckTest, UsersFileOfTheStationGivesTheBundledNumbers)
{
    const Result<SimulationSeries> bundled = bundledSeries(db(), u"武汉"_s);
    ASSERT_TRUE(bundled.ok());
    const QString stationFile = sourceDir + u"/resources/rainfall/daily/57494.csv"_s;

    // The station's file as a user has it, and the same with a longer record cut to the window.
    QTemporaryDir dir;
    QByteArray longer = "date,precip_mm,tmean_c\r\n";
    // Adds 365 rows of 30.5 mm for 1982, with unpadded slash dates such as 1982/1/1. If the window
    // let that year through, the years, the rain and the ratios compared below would all change.
    for (QDate day(1982, 1, 1); day.year() == 1982; day = day.addDays(1))
        longer += day.toString(u"yyyy/M/d"_s).toUtf8() + ",30.5,8\r\n";
    // sizeof counts the terminating null, so 23 bytes are dropped: the 22 characters of the header
    // and the first byte of its line end. A second header in the middle of the file would be
    // refused as a bad date.
    longer += readBytes(stationFile).mid(qsizetype(sizeof "date,precip_mm,tmean_c"));
    ASSERT_TRUE(writeBytes(dir.filePath(u"longer.csv"_s), longer));
    struct Case {
        const char *what;
        QString path;
        // An empty bound leaves that end of the period open.
        std::optional<int> from, to;
    };
    const Case cases[] = {
        {"the station's file", stationFile, std::nullopt, std::nullopt},
        {"a longer record, 1983 to 2012", dir.filePath(u"longer.csv"_s), 1983, 2012},
    };
    // One zone empties at once; the other holds 12 mm that drains in 24 hours and 8 mm that takes
    // 72. The slow one carries water from day to day, so it also depends on the order of the days
    // and not just on their depths.
    const ZoneStorage zones[] = {instantZone(29.4), [] {
                                     ZoneStorage slow = instantZone(20);
                                     slow.groups = {{12, 24}, {8, 72}};
                                     return slow;
                                 }()};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        SimulationSeries user;
        QString error;
        ASSERT_TRUE(readSimulationSeries(c.path, c.from, c.to, user, &error)) << error.toStdString();
        EXPECT_EQ(user.years, bundled->years);
        EXPECT_EQ(user.firstDay, bundled->firstDay);
        EXPECT_EQ(user.rain, bundled->rain);
        EXPECT_EQ(user.countedDays(), bundled->countedDays());
        for (const ZoneStorage &zone : zones) {
            const CaptureResult a = simulateZone(user, zone), b = simulateZone(*bundled, zone);
            // Exact equality is intended: both series hold the same values, so the same arithmetic
            // must give the same bits.
            EXPECT_EQ(a.ratio, b.ratio);
            EXPECT_EQ(a.overflowDaysPerYear, b.overflowDaysPerYear);
        }
    }
    SimulationSeries none;
    QString error;
    // The period starts after the last year of the record, so nothing is left to simulate; that
    // must be a refusal with a message, not an empty series.
    EXPECT_FALSE(readSimulationSeries(stationFile, 2013, std::nullopt, none, &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST_F(ContinuousCheckTest, StoredSeriesThatIsDamagedIsRefused)
{
    // In turn: a date that is not in the calendar, a day entry that is no number, and a negative
    // depth.
    const StoredDailySeries cases[] = {
        {u"1"_s, u"1983-02-30"_s, u"0d"_s, u""_s},
        {u"2"_s, u"1983-01-01"_s, u"0d,x"_s, u""_s},
        {u"3"_s, u"1983-01-01"_s, u"0d,-5"_s, u""_s},
    };
    for (const StoredDailySeries &stored : cases)
        EXPECT_EQ(parseStoredDailySeries(stored).code(), ErrorCode::BadContent) << stored.station.toStdString();
    // One year with a missing day and a snow day: counted, the dropped days hold no rain.
    QStringList days(365, u"0d"_s);
    // Stored depths are in tenths of a millimetre, so 55 is read back as 5.5 mm.
    days[0] = u"55"_s;
    // The s suffix marks snow. Without it these 4.0 mm would count and countedDays() would be 2.
    days[1] = u"40s"_s;
    days[2] = u""_s;
    const Result<SimulationSeries> series = parseStoredDailySeries({u"4"_s, u"2001-01-01"_s, days.join(u','), u""_s});
    ASSERT_TRUE(series.ok());
    EXPECT_EQ(series->years, QList<int>{2001});
    EXPECT_EQ(series->rain[0], 5.5f);
    EXPECT_EQ(series->countedDays(), 1);
}

TEST_F(ContinuousCheckTest, SampleProjectInWuhan)
{
    QTemporaryDir dir;
    // The session works on a temporary copy of the catalogs rather than on the build folder
    // itself.
    const QString folder = dir.filePath(u"program"_s) + u'/';
    for (const QString &name : {u"LID设施定义.txt"_s, u"汇水面种类和径流系数/默认.txt"_s})
        ASSERT_TRUE(writeBytes(folder + name, readBytes(buildFolder + name)));
    ProjectSession session(folder, &db());
    ASSERT_TRUE(session.initProject().ok());
    ASSERT_TRUE(session.openProject(sourceDir + u"/samples/三分区示例.txt"_s).ok());
    ASSERT_EQ(session.model().city, u"武汉"_s);
    const Result<SimulationSeries> series = bundledSeries(db(), u"武汉"_s);
    ASSERT_TRUE(series.ok());

    const ContinuousCheck check = runContinuousCheck(session.model(), *series, {});
    ASSERT_EQ(check.zones.size(), 3);
    ASSERT_EQ(check.targetRate, 85);
    for (const ZoneCheck &zone : check.zones) {
        SCOPED_TRACE(zone.zone.name.toStdString());
        ASSERT_TRUE(zone.zone.designRate);
        // Emptying at once is the design method's own assumption: its ratio is the most any
        // drawdown reaches, and it is close to the table's rate for the same storage.
        ZoneStorage instant = zone.zone;
        // The hours are cleared on a copy, so the zone's own result in check stays as it was
        // computed.
        for (StorageGroup &group : instant.groups)
            group.hours = 0;
        const double instantRatio = simulateZone(*series, instant).ratio;
        // Water still held from the day before takes up room, so a real drawdown can match the
        // instant ratio but not beat it; the margin only absorbs rounding.
        EXPECT_LE(zone.capture.ratio, instantRatio + 1e-9);
        EXPECT_NEAR(instantRatio, *zone.zone.designRate, 1.0);
        ASSERT_TRUE(zone.neededVolume);
        // The two answers must agree: more volume is needed exactly when the zone captures less
        // than the target of 85 %.
        EXPECT_EQ(*zone.neededVolume > zone.zone.volume(), zone.capture.ratio < 85);
    }
    EXPECT_EQ(check.years.size(), 30);
}

TEST(ProjectFileDrawdowns, WrittenOnlyWhenEditedAndReadBack)
{
    ProjectModel model;
    model.zones.addZone();
    const QStringList plain = projectFileLines(model);
    for (const QString &line : plain)
        EXPECT_FALSE(line.startsWith(u"LID设施排空时间"_s));

    model.drawdownTimes = {{u"蓄水池"_s, 48}, {u"下沉式绿地"_s, 12.5}};
    const QStringList lines = projectFileLines(model);
    // One extra line holds all the edited times, whatever their number.
    ASSERT_EQ(lines.size(), plain.size() + 1);
    EXPECT_EQ(lines.back(), u"LID设施排空时间=蓄水池=48|下沉式绿地=12.5"_s);
    const ProjectFileReadResult read = parseProjectLines(lines);
    ASSERT_TRUE(read.ok());
    EXPECT_EQ(read.data.drawdownTimes, model.drawdownTimes);
    // A project file without these lines still reads, with no edited times and the table section
    // switched off.
    EXPECT_TRUE(parseProjectLines(plain).data.drawdownTimes.isEmpty());
    EXPECT_FALSE(parseProjectLines(plain).data.continuousCheckInTables);

    model.continuousCheckInTables = true;
    const QStringList withSection = projectFileLines(model);
    // The flag is written after the drawdown line, so it is now the last one.
    EXPECT_EQ(withSection.back(), u"计算表格含连续降雨校核=1"_s);
    EXPECT_TRUE(parseProjectLines(withSection).data.continuousCheckInTables);
}
