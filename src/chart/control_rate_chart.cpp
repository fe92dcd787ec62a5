// The chart is a compact QPainter drawing of our own rather than Qt Charts: one line series on
// two fixed axes needs no scene graph, the same few calls come out as crisp vector records in
// every format (a metafile gets lines, rectangles and text, not a scene's bitmaps or paths),
// and the program carries no extra library.
#include "chart/control_rate_chart.h"

#include <algorithm>
#include <cmath>

#include <QFont>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainter>
#include <QPolygonF>

#include "chart/chart_style.h"
#include "core/numbers.h"

using namespace Qt::StringLiterals;

namespace drellow::chart {

namespace {

constexpr int kFullRange = 100;   // rates are percentages; rainfalls share the same cap
constexpr int kRoom = 5;

constexpr double kCalloutLength = 20;
constexpr double kMarkerSize = 2;

// Maps values to the plot rectangle.
struct Scale {
    QRectF plot;
    AxisRange across;
    AxisRange up;
    // Maps the axis range linearly onto the plot's width: with an axis of 50 to 100 and a plot 400
    // wide, 75 lands 200 right of the left edge. The divisor is at least 1, so a range with equal
    // ends does not divide by zero.
    double x(double v) const
    {
        return plot.left() + (v - across.minimum) * plot.width() / std::max(1, across.maximum - across.minimum);
    }
    // Screen y grows downwards, so the value is subtracted from the bottom edge: the axis minimum
    // lies on the bottom line, the maximum on the top one.
    double y(double v) const
    {
        return plot.bottom() - (v - up.minimum) * plot.height() / std::max(1, up.maximum - up.minimum);
    }
};

void paintGrid(QPainter &painter, const Scale &scale, const QList<double> &xTicks, const QList<double> &yTicks)
{
    painter.setPen(QPen(kGridColor, 1, Qt::DotLine));
    for (const double v : xTicks)
        painter.drawLine(QPointF(scale.x(v), scale.plot.top()), QPointF(scale.x(v), scale.plot.bottom()));
    for (const double v : yTicks)
        painter.drawLine(QPointF(scale.plot.left(), scale.y(v)), QPointF(scale.plot.right(), scale.y(v)));
}

void paintAxes(QPainter &painter, const Scale &scale, const QList<double> &xTicks, const QList<double> &yTicks)
{
    const QRectF &plot = scale.plot;
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(kFrameColor, 1));
    painter.drawRect(plot);
    painter.setPen(QPen(kAxisColor, 1));
    painter.drawLine(plot.bottomLeft(), plot.topLeft());
    painter.drawLine(plot.bottomLeft(), plot.bottomRight());

