// Verdicts from the results: the site and every zone judged on their own (achieved control rate
// >= target, storage still needed <= 0), so that one zone's surplus never hides another's
// shortfall; the texts and the table that state them.
#include "tables_fixture.h"

#include "report/content_common.h"
#include "report/verdicts.h"

using namespace drellow;
using namespace drellow::tablestest;
using namespace Qt::StringLiterals;

namespace {

// Builds a record's results from name=value entries. The volumes are fixed at 80 of 100 m³, so
// storage judged as met can only come from the shortfall figure. A null shortfall leaves its entry
// out altogether, while a null target still gives an entry, with nothing after the equals sign.
ResultList judged(const QString &achieved, const QString &target, const QString &shortfall)
{
    QStringList entries{u"目标年径流总量控制率(%)="_s + target, u"实际年径流总量控制率(%)="_s + achieved,
                        u"控制容积(m3)=100"_s, u"实际控制容积(m3)=80"_s};
    if (!shortfall.isNull())
        entries << u"达到目标还需调蓄容积(m3)="_s + shortfall;
    return resultsOf(entries);
}

} // namespace

TEST(Verdicts, ARecordMeetsItsTargetOnlyWithRateAndStorage)
{
    struct Case {
        const char *name;
        QString achieved, target, shortfall;
        bool rateMet, storageMet;
    };
    // Both limits are inclusive: 85% against 85% and a shortfall of 0 are met, while 84.99% or
    // 0.01 m³ is not. The target 77.7 carries no percent sign, yet 90% is expected to meet it; an
    // empty target leaves the rate unmet even at 90%.
    const Case cases[] = {
        {"above", u"86.2%"_s, u"85%"_s, u"-3"_s, true, true},
        {"equal counts as met", u"85%"_s, u"85%"_s, u"0"_s, true, true},
        {"rate short", u"84.99%"_s, u"85%"_s, u"0"_s, false, true},
        {"storage short by a little", u"85%"_s, u"85%"_s, u"0.01"_s, true, false},
        {"no shortfall figure", u"90%"_s, u"85%"_s, QString(), true, false},
        {"a rate that is no number", u"-"_s, u"85%"_s, u"-1"_s, false, true},
        {"a target that is no number", u"90%"_s, u"77.7"_s, u"-1"_s, true, true},
        {"no target", u"90%"_s, QString(), u"-1"_s, false, true},
    };
    for (const Case &c : cases) {
        // The cases share the same expectations, so a failure needs the case name to tell which
        // one broke.
        SCOPED_TRACE(c.name);
        ZoneRecord record;
        record.results = judged(c.achieved, c.target, c.shortfall);
        const RecordVerdict v = judgeRecord(record);
        EXPECT_EQ(v.rateMet, c.rateMet);
        EXPECT_EQ(v.storageMet, c.storageMet);
        EXPECT_EQ(v.met(), c.rateMet && c.storageMet);
    }
}

TEST(Verdicts, WithoutASafetyFractionTheVolumesDecideTheStorage)
{
    // A safety field of 0 makes the shortfall read "0" however much storage is missing.
    ProjectModel p = calculatedProject(1);   // 15 m³ of storage against 20.1 m³
    p.safeRateText = u"0"_s;
    // The safety field is only an input; the verdict reads the stored results, so the calculation
    // has to run again first.
    ASSERT_FALSE(runCalculation(p).stopped.has_value());
    const ZoneRecord &zone = p.zones.record(1);
    // Checks the premise: if the shortfall did not read "0" here, the expectations below would not
    // show that the volumes decide.
    ASSERT_EQ(zone.results.value(Indicator::Shortfall), u"0"_s);
    EXPECT_FALSE(judgeRecord(zone).storageMet);
    EXPECT_FALSE(judgeRecord(p.zones.site()).storageMet);
    const QString text = buildZoneVerdict(zone);
    EXPECT_TRUE(text.contains(u"有效调蓄容积15 m³，小于所需控制容积20.1 m³"_s)) << text.toStdString();
    // A text that asks for 0 m³ more would contradict the verdict, so the sentence must stop at
    // the volumes.
    EXPECT_FALSE(text.contains(u"尚需调蓄容积0"_s)) << text.toStdString();

    // Enough storage still meets it.
    p.zones.record(1).lidRows[1][LidDepth] = u"5"_s;
    ASSERT_FALSE(runCalculation(p).stopped.has_value());
    EXPECT_TRUE(judgeRecord(p.zones.record(1)).storageMet);
}

