// computeZoneIndicators: the indicator texts of one record, their order and the guarded divisions.
#include "calc_test_support.h"

#include "core/numbers.h"

using namespace drellow;
using namespace drellow::testing;
using namespace Qt::StringLiterals;

namespace {

// Feeds hand-built zone records to computeZoneIndicators and compares the result texts it leaves
// in the record with values worked out by hand. Each test takes a project from makeProject,
// adjusts its target, safety or catalog texts where the case needs it, and builds a record with
// zoneWith. The call fills that record in place and returns the unrounded control rate, so the
// checks must come after it. One test pins the complete list and its order; the others look up
// chosen entries by name through expectEntries, and some add a size check.
struct Entry {
    QString name;
    QString value;
};

// Checks the listed entries wherever they stand in the results; extra entries and a wrong order go
// unnoticed, so tests that care about those also compare the size or the full list. The checks are
// non-fatal, so one run reports all the entries that differ.
void expectEntries(const ZoneRecord &record, std::initializer_list<Entry> entries)
{
    for (const Entry &e : entries) {
        SCOPED_TRACE(e.name.toStdString());
        // Presence needs its own check because result() also gives an empty text for an absent
        // entry, as the pollution test relies on; a value comparison alone could not tell a
        // missing entry from an empty one.
        EXPECT_TRUE(hasResult(record.results, e.name));
        EXPECT_EQ(result(record, e.name), e.value);
    }
}

// Only the two input tables are filled, so the results start out empty and what the checks find
// there comes from the call. Without a second argument the zone has no facilities and therefore no
// storage.
ZoneRecord zoneWith(QList<QStringList> runoff, QList<QStringList> lid = {})
{
    ZoneRecord record;
    record.runoffRows = std::move(runoff);
    record.lidRows = std::move(lid);
    return record;
}

} // namespace

TEST(computeZoneIndicators, OneRecordWithInterpolatedRateInFull)
{
    ProjectModel p = makeProject(0);
    ZoneRecord z = zoneWith({runoffRow(u"硬化路面"_s, u"0.9"_s, u"0.85"_s, u"1000"_s)},
                           {lidRow(u"雨水花园"_s, u"1000"_s, u"100"_s, u"0.3"_s, u"100"_s, u"60"_s, u"100"_s)});
    // The expected value depends on the rainfall being rounded to four decimals before
    // interpolation: (33.3333 − 25.2) × 5 ÷ 8.3 gives 4.89957831, while an unrounded 33.33333…
    // would give 4.89959839. That gap of about 0.00002 is far above the tolerance of 1e-7, so a
    // change in the rounding step fails here.
    const double P = computeZoneIndicators(z, p);
    // R = 30 ÷ 0.9 ÷ 1000 × 1000 = 33.3333 mm, between 25.2 and 33.5:
    // P = (33.3333 − 25.2) × 5 ÷ 8.3 + 80 = 84.8996…
    EXPECT_NEAR(P, 84.89957831, 1e-7);
    // All 29 entries in order. The values build on each other: V = 33.5 × 0.9 × 1000 ÷ 1000 =
    // 30.15, the shortfall is 30.15 − 30 = 0.15, and the pollution removal is 60% × 84.9% =
    // 50.94%.
    const QStringList expected{
        u"目标年径流总量控制率(%)=85%"_s,
        u"目标设计降雨量(mm)=33.5"_s,
        u"下沉式绿地率(%)=0%"_s,
        u"下沉式绿地面积(m2)=0"_s,
        u"绿地总面积(m2)=0"_s,
        u"透水铺装率(%)=0%"_s,
        u"透水铺装面积(m2)=0"_s,
        u"硬化地面总面积(m2)=1000"_s,
        u"绿色屋顶率(%)=0%"_s,
        u"绿色屋顶面积(m2)=0"_s,
        u"建筑屋顶总面积(m2)=0"_s,
        u"占地面积(m2)=1000"_s,
        u"径流量(m3)=33.5"_s,
        u"雨量综合径流系数φ=0.9"_s,
        u"流量综合径流系数ψ=0.85"_s,
        u"控制容积(m3)=30.15"_s,
        u"单位面积控制容积(m3/m2)=0.03015"_s,
        u"实际控制容积没乘安全系数(m3)=30"_s,
        u"实际控制容积(m3)=30"_s,
        u"LID设施容积安全系数(%)=1"_s,
        u"实际单位面积控制容积(m3/m2)=0.03"_s,
        u"实际设计降雨量(mm)=33.33"_s,
        u"实际年径流总量控制率(%)=84.9%"_s,
        u"实际年径流总量控制率计算过程=用线性插值法进行估算，\r\n实际年径流总量控制率=[(33.3333-25.2)×(85%-80%)÷(33.5-25.2)]+80%\r\n=84.90%"_s,
        u"达到目标还需调蓄容积(m3)=0.15"_s,
        u"LID设施对SS综合去除率(%)=60%"_s,
        u"年径流污染去除率(%)=50.94%"_s,
        u"LID汇水分区总面积(m2)=1000"_s,
        u"单位硬化面积调蓄容积(m3/m2)=0.03"_s,
    };
    EXPECT_EQ(linesOf(z.results), expected);
    // The input row must carry its storage in the eighth cell after the call: 100 m² × 0.3 m ×
    // 100% porosity × 100% safety = 30.
    EXPECT_EQ(z.lidRows, rowsOf({u"雨水花园|1000|100|0.3|100|60|100|30|"_s}));
}

