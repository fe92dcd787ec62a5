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
// table's 33.5 mm; the formulas use the same four-decimal values.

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
        // Values beyond any rain or any rate count as no number: their differences could overflow.
        const std::optional<double> rain = parseNumber(lineValue(line));
        if (rain && *rain >= 0 && *rain <= MaxDesignRainfall)
            pair.rain = toTenThousandths(*rain);
        const QString rateText = lineKey(line);
        const std::optional<double> rate = parseNumber(rateText);
        if (rate && std::fabs(*rate) <= MaxTableRatePercent) {
            pair.rate = rate;
            pair.rate4 = fourDecimals(rateText);
        }
        table.push_back(pair);
    }
    return table;
}

namespace {

// The pair whose rainfall is x, in table order. A rainfall that is not a number ends the search
// and the whole interpolation (failed); so does a matching pair without a rate.
enum class Lookup { Found, NotFound, Failed };
Lookup lookUp(qint64 xTicks, const RateTable &table, Interpolation &hit)
{
    for (const RatePair &pair : table) {
        if (!pair.rain)
            return Lookup::Failed;
        if (*pair.rain == xTicks) {
            if (!pair.rate)
                return Lookup::Failed;
            hit.rate = *pair.rate;
            hit.explanation = formatMessage(u"直接查控制率和设计降雨量对应列表，\r\n实际年径流总量控制率=%s",
                                            {formatFloat(u"###0.##%", *pair.rate)});
            return Lookup::Found;
        }
    }
    return Lookup::NotFound;
}

// Two neighbouring pairs at four decimals, or nothing when a rate is missing or the rainfalls
// are equal.
struct Segment {
    double rainA, rateA, rainB, rateB;
};
std::optional<Segment> segment(const RateTable &table, qsizetype a, qsizetype b)
{
    const RatePair &pa = table[size_t(a)], &pb = table[size_t(b)];
    const double rainA = fromTenThousandths(*pa.rain), rainB = fromTenThousandths(*pb.rain);
    if (!pa.rate4 || !pb.rate4 || rainB - rainA == 0)
        return std::nullopt;
    return Segment{rainA, *pa.rate4, rainB, *pb.rate4};
}

// The straight line through the first two pairs, for x below the table.
std::optional<Interpolation> belowTable(double x, const RateTable &table)
{
    const std::optional<Segment> s = segment(table, 0, 1);
    if (!s)
        return std::nullopt;
    Interpolation out;
    out.rate = s->rateA - (s->rateB - s->rateA) * (s->rainA - x) / (s->rainB - s->rainA);
    out.explanation = formatMessage(
        u"用线性插值法进行估算，\r\n实际年径流总量控制率=%g%%-[(%g%%- %g%% )×(%g-%g)÷(%g-%g)]\r\n=%.2f%%",
        {s->rateA, s->rateB, s->rateA, s->rainA, x, s->rainB, s->rainA, out.rate});
    return out;
}

// Between the first pair above x and the one before it.
std::optional<Interpolation> insideTable(double x, qint64 xTicks, const RateTable &table)
{
    const qsizetype n = qsizetype(table.size());
    qsizetype j = 1;
    while (j < n && *table[size_t(j)].rain <= xTicks)
        ++j;
    if (j >= n)
        return std::nullopt;
    const std::optional<Segment> s = segment(table, j - 1, j);
    if (!s)
        return std::nullopt;
    Interpolation out;
    out.rate = (x - s->rainA) * (s->rateB - s->rateA) / (s->rainB - s->rainA) + s->rateA;
    out.explanation = formatMessage(
        u"用线性插值法进行估算，\r\n实际年径流总量控制率=[(%g-%g)×(%g%%-%g%%)÷(%g-%g)]+%g%%\r\n=%.2f%%",
        {x, s->rainA, s->rateB, s->rateA, s->rainB, s->rainA, s->rateA, out.rate});
    return out;
}

// The straight line through the last two pairs, for x above the table.
std::optional<Interpolation> aboveTable(double x, const RateTable &table)
{
    const qsizetype n = qsizetype(table.size());
    const std::optional<Segment> s = segment(table, n - 2, n - 1);
    if (!s)
        return std::nullopt;
    Interpolation out;
    out.rate = (x - s->rainB) * (s->rateB - s->rateA) / (s->rainB - s->rainA) + s->rateB;
    out.explanation = formatMessage(
        u"用线性插值法进行估算，\r\n实际年径流总量控制率=(%g-%g)×(%g%%-%g%%)÷(%g-%g)+%g%%\r\n=%.2f%%",
        {x, s->rainB, s->rateB, s->rateA, s->rainB, s->rainA, s->rateB, out.rate});
    return out;
}

// A rate outside 0..100 % is cut to the bound, and the text says so.
void clampRate(Interpolation &out)
{
    if (out.rate < 0) {
        out.rate = 0;
        out.explanation += u"\r\n由于年径流总量控制率不能小于0，因此实际年径流总量控制率=0%"_s;
    }
    if (out.rate > 100) {
        out.rate = 100;
        out.explanation += u"\r\n由于年径流总量控制率不能大于100%，因此实际年径流总量控制率=100%"_s;
    }
}

} // namespace

Interpolation interpolate(double rainfall, const RateTable &table)
{
    // Every failure (empty table, a missing second pair, equal rainfalls, a text that is not a
    // number) leaves P = 0 and an empty text: nothing is reported, the caller shows "0%".
    const std::optional<qint64> xTicks = toTenThousandths(rainfall);
    if (!xTicks)
        return {};
    Interpolation hit;
    const Lookup found = lookUp(*xTicks, table, hit);
    if (found == Lookup::Found)
        return hit;   // a value read from the table is never clamped
    const qsizetype n = qsizetype(table.size());
    if (found == Lookup::Failed || n < 2)
        return {};

    // Every rainfall of the table is a number here (the lookup went through all of them).
    const double x = fromTenThousandths(*xTicks);
    std::optional<Interpolation> out;
    if (*xTicks < *table[0].rain)
        out = belowTable(x, table);
    else if (*xTicks < *table[size_t(n - 1)].rain)
        out = insideTable(x, *xTicks, table);
    else
        out = aboveTable(x, table);
    if (!out || !std::isfinite(out->rate))
        return {};
    clampRate(*out);
    return *out;
}

} // namespace detail

Interpolation interpolateControlRate(double rainfall, const QStringList &controlRateTable)
{
    return detail::interpolate(rainfall, detail::parseRateTable(controlRateTable));
}

} // namespace drellow
