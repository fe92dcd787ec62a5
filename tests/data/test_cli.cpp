// drellow-cli run as a real process on projects in a temporary program folder.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include "core/pipelist.h"
#include "data/project_file.h"
#include "cli_test_support.h"

using namespace Qt::StringLiterals;
using namespace drellow;
using namespace drellow::testing;

namespace {

// A project of two zones in 湖北-武汉 (85% = 43.5 mm in the shipped table).
QStringList projectLines(const QString &targetRate = u"85%"_s, const QString &config = u"默认"_s)
{
    // Tests change single lines by index, so they depend on this order: 0 is SIGN, 1 DATA_VERSION,
    // 2 the province, 3 the city, 7 the number of zones and 13 the LID rows of zone 2.
    return twoZoneProjectLines(targetRate, config);
}

class CliTest : public CliFolderTest {
protected:
    // With the test's program folder, or (withFolder false) the build's own.
    CliRun run(const QStringList &arguments, bool withFolder = true)
    {
        QStringList args = arguments;
        // Added even when a test passes no arguments, so the case without a command still sends
        // this option.
        if (withFolder)
            args << u"--program-folder"_s << folder;
        return runCli(args);
    }
};

// A value that is no array gives an empty list, and an item that is no string gives an empty
// string, so cells sent as JSON numbers would fail the comparisons.
QStringList strings(const QJsonValue &value)
{
    QStringList list;
    for (const QJsonValue &item : value.toArray())
        list.append(item.toString());
    return list;
}

// Each result is a pair of name and value, and the first match counts. The marker returned
// otherwise tells a missing result from one whose value is empty.
QString resultOf(const QJsonObject &record, const QString &name)
{
    for (const QJsonValue &entry : record[u"results"_s].toArray()) {
        if (entry.toArray().at(0).toString() == name)
            return entry.toArray().at(1).toString();
    }
    return u"<absent>"_s;
}

} // namespace

TEST_F(CliTest, CalcPrintsTheWholeSiteAndEveryZoneAsJson)
{
    const CliRun r = run({u"calc"_s, writeProject(projectLines()), u"--json"_s});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QJsonObject root = r.json();
    EXPECT_EQ(root[u"province"_s].toString(), u"湖北"_s);
    EXPECT_EQ(root[u"city"_s].toString(), u"武汉"_s);
    EXPECT_EQ(root[u"target"_s][u"rate"_s].toString(), u"85%"_s);
    EXPECT_EQ(root[u"target"_s][u"rainfall"_s].toString(), u"43.5"_s);
    // A missing key would be undefined and not null, so this also requires "stopped" to be written
    // when the run completes.
    EXPECT_TRUE(root[u"stopped"_s].isNull());
    EXPECT_FALSE(root[u"site_pollution_text"_s].toString().isEmpty());

    const QJsonArray records = root[u"records"_s].toArray();
    // Record 0 is the whole site and the zones follow from 1, so two zones make three records.
    ASSERT_EQ(records.size(), 3);
    const QJsonObject site = records[0].toObject();
    const QJsonObject roof = records[1].toObject();
    const QJsonObject green = records[2].toObject();
    EXPECT_EQ(site[u"index"_s].toInt(), 0);
    EXPECT_EQ(site[u"name"_s].toString(), u"整个地块"_s);
    EXPECT_EQ(green[u"index"_s].toInt(), 2);
    EXPECT_EQ(green[u"name"_s].toString(), u"绿 地 区"_s);

    // Rows in list order, as cells; the LID storage volume computed (500 m² × 0.1 m).
    const QJsonArray greenRunoff = green[u"runoff_rows"_s].toArray();
    ASSERT_EQ(greenRunoff.size(), 2);
    EXPECT_EQ(strings(greenRunoff[1]), (QStringList{u"下沉式绿地"_s, u"0.15"_s, u"0.15"_s, u"500"_s, QString()}));
    EXPECT_EQ(strings(green[u"lid_rows"_s].toArray()[0])[7], u"50"_s);
    EXPECT_EQ(site[u"runoff_rows"_s].toArray().size(), 3);

    // Results in list order, starting with the target; V = H·φ·F / 1000.
    const QJsonArray results = roof[u"results"_s].toArray();
    ASSERT_GE(results.size(), 28);
    EXPECT_EQ(strings(results[0]), (QStringList{u"目标年径流总量控制率(%)"_s, u"85%"_s}));
    EXPECT_EQ(strings(results[1]), (QStringList{u"目标设计降雨量(mm)"_s, u"43.5"_s}));
    EXPECT_EQ(resultOf(roof, u"控制容积(m3)"_s), u"39.15"_s);   // 43.5 × 0.9 × 1000 / 1000
    EXPECT_EQ(resultOf(green, u"占地面积(m2)"_s), u"2500"_s);
    // The site adds up its zones: 1000 + 2500 = 3500.
    EXPECT_EQ(resultOf(site, u"占地面积(m2)"_s), u"3500"_s);
}