// With no facility rows the storage is 0 and the rate is (1 − φ) × 100% instead of an
// interpolation from rainfall, and the explanation text changes to match.
TEST(computeZoneIndicators, WithoutStorageTheRateIsEstimatedFromPhi)
{
    struct Case {
        QString phi;
        QString rate;
        QString explanation;
    };
    // The last case separates calculation from display: 1 − 0.1234 gives 87.66%, although the
    // explanation prints φ at three decimals as 0.123, which by itself would give 87.7%.
    const Case cases[] = {
        {u"0.6"_s, u"40%"_s, u"当实际控制容积为0时，按雨量综合径流系数φ估算，\r\n实际年径流总量控制率=(1-0.6)×100%=40%"_s},
        {u"0.9"_s, u"10%"_s, u"当实际控制容积为0时，按雨量综合径流系数φ估算，\r\n实际年径流总量控制率=(1-0.9)×100%=10%"_s},
        {u"0.1234"_s, u"87.66%"_s, u"当实际控制容积为0时，按雨量综合径流系数φ估算，\r\n实际年径流总量控制率=(1-0.123)×100%=87.66%"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.phi.toStdString());
        ZoneRecord z = zoneWith({runoffRow(u"绿地"_s, c.phi, u"0.2"_s, u"1000"_s)});
        computeZoneIndicators(z, makeProject(0));
        expectEntries(z, {{u"实际控制容积没乘安全系数(m3)"_s, u"0"_s},
                          {u"实际控制容积(m3)"_s, u"0"_s},
                          {u"实际设计降雨量(mm)"_s, u"0"_s},
                          {u"实际年径流总量控制率(%)"_s, c.rate},
                          {u"实际年径流总量控制率计算过程"_s, c.explanation},
                          {u"LID设施对SS综合去除率(%)"_s, u"0%"_s},
                          {u"年径流污染去除率(%)"_s, u"0%"_s}});
        // One fewer than the full 29: the catchment total is left out altogether, not written as
        // 0, when no facility has a catchment.
        EXPECT_EQ(z.results.size(), 28);
        EXPECT_FALSE(hasResult(z.results, u"LID汇水分区总面积(m2)"));
    }
}

// The project's safety text is a percentage, but the entry shows it divided by 100 despite the (%)
// in its name. An empty or non-numeric text counts as 100, and a value above 100 is not capped:
// 250 gives 2.5.
TEST(computeZoneIndicators, SafetyFieldGivesTheFractionK)
{
    struct Case {
        QString field;
        QString k;
        QString shortfall;   // (30.15 − 13.5) ÷ k
        QString perHardArea; // 13.5 × k ÷ 1000
    };
    // The per-area figures are rounded to two decimals, which hides small differences: 13.5 × 0.9
    // ÷ 1000 = 0.01215 and 13.5 ÷ 1000 = 0.0135 both read 0.01, while 13.5 × 2.5 ÷ 1000 = 0.03375
    // reads 0.03.
    const Case cases[] = {
        {u"100"_s, u"1"_s, u"16.65"_s, u"0.01"_s},
        {u"90"_s, u"0.9"_s, u"18.5"_s, u"0.01"_s},
        {u"abc"_s, u"1"_s, u"16.65"_s, u"0.01"_s},
        {QString(), u"1"_s, u"16.65"_s, u"0.01"_s},
        {u"250"_s, u"2.5"_s, u"6.66"_s, u"0.03"_s},
        // A zero safety field would divide the shortfall by zero: it reads "0".
        {u"0"_s, u"0"_s, u"0"_s, u"0"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.field.toStdString());
        ProjectModel p = makeProject(0);
        p.safeRateText = c.field;
        // The row's own safety factor (90 %) is applied in the storage; entry 29 applies k again.
        ZoneRecord z = zoneWith({runoffRow(u"硬化路面"_s, u"0.9"_s, u"0.85"_s, u"1000"_s)},
                               {lidRow(u"蓄水池"_s, u"0"_s, u"50"_s, u"0.3"_s, u"100"_s, u"0"_s, u"90"_s)});
        computeZoneIndicators(z, p);
        expectEntries(z, {{u"实际控制容积没乘安全系数(m3)"_s, u"15"_s},
                          {u"实际控制容积(m3)"_s, u"13.5"_s},
                          {u"LID设施容积安全系数(%)"_s, c.k},
                          {u"达到目标还需调蓄容积(m3)"_s, c.shortfall},
                          {u"单位硬化面积调蓄容积(m3/m2)"_s, c.perHardArea}});
    }
}

