// Project files on disk: the written format, a save-and-reopen round trip, the old format,
// the encodings a file may come in, and files the program never wrote.
#include <gtest/gtest.h>

#include <algorithm>

#include <QTemporaryDir>

#include "core/keyfile.h"
#include "core/pipelist.h"
#include "core/textfile.h"
#include "data/project_file.h"
#include "data_test_support.h"

using namespace Qt::StringLiterals;
using namespace drellow;
using drellow::testing::encodeLines;
using drellow::testing::readBytes;
using drellow::testing::writeBytes;

namespace {

// A two-zone project whose names and cells carry blanks, quotes and "|".
ProjectModel awkwardProject()
{
    ProjectModel model;
    model.province = u"湖北"_s;
    model.city = u"武汉"_s;
    model.runoffConfigName = u"默认"_s;
    model.safeRateText = u"90"_s;
    // Rates are kept as text, percent sign included, so the tests can expect the same characters
    // back from the file.
    model.targetRateText = u"85%"_s;

    // addZone returns the number that record takes. The zone is filled completely before the next
    // addZone call, so nothing here relies on the reference outliving that call.
    ZoneRecord &one = model.zones.record(model.zones.addZone());
    one.name = u"北区 \"A|1\""_s;
    // Runoff rows have five cells, the last being the empty delete cell. The third row's kind
    // holds quotes and "|" together, which puts both quoting levels of the file to work.
    one.runoffRows = {
        QStringList{u"硬屋面"_s, u"0.9"_s, u"1"_s, u"1200"_s, QString()},
        QStringList{u"绿 地"_s, u"0.15"_s, u"0.25"_s, u"800.5"_s, QString()},
        QStringList{u"块石\"铺砌\"|路面"_s, u"0.6"_s, u"0.7"_s, u"0"_s, QString()},
    };
    // LID rows have nine cells. The safety factor is the seventh, index 6 (100 and 95 here), and
    // the old-format tests depend on that position.
    one.lidRows = {
        QStringList{u"下沉式绿地"_s, u"800"_s, u"300"_s, u"0.2"_s, u"100"_s, u"0"_s, u"100"_s, u"60"_s, QString()},
        QStringList{u"雨水 罐 \"B\"|2"_s, u"0"_s, u"4"_s, u"1.5"_s, u"100"_s, u"80"_s, u"95"_s, u"5.7"_s, QString()},
    };

    ZoneRecord &two = model.zones.record(model.zones.addZone());
    two.name = u"南区"_s;
    two.runoffRows = {QStringList{u"透水铺装"_s, u"0.3"_s, u"0.3"_s, u"450"_s, QString()}};
    return model;
}

// Both sides of a row comparison pass through here with the same count, 5 for runoff and 9 for LID
// rows, so they are compared at the width of the grid.
QStringList cellsOf(const QStringList &row, int count) { return rowCells(row, count); }

} // namespace

