#pragma once
// The continuous check's chart: the simulated capture ratio of each year (%), with the target
// as a dashed line, drawn by the control-rate chart's routine and written by its picture writers.
#include <optional>
#include <QList>
#include "chart/control_rate_chart.h"

namespace drellow::chart {

// Years across (one unit of room either side), ratios up (five units of room, within 0..100,
// the target included); point labels "year,ratio%".
ControlRateCurve yearlyCaptureCurve(const QList<int> &years, const QList<double> &ratios,
                                    std::optional<double> targetRate);

} // namespace drellow::chart
