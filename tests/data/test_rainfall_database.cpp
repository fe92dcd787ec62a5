// The shipped, encrypted rainfall database: opening, checks, the queries and the failures.
#include <set>
#include <gtest/gtest.h>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include "core/temporary_files.h"
#include "data/program_version.h"
#include "data/rainfall_database.h"
#include "rainfall_test_support.h"

using namespace Qt::StringLiterals;
using namespace drellow;
using namespace drellow::rainfall_testing;

namespace {

// What the database must show, recounted from the build's sources.
struct Expected {
    int cities = 0;
    int provinces = 0;
};

// Recounts from the CSV in the source tree: after the heading line each non-empty line is one
// city, and the distinct first fields are the provinces. The file needs at least one line, since
// removeFirst() must not run on an empty list.
Expected expectedFromSources()
{
    const QString text = QString::fromUtf8(
        readFile(QStringLiteral(DRELLOW_SOURCE_DIR "/resources/rainfall/control_rates.csv")));
    QStringList lines = text.split(u'\n', Qt::SkipEmptyParts);
    lines.removeFirst();
    std::set<QString> provinces;
    for (const QString &line : lines)
        provinces.insert(line.section(u',', 0, 0));
    return {int(lines.size()), int(provinces.size())};
}

// The files that appear in this process's private temporary folder during the lifetime of
// the object, so that copies written meanwhile can be counted.
class PrivateTempFolder {
public:
    PrivateTempFolder() : before_(listed()) {}
    QStringList files() const
    {
        QStringList added;
        for (const QString &name : listed())
            if (!before_.contains(name))
                added.append(name);
        return added;
    }

private:
    static QStringList listed() { return QDir(privateTemporaryFolder()).entryList(QDir::Files); }
    QStringList before_;
};

} // namespace

TEST(RainfallDatabase, EmbeddedDatabaseOpensWithVersionAndCounts)
{
    const RainfallOpenResult first = openRainfallDatabase();
    ASSERT_TRUE(first.ok()) << first.detail().toStdString();
    const Expected expected = expectedFromSources();
    // Guards against an empty recount, which would let two zeros pass as equal below.
    EXPECT_GT(expected.cities, 0);
    EXPECT_EQ(first->cityCount, expected.cities);
    EXPECT_EQ(first->provinceCount, expected.provinces);

    RainfallDatabase &db = sharedRainfallDatabase();
    EXPECT_EQ(db.dataVersion().value(), programVersion());
    EXPECT_TRUE(QFileInfo(db.copyPath()).fileName().startsWith(u"tmp"_s));
    EXPECT_TRUE(QFileInfo::exists(db.copyPath()));
}

TEST(RainfallDatabase, SecondOpenReusesTheCopyAndRecounts)
{
    ASSERT_TRUE(openRainfallDatabase().ok());
    const QString copy = sharedRainfallDatabase().copyPath();
    // Set up only after the first copy exists and its path is noted: a second copy would land in
    // this folder and be the only file there.
    PrivateTempFolder temp;

    const RainfallOpenResult again = openRainfallDatabase();
    ASSERT_TRUE(again.ok());
    EXPECT_EQ(sharedRainfallDatabase().copyPath(), copy);
    EXPECT_TRUE(temp.files().isEmpty());
    EXPECT_EQ(again->cityCount, expectedFromSources().cities);
}

// The embedded database stays encrypted under the build's raw key: its bytes are no plain
// SQLite file, and it opens with no other key (none, the same digits taken as a passphrase,
// another raw key, a passphrase).
TEST(RainfallDatabase, OpensOnlyWithTheBuildsRawKey)
{
    const QByteArray key = rainfallDatabaseKey();
    ASSERT_TRUE(key.startsWith("x'") && key.endsWith("'") && key.size() == 67) << key.toStdString();
    EXPECT_FALSE(embeddedRainfallData().startsWith(QByteArray("SQLite format 3\0", 16)));
    QByteArray otherKey = key;
    otherKey[2] = otherKey[2] == '0' ? '1' : '0';
    for (const QByteArray &wrong : {QByteArray(), key.mid(2, 64), otherKey, QByteArray("not the password")}) {
        SCOPED_TRACE(wrong.toStdString());
        PrivateTempFolder temp;
        RainfallDatabase db;
        const RainfallOpenResult result = db.openCopyOf(embeddedRainfallData(), wrong);
        EXPECT_EQ(result.code(), ErrorCode::Database);
        // SQLite's own text, without wording: the window and the command line add their own.
        EXPECT_TRUE(result.detail().contains(u"not a database"_s)) << result.detail().toStdString();
        EXPECT_FALSE(db.isOpen());
        EXPECT_TRUE(temp.files().isEmpty());    // the useless copy does not stay behind
    }
    PrivateTempFolder temp;
    RainfallDatabase db;
    EXPECT_TRUE(db.openCopyOf(embeddedRainfallData(), key).ok());
}

TEST(RainfallDatabase, CopyIsWrittenToTheTemporaryFolder)
{
    PrivateTempFolder temp;
    RainfallDatabase db;
    ASSERT_TRUE(db.openCopyOf(embeddedRainfallData(), rainfallDatabaseKey()).ok());
    ASSERT_EQ(temp.files().size(), 1);
    EXPECT_TRUE(temp.files().first().startsWith(u"tmp"_s));
    EXPECT_EQ(QFileInfo(db.copyPath()).absolutePath(), privateTemporaryFolder());
    EXPECT_EQ(readFile(db.copyPath()), embeddedRainfallData());
}

