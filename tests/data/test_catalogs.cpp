// Runoff-coefficient configurations, the configuration list and the LID facility catalog, on
// real files: the catalogs the build puts into the program folder and hand-made ones.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "core/input_limits.h"
#include "core/keyfile.h"
#include "core/numbers.h"
#include "core/textfile.h"
#include "data/catalog_files.h"
#include "data/lid_catalog.h"
#include "data/runoff_catalog.h"
#include "data_test_support.h"

using namespace Qt::StringLiterals;
using namespace drellow;
using drellow::testing::encodeLines;
using drellow::testing::readBytes;
using drellow::testing::writeBytes;

namespace {

// Without a trailing slash, unlike sourceFolder, so a slash is added wherever a file name follows.
const QString programFolder = QString::fromUtf8(DRELLOW_PROGRAM_FOLDER);
const QString sourceFolder = QString::fromUtf8(DRELLOW_SOURCE_DIR) + u"/resources/catalogs/"_s;

// Splits at LF alone and drops empty pieces, among them the one after the last LF. A blank line in
// a source would be lost here, and a CR would stay at the end of its line, so either would break
// the comparison with the built file.
QStringList utf8Lines(const QString &path)
{
    return QString::fromUtf8(readBytes(path)).split(u'\n', Qt::SkipEmptyParts);
}

} // namespace

// The files beside the program are the committed sources, in GBK with CR LF and no BOM.
TEST(ProgramFolderCatalogs, AreTheSourcesInGbkWithCrLf)
{
    for (const QString &name : {lidCatalogFileName(), runoffConfigFolderName() + u"/默认.txt"_s}) {
        const QByteArray bytes = readBytes(programFolder + u'/' + name);
        ASSERT_FALSE(bytes.isEmpty()) << name.toStdString();
        EXPECT_FALSE(bytes.startsWith("\xEF\xBB\xBF"));
        // Every CR LF contains one LF, so equal counts mean that no LF stands alone.
        EXPECT_EQ(bytes.count('\n'), bytes.count("\r\n"));
        EXPECT_TRUE(bytes.endsWith("\r\n"));
        const QStringList expected = utf8Lines(sourceFolder + name);
        EXPECT_EQ(bytes, encodeLines(expected, "GBK", false)) << name.toStdString();
        // The comparison above covers the bytes; this one shows that the program's own reader
        // recognises GBK without a byte-order mark.
        EXPECT_EQ(decodeTextLines(bytes).lines, expected);
    }
}

TEST(ProgramFolderCatalogs, DefaultConfigurationHasTheKindsAndAttributes)
{
    QStringList catalog;
    ASSERT_TRUE(loadRunoffConfig(runoffConfigPath(programFolder, defaultRunoffConfigName()), catalog));
    ASSERT_EQ(catalog.size(), 12);
    // Loading keeps the lines in file order, so this also fixes the order of the keys in the
    // shipped file.
    for (qsizetype i = 0; i < 12; ++i)
        EXPECT_EQ(lineKey(catalog[i]), runoffConfigKeys()[i]);

    const RunoffConfig config = parseRunoffConfig(catalog);
    ASSERT_EQ(config.kinds.size(), 14);
    // The parser accepts lists shorter or longer than the kinds, but the shipped file must give
    // every kind a value in all four, since values are matched to kinds by position.
    for (const QStringList *list : {&config.rainfallRanges, &config.rainfallDefaults, &config.flowRanges,
                                    &config.flowDefaults})
        EXPECT_EQ(list->size(), config.kinds.size());
    EXPECT_EQ(config.defaultKinds, (QStringList{u"硬屋面"_s, u"绿色屋顶"_s, u"混凝土或沥青路面及广场"_s,
                                                u"透水铺装"_s, u"绿地"_s, u"下沉式绿地"_s}));
    const qsizetype paving = config.kinds.indexOf(u"透水铺装"_s);
    ASSERT_GE(paving, 0);
    EXPECT_EQ(config.rainfallRanges[paving], u"0.08~0.45"_s);
    EXPECT_EQ(config.rainfallDefaults[paving], u"0.3"_s);
    // The attribute comes before the kind in these calls. One kind may carry several attributes:
    // 透水铺装 is listed under 透水铺装 and 硬化地面 but not under 绿地.
    EXPECT_TRUE(kindHasAttribute(catalog, u"透水铺装", u"透水铺装"_s));
    EXPECT_TRUE(kindHasAttribute(catalog, u"硬化地面", u"透水铺装"_s));
    EXPECT_FALSE(kindHasAttribute(catalog, u"绿地", u"透水铺装"_s));
    EXPECT_TRUE(kindHasAttribute(catalog, u"广义下沉式绿地", u"下沉式绿地"_s));
    EXPECT_TRUE(kindHasAttribute(catalog, u"建筑屋顶", u"绿色屋顶"_s));
    EXPECT_TRUE(kindHasAttribute(catalog, u"绿地", u"地下建筑覆土绿地(覆土厚度<500mm)"_s));
    EXPECT_FALSE(kindHasAttribute(catalog, u"绿地", QString()));   // the final empty item is no kind
    // Every attributed kind is a kind of the catalog.
    for (const QStringList &members : config.attributes)
        for (const QString &kind : members)
            EXPECT_TRUE(config.kinds.contains(kind)) << kind.toStdString();
}