TEST(Verdicts, AZoneThatFallsShortIsNamedWithWhatItNeeds)
{
    // The missing 5.1 m³ is 20.1 - 15, the same two volumes the zone's text quotes.
    ProjectModel p = calculatedProject(1);   // 79.88 % against 85 %, 5.1 m³ missing
    const ProjectVerdict verdict = judgeProject(p.zones);
    EXPECT_FALSE(verdict.met());
    // Short zones are listed by the number that record() takes, so 1 is the first zone.
    EXPECT_EQ(verdict.shortZones, QList<qsizetype>{1});
    const QString text = buildProjectVerdict(p.zones);
    EXPECT_TRUE(text.startsWith(u"结论：本项目不达标。整个地块实际年径流总量控制率79.88%，低于目标85%"_s)) << text.toStdString();
    EXPECT_TRUE(text.contains(u"未达标的汇水分区：(1)A区实际年径流总量控制率79.88%（目标85%），尚需调蓄容积5.1 m³。"_s))
        << text.toStdString();
    // Compared as a whole, to pin the order too: rate, then volumes, then the storage still
    // needed.
    EXPECT_EQ(buildZoneVerdict(p.zones.record(1)),
              u"A区：不达标。实际年径流总量控制率79.88%，低于目标85%；有效调蓄容积15 m³，小于所需控制容积20.1 m³，"
              u"尚需调蓄容积5.1 m³。"_s);

    // More storage: the zone and so the project meet their targets.
    p.zones.record(1).lidRows[1][LidDepth] = u"5"_s;
    ASSERT_FALSE(runCalculation(p).stopped.has_value());
    EXPECT_TRUE(judgeProject(p.zones).met());
    EXPECT_TRUE(buildProjectVerdict(p.zones).startsWith(u"结论：本项目达标。"_s));
    EXPECT_TRUE(buildZoneVerdict(p.zones.record(1)).startsWith(u"A区：达标。"_s));
}

TEST(Verdicts, OneZonesSurplusNeverHidesAnothersShortfall)
{
    ZoneList zones;
    // The site's results are set by hand and not calculated from the zones, so it can meet its
    // target while two zones miss theirs.
    zones.site().results = judged(u"86%"_s, u"85%"_s, u"-10"_s);
    // Each record is filled before the next addZone(), so no reference is used after the list has
    // grown.
    ZoneRecord &a = zones.record(zones.addZone());
    a.name = u"蓄水区"_s;
    a.results = judged(u"95%"_s, u"85%"_s, u"-30"_s);
    ZoneRecord &b = zones.record(zones.addZone());
    b.name = u"办公区"_s;
    b.results = judged(u"80%"_s, u"85%"_s, u"12.5"_s);
    ZoneRecord &c = zones.record(zones.addZone());
    c.name = u"广场"_s;
    c.results = judged(u"84%"_s, u"85%"_s, u"7.25"_s);

    const ProjectVerdict verdict = judgeProject(zones);
    EXPECT_TRUE(verdict.site.met());
    EXPECT_FALSE(verdict.met());
    EXPECT_EQ(verdict.shortZones, (QList<qsizetype>{2, 3}));
    // Drops the invisible word joiners and zero-width spaces; one of them inside a name or a sum
    // would make the plain searches below fail.
    const QString text = buildProjectVerdict(zones).remove(QChar(0x2060)).remove(QChar(0x200B));
    EXPECT_TRUE(text.startsWith(u"结论：本项目不达标。整个地块实际年径流总量控制率86%，不低于目标85%"_s)) << text.toStdString();
    EXPECT_TRUE(text.contains(u"(2)办公区"_s) && text.contains(u"(3)广场"_s)) << text.toStdString();
    EXPECT_FALSE(text.contains(u"蓄水区"_s));
    // Only the short zones are summed. Adding the first zone's -30 would give -10.25 and make the
    // shortfall vanish.
    EXPECT_TRUE(text.contains(u"各未达标分区尚需调蓄容积合计12.5+7.25=19.75 m³"_s)) << text.toStdString();
    EXPECT_TRUE(text.contains(u"不能补足另一汇水分区的不足"_s)) << text.toStdString();

    const DocTable table = buildVerdictTable(zones);
    // One heading row, three zones and the site.
    ASSERT_EQ(table.rowCount(), 5);
    EXPECT_EQ(table.headerRows, 1);
    EXPECT_EQ(rowTexts(table, 2), (QStringList{u"1"_s, u"蓄水区"_s, u"85%"_s, u"95%"_s, u"100"_s, u"80"_s, u"-30"_s, u"达标"_s}));
    EXPECT_EQ(table.text(3, 8), u"不达标"_s);
    EXPECT_EQ(table.text(4, 8), u"不达标"_s);
    // The site takes the next number after the zones, and its verdict has a wording of its own for
    // a total that passes while zones fail.
    EXPECT_EQ(rowTexts(table, 5), (QStringList{u"4"_s, u"整个地块"_s, u"85%"_s, u"86%"_s, u"100"_s, u"80"_s, u"-10"_s,
                                               u"合计达标，分区不达标"_s}));
}