TEST(RainfallDatabase, DamagedFilesFail)
{
    const QByteArray good = embeddedRainfallData();
    ASSERT_GT(good.size(), 4096);

    QByteArray flipped = good;
    for (int i = 100; i < 200; ++i)
        flipped[i] = char(flipped[i] ^ 0x5A);
    QByteArray truncated = good.left(1000);
    const QByteArray garbage(good.size(), 'x');

    for (const QByteArray &bytes : {flipped, truncated, garbage}) {
        RainfallDatabase db;
        const RainfallOpenResult result = db.openCopyOf(bytes, rainfallDatabaseKey());
        EXPECT_EQ(result.code(), ErrorCode::Database);
        EXPECT_FALSE(result.detail().isEmpty());
        EXPECT_FALSE(result.detail().contains(u"错误"_s));
    }
}

TEST(RainfallDatabase, VersionMustMatchExactly)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"v.db"_s);
    // "2.190" equals 2.19 as a number and begins with it as text, and "2.19 " equals it once
    // trimmed, so a numeric, prefix or trimming comparison would let one of them through.
    for (const QString &version : {u"2.190"_s, u"2.19 "_s, u"2.18"_s, u""_s}) {
        ASSERT_TRUE(makeDatabase(path, "k", version, {}, {}));
        RainfallDatabase db;
        EXPECT_EQ(db.openFile(path, "k").code(), ErrorCode::BadContent)
            << version.toStdString();
    }
    // Same path, password and empty tables as the refused files. Only the version differs, so it
    // is the version that got them refused.
    ASSERT_TRUE(makeDatabase(path, "k", u"2.19"_s, {}, {}));
    RainfallDatabase db;
    EXPECT_TRUE(db.openFile(path, "k").ok());
}

TEST(RainfallDatabase, QueriesOfTheShippedData)
{
    ASSERT_TRUE(openRainfallDatabase().ok());
    const RainfallDatabase &db = sharedRainfallDatabase();

    // Provinces in source order; only those with a shown city.
    const QStringList provinces = db.provinceNames().value();
    EXPECT_EQ(provinces.first(), u"北京"_s);
    EXPECT_TRUE(provinces.contains(u"黑龙江"_s));
    EXPECT_FALSE(provinces.contains(u"河北"_s));

    // Cities of a province by Sort: the source order of the divisions list.
    const auto heilongjiang = db.regionIdByName(u"黑龙江"_s).value();
    ASSERT_TRUE(heilongjiang);
    EXPECT_EQ(db.cityNames(*heilongjiang).value(),
              (QStringList{u"哈尔滨"_s, u"齐齐哈尔"_s, u"鸡西"_s, u"佳木斯"_s}));

    // Hidden regions are not listed but still found by name.
    const auto hebei = db.regionIdByName(u"河北"_s).value();
    ASSERT_TRUE(hebei);
    EXPECT_TRUE(db.cityNames(*hebei).value().isEmpty());
    const auto shijiazhuang = db.cityIdByName(u"石家庄"_s).value();
    ASSERT_TRUE(shijiazhuang);
    // A city without a table is an empty result of a successful query, not a failure.
    EXPECT_FALSE(db.controlRateData(*shijiazhuang).value());

    // A province and city of the same name: Q7 takes the city row.
    const auto beijingCity = db.cityIdByName(u"北京"_s).value();
    ASSERT_TRUE(beijingCity);
    EXPECT_NE(*beijingCity, db.regionIdByName(u"北京"_s).value());
    const auto data = db.controlRateData(*beijingCity).value();
    ASSERT_TRUE(data);
    // The text holds rate=rainfall pairs split by bars: 50 % goes with 10.2 mm. The closing bar in
    // the prefix makes sure that 12.1 is the whole second value, not the start of 12.15.
    EXPECT_TRUE(data->data1.startsWith(u"50=10.2|55=12.1|"_s));
    EXPECT_TRUE(data->source.contains(u"1983—2012"_s));

    // Q9 / Q10.
    const QList<RegionRow> rows = db.shownRegionsNamed(u"哈尔滨"_s).value();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(db.regionName(rows[0].parentId).value(), u"黑龙江"_s);
    // The province row and the city row share this name, and both are shown.
    EXPECT_EQ(db.shownRegionsNamed(u"北京"_s).value().size(), 2);
    EXPECT_TRUE(db.shownRegionsNamed(u"石家庄"_s).value().isEmpty());
}

TEST(RainfallDatabase, NamesAreBoundNotPasted)
{
    ASSERT_TRUE(openRainfallDatabase().ok());
    const RainfallDatabase &db = sharedRainfallDatabase();
    // Pasted into the SQL text, the first name would make a condition true for every row, and the
    // second would close the quote after 北京 and comment out the rest, so either could find a row.
    // As bound values they are just names that no region has.
    for (const QString &name : {u"x' OR '1'='1"_s, u"北京' --"_s, u"\"; DROP TABLE T_City; --"_s}) {
        EXPECT_FALSE(db.regionIdByName(name).value());
        EXPECT_FALSE(db.cityIdByName(name).value());
        EXPECT_TRUE(db.shownRegionsNamed(name).value().isEmpty());
    }
    // An ordinary name is still found after these lookups, so the empty results above do not come
    // from queries that stopped working.
    EXPECT_TRUE(db.regionIdByName(u"北京"_s).value());
}
