/*
 * Turns yearly capture ratios into the points, titles and axis ranges of a control-rate curve,
 * with years across and ratios up.
 */
#include "yearly_capture_chart.h"

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace drellow::chart {

ControlRateCurve yearlyCaptureCurve(const QList<int> &years, const QList<double> &ratios,
                                    std::optional<double> targetRate)
{
    ControlRateCurve curve;
    curve.rainfallTitle = u"年份"_s;
    curve.rateTitle = u"年控制率(%)"_s;
    curve.referenceRate = targetRate;
    double lowest = targetRate.value_or(100), highest = targetRate.value_or(0);
    // Stops at the shorter list, so a year without a ratio gets no point.
    const qsizetype count = std::min(years.size(), ratios.size());
    for (qsizetype i = 0; i < count; ++i) {
        curve.points.append({double(years[i]), ratios[i], pointLabel(years[i], ratios[i])});
        lowest = std::min(lowest, ratios[i]);
        highest = std::max(highest, ratios[i]);
    }
    // This order is by ratio, not by year, so the year axis below is read from years, which must
    // be ascending.
    std::sort(curve.points.begin(), curve.points.end(),
              [](const CurvePoint &a, const CurvePoint &b) { return a.rate < b.rate; });
    // Ratios from 72.4 to 88.1 with a target of 80 give 67..94.
    curve.rateAxis = {std::max(0, int(std::floor(lowest)) - 5), std::min(100, int(std::ceil(highest)) + 5)};
    if (count > 0)
        curve.rainfallAxis = {years.front() - 1, years[count - 1] + 1};
    else
        curve.rainfallAxis = {0, 1};
    return curve;
}

} // namespace drellow::chart