TEST(ProgramFolderCatalogs, LidCatalogPairsWithTheRunoffKinds)
{
    QStringList lid;
    ASSERT_TRUE(loadLidCatalog(lidCatalogPath(programFolder), lid));
    const QList<LidMenuEntry> entries = lidMenuEntries(lid);
    ASSERT_EQ(entries.size(), 24);
    // Porosity and removal rate must be numbers, while the reference range is free text such as
    // 35~90 or a dash and only has to be present.
    for (const LidMenuEntry &entry : entries) {
        EXPECT_TRUE(isNumber(entry.facility.porosity)) << entry.caption.toStdString();
        EXPECT_TRUE(isNumber(entry.facility.ssRemoval)) << entry.caption.toStdString();
        EXPECT_FALSE(entry.facility.ssRange.isEmpty());
    }
    QStringList catalog;
    ASSERT_TRUE(loadRunoffConfig(runoffConfigPath(programFolder, defaultRunoffConfigName()), catalog));
    for (const QString &kind : {u"下沉式绿地"_s, u"透水铺装"_s, u"绿色屋顶"_s, u"生物滞留设施"_s}) {
        EXPECT_TRUE(parseRunoffConfig(catalog).kinds.contains(kind));
        // A name that is not found gives -1, so reaching LidTagOffset means that the kind has a
        // facility of exactly the same name.
        EXPECT_GE(lidTagForName(lid, kind), LidTagOffset) << kind.toStdString();
    }
}

TEST(RunoffConfigList, DefaultFirstThenTxtFilesByName)
{
    QTemporaryDir dir;
    EXPECT_EQ(listRunoffConfigs(dir.path()), QStringList{u"默认"_s});   // no folder at all

    // writeBytes creates this folder along with the first file, so the check without a folder has
    // to come before it.
    const QString folder = runoffConfigFolder(dir.path());
    for (const QString &name : {u"默认.txt"_s, u"乙.txt"_s, u"A.txt"_s, u" 默认 .txt"_s, u"notes.dat"_s,
                                u"子/C.txt"_s, u"B.TXT"_s})
        ASSERT_TRUE(writeBytes(folder + name, "x"));
    // The extension matches in either case (B.TXT), other extensions and subfolders are passed
    // over, and " 默认 .txt" adds no second default entry. The content "x" is no valid
    // configuration, which shows that the list goes by file names alone.
    EXPECT_EQ(listRunoffConfigs(dir.path()), (QStringList{u"默认"_s, u"A"_s, u"B"_s, u"乙"_s}));
    // Asking again gives the same list, without a second "默认".
    EXPECT_EQ(listRunoffConfigs(dir.path()).count(u"默认"_s), 1);
}

