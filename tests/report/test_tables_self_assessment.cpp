// The self-assessment form: head, one 20-row block per zone, the overall assessment and its
// three irregular conclusion rows, the one that holds ticked; what only the designer knows is
// marked for filling in.
#include "tables_fixture.h"

using namespace drellow;
using namespace drellow::tablestest;
using namespace Qt::StringLiterals;

namespace {

using Cells = std::set<std::pair<int, int>>;

// The merged blocks one zone block starting at row r must have.
std::set<Block> zoneBlockMerges(int r)
{
    // A block is top row, left column, bottom row, right column. The offsets run from the title
    // row r to r + 19, so a row added to the zone block moves the offsets behind it here, in
    // expectZoneBlock and in both centring lists, and the step of 20 with them.
    return {{r, 1, r, 5},           {r + 1, 1, r + 12, 1},  {r + 1, 2, r + 2, 2},   {r + 1, 4, r + 1, 5},
            {r + 3, 2, r + 3, 3},   {r + 4, 2, r + 6, 2},   {r + 7, 2, r + 8, 2},   {r + 9, 2, r + 10, 2},
            {r + 11, 2, r + 11, 3}, {r + 12, 2, r + 12, 3}, {r + 13, 1, r + 16, 1}, {r + 13, 2, r + 15, 2},
            {r + 17, 1, r + 19, 1}};
}

std::set<Block> expectedMerges(int n)
{
    // The head fills rows 1 to 5. Its first three rows merge columns 1 to 4, which puts their
    // values in column 5.
    std::set<Block> blocks = {{1, 1, 1, 4}, {2, 1, 2, 4}, {3, 1, 3, 4}, {4, 1, 5, 1}, {4, 3, 4, 4}, {5, 3, 5, 4}};
    // Zone k starts at 6 + 20 × (k − 1) = 20k − 14: row 6 for zone 1, row 46 for zone 3.
    for (int k = 1; k <= n; ++k)
        blocks.merge(zoneBlockMerges(20 * k - 14));
    // The assessment follows the last zone block: row 26 for one zone, 66 for three, and 6, right
    // below the head, for none. Its 12 rows end the table at 20n + 17.
    const int f = 20 * n + 6;
    blocks.insert({f, 1, f + 11, 2});
    blocks.insert({f + 9, 3, f + 11, 3});
    blocks.insert({f + 9, 4, f + 9, 5});
    blocks.insert({f + 10, 4, f + 10, 5});
    blocks.insert({f + 11, 4, f + 11, 5});
    return blocks;
}

const QString FillIn = u"待填"_s;

// Text and highlight flag are checked together, since a mark that is written but not flagged would
// pass a comparison of texts. The parameter after is what follows the mark in the cell, such as a
// percent sign.
void expectFillIn(const DocTable &t, int row, int column, const QString &after = QString())
{
    EXPECT_EQ(t.text(row, column), FillIn + after) << row << "," << column;
    EXPECT_TRUE(t.cell(row, column).fillIn) << row << "," << column;
}

// r is the title row of the block. The site area, values[0], is expected twice, as the area of the
// catchment and as its project land.
void expectZoneBlock(const DocTable &t, int r, const QString &name, const QStringList &values)
{
    // values: 占地面积, 建筑屋顶总面积, 绿色屋顶面积, 硬化地面总面积, 透水铺装面积, φ, 控制容积, 实际控制容积,
    // 绿地总面积, the storage of the sunken green spaces and of the rain gardens
    SCOPED_TRACE("zone block at row " + std::to_string(r));
    // Stands both for cells covered by a merge, whose text sits in the block's top left cell, and
    // for the remarks column, which stays blank.
    const QString none;
    EXPECT_EQ(t.text(r, 1), name);
    EXPECT_EQ(rowTexts(t, r + 1), (QStringList{u"下垫面解析"_s, u"汇水区"_s, u"汇水区名称"_s, name, none}));
    EXPECT_EQ(rowTexts(t, r + 2), (QStringList{none, none, u"汇水区面积（m²）"_s, values[0], none}));
    EXPECT_EQ(rowTexts(t, r + 3), (QStringList{none, u"汇水区项目用地面积（m²）"_s, none, values[0], none}));
    EXPECT_EQ(rowTexts(t, r + 4), (QStringList{none, u"屋顶"_s, u"总面积（m²）"_s, values[1], none}));
    EXPECT_EQ(rowTexts(t, r + 5), (QStringList{none, none, u"屋顶绿化面积（m²）"_s, values[2], none}));
    EXPECT_EQ(rowTexts(t, r + 6), (QStringList{none, none, u"其他软化屋顶面积（m²）"_s, FillIn, none}));
    EXPECT_EQ(rowTexts(t, r + 7), (QStringList{none, u"绿化"_s, u"总面积（m²）"_s, values[8], none}));
    EXPECT_EQ(rowTexts(t, r + 8), (QStringList{none, none, u"水体面积（m²）"_s, FillIn, none}));
    EXPECT_EQ(rowTexts(t, r + 9), (QStringList{none, u"铺装面积"_s, u"总面积（m²）"_s, values[3], none}));
    EXPECT_EQ(rowTexts(t, r + 10), (QStringList{none, none, u"渗透铺装面积（m²）"_s, values[4], none}));
    EXPECT_EQ(rowTexts(t, r + 11), (QStringList{none, u"综合雨量径流系数"_s, none, values[5], none}));
    EXPECT_EQ(rowTexts(t, r + 12), (QStringList{none, u"需要控制容积（m³）"_s, none, values[6], none}));
    // The total need not equal the two volumes listed below it. Zone 1 has 15 in total but 0 and 6
    // in those rows; the other 9 belong to a facility without a row of its own.
    EXPECT_EQ(rowTexts(t, r + 13), (QStringList{u"专门设施核算"_s, u"具有控制容积的设施"_s, u"总容积（m³）"_s, values[7], none}));
    EXPECT_EQ(rowTexts(t, r + 14), (QStringList{none, none, u"下凹式绿地容积（m³）"_s, values[9], none}));
    EXPECT_EQ(rowTexts(t, r + 15), (QStringList{none, none, u"雨水花园容积（m³）"_s, values[10], none}));
    EXPECT_EQ(rowTexts(t, r + 16), (QStringList{none, u"排水设施"_s, u"污水管网收集率（%）"_s, FillIn + u"%"_s, none}));
    EXPECT_EQ(rowTexts(t, r + 17), (QStringList{u"竖向用地控制"_s, u"地下建筑"_s, u"户外出入口挡水设施高度（m）"_s, FillIn, none}));
    EXPECT_EQ(rowTexts(t, r + 18), (QStringList{none, u"内部场平"_s, u"高出相邻城市道路高度（m）"_s, FillIn, none}));
    EXPECT_EQ(rowTexts(t, r + 19), (QStringList{none, u"地面建筑"_s, u"室内外正负零高差（m）"_s, FillIn, none}));
    // Every mark for the designer is highlighted; no figure is.
    for (int row = r; row < r + 20; ++row)
        EXPECT_EQ(t.cell(row, 4).fillIn, t.text(row, 4).startsWith(FillIn)) << row;
}

void expectHead(const DocTable &t, const QString &zoneCount)
{
    EXPECT_EQ(rowTexts(t, 1), (QStringList{u"年径流总量控制率目标（%）"_s, QString(), QString(), QString(), u"85%"_s}));
    EXPECT_EQ(rowTexts(t, 2), (QStringList{u"年径流总量控制率目标对应设计降雨量（mm）"_s, QString(), QString(), QString(), u"33.5"_s}));
    EXPECT_EQ(rowTexts(t, 3), (QStringList{u"指标"_s, QString(), QString(), QString(), u"备注"_s}));
    EXPECT_EQ(rowTexts(t, 4), (QStringList{u"排水分区划分"_s, u"排水分区个数"_s, zoneCount, QString(), QString()}));
    // The number of outlets is left to the designer, unlike the zone count in the row above.
    EXPECT_EQ(rowTexts(t, 5), (QStringList{QString(), u"排水口个数"_s, FillIn, QString(), QString()}));
    EXPECT_TRUE(t.cell(5, 3).fillIn);
}

// met: the project meets its targets; missing: the storage its short zones still need.
void expectAssessment(const DocTable &t, int f, const QStringList &siteValues, bool met, const QString &missing)
{
    // siteValues: 实际年径流总量控制率, 年径流污染去除率, 绿色屋顶率, 透水铺装率
    SCOPED_TRACE("assessment at row " + std::to_string(f));
    const QString none;
    EXPECT_EQ(rowTexts(t, f), (QStringList{u"综合自评"_s, none, u"控制目标评价"_s, u"目标值"_s, u"完成值"_s}));
    EXPECT_EQ(rowTexts(t, f + 1), (QStringList{none, none, u"年径流总量控制率（%）"_s, u"85%"_s, siteValues[0]}));
    EXPECT_EQ(rowTexts(t, f + 2), (QStringList{none, none, u"污染物削减率（以TSS计）（%）"_s, FillIn + u"%"_s, siteValues[1]}));
    // The one row here whose target and achieved value are both marks without a percent sign,
    // because the unit is years. The loop below allows for it.
    EXPECT_EQ(rowTexts(t, f + 3), (QStringList{none, none, u"雨水管网设计重现期（年）"_s, FillIn, FillIn}));
    EXPECT_EQ(rowTexts(t, f + 4), (QStringList{none, none, u"引导性指标"_s, u"要求值"_s, u"完成值"_s}));
    EXPECT_EQ(rowTexts(t, f + 5), (QStringList{none, none, u"绿色屋顶率（%）"_s, FillIn + u"%"_s, siteValues[2]}));
    EXPECT_EQ(rowTexts(t, f + 6), (QStringList{none, none, u"绿地生物滞留设施比例（%）"_s, FillIn + u"%"_s, FillIn + u"%"_s}));
    EXPECT_EQ(rowTexts(t, f + 7), (QStringList{none, none, u"透水铺装率（%）"_s, FillIn + u"%"_s, siteValues[3]}));
    EXPECT_EQ(rowTexts(t, f + 8), (QStringList{none, none, u"不透水下垫面径流控制比例（%）"_s, FillIn + u"%"_s, FillIn + u"%"_s}));
    // Row f + 1 is left out because its target of 85% is a known figure, and row f + 4 because it
    // is a second heading.
    for (int row = f + 2; row <= f + 8; ++row)
        if (row != f + 4)
            expectFillIn(t, row, 4, row == f + 3 ? QString() : u"%"_s);
    // Exactly one of the first and third statements carries the tick, depending on met. The second
    // is expected without it in both cases.
    const QString tick = u"✔"_s;
    EXPECT_EQ(rowTexts(t, f + 9), (QStringList{none, none, u"结论"_s, (met ? tick : none) + u"1、本项目目标达标，引导性指标达标。"_s, none}));
    EXPECT_EQ(rowTexts(t, f + 10), (QStringList{none, none, none, u"2、本项目目标达标，部分引导性指标不达标，详见计算书和数学模型。"_s, none}));
    EXPECT_EQ(rowTexts(t, f + 11), (QStringList{none, none, none, (met ? none : tick) + u"3、本项目目标未达标，尚需调蓄容积"_s + missing + u" m³，详见计算书。"_s, none}));

    // The conclusion rows: 25 + 235 after the 150 of the merged columns 1-2, as every row's 410.
    for (int row : {f + 9, f + 10, f + 11}) {
        SCOPED_TRACE("conclusion row " + std::to_string(row));
        EXPECT_DOUBLE_EQ(t.cellWidth(row, 4), 235);
        // Column 3 is merged over the three conclusion rows, so the lower two cells are covered
        // and their width is not checked.
        if (!t.isCovered(row, 3)) {
            EXPECT_DOUBLE_EQ(t.cellWidth(row, 3), 25);
        }
    }
    EXPECT_DOUBLE_EQ(t.cellWidth(f + 9, 3), 25);
    // The row just above keeps the ordinary column widths, so the special ones must not spread
    // beyond the conclusion: 160 + 50 + 50 and 25 + 235 both make 260.
    EXPECT_DOUBLE_EQ(t.cellWidth(f + 8, 3), 160);
    EXPECT_DOUBLE_EQ(t.cellWidth(f + 8, 4), 50);
}

// Row and column of each cell centred across; a merged block is named by its top left cell. In the
// zone blocks these are the title and the three labels in column 1.
Cells expectedAcross(int n)
{
    Cells cells = {{1, 1}, {1, 5}, {2, 1}, {2, 5}, {3, 1}, {3, 5}, {4, 1}, {4, 2}, {4, 3}, {5, 2}, {5, 3}};
    for (int k = 1; k <= n; ++k) {
        const int r = 20 * k - 14;
        cells.insert({{r, 1}, {r + 1, 1}, {r + 13, 1}, {r + 17, 1}});
    }
    const int f = 20 * n + 6;
    cells.insert({{f, 1}, {f + 9, 3}});
    return cells;
}

// The cells centred up and down all begin a block merged over several rows. The block at row r +
// 13 in column 2 also spans rows but is not centred, so this list cannot be derived from the
// merges alone.
Cells expectedUpDown(int n)
{
    Cells cells = {{4, 1}};
    for (int k = 1; k <= n; ++k) {
        const int r = 20 * k - 14;
        cells.insert({{r + 1, 1}, {r + 13, 1}, {r + 17, 1}, {r + 1, 2}, {r + 4, 2}, {r + 7, 2}, {r + 9, 2}});
    }
    const int f = 20 * n + 6;
    cells.insert({{f, 1}, {f + 9, 3}});
    return cells;
}

} // namespace

