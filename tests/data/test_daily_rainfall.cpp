// Control-rate tables from daily rainfall: reading series files, complete years, the captured-
// volume method on a hand-worked series, and a real station series against its published table.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include "core/input_limits.h"
#include "core/numbers.h"
#include "data/daily_rainfall.h"
#include "data_test_support.h"

using namespace Qt::StringLiterals;
using namespace drellow;
using namespace drellow::testing;

namespace {

// Every day of the years first..last with 0 mm, then the given days replaced or removed.
struct DayEdit {
    QDate date;
    QString precipitation;         // the text written; "-" removes the line
    // An edit that gives no temperature writes an empty field, not the default of 10, so that day
    // has no temperature.
    QString temperature = QString();
};

QStringList dailyLines(int first, int last, const QList<DayEdit> &edits = {})
{
    QStringList lines{u"date,precip_mm,tmean_c"_s};
    for (QDate d(first, 1, 1); d <= QDate(last, 12, 31); d = d.addDays(1)) {
        QString precipitation = u"0.0"_s, temperature = u"10"_s;
        bool removed = false;
        // The loop does not stop at a match, so the last edit of a date wins.
        for (const DayEdit &edit : edits) {
            if (edit.date == d) {
                removed = edit.precipitation == u"-"_s;
                precipitation = edit.precipitation;
                temperature = edit.temperature;
            }
        }
        if (!removed)
            lines.append(d.toString(u"yyyy-MM-dd"_s) + u',' + precipitation + u',' + temperature);
    }
    return lines;
}

DailyRainfallSeries parsed(const QStringList &lines)
{
    DailyRainfallSeries series;
    QString error;
    // A non-fatal check, since a function that returns a value cannot use ASSERT; after a failure
    // the caller goes on with whatever the series holds.
    EXPECT_TRUE(parseDailyRainfall(lines, series, &error)) << error.toStdString();
    return series;
}

QStringList formatted(const QList<double> &values)
{
    QStringList texts;
    for (double v : values)
        texts.append(formatFixed(v, 1));
    return texts;
}

} // namespace