TEST(RunoffConfig, LoadingReplacesOnlyWhenTheFileExists)
{
    QTemporaryDir dir;
    QStringList catalog = {u"汇水面种类=旧"_s};
    const Status missing = loadRunoffConfig(runoffConfigPath(dir.path(), u"无"_s), catalog);
    EXPECT_EQ(missing.code(), ErrorCode::FileMissing);
    // A missing file leaves the caller's lines as they were, so a failed switch to another
    // configuration does not lose the current one. The LID loader differs: it empties its list.
    EXPECT_EQ(catalog, QStringList{u"汇水面种类=旧"_s});
    EXPECT_TRUE(missing.detail().contains(u"无.txt"_s)) << missing.detail().toStdString();

    const QString path = runoffConfigPath(dir.path(), u"新"_s);
    // The encoding comes from the byte-order mark, so a UTF-16 file loads like a GBK one.
    ASSERT_TRUE(writeBytes(path, encodeLines({u"汇水面种类=甲|乙"_s}, "UTF-16LE", true)));
    EXPECT_TRUE(loadRunoffConfig(path, catalog));
    EXPECT_EQ(parseRunoffConfig(catalog).kinds, (QStringList{u"甲"_s, u"乙"_s}));
}

// Only the first line of each key is ever read: that is what a loaded configuration keeps.
TEST(RunoffConfig, LoadingKeepsTheFirstLineOfEachKey)
{
    QTemporaryDir dir;
    const QString path = runoffConfigPath(dir.path(), u"注释"_s);
    // Nine lines of which three are kept: the comment, the blank, the unknown key 其他 and the
    // second lines of 汇水面种类 and 绿地 go. The 5000 bars belong to no key, so they do not count
    // towards the entry limit either.
    const QStringList file = {u"// 说明"_s, QString(), u"绿地=绿地|"_s, u"汇水面种类=绿地|水面"_s,
                              u"其他=1"_s, u"汇水面种类=第二行"_s, QString(5000, u'|'), u"默认汇水面种类=水面"_s,
                              u"绿地=水面|"_s};
    ASSERT_TRUE(writeBytes(path, encodeLines(file, "GBK", false)));
    QStringList catalog = {u"汇水面种类=旧"_s};
    ASSERT_TRUE(loadRunoffConfig(path, catalog));
    // The kept lines stay in file order, with 绿地 before 汇水面种类, and are not sorted into key order.
    EXPECT_EQ(catalog, (QStringList{u"绿地=绿地|"_s, u"汇水面种类=绿地|水面"_s, u"默认汇水面种类=水面"_s}));
    const RunoffConfig config = parseRunoffConfig(catalog);
    EXPECT_EQ(config.kinds, (QStringList{u"绿地"_s, u"水面"_s}));
    EXPECT_EQ(config.defaultKinds, QStringList{u"水面"_s});
    EXPECT_TRUE(kindHasAttribute(catalog, u"绿地", u"绿地"_s));
    // Only the dropped second 绿地 line names 水面, so a true result here would mean that the later
    // line had won or been merged.
    EXPECT_FALSE(kindHasAttribute(catalog, u"绿地", u"水面"_s));
}