TEST(SelfAssessmentTable, OneZone)
{
    const ProjectModel p = calculatedProject(1);
    const DocTable t = buildSelfAssessmentTable(p.zones);
    // Stops here when the rows do not add up to 5 + 20 + 12, since the checks below address cells
    // by fixed row numbers.
    ASSERT_EQ(t.rowCount(), 37);
    EXPECT_EQ(t.headerRows, 0);   // a form: nothing repeats on a new page
    ASSERT_EQ(t.columnCount(), 5);
    EXPECT_EQ(columnWidths(t), (std::vector<double>{75, 75, 160, 50, 50}));
    expectHead(t, u"1"_s);
    expectZoneBlock(t, 6, u"A区"_s,
                    {u"1000"_s, u"600"_s, u"0"_s, u"0"_s, u"0"_s, u"0.6"_s, u"20.1"_s, u"15"_s, u"400"_s, u"0"_s, u"6"_s});
    // 79.88 % against 85 %: the target is missed by 20.1 - 15 = 5.1 m³.
    expectAssessment(t, 26, {u"79.88%"_s, u"55.92%"_s, u"0%"_s, u"0%"_s}, false, u"5.1"_s);
    EXPECT_EQ(mergedBlocks(t), expectedMerges(1));
    EXPECT_EQ(centredAcross(t), expectedAcross(1));
    EXPECT_EQ(centredUpDown(t), expectedUpDown(1));
    // No header shading in this form.
    for (int r = 1; r <= t.rowCount(); ++r)
        for (int c = 1; c <= 5; ++c)
            EXPECT_FALSE(t.cell(r, c).shaded) << r << "," << c;
}

