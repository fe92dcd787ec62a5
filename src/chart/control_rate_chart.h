#pragma once
// The control-rate curve: design rainfall (mm) across, annual runoff volume control rate (%) up,
// one labelled point per column of the control-rate grid. The curve is built from the grid's
// texts (pure, testable) and painted through any QPainter, so the window and every picture
// format show the same drawing.
#include <optional>
#include <QList>
#include <QString>
#include <QStringList>

class QPainter;
class QRectF;

namespace drellow::chart {

struct CurvePoint {
    double rainfall = 0;   // mm, across
    double rate = 0;       // %, up
    QString label;         // "rainfall,rate%"
};

// A fixed axis range in whole units.
struct AxisRange {
    int minimum = 0;
    int maximum = 0;
    friend bool operator==(const AxisRange &, const AxisRange &) = default;
};

struct ControlRateCurve {
    QList<CurvePoint> points;   // ascending by rate
    AxisRange rateAxis;         // left axis
    AxisRange rainfallAxis;     // bottom axis
    // Other charts on the same drawing (the continuous check's yearly ratios): axis titles in
    // place of the defaults when not empty, and a dashed line across at a rate (the target).
    QString rainfallTitle;
    QString rateTitle;
    std::optional<double> referenceRate;
};

// The point label: rainfall, comma, rate, percent sign, both in the general number format.
QString pointLabel(double rainfall, double rate);

// The range of an axis from the lowest and highest values of its points: five units of room
// on either side, but never past 100 at the top or below 0 at the bottom; where the room is
// dropped, the range still holds every point.
AxisRange axisRangeFor(double lowest, double highest);

// rateTexts: the grid's row 0 ("85%"), rainfallTexts: row 1 ("33.9"), data columns only.
// A column whose texts are not numbers is skipped. Without points both axes run 0..100.
ControlRateCurve buildControlRateCurve(const QStringList &rateTexts, const QStringList &rainfallTexts);

// "%s-%s年径流总量控制率曲线图".
QString curveWindowTitle(const QString &province, const QString &city);

// Left-axis label text: "#,##0.00", negative values in parentheses.
QString rateAxisLabel(double value);
// Bottom-axis label text: the value in the general number format.
QString rainfallAxisLabel(double value);

// Tick values on a range: a step of 1, 2 or 5 times a power of ten, the smallest that gives at
// most maxCount ticks, starting at the first multiple of the step at or above the minimum.
QList<double> axisTicks(AxisRange range, int maxCount);

// The axis titles.
QString rainfallAxisTitle();   // "设计降雨量(mm)"
QString rateAxisTitle();       // "年径流总量控制率(%)"

struct ChartOptions {
    bool showPointLabels = true;
    // The project's target, marked on the curve when both are given (rainfall mm, rate %).
    std::optional<double> targetRainfall = std::nullopt;
    std::optional<double> targetRate = std::nullopt;
};

// The target's label: "目标：85%，33.9mm".
QString targetLabel(double rainfall, double rate);

// Paints the whole chart (white background, frame, grid, axes, titles, series, labels) into
// area, in the painter's logical pixels.
void paintControlRateChart(QPainter &painter, const QRectF &area, const ControlRateCurve &curve,
                           const ChartOptions &options);

} // namespace drellow::chart