TEST(ProjectFile, WritesTheFormatLineByLine)
{
    const QStringList lines = projectFileLines(awkwardProject());
    ASSERT_EQ(lines.size(), 14);   // eight project lines, then three per zone
    const QStringList keys = {u"SIGN"_s, u"DATA_VERSION"_s, u"省"_s, u"市"_s, u"径流系数配置文件"_s,
                              u"安全系数"_s, u"年径流总量控制率"_s, u"汇水分区个数"_s,
                              u"1-分区名称"_s, u"1-径流系数"_s, u"1-LID设施"_s,
                              u"2-分区名称"_s, u"2-径流系数"_s, u"2-LID设施"_s};
    // Indexing lines by the key list is in range because the size of 14 was asserted first, and
    // the list has 14 keys.
    for (qsizetype i = 0; i < keys.size(); ++i)
        EXPECT_EQ(lineKey(lines[i]), keys[i]) << i;
    EXPECT_EQ(lines[0], u"SIGN=Drellow海绵城市设计计算工程文件"_s);
    EXPECT_EQ(lines[1], u"DATA_VERSION=1.00"_s);
    EXPECT_EQ(lines[6], u"年径流总量控制率=85%"_s);
    EXPECT_EQ(lines[7], u"汇水分区个数=2"_s);
    EXPECT_EQ(lines[13], u"2-LID设施="_s);   // a zone without LID rows has an empty value

    // Every row is quoted in the list (it holds "|") and its string ends with the empty delete cell.
    for (const int index : {9, 10, 12}) {
        const QString value = lineValue(lines[index]);
        EXPECT_TRUE(value.startsWith(u'"')) << index;
        // The value is a list inside a list: the first split yields whole rows, and splitting one
        // of those yields its cells.
        const QStringList rows = splitLoose(value);
        // With an empty list the loop below would run no checks and pass, so that case stops the
        // test here.
        ASSERT_FALSE(rows.isEmpty());
        for (const QString &row : rows)
            EXPECT_TRUE(row.endsWith(u'|')) << row.toStdString();
    }
    // The runoff row reads back loosely into its five cells, the blank kind quoted inside the row.
    EXPECT_EQ(splitLoose(splitLoose(lineValue(lines[9]))[1]),
              (QStringList{u"绿 地"_s, u"0.15"_s, u"0.25"_s, u"800.5"_s, QString()}));
}

TEST(ProjectFile, AProjectNameIsAnOptionalLineAfterTheZones)
{
    // Without a name the file is as it always was; with one, one more line at the end, which
    // readers that do not know the key pass over.
    ProjectModel model = awkwardProject();
    ASSERT_EQ(projectFileLines(model).size(), 14);
    // The blanks at both ends are there to be dropped on writing, while the one inside the name
    // has to stay.
    model.projectName = u" 武汉某学校 新建工程 "_s;
    const QStringList lines = projectFileLines(model);
    ASSERT_EQ(lines.size(), 15);
    EXPECT_EQ(lines.last(), u"工程名称=武汉某学校 新建工程"_s);
    // Adding a name must not disturb the fourteen lines before it, so they are compared with the
    // output for the same project without one.
    EXPECT_EQ(lines.mid(0, 14), projectFileLines(awkwardProject()));

    const ProjectFileReadResult named = parseProjectLines(lines);
    ASSERT_TRUE(named.ok()) << named.message.toStdString();
    EXPECT_EQ(named.data.projectName, u"武汉某学校 新建工程"_s);
    EXPECT_EQ(named.data.zones.size(), 2);
    // A file without the name line is still valid and leaves the name empty.
    const ProjectFileReadResult unnamed = parseProjectLines(projectFileLines(awkwardProject()));
    ASSERT_TRUE(unnamed.ok());
    EXPECT_TRUE(unnamed.data.projectName.isEmpty());

    // Books name the project by its name, else by its file's.
    model.fileBaseName = u"工程一"_s;
    EXPECT_EQ(model.displayName(), u"武汉某学校 新建工程"_s);
    // A name made of blanks counts as no name, so the display falls back to the file's base name.
    model.projectName = u"  "_s;
    EXPECT_EQ(model.displayName(), u"工程一"_s);
}

