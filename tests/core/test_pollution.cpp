// combineSitePollutionRemoval: the site's pollution removal rate from the zones' shown results.
#include "calc_test_support.h"

using namespace drellow;
using namespace drellow::testing;
using namespace Qt::StringLiterals;

namespace {

QStringList zoneResult(const QString &area, const QString &phi, const QString &ss, const QString &rate)
{
    return {u"占地面积(m2)="_s + area, u"雨量综合径流系数φ="_s + phi,
            u"实际年径流总量控制率(%)="_s + rate, u"LID设施对SS综合去除率(%)="_s + ss};
}

} // namespace

TEST(combineSitePollutionRemoval, CombinesZonesByAreaAndPhi)
{
    struct Case {
        const char *name;
        std::vector<QStringList> zones;
        QString rate;
        QString explanation;
    };
    const Case cases[] = {
        {"one zone", {zoneResult(u"1000"_s, u"0.6"_s, u"60%"_s, u"85%"_s)}, u"51%"_s,
         u"整个地块年径流污染去除率\r\n=(1000.00×60.00%×85.00%×0.600)÷(1000.00×0.600)×100%=51%"_s},
        {"a zone without facilities dilutes by its F × φ",
         {zoneResult(u"1000"_s, u"0.6"_s, u"60%"_s, u"85%"_s), zoneResult(u"500"_s, u"0.6"_s, u"0%"_s, u"40%"_s)},
         u"34%"_s,
         u"整个地块年径流污染去除率\r\n=(1000.00×60.00%×85.00%×0.600+500.00×0.00%×40.00%×0.600)"
         u"÷(1000.00×0.600+500.00×0.600)×100%=34%"_s},
        {"shown values are used as they are", {zoneResult(u"1234.56"_s, u"0.655"_s, u"73.08%"_s, u"68.3%"_s)},
         u"49.91%"_s,
         u"整个地块年径流污染去除率\r\n=(1234.56×73.08%×68.30%×0.655)÷(1234.56×0.655)×100%=49.91%"_s},
        {"no zones", {}, u"0%"_s, u"整个地块年径流污染去除率\r\n=()÷()×100%=0%"_s},
        {"all zones without area", {zoneResult(u"0"_s, u"0"_s, u"0%"_s, u"0%"_s)}, u"0%"_s,
         u"整个地块年径流污染去除率\r\n=(0.00×0.00%×0.00%×0.000)÷(0.00×0.000)×100%=0%"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ZoneList zones;
        for (const QStringList &r : c.zones)
            zones.record(zones.addZone()).results = resultsOf(r);
        zones.site().results = resultsOf({u"占地面积(m2)=1"_s, u"年径流污染去除率(%)=99%"_s, u"单位硬化面积调蓄容积(m3/m2)=0"_s});
        EXPECT_EQ(combineSitePollutionRemoval(zones), c.explanation);
        // Only the value changes; the entry keeps its place.
        EXPECT_EQ(linesOf(zones.site().results),
                  (QStringList{u"占地面积(m2)=1"_s, u"年径流污染去除率(%)="_s + c.rate, u"单位硬化面积调蓄容积(m3/m2)=0"_s}));
    }
}

TEST(combineSitePollutionRemoval, MissingZoneResultsCountAsZero)
{
    // After a run that stopped at an invalid cell every result list is empty: no crash, zeros,
    // and the site gets no entry it did not have.
    ZoneList zones;
    zones.addZone();
    zones.record(zones.addZone()).results = resultsOf({u"占地面积(m2)=abc"_s, u"雨量综合径流系数φ="_s,
                                                           u"LID设施对SS综合去除率(%)=%"_s});
    EXPECT_EQ(combineSitePollutionRemoval(zones),
              u"整个地块年径流污染去除率\r\n=(0.00×0.00%×0.00%×0.000+0.00×0.00%×0.00%×0.000)"
              u"÷(0.00×0.000+0.00×0.000)×100%=0%"_s);
    EXPECT_TRUE(zones.site().results.isEmpty());
}

TEST(combineSitePollutionRemoval, ReplacesOnlyTheSiteRateAfterARun)
{
    // Two zones with different φ: the site's own SS (from merged rows) stays, its rate is the
    // zones' combination, not SS × P of the merged site.
    ProjectModel p = makeProject(2);
    p.zones.record(1).runoffRows = {runoffRow(u"硬化路面"_s, u"0.9"_s, u"0.85"_s, u"1000"_s)};
    p.zones.record(1).lidRows = {lidRow(u"雨水花园"_s, u"1000"_s, u"100"_s, u"0.3"_s, u"100"_s, u"60"_s, u"100"_s)};
    p.zones.record(2).runoffRows = {runoffRow(u"绿地"_s, u"0.15"_s, u"0.2"_s, u"1000"_s)};
    ASSERT_FALSE(runCalculation(p).stopped);
    // Zone 1: 60 % × 84.9 %; zone 2: no facilities, P = 85 % from φ.
    EXPECT_EQ(result(p.zones.record(1), u"年径流污染去除率(%)"_s), u"50.94%"_s);
    EXPECT_EQ(result(p.zones.record(2), u"实际年径流总量控制率(%)"_s), u"85%"_s);
    const ZoneRecord &site = p.zones.site();
    EXPECT_EQ(result(site, u"LID设施对SS综合去除率(%)"_s), u"60%"_s);
    // (1000 × 60 × 84.9 × 0.9 + 0) ÷ 100 ÷ (1000 × 0.9 + 1000 × 0.15) = 43.66…
    EXPECT_EQ(result(site, u"年径流污染去除率(%)"_s), u"43.66%"_s);
    EXPECT_EQ(resultNames(site).indexOf(u"年径流污染去除率(%)"_s), 26);
}
