// The site summary tables: rows per zone and total, grouped rows with merges, widths, shading
// and centring, on calculated one- and three-zone projects.
#include "tables_fixture.h"

using namespace drellow;
using namespace drellow::tablestest;
using namespace Qt::StringLiterals;

namespace {

using Cells = std::set<std::pair<int, int>>;

// Builds the expected value for tables that centre every cell. Rows and columns count from 1 and
// both ends are included, so a 6×6 table gives 36 pairs, and comparing that set with
// centredAcross() fails on a single cell left uncentred.
Cells allCells(const DocTable &t)
{
    Cells cells;
    for (int r = 1; r <= t.rowCount(); ++r)
        for (int c = 1; c <= t.columnCount(); ++c)
            cells.insert({r, c});
    return cells;
}

} // namespace

TEST(CompositeCoefficientTable, GroupsSurfacesWithAreaByZone)
{
    // The coefficients follow from the areas: zone 1 has (600×0.9 + 400×0.15) / 1000 = 0.6, zone 2
    // has (300×0.8 + 200×0.3) / 500 = 0.6, and the site 900 / 1500 = 0.6.
    const ProjectModel p = calculatedProject(3);
    const DocTable t = buildCompositeCoefficientTable(p.zones);

    // Zone 1 keeps two surfaces (its 0 m² row is left out), zone 2 two, zone 3 none.
    ASSERT_EQ(t.rowCount(), 6);
    ASSERT_EQ(t.columnCount(), 6);
    EXPECT_EQ(columnWidths(t), (std::vector<double>{75, 150, 35, 55, 50, 55}));
    EXPECT_EQ(rowTexts(t, 1), (QStringList{u"分区名称"_s, u"汇水面种类"_s, u"编号"_s, u"面积(m²)"_s,
                                           u"雨量径流系数φ"_s, u"综合雨量径流系数φ"_s}));
    EXPECT_EQ(rowTexts(t, 2), (QStringList{u"A区"_s, u"屋面"_s, u"1"_s, u"600"_s, u"0.9"_s, u"0.6"_s}));
    EXPECT_EQ(rowTexts(t, 3), (QStringList{QString(), u"绿地"_s, u"2"_s, u"400"_s, u"0.15"_s, QString()}));
    // Running numbers continue across zones.
    EXPECT_EQ(rowTexts(t, 4), (QStringList{u"第2汇水分区"_s, u"硬化路面"_s, u"3"_s, u"300"_s, u"0.8"_s, u"0.6"_s}));
    EXPECT_EQ(rowTexts(t, 5), (QStringList{QString(), u"透水铺装"_s, u"4"_s, u"200"_s, u"0.3"_s, QString()}));
    EXPECT_EQ(rowTexts(t, 6), (QStringList{u"合计"_s, QString(), QString(), u"1500"_s, QString(), u"0.6"_s}));

    // A block is first row, first column, last row, last column. Each two-surface zone merges its
    // name and its coefficient down its rows, which is why those texts stand in the upper row
    // alone; the total's label spans columns 1 and 2.
    EXPECT_EQ(mergedBlocks(t), (std::set<Block>{{2, 1, 3, 1}, {2, 6, 3, 6}, {4, 1, 5, 1}, {4, 6, 5, 6}, {6, 1, 6, 2}}));
    EXPECT_TRUE(headerShadedOnly(t));
    // Cells hidden under a vertical merge, such as (3, 1) and (5, 1), are not in the set, and
    // neither is the total row's empty number cell (6, 3).
    EXPECT_EQ(centredAcross(t), (Cells{{1, 1}, {1, 3}, {2, 1}, {2, 3}, {3, 3}, {4, 1}, {4, 3}, {5, 3}, {6, 1}}));
}

