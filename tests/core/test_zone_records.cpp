// The zone record vocabulary, the row layouts and the zone list's naming rules.
#include "calc_test_support.h"

#include <stdexcept>
#include <QSet>

#include "core/zone_records.h"
#include "model_test_lines.h"

using namespace drellow;
using namespace drellow::testing;
using namespace Qt::StringLiterals;

TEST(ZoneRecords, FixedNamesAndRowLayouts)
{
    EXPECT_EQ(siteName(), u"整个地块"_s);
    EXPECT_EQ(zoneNamePattern(), u"第%d汇水分区"_s);

    EXPECT_EQ(runoffHeaders(),
              (QStringList{u"汇水面种类"_s, u"雨量径流系数φ"_s, u"流量径流系数ψ"_s, u"面积(m2)"_s, QString()}));
    EXPECT_EQ(runoffColumnWidths(), (std::vector<int>{250, 95, 95, 55, 26}));
    EXPECT_EQ(lidHeaders(),
              (QStringList{u"LID设施名称"_s, u"汇水面积(m2)"_s, u"面积(m2)"_s, u"深度m"_s, u"孔隙率%"_s,
                           u"SS去除率%"_s, u"安全系数%"_s, u"调蓄容积(m3)"_s, QString()}));
    EXPECT_EQ(lidColumnWidths(), (std::vector<int>{100, 80, 60, 40, 50, 65, 65, 80, 26}));
    EXPECT_EQ(runoffHeaders().size(), RunoffCellCount);
    EXPECT_EQ(lidHeaders().size(), LidCellCount);
}

TEST(ZoneRecords, VariableNamesInTheirFixedOrder)
{
    const QStringList &names = variableNames();
    ASSERT_EQ(names.size(), 37);
    EXPECT_EQ(QSet<QString>(names.begin(), names.end()).size(), 37);
    const std::pair<int, QString> spots[] = {
        {0, u"下垫面组成及径流系数一览表"_s},
        {8, u"LID设施对SS综合去除率计算过程"_s},
        {9, u"目标年径流总量控制率(%)"_s},
        {20, u"占地面积(m2)"_s},
        {21, u"雨量综合径流系数φ"_s},
        {28, u"LID设施容积安全系数(%)"_s},
        {33, u"年径流污染去除率(%)"_s},
        {34, u"单位硬化面积调蓄容积(m3/m2)"_s},
        {35, u"径流量(m3)"_s},
        {36, u"实际年径流总量控制率计算过程"_s},
    };
    for (const auto &[index, name] : spots) {
        SCOPED_TRACE(index);
        EXPECT_EQ(names[index], name);
    }
    // The catchment total is a result entry but no marker.
    EXPECT_FALSE(names.contains(u"LID汇水分区总面积(m2)"_s));
}

TEST(ZoneRecords, EveryCalculatedEntryButTheCatchmentTotalIsAMarker)
{
    ProjectModel p = makeProject(1);
    p.zones.record(1).runoffRows = {runoffRow(u"绿地"_s, u"0.15"_s, u"0.2"_s, u"100"_s)};
    p.zones.record(1).lidRows = {lidRow(u"雨水花园"_s, u"100"_s, u"10"_s, u"0.3"_s, u"40"_s, u"80"_s, u"100"_s)};
    runCalculation(p);
    const QStringList names = resultNames(p.zones.record(1));
    ASSERT_EQ(names.size(), 29);
    for (const QString &name : names) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(variableNames().contains(name), name != u"LID汇水分区总面积(m2)"_s);
    }
}

TEST(ZoneRecords, ResultTextIsTrimmedOrADash)
{
    ZoneRecord record;
    record.results = resultsOf({u"占地面积(m2)= 12.5 "_s, u"控制容积(m3)="_s, u"径流量(m3)=  "_s});
    EXPECT_EQ(resultText(record, Indicator::SiteArea), u"12.5"_s);
    EXPECT_EQ(resultText(record, Indicator::ControlVolume), u"-"_s);
    EXPECT_EQ(resultText(record, Indicator::RunoffVolume), u"-"_s);
    EXPECT_EQ(resultText(record, Indicator::Storage), u"-"_s);
}

TEST(ZoneList, SiteFirstThenGeneratedNames)
{
    ZoneList zones;
    ASSERT_EQ(zones.count(), 1);
    EXPECT_EQ(zones.zoneCount(), 0);
    EXPECT_EQ(zones.key(0), u"整个地块"_s);
    EXPECT_EQ(zones.site().name, u"整个地块"_s);

    EXPECT_EQ(zones.addZone(), 1);
    EXPECT_EQ(zones.addZone(), 2);
    EXPECT_EQ(zones.addZone(), 3);
    EXPECT_EQ(zones.record(2).name, u"第2汇水分区"_s);
    EXPECT_EQ(zones.key(3), u"第3汇水分区"_s);
}

