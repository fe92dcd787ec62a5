// interpolateControlRate: the achieved annual runoff volume control rate from the city's table
// of rate = rainfall pairs, by direct lookup or linear inter-/extrapolation.
#include "core/calculation.h"
#include "core/calculation_internal.h"

#include <cmath>
#include <optional>
#include <vector>

#include "core/keyfile.h"
#include "core/numbers.h"

using namespace Qt::StringLiterals;

namespace drellow {

namespace {

// Rainfalls are compared as whole ten-thousandths (rounded to nearest), so 33.50004 mm is the
// table's 33.5 mm; the formulas use the same four-decimal values. Values that do not fit in
// 64 bits count as a failed conversion.
std::optional<qint64> toTenThousandths(double value)
{
    const double scaled = value * 10000;
    if (!std::isfinite(scaled) || std::fabs(scaled) >= 9.2e18)
        return std::nullopt;
    return std::llround(scaled);
}

double fromTenThousandths(qint64 ticks)
{
    return double(ticks) / 10000;
}

// A table text at four decimals, or nothing when it is not a number.
std::optional<double> fourDecimals(const QString &text)
{
    const std::optional<double> v = parseNumber(text);
    if (!v)
        return std::nullopt;
    const std::optional<qint64> t = toTenThousandths(*v);
    if (!t)
        return std::nullopt;
    return fromTenThousandths(*t);
}

} // namespace

namespace detail {

RateTable parseRateTable(const QStringList &controlRateTable)
{
    RateTable table;
    table.reserve(size_t(controlRateTable.size()));
    for (const QString &line : controlRateTable) {
        RatePair pair;
        const std::optional<double> rain = parseNumber(lineValue(line));
        if (rain)
            pair.rain = toTenThousandths(*rain);
        const QString rateText = lineKey(line);
        pair.rate = parseNumber(rateText);
        pair.rate4 = fourDecimals(rateText);
        table.push_back(pair);
    }
    return table;
}

Interpolation interpolate(double rainfall, const RateTable &table)
{
    // Every failure (empty table, a missing second pair, equal rainfalls, a text that is not a
    // number) leaves P = 0 and an empty text: nothing is reported, the caller shows "0%".
    const Interpolation failed;
    const std::optional<qint64> xTicks = toTenThousandths(rainfall);
    if (!xTicks)
        return failed;
    const double x = fromTenThousandths(*xTicks);

    // Direct lookup, in table order: a rainfall that is not a number ends it.
    const qsizetype n = qsizetype(table.size());
    for (const RatePair &pair : table) {
        if (!pair.rain)
            return failed;
        if (*pair.rain == *xTicks) {
            if (!pair.rate)
                return failed;
            Interpolation hit;
            hit.rate = *pair.rate;
            hit.explanation = formatMessage(u"直接查控制率和设计降雨量对应列表，\r\n实际年径流总量控制率=%s",
                                            {formatFloat(u"###0.##%", *pair.rate)});
            return hit;   // a value read from the table is never clamped
        }
    }
    if (n < 2)
        return failed;

    const auto rainTicks = [&](qsizetype i) { return *table[size_t(i)].rain; };
    const auto rainAt = [&](qsizetype i) { return fromTenThousandths(rainTicks(i)); };
    const auto rateAt = [&](qsizetype i) { return table[size_t(i)].rate4; };

    Interpolation out;
    if (*xTicks < rainTicks(0)) {
        // Below the table: extrapolate through the first two pairs.
        const std::optional<double> rate1 = rateAt(0), rate2 = rateAt(1);
        const double rain1 = rainAt(0), rain2 = rainAt(1);
        if (!rate1 || !rate2 || rain2 - rain1 == 0)
            return failed;
        out.rate = *rate1 - (*rate2 - *rate1) * (rain1 - x) / (rain2 - rain1);
        out.explanation = formatMessage(
            u"用线性插值法进行估算，\r\n实际年径流总量控制率=%g%%-[(%g%%- %g%% )×(%g-%g)÷(%g-%g)]\r\n=%.2f%%",
            {*rate1, *rate2, *rate1, rain1, x, rain2, rain1, out.rate});
    } else if (*xTicks < rainTicks(n - 1)) {
        // Inside: the first pair above x and the one before it.
        qsizetype j = 1;
        while (j < n && rainTicks(j) <= *xTicks)
            ++j;
        if (j >= n)
            return failed;
        const qsizetype i = j - 1;
        const std::optional<double> rateI = rateAt(i), rateJ = rateAt(j);
        const double rainI = rainAt(i), rainJ = rainAt(j);
        if (!rateI || !rateJ || rainJ - rainI == 0)
            return failed;
        out.rate = (x - rainI) * (*rateJ - *rateI) / (rainJ - rainI) + *rateI;
        out.explanation = formatMessage(
            u"用线性插值法进行估算，\r\n实际年径流总量控制率=[(%g-%g)×(%g%%-%g%%)÷(%g-%g)]+%g%%\r\n=%.2f%%",
            {x, rainI, *rateJ, *rateI, rainJ, rainI, *rateI, out.rate});
    } else {
        // Above the table: extrapolate through the last two pairs.
        const qsizetype last = n - 1, before = n - 2;
        const std::optional<double> rateN = rateAt(last), rateM = rateAt(before);
        const double rainN = rainAt(last), rainM = rainAt(before);
        if (!rateN || !rateM || rainN - rainM == 0)
            return failed;
        out.rate = (x - rainN) * (*rateN - *rateM) / (rainN - rainM) + *rateN;
        out.explanation = formatMessage(
            u"用线性插值法进行估算，\r\n实际年径流总量控制率=(%g-%g)×(%g%%-%g%%)÷(%g-%g)+%g%%\r\n=%.2f%%",
            {x, rainN, *rateN, *rateM, rainN, rainM, *rateN, out.rate});
    }
    if (!std::isfinite(out.rate))
        return failed;

    if (out.rate < 0) {
        out.rate = 0;
        out.explanation += u"\r\n由于年径流总量控制率不能小于0，因此实际年径流总量控制率=0%"_s;
    }
    if (out.rate > 100) {
        out.rate = 100;
        out.explanation += u"\r\n由于年径流总量控制率不能大于100%，因此实际年径流总量控制率=100%"_s;
    }
    return out;
}

} // namespace detail

Interpolation interpolateControlRate(double rainfall, const QStringList &controlRateTable)
{
    return detail::interpolate(rainfall, detail::parseRateTable(controlRateTable));
}

} // namespace drellow