TEST(computeZoneIndicators, StorageBeyondTheControlVolumeGivesANegativeShortfall)
{
    // The storage is 100 × 0.5 = 50 m³ against a control volume of 30.15 m³. Neither the shortfall
    // is cut off at 0 nor the rate at the 85% target.
    ZoneRecord z = zoneWith({runoffRow(u"硬化路面"_s, u"0.9"_s, u"0.85"_s, u"1000"_s)},
                           {lidRow(u"调蓄池"_s, u"1000"_s, u"100"_s, u"0.5"_s, u"100"_s, u"50"_s, u"100"_s)});
    computeZoneIndicators(z, makeProject(0));
    // 30.15 − 50; the rainfall 55.56 mm lies above the table: 94.59…% by extrapolation.
    expectEntries(z, {{u"达到目标还需调蓄容积(m3)"_s, u"-19.85"_s},
                      {u"实际设计降雨量(mm)"_s, u"55.56"_s},
                      {u"实际年径流总量控制率(%)"_s, u"94.59%"_s}});
}

// With F = 0 the per-area values and both coefficients read 0. The storage, 10 × 0.3 × 40% = 1.2,
// is not zero, so the estimate 1 − φ, which would give 100%, must not step in. SS removal still
// reads 80% because it depends on the facilities alone, but the pollution removal is 0% since the
// rate is 0.
TEST(computeZoneIndicators, NoRunoffRowsGiveZerosWithoutDividing)
{
    ZoneRecord z = zoneWith({}, {lidRow(u"雨水花园"_s, u"100"_s, u"10"_s, u"0.3"_s, u"40"_s, u"80"_s, u"100"_s)});
    computeZoneIndicators(z, makeProject(0));
    expectEntries(z, {{u"占地面积(m2)"_s, u"0"_s},
                      {u"雨量综合径流系数φ"_s, u"0"_s},
                      {u"流量综合径流系数ψ"_s, u"0"_s},
                      {u"单位面积控制容积(m3/m2)"_s, u"0"_s},
                      {u"实际控制容积(m3)"_s, u"1.2"_s},
                      {u"实际单位面积控制容积(m3/m2)"_s, u"0"_s},
                      {u"实际设计降雨量(mm)"_s, u"0"_s},
                      {u"实际年径流总量控制率(%)"_s, u"0%"_s},
                      {u"实际年径流总量控制率计算过程"_s, u"无计算过程"_s},
                      {u"LID设施对SS综合去除率(%)"_s, u"80%"_s},
                      {u"年径流污染去除率(%)"_s, u"0%"_s},
                      {u"LID汇水分区总面积(m2)"_s, u"100"_s},
                      {u"达到目标还需调蓄容积(m3)"_s, u"-1.2"_s}});
}

