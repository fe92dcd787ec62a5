// The calculation process texts, to the character.
#include "tables_fixture.h"

using namespace drellow;
using namespace drellow::tablestest;
using namespace Qt::StringLiterals;

// The three zones cover different shapes of text: zone 1 has surfaces and facilities, zone 2 has
// surfaces but no facilities, zone 3 has facilities but no surface with area. The site is then
// checked for how it joins the terms of all three.
TEST(ProcessTexts, ThreeZoneProject)
{
    ProjectModel p = calculatedProject(3);
    // Zones are numbered from 1. The four references point into p, so p has to stay alive and its
    // zone list unchanged while they are used.
    const ZoneRecord &a = p.zones.record(1);
    const ZoneRecord &b = p.zones.record(2);
    const ZoneRecord &c = p.zones.record(3);
    const ZoneRecord &site = p.zones.site();

    // The name identifies the text kind and the record in a failure message; text is what the
    // builder returned.
    struct Case {
        const char *name;
        QString text;
        QString expected;
    };
    // The line breaks are part of the expected text: T1, T2, T3 and T7 put CR LF after the label,
    // the long T6 form a lone CR, and T4 and T5 nothing. A sum without terms still keeps its
    // signs, as in "==0" or "()÷()=0", while zone 2's removal rates switch to the short form
    // "=0.00%". A zero divisor prints 0 as the result: zone 1 has no hard area, so 15÷0 gives 0.
    // All builders run while this array is filled, before the first comparison.
    const Case cases[] = {
        // Zone 1: the 0 m² surface is left out of both sums.
        {"T1 zone 1", buildRainfallCoefficientProcess(a),
         u"雨量综合径流系数φ\r\n=(0.90×600.00+0.15×400.00)÷(600.00+400.00)=0.6"_s},
        {"T2 zone 1", buildFlowCoefficientProcess(a),
         u"流量综合径流系数ψ\r\n=(0.85×600.00+0.15×400.00)÷(600.00+400.00)=0.57"_s},
        {"T3 zone 1", buildSiteAreaProcess(a), u"项目占地面积(m2)\r\n=600.00+400.00=1000"_s},
        {"T4 zone 1", buildActualVolumeProcess(a), u"实际控制容积(m3)=20×0.3+10×1×90%=15"_s},
        {"T5 zone 1", buildHardAreaStorageProcess(a), u"单位硬化面积调蓄容积=15÷0=0 m3/m2"_s},
        {"T6 zone 1", buildSsRemovalProcess(a),
         u"LID设施对SS综合去除率\r=(500.00×60.00%+500.00×80.00%)÷(500.00+500.00)×100%=70%"_s},
        {"T7 zone 1", buildPollutionRemovalProcess(a), u"年径流污染去除率\r\n=(70%×79.88%)×100%=55.92%"_s},

        // Zone 2: no facilities.
        {"T4 zone 2", buildActualVolumeProcess(b), u"实际控制容积(m3)==0"_s},
        {"T5 zone 2", buildHardAreaStorageProcess(b), u"单位硬化面积调蓄容积=0÷500=0 m3/m2"_s},
        {"T6 zone 2", buildSsRemovalProcess(b), u"LID设施对SS综合去除率=0.00%"_s},
        {"T7 zone 2", buildPollutionRemovalProcess(b), u"年径流污染去除率=0.00%"_s},

        // Zone 3: no surface with area; one facility without depth, one without catchment.
        {"T1 zone 3", buildRainfallCoefficientProcess(c), u"雨量综合径流系数φ\r\n=()÷()=0"_s},
        {"T2 zone 3", buildFlowCoefficientProcess(c), u"流量综合径流系数ψ\r\n=()÷()=0"_s},
        {"T3 zone 3", buildSiteAreaProcess(c), u"项目占地面积(m2)\r\n==0"_s},
        {"T4 zone 3", buildActualVolumeProcess(c), u"实际控制容积(m3)=100×0.2×50%=10"_s},
        {"T6 zone 3", buildSsRemovalProcess(c),
         u"LID设施对SS综合去除率\r=(0.00×0.00%+200.00×50.00%)÷(0.00+200.00)×100%=50%"_s},
        {"T7 zone 3", buildPollutionRemovalProcess(c), u"年径流污染去除率\r\n=(50%×0%)×100%=0%"_s},

        // The site: merged rows (zone 3's 0 m² roof adds nothing to zone 1's roof).
        {"T1 site", buildRainfallCoefficientProcess(site),
         u"雨量综合径流系数φ\r\n=(0.90×600.00+0.15×400.00+0.80×300.00+0.30×200.00)"
         u"÷(600.00+400.00+300.00+200.00)=0.6"_s},
        {"T3 site", buildSiteAreaProcess(site), u"项目占地面积(m2)\r\n=600.00+400.00+300.00+200.00=1500"_s},
        {"T4 site", buildActualVolumeProcess(site), u"实际控制容积(m3)=20×0.3+10×1×90%+100×0.2×50%=25"_s},
        {"T5 site", buildHardAreaStorageProcess(site), u"单位硬化面积调蓄容积=25÷500=0.05 m3/m2"_s},
        {"T6 site", buildSsRemovalProcess(site),
         u"LID设施对SS综合去除率\r=(500.00×60.00%+500.00×80.00%+0.00×0.00%+200.00×50.00%)"
         u"÷(500.00+500.00+0.00+200.00)×100%=66.67%"_s},
    };
    // EXPECT_EQ lets the loop go on after a mismatch, so one run reports all texts that differ.
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        EXPECT_EQ(k.text, k.expected);
    }

    // The site's pollution text combines the zones by F × φ; zone 3 has neither.
    EXPECT_EQ(buildSitePollutionRemovalProcess(p.zones),
              u"整个地块年径流污染去除率\r\n=(1000.00×70.00%×79.88%×0.600+500.00×0.00%×40.00%×0.600"
              u"+0.00×50.00%×0.00%×0.000)÷(1000.00×0.600+500.00×0.600+0.00×0.000)×100%=37.28%"_s);
    // The stored site result must agree with the end of the text above: 1000×0.7×0.7988×0.6 is
    // 335.496, divided by 600+300 this is 0.37277, shown as 37.28%.
    EXPECT_EQ(resultValue(p.zones.site().results, u"年径流污染去除率(%)"), u"37.28%"_s);
}

