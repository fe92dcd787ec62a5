// The curve built from the control-rate grid's texts: points, labels, fixed axis ranges, ticks
// and the axis label formats.
#include <gtest/gtest.h>

#include <QStringList>

#include "chart/control_rate_chart.h"

using namespace Qt::StringLiterals;
using namespace drellow::chart;

namespace {

// Rates and rainfalls pair up by column index. The expected points stand in ascending order of
// rate, which need not be the column order: "85%", "75%" gives the 75 point first.
struct CurveCase {
    const char *name;
    QStringList rates;       // row 0 of the grid
    QStringList rainfalls;   // row 1
    QList<CurvePoint> points;
    AxisRange rateAxis;
    AxisRange rainfallAxis;
};

// A column yields a point only when both of its texts parse: of "60%", "x%", "70%", "80%" over
// "10", "12", "-", "30", the first and last columns remain. The axis ranges follow from the values
// kept, here 60..80 and 10..30.
TEST(ControlRateCurve, PointsLabelsAndFixedAxisRanges)
{
    const QList<CurveCase> cases = {
        {"two columns, room of five on either side", {u"85%"_s, u"75%"_s}, {u"33.9"_s, u"22.1"_s},
         {{22.1, 75, u"22.1,75%"_s}, {33.9, 85, u"33.9,85%"_s}}, {70, 90}, {17, 38}},
        {"highest rate 98 and rainfall 97: no room above 100", {u"90%"_s, u"98%"_s}, {u"40"_s, u"97"_s},
         {{40, 90, u"40,90%"_s}, {97, 98, u"97,98%"_s}}, {85, 98}, {35, 97}},
        {"lowest rate 3: no room below 0", {u"3%"_s, u"50%"_s}, {u"1.5"_s, u"12.7"_s},
         {{1.5, 3, u"1.5,3%"_s}, {12.7, 50, u"12.7,50%"_s}}, {3, 55}, {1, 17}},
        {"a column whose texts are not numbers is skipped", {u"60%"_s, u"x%"_s, u"70%"_s, u"80%"_s},
         {u"10"_s, u"12"_s, u"-"_s, u"30"_s}, {{10, 60, u"10,60%"_s}, {30, 80, u"30,80%"_s}}, {55, 85}, {5, 35}},
        {"a fraction above the capped top stays on the axis", {u"97.5%"_s}, {u"99.2"_s},
         {{99.2, 97.5, u"99.2,97.5%"_s}}, {92, 98}, {94, 100}},
        {"points kept in ascending order of rate", {u"80%"_s, u"60%"_s, u"70%"_s}, {u"30"_s, u"10"_s, u"20"_s},
         {{10, 60, u"10,60%"_s}, {20, 70, u"20,70%"_s}, {30, 80, u"30,80%"_s}}, {55, 85}, {5, 35}},
        {"no pairs: both axes 0..100", {}, {}, {}, {0, 100}, {0, 100}},
    };
    for (const CurveCase &c : cases) {
        SCOPED_TRACE(c.name);
        const ControlRateCurve curve = buildControlRateCurve(c.rates, c.rainfalls);
        // The loop below indexes the curve by the expected count, so a size mismatch has to end
        // the test here rather than read past the end.
        ASSERT_EQ(curve.points.size(), c.points.size());
        for (qsizetype i = 0; i < c.points.size(); ++i) {
            EXPECT_DOUBLE_EQ(curve.points[i].rainfall, c.points[i].rainfall) << i;
            EXPECT_DOUBLE_EQ(curve.points[i].rate, c.points[i].rate) << i;
            EXPECT_EQ(curve.points[i].label, c.points[i].label) << i;
        }
        EXPECT_EQ(curve.rateAxis, c.rateAxis) << curve.rateAxis.minimum << ".." << curve.rateAxis.maximum;
        EXPECT_EQ(curve.rainfallAxis, c.rainfallAxis)
            << curve.rainfallAxis.minimum << ".." << curve.rainfallAxis.maximum;
    }
}

// The bottom is the lowest value minus 5, rounded down, or the lowest itself rounded down when the
// subtraction would go below 0. The top is the highest value plus 5, rounded down, or the highest
// itself rounded up when that would exceed 100.
TEST(ControlRateCurve, AxisRangeRule)
{
    struct Case {
        double lowest, highest;
        AxisRange expected;
    };
    // The limit of 100 applies after rounding down: 95.9 + 5 = 100.9 becomes 100 and stands, while
    // 96 + 5 = 101 is too high and the top stays at 96. Data above 100 still fits on its axis:
    // 120.3 gives 121.
    const Case cases[] = {
        {75, 85, {70, 90}},     {22.1, 33.9, {17, 38}}, {3, 50, {3, 55}},     {10, 98, {5, 98}},
        {10, 95, {5, 100}},     {5, 95.9, {0, 100}},    {4.5, 96, {4, 96}},   {0.5, 99.5, {0, 100}},
        {60, 120.3, {55, 121}}, {50, 50, {45, 55}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.lowest << " .. " << c.highest);
        EXPECT_EQ(axisRangeFor(c.lowest, c.highest), c.expected);
    }
}

TEST(ControlRateCurve, LabelTexts)
{
    // The sum 0.1 + 0.2 is slightly more than 0.3 as a double, so its label shows that point
    // labels drop binary noise. Axis labels for the rate have two decimals, grouped thousands and
    // parentheses for negatives; -0.001 rounds to zero and loses its parentheses.
    const std::pair<QString, QString> texts[] = {
        {pointLabel(33.9, 85), u"33.9,85%"_s},
        {pointLabel(15, 55), u"15,55%"_s},
        {pointLabel(0.1 + 0.2, 100), u"0.3,100%"_s},
        {pointLabel(1234.5678, 99.99), u"1234.5678,99.99%"_s},
        {rateAxisLabel(70), u"70.00"_s},
        {rateAxisLabel(85.5), u"85.50"_s},
        {rateAxisLabel(99.995), u"100.00"_s},
        {rateAxisLabel(1234.5), u"1,234.50"_s},
        {rateAxisLabel(1234567), u"1,234,567.00"_s},
        {rateAxisLabel(999), u"999.00"_s},
        {rateAxisLabel(-5), u"(5.00)"_s},
        {rateAxisLabel(-1000), u"(1,000.00)"_s},
        {rateAxisLabel(-0.001), u"0.00"_s},
        {rainfallAxisLabel(17), u"17"_s},
        {rainfallAxisLabel(22.5), u"22.5"_s},
        {curveWindowTitle(u"湖北"_s, u"武汉"_s), u"湖北-武汉年径流总量控制率曲线图"_s},
        {curveWindowTitle(QString(), QString()), u"-年径流总量控制率曲线图"_s},
        {rainfallAxisTitle(), u"设计降雨量(mm)"_s},
        {rateAxisTitle(), u"年径流总量控制率(%)"_s},
    };
    for (const auto &[actual, expected] : texts)
        EXPECT_EQ(actual, expected);
}

TEST(ControlRateCurve, TicksAreRoundStepsInsideTheRange)
{
    struct Case {
        AxisRange range;
        int maxCount;
        QList<double> expected;
    };
    // The finest round step that keeps within maxCount wins: over 17..38 a step of 2 would give 11
    // ticks, too many for 10, so the step is 5 and the ticks start at 20, the first multiple
    // inside the range. A maxCount of 0 still yields both ends of 0..100.
    const Case cases[] = {
        {{70, 90}, 5, {70, 75, 80, 85, 90}},
        {{70, 90}, 30, {70, 71, 72, 73, 74, 75, 76, 77, 78, 79, 80, 81, 82, 83, 84, 85, 86, 87, 88, 89, 90}},
        {{17, 38}, 10, {20, 25, 30, 35}},
        {{17, 38}, 3, {20, 30}},
        {{0, 100}, 11, {0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100}},
        {{0, 100}, 6, {0, 20, 40, 60, 80, 100}},
        {{3, 4}, 10, {3, 3.2, 3.4, 3.6, 3.8, 4}},
        {{0, 100}, 0, {0, 100}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.range.minimum << ".." << c.range.maximum << " max " << c.maxCount);
        const QList<double> ticks = axisTicks(c.range, c.maxCount);
        ASSERT_EQ(ticks.size(), c.expected.size());
        // Steps such as 0.2 have no exact binary form, so ticks are compared within a tolerance
        // instead of for equality.
        for (qsizetype i = 0; i < ticks.size(); ++i)
            EXPECT_NEAR(ticks[i], c.expected[i], 1e-9) << i;
    }
}

} // namespace
