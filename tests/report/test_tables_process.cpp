// The calculation process texts, to the character: every number as the calculation used it,
// and what is meant instead of a division by zero.
#include "tables_fixture.h"

#include "report/formula_text.h"

using namespace drellow;
using namespace drellow::tablestest;
using namespace Qt::StringLiterals;

namespace {

// The text without the word joiners that keep its numbers whole and the breaks after operators.
QString plain(QString text)
{
    // The string is taken by value, so the built text stays as it was. The \r\n line ends are
    // kept, which is why the expected texts spell them out.
    return text.remove(QChar(0x2060)).remove(QChar(0x200B));
}

} // namespace

// One table drives the builders over four records: a zone with surfaces and facilities, one
// without facilities, one without surface area, and the site that merges them. The figures depend
// on each other, so a change to the fixture shifts several rows: zone 1 has φ = (540 + 60) ÷ 1000
// = 0.6, hence V = 10 × 33.5 × 0.6 × 0.1 = 20.1, and its facilities hold 6 + 9 = 15, which leaves
// 5.1.
TEST(ProcessTexts, ThreeZoneProject)
{
    ProjectModel p = calculatedProject(3);
    // Made before the first text and alive until the test ends, so the builder calls here run
    // while it exists.
    const formula::FormulaScope formulas(p);
    const ZoneRecord &a = p.zones.record(1);
    const ZoneRecord &b = p.zones.record(2);
    const ZoneRecord &c = p.zones.record(3);
    const ZoneRecord &site = p.zones.site();

    struct Case {
        const char *name;
        QString text;
        QString expected;
    };
    // The texts are built while this array is initialised, so a builder that throws ends the test
    // before the first comparison.
    const Case cases[] = {
        // Zone 1: the 0 m² surface is left out of both sums.
        {"T1 zone 1", buildRainfallCoefficientProcess(a), u"雨量综合径流系数φ\r\n=(0.9×600+0.15×400)÷(600+400)=0.6"_s},
        {"T2 zone 1", buildFlowCoefficientProcess(a), u"流量综合径流系数ψ\r\n=(0.85×600+0.15×400)÷(600+400)=0.57"_s},
        {"T3 zone 1", buildSiteAreaProcess(a), u"项目占地面积\r\n=600+400=1000 m²"_s},
        {"T4 zone 1", buildActualVolumeProcess(a), u"实际控制容积=20×0.3+10×1×90%=15 m³"_s},
        {"T5 zone 1", buildHardAreaStorageProcess(a), u"无硬化地面，不计算单位硬化面积调蓄容积"_s},
        {"T6 zone 1", buildSsRemovalProcess(a),
         u"LID设施对SS综合去除率\r\n=(500×60%+500×80%)÷(500+500)×100%=70%"_s},

        {"roof share zone 1", buildGreenRoofShareProcess(a),
         u"绿色屋顶率=绿色屋顶面积÷建筑屋顶总面积×100%=0÷600×100%=0%"_s},
        {"V zone 1", buildControlVolumeProcess(a), u"V=10HφF=10×33.5×0.6×1000÷10000=20.1 m³"_s},
        {"V per area zone 1", buildControlVolumePerAreaProcess(a), u"单位面积控制容积=20.1÷1000=0.0201 m³/m²"_s},
        {"shortfall zone 1", buildShortfallProcess(a),
         u"达到目标尚需调蓄容积=(控制容积−有效调蓄容积)÷k=(20.1−15)÷1=5.1 m³"_s},
        {"rainfall zone 1", buildAchievedRainfallProcess(a), u"H=V÷(10φF)=15÷(10×0.6×1000÷10000)=25 mm"_s},

        // Zone 2: no facilities.
        {"paving share zone 2", buildPavingShareProcess(b),
         u"透水铺装率=透水铺装面积÷硬化地面总面积×100%=200÷500×100%=40%"_s},
        {"estimate zone 2", buildAchievedRateProcess(b),
         u"当实际控制容积为0时，按雨量综合径流系数φ估算，\r\n实际年径流总量控制率=(1-0.6)×100%=40%"_s},
        {"T4 zone 2", buildActualVolumeProcess(b), u"实际控制容积=0 m³（无具有调蓄容积的LID设施）"_s},
        {"T5 zone 2", buildHardAreaStorageProcess(b), u"单位硬化面积调蓄容积=实际控制容积×k÷硬化地面总面积=0×1÷500=0 m³/m²"_s},
        {"T6 zone 2", buildSsRemovalProcess(b), u"LID设施对SS综合去除率=0%（LID设施无汇水面积）"_s},
        {"T7 zone 2", buildPollutionRemovalProcess(b), u"年径流污染去除率=0%（LID设施无汇水面积）"_s},

        // Zone 3: no surface with area; one facility without depth, one without catchment.
        {"sunken share zone 3", buildSunkenGreenShareProcess(c), u"无绿地，不计算下沉式绿地率（记为0%）"_s},
        {"V per area zone 3", buildControlVolumePerAreaProcess(c), u"占地面积为0，不计算单位面积控制容积"_s},
        {"rainfall zone 3", buildAchievedRainfallProcess(c),
         u"综合径流系数或占地面积为0（或目标设计降雨量不是数值），不计算实际设计降雨量，记为0 mm"_s},
        {"T1 zone 3", buildRainfallCoefficientProcess(c), u"雨量综合径流系数φ=0（无下垫面面积，不计算）"_s},
        {"T2 zone 3", buildFlowCoefficientProcess(c), u"流量综合径流系数ψ=0（无下垫面面积，不计算）"_s},
        {"T3 zone 3", buildSiteAreaProcess(c), u"项目占地面积=0 m²（无下垫面面积）"_s},
        {"T4 zone 3", buildActualVolumeProcess(c), u"实际控制容积=100×0.2×50%=10 m³"_s},
        {"T6 zone 3", buildSsRemovalProcess(c), u"LID设施对SS综合去除率\r\n=(200×50%)÷(200)×100%=50%"_s},
        {"T7 zone 3", buildPollutionRemovalProcess(c),
         u"年径流污染去除率\r\n=LID设施对SS综合去除率×实际年径流总量控制率\r\n=(50%×0%)×100%=0%"_s},

        // The site: merged rows (zone 3's 0 m² roof adds nothing to zone 1's roof).
        {"T1 site", buildRainfallCoefficientProcess(site),
         u"雨量综合径流系数φ\r\n=(0.9×600+0.15×400+0.8×300+0.3×200)÷(600+400+300+200)=0.6"_s},
        {"T3 site", buildSiteAreaProcess(site), u"项目占地面积\r\n=600+400+300+200=1500 m²"_s},
        {"T4 site", buildActualVolumeProcess(site), u"实际控制容积=20×0.3+10×1×90%+100×0.2×50%=25 m³"_s},
        {"T5 site", buildHardAreaStorageProcess(site),
         u"单位硬化面积调蓄容积=实际控制容积×k÷硬化地面总面积=25×1÷500=0.05 m³/m²"_s},
        {"T6 site", buildSsRemovalProcess(site),
         u"LID设施对SS综合去除率\r\n=(500×60%+500×80%+200×50%)÷(500+500+200)×100%=66.67%"_s},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        EXPECT_EQ(plain(k.text), k.expected);
    }

    // The control rate and SS removal of zone 1 with the decimals their product needs.
    const QString t7 = plain(buildPollutionRemovalProcess(a));
    // Start and end are checked apart, which leaves open how many decimals follow 79.8. The
    // product still has to come out at 55.92 %, which is 70 % of 79.88 %.
    EXPECT_TRUE(t7.startsWith(u"年径流污染去除率\r\n=LID设施对SS综合去除率×实际年径流总量控制率\r\n=(70%×79.8"_s)) << t7.toStdString();
    EXPECT_TRUE(t7.endsWith(u"%)×100%=55.92%"_s)) << t7.toStdString();

    // The site's pollution text combines the zones by F × φ; zone 3 has neither.
    EXPECT_EQ(plain(buildSitePollutionRemovalProcess(p.zones)),
              u"整个地块年径流污染去除率\r\n=(1000.00×70.00%×79.88%×0.600+500.00×0.00%×40.00%×0.600"
              u"+0.00×50.00%×0.00%×0.000)÷(1000.00×0.600+500.00×0.600+0.00×0.000)×100%=37.28%"_s);
    // The stored site figure must agree with the one that ends the text. Zone 1 contributes 1000 ×
    // 0.7 × 0.7988 × 0.6 = 335.5, zone 2 nothing because its SS removal is 0, and the weights add
    // up to 600 + 300 = 900; 335.5 ÷ 900 is 37.28 %.
    EXPECT_EQ(resultValue(p.zones.site().results, u"年径流污染去除率(%)"), u"37.28%"_s);
}