// Each entry becomes a menu item of every zone panel (default kinds: a row of every new zone),
// so a catalog is used up to the limit and refused beyond it, the old catalog kept.
TEST(Catalogs, MoreEntriesThanTheLimitAreRefused)
{
    QTemporaryDir dir;
    // The number goes after the prefix. For kinds it makes the names distinct (种0, 种1); for
    // "设施|60|60|40-80|" it lands in a fifth, surplus field, so all those facilities share one name
    // and the limit counts lines, not different names.
    const auto names = [](qint64 count, const QString &prefix) {
        QStringList list;
        for (qint64 i = 0; i < count; ++i)
            list << prefix + QString::number(i);
        return list;
    };
    const qint64 limit = limits::MaxCatalogEntries;
    struct Case {
        const char *what;
        QStringList lines;
        bool accepted;
    };
    // These alone outnumber the limit, so the first LID case passes only if comment lines are left
    // out of the count.
    const QStringList comments(5000, u"// 注释"_s);   // comments and blanks are not facilities
    // The last case has bars and no names: 1001 bars separate 1002 empty items, so empty items
    // count as entries too. It also shows that the default kinds have a limit of their own, as the
    // file lists just one kind.
    const Case runoffCases[] = {
        {"kinds at the limit", {u"汇水面种类="_s + names(limit, u"种"_s).join(u'|')}, true},
        {"one kind more", {u"汇水面种类="_s + names(limit + 1, u"种"_s).join(u'|')}, false},
        {"default kinds over", {u"汇水面种类=甲"_s, u"默认汇水面种类="_s + QString(limit + 1, u'|')}, false},
    };
    for (const Case &c : runoffCases) {
        const QString path = runoffConfigPath(dir.path(), u"大"_s);
        ASSERT_TRUE(writeBytes(path, encodeLines(c.lines, "UTF-8", true)));
        // Starts every case with an old line, so that a refusal can be told from a load that
        // emptied or partly replaced the list.
        QStringList catalog = {u"汇水面种类=旧"_s};
        const Status loaded = loadRunoffConfig(path, catalog);
        EXPECT_EQ(loaded.ok(), c.accepted) << c.what;
        if (c.accepted) {
            EXPECT_EQ(catalog, c.lines) << c.what;
        } else {
            EXPECT_EQ(loaded.code(), ErrorCode::BadContent) << c.what;
            EXPECT_TRUE(loaded.detail().contains(u"多于1000项"_s)) << loaded.detail().toStdString();
            EXPECT_EQ(catalog, QStringList{u"汇水面种类=旧"_s}) << c.what;
        }
    }
    const Case lidCases[] = {
        {"facilities at the limit, among comments", comments + names(limit, u"设施|60|60|40-80|"_s), true},
        {"one facility more", names(limit + 1, u"设施|60|60|40-80|"_s), false},
    };
    for (const Case &c : lidCases) {
        const QString path = dir.filePath(lidCatalogFileName());
        ASSERT_TRUE(writeBytes(path, encodeLines(c.lines, "GBK", false)));
        QStringList catalog = {u"旧|1|1|1"_s};
        const Status loaded = loadLidCatalog(path, catalog);
        EXPECT_EQ(loaded.ok(), c.accepted) << c.what;
        // A refused LID catalog leaves the list empty and the old line gone, unlike a refused
        // runoff configuration. An accepted one keeps its comments, so the first case gives 6000
        // lines.
        EXPECT_EQ(catalog.size(), c.accepted ? c.lines.size() : 0) << c.what;
        if (!c.accepted) {
            EXPECT_EQ(loaded.code(), ErrorCode::BadContent) << c.what;
            EXPECT_TRUE(loaded.detail().contains(u"多于1000种"_s)) << loaded.detail().toStdString();
        }
    }
}