TEST_F(CliTest, CalcTextShowsTheEighteenRowsPerRecord)
{
    const CliRun r = run({u"calc"_s, writeProject(projectLines())});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(u"(0)整个地块\n"_s));
    EXPECT_TRUE(r.out.contains(u"(2)绿 地 区\n"_s));
    EXPECT_TRUE(r.out.contains(u"控制容积(m3)\t39.15\n"_s));
    EXPECT_EQ(r.out.count(u"年径流污染去除率(%)\t"_s), 3);
    // Each row has one tab between name and value, so three records of 18 rows give 54. A tab
    // anywhere else in the output would break the count.
    EXPECT_EQ(r.out.count(u'\t'), 3 * 18);
}

TEST_F(CliTest, CalcStopsAtTheFirstInvalidCell)
{
    QStringList lines = projectLines();
    // The first LID row stays valid and the second has letters where a number belongs, so the
    // position reported has to be that of the second row.
    lines[13] = u"2-LID设施="_s + joinLoose({lidRow(u"下沉式绿地"_s, u"500"_s, u"0.1"_s),
                                            lidRow(u"渗井"_s, u"5"_s, u"abc"_s)});
    const CliRun r = run({u"calc"_s, writeProject(lines), u"--json"_s});
    EXPECT_EQ(r.exitCode, 3);
    const QJsonObject stopped = r.json()[u"stopped"_s].toObject();
    EXPECT_EQ(stopped[u"zone"_s].toInt(), 2);
    EXPECT_EQ(stopped[u"table"_s].toString(), u"lid"_s);
    EXPECT_EQ(stopped[u"row"_s].toInt(), 2);
    // The row is counted from 1 but the column from 0: column 3 is the cell that the error text
    // calls 第4列.
    EXPECT_EQ(stopped[u"column"_s].toInt(), 3);
    EXPECT_EQ(stopped[u"message"_s].toString(), u"出错：数值有误，计算终止，请检查！"_s);
    // No record has results, not even zone 1, whose cells are all valid: a stopped run gives no
    // partial figures.
    for (const QJsonValue &record : r.json()[u"records"_s].toArray())
        EXPECT_TRUE(record[u"results"_s].toArray().isEmpty());
    EXPECT_TRUE(r.err.contains(u"工程.txt"_s));

    EXPECT_EQ(run({u"calc"_s, writeProject(lines)}).exitCode, 3);   // text mode too
}

// calc (text and JSON) and report open a project through one routine: a stopped run is told in
// one wording with one exit code, and report writes nothing.
TEST_F(CliTest, EveryProjectCommandTellsAStoppedRunTheSameWay)
{
    QStringList lines = projectLines();
    lines[13] = u"2-LID设施="_s + joinLoose({lidRow(u"下沉式绿地"_s, u"500"_s, u"0.1"_s),
                                            lidRow(u"渗井"_s, u"5"_s, u"abc"_s)});
    const QString project = writeProject(lines);
    const QString report = dir.filePath(u"计算表格.docx"_s);
    // The path is shown with the separators of the platform, so the expected text has to convert
    // it as well.
    const QString expected = u"工程文件“%1”：计算终止：(2)绿 地 区 的LID设施表第2行第4列：出错：数值有误，计算终止，请检查！\n"_s
                                 .arg(QDir::toNativeSeparators(project));
    const QList<QStringList> commands = {
        {u"calc"_s, project},
        {u"calc"_s, project, u"--json"_s},
        {u"report"_s, project, u"--tables"_s, u"-o"_s, report},
    };
    for (const QStringList &command : commands) {
        const CliRun r = run(command);
        EXPECT_EQ(r.exitCode, 3) << command.join(u' ').toStdString();
        EXPECT_EQ(r.err, expected) << command.join(u' ').toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(report));
}

