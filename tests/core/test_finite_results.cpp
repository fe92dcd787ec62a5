// Extreme numbers a file can carry: the run refuses what no sum may hold, and whatever it
// computes is finite (a result text never reads INF or NAN).
#include "calc_test_support.h"

#include <cmath>

#include "core/numbers.h"

using namespace drellow;
using namespace drellow::testing;
using namespace Qt::StringLiterals;

namespace {

// Every result of every record is a finite number, a percentage of one, or a text with no
// number spelled as infinity or NaN.
void expectFiniteResults(const ProjectModel &p)
{
    // Index 0 is included, although the tests below fill their zones from 1, so that record is
    // held to the same rule as the numbered zones.
    for (qsizetype z = 0; z < p.zones.count(); ++z) {
        for (const ResultList::Entry &entry : p.zones.record(z).results) {
            SCOPED_TRACE(resultName(entry.result).toStdString() + "=" + entry.value.toStdString());
            // Text that does not parse as a number passes the finite check below, so a spelled-out
            // infinity or NaN has to be caught here, in either case.
            EXPECT_FALSE(entry.value.contains(u"INF"_s, Qt::CaseInsensitive));
            EXPECT_FALSE(entry.value.contains(u"NAN"_s, Qt::CaseInsensitive));
            // A view, so chopping the percent sign leaves the stored entry as it is: "83.56%" is
            // parsed as 83.56.
            QStringView number = entry.value;
            if (number.endsWith(u'%'))
                number.chop(1);
            const std::optional<double> value = parseNumber(number);
            EXPECT_TRUE(!value || std::isfinite(*value));
        }
    }
}

} // namespace