TEST(RunoffConfig, ValuesAreStrictListsAlignedByPosition)
{
    // A quoted item may contain a bar, and a doubled quote inside it stands for one quote, so the
    // kinds line gives four items: a b, c|d, e"f and g. 汇水面名称 shares its beginning with the kinds
    // key but is another key, and a line without an equals sign is passed over.
    const QStringList lines = {
        u"汇水面名称=ignored"_s,
        u"汇水面种类=a b|\"c|d\"|\"e\"\"f\"|g"_s,
        u"汇水面种类=second line loses"_s,
        u"雨量径流系数默认值=0.9|0.8"_s,            // shorter than the kinds
        u"流量径流系数默认值=1|1|1|1|1|1"_s,        // longer than the kinds
        u"绿地=a b|g|"_s,
        u"默认汇水面种类=g"_s,
        u"没有等号的行"_s,
    };
    const RunoffConfig config = parseRunoffConfig(lines);
    EXPECT_EQ(config.kinds, (QStringList{u"a b"_s, u"c|d"_s, u"e\"f"_s, u"g"_s}));
    // alignedItem looks up a value by the kind's position and gives an empty string past the end
    // of a short list: the two rainfall defaults cover positions 0 and 1, so position 3 is empty.
    EXPECT_EQ(alignedItem(config.rainfallDefaults, 1), u"0.8"_s);
    EXPECT_EQ(alignedItem(config.rainfallDefaults, 3), QString());
    EXPECT_EQ(alignedItem(config.flowDefaults, 3), u"1"_s);
    EXPECT_TRUE(config.rainfallRanges.isEmpty());
    // Attributes are stored by their place in the key order and not by the file's order: 广义下沉式绿地
    // is 0 and 绿地 is 1. The bar after the last name adds no empty member.
    EXPECT_EQ(config.attributes[1], (QStringList{u"a b"_s, u"g"_s}));
    EXPECT_TRUE(config.attributes[0].isEmpty());

    // Writing: twelve lines in key order, attribute names each followed by "|", quoting kept.
    const QStringList written = runoffConfigLines(config);
    ASSERT_EQ(written.size(), 12);
    EXPECT_EQ(written[0], u"汇水面种类=a b|\"c|d\"|\"e\"\"f\"|g"_s);
    EXPECT_EQ(written[6], u"绿地=a b|g|"_s);
    EXPECT_EQ(written[5], u"广义下沉式绿地="_s);
    EXPECT_EQ(written[11], u"默认汇水面种类=g"_s);
    const RunoffConfig again = parseRunoffConfig(written);
    EXPECT_EQ(again.kinds, config.kinds);
    EXPECT_EQ(again.attributes, config.attributes);
    // All six flow defaults survive although there are four kinds: writing a parsed configuration
    // does not cut surplus values. Saving from the editor's rows does.
    EXPECT_EQ(again.flowDefaults, config.flowDefaults);
}

TEST(LidCatalog, TagsCountEveryLine)
{
    const QStringList catalog = {
        u"  // 注释"_s,           // 0: comment (after trimming)
        u"下沉式绿地|100|0|—"_s,  // 1
        u"   "_s,                 // 2: blank
        u"渗井|100"_s,            // 3: fewer than four fields
        u"植草沟|100|35|35~90|多余"_s,   // 4
    };
    const QList<LidMenuEntry> entries = lidMenuEntries(catalog);
    ASSERT_EQ(entries.size(), 3);
    EXPECT_EQ(entries[0].tag, 101);
    EXPECT_EQ(entries[0].caption, u"下沉式绿地   污染物去除率%:—"_s);
    EXPECT_EQ(entries[0].hint, u"名称：下沉式绿地\r\n默认孔隙率%：100%\r\n默认污染物去除率%（以SS计）：0%\r\n"
                               u"污染物去除率取值参考范围：—"_s);
    EXPECT_EQ(entries[1].tag, 103);
    // A facility with fewer than four fields is still listed, its missing fields empty.
    EXPECT_EQ(entries[1].facility.ssRemoval, QString());
    EXPECT_EQ(entries[2].tag, 104);

    // The fifth field on this line is ignored and does not become part of the range.
    EXPECT_EQ(lidFacilityForTag(catalog, 104)->ssRange, u"35~90"_s);
    // This tag stands for no catalog line; it gives a built-in facility, so it works whatever the
    // catalog holds.
    const std::optional<LidFacility> fallback = lidFacilityForTag(catalog, LidDefaultTag);
    ASSERT_TRUE(fallback);
    EXPECT_EQ(fallback->name, u"LID设施"_s);
    EXPECT_EQ(fallback->porosity, u"0"_s);
    // No facility comes back for the tag that means none, for 105 (index 5, one past the last
    // line) or for 50, which lies below the first line's tag.
    EXPECT_FALSE(lidFacilityForTag(catalog, LidNoneTag));
    EXPECT_FALSE(lidFacilityForTag(catalog, 105));
    EXPECT_FALSE(lidFacilityForTag(catalog, 50));

    EXPECT_EQ(lidTagForName(catalog, u"渗井"_s), 103);
    // The word occurs only in a comment line, and comment lines are not searched for names.
    EXPECT_EQ(lidTagForName(catalog, u"注释"_s), -1);
}