    const QFont font = chartFont(12);
    const QFontMetricsF metrics(font, painter.device());
    painter.setFont(font);
    constexpr double tick = 4;
    for (const double v : yTicks) {
        const double y = scale.y(v);
        painter.setPen(QPen(kFrameColor, 1));
        painter.drawLine(QPointF(plot.left() - tick, y), QPointF(plot.left(), y));
        painter.setPen(Qt::black);
        // The box ends 3 short of the tick; its width of 200 is only ample space, as the text is
        // aligned right. Tick and gap take 7 of the 8 units paintControlRateChart leaves between
        // labels and plot.
        const QRectF box(plot.left() - tick - 200 - 3, y - metrics.height() / 2, 200, metrics.height());
        painter.drawText(box, Qt::AlignRight | Qt::AlignVCenter, rateAxisLabel(v));
    }
    for (const double v : xTicks) {
        const double x = scale.x(v);
        painter.setPen(QPen(kFrameColor, 1));
        painter.drawLine(QPointF(x, plot.bottom()), QPointF(x, plot.bottom() + tick));
        painter.setPen(Qt::black);
        const QRectF box(x - 100, plot.bottom() + tick + 1, 200, metrics.height());
        painter.drawText(box, Qt::AlignHCenter | Qt::AlignTop, rainfallAxisLabel(v));
    }
}

void paintAxisTitles(QPainter &painter, const QRectF &area, const Scale &scale, double leftTitleX,
                     double bottomTitleY, const ControlRateCurve &curve)
{
    const QFont font = chartFont(12, true);
    const QFontMetricsF metrics(font, painter.device());
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(QRectF(scale.plot.left(), bottomTitleY, scale.plot.width(), metrics.height()),
                     Qt::AlignHCenter | Qt::AlignTop,
                     curve.rainfallTitle.isEmpty() ? rainfallAxisTitle() : curve.rainfallTitle);
    painter.save();
    // After rotate(-90) local x points up the screen and local y to the right. A box from
    // -height/2 to height/2 in x is therefore centred on the plot's middle, and its text line
    // extends rightwards from leftTitleX.
    painter.translate(leftTitleX, scale.plot.center().y());
    painter.rotate(-90);
    painter.drawText(QRectF(-area.height() / 2, 0, area.height(), metrics.height()),
                     Qt::AlignHCenter | Qt::AlignTop, curve.rateTitle.isEmpty() ? rateAxisTitle() : curve.rateTitle);
    painter.restore();
}

void paintSeries(QPainter &painter, const Scale &scale, const QList<CurvePoint> &points)
{
    // A line running left to right needs the points by rainfall, while the curve holds them by
    // rate. Sorting a copy leaves the caller's order alone.
    QList<CurvePoint> byRainfall = points;
    std::stable_sort(byRainfall.begin(), byRainfall.end(),
                     [](const CurvePoint &a, const CurvePoint &b) { return a.rainfall < b.rainfall; });
    QPolygonF line;
    for (const CurvePoint &p : byRainfall)
        line << QPointF(scale.x(p.rainfall), scale.y(p.rate));
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(kSeriesColor, 1));
    painter.drawPolyline(line);
    painter.setPen(Qt::NoPen);
    for (const QPointF &p : line) {
        const QRectF marker(p.x() - kMarkerSize / 2, p.y() - kMarkerSize / 2, kMarkerSize, kMarkerSize);
        // The grey square, shifted by one, is a shadow; it goes first so that the marker covers
        // their overlap.
        painter.setBrush(QColor(96, 96, 96));
        painter.drawRect(marker.translated(1, 1));
        painter.setBrush(kSeriesColor);
        painter.drawRect(marker);
    }
}

void paintPointLabels(QPainter &painter, const QRectF &area, const Scale &scale, const QList<CurvePoint> &points)
{
    const QFont font = chartFont(11);
    const QFontMetricsF metrics(font, painter.device());
    painter.setFont(font);
    for (const CurvePoint &p : points) {
        const QPointF at(scale.x(p.rainfall), scale.y(p.rate));
        const QPointF tip(at.x(), at.y() - kCalloutLength);
        painter.setPen(QPen(Qt::black, 1));
        painter.drawLine(at, tip);
        const double width = metrics.horizontalAdvance(p.label) + 6;
        const double height = metrics.height() + 2;
        // Centred on the tip and standing on it: with the tip at (200, 80) and a text 54 wide, the
        // box runs from 170 to 230 with its lower edge at 80. The std::max in the sideways clamp
        // below keeps the upper limit from falling under the lower one, which std::clamp requires.
        QRectF box(tip.x() - width / 2, tip.y() - height, width, height);
        // A label never leaves the picture, whatever the point's place.
        box.moveLeft(std::clamp(box.left(), area.left(), std::max(area.left(), area.right() - width - 1)));
        box.moveTop(std::max(box.top(), area.top()));
        painter.setBrush(kLabelBackground);
        painter.drawRect(box);
        painter.drawText(box, Qt::AlignCenter, p.label);
    }
}