// With a single zone the weight F × φ stands above and below the division and cancels, so the site
// ends at the zone's own 55.92 %.
TEST(ProcessTexts, OneZoneSitePollution)
{
    ProjectModel p = calculatedProject(1);
    EXPECT_EQ(plain(buildSitePollutionRemovalProcess(p.zones)),
              u"整个地块年径流污染去除率\r\n=(1000.00×70.00%×79.88%×0.600)÷(1000.00×0.600)×100%=55.92%"_s);
    // Compared without plain: both sides come from the builder, so the joiners and break points
    // must match too.
    EXPECT_EQ(buildRainfallCoefficientProcess(p.zones.site()), buildRainfallCoefficientProcess(p.zones.record(1)));
}

// When the weights F × φ add up to 0 the quotient would be 0 ÷ 0; a sentence giving the reason
// takes the place of the formula.
TEST(ProcessTexts, NoWeightAtAllGivesNoDivision)
{
    ProjectModel p = calculatedProject(3);
    // The zones behind a removed one move up, so the second call with 1 takes out the former zone
    // 2. Nothing is recalculated afterwards.
    p.zones.removeZone(1);
    p.zones.removeZone(1);   // zone 3 is left: no surface with area
    EXPECT_EQ(buildSitePollutionRemovalProcess(p.zones),
              u"整个地块年径流污染去除率=0%（各汇水分区的面积与综合径流系数之积均为0）"_s);
}