TEST_F(CliTest, TargetColumnFollowsTheStoredRate)
{
    struct Case { QString stored; QString rate; QString rainfall; };
    // A stored rate is used only if the city's table has a column for it. 77% has none and an
    // empty rate matches nothing, so both fall back to the first column, 50% with 12.7 mm.
    for (const Case &c : {Case{u"75%"_s, u"75%"_s, u"29.4"_s}, Case{u"77%"_s, u"50%"_s, u"12.7"_s},
                          Case{QString(), u"50%"_s, u"12.7"_s}}) {
        const CliRun r = run({u"calc"_s, writeProject(projectLines(c.stored)), u"--json"_s});
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_EQ(r.json()[u"target"_s][u"rate"_s].toString(), c.rate) << c.stored.toStdString();
        EXPECT_EQ(r.json()[u"target"_s][u"rainfall"_s].toString(), c.rainfall);
    }
}

TEST_F(CliTest, OpeningAppliesTheStoredConfiguration)
{
    // In this configuration every roof is green, so zone 1 reaches a green-roof rate of 100%.
    const QStringList config = {u"汇水面种类=硬屋面|绿地|下沉式绿地"_s, u"绿色屋顶=硬屋面|"_s,
                                u"建筑屋顶=硬屋面|"_s, u"绿地=绿地|下沉式绿地|"_s};
    // Has to be written before the run, because the project names its configuration and the
    // program looks for it in this folder.
    ASSERT_TRUE(writeBytes(folder + u"汇水面种类和径流系数/全绿.txt"_s, encodeLines(config, "GBK", false)));
    const CliRun green = run({u"calc"_s, writeProject(projectLines(u"85%"_s, u"全绿"_s)), u"--json"_s});
    ASSERT_EQ(green.exitCode, 0) << green.err.toStdString();
    EXPECT_EQ(resultOf(green.json()[u"records"_s].toArray()[1].toObject(), u"绿色屋顶率(%)"_s), u"100%"_s);

    // A configuration that is not there falls back to the default one.
    const CliRun fallback = run({u"calc"_s, writeProject(projectLines(u"85%"_s, u"没有"_s)), u"--json"_s});
    ASSERT_EQ(fallback.exitCode, 0);
    EXPECT_EQ(resultOf(fallback.json()[u"records"_s].toArray()[1].toObject(), u"绿色屋顶率(%)"_s), u"0%"_s);
}

TEST_F(CliTest, OldFormatProjectIsUpgraded)
{
    QStringList lines = projectLines();
    // Done before the other edits: once this line is gone, the LID rows of zone 2 move from index
    // 13 to 12 and those of zone 1 from 11 to 10.
    lines.removeAt(1);   // no DATA_VERSION
    // The inner joinLoose makes one row of eight cells and the outer one makes a list holding that
    // single row.
    lines[12] = u"2-LID设施="_s
                + joinLoose({joinLoose({u"下沉式绿地"_s, u"500"_s, u"500"_s, u"0.1"_s, u"100"_s, u"60"_s,
                                        u"0"_s, QString()})});
    lines[10] = u"1-LID设施="_s;
    const CliRun r = run({u"calc"_s, writeProject(lines), u"--json"_s});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QStringList row = strings(r.json()[u"records"_s].toArray()[2][u"lid_rows"_s].toArray()[0]);
    ASSERT_EQ(row.size(), 9);
    EXPECT_EQ(row[6], u"100"_s);
    // The upgraded row has nine cells, and the volume is computed from the old ones: 500 × 0.1 =
    // 50.
    EXPECT_EQ(row[7], u"50"_s);
}

TEST_F(CliTest, ExitCodesForBadInput)
{
    QStringList unknownCity = projectLines();
    unknownCity[3] = u"市=不存在市"_s;
    QStringList unknownProvince = projectLines();
    unknownProvince[2] = u"省=不存在省"_s;
    QStringList badSign = projectLines();
    badSign[0] = u"SIGN=别的程序"_s;
    QStringList badCount = projectLines();
    badCount[7] = u"汇水分区个数=七"_s;

    struct Case { QStringList args; int code; QString inErr; };
    // Every project is written while this list is built, before the first run, so each needs its
    // own file name or a later one would overwrite it. Code 4 stands for an unknown province or
    // city, 5 for a project that cannot be read, 2 for wrong usage.
    const QList<Case> cases = {
        {{u"calc"_s, writeProject(unknownCity, u"城市.txt"_s)}, 4, u"城市.txt"_s},
        {{u"calc"_s, writeProject(unknownProvince, u"省份.txt"_s)}, 4, u"不存在省"_s},
        {{u"calc"_s, writeProject(badSign, u"签名.txt"_s)}, 5, u"该文件不包含正确的数据格式"_s},
        {{u"calc"_s, writeProject(badCount, u"个数.txt"_s)}, 5, u"汇水分区个数"_s},
        {{u"calc"_s, dir.filePath(u"没有这个文件.txt"_s)}, 5, u"没有这个文件.txt"_s},
        {{}, 2, QString()},
        {{u"calc"_s}, 2, QString()},
        {{u"calc"_s, u"a"_s, u"b"_s}, 2, QString()},
        {{u"frobnicate"_s}, 2, QString()},
        {{u"calc"_s, u"x.txt"_s, u"--no-such-option"_s}, 2, QString()},
        {{u"regions"_s, u"--json"_s}, 2, QString()},
        {{u"rates"_s, u"湖北"_s}, 2, QString()},
        {{u"regions"_s, u"不存在省"_s}, 4, u"不存在省"_s},
        {{u"rates"_s, u"湖北"_s, u"不存在市"_s}, 4, u"不存在市"_s},
    };
    for (const Case &c : cases) {
        const CliRun r = run(c.args);
        EXPECT_EQ(r.exitCode, c.code) << c.args.join(u' ').toStdString() << "\n" << r.err.toStdString();
        // Any text contains an empty string, so the usage cases are checked by their exit code
        // alone.
        EXPECT_TRUE(r.err.contains(c.inErr)) << r.err.toStdString();
    }
    // A program folder without the LID catalog cannot start.
    QFile::remove(folder + u"LID设施定义.txt"_s);
    const CliRun missing = run({u"calc"_s, writeProject(projectLines())});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_TRUE(missing.err.contains(u"没有发现配置文件"_s));
}