// The round trip is checked in three steps: the raw bytes on disk, the values read back, and the
// bytes of a second save made from those values.
TEST(ProjectFile, SavedProjectReopensUnchanged)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The file name carries a blank and non-ASCII characters, so the path handling is tested along
    // with the content.
    const QString path = dir.filePath(u"工程 一.txt"_s);
    const ProjectModel original = awkwardProject();
    QString error;
    ASSERT_TRUE(writeProjectFile(path, original, &error)) << error.toStdString();

    // GBK without byte-order mark, CR LF after every line.
    const QByteArray bytes = readBytes(path);
    EXPECT_TRUE(bytes.endsWith("\r\n"));
    EXPECT_EQ(bytes.count("\r\n"), 14);
    // As many LF as CR LF pairs means that no line ends in LF alone. Counting bytes works in GBK
    // because the second byte of a two-byte character is never CR or LF.
    EXPECT_EQ(bytes.count('\n'), 14);
    EXPECT_FALSE(bytes.startsWith("\xEF\xBB\xBF"));
    // Finding this line in its GBK form shows the encoding itself; the absence of a byte-order
    // mark alone would not.
    EXPECT_TRUE(bytes.contains(encodeLines({u"省=湖北"_s}, "GBK", false)));

    const ProjectFileReadResult read = readProjectFile(path);
    ASSERT_TRUE(read.ok()) << read.message.toStdString();
    // The writer puts in a DATA_VERSION line, so reading must not treat the file as the old format
    // and insert a safety factor a second time.
    EXPECT_FALSE(read.data.upgraded);
    EXPECT_EQ(read.data.province, original.province);
    EXPECT_EQ(read.data.city, original.city);
    EXPECT_EQ(read.data.runoffConfigName, original.runoffConfigName);
    EXPECT_EQ(read.data.safeRateText, original.safeRateText);
    EXPECT_EQ(read.data.targetRateText, original.targetRateText);
    ASSERT_EQ(read.data.zones.size(), 2);

    // The project fields are copied one by one and the zones through applyProjectZones, which
    // gives a model that can be saved again.
    ProjectModel reopened;
    reopened.province = read.data.province;
    reopened.city = read.data.city;
    reopened.runoffConfigName = read.data.runoffConfigName;
    reopened.safeRateText = read.data.safeRateText;
    reopened.targetRateText = read.data.targetRateText;
    applyProjectZones(reopened, read.data);
    ASSERT_EQ(reopened.zones.zoneCount(), 2);
    // Zone numbers in the model start at 1, whereas the list of zones in the read result starts at
    // 0.
    for (qsizetype z = 1; z <= 2; ++z) {
        const ZoneRecord &a = original.zones.record(z);
        const ZoneRecord &b = reopened.zones.record(z);
        EXPECT_EQ(a.name, b.name);
        // The key is built from the zone's number and not its name, so zone 1 has the key "第1汇水分区"
        // although it is called something else.
        EXPECT_EQ(reopened.zones.key(z), u"第%1汇水分区"_s.arg(z));
        ASSERT_EQ(a.runoffRows.size(), b.runoffRows.size());
        for (qsizetype r = 0; r < a.runoffRows.size(); ++r)
            EXPECT_EQ(cellsOf(a.runoffRows[r], 5), cellsOf(b.runoffRows[r], 5));
        ASSERT_EQ(a.lidRows.size(), b.lidRows.size());
        for (qsizetype r = 0; r < a.lidRows.size(); ++r)
            EXPECT_EQ(cellsOf(a.lidRows[r], 9), cellsOf(b.lidRows[r], 9));
    }
    // Saving the reopened project writes the same bytes again.
    const QString again = dir.filePath(u"again.txt"_s);
    ASSERT_TRUE(writeProjectFile(again, reopened, &error));
    // Equal bytes also cover what the field checks above pass over, such as line order, quoting
    // and the number of cells written.
    EXPECT_EQ(readBytes(again), bytes);
}