// Dashed lines from both axes to the target and a ring on it, with its label inside the plot.
void paintTarget(QPainter &painter, const Scale &scale, double rainfall, double rate)
{
    const QRectF &plot = scale.plot;
    // A target outside the axis ranges is marked at the nearest edge of the plot, while its label
    // still shows the real values.
    const QPointF at(std::clamp(scale.x(rainfall), plot.left(), plot.right()),
                     std::clamp(scale.y(rate), plot.top(), plot.bottom()));
    painter.setPen(QPen(kTargetColor, 1, Qt::DashLine));
    painter.setBrush(Qt::NoBrush);
    painter.drawLine(QPointF(plot.left(), at.y()), at);
    painter.drawLine(at, QPointF(at.x(), plot.bottom()));
    painter.setPen(QPen(kTargetColor, 2));
    painter.drawEllipse(at, 4, 4);

    const QFont font = chartFont(12, true);
    const QFontMetricsF metrics(font, painter.device());
    painter.setFont(font);
    const QString label = targetLabel(rainfall, rate);
    const double width = metrics.horizontalAdvance(label) + 6;
    const double height = metrics.height() + 2;
    // Below and right of the point, where the rising curve leaves room; moved inside the plot.
    QRectF box(at.x() + 8, at.y() + 6, width, height);
    // Too far right, the box goes to the other side of the point; too low, it goes above. Either
    // flip can carry it past the opposite edge, so the left and top limits come last.
    if (box.right() > plot.right())
        box.moveRight(at.x() - 8);
    if (box.bottom() > plot.bottom())
        box.moveBottom(at.y() - 6);
    box.moveLeft(std::max(box.left(), plot.left() + 1));
    box.moveTop(std::max(box.top(), plot.top() + 1));
    // A white patch without an outline hides grid and dashes behind the text. The pen must be set
    // again afterwards, since QPainter draws no text with Qt::NoPen.
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawRect(box);
    painter.setPen(kTargetColor);
    painter.drawText(box, Qt::AlignCenter, label);
}

} // namespace

QString targetLabel(double rainfall, double rate)
{
    return u"目标："_s + formatGeneral(rate) + u"%，"_s + formatGeneral(rainfall) + u"mm"_s;
}

namespace {

// The one list chartFont reads each time it makes a font, returned by reference so that
// ScopedChartFamilies can replace it.
QStringList &chartFamilies()
{
    static QStringList families{u"Microsoft YaHei"_s, u"SimSun"_s, u"Noto Sans CJK SC"_s, u"WenQuanYi Micro Hei"_s};
    return families;
}

} // namespace

// Keeps the current list before replacing it, for the destructor to put back. Nested scopes must
// end in reverse order, or an outer list would return too early.
ScopedChartFamilies::ScopedChartFamilies(const QStringList &families) : before_(chartFamilies())
{
    chartFamilies() = families;
}

ScopedChartFamilies::~ScopedChartFamilies()
{
    chartFamilies() = before_;
}

QStringList pdfChartFamilies()
{
    // Registered once; without the resource (a failed registration) the usual families serve.
    static const QStringList own = [] {
        QStringList families;
        // A file that fails to register gives the id -1, for which Qt returns no families. Both
        // files may report the same family, which is then listed once.
        for (const QString &file : {u":/fonts/DrellowSansCJKSC-Regular.otf"_s, u":/fonts/DrellowSansCJKSC-Bold.otf"_s})
            for (const QString &family : QFontDatabase::applicationFontFamilies(QFontDatabase::addApplicationFont(file)))
                if (!families.contains(family))
                    families.append(family);
        return families;
    }();
    // The current families are read at each call, unlike the static part, and serve as fallback
    // after the bundled ones.
    return own + chartFamilies();
}