TEST(LidCatalog, LoadsAsReadAndSavesEditorRowsStrictly)
{
    QTemporaryDir dir;
    const QString path = lidCatalogPath(dir.path());
    QStringList catalog = {u"stale"_s};
    EXPECT_FALSE(loadLidCatalog(path, catalog));
    EXPECT_TRUE(catalog.isEmpty());   // emptied even when the file is missing

    const QStringList lines = {u"// 设施"_s, QString(), u"雨水罐|100|80|80~90"_s};
    ASSERT_TRUE(writeBytes(path, encodeLines(lines, "UTF-8", true)));
    ASSERT_TRUE(loadLidCatalog(path, catalog));
    // Lines are kept unfiltered because tags count them all.
    EXPECT_EQ(catalog, lines);   // comment and blank kept

    // One row has cells with a bar and with quotes, which need quoting in the file; the other has
    // a single cell and must still fill four fields.
    const QList<QStringList> rows = {{u"a|b"_s, u"1"_s, u"2"_s, u"x \"y\""_s}, {u"c"_s}};
    const QStringList saved = lidCatalogLines(rows);
    EXPECT_EQ(saved, (QStringList{u"\"a|b\"|1|2|\"x \"\"y\"\"\""_s, u"c|||"_s}));
    // The short row comes back padded to four cells, so the editor gets full rows even when fewer
    // cells were saved.
    EXPECT_EQ(lidEditorRows(saved), (QList<QStringList>{rows[0], {u"c"_s, QString(), QString(), QString()}}));
}

// The runoff editor's view of a configuration and the lines it saves.
TEST(RunoffEditorRows, LoadInAttributeOrderAndSaveWithTheFileRules)
{
    const QStringList lines = {
        u"汇水面种类=下沉式绿地|硬屋面|\"a|b\""_s,
        u"雨量径流系数默认值=0.15|0.9"_s,                 // shorter than the kinds
        u"流量径流系数参考范围=0.1~0.2|0.85~0.95|x|surplus"_s,
        u"绿地=下沉式绿地|"_s,                           // listed before the broader attribute
        u"广义下沉式绿地=下沉式绿地|"_s,
        u"建筑屋顶=硬屋面|\"a|b\"|"_s,
        u"默认汇水面种类=硬屋面|不存在的种类"_s,          // a default kind that is no kind
    };
    const QList<QStringList> rows = runoffEditorRows(lines);
    // There is one row for each kind. The fourth flow range, surplus, belongs to no kind and so
    // appears in no row.
    ASSERT_EQ(rows.size(), 3);
    // The cells are the kind, the rainfall range and default, the flow range and default, the
    // attributes and the add-by-default mark. The attributes stand in key order, 广义下沉式绿地 before
    // 绿地, although the file lists them the other way round.
    EXPECT_EQ(rows[0], (QStringList{u"下沉式绿地"_s, QString(), u"0.15"_s, u"0.1~0.2"_s, QString(),
                                    u"广义下沉式绿地|绿地"_s, QString()}));
    EXPECT_EQ(rows[1][RunoffEditorAddByDefault], u"是"_s);
    EXPECT_EQ(rows[1][RunoffEditorAttributes], u"建筑屋顶"_s);
    EXPECT_EQ(rows[2][RunoffEditorKind], u"a|b"_s);
    EXPECT_EQ(rows[2][RunoffEditorRainfallDefault], QString());
    EXPECT_EQ(rows[2][RunoffEditorFlowRange], u"x"_s);

    // Every value list is written with one item per row, so the absent rainfall ranges become
    // "||", three empty items, and the short default list gains a bar. This keeps the values
    // aligned with the kinds.
    const QStringList saved = runoffConfigLinesFromRows(rows);
    EXPECT_EQ(saved, (QStringList{
                         u"汇水面种类=下沉式绿地|硬屋面|\"a|b\""_s,
                         u"雨量径流系数参考范围=||"_s,
                         u"雨量径流系数默认值=0.15|0.9|"_s,
                         u"流量径流系数参考范围=0.1~0.2|0.85~0.95|x"_s,
                         u"流量径流系数默认值=||"_s,
                         u"广义下沉式绿地=下沉式绿地|"_s,
                         u"绿地=下沉式绿地|"_s,
                         u"透水铺装="_s,
                         u"硬化地面="_s,
                         u"绿色屋顶="_s,
                         u"建筑屋顶=硬屋面|\"a|b\"|"_s,
                         u"默认汇水面种类=硬屋面"_s,   // the unknown default kind is dropped
                     }));
    // What the first save dropped had no place in the rows, so loading the saved lines again
    // changes nothing.
    EXPECT_EQ(runoffEditorRows(saved), rows);
}