// Hundreds of zones: each comes back under its own number (keys of one to three digits, in a
// file whose lines are shuffled), with its own cells, though most cell texts repeat from zone to
// zone and far more distinct texts pass than reading keeps for sharing.
TEST(ProjectFile, ManyZonesComeBackInTheirOrderWithTheirOwnCells)
{
    // With 700 zones the numbers in the keys have one, two and three digits, so sorting them as
    // text would put 10 before 2 and show up as a wrong order.
    constexpr int zoneCount = 700;
    ProjectModel model;
    for (int z = 1; z <= zoneCount; ++z) {
        ZoneRecord &zone = model.zones.record(model.zones.addZone());
        zone.name = u"分区%1"_s.arg(z);
        // The fourth cells tell the zones apart: 100 + z runs from 101 to 800, and z * 7 % 997
        // does not repeat within 700 zones because 997 is prime. Zone 143, for example, gives 1001
        // % 997 = 4. Cells taken from another zone would therefore not match.
        zone.runoffRows = {
            QStringList{u"硬屋面"_s, u"0.9"_s, u"1"_s, QString::number(100 + z), QString()},
            QStringList{u"绿 地"_s, u"0.15"_s, u"0.25"_s, QString::number(z * 7 % 997), QString()},
        };
        // The last cell is 0, 1 or 2 here instead of empty, so its text has to survive reading
        // too.
        zone.lidRows = {QStringList{u"下沉式绿地"_s, QString::number(z), u"300"_s, u"0.2"_s, u"100"_s,
                                    u"0"_s, u"100"_s, u"60"_s, QString::number(z % 3)}};
    }
    QStringList lines = projectFileLines(model);
    // The offset of 8 leaves the project lines, with the signature and zone count, in place. Of
    // the 2100 zone lines the first is now the LID line of zone 700, so the reader has to go by
    // the number in the key.
    std::reverse(lines.begin() + 8, lines.end());   // zone lines last to first: order is no guide
    const ProjectFileReadResult read = parseProjectLines(lines);
    ASSERT_TRUE(read.ok()) << read.message.toStdString();
    ASSERT_EQ(read.data.zones.size(), zoneCount);
    for (int z = 1; z <= zoneCount; ++z) {
        SCOPED_TRACE(z);
        // Zone z of the model is entry z - 1 of the read result.
        const ProjectZoneData &zone = read.data.zones[z - 1];
        const ZoneRecord &written = model.zones.record(z);
        EXPECT_EQ(zone.name, written.name);
        // Rows are compared directly, without cellsOf, because the ones written already have
        // exactly the grid's number of cells.
        EXPECT_EQ(zone.runoffRows, written.runoffRows);
        EXPECT_EQ(zone.lidRows, written.lidRows);
    }
}

TEST(ProjectFile, TextWithoutGbkCodeIsKeptInUtf8)
{
    QTemporaryDir dir;
    ProjectModel model = awkwardProject();
    // Both characters lie beyond U+FFFF and take two UTF-16 units each, so a reader or writer that
    // split the pairs would damage the name as well.
    model.zones.record(2).name = u"雨水花园😀𠀀"_s;   // no GBK code for these two
    const QString path = dir.filePath(u"u.txt"_s);
    ASSERT_TRUE(writeProjectFile(path, model));
    // The mark at the start is what tells this UTF-8 file apart from the GBK files, which are
    // written without one.
    EXPECT_TRUE(readBytes(path).startsWith("\xEF\xBB\xBF"));
    const ProjectFileReadResult read = readProjectFile(path);
    ASSERT_TRUE(read.ok());
    // Index 1 is the zone that was changed as record 2 above.
    EXPECT_EQ(read.data.zones[1].name, u"雨水花园😀𠀀"_s);
}

