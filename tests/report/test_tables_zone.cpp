// The tables of one record (zone or site): surfaces, LID facilities, results and pollution
// removal, on calculated one- and three-zone projects.
#include "tables_fixture.h"

#include "report/content_common.h"

#include "core/result_captions.h"

using namespace drellow;
using namespace drellow::tablestest;
using namespace Qt::StringLiterals;

namespace {

using Cells = std::set<std::pair<int, int>>;

// Column 1 of rows 2..R holds 1..R-1.
void expectRunningNumbers(const DocTable &t)
{
    // Row 1 is the header, so row 2 must hold "1". EXPECT_EQ does not stop the loop, and every
    // wrong row is reported with its number.
    for (int r = 2; r <= t.rowCount(); ++r)
        EXPECT_EQ(t.text(r, 1), QString::number(r - 1)) << "row " << r;
}

} // namespace

TEST(SurfaceTable, ZoneRowsWithAreaAndThreeSummaryRows)
{
    // The project cannot be const: building the surface table removes zero-area rows from the
    // record it is given.
    ProjectModel p = calculatedProject(3);
    // A reference, so that the check of runoffRows at the end sees the record the builder changed
    // and not a copy.
    ZoneRecord &zone = p.zones.record(1);
    const DocTable t = buildSurfaceTable(zone);

    // The four are the header and three summary rows: the two combined coefficients and the area.
    ASSERT_EQ(t.rowCount(), 6);   // two surfaces with area + 4
    ASSERT_EQ(t.columnCount(), 5);
    EXPECT_EQ(columnWidths(t), (std::vector<double>{35, 202, 61, 61, 61}));
    EXPECT_EQ(rowTexts(t, 1), (QStringList{u"序号"_s, u"汇水面种类"_s, u"雨量径流系数φ"_s, u"流量径流系数ψ"_s, u"面积(m²)"_s}));
    EXPECT_EQ(rowTexts(t, 2), (QStringList{u"1"_s, u"屋面"_s, u"0.9"_s, u"0.85"_s, u"600"_s}));
    EXPECT_EQ(rowTexts(t, 3), (QStringList{u"2"_s, u"绿地"_s, u"0.15"_s, u"0.15"_s, u"400"_s}));
    EXPECT_EQ(rowTexts(t, 4), (QStringList{u"3"_s, u"雨量综合径流系数φ"_s, u"0.6"_s, u"-"_s, u"-"_s}));
    // Weighted by area like φ, but with the flow coefficients: (600×0.85 + 400×0.15) / 1000 =
    // 0.57. The cells that do not apply hold a dash and are not left empty.
    EXPECT_EQ(rowTexts(t, 5), (QStringList{u"4"_s, u"流量综合径流系数ψ"_s, u"-"_s, u"0.57"_s, u"-"_s}));
    EXPECT_EQ(rowTexts(t, 6), (QStringList{u"5"_s, u"项目占地面积(m²)"_s, u"-"_s, u"-"_s, u"1000"_s}));
    EXPECT_TRUE(mergedBlocks(t).empty());
    EXPECT_TRUE(headerShadedOnly(t));
    // Column 2, the surface's name, is the one column not centred; the header row follows the same
    // pattern.
    EXPECT_EQ(centredAcross(t), cellsOfRange(1, 6, {1, 3, 4, 5}));

    // The zero-area surface has left the zone's data.
    EXPECT_EQ(zone.runoffRows, (QList<QStringList>{runoff(u"屋面"_s, u"0.9"_s, u"0.85"_s, u"600"_s),
                                                     runoff(u"绿地"_s, u"0.15"_s, u"0.15"_s, u"400"_s)}));
}

