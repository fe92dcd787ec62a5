// The custom control-rate file: the editor's sort, the save (replace, quoting, encodings kept)
// and the region-exists check.
#include <gtest/gtest.h>
#include <QDir>
#include <QTemporaryDir>
#include "core/pipelist.h"
#include "core/textfile.h"
#include "data/custom_control_rates.h"
#include "data/rainfall_database.h"
#include "rainfall_test_support.h"

using namespace Qt::StringLiterals;
using namespace drellow;
using namespace drellow::rainfall_testing;

TEST(CustomControlRates, SortDropsIncompleteAndOrdersByIntegerRate)
{
    // Outer blanks and the percent sign are removed, so " 55% " and "8%" become 55 and 8. A pair
    // with a blank side is dropped, which leaves 70 just once, with 14.
    const QList<RatePair> typed = {
        {u"60"_s, u"10"_s}, {u" 55% "_s, u"8%"_s}, {u""_s, u"3"_s}, {u"70"_s, u"  "_s},
        {u"72.5"_s, u"13"_s}, {u"70"_s, u"14"_s}, {u"abc"_s, u"1"_s}, {u"65"_s, u"12"_s},
    };
    // The sort has to be stable: 72.5 and abc share the key 0, keep their typed order and stand
    // before 55.
    const QList<RatePair> expected = {
        {u"72.5"_s, u"13"_s}, {u"abc"_s, u"1"_s},   // not integers: key 0, in typed order
        {u"55"_s, u"8"_s}, {u"60"_s, u"10"_s}, {u"65"_s, u"12"_s}, {u"70"_s, u"14"_s},
    };
    EXPECT_EQ(sortControlRatePairs(typed), expected);
    EXPECT_TRUE(sortControlRatePairs({}).isEmpty());
}

TEST(CustomControlRates, LineQuotesOnlyPipesAndQuotes)
{
    EXPECT_EQ(customRateLine(u"北京"_s, u"通州"_s, {{u"55"_s, u"8"_s}, {u"60"_s, u"10"_s}}),
              u"北京|通州|55=8|60=10"_s);
    EXPECT_EQ(customRateLine(u"北京"_s, u"通州"_s, {}), u"北京|通州"_s);
    // A field with "|" or quotes is wrapped in quotes and its inner quotes are doubled, so both
    // names here are quoted while 55=8 stays bare.
    const QString line = customRateLine(u"甲|乙"_s, u"说\"明\" 区"_s, {{u"55"_s, u"8"_s}});
    EXPECT_EQ(line, u"\"甲|乙\"|\"说\"\"明\"\" 区\"|55=8"_s);
    EXPECT_EQ(splitStrict(line), (QStringList{u"甲|乙"_s, u"说\"明\" 区"_s, u"55=8"_s}));
    // Matching works on the unquoted fields; comparing the names with the raw line would miss this
    // region.
    EXPECT_TRUE(customLineMatches(line, u"甲|乙"_s, u"说\"明\" 区"_s));
}

TEST(CustomControlRates, NewFileIsGbkWithCrLf)
{
    QTemporaryDir dir;
    QString error;
    // The names are trimmed and the pairs go through the clean-up and sort tested above, so 60%,
    // typed second, is written first as 60=10.
    ASSERT_TRUE(saveCustomControlRate(dir.path(), u" 上海 "_s, u"浦东 "_s,
                                      {{u"70"_s, u"20"_s}, {u"60%"_s, u"10"_s}}, &error))
        << error.toStdString();
    EXPECT_EQ(readFile(customControlRateFilePath(dir.path())),
              encoded({u"上海|浦东|60=10|70=20"_s}, "GBK", false));
    EXPECT_EQ(customControlRateFileName(), u"自定义年径流总量控制率.txt"_s);
}

TEST(CustomControlRates, SaveReplacesTheRegionAndKeepsTheEncodingRead)
{
    struct Encoding {
        const char *name;
        bool bom;
    };
    for (const Encoding &e : {Encoding{"GBK", false}, Encoding{"UTF-8", true},
                              Encoding{"UTF-16LE", true}, Encoding{"UTF-16BE", true}}) {
        QTemporaryDir dir;
        const QString path = customControlRateFilePath(dir.path());
        // 北京|北京 stands here twice; both lines go and the new one is appended at the end. 北京|通州
        // stays, because province and city must both match.
        ASSERT_TRUE(writeFile(path, encoded({u"北京|北京|60=1"_s, u"广东|深圳|60=2"_s,
                                             u"北京|北京|70=3"_s, u"北京|通州|60=4"_s},
                                            e.name, e.bom)));
        ASSERT_TRUE(saveCustomControlRate(dir.path(), u"北京"_s, u"北京"_s, {{u"55"_s, u"9"_s}}));
        // Comparing whole files checks the encoding, the byte-order mark and the line ends at
        // once.
        EXPECT_EQ(readFile(path),
                  encoded({u"广东|深圳|60=2"_s, u"北京|通州|60=4"_s, u"北京|北京|55=9"_s}, e.name, e.bom))
            << e.name;
    }
}

// Saving rewrites the whole file, so going on after a failed read would lose the other regions'
// lines. The save has to stop with an error instead.
TEST(CustomControlRates, UnreadableFileIsNotOverwritten)
{
    QTemporaryDir dir;
    // A folder in the file's place cannot be read (nor replaced).
    ASSERT_TRUE(QDir(dir.path()).mkdir(customControlRateFileName()));
    QString error;
    EXPECT_FALSE(saveCustomControlRate(dir.path(), u"北京"_s, u"北京"_s, {{u"55"_s, u"9"_s}}, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(QFileInfo(customControlRateFilePath(dir.path())).isDir());
}

TEST(CustomControlRates, regionExists)
{
    // The shared database must be open before regionExists is handed its pointer, as most cases
    // below are answered from it.
    ASSERT_TRUE(openRainfallDatabase().ok());
    const RainfallDatabase *db = &sharedRainfallDatabase();
    QTemporaryDir dir;
    ASSERT_TRUE(writeFile(customControlRateFilePath(dir.path()),
                          encoded({u"上海|浦东|60=1"_s}, "UTF-8", true)));
    struct Case {
        QString province, city;
        bool exists;
    };
    // A hit in either source is enough, the custom file or the database. The city has to belong to
    // the province given, and an empty city matches nothing, even where the province is known.
    const Case cases[] = {
        {u"上海"_s, u"浦东"_s, true},      // custom line
        {u"上海"_s, u"上海"_s, false},
        {u"北京"_s, u"北京"_s, true},      // the top-level row and the city row
        {u"黑龙江"_s, u"哈尔滨"_s, true},
        {u"吉林"_s, u"哈尔滨"_s, false},   // another province's city
        {u"河北"_s, u"石家庄"_s, false},   // hidden in the database
        {u"黑龙江"_s, u""_s, false},
        {u" 黑龙江 "_s, u"哈尔滨 "_s, true},   // names are trimmed first
    };
    for (const Case &c : cases)
        EXPECT_EQ(regionExists(dir.path(), db, c.province, c.city).value(), c.exists)
            << c.province.toStdString() << "-" << c.city.toStdString();
    EXPECT_EQ(regionExistsQuestion(u"北京"_s, u"北京"_s), u"要添加的区域[北京-北京]已经存在，要覆盖吗？"_s);
}