TEST(ProjectFile, OldFormatGetsTheSafetyFactorCell)
{
    // Written before the LID safety factor existed: no DATA_VERSION, LID rows of eight cells.
    const QString eight = joinLoose({u"雨水罐"_s, u"0"_s, u"4"_s, u"1.5"_s, u"100"_s, u"80"_s, u"6"_s, QString()});
    // This row stops after four cells, before the position where the safety factor belongs.
    const QString four = joinLoose({u"渗井"_s, u"10"_s, u"2"_s, u"3"_s});
    const QStringList lines = {
        u"SIGN="_s + projectSignature(), u"省=湖北"_s, u"市=武汉"_s, u"安全系数=100"_s,
        u"年径流总量控制率=75%"_s, u"汇水分区个数=1"_s, u"1-分区名称=甲"_s,
        u"1-径流系数="_s, u"1-LID设施="_s + joinLoose({eight, four}),
    };
    const ProjectFileReadResult read = parseProjectLines(lines);
    ASSERT_TRUE(read.ok());
    // The flag reports that rows were changed on reading; it is set here because the lines have no
    // DATA_VERSION.
    EXPECT_TRUE(read.data.upgraded);
    ASSERT_EQ(read.data.zones.size(), 1);
    const QList<QStringList> &rows = read.data.zones[0].lidRows;
    ASSERT_EQ(rows.size(), 2);
    // The safety factor 100 goes in at index 6. The "6" that stood there moves to index 7 and the
    // empty delete cell to index 8, which turns eight cells into nine.
    EXPECT_EQ(rows[0], (QStringList{u"雨水罐"_s, u"0"_s, u"4"_s, u"1.5"_s, u"100"_s, u"80"_s, u"100"_s,
                                    u"6"_s, QString()}));
    // A row too short to reach the safety-factor cell is padded before the insertion.
    EXPECT_EQ(rows[1], (QStringList{u"渗井"_s, u"10"_s, u"2"_s, u"3"_s, QString(), QString(), u"100"_s,
                                    QString(), QString()}));

    // Saving writes the current format, which reads back without a second insertion.
    ProjectModel model;
    // Just the zones are carried over; the other project fields stay empty, which does not keep
    // the result from being written and parsed.
    applyProjectZones(model, read.data);
    const ProjectFileReadResult saved = parseProjectLines(projectFileLines(model));
    ASSERT_TRUE(saved.ok());
    EXPECT_FALSE(saved.data.upgraded);
    // A second insertion would show here as another 100 at index 6, with the first one pushed to
    // index 7.
    EXPECT_EQ(saved.data.zones[0].lidRows, rows);
}

// What counts is whether DATA_VERSION has a value, not what the value says: "xyz" is taken as the
// current format, while a blank value or an absent line means the old one.
TEST(ProjectFile, DataVersionDecidesTheFormat)
{
    // The row already has nine cells with "6" at index 6, so that one cell shows whether an
    // insertion took place.
    const QString nine = joinLoose({u"a"_s, u"1"_s, u"2"_s, u"3"_s, u"4"_s, u"5"_s, u"6"_s, u"7"_s, QString()});
    struct Case { const char16_t *versionLine; bool upgraded; };
    for (const Case &c : {Case{u"DATA_VERSION=1.00", false}, Case{u"DATA_VERSION=xyz", false},
                          Case{u"DATA_VERSION=  ", true}, Case{u"", true}}) {
        // In the last case the version text is empty, which puts a blank line among the others;
        // the reader has to pass over it.
        const QStringList lines = {u"SIGN="_s + projectSignature(), QString::fromUtf16(c.versionLine),
                                   u"汇水分区个数=1"_s, u"1-分区名称=z"_s, u"1-LID设施="_s + joinLoose({nine})};
        const ProjectFileReadResult read = parseProjectLines(lines);
        ASSERT_TRUE(read.ok());
        EXPECT_EQ(read.data.upgraded, c.upgraded) << QString::fromUtf16(c.versionLine).toStdString();
        // In the old format 100 takes index 6 and pushes the "6" along; in the current format the
        // row stays as it was.
        EXPECT_EQ(read.data.zones[0].lidRows[0][6], c.upgraded ? u"100"_s : u"6"_s);
    }
}