TEST(SurfaceTable, SiteRecordAndRecordWithoutArea)
{
    ProjectModel p = calculatedProject(3);
    // The site merges the zones' rows; its only zero-area row (zone 1's 硬化路面 0.8/0.75, zone 3's
    // 0 m² roof adds to zone 1's roof) goes.
    const DocTable site = buildSurfaceTable(p.zones.site());
    // Four surfaces with area and the same four fixed rows.
    ASSERT_EQ(site.rowCount(), 8);
    EXPECT_EQ(rowTexts(site, 2), (QStringList{u"1"_s, u"屋面"_s, u"0.9"_s, u"0.85"_s, u"600"_s}));
    // This row has ψ 0.7. The zero-area row of the same name has 0.75, so the two stayed separate
    // when the zones were merged, and dropping one does not touch the other.
    EXPECT_EQ(rowTexts(site, 4), (QStringList{u"3"_s, u"硬化路面"_s, u"0.8"_s, u"0.7"_s, u"300"_s}));
    EXPECT_EQ(rowTexts(site, 5), (QStringList{u"4"_s, u"透水铺装"_s, u"0.3"_s, u"0.3"_s, u"200"_s}));
    // Over all zones this is (510 + 60 + 210 + 60) / 1500 = 0.56.
    EXPECT_EQ(rowTexts(site, 7), (QStringList{u"6"_s, u"流量综合径流系数ψ"_s, u"-"_s, u"0.56"_s, u"-"_s}));
    EXPECT_EQ(rowTexts(site, 8), (QStringList{u"7"_s, u"项目占地面积(m²)"_s, u"-"_s, u"-"_s, u"1500"_s}));

    // Zone 3 has only a 0 m² surface: header and the three summary rows numbered 1 to 3.
    ZoneRecord &empty = p.zones.record(3);
    const DocTable t = buildSurfaceTable(empty);
    ASSERT_EQ(t.rowCount(), 4);
    // The summary rows take their numbers from the rows actually written, so they start at 1 when
    // no surface is listed.
    expectRunningNumbers(t);
    EXPECT_EQ(rowTexts(t, 2), (QStringList{u"1"_s, u"雨量综合径流系数φ"_s, u"0"_s, u"-"_s, u"-"_s}));
    EXPECT_EQ(rowTexts(t, 4), (QStringList{u"3"_s, u"项目占地面积(m²)"_s, u"-"_s, u"-"_s, u"0"_s}));
    EXPECT_TRUE(empty.runoffRows.isEmpty());
}

TEST(SurfaceTable, BadAreaEndsTheTable)
{
    ZoneRecord record;
    // The area is the fourth text. The record has no results, but the area alone has to end the
    // table.
    record.runoffRows = {runoff(u"绿地"_s, u"0.15"_s, u"0.15"_s, u"x"_s)};
    EXPECT_THROW(buildSurfaceTable(record), ReportConversionError);
}

TEST(LidScaleTable, FacilitiesWithDepthAndTheirTotal)
{
    const ProjectModel p = calculatedProject(3);
    const DocTable t = buildLidScaleTable(p.zones.record(1));
    // Two facilities, the header and the total.
    ASSERT_EQ(t.rowCount(), 4);
    ASSERT_EQ(t.columnCount(), 7);
    EXPECT_EQ(columnWidths(t), (std::vector<double>{35, 125, 55, 50, 55, 50, 50}));
    EXPECT_EQ(rowTexts(t, 1), (QStringList{u"序号"_s, u"LID设施"_s, u"面积(m²)"_s, u"深度(m)"_s, u"孔隙率%"_s,
                                           u"安全系数%"_s, u"调蓄容积(m³)"_s}));
    // Porosity 100 leaves its cell empty.
    EXPECT_EQ(rowTexts(t, 2), (QStringList{u"1"_s, u"雨水花园"_s, u"20"_s, u"0.3"_s, QString(), u"100"_s, u"6"_s}));
    // The volume is area × depth × porosity × safety factor: 10 × 1 × 100% × 90% = 9. The porosity
    // still counts when its cell is left empty.
    EXPECT_EQ(rowTexts(t, 3), (QStringList{u"2"_s, u"蓄水池"_s, u"10"_s, u"1"_s, QString(), u"90"_s, u"9"_s}));
    // The total carries a running number like a facility. Its volume is 6 + 9 = 15.
    EXPECT_EQ(rowTexts(t, 4), (QStringList{u"3"_s, u"调蓄容积合计(m³)"_s, QString(), QString(), QString(), QString(), u"15"_s}));
    EXPECT_EQ(mergedBlocks(t), (std::set<Block>{{4, 2, 4, 6}}));
    EXPECT_TRUE(headerShadedOnly(t));
    // Only the running numbers below the header are centred, not the header itself, unlike in the
    // surface table.
    EXPECT_EQ(centredAcross(t), (Cells{{2, 1}, {3, 1}, {4, 1}}));

    // Zone 3: the facility without depth is not listed; porosity 50 is shown.
    const DocTable z3 = buildLidScaleTable(p.zones.record(3));
    ASSERT_EQ(z3.rowCount(), 3);
    // Here the porosity matters: 100 × 0.2 × 50% × 100% = 10.
    EXPECT_EQ(rowTexts(z3, 2), (QStringList{u"1"_s, u"下沉式绿地"_s, u"100"_s, u"0.2"_s, u"50"_s, u"100"_s, u"10"_s}));
    EXPECT_EQ(rowTexts(z3, 3), (QStringList{u"2"_s, u"调蓄容积合计(m³)"_s, QString(), QString(), QString(), QString(), u"10"_s}));

    // Zone 2 has no facility: header and the total numbered 1.
    const DocTable z2 = buildLidScaleTable(p.zones.record(2));
    ASSERT_EQ(z2.rowCount(), 2);
    EXPECT_EQ(rowTexts(z2, 2), (QStringList{u"1"_s, u"调蓄容积合计(m³)"_s, QString(), QString(), QString(), QString(), u"0"_s}));
    // The merge moves up with the total, which is now row 2.
    EXPECT_EQ(mergedBlocks(z2), (std::set<Block>{{2, 2, 2, 6}}));
}