TEST(ProcessTexts, OneZoneSitePollution)
{
    // With one zone the weight 1000×0.6 cancels out, so the site rate equals the zone's own
    // 55.92%.
    ProjectModel p = calculatedProject(1);
    EXPECT_EQ(buildSitePollutionRemovalProcess(p.zones),
              u"整个地块年径流污染去除率\r\n=(1000.00×70.00%×79.88%×0.600)÷(1000.00×0.600)×100%=55.92%"_s);
    // Merging a single zone must leave its surface rows and coefficient as they are, so both texts
    // are identical.
    EXPECT_EQ(buildRainfallCoefficientProcess(p.zones.site()), buildRainfallCoefficientProcess(p.zones.record(1)));
}

// A factor is printed as typed, but whether it appears is decided by its number: porosity and
// safety of 100 are dropped, and a zero in any of the four cells removes the whole term.
TEST(ProcessTexts, ActualVolumeTermsFromTheCellsAsTyped)
{
    // An empty term means that the facility must not appear in the sum.
    struct Case {
        QString area, depth, porosity, safety, term;
    };
    const Case cases[] = {
        {u"50"_s, u"0.3"_s, u"100"_s, u"100"_s, u"50×0.3"_s},
        {u"50"_s, u"0.3"_s, u"30"_s, u"90"_s, u"50×0.3×30%×90%"_s},
        {u"50.0"_s, u"0.30"_s, u"100.0"_s, u"95"_s, u"50.0×0.30×95%"_s},   // 100.0 is 100
        {u"50"_s, u"0"_s, u"30"_s, u"90"_s, QString()},                    // no depth: no term
        {u"0"_s, u"1"_s, u"30"_s, u"90"_s, QString()},
        {u"50"_s, u"1"_s, u"0"_s, u"90"_s, QString()},
        {u"50"_s, u"1"_s, u"30"_s, u"0"_s, QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.term.toStdString());
        ZoneRecord record;
        // The arguments of lid are name, catchment, area, depth, porosity, SS removal rate and
        // safety factor. The second facility contributes 2×1 in each case, which shows that no
        // stray plus sign is left when the first one is dropped.
        record.lidRows = {lid(u"设施"_s, u"0"_s, c.area, c.depth, c.porosity, u"0"_s, c.safety),
                               lid(u"另一"_s, u"0"_s, u"2"_s, u"1"_s, u"100"_s, u"0"_s, u"100"_s)};
        // The blanks around 7 are deliberate: the closing figure is copied from the stored result
        // and not worked out from the terms.
        record.results = resultsOf({u"实际控制容积(m3)= 7 "_s});
        const QString terms = c.term.isEmpty() ? u"2×1"_s : c.term + u"+2×1"_s;
        // Values are not trimmed unless the text says so.
        EXPECT_EQ(buildActualVolumeProcess(record), u"实际控制容积(m3)="_s + terms + u"= 7 "_s);
    }
}

