// interpolateControlRate: direct lookup, inter- and extrapolation, clamping and swallowed failures.
#include "calc_test_support.h"

#include <cmath>
#include <limits>

using namespace drellow;
using namespace drellow::testing;
using namespace Qt::StringLiterals;

namespace {

// One lookup: a table of rate=rainfall lines, the rainfall x, and the rate and text expected for
// it. An empty explanation marks a failed lookup, since a rate of 0 can also be a clamped result.
struct Case {
    const char *name;
    QStringList table;
    double x;
    double rate;
    QString explanation;
};

void check(const Case &c)
{
    SCOPED_TRACE(c.name);
    const Interpolation r = interpolateControlRate(c.x, c.table);
    // The tolerance is narrow enough to show rounding of the input: x = 38.123456 used unrounded
    // would give 87.010198 instead of 87.010217, a difference of about 0.00002.
    EXPECT_NEAR(r.rate, c.rate, 1e-6);
    EXPECT_EQ(r.explanation, c.explanation);
}

// Shared by the tests for lookups and for failures. A direct hit writes the rate without trailing
// zeros, 85%, whereas an interpolated one ends with two decimals, 85.00%.
const QString direct85 = u"直接查控制率和设计降雨量对应列表，\r\n实际年径流总量控制率=85%"_s;

} // namespace

TEST(interpolateControlRate, LookupAndInterpolationTexts)
{
    const QStringList t = exampleControlRateTable();   // (80, 25.2), (85, 33.5), (90, 45.0)
    // Both x and the rainfalls are compared at four decimals: 33.50004 becomes 33.5000 and hits,
    // 33.50006 becomes 33.5001 and is interpolated. Inside the table the two neighbours are used,
    // for 40 mm: 85 + 6.5 × 5 ÷ 11.5 = 87.83. Below and above it the first or last two entries
    // carry the line on.
    const Case cases[] = {
        {"direct hit", t, 33.5, 85, direct85},
        {"equal at four decimals (above)", t, 33.50004, 85, direct85},
        {"equal at four decimals (below)", t, 33.49996, 85, direct85},
        {"first pair", t, 25.2, 80, u"直接查控制率和设计降雨量对应列表，\r\n实际年径流总量控制率=80%"_s},
        {"inside", t, 40, 87.826086957,
         u"用线性插值法进行估算，\r\n实际年径流总量控制率=[(40-33.5)×(90%-85%)÷(45-33.5)]+85%\r\n=87.83%"_s},
        {"just past a pair at four decimals", t, 33.50006, 85.000043478,
         u"用线性插值法进行估算，\r\n实际年径流总量控制率=[(33.5001-33.5)×(90%-85%)÷(45-33.5)]+85%\r\n=85.00%"_s},
        {"x is used at four decimals", t, 38.123456, 87.010217391,
         u"用线性插值法进行估算，\r\n实际年径流总量控制率=[(38.1235-33.5)×(90%-85%)÷(45-33.5)]+85%\r\n=87.01%"_s},
        {"below the table", t, 10, 70.843373494,
         u"用线性插值法进行估算，\r\n实际年径流总量控制率=80%-[(85%- 80% )×(25.2-10)÷(33.5-25.2)]\r\n=70.84%"_s},
        {"above the table", t, 60, 96.52173913,
         u"用线性插值法进行估算，\r\n实际年径流总量控制率=(60-45)×(90%-85%)÷(45-33.5)+90%\r\n=96.52%"_s},
        {"rates enter the formula at four decimals", {u"80.00004=25.2"_s, u"85=33.5"_s}, 30, 82.891566265,
         u"用线性插值法进行估算，\r\n实际年径流总量控制率=[(30-25.2)×(85%-80%)÷(33.5-25.2)]+80%\r\n=82.89%"_s},
        {"a direct hit reads the rate at full precision", {u"85.12345=33.5"_s, u"90=45"_s}, 33.5, 85.12345,
         u"直接查控制率和设计降雨量对应列表，\r\n实际年径流总量控制率=85.12%"_s},
        {"an unused bad rate does no harm", {u"a=10"_s, u"80=25.2"_s, u"85=33.5"_s, u"90=45"_s}, 40, 87.826086957,
         u"用线性插值法进行估算，\r\n实际年径流总量控制率=[(40-33.5)×(90%-85%)÷(45-33.5)]+85%\r\n=87.83%"_s},
    };
    for (const Case &c : cases)
        check(c);
}