QFont chartFont(int pixelSize, bool bold)
{
    QFont font;
    font.setFamilies(chartFamilies());
    // Pixels rather than points keep the text in proportion to the layout's pixel distances,
    // whatever the device's resolution.
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

QString svgFontFamilies()
{
    return u"'Microsoft YaHei', 'Noto Sans CJK SC', sans-serif"_s;
}

QString pointLabel(double rainfall, double rate)
{
    return formatGeneral(rainfall) + u',' + formatGeneral(rate) + u'%';
}

AxisRange axisRangeFor(double lowest, double highest)
{
    // The room is added to the whole part of the extreme values, as the axis ranges always were.
    const int low = static_cast<int>(std::trunc(lowest));
    const int high = static_cast<int>(std::trunc(highest));
    AxisRange range;
    // Values from 60 to 85 give 55 to 90. With 97.6 as the highest, 97 + 5 passes 100, so the room
    // is dropped and the axis ends at 98; with 3.4 as the lowest, 3 - 5 is negative and the axis
    // starts at 3. A highest value above 100 is itself rounded up, so it stays on the axis.
    range.maximum = high + kRoom <= kFullRange ? high + kRoom : static_cast<int>(std::ceil(highest));
    range.minimum = low - kRoom >= 0 ? low - kRoom : static_cast<int>(std::floor(lowest));
    return range;
}

ControlRateCurve buildControlRateCurve(const QStringList &rateTexts, const QStringList &rainfallTexts)
{
    ControlRateCurve curve;
    const qsizetype columns = std::min(rateTexts.size(), rainfallTexts.size());
    for (qsizetype i = 0; i < columns; ++i) {
        const QString &rateText = rateTexts.at(i);
        const std::optional<double> rainfall = parseNumber(rainfallTexts.at(i));
        // The last character is cut off unchecked, so a rate text must end in its percent sign:
        // "85%" is parsed as 85. The std::max keeps the length from going negative for an empty
        // text.
        const std::optional<double> rate = parseNumber(QStringView(rateText).left(std::max<qsizetype>(0, rateText.size() - 1)));
        if (!rainfall || !rate)
            continue;
        curve.points.append({*rainfall, *rate, pointLabel(*rainfall, *rate)});
    }
    // Returning here also protects the dereferencing below, since std::minmax_element on an empty
    // list yields the end iterator.
    if (curve.points.isEmpty()) {
        curve.rateAxis = curve.rainfallAxis = {0, kFullRange};
        return curve;
    }
    const auto [lowRate, highRate] = std::minmax_element(
        curve.points.cbegin(), curve.points.cend(), [](const CurvePoint &a, const CurvePoint &b) { return a.rate < b.rate; });
    const auto [lowRain, highRain] = std::minmax_element(
        curve.points.cbegin(), curve.points.cend(),
        [](const CurvePoint &a, const CurvePoint &b) { return a.rainfall < b.rainfall; });
    curve.rateAxis = axisRangeFor(lowRate->rate, highRate->rate);
    curve.rainfallAxis = axisRangeFor(lowRain->rainfall, highRain->rainfall);
    // Sorted only after the ranges are taken, because the iterators above refer to positions that
    // would then hold other points. Columns with equal rates keep their grid order.
    std::stable_sort(curve.points.begin(), curve.points.end(),
                     [](const CurvePoint &a, const CurvePoint &b) { return a.rate < b.rate; });
    return curve;
}

QString curveWindowTitle(const QString &province, const QString &city)
{
    return province + u'-' + city + u"年径流总量控制率曲线图"_s;
}

QString rateAxisLabel(double value)
{
    const QString digits = formatFixed(std::fabs(value), 2);
    const qsizetype point = digits.indexOf(u'.');
    QString whole = digits.left(point);
    // Inserting from the right keeps the remaining positions valid: "1234567" gets a comma at 4,
    // then at 1, giving "1,234,567".
    for (qsizetype i = whole.size() - 3; i > 0; i -= 3)
        whole.insert(i, u',');
    const QString text = whole + digits.mid(point);
    // A value that rounds to zero has no sign to show.
    return value < 0 && text != u"0.00"_s ? u'(' + text + u')' : text;
}

QString rainfallAxisLabel(double value)
{
    return formatGeneral(value);
}

QList<double> axisTicks(AxisRange range, int maxCount)
{
    const double span = range.maximum - range.minimum;
    // A very small plot can ask for 0 ticks, which would divide by zero below.
    maxCount = std::max(2, maxCount);
    double step = 1;
    if (span > 0) {
        // The search starts at a power of ten no larger than span / maxCount and moves up, so the
        // first step that fits is the smallest. For 55 to 90 and 8 ticks, 35 / 8 gives a magnitude
        // of 1; steps 1 and 2 make 36 and 18 ticks, step 5 makes 8 and is taken.
        double magnitude = std::pow(10.0, std::floor(std::log10(span / maxCount)));
        for (;; magnitude *= 10) {
            const double candidates[] = {1, 2, 5};
            // Counts the multiples of s in the range. The tolerance keeps a limit that is itself a
            // multiple from being lost to rounding.
            const auto tickCount = [&](double s) {
                return std::floor(range.maximum / s + 1e-9) - std::ceil(range.minimum / s - 1e-9) + 1;
            };
            const auto fits = std::find_if(std::begin(candidates), std::end(candidates),
                                           [&](double c) { return tickCount(c * magnitude) <= maxCount; });
            if (fits != std::end(candidates)) {
                step = *fits * magnitude;
                break;
            }
        }
    }
    QList<double> ticks;
    const double first = std::ceil(range.minimum / step - 1e-9) * step;
    for (int i = 0;; ++i) {
        // Computed from the index rather than by repeated addition, so rounding errors do not
        // build up along the axis.
        const double v = first + i * step;
        if (v > range.maximum + step * 1e-9)
            break;
        ticks.append(std::round(v / step) * step);
    }
    return ticks;
}

QString rainfallAxisTitle()
{
    return u"设计降雨量(mm)"_s;
}

QString rateAxisTitle()
{
    return u"年径流总量控制率(%)"_s;
}

// Margins are measured from the texts, the rest becomes the plot, and one Scale built on it serves
// every painting step. The steps run from back to front, so the grid lies under the curve and the
// target on top of everything.
void paintControlRateChart(QPainter &painter, const QRectF &area, const ControlRateCurve &curve,
                           const ChartOptions &options)
{
    painter.save();
    painter.fillRect(area, Qt::white);

    const QFontMetricsF labelMetrics(chartFont(12), painter.device());
    const QFontMetricsF titleMetrics(chartFont(12, true), painter.device());
    double widestRateLabel = 0;
    for (const int v : {curve.rateAxis.minimum, curve.rateAxis.maximum})
        widestRateLabel = std::max(widestRateLabel, labelMetrics.horizontalAdvance(rateAxisLabel(v)));
    // A gap of 8, the turned title, 6, the widest label, then 8 for the tick and its gap: a title
    // line of 16 and a label of 36 put the plot 74 in.
    const double left = 8 + titleMetrics.height() + 6 + widestRateLabel + 8;
    // Adds up the same distances as the title position passed to paintAxisTitles below, so the two
    // must change together; 3% of the height stays free underneath.
    const double bottom = 4 + labelMetrics.height() + 4 + titleMetrics.height() + area.height() * 0.03;
    const double top = 12;
    // Labels are centred on their ticks, so half of one at the maximum reaches past the plot.
    const double right = 8 + labelMetrics.horizontalAdvance(rainfallAxisLabel(curve.rainfallAxis.maximum)) / 2;
    QRectF plot = area.adjusted(left, top, -right, -bottom);
    // An area too small for the margins could leave a negative size, so a 10 by 10 plot in its
    // centre is used instead.
    if (plot.width() < 10 || plot.height() < 10)
        plot = QRectF(area.center(), QSizeF(10, 10)).translated(-5, -5);
    // Whole pixels keep one-pixel lines crisp on screen and in bitmaps.
    plot = QRectF(std::round(plot.left()) + 0.5, std::round(plot.top()) + 0.5, std::round(plot.width()),
                  std::round(plot.height()));

    const Scale scale{plot, curve.rainfallAxis, curve.rateAxis};
    // Each tick is allowed a sample label's width plus 12: a plot 400 wide and a sample of 28 give
    // at most 10 ticks.
    const QList<double> xTicks = axisTicks(curve.rainfallAxis,
        static_cast<int>(plot.width() / (labelMetrics.horizontalAdvance(u"000.0"_s) + 12)));
    const QList<double> yTicks = axisTicks(curve.rateAxis, static_cast<int>(plot.height() / (labelMetrics.height() * 1.6)));

    painter.setRenderHint(QPainter::Antialiasing, false);
    paintGrid(painter, scale, xTicks, yTicks);
    paintAxes(painter, scale, xTicks, yTicks);
    paintAxisTitles(painter, area, scale, area.left() + 8,
                    plot.bottom() + 4 + labelMetrics.height() + 4, curve);
    // Unlike the target, a reference rate off the axis is left out, not moved to the edge.
    if (curve.referenceRate && *curve.referenceRate >= curve.rateAxis.minimum
        && *curve.referenceRate <= curve.rateAxis.maximum) {
        painter.setPen(QPen(QColor(220, 0, 0), 1, Qt::DashLine));
        const double y = scale.y(*curve.referenceRate);
        painter.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
    }
    if (!curve.points.isEmpty()) {
        paintSeries(painter, scale, curve.points);
        if (options.showPointLabels)
            paintPointLabels(painter, area, scale, curve.points);
    }
    if (options.targetRainfall && options.targetRate)
        paintTarget(painter, scale, *options.targetRainfall, *options.targetRate);
    painter.restore();
}

} // namespace drellow::chart