// Zone 1 must read as it does alone, whatever zones follow. The missing storage is summed zone by
// zone: 5.1 + 10.05 = 15.15, where balancing the whole site would give 30.15 − 25 = 5.15.
TEST(SelfAssessmentTable, ThreeZones)
{
    const ProjectModel p = calculatedProject(3);
    const DocTable t = buildSelfAssessmentTable(p.zones);
    ASSERT_EQ(t.rowCount(), 77);
    expectHead(t, u"3"_s);
    expectZoneBlock(t, 6, u"A区"_s,
                    {u"1000"_s, u"600"_s, u"0"_s, u"0"_s, u"0"_s, u"0.6"_s, u"20.1"_s, u"15"_s, u"400"_s, u"0"_s, u"6"_s});
    expectZoneBlock(t, 26, u"第2汇水分区"_s,
                    {u"500"_s, u"0"_s, u"0"_s, u"500"_s, u"200"_s, u"0.6"_s, u"10.05"_s, u"0"_s, u"0"_s, u"0"_s, u"0"_s});
    expectZoneBlock(t, 46, u"第3汇水分区"_s,
                    {u"0"_s, u"0"_s, u"0"_s, u"0"_s, u"0"_s, u"0"_s, u"0"_s, u"10"_s, u"0"_s, u"10"_s, u"0"_s});
    // Zones 1 and 2 fall short by 5.1 and 10.05 m³; zone 3's 10 m³ surplus cannot serve them.
    expectAssessment(t, 66, {u"81.55%"_s, u"37.28%"_s, u"0%"_s, u"40%"_s}, false, u"15.15"_s);
    EXPECT_EQ(mergedBlocks(t), expectedMerges(3));
    EXPECT_EQ(centredAcross(t), expectedAcross(3));
    EXPECT_EQ(centredUpDown(t), expectedUpDown(3));
}