TEST(interpolateControlRate, ClampedToZeroAndHundredButNeverADirectHit)
{
    // The text keeps the raw result before the clamped one: 50 - 40 × 9 ÷ 2 = -130 becomes 0, and
    // 90 + 155 × 5 ÷ 11.5 = 157.39 becomes 100. A hit returns the table's rate before the
    // clamping, so 120 and -5 stay.
    const Case cases[] = {
        {"below 0", {u"50=10"_s, u"90=12"_s}, 1, 0,
         u"用线性插值法进行估算，\r\n实际年径流总量控制率=50%-[(90%- 50% )×(10-1)÷(12-10)]\r\n=-130.00%\r\n"
         u"由于年径流总量控制率不能小于0，因此实际年径流总量控制率=0%"_s},
        {"above 100", exampleControlRateTable(), 200, 100,
         u"用线性插值法进行估算，\r\n实际年径流总量控制率=(200-45)×(90%-85%)÷(45-33.5)+90%\r\n=157.39%\r\n"
         u"由于年径流总量控制率不能大于100%，因此实际年径流总量控制率=100%"_s},
        {"direct hit above 100 stays", {u"120=50"_s, u"130=60"_s}, 50, 120,
         u"直接查控制率和设计降雨量对应列表，\r\n实际年径流总量控制率=120%"_s},
        {"direct hit below 0 stays", {u"-5=50"_s, u"130=60"_s}, 50, -5,
         u"直接查控制率和设计降雨量对应列表，\r\n实际年径流总量控制率=-5%"_s},
    };
    for (const Case &c : cases)
        check(c);
}

TEST(interpolateControlRate, FailuresAreSwallowedWithZeroAndNoText)
{
    const double inf = std::numeric_limits<double>::infinity();
    // The table is read from the top and a hit ends the reading, so a bad rainfall spoils the
    // lookup before the hit but not after it. Equal rainfalls in the two entries used would mean a
    // division by zero. A single entry can answer a hit but has no second point for a line.
    const Case cases[] = {
        {"empty table", {}, 30, 0, QString()},
        {"one pair, below", {u"85=33.5"_s}, 10, 0, QString()},
        {"one pair, above", {u"85=33.5"_s}, 50, 0, QString()},
        {"one pair, hit", {u"85=33.5"_s}, 33.5, 85, direct85},
        {"equal rainfalls", {u"80=30"_s, u"85=30"_s, u"90=40"_s}, 10, 0, QString()},
        {"equal last rainfalls", {u"80=20"_s, u"85=30"_s, u"90=30"_s}, 40, 0, QString()},
        {"bad rainfall before the hit", {u"80=abc"_s, u"85=33.5"_s}, 33.5, 0, QString()},
        {"bad rainfall after the hit", {u"80=25.2"_s, u"85=33.5"_s, u"90=x"_s}, 33.5, 85, direct85},
        {"bad rainfall when no hit", {u"80=25.2"_s, u"85=33.5"_s, u"90=x"_s}, 30, 0, QString()},
        {"bad rate of a used pair", {u"a=25.2"_s, u"85=33.5"_s}, 30, 0, QString()},
        {"bad rate of the hit", {u"8 5=33.5"_s}, 33.5, 0, QString()},
        {"a line without '='", {u"85"_s, u"90=45"_s}, 40, 0, QString()},
        {"infinite rainfall", exampleControlRateTable(), inf, 0, QString()},
        {"not a number", exampleControlRateTable(), std::nan(""), 0, QString()},
    };
    for (const Case &c : cases)
        check(c);
}