TEST(RunoffEditorRows, AttributeAndDefaultCellsMustMatchExactly)
{
    // Typed cells: names are matched exactly after splitting at "|", "是" only as the whole cell.
    const QList<QStringList> rows = {
        {u"甲"_s, {}, {}, {}, {}, u"绿地| 透水铺装|未知|绿色屋顶"_s, u" 是"_s},
        {u"乙"_s, {}, {}, {}, {}, u"绿地绿色屋顶"_s, u"是"_s},
    };
    // The rows are checked by way of the lines they would be saved as. The cell of 甲 splits into
    // four names, of which 绿地 and 绿色屋顶 are known attributes; the cell of 乙 contains both names but
    // has no bar between them, so it matches neither.
    const RunoffConfig config = parseRunoffConfig(runoffConfigLinesFromRows(rows));
    EXPECT_EQ(config.attributes[1], QStringList{u"甲"_s});   // 绿地
    EXPECT_TRUE(config.attributes[2].isEmpty());             // " 透水铺装" is not 透水铺装
    EXPECT_EQ(config.attributes[4], QStringList{u"甲"_s});   // 绿色屋顶
    // The mark of 甲 has a blank before 是 and therefore does not count.
    EXPECT_EQ(config.defaultKinds, QStringList{u"乙"_s});
}

TEST(RunoffConfigName, TypedNamesBecomeTxtFilesInsideTheFolder)
{
    struct Case {
        QString typed;
        bool usable;
        QString name;
    };
    // Only the last extension goes, whatever it is: a.b.TXT becomes a.b, and a final dot is
    // dropped as well. A name is refused when nothing is left (".csv", blanks) or when it holds a
    // path separator, a bar or a question mark, so a typed name cannot lead out of the
    // configuration folder.
    const Case cases[] = {
        {u"我的配置"_s, true, u"我的配置"_s},
        {u"我的配置.csv"_s, true, u"我的配置"_s},
        {u"a.b.TXT"_s, true, u"a.b"_s},
        {u"结尾点."_s, true, u"结尾点"_s},
        {u"  "_s, false, {}},
        {u".csv"_s, false, {}},
        {u".."_s, false, {}},
        {u"../上一级"_s, false, {}},
        {u"子\\文件夹"_s, false, {}},
        {u"a|b"_s, false, {}},
        {u"问号?"_s, false, {}},
    };
    QTemporaryDir dir;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        EXPECT_EQ(isUsableRunoffConfigName(c.typed), c.usable);
        // The name and path functions are only called for names that passed the check; a refused
        // name has no expected result.
        if (!c.usable)
            continue;
        EXPECT_EQ(runoffConfigNameFromTyped(c.typed), c.name);
        // Only paths are compared and no file is written. The typed form has to lead to the same
        // file as the plain name, with .txt in place of the typed extension.
        EXPECT_EQ(runoffConfigPathFromTyped(dir.path(), c.typed), runoffConfigPath(dir.path(), c.name));
    }
}