TEST_F(CliTest, RegionsAndRatesIncludeTheCustomFile)
{
    ASSERT_TRUE(writeBytes(folder + u"自定义年径流总量控制率.txt"_s,
                           encodeLines({u"测试省|测试市|60=15|80=25.5"_s}, "GBK", false)));
    const CliRun provinces = run({u"regions"_s});
    ASSERT_EQ(provinces.exitCode, 0) << provinces.err.toStdString();
    const QStringList lines = provinces.out.split(u'\n', Qt::SkipEmptyParts);
    EXPECT_TRUE(lines.contains(u"HB\t湖北"_s));
    EXPECT_TRUE(lines.contains(u"CSS\t测试省"_s));
    // Whole lines are sorted, which works because the initials come first; where they are equal,
    // the name after the tab decides.
    QStringList sorted = lines;
    std::sort(sorted.begin(), sorted.end(), [](const QString &a, const QString &b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    EXPECT_EQ(lines, sorted);   // ordered by initials

    const CliRun cities = run({u"regions"_s, u"湖北"_s});
    ASSERT_EQ(cities.exitCode, 0);
    EXPECT_EQ(cities.out, u"WH\t武汉\n"_s);

    const CliRun rates = run({u"rates"_s, u"湖北"_s, u"武汉"_s});
    ASSERT_EQ(rates.exitCode, 0);
    // Rainfall is printed as the table has it: 15.0 keeps its zero, while the custom file's 15
    // below gets none.
    EXPECT_EQ(rates.out, u"目标年径流总量控制率(%)\t50%\t55%\t60%\t65%\t70%\t75%\t80%\t85%\t90%\n"
                         u"目标设计降雨量(mm)\t12.7\t15.0\t17.7\t20.8\t24.6\t29.4\t35.5\t43.5\t55.5\n"_s);
    const CliRun custom = run({u"rates"_s, u"测试省"_s, u"测试市"_s});
    ASSERT_EQ(custom.exitCode, 0) << custom.err.toStdString();
    EXPECT_EQ(custom.out, u"目标年径流总量控制率(%)\t60%\t80%\n目标设计降雨量(mm)\t15\t25.5\n"_s);
}

TEST_F(CliTest, BundledSampleCalculates)
{
    const QString sample = QString::fromUtf8(DRELLOW_SOURCE_DIR) + u"/samples/三分区示例.txt"_s;
    // The sample lies outside the temporary folder and is calculated with the catalogs the build
    // provides, so a change to those can move the figures expected here.
    const CliRun r = run({u"calc"_s, sample, u"--json"_s}, false);   // the build's own program folder
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QJsonArray records = r.json()[u"records"_s].toArray();
    ASSERT_EQ(records.size(), 4);
    const QJsonObject site = records[0].toObject();
    // The sample is designed to meet its 85% target with the storage it provides.
    EXPECT_EQ(resultOf(site, u"实际年径流总量控制率(%)"_s), u"85.31%"_s);
    // A negative volume still to be provided means that there is storage to spare, which agrees
    // with 85.31% lying above the 85% target.
    EXPECT_TRUE(resultOf(site, u"达到目标还需调蓄容积(m3)"_s).startsWith(u'-'));
}