TEST(CompositeCoefficientTable, OneSurfaceRowGetsNoMergeAndNoZonesGiveHeaderAndTotal)
{
    // Not const, because a row is changed after the calculation. The stored results stay as they
    // were.
    ProjectModel p = calculatedProject(1);
    // Only the roof keeps an area: one row, no merge, name and coefficient on it.
    p.zones.record(1).runoffRows[1] = runoff(u"绿地"_s, u"0.15"_s, u"0.15"_s, u"0"_s);
    const DocTable one = buildCompositeCoefficientTable(p.zones);
    ASSERT_EQ(one.rowCount(), 3);
    // The roof alone would give 0.9. The 0.6 shows that the coefficient comes from the zone's
    // stored results and is not worked out again from the rows listed.
    EXPECT_EQ(rowTexts(one, 2), (QStringList{u"A区"_s, u"屋面"_s, u"1"_s, u"600"_s, u"0.9"_s, u"0.6"_s}));
    EXPECT_EQ(mergedBlocks(one), (std::set<Block>{{3, 1, 3, 2}}));

    ZoneList none;
    // With no zones to calculate from, the results are written by hand. The total row takes its
    // area and its coefficient from these two entries.
    none.site().results = resultsOf({u"占地面积(m2)=0"_s, u"雨量综合径流系数φ=0"_s});
    const DocTable empty = buildCompositeCoefficientTable(none);
    ASSERT_EQ(empty.rowCount(), 2);
    EXPECT_EQ(rowTexts(empty, 2), (QStringList{u"合计"_s, QString(), QString(), u"0"_s, QString(), u"0"_s}));
}

TEST(DesignVolumeTable, SymbolRowZoneRowsAndTotal)
{
    const ProjectModel p = calculatedProject(3);
    const DocTable t = buildDesignVolumeTable(p.zones);
    // The three extra rows are the header, the symbol row and the total.
    ASSERT_EQ(t.rowCount(), 6);   // n + 3
    EXPECT_EQ(columnWidths(t), (std::vector<double>{75, 65, 65, 65, 60, 90}));
    EXPECT_EQ(rowTexts(t, 1), (QStringList{u"分区名称"_s, u"总面积(m²)"_s, u"径流系数"_s,
                                           u"目标年径流总量控制率(%)"_s, u"目标设计降雨量(mm)"_s, u"调蓄容积(m³)"_s}));
    EXPECT_EQ(rowTexts(t, 2), (QStringList{QString(), u"a"_s, u"c"_s, u"d"_s, u"e"_s, u"V=10×e×c×a÷10000"_s}));
    // The symbol row's formula can be checked here: 10 × 33.5 × 0.6 × 1000 ÷ 10000 = 20.1. The
    // control rate d is shown but takes no part in it.
    EXPECT_EQ(rowTexts(t, 3), (QStringList{u"A区"_s, u"1000"_s, u"0.6"_s, u"85%"_s, u"33.5"_s, u"20.1"_s}));
    EXPECT_EQ(rowTexts(t, 4), (QStringList{u"第2汇水分区"_s, u"500"_s, u"0.6"_s, u"85%"_s, u"33.5"_s, u"10.05"_s}));
    // A zone without area keeps its row here, unlike in the composite table, and still shows the
    // target rate and rainfall.
    EXPECT_EQ(rowTexts(t, 5), (QStringList{u"第3汇水分区"_s, u"0"_s, u"0"_s, u"85%"_s, u"33.5"_s, u"0"_s}));
    EXPECT_EQ(rowTexts(t, 6), (QStringList{u"合计"_s, u"1500"_s, u"0.6"_s, u"85%"_s, u"33.5"_s, u"30.15"_s}));
    EXPECT_TRUE(mergedBlocks(t).empty());
    EXPECT_TRUE(headerShadedOnly(t));
    // Every cell is expected, including the empty one at the start of the symbol row.
    EXPECT_EQ(centredAcross(t), allCells(t));
}

TEST(ZoneStorageTable, ZoneRowsAndTotal)
{
    const ProjectModel p = calculatedProject(3);
    const DocTable t = buildZoneStorageTable(p.zones);
    ASSERT_EQ(t.rowCount(), 5);   // n + 2
    EXPECT_EQ(columnWidths(t), (std::vector<double>{75, 115, 115, 115}));
    EXPECT_EQ(rowTexts(t, 1), (QStringList{u"分区名称"_s, u"汇水面积(m²)"_s, u"设计调蓄容积(m³)"_s, u"实际调蓄容积(m³)"_s}));
    EXPECT_EQ(rowTexts(t, 2), (QStringList{u"A区"_s, u"1000"_s, u"20.1"_s, u"15"_s}));
    EXPECT_EQ(rowTexts(t, 3), (QStringList{u"第2汇水分区"_s, u"500"_s, u"10.05"_s, u"0"_s}));
    // Area and stored volume are independent: this zone needs nothing and still brings 10 m³ to
    // the site's 15 + 0 + 10 = 25.
    EXPECT_EQ(rowTexts(t, 4), (QStringList{u"第3汇水分区"_s, u"0"_s, u"0"_s, u"10"_s}));
    EXPECT_EQ(rowTexts(t, 5), (QStringList{u"合计"_s, u"1500"_s, u"30.15"_s, u"25"_s}));
    EXPECT_TRUE(mergedBlocks(t).empty());
    EXPECT_TRUE(headerShadedOnly(t));
    EXPECT_EQ(centredAcross(t), allCells(t));

    // With one zone the total row is still written, although it repeats the zone's figures.
    const ProjectModel single = calculatedProject(1);
    const DocTable s = buildZoneStorageTable(single.zones);
    ASSERT_EQ(s.rowCount(), 3);
    EXPECT_EQ(rowTexts(s, 2), (QStringList{u"A区"_s, u"1000"_s, u"20.1"_s, u"15"_s}));
    EXPECT_EQ(rowTexts(s, 3), (QStringList{u"合计"_s, u"1000"_s, u"20.1"_s, u"15"_s}));
}