TEST(FiniteResults, LargestAdmittedValuesStayFiniteAndBeyondThemTheCellIsNamed)
{
    // An empty stop means the run must complete; otherwise it must stop at exactly that cell with
    // that message.
    struct Case {
        const char *name;
        QList<QStringList> runoff, lid;
        std::optional<InvalidCell> stop;   // zone, table, row, column, message
        bool pavingApartFromHardGround = false;
    };
    // The third case puts 1e9 exactly on the upper bound, which is still admitted.
    const QString area = outOfRangeMessage(-1e9, 1e9);
    // The last two cases hold only values within the range, so nothing shows until a division: a
    // volume of 1e9 × 100 = 1e11 over an area of 1e-300 would be 1e311, beyond the largest double
    // of about 1.8e308.
    const Case cases[] = {
        {"two huge surfaces are refused at the first",
         {runoffRow(u"绿地"_s, u"0.15"_s, u"0.2"_s, u"1e308"_s), runoffRow(u"绿地"_s, u"0.15"_s, u"0.2"_s, u"1e308"_s)}, {},
         InvalidCell{1, GridTable::Runoff, 1, RunoffArea, area}},
        {"a huge facility area is refused in its own table",
         {runoffRow(u"绿地"_s, u"0.15"_s, u"0.2"_s, u"100"_s)},
         {lidRow(u"雨水花园"_s, u"100"_s, u"10"_s, u"0.3"_s, u"40"_s, u"80"_s, u"100"_s),
          lidRow(u"雨水花园"_s, u"100"_s, u"1e300"_s, u"0.3"_s, u"40"_s, u"80"_s, u"100"_s)},
         InvalidCell{1, GridTable::Lid, 2, LidArea, area}},
        {"the largest areas, depths and rates everywhere",
         {runoffRow(u"屋面"_s, u"1"_s, u"1"_s, u"1e9"_s), runoffRow(u"屋面"_s, u"1"_s, u"1"_s, u"1e9"_s),
          runoffRow(u"绿色屋顶"_s, u"0"_s, u"0"_s, u"1e9"_s)},
         {lidRow(u"蓄水池"_s, u"1e9"_s, u"1e9"_s, u"1000"_s, u"100"_s, u"100"_s, u"1000"_s)}, std::nullopt},
        {"a tiny area as divisor overflows: the zone's first area is named",
         {runoffRow(u"绿地"_s, u"1"_s, u"1"_s, u"1e-300"_s)},
         {lidRow(u"蓄水池"_s, u"1e9"_s, u"1e9"_s, u"100"_s, u"100"_s, u"100"_s, u"100"_s)},
         InvalidCell{1, GridTable::Runoff, 1, RunoffArea, overflowMessage()}},
        {"a tiny share divisor overflows too",
         {runoffRow(u"透水铺装"_s, u"0.5"_s, u"0.5"_s, u"1e9"_s), runoffRow(u"硬化路面"_s, u"0.5"_s, u"0.5"_s, u"1e-308"_s)},
         {}, InvalidCell{1, GridTable::Runoff, 1, RunoffArea, overflowMessage()}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ProjectModel p = makeProject(2);
        // Needed by the last case alone: the 1e-308 row can then be the whole divisor, and 1e9 ÷
        // 1e-308 = 1e317 overflows.
        if (c.pavingApartFromHardGround)
            setKeyValue(p.runoffCatalog, u"硬化地面"_s, u"硬化路面"_s);
        p.zones.record(1).runoffRows = c.runoff;
        p.zones.record(1).lidRows = c.lid;
        // Zone 2 repeats the surfaces without facilities, so a bad surface cell exists in both
        // zones and the expected zone 1 shows that the first one is named.
        p.zones.record(2).runoffRows = c.runoff;   // the site sums both zones
        const RunOutcome outcome = runCalculation(p);
        // Must be an ASSERT: the checks below dereference the stop, which would be empty on a
        // mismatch.
        ASSERT_EQ(outcome.stopped.has_value(), c.stop.has_value());
        if (c.stop) {
            EXPECT_EQ(outcome.stopped->zone, c.stop->zone);
            EXPECT_EQ(outcome.stopped->table, c.stop->table);
            EXPECT_EQ(outcome.stopped->row, c.stop->row);
            EXPECT_EQ(outcome.stopped->column, c.stop->column);
            EXPECT_EQ(outcome.stopped->message, c.stop->message);
            EXPECT_TRUE(p.zones.site().results.isEmpty());
        } else {
            // Two zones with three surfaces of 1e9 each give 6e9, written out in digits without an
            // exponent.
            EXPECT_EQ(result(p.zones.site(), u"占地面积(m2)"_s), u"6000000000"_s);
            // 1e9 × 1000 × 1000 % = 1e13.
            EXPECT_EQ(result(p.zones.record(1), u"实际控制容积(m3)"_s), u"10000000000000"_s);
        }
        expectFiniteResults(p);
    }
}

// Unlike a bad cell in the grids, these inputs never stop the run: each case completes, and the
// unusable value shows only in the results that depend on it.
TEST(FiniteResults, TargetSafetyAndTableBeyondReasonCountAsNoNumber)
{
    struct Case {
        const char *name;
        QString rain, safety;
        QStringList table;
        QString controlVolume, safetyFactor, achievedRate;
    };
    // The usual control volume is 33.5 mm × 0.9 × 10000 m² ÷ 1000 = 301.5 m³. It stays the same in
    // the last case, where only the rate read from the table drops to 0 %.
    const Case cases[] = {
        {"as usual", u"33.5"_s, u"100"_s, exampleControlRateTable(), u"301.5"_s, u"1"_s, u"83.56%"_s},
        {"a target rainfall of 1e308 mm is none", u"1e308"_s, u"100"_s, exampleControlRateTable(), u"0"_s, u"1"_s, u"0%"_s},
        {"a negative target rainfall is none", u"-5"_s, u"100"_s, exampleControlRateTable(), u"0"_s, u"1"_s, u"0%"_s},
        {"a safety factor of 1e308 % counts as 100 %", u"33.5"_s, u"1e308"_s, exampleControlRateTable(), u"301.5"_s,
         u"1"_s, u"83.56%"_s},
        {"a huge rate next to the hit pair stops the interpolation", u"33.5"_s, u"100"_s,
         {u"1e308=20"_s, u"-1e308=25.2"_s, u"85=33.5"_s}, u"301.5"_s, u"1"_s, u"0%"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ProjectModel p = makeProject(1);
        p.targetRainText = c.rain;
        p.safeRateText = c.safety;
        p.controlRateTable = c.table;
        p.zones.record(1).runoffRows = {runoffRow(u"屋面"_s, u"0.9"_s, u"0.85"_s, u"10000"_s)};
        // The tank holds 100 × 2.8 = 280 m³, which is 280 ÷ (0.9 × 10000) = 31.11 mm of rain. In
        // the last case's table that depth lies between the 25.2 and 33.5 mm entries, so the huge
        // rate of -1e308 is one end of the pair.
        p.zones.record(1).lidRows = {lidRow(u"蓄水池"_s, u"10000"_s, u"100"_s, u"2.8"_s, u"100"_s, u"80"_s, u"100"_s)};
        ASSERT_FALSE(runCalculation(p).stopped);
        const ZoneRecord &zone = p.zones.record(1);
        EXPECT_EQ(result(zone, u"控制容积(m3)"_s), c.controlVolume);
        EXPECT_EQ(result(zone, u"LID设施容积安全系数(%)"_s), c.safetyFactor);
        EXPECT_EQ(result(zone, u"实际年径流总量控制率(%)"_s), c.achievedRate);
        // The three results above are compared exactly; this covers the rest of the records, where
        // an extreme input could also surface.
        expectFiniteResults(p);
    }
}