TEST(ResultTable, OneRowPerResultsGridCaption)
{
    const ProjectModel p = calculatedProject(3);
    const DocTable t = buildResultTable(p.zones.record(1));
    // One header and eighteen captions.
    ASSERT_EQ(t.rowCount(), 19);
    ASSERT_EQ(t.columnCount(), 4);
    EXPECT_EQ(columnWidths(t), (std::vector<double>{35, 205, 90, 90}));
    EXPECT_EQ(rowTexts(t, 1), (QStringList{u"序号"_s, u"指标"_s, u"值"_s, u"备注"_s}));
    const QStringList names = {
        u"目标年径流总量控制率(%)"_s, u"目标设计降雨量(mm)"_s, u"下沉式绿地率(%)"_s, u"透水铺装率(%)"_s,
        u"绿色屋顶率(%)"_s, u"占地面积(m2)"_s, u"雨量综合径流系数φ"_s, u"流量综合径流系数ψ"_s,
        u"控制容积(m3)"_s, u"单位面积控制容积(m3/m2)"_s, u"实际控制容积(m3)"_s,
        u"实际单位面积控制容积(m3/m2)"_s, u"实际设计降雨量(mm)"_s, u"实际年径流总量控制率(%)"_s,
        u"达到目标还需调蓄容积(m3)"_s, u"LID设施对SS综合去除率(%)"_s, u"年径流污染去除率(%)"_s,
        u"单位硬化面积调蓄容积(m3/m2)"_s};
    // The loop below takes names and values by position, so the captions' order is fixed here
    // first. Caption i, counted from 0, stands in row i + 2.
    EXPECT_EQ(resultGridCaptions(), names);
    // The results' names keep their ASCII units; the table writes them as the books do.
    EXPECT_EQ(t.text(7, 2), u"占地面积(m²)"_s);
    EXPECT_EQ(t.text(11, 2), u"单位面积控制容积(m³/m²)"_s);
    // Zone 1: 600 m² roof and 400 m² green, 15 m³ storage, 25 mm below the table (79.88 %).
    const QStringList values = {u"85%"_s, u"33.5"_s, u"0%"_s, u"0%"_s, u"0%"_s, u"1000"_s, u"0.6"_s,
                                u"0.57"_s, u"20.1"_s, u"0.0201"_s, u"15"_s, u"0.015"_s, u"25"_s,
                                u"79.88%"_s, u"5.1"_s, u"70%"_s, u"55.92%"_s, u"0"_s};
    // Several values can be followed by hand: 20.1 / 1000 = 0.0201 and 15 / 1000 = 0.015 per m²,
    // 20.1 - 15 = 5.1 still to store, and 79.88% × 70% = 55.92% pollution removal. The 25 mm is
    // the rainfall whose volume is 15: 10 × 25 × 0.6 × 1000 ÷ 10000. The remark column is empty
    // for this zone.
    for (int r = 2; r <= 19; ++r)
        EXPECT_EQ(rowTexts(t, r), (QStringList{QString::number(r - 1), content::withUnitSigns(names[r - 2]),
                                               values[r - 2], QString()}))
            << "row " << r;
    EXPECT_TRUE(mergedBlocks(t).empty());
    EXPECT_TRUE(headerShadedOnly(t));
    EXPECT_EQ(centredAcross(t), cellsOfRange(1, 19, {1, 3}));

    // Zone 3 stores more than it needs: the remark says so.
    const DocTable z3 = buildResultTable(p.zones.record(3));
    // This value is required minus actual, 0 - 10, so its sign is the reverse of the zone control
    // table's last column, where the same zone shows 10.
    EXPECT_EQ(z3.text(16, 3), u"-10"_s);
    EXPECT_EQ(z3.text(16, 4), u"超过目标"_s);
}