TEST(LidSummaryTable, FacilitiesWithSafetyFactorGroupedByZone)
{
    const ProjectModel p = calculatedProject(3);
    const DocTable t = buildLidSummaryTable(p.zones);
    // Zone 1 two facilities, zone 2 none, zone 3 one (its facility with safety factor 0 is left out).
    ASSERT_EQ(t.rowCount(), 5);
    EXPECT_EQ(columnWidths(t), (std::vector<double>{75, 95, 60, 95, 95}));
    EXPECT_EQ(rowTexts(t, 1), (QStringList{u"分区名称"_s, u"设施类型"_s, u"编号"_s, u"面积(m²)"_s, u"调蓄容积(m³)"_s}));
    EXPECT_EQ(rowTexts(t, 2), (QStringList{u"A区"_s, u"雨水花园"_s, u"1"_s, u"20"_s, u"6"_s}));
    EXPECT_EQ(rowTexts(t, 3), (QStringList{QString(), u"蓄水池"_s, u"2"_s, u"10"_s, u"9"_s}));
    // The number goes on from 2 to 3 although zone 2 lies between and has no row at all.
    EXPECT_EQ(rowTexts(t, 4), (QStringList{u"第3汇水分区"_s, u"下沉式绿地"_s, u"3"_s, u"100"_s, u"10"_s}));
    EXPECT_EQ(rowTexts(t, 5), (QStringList{u"合计"_s, QString(), QString(), QString(), u"25"_s}));
    // Zone 3 has a single facility and so no merge. The total's label runs across columns 1 to 4,
    // up to the volume.
    EXPECT_EQ(mergedBlocks(t), (std::set<Block>{{2, 1, 3, 1}, {5, 1, 5, 4}}));
    EXPECT_TRUE(headerShadedOnly(t));
    EXPECT_EQ(centredAcross(t), (Cells{{1, 1}, {1, 3}, {2, 1}, {2, 3}, {3, 3}, {4, 1}, {4, 3}, {5, 1}}));
}

TEST(ZoneControlTable, DifferenceOfRoundedVolumes)
{
    const ProjectModel p = calculatedProject(3);
    const DocTable t = buildZoneControlTable(p.zones);
    ASSERT_EQ(t.rowCount(), 5);
    EXPECT_EQ(columnWidths(t), (std::vector<double>{75, 85, 65, 65, 65, 65}));
    EXPECT_EQ(rowTexts(t, 1), (QStringList{u"分区名称"_s, u"汇水面积(m²)"_s, u"综合径流系数φ"_s, u"需控制容积(m³)"_s,
                                           u"海绵城市设施调蓄容积(m³)"_s, u"调蓄容积-需控制容积(m³)"_s}));
    // The last column is actual minus required, 15 - 20.1 = -5.1, so a negative figure means
    // storage is short.
    EXPECT_EQ(rowTexts(t, 2), (QStringList{u"A区"_s, u"1000"_s, u"0.6"_s, u"20.1"_s, u"15"_s, u"-5.1"_s}));
    EXPECT_EQ(rowTexts(t, 3), (QStringList{u"第2汇水分区"_s, u"500"_s, u"0.6"_s, u"10.05"_s, u"0"_s, u"-10.05"_s}));
    EXPECT_EQ(rowTexts(t, 4), (QStringList{u"第3汇水分区"_s, u"0"_s, u"0"_s, u"0"_s, u"10"_s, u"10"_s}));
    EXPECT_EQ(rowTexts(t, 5), (QStringList{u"合计"_s, u"1500"_s, u"0.6"_s, u"30.15"_s, u"25"_s, u"-5.15"_s}));
    EXPECT_TRUE(mergedBlocks(t).empty());
    EXPECT_TRUE(headerShadedOnly(t));
    EXPECT_EQ(centredAcross(t), allCells(t));
}