// A catalog line maps a category to the surface kinds it sums, separated by '|'. Categories
// overlap: sunken green space also counts as green space, and permeable paving as hard ground. The
// site area adds the rows themselves, so it does not depend on how the categories list them.
TEST(computeZoneIndicators, CategoryAreasAndShares)
{
    struct Case {
        const char *name;
        QStringList catalogOverride;   // lines placed before the test catalog (first key wins)
        QList<QStringList> runoff;
        // The array behind each list lives as long as cases because the lists are initialised in
        // place with it. A Case built in a helper function and returned from there would be left
        // with a dangling list.
        std::initializer_list<Entry> expected;
    };
    // First case: 100 ÷ (300 + 100) = 25%, 200 ÷ (200 + 400) = 33.33% and 100 ÷ (500 + 100) =
    // 16.67%. In the duplicate case green space is 100 + 100 + 50 = 250, so the sunken share is 50
    // ÷ 250 = 20%, while the site stays at 150.
    const Case cases[] = {
        {"shares of the default catalog",
         {},
         {runoffRow(u"绿地"_s, u"0.15"_s, u"0.2"_s, u"300"_s), runoffRow(u"下沉式绿地"_s, u"0.15"_s, u"0.2"_s, u"100"_s),
          runoffRow(u"透水铺装"_s, u"0.3"_s, u"0.4"_s, u"200"_s), runoffRow(u"硬化路面"_s, u"0.9"_s, u"0.85"_s, u"400"_s),
          runoffRow(u"屋面"_s, u"0.9"_s, u"0.85"_s, u"500"_s), runoffRow(u"绿色屋顶"_s, u"0.4"_s, u"0.4"_s, u"100"_s)},
         {{u"下沉式绿地率(%)"_s, u"25%"_s}, {u"下沉式绿地面积(m2)"_s, u"100"_s}, {u"绿地总面积(m2)"_s, u"400"_s},
          {u"透水铺装率(%)"_s, u"33.33%"_s}, {u"透水铺装面积(m2)"_s, u"200"_s}, {u"硬化地面总面积(m2)"_s, u"600"_s},
          {u"绿色屋顶率(%)"_s, u"16.67%"_s}, {u"绿色屋顶面积(m2)"_s, u"100"_s}, {u"建筑屋顶总面积(m2)"_s, u"600"_s},
          {u"占地面积(m2)"_s, u"1600"_s}}},
        {"no green space: sunken share 0% whatever the sunken area",
         {u"绿地=绿地"_s},
         {runoffRow(u"下沉式绿地"_s, u"0.15"_s, u"0.2"_s, u"100"_s)},
         {{u"下沉式绿地率(%)"_s, u"0%"_s}, {u"下沉式绿地面积(m2)"_s, u"100"_s}, {u"绿地总面积(m2)"_s, u"0"_s}}},
        {"no paving: 0% although there is hard ground",
         {},
         {runoffRow(u"硬化路面"_s, u"0.9"_s, u"0.85"_s, u"100"_s)},
         {{u"透水铺装率(%)"_s, u"0%"_s}, {u"硬化地面总面积(m2)"_s, u"100"_s}}},
        // Paving not counted as hard ground, green roof not as roof: the division by zero the
        // guard lets through reads "0%" like an empty part.
        {"paving without hard ground",
         {u"硬化地面=硬化路面"_s, u"建筑屋顶=屋面"_s},
         {runoffRow(u"透水铺装"_s, u"0.3"_s, u"0.4"_s, u"100"_s), runoffRow(u"绿色屋顶"_s, u"0.4"_s, u"0.4"_s, u"50"_s)},
         {{u"透水铺装率(%)"_s, u"0%"_s}, {u"透水铺装面积(m2)"_s, u"100"_s}, {u"硬化地面总面积(m2)"_s, u"0"_s},
          {u"绿色屋顶率(%)"_s, u"0%"_s}, {u"绿色屋顶面积(m2)"_s, u"50"_s}, {u"建筑屋顶总面积(m2)"_s, u"0"_s},
          {u"单位硬化面积调蓄容积(m3/m2)"_s, u"0"_s}}},
        {"a trailing '|' lists the empty kind",
         {u"硬化地面=硬化路面|"_s},
         {runoffRow(QString(), u"0.9"_s, u"0.85"_s, u"50"_s), runoffRow(u"硬化路面"_s, u"0.9"_s, u"0.85"_s, u"25"_s)},
         {{u"硬化地面总面积(m2)"_s, u"75"_s}}},
        {"a kind listed twice counts twice",
         {u"绿地=绿地|绿地|下沉式绿地"_s},
         {runoffRow(u"绿地"_s, u"0.15"_s, u"0.2"_s, u"100"_s), runoffRow(u"下沉式绿地"_s, u"0.15"_s, u"0.2"_s, u"50"_s)},
         {{u"绿地总面积(m2)"_s, u"250"_s}, {u"下沉式绿地率(%)"_s, u"20%"_s}, {u"占地面积(m2)"_s, u"150"_s}}},
        {"an empty category value lists no kind",
         {u"广义下沉式绿地="_s},
         {runoffRow(u"下沉式绿地"_s, u"0.15"_s, u"0.2"_s, u"50"_s)},
         {{u"下沉式绿地面积(m2)"_s, u"0"_s}, {u"绿地总面积(m2)"_s, u"50"_s}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ProjectModel p = makeProject(0);
        // The override must come first: the earlier line wins for a repeated key, so appending it
        // would leave the test catalog's own line in force.
        p.runoffCatalog = c.catalogOverride + p.runoffCatalog;
        ZoneRecord z = zoneWith(c.runoff);
        computeZoneIndicators(z, p);
        expectEntries(z, c.expected);
    }
}

TEST(computeZoneIndicators, CoefficientsAndVolumesRoundAsShown)
{
    // φ = (0.9 × 600 + 0.15 × 400) ÷ 1000 = 0.6; ψ = (0.85 × 600 + 0.2 × 400) ÷ 1000 = 0.59.
    // 1234.567 m²: V uses φ at three decimals and the per-area values divide by F at two.
    ZoneRecord z = zoneWith({runoffRow(u"硬化路面"_s, u"0.9"_s, u"0.85"_s, u"740.7402"_s),
                            runoffRow(u"绿地"_s, u"0.15"_s, u"0.2"_s, u"493.8268"_s)});
    ProjectModel p = makeProject(0);
    // The calculation reads the rainfall from this text, so replacing it is enough to change the
    // runoff: 1234.567 × 25.2 ÷ 1000 = 31.111. The rate text may stay as it is.
    p.targetRainText = u"25.2"_s;
    computeZoneIndicators(z, p);
    // F = 1234.567; φ = 0.600000…, ψ = 0.59; runoff 31.111; V = 0.6 × 31.1110884 = 18.6666…
    expectEntries(z, {{u"占地面积(m2)"_s, u"1234.57"_s},
                      {u"径流量(m3)"_s, u"31.11"_s},
                      {u"雨量综合径流系数φ"_s, u"0.6"_s},
                      {u"流量综合径流系数ψ"_s, u"0.59"_s},
                      {u"控制容积(m3)"_s, u"18.67"_s},
                      {u"单位面积控制容积(m3/m2)"_s, u"0.01512"_s}});
}

// The guards look at the rounded divisor, not the raw one: 0.004 m² is above zero yet must not be
// divided by once it shows as 0.
TEST(computeZoneIndicators, DivisorsThatRoundToZeroGiveZero)
{
    struct Case {
        const char *name;
        QString phi;
        QString area;
        std::initializer_list<Entry> expected;
    };
    const Case cases[] = {
        // 0 < F < 0.005: F at two decimals is 0, so the per-area volumes read "0".
        {"tiny area", u"0.9"_s, u"0.004"_s,
         {{u"占地面积(m2)"_s, u"0"_s}, {u"单位面积控制容积(m3/m2)"_s, u"0"_s},
          {u"实际单位面积控制容积(m3/m2)"_s, u"0"_s}}},
        // φ < 0.0005 is shown as 0 and treated as φ = 0: no rainfall is derived from it.
        {"tiny phi", u"0.0004"_s, u"1000"_s,
         {{u"雨量综合径流系数φ"_s, u"0"_s}, {u"控制容积(m3)"_s, u"0"_s}, {u"实际设计降雨量(mm)"_s, u"0"_s},
          {u"实际年径流总量控制率(%)"_s, u"0%"_s}, {u"实际年径流总量控制率计算过程"_s, u"无计算过程"_s},
          {u"年径流污染去除率(%)"_s, u"0%"_s}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The facility holds 1 × 0.3 × 40% = 0.12 m³. Without that storage the tiny φ would lead
        // to the estimate (1 − 0.0004) × 100% instead of the 0% expected, and its catchment of 10
        // brings the entry count to 29.
        ZoneRecord z = zoneWith({runoffRow(u"硬化路面"_s, c.phi, u"0.85"_s, c.area)},
                               {lidRow(u"雨水花园"_s, u"10"_s, u"1"_s, u"0.3"_s, u"40"_s, u"80"_s, u"100"_s)});
        computeZoneIndicators(z, makeProject(0));
        expectEntries(z, c.expected);
        EXPECT_EQ(z.results.size(), 29);
    }
}

// The text is echoed unchanged in the results but enters the sums as 0. The control volume becomes
// 0 and the shortfall 0 − 30 = −30. The rate is 0 as well, although the same zone reaches 84.9%
// with a valid target.
TEST(computeZoneIndicators, TargetRainfallThatIsNotANumberCountsAsZero)
{
    ProjectModel p = makeProject(0);
    p.targetRateText = u"85%"_s;
    p.targetRainText = u"三十"_s;
    ZoneRecord z = zoneWith({runoffRow(u"硬化路面"_s, u"0.9"_s, u"0.85"_s, u"1000"_s)},
                           {lidRow(u"雨水花园"_s, u"1000"_s, u"100"_s, u"0.3"_s, u"100"_s, u"60"_s, u"100"_s)});
    EXPECT_EQ(computeZoneIndicators(z, p), 0);
    expectEntries(z, {{u"目标年径流总量控制率(%)"_s, u"85%"_s},
                      {u"目标设计降雨量(mm)"_s, u"三十"_s},
                      {u"占地面积(m2)"_s, u"1000"_s},
                      {u"雨量综合径流系数φ"_s, u"0.9"_s},
                      {u"径流量(m3)"_s, u"0"_s},
                      {u"控制容积(m3)"_s, u"0"_s},
                      {u"单位面积控制容积(m3/m2)"_s, u"0"_s},
                      {u"实际控制容积(m3)"_s, u"30"_s},
                      {u"实际设计降雨量(mm)"_s, u"0"_s},
                      {u"实际年径流总量控制率(%)"_s, u"0%"_s},
                      {u"实际年径流总量控制率计算过程"_s, u"无计算过程"_s},
                      {u"达到目标还需调蓄容积(m3)"_s, u"-30"_s},
                      {u"LID设施对SS综合去除率(%)"_s, u"60%"_s},
                      {u"年径流污染去除率(%)"_s, u"0%"_s}});
    EXPECT_EQ(z.results.size(), 29);
}

// SS removal is the average weighted by catchment: (500 × 60 + 500 × 0) ÷ 1000 = 30%, whereas a
// facility with catchment 0 adds nothing above or below the line. If the catchments sum to 0, the
// removal reads 0% and the total is omitted.
TEST(computeZoneIndicators, PollutionWeightsEveryFacilityByItsCatchment)
{
    struct Case {
        const char *name;
        QList<QStringList> lid;
        QString ss;
        QString total;   // empty: entry absent
    };
    const QStringList row60 = lidRow(u"雨水花园"_s, u"500"_s, u"10"_s, u"0.3"_s, u"40"_s, u"60"_s, u"100"_s);
    const Case cases[] = {
        {"one facility", {row60}, u"60%"_s, u"500"_s},
        {"a catchment of 0 changes nothing",
         {row60, lidRow(u"植草沟"_s, u"0"_s, u"10"_s, u"0.3"_s, u"40"_s, u"80"_s, u"100"_s)}, u"60%"_s, u"500"_s},
        {"a facility removing nothing halves SS",
         {row60, lidRow(u"蓄水池"_s, u"500"_s, u"10"_s, u"0.3"_s, u"40"_s, u"0"_s, u"100"_s)}, u"30%"_s, u"1000"_s},
        {"no catchment at all", {lidRow(u"植草沟"_s, u"0"_s, u"10"_s, u"0.3"_s, u"40"_s, u"80"_s, u"100"_s)},
         u"0%"_s, QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ZoneRecord z = zoneWith({runoffRow(u"硬化路面"_s, u"0.9"_s, u"0.85"_s, u"1000"_s)}, c.lid);
        // The rate is taken from the call because it differs between cases: each row stores 10 ×
        // 0.3 × 40% = 1.2 m³, so a second facility doubles the storage and with it the rainfall.
        const double P = computeZoneIndicators(z, makeProject(0));
        EXPECT_EQ(result(z, u"LID设施对SS综合去除率(%)"_s), c.ss);
        // Drops the trailing '%' so the text converts to a number. The expected pollution removal
        // then uses the unrounded rate; multiplying by the displayed rate could differ in the last
        // decimal.
        const double ss = c.ss.chopped(1).toDouble();
        EXPECT_EQ(result(z, u"年径流污染去除率(%)"_s), formatFloat(u"###0.##%", ss * P / 100));
        EXPECT_EQ(hasResult(z.results, u"LID汇水分区总面积(m2)"), !c.total.isEmpty());
        EXPECT_EQ(result(z, u"LID汇水分区总面积(m2)"_s), c.total);
        EXPECT_EQ(z.results.size(), c.total.isEmpty() ? 28 : 29);
    }
}