// The four cells are read as numbers and written back in their shortest form (0.30 becomes 0.3,
// 1.25e2 becomes 125). A percentage of 100 is left out as a factor, and a zero in any of the four
// cells drops the whole term.
TEST(ProcessTexts, ActualVolumeTermsFromTheCellsAsTyped)
{
    struct Case {
        QString area, depth, porosity, safety, term;
    };
    const Case cases[] = {
        {u"50"_s, u"0.3"_s, u"100"_s, u"100"_s, u"50×0.3"_s},
        {u"50"_s, u"0.3"_s, u"30"_s, u"90"_s, u"50×0.3×30%×90%"_s},
        {u"50.0"_s, u"0.30"_s, u"100.0"_s, u"95"_s, u"50×0.3×95%"_s},   // 100.0 is 100
        {u"1.25e2"_s, u"0.125"_s, u"27.5"_s, u"100"_s, u"125×0.125×27.5%"_s},
        {u"50"_s, u"0"_s, u"30"_s, u"90"_s, QString()},                    // no depth: no term
        {u"0"_s, u"1"_s, u"30"_s, u"90"_s, QString()},
        {u"50"_s, u"1"_s, u"0"_s, u"90"_s, QString()},
        {u"50"_s, u"1"_s, u"30"_s, u"0"_s, QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.term.toStdString());
        ZoneRecord record;
        // The second facility gives 2×1 in every case, so the sum is not empty when the first one
        // drops out, and a stray plus sign would show. The cells set to 0 here are the catchment
        // and the SS removal, which this text does not use.
        record.lidRows = {lid(u"设施"_s, u"0"_s, c.area, c.depth, c.porosity, u"0"_s, c.safety),
                          lid(u"另一"_s, u"0"_s, u"2"_s, u"1"_s, u"100"_s, u"0"_s, u"100"_s)};
        // 7 is deliberately not the sum of the terms (the first case would give 15 + 2 = 17): the
        // figure after the last equals sign comes from the stored result. Its blanks come along,
        // hence the two blanks before m³.
        record.results = resultsOf({u"实际控制容积(m3)= 7 "_s});
        const QString terms = c.term.isEmpty() ? u"2×1"_s : c.term + u"+2×1"_s;
        // Values are not trimmed unless the text says so.
        EXPECT_EQ(plain(buildActualVolumeProcess(record)), u"实际控制容积="_s + terms + u"= 7  m³"_s);
    }
}

