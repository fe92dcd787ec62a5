// The interpolation estimate of a design rainfall for a typed control rate.
#include <gtest/gtest.h>
#include "data/estimator.h"

using namespace Qt::StringLiterals;
using namespace drellow;

namespace {

struct Case {
    QString rate;
    QStringList table;
    std::optional<QString> rainfall;      // nothing: the field keeps its text
    std::optional<QString> clampedRate = std::nullopt;
};

} // namespace

TEST(Estimator, Cases)
{
    const QStringList table{u"60=10.5"_s, u"70=14.5"_s, u"80=20"_s};
    const Case cases[] = {
        {u"65"_s, table, u"12.5"_s},                        // inside
        {u" 75 "_s, table, u"17.25"_s},
        {u"70"_s, table, u"14.5"_s},                         // exact pair
        {u"70.00004"_s, table, u"14.5"_s},                   // equal to four decimals
        {u"60"_s, {u"60=10.123"_s, u"70=14"_s}, u"10.12"_s}, // shown with "###.##"
        {u"50"_s, {u"60=10"_s, u"70=15"_s}, u"5"_s},         // below the first pair
        {u"50"_s, {u"60=10"_s, u"70=30"_s}, u"0"_s},         // negative: "0"
        {u"90"_s, table, u"25.5"_s},                         // above: 20 + 10 * 5.5 / 10
        {u"120"_s, table, u"31"_s, u"100"_s},                 // clamped, then extrapolated
        {u"-5"_s, table, std::nullopt, u"0"_s},              // clamped to 0: no estimate
        {u"0"_s, table, std::nullopt},                       // x <= 0 below the table
        {u"60"_s, {u"60=10"_s}, u"10"_s},                    // one pair: its own rate only
        {u"65"_s, {u"60=10"_s}, std::nullopt},
        {u"65"_s, {u"60=10"_s, u"60=12"_s, u"70=14"_s}, u"13"_s},
        {u"50"_s, {u"60=10"_s, u"60=12"_s}, std::nullopt},   // equal rates: zero divisor
        {u"65"_s, {u"60=10"_s, u"x=12"_s, u"70=14"_s}, std::nullopt},   // not a number
        {u"60"_s, {u"60=10"_s, u"x=12"_s}, u"10"_s},         // found before the bad pair
        {u""_s, table, std::nullopt},
        {u"6a"_s, table, std::nullopt},
        {u"65"_s, {}, std::nullopt},
        {u"65.5"_s, {u"60=0.2"_s, u"70=0.4"_s}, u"0.31"_s},
    };
    for (const Case &c : cases) {
        const EstimateOutcome out = estimateRainfall(c.rate, c.table);
        EXPECT_EQ(out.rainfallText, c.rainfall) << c.rate.toStdString();
        EXPECT_EQ(out.rateText, c.clampedRate) << c.rate.toStdString();
    }
}

TEST(Estimator, SwitchedOffNeverTouchesTheRainfall)
{
    const QStringList table{u"60=10"_s, u"70=15"_s};
    EXPECT_FALSE(estimateRainfall(u"65"_s, table, false).rainfallText);
    const EstimateOutcome clamped = estimateRainfall(u"150"_s, table, false);
    EXPECT_EQ(clamped.rateText, u"100"_s);
    EXPECT_FALSE(clamped.rainfallText);
}