TEST(DailyRainfall, ReadsTheUsualLayouts)
{
    // The three lists run in parallel: index i of each describes the same expected day.
    struct Case {
        const char *what;
        QStringList lines;
        QList<QDate> dates;
        QList<std::optional<double>> precipitation;
        QList<std::optional<double>> temperature;
    };
    const QDate a(2001, 3, 1), b(2001, 3, 2);
    // Besides the separators, the rows fix two rules: days come back sorted by date even when the
    // file is not, and a blank or a word such as trace gives a day without a value instead of
    // dropping the day.
    const Case cases[] = {
        {"csv with header", {u"date,precip_mm"_s, u"2001-03-01,1.5"_s, u"2001-03-02,0"_s}, {a, b}, {1.5, 0.0}, {std::nullopt, std::nullopt}},
        {"slashes, no header", {u"2001/3/2,4"_s, u"2001/03/01,2.5"_s}, {a, b}, {2.5, 4.0}, {std::nullopt, std::nullopt}},
        {"compact dates, blanks", {u"日期  降水  气温"_s, u"20010301   3.2   -1.5"_s, u""_s, u"20010302\t0.1\t4"_s}, {a, b}, {3.2, 0.1}, {-1.5, 4.0}},
        {"semicolons, quotes", {u"\"2001-03-01\";\"7\";\"\""_s, u"2001-03-02;;2"_s}, {a, b}, {7.0, std::nullopt}, {std::nullopt, 2.0}},
        {"missing values", {u"2001-03-01,,"_s, u"2001-03-02,trace,3"_s, u"2001-03-03,1"_s}, {a, b, QDate(2001, 3, 3)}, {std::nullopt, std::nullopt, 1.0}, {std::nullopt, 3.0, std::nullopt}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const DailyRainfallSeries series = parsed(c.lines);
        // Fatal, because the loop below indexes the expected lists by the number of days read.
        ASSERT_EQ(series.days.size(), c.dates.size());
        for (qsizetype i = 0; i < series.days.size(); ++i) {
            EXPECT_EQ(series.days[i].date, c.dates[i]);
            EXPECT_EQ(series.days[i].precipitation, c.precipitation[i]);
            EXPECT_EQ(series.days[i].temperature, c.temperature[i]);
        }
    }
}

// A value that is text but no number is a missing day the user is told about, line by line.
TEST(DailyRainfall, ValuesThatAreNoNumbersAreCountedAndNamed)
{
    QStringList many{u"date,p"_s};
    for (int d = 1; d <= 12; ++d)
        many << u"2001-01-"_s + QString::number(d).rightJustified(2, u'0') + u",x"_s;
    // One real number keeps the file usable; a file with none at all is refused, as the next test
    // shows.
    many << u"2001-01-13,1"_s;
    struct Case {
        const char *what;
        QStringList lines;
        qsizetype count;
        QString notice;
    };
    const Case cases[] = {
        {"numbers and blanks", {u"2001-03-01,1"_s, u"2001-03-02,"_s, u"2001-03-03, "_s}, 0, QString()},
        {"one text", {u"date,p"_s, u"2001-03-01,1"_s, u"2001-03-02,abc"_s}, 1,
         u"第3行的日降雨量“abc”不是数值，已按缺测处理。"_s},
        {"two texts", {u"2001-03-01,1,2"_s, u"2001-03-02,1mm"_s, u"2001-03-03,—"_s}, 2,
         u"共2行的日降雨量不是数值，已按缺测处理：第2、3行。"_s},
        {"more than are named", many, 12,
         u"共12行的日降雨量不是数值，已按缺测处理：第2、3、4、5、6、7、8、9、10、11行等。"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const DailyRainfallSeries series = parsed(c.lines);
        EXPECT_EQ(series.nonNumericCount, c.count);
        EXPECT_EQ(nonNumericNotice(series), c.notice);
        if (c.count > 0) {
            // In every case with a count above zero the second day is one of those with a text
            // value.
            EXPECT_FALSE(series.days.at(1).precipitation.has_value()) << "a missing day";
        }
    }
    DailyRainfallSeries temperatures;
    // With the temperature kind the second column is read as the temperature, and the notice must
    // use the same kind to name the right quantity. The error pointer may be null.
    ASSERT_TRUE(parseDailyRainfall({u"2001-03-01,5"_s, u"2001-03-02,warm"_s}, temperatures, nullptr,
                                   DailyFileKind::Temperature));
    EXPECT_EQ(nonNumericNotice(temperatures, DailyFileKind::Temperature),
              u"第2行的日平均气温“warm”不是数值，已按缺测处理。"_s);
}

TEST(DailyRainfall, RefusesBadFilesNamingTheLine)
{
    struct Case {
        QStringList lines;
        QString expectedStart;   // empty: no line is named
        QString mentions;
    };
    const Case cases[] = {
        {{u"date,p"_s, u"2001-01-01,1"_s, u"2001-02-30,1"_s}, u"第3行"_s, u"2001-02-30"_s},
        {{u"2001-01-01,1"_s, u"01/02/2001,1"_s}, u"第2行"_s, u"01/02/2001"_s},
        {{u"2001-03/01,1"_s}, u"第1行"_s, u"2001-03/01"_s},                // mixed separators
        {{u"2001-01-01,1"_s, u"2001-1-022,1"_s}, u"第2行"_s, u"2001-1-022"_s},
        {{u"2001-01-01,1"_s, u"2001010x,1"_s}, u"第2行"_s, u"2001010x"_s},
        {{u"2001-01-01,1"_s, u"abc,1"_s}, u"第2行"_s, u"abc"_s},          // a header only comes first
        {{u"2001-01-01,1"_s, u""_s, u"2001-01-02,-0.5"_s}, u"第3行"_s, u"负数"_s},
        {{u"2001-01-02,1"_s, u"2001-01-01,1"_s, u"2001-01-02,2"_s}, u"第3行"_s, u"重复"_s},
        {{u"date,p"_s, u"2001-01-01,"_s, u"2001-01-02,x"_s}, QString(), u"没有可用"_s},
        {{u"date,p"_s}, QString(), u"没有可用"_s},
        {{}, QString(), u"没有可用"_s},
        // Depths and temperatures no weather gives: every sum of the method would overflow.
        {{u"2001-01-01,1"_s, u"2001-01-02,1e308"_s}, u"第2行"_s, u"日降雨量“1e308”超出合理范围（0～3000mm）"_s},
        {{u"2001-01-01,3000.5"_s}, u"第1行"_s, u"超出合理范围"_s},
        {{u"2001-01-01,1,1e308"_s}, u"第1行"_s, u"日平均气温“1e308”超出合理范围"_s},
        {{u"2001-01-01,1,-101"_s}, u"第1行"_s, u"日平均气温“-101”"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.lines.join(u" / "_s).toStdString());
        DailyRainfallSeries series;
        QString error;
        EXPECT_FALSE(parseDailyRainfall(c.lines, series, &error));
        // A refused file leaves no days behind, not even the good ones read before the bad line.
        EXPECT_TRUE(series.days.isEmpty());
        if (!c.expectedStart.isEmpty()) {
            EXPECT_TRUE(error.startsWith(c.expectedStart)) << error.toStdString();
        } else {
            // 行 is the word for line in these messages, so its absence shows that no line was
            // named.
            EXPECT_FALSE(error.contains(u"行"_s)) << error.toStdString();
        }
        EXPECT_TRUE(error.contains(c.mentions)) << error.toStdString();
    }
}

TEST(DailyRainfall, ReadsFilesInEveryProjectEncodingAndMergesTemperatures)
{
    QTemporaryDir dir;
    const QStringList lines{u"日期,日降水量(mm)"_s, u"2001-03-01,12.5"_s, u"2001-03-02,3"_s};
    // UTF-8 appears with and without a byte order mark because it must be recognised either way;
    // the two UTF-16 forms are tested with their mark.
    const struct {
        const char *encoding;
        bool bom;
    } encodings[] = {{"GBK", false}, {"UTF-8", true}, {"UTF-8", false}, {"UTF-16LE", true}, {"UTF-16BE", true}};
    for (const auto &e : encodings) {
        SCOPED_TRACE(e.encoding);
        // The mark is part of the file name so that the two UTF-8 cases do not share a file.
        const QString path = dir.filePath(QString::fromLatin1(e.encoding) + (e.bom ? u"-bom.csv"_s : u".csv"_s));
        ASSERT_TRUE(writeBytes(path, encodeLines(lines, e.encoding, e.bom)));
        DailyRainfallSeries series;
        QString error;
        ASSERT_TRUE(readDailyRainfall(path, series, &error)) << error.toStdString();
        ASSERT_EQ(series.days.size(), 2);
        EXPECT_EQ(series.days[0].precipitation, 12.5);
    }

    const QString temperaturePath = dir.filePath(u"t.csv"_s);
    // The dates overlap only in part: 28 February is not in the rain series, and 1 March has no
    // temperature here. Merging by position instead of by date would give 1 March the 5 degrees of
    // 28 February.
    ASSERT_TRUE(writeBytes(temperaturePath,
                           encodeLines({u"date,tmean_c"_s, u"2001-02-28,5"_s, u"2001-03-02,-2.5"_s}, "UTF-8", false)));
    DailyRainfallSeries temperatures;
    ASSERT_TRUE(readDailyRainfall(temperaturePath, temperatures, nullptr, DailyFileKind::Temperature));
    DailyRainfallSeries series = parsed({u"2001-03-01,12.5"_s, u"2001-03-02,3,"_s, u"2001-03-03,4,1"_s});
    mergeTemperatures(series, temperatures);
    EXPECT_EQ(series.days[0].temperature, std::nullopt);
    EXPECT_EQ(series.days[1].temperature, -2.5);
    EXPECT_EQ(series.days[2].temperature, 1.0);   // the series' own value stays

    DailyRainfallSeries none;
    QString error;
    EXPECT_FALSE(readDailyRainfall(dir.filePath(u"absent.csv"_s), none, &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(DailyRainfall, UnmarkedUtf8IsReadAsUtf8AndOtherBytesAsGbk)
{
    // A first line in full-width digits read as GBK would be noise, skipped as a header; read as
    // the UTF-8 it is, it is a date the reader names.
    QTemporaryDir dir;
    const QString path = dir.filePath(u"fullwidth.csv"_s);
    // Written without a mark, so the reader has only the bytes to tell the encoding from.
    ASSERT_TRUE(writeBytes(path, encodeLines({u"２００１-03-01,12.5"_s, u"2001-03-02,3"_s}, "UTF-8", false)));
    DailyRainfallSeries series;
    QString error;
    EXPECT_FALSE(readDailyRainfall(path, series, &error));
    EXPECT_TRUE(error.contains(u"第1行：无法识别的日期“２００１-03-01”"_s)) << error.toStdString();

    const QString header = u"日期,降水量（毫米）"_s;
    for (const char *encoding : {"UTF-8", "GBK"}) {
        SCOPED_TRACE(encoding);
        for (const bool bom : {false, true}) {
            // GBK has no byte order mark, so this combination does not exist.
            if (bom && QByteArray(encoding) == "GBK")
                continue;
            // The result must be the same with and without a mark, so the mark may not survive as
            // a character before the header. The line end is kept.
            EXPECT_EQ(decodeDailyRainfallText(encodeLines({header}, encoding, bom)), header + u"\r\n"_s);
        }
    }
}

TEST(DailyRainfall, FilesOfMoreLinesThanAnyRecordAreRefusedBeforeTheyAreSplit)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"blank.csv"_s);
    // One data line and MaxTextFileLines blank ones make one line more than the limit. The second
    // file below has one blank line fewer, sits exactly at the limit and must still be read.
    ASSERT_TRUE(writeBytes(path, QByteArray("2001-01-01,1\n") + QByteArray(limits::MaxTextFileLines, '\n')));
    DailyRainfallSeries series;
    QString error;
    EXPECT_FALSE(readDailyRainfall(path, series, &error));
    EXPECT_TRUE(error.contains(u"超过200000行"_s)) << error.toStdString();
    ASSERT_TRUE(writeBytes(path, QByteArray("2001-01-01,1\n") + QByteArray(limits::MaxTextFileLines - 1, '\n')));
    EXPECT_TRUE(readDailyRainfall(path, series, &error)) << error.toStdString();
}

TEST(DailyRainfall, CompleteYearsAllowFivePercentMissing)
{
    // Five percent is 18.25 days of 365 and 18.3 of 366, so 18 missing days pass and 19 do not in
    // either kind of year.
    QList<DayEdit> edits;
    // 2001 (365 days): 18 missing days is within 5 %; 2002: 19 is not; 2004 (leap, 366): 18
    // blank values pass, and days absent from the file count as missing as well.
    for (int i = 0; i < 18; ++i)
        edits.append({QDate(2001, 5, 1).addDays(i), i % 2 ? u""_s : u"-"_s});
    // Alternates removed lines with text values: ten days absent and nine unreadable only reach 19
    // if both kinds count as missing.
    for (int i = 0; i < 19; ++i)
        edits.append({QDate(2002, 5, 1).addDays(i), i % 2 ? u"x"_s : u"-"_s});
    for (int i = 0; i < 18; ++i)
        edits.append({QDate(2004, 2, 1).addDays(i), u""_s});
    // 2003 has no edits and shows that an untouched year passes.
    EXPECT_EQ(completeYears(parsed(dailyLines(2001, 2004, edits))), (QList<int>{2001, 2003, 2004}));

    // Years only partly in the file are skipped, even when no day inside is missing.
    QStringList partial = dailyLines(2001, 2003);
    partial.removeAt(1);               // 2001-01-01
    partial.removeLast();              // 2003-12-31
    // One missing day is far below five percent, yet 2001 and 2003 drop out because the file
    // starts or ends inside them. Only 2002 is covered from its first day to its last.
    EXPECT_EQ(completeYears(parsed(partial)), QList<int>{2002});
}

TEST(DailyRainfall, CapturedDepthIsExactBetweenSortedValues)
{
    // Rain days 3, 5, 6, 10, 20 mm (sum 44). Worked by hand: F(D) * 44 = sum of x below D plus
    // D times the count at or above D.
    const QList<double> depths{3, 5, 6, 10, 20};
    // For 0.9 the target is 39.6 mm. The four smaller days give 24 in full, which leaves 15.6 for
    // the 20 mm day. For 26/44 the depth falls on a data value: 3 + 5 + 6 and twice 6 for the
    // larger days make 26.
    const struct {
        double fraction;
        double depth;
    } cases[] = {
        {0.25, 2.2},        // 11 = 5 D
        {0.5, 4.75},        // 22 = 3 + 4 D
        {0.8, 11.2},        // 35.2 = 24 + D
        {0.9, 15.6},
        {26.0 / 44, 6},     // exactly at a sorted value
        {1.0, 20},
        {0.0, 0},
    };
    for (const auto &c : cases)
        EXPECT_NEAR(depthCapturingFraction(depths, c.fraction), c.depth, 1e-12) << c.fraction;
    // Without rain days there is no total to take a share of, so the answer is 0.
    EXPECT_EQ(depthCapturingFraction({}, 0.5), 0);
}

TEST(DailyRainfall, DesignRainfallsDropLightAndSnowDays)
{
    // One year; the days that count are 3, 5, 6 (no temperature) 10 and 20 mm. 1.5 and 2.0 mm
    // are too light, 8 mm at -1 °C and 30 mm at 0 °C are snow.
    const QList<DayEdit> edits{
        {QDate(2010, 1, 5), u"1.5"_s, u"5"_s},  {QDate(2010, 2, 5), u"2.0"_s, u"5"_s},
        {QDate(2010, 3, 5), u"3"_s, u"5"_s},    {QDate(2010, 4, 5), u"5"_s, u"5"_s},
        {QDate(2010, 5, 5), u"6"_s, u""_s},     {QDate(2010, 6, 5), u"10"_s, u"20"_s},
        {QDate(2010, 7, 5), u"20"_s, u"25"_s},  {QDate(2010, 12, 5), u"8"_s, u"-1"_s},
        {QDate(2010, 12, 6), u"30"_s, u"0"_s},
    };
    const DailyRainfallSeries series = parsed(dailyLines(2010, 2010, edits));
    DesignRainfallTable table;
    QString error;
    // Rates are percentages here, while depthCapturingFraction takes a share from 0 to 1. The open
    // period takes in each complete year, here just 2010.
    ASSERT_TRUE(computeDesignRainfalls(series, {25, 50, 80, 90, 100}, std::nullopt, std::nullopt, table, &error))
        << error.toStdString();
    EXPECT_EQ(table.years, QList<int>{2010});
    // Of the nine edited days four drop out. Both limits are strict: exactly 2.0 mm is still too
    // light, and exactly 0 °C is still snow. A day without a temperature counts as rain.
    EXPECT_EQ(table.rainDays, 5);
    // The same five depths as in the test above, so the results match its hand-worked ones; 4.75
    // shows that a half is rounded up, to 4.8.
    EXPECT_EQ(formatted(table.rainfalls), (QStringList{u"2.2"_s, u"4.8"_s, u"11.2"_s, u"15.6"_s, u"20.0"_s}));
    // A single year still yields a table, but one that carries a warning.
    EXPECT_TRUE(table.hasFewYears());
    EXPECT_TRUE(table.warning().contains(u"1个完整年份"_s)) << table.warning().toStdString();
    EXPECT_TRUE(table.summary().contains(u"5个降雨日"_s)) << table.summary().toStdString();
}

TEST(DailyRainfall, PeriodAndRatesAreChecked)
{
    // 2001 rains 10 mm once, 2002 40 mm once: the period decides which counts.
    const DailyRainfallSeries series = parsed(
        dailyLines(2001, 2003, {{QDate(2001, 6, 1), u"10"_s, u"20"_s}, {QDate(2002, 6, 1), u"40"_s, u"20"_s}}));
    // With both years the total is 50 mm and half of it is 25: the 10 mm day is captured whole and
    // 15 comes from the 40 mm day. With 2002 as the start only the 40 mm day is left, and half of
    // it is 20. The last three rows are a period that ends before it starts and rates outside the
    // range above 0 up to 100.
    const struct {
        std::optional<int> from, to;
        QList<double> rates;
        bool ok;
        QList<int> years;
        QString rainfall;
    } cases[] = {
        {std::nullopt, std::nullopt, {50}, true, {2001, 2002, 2003}, u"15.0"_s},  // 25 = 10 + D
        {2002, std::nullopt, {50}, true, {2002, 2003}, u"20.0"_s},                 // one day: D = 20
        {std::nullopt, 2001, {50}, true, {2001}, u"5.0"_s},
        {2003, 2003, {50}, false, {}, QString()},                                  // no rain day
        {2005, 2009, {50}, false, {}, QString()},                                  // no complete year
        {2002, 2001, {50}, false, {}, QString()},
        {std::nullopt, std::nullopt, {0}, false, {}, QString()},
        {std::nullopt, std::nullopt, {100.5}, false, {}, QString()},
    };
    for (const auto &c : cases) {
        DesignRainfallTable table;
        QString error;
        EXPECT_EQ(computeDesignRainfalls(series, c.rates, c.from, c.to, table, &error), c.ok)
            << c.from.value_or(0) << "-" << c.to.value_or(0);
        if (c.ok) {
            EXPECT_EQ(table.years, c.years);
            // value(0) gives 0 for an empty list, so a missing result shows as a mismatch instead
            // of an access out of range.
            EXPECT_EQ(formatFixed(table.rainfalls.value(0), 1), c.rainfall);
        } else {
            // Each refusal must say why, whether the period, the rates or the data caused it.
            EXPECT_FALSE(error.isEmpty());
        }
    }
}

TEST(DailyRainfall, BeijingSeriesReproducesItsPublishedTable)
{
    const QString raw = QString::fromUtf8(DRELLOW_SHARED_DIR) + u"/data/rainfall/observations/raw/"_s;
    const QString precipitationPath = raw + u"CHM00054511.csv"_s;
    const QString temperaturePath = raw + u"CHM00054511_tmean_for_snow_flag.csv"_s;
    // The observations lie outside the repository, so a checkout without them skips the test
    // instead of failing.
    if (!QFileInfo::exists(precipitationPath) || !QFileInfo::exists(temperaturePath))
        GTEST_SKIP() << "reference observations not found beside the repository";
    DailyRainfallSeries series, temperatures;
    QString error;
    ASSERT_TRUE(readDailyRainfall(precipitationPath, series, &error)) << error.toStdString();
    ASSERT_TRUE(readDailyRainfall(temperaturePath, temperatures, &error, DailyFileKind::Temperature))
        << error.toStdString();
    // Must come before the table is computed: days without a temperature count as rain, so
    // unmerged snow days would raise the count and shift the depths.
    mergeTemperatures(series, temperatures);
    DesignRainfallTable table;
    // The period is fixed at 1983 to 2012, so further years in the file do not change the expected
    // numbers.
    ASSERT_TRUE(computeDesignRainfalls(series, defaultDesignRates(), 1983, 2012, table, &error))
        << error.toStdString();
    EXPECT_EQ(table.years.size(), 30);
    // The exact count checks the filters for light rain and snow separately from the depths, where
    // a few wrong days could vanish in the rounding.
    EXPECT_EQ(table.rainDays, 1064);
    EXPECT_FALSE(table.hasFewYears());
    EXPECT_EQ(formatted(table.rainfalls), (QStringList{u"10.2"_s, u"12.1"_s, u"14.2"_s, u"16.7"_s, u"19.5"_s,
                                                       u"23.0"_s, u"27.5"_s, u"33.8"_s, u"42.7"_s}));
}