TEST(ResultTable, MissingBlankAndPaddedValues)
{
    struct Case {
        QString stored;   // value of "达到目标还需调蓄容积(m3)"; null: entry absent
        QString shown;
        QString remark;
    };
    // The remark depends on the number being below 0, so 0 itself gets none. Blanks alone are
    // shown like a missing entry.
    const Case cases[] = {
        {QString(), u"-"_s, QString()},
        {u"   "_s, u"-"_s, QString()},
        {u" -3.5 "_s, u" -3.5 "_s, u"超过目标"_s},   // written untrimmed, still read as a number
        {u"0"_s, u"0"_s, QString()},
        {u"abc"_s, u"abc"_s, QString()},              // no number counts as 0
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.stored.toStdString());
        ZoneRecord record;
        // Null and blank are different cases: for null the record gets no entry at all, and
        // isEmpty() would not express that as clearly.
        if (!c.stored.isNull())
            record.results = resultsOf({u"达到目标还需调蓄容积(m3)="_s + c.stored});
        const DocTable t = buildResultTable(record);
        // The table keeps its full length whatever the results hold, which lets row 16 be read
        // even from an empty record.
        ASSERT_EQ(t.rowCount(), 19);
        EXPECT_EQ(t.text(16, 3), c.shown);
        EXPECT_EQ(t.text(16, 4), c.remark);
        // The first caption is never given a value in these cases and shows the dash each time.
        EXPECT_EQ(t.text(2, 3), u"-"_s);
    }
}

TEST(PollutionTable, SharesOfTheCatchmentAndTheTwoRates)
{
    const ProjectModel p = calculatedProject(3);
    const DocTable t = buildPollutionTable(p.zones.record(1));
    // Header, two facilities and the two rates.
    ASSERT_EQ(t.rowCount(), 5);
    ASSERT_EQ(t.columnCount(), 5);
    EXPECT_EQ(columnWidths(t), (std::vector<double>{35, 120, 80, 80, 105}));
    EXPECT_EQ(rowTexts(t, 1), (QStringList{u"序号"_s, u"LID设施"_s, u"汇水面积(m²)"_s, u"汇水面积比例(%)"_s,
                                           u"径流污染去除率(%)"_s}));
    // The share is taken of the listed facilities' catchments, 500 / (500 + 500) = 50%, and not of
    // the zone's area.
    EXPECT_EQ(rowTexts(t, 2), (QStringList{u"1"_s, u"雨水花园"_s, u"500"_s, u"50"_s, u"60%"_s}));
    EXPECT_EQ(rowTexts(t, 3), (QStringList{u"2"_s, u"蓄水池"_s, u"500"_s, u"50"_s, u"80%"_s}));
    // The removal rates weighted by catchment: (500×60 + 500×80) / 1000 = 70.
    EXPECT_EQ(rowTexts(t, 4), (QStringList{u"3"_s, u"LID设施对SS综合去除率"_s, QString(), QString(), u"70%"_s}));
    EXPECT_EQ(rowTexts(t, 5), (QStringList{u"4"_s, u"年径流污染去除率"_s, QString(), QString(), u"55.92%"_s}));
    // Both rate labels span columns 2 to 4, the columns that have no figure in these rows.
    EXPECT_EQ(mergedBlocks(t), (std::set<Block>{{4, 2, 4, 4}, {5, 2, 5, 4}}));
    EXPECT_TRUE(headerShadedOnly(t));
    EXPECT_EQ(centredAcross(t), cellsOfRange(2, 5, {1}));

    // The site: all facilities with catchment and removal; shares of 1200 m².
    const DocTable site = buildPollutionTable(p.zones.site());
    ASSERT_EQ(site.rowCount(), 6);
    // 500 / 1200 = 41.67. Shares are rounded one by one, so the three listed add up to 100.01.
    EXPECT_EQ(rowTexts(site, 2), (QStringList{u"1"_s, u"雨水花园"_s, u"500"_s, u"41.67"_s, u"60%"_s}));
    EXPECT_EQ(rowTexts(site, 3), (QStringList{u"2"_s, u"蓄水池"_s, u"500"_s, u"41.67"_s, u"80%"_s}));
    EXPECT_EQ(rowTexts(site, 4), (QStringList{u"3"_s, u"透水铺装"_s, u"200"_s, u"16.67"_s, u"50%"_s}));
    // Weighted over all three: (500×60 + 500×80 + 200×50) / 1200 = 66.67.
    EXPECT_EQ(site.text(5, 5), u"66.67%"_s);
    // Zone 1 brings 55.92 × 1000 / 1500 = 37.28, and the other zones add nothing. Multiplying the
    // site's own two rates would not be the same calculation.
    EXPECT_EQ(site.text(6, 5), u"37.28%"_s);   // the zones' weighted combination

    // Zone 3: the facility without catchment is left out, the one without depth is listed.
    const DocTable z3 = buildPollutionTable(p.zones.record(3));
    // The LID tables choose by different fields: depth for the scale table, safety factor for the
    // summary, catchment and removal here. One facility can therefore be in one table and absent
    // from another.
    ASSERT_EQ(z3.rowCount(), 4);
    EXPECT_EQ(rowTexts(z3, 2), (QStringList{u"1"_s, u"透水铺装"_s, u"200"_s, u"100"_s, u"50%"_s}));
    EXPECT_EQ(rowTexts(z3, 3), (QStringList{u"2"_s, u"LID设施对SS综合去除率"_s, QString(), QString(), u"50%"_s}));
    EXPECT_EQ(rowTexts(z3, 4), (QStringList{u"3"_s, u"年径流污染去除率"_s, QString(), QString(), u"0%"_s}));

    // Zone 2 has no facility.
    const DocTable z2 = buildPollutionTable(p.zones.record(2));
    ASSERT_EQ(z2.rowCount(), 3);
    expectRunningNumbers(z2);
    // With no facilities the two rate rows follow the header directly, and keep their merges.
    EXPECT_EQ(mergedBlocks(z2), (std::set<Block>{{2, 2, 2, 4}, {3, 2, 3, 4}}));
}

