// The project state without windows: initialisation, opening and saving as the program does,
// and the rows a new zone gets from the catalogs.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "core/keyfile.h"
#include "core/pipelist.h"
#include "core/textfile.h"
#include "data/lid_catalog.h"
#include "data/project_session.h"
#include "data/rainfall_database.h"
#include "data/zone_rows.h"
#include "data_test_support.h"

using namespace Qt::StringLiterals;
using namespace drellow;
using drellow::testing::encodeLines;
using drellow::testing::readBytes;
using drellow::testing::writeBytes;

namespace {

const QString buildFolder = QString::fromUtf8(DRELLOW_PROGRAM_FOLDER) + u'/';

// Reduces table rows to their first cell, the name, so a test can compare a whole table with a
// short list. A row that yields no cells gives an empty string through value(0) instead of an
// out-of-range access.
QStringList cells(const QList<QStringList> &rows, int count)
{
    QStringList first;
    for (const QStringList &row : rows)
        first.append(rowCells(row, count).value(0));
    return first;
}

// Gives each test its own program folder in a temporary directory, filled with the facility
// catalog and one runoff configuration from the build folder. Tests may therefore delete or change
// these files without touching the build or each other. The rainfall database is the shared one
// and has to open first; if a step in SetUp fails, the test body does not run.
class SessionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(openRainfallDatabase().ok());
        // The closing slash matters, because file names are appended to this string directly.
        folder = dir.filePath(u"program"_s) + u'/';
        for (const QString &name : {u"LID设施定义.txt"_s, u"汇水面种类和径流系数/默认.txt"_s})
            ASSERT_TRUE(writeBytes(folder + name, readBytes(buildFolder + name)));
    }
    QTemporaryDir dir;
    QString folder;
};

} // namespace

TEST_F(SessionTest, InitProjectStartsWithOneDefaultZone)
{
    ProjectSession session(folder, &sharedRainfallDatabase());
    const InitResult init = session.initProject();
    ASSERT_TRUE(init.ok());
    EXPECT_FALSE(init.outcome.stopped);
    const ProjectModel &model = session.model();
    EXPECT_FALSE(model.modified);
    EXPECT_EQ(model.safeRateText, u"100"_s);
    // SetUp copied a single configuration file, 默认.txt, and its name without the ending is the one
    // choice offered.
    EXPECT_EQ(session.runoffConfigs(), QStringList{u"默认"_s});
    EXPECT_EQ(model.province, session.regions().provinces().name(0));
    EXPECT_FALSE(model.controlRateTable.isEmpty());
    EXPECT_EQ(session.targetColumn(), 0);
    EXPECT_TRUE(model.targetRateText.endsWith(u'%'));

    ASSERT_EQ(model.zones.zoneCount(), 1);
    const ZoneRecord &zone = model.zones.record(1);
    EXPECT_EQ(zone.name, u"第1汇水分区"_s);
    // The default kinds in kind order, and the facilities paired with them by name.
    EXPECT_EQ(cells(zone.runoffRows, 5),
              (QStringList{u"硬屋面"_s, u"绿色屋顶"_s, u"混凝土或沥青路面及广场"_s, u"透水铺装"_s, u"绿地"_s,
                           u"下沉式绿地"_s}));
    // Three of the six default kinds have a facility of the same name. The other three, such as
    // 硬屋面, add no row here.
    EXPECT_EQ(cells(zone.lidRows, 9), (QStringList{u"绿色屋顶"_s, u"透水铺装"_s, u"下沉式绿地"_s}));
    // Cell 6 holds the project's safety rate, here the default 100, and cell 7 the storage volume,
    // which is 0 while the row has no size.
    EXPECT_EQ(rowCells(zone.lidRows[1], 9),
              (QStringList{u"透水铺装"_s, u"0"_s, u"0"_s, u"0"_s, u"30"_s, u"80"_s, u"100"_s, u"0"_s, QString()}));
    EXPECT_EQ(rowCells(zone.runoffRows[0], 5),
              (QStringList{u"硬屋面"_s, u"0.9"_s, u"1"_s, u"0"_s, QString()}));

    // Without automatic pairing the zone gets surfaces only.
    ProjectSession plain(folder, &sharedRainfallDatabase());
    // Has to come before initProject, which already builds the default zone and its rows.
    plain.setAutoRelateAddLid(false);
    ASSERT_TRUE(plain.initProject().ok());
    EXPECT_TRUE(plain.model().zones.record(1).lidRows.isEmpty());

    // Comes last because every later initProject on this folder would fail. A fresh session is
    // used, so the result cannot come from a catalog read earlier.
    QFile::remove(folder + lidCatalogFileName());
    const InitResult missing = ProjectSession(folder, &sharedRainfallDatabase()).initProject();
    EXPECT_EQ(missing.status, InitStatus::MissingLidCatalog);
    EXPECT_EQ(missing.message, u"没有发现配置文件，请把程序压缩包完整解压到一个文件夹。"_s);
}

