// drellow-cli rates-from-daily run as a real process on series files in a temporary folder.
#include <gtest/gtest.h>

#include <QDate>
#include <QFileInfo>
#include <QTemporaryDir>

#include "cli_test_support.h"

using namespace Qt::StringLiterals;
using namespace drellow::testing;

namespace {

// Years first..last, blank-separated without header; 10 mm on 1 June and 40 mm on 1 July of
// every year, 1 mm on 1 August (too light to count).
QStringList twoStormYears(int first, int last)
{
    QStringList lines;
    // Both ends are included and QDate supplies the leap days, so each year has a line for every
    // calendar day and passes the completeness check however many years are asked for.
    for (QDate d(first, 1, 1); d <= QDate(last, 12, 31); d = d.addDays(1)) {
        QString p = u"0"_s;
        if (d.month() == 6 && d.day() == 1)
            p = u"10"_s;
        else if (d.month() == 7 && d.day() == 1)
            p = u"40"_s;
        else if (d.month() == 8 && d.day() == 1)
            p = u"1"_s;
        lines.append(d.toString(u"yyyyMMdd"_s) + u"  "_s + p);
    }
    return lines;
}

class RatesFromDailyCli : public ::testing::Test {
protected:
    // Returns the full path to hand to the program. The lines go out as GBK text. A failed write
    // is reported with EXPECT_TRUE because the ASSERT macros cannot be used in a function that
    // returns a value.
    QString write(const QString &name, const QStringList &lines)
    {
        const QString path = dir.filePath(name);
        EXPECT_TRUE(writeBytes(path, encodeLines(lines, "GBK", false)));
        return path;
    }
    // A fresh folder for each test, since the fixture is built anew each time. It is deleted with
    // its files when the fixture is destroyed.
    QTemporaryDir dir;
};

} // namespace

TEST_F(RatesFromDailyCli, PrintsTheTwoRowsAndWhatWasUsed)
{
    const QString series = write(u"站点.txt"_s, twoStormYears(2001, 2003));
    // Each year: 10 + 40 = 50 mm. 50 % → 25 = 10 + D, D = 15; 90 % → 45 = 10 + D, D = 35;
    // 10 % → 5 = 2 D, D = 2.5.
    const CliRun run = runCli({u"rates-from-daily"_s, series, u"--rates"_s, u"10,50,90"_s});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    // The table alone goes to standard output, tab-separated, with the rates in the order given
    // and the depths to one decimal. The notes about the data go to standard error, so the table
    // can be piped on unchanged.
    EXPECT_EQ(run.out, u"目标年径流总量控制率(%)\t10%\t50%\t90%\n目标设计降雨量(mm)\t2.5\t15.0\t35.0\n"_s);
    EXPECT_TRUE(run.err.contains(u"3个完整年份（2001—2003年）"_s)) << run.err.toStdString();
    // Two days a year count, 3 × 2 = 6. The 1 mm days in August would make it 9 if they were not
    // dropped.
    EXPECT_TRUE(run.err.contains(u"6个降雨日"_s)) << run.err.toStdString();
    // A short series brings a warning but no failure: the exit code checked above is still 0.
    EXPECT_TRUE(run.err.contains(u"少于30年"_s)) << run.err.toStdString();

    // The period and the default rates.
    const CliRun period = runCli({u"rates-from-daily"_s, series, u"--from"_s, u"2002"_s, u"--to"_s, u"2002"_s});
    ASSERT_EQ(period.exitCode, 0) << period.err.toStdString();
    // Without --rates the columns run from 50 % to 90 % in steps of 5. Only the first row is
    // compared here.
    EXPECT_TRUE(period.out.startsWith(u"目标年径流总量控制率(%)\t50%\t55%\t60%\t65%\t70%\t75%\t80%\t85%\t90%\n"_s));
    EXPECT_TRUE(period.err.contains(u"1个完整年份（2002—2002年）、2个降雨日"_s)) << period.err.toStdString();
}