TEST(ProcessTexts, TwoDecimalCountingAndTrimming)
{
    // The arguments of runoff are name, φ, ψ and area. The values sit on or near rounding limits
    // to fix the rounding of the printed terms.
    ZoneRecord record;
    // 0.004 m² prints as 0.00 and is not counted; 0.005 prints as 0.01 and is.
    record.runoffRows = {runoff(u"甲"_s, u"0.855"_s, u"0.1"_s, u"0.004"_s),
                                  runoff(u"乙"_s, u"0.855"_s, u"0.125"_s, u"0.006"_s)};
    // Catchment 10.005 must print as 10.01 and the rate 66.666 as 66.67%.
    record.lidRows = {lid(u"丙"_s, u"10.005"_s, u"1"_s, u"1"_s, u"100"_s, u"66.666"_s, u"100"_s)};
    // These results are set by hand and partly padded with blanks, so a recalculated or trimmed
    // figure would show up as a difference.
    record.results = resultsOf({u"雨量综合径流系数φ=0.855"_s, u"流量综合径流系数ψ=0.113"_s,
                          u"占地面积(m2)=0.01"_s, u"LID设施对SS综合去除率(%)= 66.67% "_s,
                          u"实际年径流总量控制率(%)= 50% "_s, u"年径流污染去除率(%)= 33.33% "_s});
    // The row's φ of 0.855 prints as 0.86, yet the text ends in the stored 0.855.
    EXPECT_EQ(buildRainfallCoefficientProcess(record), u"雨量综合径流系数φ\r\n=(0.86×0.01)÷(0.01)=0.855"_s);
    // ψ of 0.125 must go up to 0.13; rounding half to even would give 0.12.
    EXPECT_EQ(buildFlowCoefficientProcess(record), u"流量综合径流系数ψ\r\n=(0.13×0.01)÷(0.01)=0.113"_s);
    EXPECT_EQ(buildSiteAreaProcess(record), u"项目占地面积(m2)\r\n=0.01=0.01"_s);
    // The rates in the pollution text are trimmed, the final value is not.
    EXPECT_EQ(buildPollutionRemovalProcess(record), u"年径流污染去除率\r\n=(66.67%×50%)×100%= 33.33% "_s);
    EXPECT_EQ(buildSsRemovalProcess(record),
              u"LID设施对SS综合去除率\r=(10.01×66.67%)÷(10.01)×100%= 66.67% "_s);
}

TEST(ProcessTexts, NumbersThatAreNoNumbersEndTheText)
{
    // The bad φ ends the rainfall text, but the flow text reads ψ and the area, so the same row
    // must still work there.
    ZoneRecord runoffRecord;
    runoffRecord.runoffRows = {runoff(u"甲"_s, u"零点九"_s, u"0.1"_s, u"10"_s)};
    EXPECT_THROW(buildRainfallCoefficientProcess(runoffRecord), ReportConversionError);
    EXPECT_NO_THROW(buildFlowCoefficientProcess(runoffRecord));

    // The bad cell is the catchment. The SS text prints it; the pollution text does not, but must
    // fail as well. The volume text has no use for it and must still be built.
    ZoneRecord lidRecord;
    lidRecord.lidRows = {lid(u"丙"_s, u"x"_s, u"1"_s, u"1"_s, u"100"_s, u"60"_s, u"100"_s)};
    EXPECT_THROW(buildSsRemovalProcess(lidRecord), ReportConversionError);
    EXPECT_THROW(buildPollutionRemovalProcess(lidRecord), ReportConversionError);
    EXPECT_NO_THROW(buildActualVolumeProcess(lidRecord));
}