TEST(ZoneControlTable, DifferenceRoundsEachVolumeFirst)
{
    // Both volumes are given as the texts stored in the results, so reading them as numbers is
    // tested along with the rounding.
    struct Case {
        QString actual, required, shown;
    };
    const Case cases[] = {
        {u"100"_s, u"112.5"_s, u"-12.5"_s},
        {u"7.125"_s, u"7.125"_s, u"0"_s},
        {u"10.006"_s, u"10.004"_s, u"0.01"_s},   // 10.01 - 10.00, not 0.002 rounded
        {u" 3 "_s, u"1.5"_s, u"1.5"_s},       // blanks around a number are fine
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.actual.toStdString() + " / " + c.required.toStdString());
        // A list without zones puts the total straight under the header, so the difference is at
        // row 2, column 6. Area and coefficient have no entry here and the table is still built;
        // the two volumes are what must be numbers.
        ZoneList zones;
        zones.site().results = resultsOf({u"控制容积(m3)="_s + c.required, u"实际控制容积(m3)="_s + c.actual});
        EXPECT_EQ(buildZoneControlTable(zones).text(2, 6), c.shown);
    }
}

TEST(SiteTables, NumbersThatAreNoNumbersEndTheTable)
{
    ProjectModel p = calculatedProject(1);
    // The fourth text is the area. It is written in words here, and must raise the error instead
    // of counting as 0, which would quietly drop the surface.
    p.zones.record(1).runoffRows[0] = runoff(u"屋面"_s, u"0.9"_s, u"0.85"_s, u"六百"_s);
    EXPECT_THROW(buildCompositeCoefficientTable(p.zones), ReportConversionError);
    // The last text is the safety factor. Left empty it is an error, whereas a factor of 0 just
    // leaves the facility out.
    p.zones.record(1).lidRows[0] = lid(u"雨水花园"_s, u"500"_s, u"20"_s, u"0.3"_s, u"100"_s, u"60"_s, QString());
    EXPECT_THROW(buildLidSummaryTable(p.zones), ReportConversionError);

    // A missing volume reads as an empty text, which is no number either.
    ZoneList zones;
    zones.site().results = resultsOf({u"控制容积(m3)=1"_s});
    // Written out instead of EXPECT_THROW because the exception's contents are checked too.
    try {
        buildZoneControlTable(zones);
        FAIL() << "no error";
    } catch (const ReportConversionError &e) {
        // There is no offending text to quote in this case, so the message has to be there by
        // itself.
        EXPECT_TRUE(e.offendingText().isEmpty());
        EXPECT_FALSE(e.message().isEmpty());
    }
}

TEST(SiteTables, WithoutZonesOnlyHeadersAndTotal)
{
    ZoneList zones;
    // The two volumes are needed even though they are 0: without them the zone control table would
    // throw.
    zones.site().results = resultsOf({u"占地面积(m2)=0"_s, u"雨量综合径流系数φ=0"_s, u"控制容积(m3)=0"_s,
                                u"实际控制容积(m3)=0"_s});
    struct Case {
        const char *name;
        DocTable table;
        int rows;
        int totalRow;
    };
    // All five tables are built while this array is filled, before the loop starts, so an
    // exception from a builder ends the test without naming its case.
    const Case cases[] = {
        {"composite", buildCompositeCoefficientTable(zones), 2, 2},
        {"design volume", buildDesignVolumeTable(zones), 3, 3},
        {"zone storage", buildZoneStorageTable(zones), 2, 2},
        {"LID summary", buildLidSummaryTable(zones), 2, 2},
        {"zone control", buildZoneControlTable(zones), 2, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.table.rowCount(), c.rows);
        // The label is looked up in the last row, which is row 3 for the design volume table
        // because of its symbol row.
        EXPECT_EQ(c.table.text(c.totalRow, 1), u"合计"_s);
    }
}