TEST(CatalogFile, KeepsTheEncodingItWasReadWith)
{
    struct Case {
        const char *encoding;   // of the existing file; nullptr: no file yet
        bool bom;
        QString text;           // the line written
        const char *expected;
        bool expectedBom;
    };
    // An existing file decides the encoding, and a new one gets GBK without a byte-order mark. The
    // last two cases leave GBK because the text does not fit, and their UTF-8 gets a mark so that
    // the reader can tell it from GBK.
    const Case cases[] = {
        {nullptr, false, u"汇水面种类=绿地"_s, "GBK", false},
        {"GBK", false, u"汇水面种类=绿地"_s, "GBK", false},
        {"UTF-8", true, u"汇水面种类=绿地"_s, "UTF-8", true},
        {"UTF-16LE", true, u"汇水面种类=绿地"_s, "UTF-16LE", true},
        {"UTF-16BE", true, u"汇水面种类=绿地"_s, "UTF-16BE", true},
        // GBK has no room for these: written as UTF-8 rather than as question marks.
        {nullptr, false, u"汇水面种类=\U0001F33F草"_s, "UTF-8", true},
        {"GBK", false, u"汇水面种类=한국"_s, "UTF-8", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString() + " over " + (c.encoding ? c.encoding : "nothing"));
        // Each case gets its own folder, so a file from the case before cannot pass on its
        // encoding, and the cases without a file really start without one.
        QTemporaryDir dir;
        const QString path = dir.filePath(u"配置.txt"_s);
        if (c.encoding) {
            ASSERT_TRUE(writeBytes(path, encodeLines({u"旧=1"_s, u"第二行"_s}, c.encoding, c.bom)));
        }
        QString error;
        ASSERT_TRUE(writeCatalogFile(path, {c.text, u"第二行"_s}, &error)) << error.toStdString();
        // Comparing whole files also covers the mark, the CR LF after the last line and the
        // removal of the old content.
        EXPECT_EQ(readBytes(path), encodeLines({c.text, u"第二行"_s}, c.expected, c.expectedBom));
    }
}

TEST(CatalogFile, AFailedWriteSaysWhy)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"是文件夹.txt"_s);
    // A folder in the file's place makes the write fail without changing any permissions.
    ASSERT_TRUE(QDir(dir.path()).mkdir(u"是文件夹.txt"_s));
    QString error;
    EXPECT_FALSE(writeCatalogFile(path, {u"a=b"_s}, &error));
    EXPECT_TRUE(error.contains(QDir::toNativeSeparators(path))) << error.toStdString();
    // The failed write must not have removed or replaced what stood at the path.
    EXPECT_TRUE(QFileInfo(path).isDir());
}

TEST(CatalogCells, NonNumbersInNumericColumnsAreFoundFirstByRow)
{
    const QStringList headers = {u"名称"_s, u"φ默认值"_s, u"范围"_s, u"ψ默认值"_s};
    struct Case {
        QList<QStringList> rows;
        int row;      // -1: nothing found
        int column;
    };
    // Only columns 1 and 3 are checked. A missing cell counts as blank, as in the second row of
    // the first case, and blanks around a number and an exponent are accepted. In the third case
    // "O.3" starts with a letter; it is reported before the "x" further along the same row.
    // Decimal commas, thousands separators and nan are no numbers here.
    const Case cases[] = {
        {{{u"a"_s, u"0.3"_s, u"0.1~x"_s, u" 1e-2 "_s}, {u"b"_s, u""_s, u"y"_s}}, -1, -1},   // blanks, ranges allowed
        {{{u"a"_s, u"0.3"_s, u"r"_s, u"0,4"_s}}, 0, 3},
        {{{u"a"_s, u"0.3"_s}, {u"b"_s, u"O.3"_s, u"r"_s, u"x"_s}}, 1, 1},
        {{{u"a"_s, u"nan"_s}}, 0, 1},
        {{{u"a"_s, u"1,000"_s}}, 0, 1},
    };
    for (const Case &c : cases) {
        const std::optional<CatalogCellProblem> problem = findNonNumericCell(c.rows, {1, 3}, headers, u"汇水面"_s);
        ASSERT_EQ(problem.has_value(), c.row >= 0);
        if (!problem)
            continue;
        EXPECT_EQ(problem->row, c.row);
        EXPECT_EQ(problem->column, c.column);
        // The message names the row by its first cell and the column by its header, so the third
        // case starts with 汇水面[b]的“φ默认值”.
        EXPECT_TRUE(problem->message.startsWith(u"汇水面["_s + c.rows[c.row][0] + u"]的“"_s + headers[c.column] + u"”"_s))
            << problem->message.toStdString();
    }
}
