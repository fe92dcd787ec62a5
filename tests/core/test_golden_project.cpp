// A three-zone project checked text by text: every result of the three zones and of the site,
// the merged site rows and the site's pollution text. The expected values come from an
// independent reference (tests/fixtures/core/three_zones_reference.py) and hand checks.
#include "calc_test_support.h"

using namespace drellow;
using namespace drellow::testing;
using namespace Qt::StringLiterals;

namespace {

// One entry of a result list. Name and value are both compared as plain text, so 44.6% and 44.60%
// count as different.
struct Expected {
    QString name;
    QString value;
};

// Builds the input afresh for each test, so a run in one can't change what the other starts from.
// The zones take different paths to their rate: zone 1 falls below the first table entry, zone 2
// lies between two entries, and zone 3 has no facilities and takes its rate from φ.
ProjectModel threeZoneProject()
{
    ProjectModel p = makeProject(3);
    // Each entry is rate=rainfall, with both rising. The order matters, because the interpolation
    // works on neighbouring entries and a rainfall below the first entry is extrapolated from the
    // first two.
    p.controlRateTable = {u"70=20.1"_s, u"75=24.3"_s, u"80=29.2"_s, u"85=35.5"_s, u"90=44.8"_s};
    // The target pair repeats the table's entry 80=29.2. The rate text comes back in the results
    // as written, with its percent sign, while the 95 below is shown as 0.95.
    p.targetRateText = u"80%"_s;
    p.targetRainText = u"29.2"_s;
    p.safeRateText = u"95"_s;
    // Zone numbers start at 1. The reference puts the rows straight into the project's own record.
    ZoneRecord &z1 = p.zones.record(1);
    // The texts of a row are kind, φ, ψ and area. Zone 1 has φ = (0.15×1200 + 0.15×300 + 0.9×2500
    // + 0.9×1500) ÷ 5500 = 0.695.
    z1.runoffRows = {
        runoffRow(u"绿地"_s, u"0.15"_s, u"0.2"_s, u"1200"_s),
        runoffRow(u"下沉式绿地"_s, u"0.15"_s, u"0.2"_s, u"300"_s),
        runoffRow(u"硬化路面"_s, u"0.9"_s, u"0.85"_s, u"2500"_s),
        runoffRow(u"屋面"_s, u"0.9"_s, u"0.85"_s, u"1500"_s),
    };
    // After the kind come catchment area, facility area, depth and three percentages: the share of
    // the volume that counts, the SS removal and the safety factor. The 雨水花园 row holds 100×0.3×40%
    // = 12 m3, or 11.4 m3 after its 95%.
    z1.lidRows = {
        lidRow(u"下沉式绿地"_s, u"1800"_s, u"300"_s, u"0.2"_s, u"100"_s, u"70"_s, u"100"_s),
        lidRow(u"雨水花园"_s, u"800"_s, u"100"_s, u"0.3"_s, u"40"_s, u"80"_s, u"95"_s),
    };
    ZoneRecord &z2 = p.zones.record(2);
    z2.runoffRows = {
        runoffRow(u"绿地"_s, u"0.15"_s, u"0.2"_s, u"800"_s),
        runoffRow(u"透水铺装"_s, u"0.3"_s, u"0.4"_s, u"600"_s),
        runoffRow(u"硬化路面"_s, u"0.85"_s, u"0.85"_s, u"1000"_s),
        runoffRow(u"绿色屋顶"_s, u"0.4"_s, u"0.4"_s, u"400"_s),
        runoffRow(u"屋面"_s, u"0.9"_s, u"0.85"_s, u"700"_s),
    };
    // The 150 m2 of 下沉式绿地 here have no runoff row in this zone, so the zone's expected area for
    // that kind is 0: the green, paving and roof shares are taken from runoffRows, not from
    // lidRows.
    z2.lidRows = {
        lidRow(u"下沉式绿地"_s, u"1000"_s, u"150"_s, u"0.2"_s, u"100"_s, u"70"_s, u"100"_s),
        lidRow(u"透水铺装"_s, u"600"_s, u"600"_s, u"0.3"_s, u"30"_s, u"85"_s, u"95"_s),
    };
    // Without lidRows the stored volume is 0, which leads to the estimate from φ instead of the
    // rate table.
    ZoneRecord &z3 = p.zones.record(3);
    z3.runoffRows = {
        runoffRow(u"绿地"_s, u"0.15"_s, u"0.2"_s, u"500"_s),
        runoffRow(u"硬化路面"_s, u"0.9"_s, u"0.85"_s, u"1500"_s),
    };
    return p;
}

// The order is part of the expectation. The values follow from the merged rows, except the removal
// rate: 74.05% × 71.34% would give 52.83%, but 44.6% is the combination of the zones' own rates.
// Rounded φ goes into the volume, 321.2 × 0.654 = 210.06.
const Expected site[] = {
    {u"目标年径流总量控制率(%)"_s, u"80%"_s},
    {u"目标设计降雨量(mm)"_s, u"29.2"_s},
    {u"下沉式绿地率(%)"_s, u"10.71%"_s},
    {u"下沉式绿地面积(m2)"_s, u"300"_s},
    {u"绿地总面积(m2)"_s, u"2800"_s},
    {u"透水铺装率(%)"_s, u"10.71%"_s},
    {u"透水铺装面积(m2)"_s, u"600"_s},
    {u"硬化地面总面积(m2)"_s, u"5600"_s},
    {u"绿色屋顶率(%)"_s, u"15.38%"_s},
    {u"绿色屋顶面积(m2)"_s, u"400"_s},
    {u"建筑屋顶总面积(m2)"_s, u"2600"_s},
    {u"占地面积(m2)"_s, u"11000"_s},
    {u"径流量(m3)"_s, u"321.2"_s},
    {u"雨量综合径流系数φ"_s, u"0.654"_s},
    {u"流量综合径流系数ψ"_s, u"0.644"_s},
    {u"控制容积(m3)"_s, u"210.06"_s},
    {u"单位面积控制容积(m3/m2)"_s, u"0.0191"_s},
    {u"实际控制容积没乘安全系数(m3)"_s, u"156"_s},
    {u"实际控制容积(m3)"_s, u"152.7"_s},
    {u"LID设施容积安全系数(%)"_s, u"0.95"_s},
    {u"实际单位面积控制容积(m3/m2)"_s, u"0.01388"_s},
    {u"实际设计降雨量(mm)"_s, u"21.23"_s},
    {u"实际年径流总量控制率(%)"_s, u"71.34%"_s},
    {u"实际年径流总量控制率计算过程"_s, u"用线性插值法进行估算，\r\n实际年径流总量控制率=[(21.226-20.1)×(75%-70%)÷(24.3-20.1)]+70%\r\n=71.34%"_s},
    {u"达到目标还需调蓄容积(m3)"_s, u"60.38"_s},
    {u"LID设施对SS综合去除率(%)"_s, u"74.05%"_s},
    {u"年径流污染去除率(%)"_s, u"44.6%"_s},
    {u"LID汇水分区总面积(m2)"_s, u"4200"_s},
    {u"单位硬化面积调蓄容积(m3/m2)"_s, u"0.03"_s},
};
const Expected zone1[] = {
    {u"目标年径流总量控制率(%)"_s, u"80%"_s},
    {u"目标设计降雨量(mm)"_s, u"29.2"_s},
    {u"下沉式绿地率(%)"_s, u"20%"_s},
    {u"下沉式绿地面积(m2)"_s, u"300"_s},
    {u"绿地总面积(m2)"_s, u"1500"_s},
    {u"透水铺装率(%)"_s, u"0%"_s},
    {u"透水铺装面积(m2)"_s, u"0"_s},
    {u"硬化地面总面积(m2)"_s, u"2500"_s},
    {u"绿色屋顶率(%)"_s, u"0%"_s},
    {u"绿色屋顶面积(m2)"_s, u"0"_s},
    {u"建筑屋顶总面积(m2)"_s, u"1500"_s},
    {u"占地面积(m2)"_s, u"5500"_s},
    {u"径流量(m3)"_s, u"160.6"_s},
    {u"雨量综合径流系数φ"_s, u"0.695"_s},
    {u"流量综合径流系数ψ"_s, u"0.673"_s},
    {u"控制容积(m3)"_s, u"111.62"_s},
    {u"单位面积控制容积(m3/m2)"_s, u"0.02029"_s},
    {u"实际控制容积没乘安全系数(m3)"_s, u"72"_s},
    {u"实际控制容积(m3)"_s, u"71.4"_s},
    {u"LID设施容积安全系数(%)"_s, u"0.95"_s},
    {u"实际单位面积控制容积(m3/m2)"_s, u"0.01298"_s},
    {u"实际设计降雨量(mm)"_s, u"18.68"_s},
    {u"实际年径流总量控制率(%)"_s, u"68.31%"_s},
    {u"实际年径流总量控制率计算过程"_s, u"用线性插值法进行估算，\r\n实际年径流总量控制率=70%-[(75%- 70% )×(20.1-18.6789)÷(24.3-20.1)]\r\n=68.31%"_s},
    {u"达到目标还需调蓄容积(m3)"_s, u"42.34"_s},
    {u"LID设施对SS综合去除率(%)"_s, u"73.08%"_s},
    {u"年径流污染去除率(%)"_s, u"49.92%"_s},
    {u"LID汇水分区总面积(m2)"_s, u"2600"_s},
    {u"单位硬化面积调蓄容积(m3/m2)"_s, u"0.03"_s},
};
// This zone stores more than its target asks for, and the volume still needed is shown as a
// negative number instead of 0: (56.62 - 81.3) ÷ 0.95 = -25.98. Permeable paving counts as hard
// ground too, so its share is 600 ÷ (600 + 1000) = 37.5%.
const Expected zone2[] = {
    {u"目标年径流总量控制率(%)"_s, u"80%"_s},
    {u"目标设计降雨量(mm)"_s, u"29.2"_s},
    {u"下沉式绿地率(%)"_s, u"0%"_s},
    {u"下沉式绿地面积(m2)"_s, u"0"_s},
    {u"绿地总面积(m2)"_s, u"800"_s},
    {u"透水铺装率(%)"_s, u"37.5%"_s},
    {u"透水铺装面积(m2)"_s, u"600"_s},
    {u"硬化地面总面积(m2)"_s, u"1600"_s},
    {u"绿色屋顶率(%)"_s, u"36.36%"_s},
    {u"绿色屋顶面积(m2)"_s, u"400"_s},
    {u"建筑屋顶总面积(m2)"_s, u"1100"_s},
    {u"占地面积(m2)"_s, u"3500"_s},
    {u"径流量(m3)"_s, u"102.2"_s},
    {u"雨量综合径流系数φ"_s, u"0.554"_s},
    {u"流量综合径流系数ψ"_s, u"0.573"_s},
    {u"控制容积(m3)"_s, u"56.62"_s},
    {u"单位面积控制容积(m3/m2)"_s, u"0.01618"_s},
    {u"实际控制容积没乘安全系数(m3)"_s, u"84"_s},
    {u"实际控制容积(m3)"_s, u"81.3"_s},
    {u"LID设施容积安全系数(%)"_s, u"0.95"_s},
    {u"实际单位面积控制容积(m3/m2)"_s, u"0.02323"_s},
    {u"实际设计降雨量(mm)"_s, u"41.93"_s},
    {u"实际年径流总量控制率(%)"_s, u"88.46%"_s},
    {u"实际年径流总量控制率计算过程"_s, u"用线性插值法进行估算，\r\n实际年径流总量控制率=[(41.9288-35.5)×(90%-85%)÷(44.8-35.5)]+85%\r\n=88.46%"_s},
    {u"达到目标还需调蓄容积(m3)"_s, u"-25.98"_s},
    {u"LID设施对SS综合去除率(%)"_s, u"75.63%"_s},
    {u"年径流污染去除率(%)"_s, u"66.9%"_s},
    {u"LID汇水分区总面积(m2)"_s, u"1600"_s},
    {u"单位硬化面积调蓄容积(m3/m2)"_s, u"0.05"_s},
};
// One entry fewer than the other lists: LID汇水分区总面积 is left out when the zone has no facilities.
// The text shows φ as 0.713, but the rate comes from the unrounded 0.7125, hence 28.75% and not
// 28.7%.
const Expected zone3[] = {
    {u"目标年径流总量控制率(%)"_s, u"80%"_s},
    {u"目标设计降雨量(mm)"_s, u"29.2"_s},
    {u"下沉式绿地率(%)"_s, u"0%"_s},
    {u"下沉式绿地面积(m2)"_s, u"0"_s},
    {u"绿地总面积(m2)"_s, u"500"_s},
    {u"透水铺装率(%)"_s, u"0%"_s},
    {u"透水铺装面积(m2)"_s, u"0"_s},
    {u"硬化地面总面积(m2)"_s, u"1500"_s},
    {u"绿色屋顶率(%)"_s, u"0%"_s},
    {u"绿色屋顶面积(m2)"_s, u"0"_s},
    {u"建筑屋顶总面积(m2)"_s, u"0"_s},
    {u"占地面积(m2)"_s, u"2000"_s},
    {u"径流量(m3)"_s, u"58.4"_s},
    {u"雨量综合径流系数φ"_s, u"0.713"_s},
    {u"流量综合径流系数ψ"_s, u"0.688"_s},
    {u"控制容积(m3)"_s, u"41.64"_s},
    {u"单位面积控制容积(m3/m2)"_s, u"0.02082"_s},
    {u"实际控制容积没乘安全系数(m3)"_s, u"0"_s},
    {u"实际控制容积(m3)"_s, u"0"_s},
    {u"LID设施容积安全系数(%)"_s, u"0.95"_s},
    {u"实际单位面积控制容积(m3/m2)"_s, u"0"_s},
    {u"实际设计降雨量(mm)"_s, u"0"_s},
    {u"实际年径流总量控制率(%)"_s, u"28.75%"_s},
    {u"实际年径流总量控制率计算过程"_s, u"当实际控制容积为0时，按雨量综合径流系数φ估算，\r\n实际年径流总量控制率=(1-0.713)×100%=28.75%"_s},
    {u"达到目标还需调蓄容积(m3)"_s, u"43.83"_s},
    {u"LID设施对SS综合去除率(%)"_s, u"0%"_s},
    {u"年径流污染去除率(%)"_s, u"0%"_s},
    {u"单位硬化面积调蓄容积(m3/m2)"_s, u"0"_s},
};
// Built from the zones' shown, rounded values. Zone 3 adds nothing above the line, yet its 2000 ×
// 0.713 below the line lowers the site's rate.
const QString expectedSitePollutionText = u"整个地块年径流污染去除率\r\n=(5500.00×73.08%×68.31%×0.695+3500.00×75.63%×88.46%×0.554+2000.00×0.00%×28.75%×0.713)÷(5500.00×0.695+3500.00×0.554+2000.00×0.713)×100%=44.6%"_s;

void expectResults(const ZoneRecord &record, const Expected *expected, size_t count)
{
    // Guards the indexing below, and also reports surplus entries, which the loop would not
    // notice. A failed assertion leaves this helper, not the test that called it.
    ASSERT_EQ(size_t(record.results.size()), count);
    for (size_t i = 0; i < count; ++i) {
        SCOPED_TRACE(expected[i].name.toStdString());
        EXPECT_EQ(linesOf(record.results)[qsizetype(i)], expected[i].name + u'=' + expected[i].value);
    }
}

} // namespace

