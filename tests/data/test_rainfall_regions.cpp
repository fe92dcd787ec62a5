// Province and city lists, the control-rate table of a chosen city and reloadRegions, over the
// shipped database and custom files in temporary program folders.
#include <gtest/gtest.h>
#include <QTemporaryDir>
#include "core/input_limits.h"
#include "data/custom_control_rates.h"
#include "data/rainfall_database.h"
#include "data/regions.h"
#include "rainfall_test_support.h"

using namespace Qt::StringLiterals;
using namespace drellow;
using namespace drellow::rainfall_testing;

namespace {

class Regions : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        ASSERT_TRUE(openRainfallDatabase().ok());
    }
    void writeCustom(const QStringList &lines)
    {
        ASSERT_TRUE(writeFile(customControlRateFilePath(folder.path()), encoded(lines, "GBK", false)));
    }
    RegionSelection selection() const { return RegionSelection(&sharedRainfallDatabase(), folder.path()); }

    QTemporaryDir folder;
};

} // namespace

TEST(RegionList, SortedByInitialsCaseInsensitiveWithoutDuplicates)
{
    RegionList list;
    EXPECT_TRUE(list.add(u"黑龙江"_s));
    EXPECT_TRUE(list.add(u"北京"_s));
    EXPECT_TRUE(list.add(u"湖北"_s));
    EXPECT_TRUE(list.add(u"bj"_s));        // "bj=bj" sorts with "BJ=北京"
    EXPECT_FALSE(list.add(u"北京"_s));
    EXPECT_FALSE(list.add(u"BJ"_s));       // "BJ=BJ" equals "bj=bj" without regard to case
    EXPECT_EQ(list.entries().size(), 4);
    EXPECT_EQ(list.initials(0), u"BJ"_s);
    EXPECT_EQ(list.names().mid(2), (QStringList{u"湖北"_s, u"黑龙江"_s}));   // HB < HLJ
    EXPECT_EQ(list.entries().last(), u"HLJ=黑龙江"_s);
}

TEST(RegionList, FilteringByTypedInitials)
{
    RegionList list;
    for (const QString &name : {u"黑龙江"_s, u"湖北"_s, u"北京"_s, u"海南"_s})
        list.add(name);
    const std::pair<QString, QStringList> cases[] = {
        {u"h"_s, {u"湖北"_s, u"黑龙江"_s, u"海南"_s}},   // HB, HLJ, HN
        {u"hl"_s, {u"黑龙江"_s}},
        {u" HLJ "_s, {u"黑龙江"_s}},
        {u"hljx"_s, {}},                    // longer than the initials
        {u"黑"_s, {u"湖北"_s, u"黑龙江"_s, u"海南"_s}},   // the character's initial
        {u"黑龙"_s, {u"黑龙江"_s}},
        {u""_s, list.names()},
        {u"q"_s, {}},
    };
    for (const auto &[typed, expected] : cases)
        EXPECT_EQ(list.filterNames(typed), expected) << typed.toStdString();
}

TEST(controlRateTable, LooseSplittingAndGridTexts)
{
    EXPECT_EQ(controlRateTableFromText(u"55=12.1|60=14.2"), (QStringList{u"55=12.1"_s, u"60=14.2"_s}));
    EXPECT_EQ(controlRateTableFromText(u" 55=12.1 | 60=14.2 \r\n70=20"),
              (QStringList{u"55=12.1"_s, u"60=14.2"_s, u"70=20"_s}));
    EXPECT_EQ(controlRateTableFromText(u"\"55 = 1\"|60=2"), (QStringList{u"55 = 1"_s, u"60=2"_s}));
    EXPECT_TRUE(controlRateTableFromText(u"").isEmpty());

    const ControlRateGridTexts grid = controlRateGridTexts({u"55=12.1"_s, u"60=14.2"_s});
    EXPECT_EQ(grid.rateHeader, u"目标年径流总量控制率(%)"_s);
    EXPECT_EQ(grid.rainfallHeader, u"目标设计降雨量(mm)"_s);
    EXPECT_EQ(grid.rates, (QStringList{u"55%"_s, u"60%"_s}));
    EXPECT_EQ(grid.rainfalls, (QStringList{u"12.1"_s, u"14.2"_s}));
}