TEST_F(SessionTest, OpenThenSaveWritesCurrentStorageVolumes)
{
    const QString path = dir.filePath(u"p.txt"_s);
    // The inner joinLoose joins the cells of one row, the outer one the rows of the table; reading
    // a cell back therefore takes two splits. The facility row carries a volume of 0 on purpose,
    // so that a recalculated value shows up after saving.
    const QStringList lines = {
        u"SIGN="_s + projectSignature(), u"DATA_VERSION=1.00"_s, u"省=湖北"_s, u"市=武汉"_s,
        u"径流系数配置文件=默认"_s, u"安全系数=abc"_s, u"年径流总量控制率=80%"_s, u"汇水分区个数=1"_s,
        u"1-分区名称=甲"_s, u"1-径流系数="_s + joinLoose({joinLoose({u"绿地"_s, u"0.15"_s, u"0.25"_s, u"100"_s, QString()})}),
        u"1-LID设施="_s + joinLoose({joinLoose({u"下沉式绿地"_s, u"100"_s, u"40"_s, u"0.5"_s, u"100"_s, u"0"_s,
                                             u"50"_s, u"0"_s, QString()})}),
    };
    ASSERT_TRUE(writeBytes(path, encodeLines(lines, "UTF-8", true)));

    ProjectSession session(folder, &sharedRainfallDatabase());
    ASSERT_TRUE(session.initProject().ok());
    const OpenResult opened = session.openProject(path);
    ASSERT_TRUE(opened.ok());
    EXPECT_TRUE(opened.regionFound);
    EXPECT_TRUE(opened.configApplied);
    EXPECT_FALSE(opened.safeRateValid);   // the window reports it; the calculation uses 100
    EXPECT_TRUE(opened.targetFound);
    EXPECT_EQ(session.model().targetRainText, u"35.5"_s);
    // An opened project counts as modified until it is saved; the save below clears the flag.
    EXPECT_TRUE(session.model().modified);
    EXPECT_EQ(session.fileName(), path);

    const QString copy = dir.filePath(u"copy.txt"_s);
    QString error;
    ASSERT_TRUE(session.saveProject(copy, &error)) << error.toStdString();
    EXPECT_FALSE(session.model().modified);
    const QStringList saved = decodeTextLines(readBytes(copy)).lines;
    // The unusable rate is written back as it was typed, not replaced by the 100 used in
    // calculation.
    EXPECT_EQ(keyValue(saved, u"安全系数"), u"abc"_s);
    // 40 m² × 0.5 m × 100% × 50% = 10 m³, written into the saved row.
    EXPECT_EQ(splitLoose(splitLoose(keyValue(saved, u"1-LID设施"))[0])[7], u"10"_s);

    // Without a 工程名称 the project is named after its file, and saving adds no name; a new
    // project has neither.
    EXPECT_EQ(session.model().displayName(), u"copy"_s);
    EXPECT_FALSE(saved.join(u'\n').contains(u"工程名称"_s));
    // The name key now wins over the file name, which would give "p".
    ASSERT_TRUE(writeBytes(path, encodeLines(lines + QStringList{u"工程名称=甲工程"_s}, "UTF-8", true)));
    ASSERT_TRUE(session.openProject(path).ok());
    EXPECT_EQ(session.model().displayName(), u"甲工程"_s);
    // Starting a new project in a session already in use must also drop the name of the previous
    // one.
    ASSERT_TRUE(session.initProject().ok());
    EXPECT_TRUE(session.model().displayName().isEmpty());
}

TEST_F(SessionTest, AFileThatCannotBeOpenedChangesNothing)
{
    ProjectSession session(folder, &sharedRainfallDatabase());
    ASSERT_TRUE(session.initProject().ok());
    // Kept by value, so the comparison after the failed opening still sees the old rows.
    const QList<QStringList> before = session.model().zones.record(1).runoffRows;
    const QString path = dir.filePath(u"bad.txt"_s);
    // The signature is valid, so the refusal comes from the zone count of -3 alone.
    ASSERT_TRUE(writeBytes(path, encodeLines({u"SIGN="_s + projectSignature(), u"汇水分区个数=-3"_s}, "GBK", false)));
    const OpenResult opened = session.openProject(path);
    EXPECT_EQ(opened.error, ProjectFileError::BadZoneCount);
    EXPECT_EQ(session.model().zones.zoneCount(), 1);
    EXPECT_EQ(session.model().zones.record(1).runoffRows, before);
    EXPECT_TRUE(session.fileName().isEmpty());
}