TEST(SelfAssessmentTable, AProjectThatMeetsItsTargetsTicksTheFirstStatement)
{
    ProjectModel p = calculatedProject(1);
    // The second facility alone then holds 10 × 5 × 90 %.
    p.zones.record(1).lidRows[1][LidDepth] = u"5"_s;   // 45 m³ against the 20.1 m³ needed
    // The table is built from stored results, so the changed depth has no effect until the
    // calculation has run again.
    ASSERT_FALSE(runCalculation(p).stopped.has_value());
    const DocTable t = buildSelfAssessmentTable(p.zones);
    const QString achieved = resultValue(p.zones.site().results, u"实际年径流总量控制率(%)");
    ASSERT_GE(achieved.chopped(1).toDouble(), 85) << achieved.toStdString();
    // With one zone the assessment starts at row 26, so the first statement is in row 35 and the
    // third in row 37.
    EXPECT_TRUE(t.text(35, 4).startsWith(u"✔1、本项目目标达标"_s)) << t.text(35, 4).toStdString();
    EXPECT_FALSE(t.text(37, 4).contains(u"✔"_s)) << t.text(37, 4).toStdString();
    EXPECT_TRUE(t.text(37, 4).startsWith(u"3、本项目目标未达标，尚需调蓄容积0 m³"_s)) << t.text(37, 4).toStdString();
}