TEST(PollutionTable, FormatsSharesAndRatesAndRejectsBadNumbers)
{
    ZoneRecord record;
    // The catchments are chosen to add up to 1 + 2 - 3 = 0, so a plain division for the shares
    // would have a zero divisor.
    record.lidRows = {lid(u"甲"_s, u"1"_s, u"1"_s, u"1"_s, u"100"_s, u"33.333"_s, u"100"_s),
                           lid(u"乙"_s, u"2"_s, u"1"_s, u"1"_s, u"100"_s, u"60.0"_s, u"100"_s),
                           lid(u"丙"_s, u"-3"_s, u"1"_s, u"1"_s, u"100"_s, u"10"_s, u"100"_s)};
    // S = 0: every share shows 0.
    const DocTable t = buildPollutionTable(record);
    ASSERT_EQ(t.rowCount(), 6);
    // The removal rate is rounded to two decimals, and in the next row "60.0" loses its trailing
    // zero.
    EXPECT_EQ(rowTexts(t, 2), (QStringList{u"1"_s, u"甲"_s, u"1"_s, u"0"_s, u"33.33%"_s}));
    EXPECT_EQ(rowTexts(t, 3), (QStringList{u"2"_s, u"乙"_s, u"2"_s, u"0"_s, u"60%"_s}));
    // A negative catchment is still listed.
    EXPECT_EQ(rowTexts(t, 4), (QStringList{u"3"_s, u"丙"_s, u"-3"_s, u"0"_s, u"10%"_s}));
    // Missing rates give empty cells.
    EXPECT_EQ(t.text(5, 5), QString());

    // The table was built from the same record just before, so the error can come only from this
    // facility, whose catchment is no number.
    record.lidRows.append(lid(u"丁"_s, u"几"_s, u"1"_s, u"1"_s, u"100"_s, u"10"_s, u"100"_s));
    EXPECT_THROW(buildPollutionTable(record), ReportConversionError);
}

TEST(ZoneTables, OneZoneProjectSiteEqualsTheZone)
{
    ProjectModel p = calculatedProject(1);
    const DocTable zone = buildResultTable(p.zones.record(1));
    const DocTable site = buildResultTable(p.zones.site());
    // Row 1 is included, so headers are compared as well as all eighteen results.
    for (int r = 1; r <= 19; ++r)
        EXPECT_EQ(rowTexts(site, r), rowTexts(zone, r)) << "row " << r;
    const DocTable surfaces = buildSurfaceTable(p.zones.site());
    ASSERT_EQ(surfaces.rowCount(), 6);
    // Row 6 is the last summary row, the area: two surfaces and the same three summary rows as for
    // the zone.
    EXPECT_EQ(surfaces.text(6, 5), u"1000"_s);
}