// The same lines are written in four encodings, and the reader is not told which one it gets. GBK
// is the one without a byte-order mark.
TEST(ProjectFile, ReadsGbkUtf8BomAndUtf16Files)
{
    QTemporaryDir dir;
    const QStringList lines = projectFileLines(awkwardProject());
    struct Case { const char *name; const char *encoding; bool bom; };
    for (const Case &c : {Case{"gbk", "GBK", false}, Case{"utf8bom", "UTF-8", true},
                          Case{"utf16le", "UTF-16LE", true}, Case{"utf16be", "UTF-16BE", true}}) {
        const QString path = dir.filePath(QString::fromLatin1(c.name) + u".txt"_s);
        ASSERT_TRUE(writeBytes(path, encodeLines(lines, c.encoding, c.bom)));
        const ProjectFileReadResult read = readProjectFile(path);
        ASSERT_TRUE(read.ok()) << c.name << read.message.toStdString();
        EXPECT_EQ(read.data.province, u"湖北"_s) << c.name;
        ASSERT_EQ(read.data.zones.size(), 2) << c.name;
        EXPECT_EQ(read.data.zones[0].name, u"北区 \"A|1\""_s) << c.name;
        // This cell holds a blank, quotes and "|", so it comes back whole only if decoding and
        // both levels of splitting work.
        EXPECT_EQ(read.data.zones[0].lidRows[1][0], u"雨水 罐 \"B\"|2"_s) << c.name;
    }
    // Line ends LF or CR alone serve as well.
    for (const QByteArray &end : {QByteArray("\n"), QByteArray("\r")}) {
        QByteArray bytes = encodeLines(lines, "GBK", false);
        // Replacing on the encoded bytes cannot hit half a character, since no GBK second byte is
        // CR or LF.
        bytes.replace("\r\n", end);
        const QString path = dir.filePath(u"ends.txt"_s);
        ASSERT_TRUE(writeBytes(path, bytes));
        const ProjectFileReadResult read = readProjectFile(path);
        ASSERT_TRUE(read.ok());
        EXPECT_EQ(read.data.zones.size(), 2);
    }
}

// The signature is compared exactly, unlike the key before it: a small first letter or one
// trailing blank is enough to refuse the file.
TEST(ProjectFile, RefusesFilesWithoutTheSignature)
{
    const QString sign = projectSignature();
    // The cases are no line at all, an empty value, a different letter case, a trailing blank, and
    // a line without "=", which therefore has no SIGN key.
    for (const QString &signLine : {QString(), u"SIGN="_s, u"SIGN=drellow海绵城市设计计算工程文件"_s,
                                    u"SIGN="_s + sign + u" "_s, u"SIGN "_s + sign}) {
        // A zone count of 0 is valid, so the signature is the one thing left that can make parsing
        // fail.
        const ProjectFileReadResult read = parseProjectLines({signLine, u"汇水分区个数=0"_s});
        EXPECT_EQ(read.error, ProjectFileError::WrongSignature) << signLine.toStdString();
        EXPECT_EQ(read.message, u"该文件不包含正确的数据格式，请确认后重试~"_s);
    }
    // Keys compare without regard to letter case.
    EXPECT_TRUE(parseProjectLines({u"sign="_s + sign, u"汇水分区个数=0"_s}).ok());

    QTemporaryDir dir;
    const QString garbage = dir.filePath(u"garbage.bin"_s);
    QByteArray bytes;
    // The sequence is the same in every run. Because 131 is odd, 256 steps pass through each byte
    // value once, starting 7, 138, 13, and 4096 bytes make sixteen such rounds, with zero bytes
    // and line ends among them.
    for (int i = 0; i < 4096; ++i)
        bytes.append(char((i * 131 + 7) % 256));
    ASSERT_TRUE(writeBytes(garbage, bytes));
    // The bytes can be read, so the result is a wrong signature and not Unreadable, which the
    // absent file below gets.
    EXPECT_EQ(readProjectFile(garbage).error, ProjectFileError::WrongSignature);

    const ProjectFileReadResult missing = readProjectFile(dir.filePath(u"不存在.txt"_s));
    EXPECT_EQ(missing.error, ProjectFileError::Unreadable);
    EXPECT_TRUE(missing.message.contains(u"不存在.txt"_s));
}