TEST(FacilityList, EachZonesFacilitiesByNameAndTheSiteZoneByZone)
{
    const ProjectModel p = calculatedProject(3);
    const DocTable zone = buildZoneFacilityTable(p.zones.record(1));
    ASSERT_EQ(zone.rowCount(), 3);
    EXPECT_EQ(rowTexts(zone, 1), (QStringList{u"序号"_s, u"分区名称"_s, u"LID设施"_s, u"汇水面积(m²)"_s, u"面积(m²)"_s,
                                              u"深度(m)"_s, u"调蓄容积(m³)"_s}));
    EXPECT_EQ(rowTexts(zone, 2), (QStringList{u"1"_s, u"A区"_s, u"雨水花园"_s, u"500"_s, u"20"_s, u"0.3"_s, u"6"_s}));
    // The volume is not plain area times depth: 10 m² at 1 m gives 9 m³, not 10. The zone's name
    // is left empty here because the cell above is merged down over this row.
    EXPECT_EQ(rowTexts(zone, 3), (QStringList{u"2"_s, QString(), u"蓄水池"_s, u"500"_s, u"10"_s, u"1"_s, u"9"_s}));
    EXPECT_EQ(mergedBlocks(zone), (std::set<Block>{{2, 2, 3, 2}}));

    // The site: zone 1's two, none of zone 2, zone 3's two; numbered on through the table.
    const DocTable site = buildSiteFacilityTable(p.zones);
    ASSERT_EQ(site.rowCount(), 5);
    // Row 4 is zone 3's first facility: zone 1 took numbers 1 and 2, and zone 2 adds neither a row
    // nor a number.
    EXPECT_EQ(site.text(4, 1), u"3"_s);
    EXPECT_EQ(site.text(4, 2), p.zones.record(3).name);
    EXPECT_EQ(site.text(5, 3), u"透水铺装"_s);

    const DocTable none = buildZoneFacilityTable(p.zones.record(2));
    // On its own, a zone without facilities still gets a row that says so, unlike in the site's
    // table.
    ASSERT_EQ(none.rowCount(), 2);
    EXPECT_EQ(none.text(2, 2), u"无LID设施"_s);
}

TEST(PlaceName, TheProjectsPlaceWrittenInFull)
{
    struct Case {
        QString province, city, written;
    };
    // Short names gain their suffix, and names that already have one do not get a second. A
    // municipality given as both province and city is written once. A missing city becomes a dash
    // and leaves the province as entered; with both missing there is a single dash.
    const Case cases[] = {
        {u"湖北"_s, u"武汉"_s, u"湖北省武汉市"_s},
        {u"湖南省"_s, u"长沙市"_s, u"湖南省长沙市"_s},
        {u"北京"_s, u"北京"_s, u"北京市"_s},
        {u"广西"_s, u"南宁"_s, u"广西壮族自治区南宁市"_s},
        {u"湖北"_s, u"恩施州"_s, u"湖北省恩施州"_s},
        {u"湖南"_s, QString(), u"湖南-"_s},
        {QString(), QString(), u"-"_s},
    };
    for (const Case &c : cases)
        EXPECT_EQ(content::placeName(c.province, c.city), c.written) << c.written.toStdString();
}
