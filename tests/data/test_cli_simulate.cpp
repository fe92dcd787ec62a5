// drellow-cli simulate run as a real process: the bundled series or a user's file, drawdown
// times from the command line and from the project, and the refusals.
#include <gtest/gtest.h>

#include <QJsonArray>

#include "cli_test_support.h"

using namespace Qt::StringLiterals;
using namespace drellow::testing;

namespace {

// The station's daily series is read straight from the source tree, so a run given this file can
// be compared with a run that uses the series the program finds by itself.
const QString stationFile = QString::fromUtf8(DRELLOW_SOURCE_DIR) + u"/resources/rainfall/daily/57494.csv"_s;

class SimulateCli : public CliFolderTest {
protected:
    // The options go after the fixed arguments, so a test passes only what differs from a plain
    // run. The program folder is the fixture's own, which lets a test place user tables there.
    CliRun simulate(const QString &project, QStringList options = {})
    {
        return runCli(QStringList{u"simulate"_s, project, u"--program-folder"_s, folder} + options);
    }
    // Takes the zones in output order and leaves out the site total. Output with no zones gives an
    // empty list rather than a failure, so check the size or the exit code before indexing.
    static QList<double> ratios(const CliRun &run)
    {
        QList<double> values;
        for (const QJsonValue &zone : run.json().value(u"zones"_s).toArray())
            values.append(zone.toObject().value(u"simulatedRatio"_s).toDouble());
        return values;
    }
};

} // namespace

TEST_F(SimulateCli, BundledSeriesOrTheStationsFileGiveOneResult)
{
    const QString project = writeProject(twoZoneProjectLines());
    const CliRun bundled = simulate(project, {u"--json"_s});
    ASSERT_EQ(bundled.exitCode, 0) << bundled.err.toStdString();
    const QJsonObject json = bundled.json();
    EXPECT_EQ(json.value(u"targetRate"_s).toDouble(), 85);
    EXPECT_EQ(json.value(u"series"_s).toObject().value(u"years"_s).toInt(), 30);
    const QJsonArray zones = json.value(u"zones"_s).toArray();
    ASSERT_EQ(zones.size(), 2);
    for (const QJsonValue &value : zones) {
        const QJsonObject zone = value.toObject();
        SCOPED_TRACE(zone.value(u"name"_s).toString().toStdString());
        const double design = zone.value(u"designRate"_s).toDouble();
        const double simulated = zone.value(u"simulatedRatio"_s).toDouble();
        EXPECT_GT(design, 0);
        EXPECT_GT(simulated, 0);
        // The gap is signed: a zone designed for 85 that simulates at 80 must report -5, not 5.
        EXPECT_NEAR(zone.value(u"gap"_s).toDouble(), simulated - design, 1e-9);
        EXPECT_EQ(zone.value(u"years"_s).toArray().size(), 30);
        // Checks both directions: a zone below the target of 85 must need more storage than it
        // has, and a zone at or above it must not.
        EXPECT_EQ(zone.value(u"neededStorage"_s).toDouble() > zone.value(u"storage"_s).toDouble(), simulated < 85);
    }
    const CliRun file = simulate(project, {u"--json"_s, u"--daily"_s, stationFile});
    ASSERT_EQ(file.exitCode, 0) << file.err.toStdString();
    // Compared exactly, without a tolerance: both runs should do the same arithmetic on the same
    // rainfall, so even a last-digit difference means the two sources diverge.
    EXPECT_EQ(ratios(file), ratios(bundled));
    EXPECT_EQ(file.json().value(u"site"_s), json.value(u"site"_s));

    const CliRun text = simulate(project);
    ASSERT_EQ(text.exitCode, 0);
    EXPECT_TRUE(text.out.startsWith(u"连续降雨校核：武汉站(57494)"_s)) << text.out.toStdString();
    EXPECT_EQ(text.out.count(u'\n'), 3 + 2 + 1);   // heading, target, header; two zones and the site
}

TEST_F(SimulateCli, DrawdownTimesFromTheProjectAndTheCommandLine)
{
    // Zone 1 holds a 雨水罐 (72 h by default), zone 2 a 下沉式绿地 (24 h, the design method's
    // own assumption in a daily step: a slower tank holds less).
    QStringList lines = twoZoneProjectLines();
    const QString project = writeProject(lines);
    const QList<double> defaults = ratios(simulate(project, {u"--json"_s}));
    // Zero hours empties the tank at once, so zone 1 must retain more than with its default time.
    // Zone 2 has no such tank and must stay exactly equal.
    const QList<double> instant = ratios(simulate(project, {u"--json"_s, u"--drawdown"_s, u"雨水罐=0"_s}));
    ASSERT_EQ(defaults.size(), 2);
    ASSERT_EQ(instant.size(), 2);
    EXPECT_LT(defaults[0], instant[0]);
    EXPECT_EQ(defaults[1], instant[1]);
    // Also covers the day suffix: 3d is 72 h, three times this facility's default.
    const QList<double> slower = ratios(simulate(project, {u"--json"_s, u"--drawdown"_s, u"下沉式绿地=3d"_s}));
    EXPECT_LT(slower[1], defaults[1]);

    // The project line takes the same kind=time form as the option. Saved as 0 it must match the
    // instant run, and a 72h option must then override it and bring back the defaults.
    lines.append(u"LID设施排空时间=雨水罐=0"_s);
    const QString saved = writeProject(lines, u"排空.txt"_s);
    EXPECT_EQ(ratios(simulate(saved, {u"--json"_s})), instant);
    EXPECT_EQ(ratios(simulate(saved, {u"--json"_s, u"--drawdown"_s, u"雨水罐=72h"_s})), defaults);
}

TEST_F(SimulateCli, Refusals)
{
    const QString project = writeProject(twoZoneProjectLines());
    struct Case {
        const char *what;
        QStringList options;
        int exitCode;
        QString message;
    };
    ASSERT_TRUE(writeBytes(path(u"bad.csv"_s), "date,precip\n2001-01-01,-3\n"));
    // Exit code 2 stands for a malformed option and 5 for a series file that cannot be used,
    // whether absent or holding bad values.
    const Case cases[] = {
        {"bad drawdown", {u"--drawdown"_s, u"雨水罐=很久"_s}, 2, u"--drawdown"_s},
        {"drawdown without a kind", {u"--drawdown"_s, u"=24h"_s}, 2, u"--drawdown"_s},
        {"unreadable series", {u"--daily"_s, path(u"none.csv"_s)}, 5, u"none.csv"_s},
        {"negative rain", {u"--daily"_s, path(u"bad.csv"_s)}, 5, u"负数"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const CliRun run = simulate(project, c.options);
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_TRUE(run.err.contains(c.message)) << run.err.toStdString();
    }
    // A city with a table of the user's own and no daily series.
    ASSERT_TRUE(writeBytes(folder + u"自定义年径流总量控制率.txt"_s,
                           encodeLines({u"湖北|荆州|80=30|85=40"_s}, "GBK", false)));
    QStringList elsewhere = twoZoneProjectLines();
    // Relies on the city being the fourth line of the helper's project; the province line stays,
    // so the pair matches the table written above. That table has an entry for 85, the project's
    // target, which leaves the absent daily series as the reason for exit code 4.
    elsewhere[3] = u"市=荆州"_s;
    const CliRun none = simulate(writeProject(elsewhere, u"无资料.txt"_s));
    EXPECT_EQ(none.exitCode, 4);
    EXPECT_TRUE(none.err.contains(u"--daily"_s)) << none.err.toStdString();
}