// The count has to be a whole number that is not negative and that the zone lines present can
// satisfy.
TEST(ProjectFile, RefusesABadZoneCount)
{
    const QString sign = u"SIGN="_s + projectSignature();
    const QStringList twoZones = {u"1-分区名称=a"_s, u"1-径流系数="_s, u"1-LID设施="_s,
                                  u"2-分区名称=b"_s, u"2-径流系数="_s, u"2-LID设施="_s};
    // The first five are absent, empty, not a number, negative and a fraction. The count of 3 is
    // well formed but only two zones follow, and 99999999999 does not fit a 32-bit integer.
    for (const QString &countLine : {QString(), u"汇水分区个数="_s, u"汇水分区个数=abc"_s,
                                     u"汇水分区个数=-1"_s, u"汇水分区个数=1.5"_s,
                                     u"汇水分区个数=3"_s, u"汇水分区个数=99999999999"_s}) {
        const ProjectFileReadResult read = parseProjectLines(QStringList{sign, countLine} + twoZones);
        EXPECT_EQ(read.error, ProjectFileError::BadZoneCount) << countLine.toStdString();
        EXPECT_TRUE(read.message.contains(u"汇水分区个数"_s)) << read.message.toStdString();
        // A refused file hands over no zones, not even the two that could have been read.
        EXPECT_TRUE(read.data.zones.isEmpty());
    }
    // A count below the zones present reads only the zones counted; zero reads none.
    const ProjectFileReadResult one = parseProjectLines(QStringList{sign, u"汇水分区个数= 1 "_s} + twoZones);
    // Blanks around the count are accepted, although the signature allows none.
    ASSERT_TRUE(one.ok()) << one.message.toStdString();
    EXPECT_EQ(one.data.zones.size(), 1);
    EXPECT_TRUE(parseProjectLines(QStringList{sign, u"汇水分区个数=0"_s}).ok());
}

// Rows that are too long lose their last cells and rows that are too short get empty ones, so code
// using the zones can index the grid's columns directly.
TEST(ProjectFile, RowsAreFittedToTheGridColumns)
{
    // Seven cells go in and five come out: "x" and "y" are dropped, and the empty fifth cell
    // stays.
    const QString longRunoff = joinLoose({u"硬屋面"_s, u"0.9"_s, u"1"_s, u"10"_s, QString(), u"x"_s, u"y"_s});
    const QString shortRunoff = joinLoose({u"绿地"_s, u"0.15"_s});
    QStringList longLid;
    for (int i = 0; i < 12; ++i)
        longLid.append(QString::number(i));
    // The version line matters here: without it the LID row would be treated as old and get 100 at
    // index 6, and the comparison with the plain numbers would fail.
    const QStringList lines = {u"SIGN="_s + projectSignature(), u"DATA_VERSION=1.00"_s, u"汇水分区个数=1"_s,
                               u"1-分区名称=z"_s, u"1-径流系数="_s + joinLoose({longRunoff, shortRunoff}),
                               u"1-LID设施="_s + joinLoose({joinLoose(longLid)})};
    const ProjectFileReadResult read = parseProjectLines(lines);
    ASSERT_TRUE(read.ok());
    const ProjectZoneData &zone = read.data.zones[0];
    EXPECT_EQ(zone.runoffRows[0], (QStringList{u"硬屋面"_s, u"0.9"_s, u"1"_s, u"10"_s, QString()}));
    EXPECT_EQ(zone.runoffRows[1], (QStringList{u"绿地"_s, u"0.15"_s, QString(), QString(), QString()}));
    // Of the twelve cells "0" to "11" the first nine remain, "0" to "8".
    EXPECT_EQ(zone.lidRows[0], longLid.mid(0, 9));
}

// Using a file where a folder is needed makes the write fail for any user, which withdrawn
// permissions would not do for an administrator.
TEST(ProjectFile, FailedWriteSaysWhy)
{
    QTemporaryDir dir;
    // A file in place of the folder: nothing can be written below it.
    ASSERT_TRUE(writeBytes(dir.filePath(u"blocker"_s), "x"));
    QString error;
    EXPECT_FALSE(writeProjectFile(dir.filePath(u"blocker/p.txt"_s), awkwardProject(), &error));
    // The message shows the path with the platform's own separators, so the expected part is
    // converted the same way before it is searched for.
    EXPECT_TRUE(error.contains(QDir::toNativeSeparators(u"blocker/p.txt"_s))) << error.toStdString();
    // The failed save must leave the file that stood in its way with its old content.
    EXPECT_EQ(readBytes(dir.filePath(u"blocker"_s)), QByteArray("x"));
}