TEST_F(Regions, ProvincesFromDatabaseAndCustomFile)
{
    writeCustom({u"上海|上海|60=10|70=20"_s, u""_s, u"   "_s, u"北京|通州|60=1"_s,
                 u"\"福|建\"|厦门|60=1"_s});
    RegionSelection s = selection();
    ASSERT_TRUE(s.loadProvinces());
    const QStringList names = s.provinces().names();
    EXPECT_EQ(names.count(u"北京"_s), 1);        // database and custom file: listed once
    EXPECT_TRUE(names.contains(u"上海"_s));
    EXPECT_TRUE(names.contains(u"福|建"_s));     // quoted field
    EXPECT_TRUE(names.contains(u"黑龙江"_s));
    EXPECT_FALSE(names.contains(u"河北"_s));     // hidden
    EXPECT_EQ(s.customRateLines().size(), 3);    // blank lines dropped
    EXPECT_EQ(s.provinces().entries().first(), u"BJ=北京"_s);
}

TEST_F(Regions, CitiesOfDatabaseAndCustomProvinces)
{
    writeCustom({u"上海|浦东|60=10"_s, u"北京|通州|60=1"_s, u"上海|上海|60=10"_s, u"上海|浦东|70=1"_s});
    RegionSelection s = selection();
    ASSERT_TRUE(s.loadProvinces());
    ASSERT_TRUE(s.loadCities(u"北京"_s));
    EXPECT_EQ(s.cities().names(), (QStringList{u"北京"_s, u"通州"_s}));
    ASSERT_TRUE(s.loadCities(u"上海"_s));
    EXPECT_EQ(s.cities().names(), (QStringList{u"浦东"_s, u"上海"_s}));   // PD, SH
    ASSERT_TRUE(s.loadCities(u"河北"_s));                      // found by Q5, but no shown city
    EXPECT_TRUE(s.cities().isEmpty());
    ASSERT_TRUE(s.loadCities(u"黑龙江"_s));
    // HEB, JMS, JX, QQHE
    EXPECT_EQ(s.cities().names(), (QStringList{u"哈尔滨"_s, u"佳木斯"_s, u"鸡西"_s, u"齐齐哈尔"_s}));
}

TEST_F(Regions, CustomTableWinsAndTheLaterLineWins)
{
    writeCustom({u"北京|北京|60=1|70=2"_s, u"北京|北京|60=3|70=4"_s, u"吉林|白城"_s});
    RegionSelection s = selection();
    ASSERT_TRUE(s.loadProvinces());

    const auto beijing = s.findControlRateTable(u"北京"_s, u"北京"_s).value();
    ASSERT_TRUE(beijing);
    EXPECT_TRUE(beijing->fromCustomFile);
    EXPECT_EQ(beijing->table, (QStringList{u"60=3"_s, u"70=4"_s}));
    EXPECT_EQ(beijing->source, u"自定义年径流总量控制率"_s);

    // A custom line without pairs falls back to the database.
    const auto baicheng = s.findControlRateTable(u"吉林"_s, u"白城"_s).value();
    ASSERT_TRUE(baicheng);
    EXPECT_FALSE(baicheng->fromCustomFile);
    EXPECT_EQ(baicheng->table.size(), 9);
    EXPECT_EQ(baicheng->table.first(), u"50=8.0"_s);
    EXPECT_FALSE(baicheng->source.isEmpty());

    // The database lookup is by city name alone, whatever the province.
    EXPECT_TRUE(s.findControlRateTable(u"广东"_s, u"哈尔滨"_s).value());
    // Hidden city without a table, unknown city, no city: found nothing, and no error.
    for (const QString &city : {u"石家庄"_s, u"无此城"_s, u""_s}) {
        const auto none = s.findControlRateTable(u"河北"_s, city);
        ASSERT_TRUE(none.ok()) << none.detail().toStdString();
        EXPECT_FALSE(none.value()) << city.toStdString();
    }
}

TEST_F(Regions, OverlongCustomTableIsRefusedWithAMessage)
{
    // Pairs up to the limit are a table; one more, or a long line of bare separators, is
    // refused before the table is built: no grid of a hundred thousand columns.
    QStringList atLimit, overLimit;
    for (int i = 0; i < limits::MaxControlRatePairs; ++i)
        atLimit << u"%1=%2"_s.arg(i % 100).arg(i);
    overLimit = atLimit;
    overLimit << u"99=1"_s;
    writeCustom({u"测试省|满市|"_s + atLimit.join(u'|'), u"测试省|超市|"_s + overLimit.join(u'|'),
                 u"测试省|竖线市|"_s + QString(200000, u'|')});
    RegionSelection s = selection();
    ASSERT_TRUE(s.loadProvinces());

    const auto full = s.findControlRateTable(u"测试省"_s, u"满市"_s);
    ASSERT_TRUE(full.ok()) << full.detail().toStdString();
    ASSERT_TRUE(full.value());
    EXPECT_EQ(full.value()->table, atLimit);

    for (const QString &city : {u"超市"_s, u"竖线市"_s}) {
        const auto refused = s.findControlRateTable(u"测试省"_s, city);
        ASSERT_FALSE(refused.ok()) << city.toStdString();
        EXPECT_EQ(refused.code(), ErrorCode::BadContent);
        EXPECT_TRUE(refused.detail().contains(city)) << refused.detail().toStdString();
        EXPECT_TRUE(refused.detail().contains(u"多于1000对"_s)) << refused.detail().toStdString();

        // Choosing the city says why and leaves no table behind.
        EXPECT_FALSE(s.chooseCity(u"测试省"_s, city));
        EXPECT_TRUE(s.controlRateTable().isEmpty());
        EXPECT_EQ(s.lastFailure().code(), ErrorCode::BadContent);
    }
}