TEST(ProcessTexts, EveryAreaCountsWithTheDigitsItHas)
{
    ZoneRecord record;
    // An area of 0.004 m² is part of the site, however it would print at two decimals.
    record.runoffRows = {runoff(u"甲"_s, u"0.855"_s, u"0.1"_s, u"0.004"_s),
                         runoff(u"乙"_s, u"0.855"_s, u"0.125"_s, u"0.006"_s)};
    record.lidRows = {lid(u"丙"_s, u"10.005"_s, u"1"_s, u"1"_s, u"100"_s, u"66.666"_s, u"100"_s)};
    // These values become the right-hand sides, while the terms come from the rows. They fit
    // together: the flow coefficient is (0.0004 + 0.00075) ÷ 0.01 = 0.115. The SS result keeps its
    // two decimals and its blanks although the term shows 66.666.
    record.results = resultsOf({u"雨量综合径流系数φ=0.855"_s, u"流量综合径流系数ψ=0.115"_s,
                                u"占地面积(m2)=0.01"_s, u"LID设施对SS综合去除率(%)= 66.67% "_s});
    EXPECT_EQ(plain(buildRainfallCoefficientProcess(record)),
              u"雨量综合径流系数φ\r\n=(0.855×0.004+0.855×0.006)÷(0.004+0.006)=0.855"_s);
    EXPECT_EQ(plain(buildFlowCoefficientProcess(record)),
              u"流量综合径流系数ψ\r\n=(0.1×0.004+0.125×0.006)÷(0.004+0.006)=0.115"_s);
    EXPECT_EQ(plain(buildSiteAreaProcess(record)), u"项目占地面积\r\n=0.004+0.006=0.01 m²"_s);
    EXPECT_EQ(plain(buildSsRemovalProcess(record)),
              u"LID设施对SS综合去除率\r\n=(10.005×66.666%)÷(10.005)×100%= 66.67% "_s);
}

TEST(ProcessTexts, NumbersAreKeptWholeAcrossLineEnds)
{
    ProjectModel p = calculatedProject(1);
    const QString text = buildRainfallCoefficientProcess(p.zones.record(1));
    const QChar joiner(0x2060);
    EXPECT_TRUE(text.contains(u"0\u2060.\u20609×\u200B6\u20600\u20600+\u200B"_s)) << text.toStdString();
    // Both neighbours of a character are read, so the walk leaves out the first and the last one.
    for (qsizetype i = 1; i + 1 < text.size(); ++i) {
        SCOPED_TRACE(i);
        if (text[i] == joiner) {
            EXPECT_TRUE(text[i - 1].isDigit() || text[i - 1] == u'.');
            EXPECT_TRUE(text[i + 1].isDigit() || text[i + 1] == u'.');
        }
        if (text[i] == QChar(0x200B)) {
            EXPECT_TRUE(text[i - 1] == u'+' || text[i - 1] == u'×' || text[i - 1] == u'÷');
        }
    }
}

// A cell that cannot be read as a number must stop the text with an exception, not count as 0.
// Each builder converts just the cells it needs, so the other texts of the same record can still
// be built.
TEST(ProcessTexts, NumbersThatAreNoNumbersEndTheText)
{
    ZoneRecord runoffRecord;
    runoffRecord.runoffRows = {runoff(u"甲"_s, u"零点九"_s, u"0.1"_s, u"10"_s)};
    EXPECT_THROW(buildRainfallCoefficientProcess(runoffRecord), ReportConversionError);
    EXPECT_NO_THROW(buildFlowCoefficientProcess(runoffRecord));

    ZoneRecord lidRecord;
    lidRecord.lidRows = {lid(u"丙"_s, u"x"_s, u"1"_s, u"1"_s, u"100"_s, u"60"_s, u"100"_s)};
    EXPECT_THROW(buildSsRemovalProcess(lidRecord), ReportConversionError);
    // The SS removal is a factor of the pollution text, so the unreadable catchment stops this one
    // as well.
    EXPECT_THROW(buildPollutionRemovalProcess(lidRecord), ReportConversionError);
    // Area, depth, porosity and safety are all numbers here. The record has no results either, and
    // a missing result must not throw.
    EXPECT_NO_THROW(buildActualVolumeProcess(lidRecord));
}
