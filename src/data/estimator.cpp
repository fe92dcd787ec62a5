#include "data/estimator.h"

#include <cmath>
#include <QList>
#include "core/keyfile.h"
#include "core/numbers.h"
#include "core/textfile.h"

using namespace Qt::StringLiterals;

namespace drellow {

namespace {

// Numbers are fixed-point with four decimals: values are kept in ten-thousandths.
constexpr double Scale = 10000.0;

std::optional<qint64> fixedPoint(QStringView text)
{
    const auto value = parseNumber(text);
    return value ? toTenThousandths(*value) : std::nullopt;
}

struct Pair {
    qint64 rate;
    qint64 rainfall;
};

std::optional<Pair> pairOf(const QString &entry)
{
    const auto rate = fixedPoint(trimText(lineKey(entry)));
    const auto rainfall = fixedPoint(trimText(lineValue(entry)));
    if (!rate || !rainfall)
        return std::nullopt;
    return Pair{*rate, *rainfall};
}

QString shown(qint64 scaled)
{
    return formatFloat(u"###.##", double(scaled) / Scale);
}

// Steps 4 to 6 of the estimate: the rainfall text, or nothing when there is no estimate.
std::optional<QString> estimateFor(qint64 x, const QStringList &list)
{
    // An exact table rate: that pair's rainfall.
    for (const QString &entry : list) {
        const auto pair = pairOf(entry);
        if (!pair)
            return std::nullopt;
        if (pair->rate == x)
            return shown(pair->rainfall);
    }
    if (list.size() < 2)
        return std::nullopt;
    QList<Pair> pairs;
    for (const QString &entry : list)
        pairs.append(*pairOf(entry));   // all parsed above

    const Pair &p0 = pairs[0], &p1 = pairs[1];
    const Pair &pm = pairs[pairs.size() - 2], &pn = pairs.last();
    // Differences, products and quotients in extended floating point on the scaled values: the
    // scaled numbers reach 9e18, so a 64-bit difference of two of them can overflow, and a
    // double would lose the last digits of such a difference.
    using Wide = long double;
    auto diff = [](qint64 a, qint64 b) { return Wide(a) - Wide(b); };
    auto quotient = [](Wide a, Wide b, Wide divisor) -> std::optional<Wide> {
        if (divisor == 0)
            return std::nullopt;
        return a * b / divisor;
    };
    std::optional<Wide> y;
    if (p0.rate > x && x > 0) {
        if (const auto q = quotient(diff(p1.rainfall, p0.rainfall), diff(p0.rate, x),
                                    diff(p1.rate, p0.rate)))
            y = Wide(p0.rainfall) - *q;
    } else if (p0.rate < x && pn.rate > x) {
        qsizetype k = 1;
        while (pairs[k].rate <= x)
            ++k;
        const Pair &a = pairs[k - 1], &b = pairs[k];
        if (const auto q = quotient(diff(x, a.rate), diff(b.rainfall, a.rainfall),
                                    diff(b.rate, a.rate)))
            y = Wide(a.rainfall) + *q;
    } else if (pn.rate < x) {
        if (const auto q = quotient(diff(x, pn.rate), diff(pn.rainfall, pm.rainfall),
                                    diff(pn.rate, pm.rate)))
            y = Wide(pn.rainfall) + *q;
    }
    // Far outside the fixed-point range there is no number to show (and rounding would overflow).
    if (!y || !std::isfinite(*y) || std::fabs(*y) > 9.0e18L)
        return std::nullopt;
    const qint64 rounded = std::llround(*y);   // four decimals
    return rounded >= 0 ? shown(rounded) : u"0"_s;
}

} // namespace

EstimateOutcome estimateRainfall(const QString &rateText, const QStringList &rateTable,
                                 bool autoInterpolate)
{
    EstimateOutcome outcome;
    const QString typed = trimText(rateText);
    if (typed.isEmpty())
        return outcome;
    auto x = fixedPoint(typed);
    if (!x)
        return outcome;
    // Setting the field runs the estimate again with the clamped value.
    if (*x > 100 * qint64(Scale)) {
        outcome.rateText = u"100"_s;
        x = 100 * qint64(Scale);
    } else if (*x < 0) {
        outcome.rateText = u"0"_s;
        x = 0;
    }
    if (!autoInterpolate)
        return outcome;
    outcome.rainfallText = estimateFor(*x, rateTable);
    return outcome;
}

} // namespace drellow