TEST_F(Regions, ChoosingProvinceAndCity)
{
    writeCustom({u"上海|浦东"_s});
    RegionSelection s = selection();
    ASSERT_TRUE(s.loadProvinces());

    EXPECT_EQ(s.chooseProvince(u" 黑龙江 "_s), u"哈尔滨"_s);
    EXPECT_EQ(s.selectedProvince(), u"黑龙江"_s);
    EXPECT_EQ(s.selectedCity(), u"哈尔滨"_s);
    EXPECT_TRUE(s.hasLocation());
    EXPECT_EQ(s.controlRateTable().first(), u"50=7.0"_s);

    // A city with no table anywhere: the table is emptied, the caller keeps its grid.
    EXPECT_FALSE(s.chooseCity(u"上海"_s, u"浦东"_s));
    EXPECT_TRUE(s.controlRateTable().isEmpty());
    EXPECT_TRUE(s.selectedCity().isEmpty());     // not in the current city list

    // A province without listed cities leaves the table as it was.
    s.chooseProvince(u"黑龙江"_s);
    const QStringList before = s.controlRateTable();
    EXPECT_FALSE(s.chooseProvince(u"河北"_s));
    EXPECT_EQ(s.controlRateTable(), before);
    EXPECT_FALSE(s.hasLocation());
}

TEST_F(Regions, reloadRegions)
{
    writeCustom({u"广东|深圳|60=5|70=9"_s});
    RegionSelection s = selection();
    EXPECT_TRUE(s.reloadRegions(u"广东"_s, u"深圳"_s));
    EXPECT_EQ(s.controlRateTable(), (QStringList{u"60=5"_s, u"70=9"_s}));
    EXPECT_EQ(s.selectedCity(), u"深圳"_s);

    // A city the province does not list keeps the first city's table.
    EXPECT_FALSE(s.reloadRegions(u"黑龙江"_s, u"深圳"_s));
    EXPECT_EQ(s.chosenProvinceItem(), u"黑龙江"_s);
    EXPECT_TRUE(s.chosenCityItem().isEmpty());
    EXPECT_EQ(s.controlRateTable().first(), u"50=7.0"_s);

    EXPECT_FALSE(s.reloadRegions(u"无此省"_s, u"深圳"_s));
    EXPECT_FALSE(s.hasLocation());
}

TEST(RegionsFixture, CityNameUnderTwoProvincesTakesTheFirstRow)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"r.db"_s);
    ASSERT_TRUE(makeDatabase(path, "k", u"2.19"_s,
                             {{1, u"甲省", 0, 1, 2}, {2, u"乙省", 0, 1, 1}, {3, u"同名", 1, 1, 1},
                              {4, u"同名", 2, 1, 1}, {5, u"隐藏", 2, 0, 2}, {6, u" 宽 ", 2, 1, 3}},
                             {{3, u"60=1|70=2"}, {4, u"60=3|70=4"}, {5, u"60=5"}}));
    RainfallDatabase db;
    ASSERT_TRUE(db.openFile(path, "k").ok());
    EXPECT_EQ(db.cityCount(), 3);
    EXPECT_EQ(db.provinceCount(), 2);
    EXPECT_EQ(db.provinceNames().value(), (QStringList{u"乙省"_s, u"甲省"_s}));   // by Sort

    RegionSelection s(&db, dir.path());
    ASSERT_TRUE(s.loadProvinces());
    s.chooseProvince(u"乙省"_s);
    EXPECT_EQ(s.cities().names(), (QStringList{u"宽"_s, u"同名"_s}));   // trimmed, hidden left out
    EXPECT_TRUE(s.chooseCity(u"乙省"_s, u"同名"_s));
    EXPECT_EQ(s.controlRateTable(), (QStringList{u"60=1"_s, u"70=2"_s}));   // province 甲's row
    // A hidden city is still found by name.
    EXPECT_TRUE(s.chooseCity(u"乙省"_s, u"隐藏"_s));
    EXPECT_TRUE(s.selectedCity().isEmpty());
}
