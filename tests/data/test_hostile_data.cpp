// Hostile input for the data room: huge projects, text no legacy code page holds, settings
// files that cannot be read, and numbers at the edge of the estimator's fixed point.
#include <gtest/gtest.h>

#include <functional>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "core/input_limits.h"
#include "core/pipelist.h"
#include "core/textfile.h"
#include "data/catalog_files.h"
#include "data/custom_control_rates.h"
#include "data/estimator.h"
#include "data/options.h"
#include "data/project_file.h"
#include "data_test_support.h"

using namespace drellow;
using namespace drellow::testing;
using namespace Qt::StringLiterals;

namespace {

QStringList projectHead(const QString &zoneCount)
{
    return {u"SIGN="_s + projectSignature(), u"DATA_VERSION=1.00"_s, u"汇水分区个数="_s + zoneCount};
}

QString runoffRow() { return joinLoose({u"屋面"_s, u"0.9"_s, u"0.85"_s, u"100"_s, QString()}); }

} // namespace

// Each file is refused with a message that names the limit, or read with its rows cut to the
// grid: never a list as long as the file.
TEST(HostileProjects, LimitsOnZonesAndRowsAreMessagesAndCellsAreCut)
{
    const QString rows10001 = joinLoose(QStringList(limits::MaxRowsPerZone + 1, runoffRow()));
    const QString rows10000 = joinLoose(QStringList(limits::MaxRowsPerZone, runoffRow()));
    const QString twoMegabytesOfPipes(2 * 1024 * 1024, u'|');
    struct Case {
        const char *name;
        QStringList lines;
        ProjectFileError error;
        QString messagePart;
    };
    const Case cases[] = {
        {"zone count above the limit", projectHead(u"10001"_s), ProjectFileError::BadZoneCount, u"10000"_s},
        {"zone count far above any integer", projectHead(u"99999999999999999999"_s), ProjectFileError::BadZoneCount,
         u"汇水分区个数"_s},
        {"runoff rows above the limit", projectHead(u"1"_s) + QStringList{u"1-径流系数="_s + rows10001},
         ProjectFileError::TooLarge, u"1-径流系数"_s},
        {"a line of pipes is as many empty rows", projectHead(u"1"_s) + QStringList{u"1-LID设施="_s + twoMegabytesOfPipes},
         ProjectFileError::TooLarge, u"1-LID设施"_s},
        {"rows at the limit", projectHead(u"1"_s) + QStringList{u"1-径流系数="_s + rows10000}, ProjectFileError::None,
         QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const ProjectFileReadResult read = parseProjectLines(c.lines);
        EXPECT_EQ(read.error, c.error);
        EXPECT_TRUE(read.message.contains(c.messagePart)) << read.message.toStdString();
        if (read.ok()) {
            EXPECT_EQ(read.data.zones.first().runoffRows.size(), limits::MaxRowsPerZone);
        }
    }

    // One row of a hundred thousand cells keeps the five a runoff row has.
    const QString wideRow = joinLoose(QStringList{u"屋面"_s, u"0.9"_s, u"0.85"_s, u"100"_s}
                                      + QStringList(100000, u"x"_s));
    const ProjectFileReadResult wide = parseProjectLines(projectHead(u"1"_s) + QStringList{u"1-径流系数="_s + joinLoose({wideRow})});
    ASSERT_TRUE(wide.ok()) << wide.message.toStdString();
    EXPECT_EQ(wide.data.zones.first().runoffRows,
              (QList<QStringList>{{u"屋面"_s, u"0.9"_s, u"0.85"_s, u"100"_s, u"x"_s}}));
}

// Old-format LID rows get their safety cell whatever their length, from the first nine cells.
TEST(HostileProjects, OldFormatUpgradeOfOverlongRowsKeepsTheirFirstCells)
{
    QStringList cells{u"雨水花园"_s, u"1"_s, u"2"_s, u"3"_s, u"4"_s, u"5"_s, u"6"_s, u"7"_s};
    cells += QStringList(5000, u"y"_s);
    EXPECT_EQ(splitLoose(upgradeOldLidRow(joinLoose(cells))),
              (QStringList{u"雨水花园"_s, u"1"_s, u"2"_s, u"3"_s, u"4"_s, u"5"_s, u"100"_s, u"6"_s, u"7"_s, u"y"_s}));
}

TEST(HostileProjects, ProjectFileThatIsNotARegularFileIsRefused)
{
#ifndef Q_OS_UNIX
    GTEST_SKIP() << "needs the device /dev/zero, which this system does not have";
#endif
    const ProjectFileReadResult read = readProjectFile(u"/dev/zero"_s);
    EXPECT_EQ(read.error, ProjectFileError::Unreadable);
    EXPECT_TRUE(read.message.contains(u"不是普通文件"_s)) << read.message.toStdString();
}

// A name GBK cannot hold switches the whole file to UTF-8 with a byte-order mark; the name
// reads back whole instead of as "?".
TEST(HostileCustomRates, NamesOutsideGbkSwitchTheFileToUtf8)
{
    QTemporaryDir dir;
    const QString path = customControlRateFilePath(dir.path());
    ASSERT_TRUE(writeBytes(path, encodeLines({u"北京|北京|60=1"_s}, "GBK", false)));
    const QString city = u"𠀀城🌧"_s;
    QString error;
    ASSERT_TRUE(saveCustomControlRate(dir.path(), u"广东"_s, city, {{u"60"_s, u"9"_s}}, &error)) << error.toStdString();
    EXPECT_TRUE(readBytes(path).startsWith("\xEF\xBB\xBF"));
    TextLines lines;
    ASSERT_TRUE(readCustomControlRates(dir.path(), lines, &error));
    EXPECT_EQ(lines.encoding, TextEncoding::Utf8Bom);
    EXPECT_EQ(lines.lines, (QStringList{u"北京|北京|60=1"_s, u"广东|"_s + city + u"|60=9"_s}));
}

// An options file that exists but cannot be read is left alone: saving would otherwise replace
// it with the two keys we know, losing whatever else it held.
TEST(HostileOptions, UnreadableFileIsNotRewritten)
{
    QTemporaryDir dir;
    struct Case { const char *name; std::function<void(const QString &)> make; };
    const Case cases[] = {
        {"folder", [](const QString &path) { QDir().mkpath(path); }},
        {"too large", [](const QString &path) {
             QFile f(path);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             ASSERT_TRUE(f.resize(limits::MaxTextFileBytes + 1));
         }},
        {"no read permission", [](const QString &path) {
             ASSERT_TRUE(writeBytes(path, "[OPTION]\r\nother=1\r\n"));
             QFile::setPermissions(path, QFileDevice::WriteOwner);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QString::fromLatin1(c.name) + u".ini"_s);
        c.make(path);
        const QFileInfo before(path);
        QString error;
        const bool canRead = QFile(path).open(QIODevice::ReadOnly) && before.isFile() && before.size() < 100;
        if (canRead)
            GTEST_SKIP() << "running with permissions that read any file";
        EXPECT_FALSE(saveOptions(path, Options{false, false}, &error));
        EXPECT_FALSE(error.isEmpty());
        EXPECT_EQ(QFileInfo(path).size(), before.size());
        EXPECT_TRUE(loadOptions(path).showFlowCoefficient) << "unreadable reads as the defaults";
    }
}

// Pairs at the edge of the fixed point: differences of two scaled values do not fit 64 bits.
TEST(HostileEstimator, ExtremePairsGiveTheRightEstimateOrNone)
{
    struct Case { QString rate; QStringList table; std::optional<QString> rainfall; };
    const Case cases[] = {
        {u"50"_s, {u"-900000000000000=-900000000000000"_s, u"900000000000000=900000000000000"_s}, u"50"_s},
        {u"100"_s, {u"0.0001=-900000000000000"_s, u"0.0002=900000000000000"_s}, std::nullopt},
        {u"10"_s, {u"-900000000000000=0"_s, u"5=1"_s, u"900000000000000=2"_s}, u"1"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.table.join(u' ').toStdString());
        EXPECT_EQ(estimateRainfall(c.rate, c.table).rainfallText, c.rainfall);
    }
}

// Every save of the data files refuses a target that is not a regular file, and leaves it be.
TEST(HostileOutputs, SavesRefuseATargetThatIsNotARegularFile)
{
#ifndef Q_OS_UNIX
    GTEST_SKIP() << "needs a named pipe (mkfifo), which this system does not have";
#else
    QTemporaryDir dir;
    const QString fifo = dir.filePath(u"管道.txt"_s);
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString folder = dir.filePath(u"文件夹.txt"_s);
    ASSERT_TRUE(QDir().mkpath(folder));
    using Save = std::function<bool(const QString &, QString *)>;
    struct Case { const char *name; Save save; };
    const Case cases[] = {
        {"project", [](const QString &path, QString *error) { return writeProjectFile(path, ProjectModel{}, error); }},
        {"catalog", [](const QString &path, QString *error) { return writeCatalogFile(path, {u"绿地|0.15"_s}, error); }},
        {"options", [](const QString &path, QString *error) { return saveOptions(path, Options{}, error); }},
        {"text file", [](const QString &path, QString *error) { return writeTextFile(path, {u"行"_s}, TextEncoding::Gbk, error); }},
    };
    for (const Case &c : cases) {
        for (const QString &target : {fifo, folder}) {
            SCOPED_TRACE(std::string(c.name) + " over " + target.toStdString());
            QString error;
            EXPECT_FALSE(c.save(target, &error));
            EXPECT_TRUE(error.contains(QDir::toNativeSeparators(target))) << error.toStdString();
            EXPECT_TRUE(error.contains(u"不是普通文件"_s)) << error.toStdString();
        }
    }
    struct stat st {};
    ASSERT_EQ(::lstat(QFile::encodeName(fifo).constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    EXPECT_TRUE(QFileInfo(folder).isDir());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot).size(), 2);
#endif
}