TEST(ZoneList, FirstFreeNumberIsReusedButRenamesFreeNothing)
{
    ZoneList zones;
    zones.addZone();
    zones.addZone();
    zones.addZone();
    zones.removeZone(2);   // keys 1 and 3 remain
    EXPECT_EQ(zones.nextGeneratedName(), u"第2汇水分区"_s);
    // A key finds its zone wherever the deletions before it moved it; a gone key finds none.
    EXPECT_EQ(zones.indexOfKey(u"第3汇水分区"_s), 2);
    EXPECT_EQ(zones.indexOfKey(u"第2汇水分区"_s), -1);
    EXPECT_EQ(zones.indexOfKey(zones.key(0)), -1);   // the site is no zone

    // Renaming zone 1 keeps its key: the next zone is number 2, and zone 1 keeps its new name.
    zones.record(1).name = u"北区"_s;
    const qsizetype added = zones.addZone();
    EXPECT_EQ(added, 3);
    EXPECT_EQ(zones.record(added).name, u"第2汇水分区"_s);
    EXPECT_EQ(zones.record(1).name, u"北区"_s);
    EXPECT_EQ(zones.key(1), u"第1汇水分区"_s);
    EXPECT_EQ(zones.indexOfKey(u"第1汇水分区"_s), 1);
    EXPECT_EQ(zones.indexOfKey(u"北区"_s), -1);      // names are no keys
    EXPECT_EQ(zones.indexOfKey(u"第2汇水分区"_s), 3);
    EXPECT_EQ(zones.nextGeneratedName(), u"第4汇水分区"_s);

    // A zone renamed to a generated name does not block that name either: only keys count.
    zones.record(1).name = u"第4汇水分区"_s;
    EXPECT_EQ(zones.nextGeneratedName(), u"第4汇水分区"_s);
}

TEST(ZoneList, RemoveIgnoresTheSiteAndClearKeepsOnlyAnEmptySite)
{
    ZoneList zones;
    zones.addZone();
    zones.removeZone(0);
    zones.removeZone(5);
    EXPECT_EQ(zones.count(), 2);

    zones.site().results = resultsOf({u"占地面积(m2)=1"_s});
    zones.site().lidRows = {{u"x"_s}};
    zones.clearZones();
    EXPECT_EQ(zones.count(), 1);
    EXPECT_TRUE(zones.site().results.isEmpty());
    EXPECT_TRUE(zones.site().lidRows.isEmpty());
    EXPECT_EQ(zones.nextGeneratedName(), u"第1汇水分区"_s);
}

TEST(ZoneList, AnIdFollowsItsZoneAndIsNeverGivenAgain)
{
    ZoneList zones;
    EXPECT_EQ(zones.id(0), ZoneId(0));
    zones.addZone();
    zones.addZone();
    zones.addZone();
    const ZoneId second = zones.id(2), third = zones.id(3);
    zones.record(3).name = u"南区"_s;

    // Removing an earlier zone moves the others; their ids find them at their new places.
    zones.removeZone(1);
    EXPECT_EQ(zones.indexOf(second), 1);
    EXPECT_EQ(zones.indexOf(third), 2);
    ASSERT_NE(zones.find(third), nullptr);
    EXPECT_EQ(zones.find(third)->name, u"南区"_s);

    // A removed zone is gone for good: its generated name comes back, its id does not.
    zones.removeZone(1);
    EXPECT_EQ(zones.indexOf(second), -1);
    EXPECT_EQ(zones.find(second), nullptr);
    const qsizetype added = zones.addZone();
    EXPECT_EQ(zones.record(added).name, u"第1汇水分区"_s);
    EXPECT_NE(zones.id(added), second);
    EXPECT_EQ(zones.indexOf(zones.id(added)), added);

    // Nor after the list is cleared (a new or opened project).
    const ZoneId before = zones.id(added);
    zones.clearZones();
    EXPECT_EQ(zones.indexOf(before), -1);
    EXPECT_EQ(zones.indexOf(third), -1);
    const qsizetype fresh = zones.addZone();
    EXPECT_NE(zones.id(fresh), before);
    EXPECT_EQ(zones.indexOf(ZoneId(0)), 0);
}

TEST(ZoneList, AnIndexOutOfRangeIsRefused)
{
    ZoneList zones;
    zones.addZone();
    for (const qsizetype bad : {qsizetype(-1), qsizetype(2), qsizetype(1000)}) {
        SCOPED_TRACE(bad);
#ifdef QT_NO_DEBUG
        EXPECT_THROW(zones.record(bad), std::out_of_range);
        EXPECT_THROW(zones.key(bad), std::out_of_range);
#else
        EXPECT_DEATH(zones.record(bad), "out of range");
        EXPECT_DEATH(zones.id(bad), "out of range");
#endif
    }
}

TEST(RowStrings, GridRowsRoundTripThroughTheStrictSplit)
{
    // A row taken from the runoff grid quotes a kind with a blank; splitting gives the cells back.
    const QStringList blank{u"透水 铺装"_s, u"0.3"_s, u"0.4"_s, u"10"_s, QString()};
    const QString stored = joinLoose(blank);
    EXPECT_EQ(stored, u"\"透水 铺装\"|0.3|0.4|10|"_s);
    EXPECT_EQ(splitStrict(stored), blank);

    const QStringList plain{u"硬化路面"_s, u"0.9"_s, u"0.85"_s, u"12.5"_s, QString()};
    EXPECT_EQ(joinLoose(plain), u"硬化路面|0.9|0.85|12.5|"_s);
    EXPECT_EQ(splitStrict(joinLoose(plain)).size(), RunoffCellCount);
}