TEST(SelfAssessmentTable, AShortfallThatIsNoFigureIsNotWrittenAsZero)
{
    // A safety field of 0: storage is missing, but no shortfall figure is computed.
    ProjectModel p = calculatedProject(1);
    p.safeRateText = u"0"_s;
    // The calculation must still run to its end with this field at 0; the table is then built from
    // results that lack the figure.
    ASSERT_FALSE(runCalculation(p).stopped.has_value());
    const DocTable t = buildSelfAssessmentTable(p.zones);
    EXPECT_FALSE(t.text(35, 4).contains(u"✔"_s)) << t.text(35, 4).toStdString();
    // Compared whole: the phrase about the storage still needed has to disappear, not show 0 or an
    // empty figure beside the tick.
    EXPECT_EQ(t.text(37, 4), u"✔3、本项目目标未达标，详见计算书。"_s);
}

TEST(SelfAssessmentTable, NoZonesAndMissingIndicators)
{
    ZoneList zones;
    const DocTable none = buildSelfAssessmentTable(zones);
    // Without zones the head's 5 rows and the assessment's 12 remain.
    ASSERT_EQ(none.rowCount(), 17);
    EXPECT_EQ(none.text(4, 3), u"0"_s);
    EXPECT_EQ(none.text(6, 1), u"综合自评"_s);
    EXPECT_EQ(mergedBlocks(none), expectedMerges(0));

    // A zone whose result list lacks an indicator leaves its cell empty.
    ZoneRecord &zone = zones.record(zones.addZone());
    // The results are set by hand and nothing is calculated, so the land area is the one indicator
    // this zone has.
    zone.results = resultsOf({u"占地面积(m2)= 12 "_s});
    const DocTable t = buildSelfAssessmentTable(zones);
    ASSERT_EQ(t.rowCount(), 37);
    // Row 9 is the project land area (6 + 3) and row 10 the total roof area, which this list
    // lacks. The target rate at the top of the form stays empty in the same way.
    EXPECT_EQ(t.text(9, 4), u" 12 "_s);   // written as stored
    EXPECT_EQ(t.text(10, 4), QString());
    EXPECT_EQ(t.text(1, 5), QString());
}