TEST(GoldenProject, EveryResultOfThreeZonesAndTheSite)
{
    ProjectModel p = threeZoneProject();
    // The expected lists hold for a completed run; after a stopped one the comparisons below would
    // say nothing useful.
    ASSERT_FALSE(runCalculation(p).stopped);
    {
        SCOPED_TRACE("site");
        expectResults(p.zones.site(), site, std::size(site));
    }
    // Each list travels with its length, since a pointer alone loses it and zone 3's list is
    // shorter.
    const std::pair<const Expected *, size_t> zones[] = {
        {zone1, std::size(zone1)}, {zone2, std::size(zone2)}, {zone3, std::size(zone3)}};
    for (qsizetype z = 1; z <= 3; ++z) {
        SCOPED_TRACE(z);
        expectResults(p.zones.record(z), zones[z - 1].first, zones[z - 1].second);
    }
    // Called again after the run, for its text. It reads the zones' results and not the site's old
    // rate, so repeating it gives the same 44.6%.
    EXPECT_EQ(combineSitePollutionRemoval(p.zones), expectedSitePollutionText);
}

TEST(GoldenProject, MergedSiteRowsAndStorageCells)
{
    ProjectModel p = threeZoneProject();
    ASSERT_FALSE(runCalculation(p).stopped);
    // Zone 2's 硬化路面 with φ 0.85 goes before zone 1's 0.9 row; new kinds go to the end.
    EXPECT_EQ(p.zones.site().runoffRows,
              rowsOf({u"绿地|0.15|0.2|2500|"_s, u"下沉式绿地|0.15|0.2|300|"_s, u"硬化路面|0.85|0.85|1000|"_s,
                           u"硬化路面|0.9|0.85|4000|"_s, u"屋面|0.9|0.85|2200|"_s, u"透水铺装|0.3|0.4|600|"_s,
                           u"绿色屋顶|0.4|0.4|400|"_s}));
    // Rows of one kind with equal parameters add up: 下沉式绿地 gets 1800 + 1000 catchment, 300 + 150
    // area and 60 + 30 volume. The last cell is the volume that the run fills in.
    EXPECT_EQ(p.zones.site().lidRows,
              rowsOf({u"下沉式绿地|2800|450|0.2|100|70|100|90|"_s, u"雨水花园|800|100|0.3|40|80|95|11.4|"_s,
                           u"透水铺装|600|600|0.3|30|85|95|51.3|"_s}));
    // Merging works on the site's rows and leaves the zone's own areas as they were; the run adds
    // just the volume cell.
    EXPECT_EQ(p.zones.record(1).lidRows,
              rowsOf({u"下沉式绿地|1800|300|0.2|100|70|100|60|"_s, u"雨水花园|800|100|0.3|40|80|95|11.4|"_s}));

    // A second run over its own output gives the same texts: nothing accumulates.
    const ResultList first = p.zones.site().results;
    ASSERT_FALSE(runCalculation(p).stopped);
    EXPECT_EQ(p.zones.site().results, first);
}