TEST_F(RatesFromDailyCli, UsageAndDataFaultsHaveTheirExitCodes)
{
    const QString good = write(u"good.txt"_s, twoStormYears(2001, 2001));
    const QString badDate = write(u"bad.csv"_s, {u"date,p"_s, u"2001-01-01,1"_s, u"2001-13-01,2"_s});
    const QString negative = write(u"neg.csv"_s, {u"2001-01-01,1"_s, u"2001-01-02,-3"_s});
    // The date is valid but its value is blank: the file can be read and still yields nothing to
    // compute from.
    const QString empty = write(u"empty.csv"_s, {u"date,p"_s, u"2001-01-01,"_s});
    // Two days of 2001 leave the year far from complete, so the file parses but no year remains.
    const QString partYear = write(u"part.csv"_s, {u"2001-01-01,5"_s, u"2001-06-30,8"_s});
    // Exit code 2 stands for a wrong command line and 5 for data that cannot be read or used. An
    // empty mentions only asks for some message. The last row passes a faulty temperature file
    // beside a good series, which must be refused just as a faulty series is.
    const struct {
        QStringList arguments;
        int exitCode;
        QString mentions;
    } cases[] = {
        {{u"rates-from-daily"_s}, 2, QString()},
        {{u"rates-from-daily"_s, good, good}, 2, QString()},
        {{u"rates-from-daily"_s, good, u"--rates"_s, u"50,x"_s}, 2, u"50,x"_s},
        {{u"rates-from-daily"_s, good, u"--rates"_s, u"0,50"_s}, 2, QString()},
        {{u"rates-from-daily"_s, good, u"--rates"_s, u"101"_s}, 2, QString()},
        {{u"rates-from-daily"_s, good, u"--from"_s, u"19x"_s}, 2, u"19x"_s},
        {{u"rates-from-daily"_s, good, u"--from"_s, u"2002"_s, u"--to"_s, u"2001"_s}, 2, QString()},
        {{u"rates-from-daily"_s, good, u"--bogus"_s}, 2, QString()},
        {{u"rates-from-daily"_s, dir.filePath(u"absent.csv"_s)}, 5, u"absent.csv"_s},
        {{u"rates-from-daily"_s, badDate}, 5, u"第3行"_s},
        {{u"rates-from-daily"_s, negative}, 5, u"第2行"_s},
        {{u"rates-from-daily"_s, empty}, 5, u"没有可用"_s},
        {{u"rates-from-daily"_s, partYear}, 5, u"完整年份"_s},
        {{u"rates-from-daily"_s, good, u"--from"_s, u"2005"_s}, 5, u"完整年份"_s},
        {{u"rates-from-daily"_s, good, u"--temperatures"_s, badDate}, 5, u"第3行"_s},
    };
    for (const auto &c : cases) {
        const CliRun run = runCli(c.arguments);
        SCOPED_TRACE(c.arguments.join(u' ').toStdString());
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err.toStdString();
        // A failed run prints nothing on standard output, so a caller cannot take part of a table
        // for a result.
        EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
        EXPECT_FALSE(run.err.isEmpty());
        if (!c.mentions.isEmpty()) {
            EXPECT_TRUE(run.err.contains(c.mentions)) << run.err.toStdString();
        }
    }
}

TEST_F(RatesFromDailyCli, BeijingSeriesWithItsTemperatures)
{
    const QString raw = QString::fromUtf8(DRELLOW_SHARED_DIR) + u"/data/rainfall/observations/raw/"_s;
    // The observations lie outside the repository, so a checkout without them skips this test
    // instead of failing.
    if (!QFileInfo::exists(raw + u"CHM00054511.csv"_s))
        GTEST_SKIP() << "reference observations not found beside the repository";
    const CliRun run = runCli({u"rates-from-daily"_s, raw + u"CHM00054511.csv"_s, u"--from"_s, u"1983"_s,
                               u"--to"_s, u"2012"_s, u"--temperatures"_s,
                               raw + u"CHM00054511_tmean_for_snow_flag.csv"_s});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.endsWith(u"目标设计降雨量(mm)\t10.2\t12.1\t14.2\t16.7\t19.5\t23.0\t27.5\t33.8\t42.7\n"_s))
        << run.out.toStdString();
    // The whole text is compared, not a part of it: with 30 years no warning about a short series
    // may follow.
    EXPECT_EQ(run.err, u"使用30个完整年份（1983—2012年）、1064个降雨日（日降雨量大于2mm）。\n"_s);
}