TEST(ZoneRows, UniqueNamesAndCatalogTags)
{
    EXPECT_EQ(uniqueLidName(u"渗井"_s, {}), u"渗井"_s);
    EXPECT_EQ(uniqueLidName(u"渗井"_s, {u"渗井"_s, u"渗井1"_s}), u"渗井2"_s);
    // Takes x and x1 to x1000, so the first free name is x1001: the search for a number must not
    // stop at 1000.
    QStringList all = {u"x"_s};
    for (int i = 1; i <= 1000; ++i)
        all.append(u"x"_s + QString::number(i));
    EXPECT_EQ(uniqueLidName(u"x"_s, all), u"x1001"_s);

    ProjectModel model;
    model.lidCatalog = {u"// 注释"_s, u"雨水罐|100|80|80~90"_s};
    model.runoffCatalog = {u"汇水面种类=硬屋面"_s};
    model.safeRateText = u"九十"_s;   // copied as it stands
    ZoneRecord record;
    // Tag 101 picks the first facility after the comment line. Adding it three times shows the
    // numbering: 雨水罐, 雨水罐1, 雨水罐2.
    for (int i = 0; i < 3; ++i)
        addLidRow(record, model, 101, true);
    addLidRow(record, model, LidDefaultTag, true);
    addLidRow(record, model, LidNoneTag, true);
    EXPECT_EQ(cells(record.lidRows, 9), (QStringList{u"雨水罐"_s, u"雨水罐1"_s, u"雨水罐2"_s, u"LID设施"_s}));
    EXPECT_EQ(rowCells(record.lidRows[0], 9)[6], u"九十"_s);
    EXPECT_TRUE(record.runoffRows.isEmpty());   // no kind of that name

    // A facility named like a kind brings the kind along, once.
    model.runoffCatalog = {u"汇水面种类=雨水罐|硬屋面"_s, u"雨量径流系数默认值=0.5"_s};
    ZoneRecord paired;
    // The new facility brings in runoff kind 0, which has its name. Adding that kind again gives a
    // second runoff row with the same name, since runoff rows are not numbered, but no second
    // facility, as 雨水罐 is already in the zone.
    addLidRow(paired, model, 101, true);
    addRunoffRow(paired, model, 0, true);
    EXPECT_EQ(cells(paired.runoffRows, 5), (QStringList{u"雨水罐"_s, u"雨水罐"_s}));
    EXPECT_EQ(paired.lidRows.size(), 1);
    // The only default coefficient listed, 0.5, belongs to the first kind. Cell 2 stays empty
    // because this configuration gives no value for it.
    EXPECT_EQ(rowCells(paired.runoffRows[0], 5), (QStringList{u"雨水罐"_s, u"0.5"_s, QString(), u"0"_s, QString()}));
}

TEST(ZoneRows, PairingFindsTheOtherTablesRowByItsExactName)
{
    ProjectModel model;
    model.lidCatalog = {u"// 透水铺装|0|0|0"_s, u"绿色屋顶|30|80|70~90"_s, u" 透水铺装 |20|60|50~70"_s};
    model.runoffCatalog = {u"汇水面种类=绿色屋顶|透水铺装|硬屋面"_s, u"默认汇水面种类=硬屋面|绿色屋顶"_s};
    struct Case {
        QString name;
        // Names already present in the table that would receive the paired row.
        QStringList inUse;
        int lidTag;          // pairedLidTag for a new runoff row of that kind
        qsizetype kind;      // pairedRunoffKind for a new facility of that name
    };
    // Both lookups run on every case, and -1 means that nothing is to be paired. The last name
    // ends in a space: catalog names are trimmed, the name asked for is not, so it matches
    // nothing.
    const Case cases[] = {
        {u"绿色屋顶"_s, {}, 101, 0},
        {u"透水铺装"_s, {}, 102, 1},                 // trimmed catalog name; the comment is skipped
        {u"绿色屋顶"_s, {u"绿色屋顶"_s}, -1, -1},    // the other table has it already
        {u"绿色屋顶"_s, {u"绿色屋顶1"_s}, 101, 0},   // only the exact name counts
        {u"硬屋面"_s, {}, -1, 2},                    // a kind without a facility
        {u"绿色屋顶1"_s, {}, -1, -1},                // a numbered facility pairs with nothing
        {u"绿色屋顶 "_s, {}, -1, -1},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(pairedLidTag(model, c.name, c.inUse), c.lidTag) << c.name.toStdString();
        EXPECT_EQ(pairedRunoffKind(model, c.name, c.inUse), c.kind) << c.name.toStdString();
    }
    // Default kinds in kind order, whatever order the configuration lists them in.
    EXPECT_EQ(defaultKindIndexes(model.runoffCatalog), (QList<qsizetype>{0, 2}));
    // Without a line naming the defaults the result is empty; it does not fall back to all kinds.
    EXPECT_TRUE(defaultKindIndexes({u"汇水面种类=a|b"_s}).isEmpty());
}
