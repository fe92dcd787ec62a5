/*
 * Draws two bar panels, rates above and volumes below, that compare each zone's target with what
 * it achieves. paintZoneTargetChart describes both panels as data (title, range, label format, two
 * value getters) and passes them to paintPanel, which lays out the title, legend and plot and then
 * calls the painters of the axis, the bars and the labels. Heights on the plot all go through
 * valueY, so grid lines and bars agree. The painters share one QPainter and set the pen, brush or
 * font they need on it.
 */
#include "chart/zone_target_chart.h"

#include <algorithm>
#include <cmath>

#include <QFontMetricsF>
#include <QPainter>

#include "chart/chart_pictures.h"
#include "chart/chart_style.h"
#include "chart/control_rate_chart.h"
#include "core/numbers.h"

using namespace Qt::StringLiterals;

namespace drellow::chart {

namespace {

constexpr double kMargin = 8;
constexpr double kTick = 4;
constexpr double kPanelGap = 14;

// One panel: a title, a legend, a value axis and a pair of bars per zone.
struct Panel {
    QString title;
    AxisRange range;
    QString (*axisLabel)(double);
    // Plain function pointers: a lambda given here must not capture anything.
    double (*target)(const ZoneTarget &);
    double (*achieved)(const ZoneTarget &);
};

// A value axis from zero to a round value above the largest bar (at least 1).
AxisRange volumeRange(const QList<ZoneTarget> &zones)
{
    double largest = 0;
    for (const ZoneTarget &z : zones)
        largest = std::max({largest, z.requiredVolume, z.providedVolume});
    // The floor of 1 keeps the logarithm below defined when all volumes are zero.
    const double top = std::max(1.0, largest * 1.1);
    const double magnitude = std::pow(10.0, std::floor(std::log10(top)));
    const double rounded = std::ceil(top / magnitude * 2) / 2 * magnitude;
    // The cap keeps the cast within the range of int.
    return {0, static_cast<int>(std::min(rounded, 2e9))};
}

// The rates from ten below the lowest bar (in tens, never below 0) to 100.
AxisRange rateRange(const QList<ZoneTarget> &zones)
{
    double lowest = 100;
    for (const ZoneTarget &z : zones)
        lowest = std::min({lowest, z.targetRate, z.achievedRate});
    const int bottom = static_cast<int>(std::floor(std::max(0.0, lowest - 10) / 10)) * 10;
    return {std::clamp(bottom, 0, 90), 100};
}

// Whether every name fits under its pair of bars.
bool namesFit(const QList<ZoneTarget> &zones, const QFontMetricsF &metrics, double categoryWidth)
{
    return std::all_of(zones.cbegin(), zones.cend(), [&](const ZoneTarget &z) {
        return metrics.horizontalAdvance(z.name) <= categoryWidth - 4;
    });
}

void paintLegend(QPainter &painter, QPointF at)
{
    // Measured on the painter's own device, so that the widths hold for screen and print
    // resolutions alike.
    const QFont font = chartFont(11);
    const QFontMetricsF metrics(font, painter.device());
    painter.setFont(font);
    const QStringList texts = zoneChartLegend();
    // Matched by position to the texts of zoneChartLegend: a text added there needs a colour here,
    // or the loop reads past the array.
    const QColor colors[] = {kTargetColor, kMetColor, kShortColor};
    double x = at.x();
    for (qsizetype i = 0; i < texts.size(); ++i) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(colors[i]);
        painter.drawRect(QRectF(x, at.y() + (metrics.height() - 9) / 2, 9, 9));
        painter.setPen(Qt::black);
        const double width = metrics.horizontalAdvance(texts.at(i));
        painter.drawText(QRectF(x + 12, at.y(), width + 2, metrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                         texts.at(i));
        // Advances past the swatch (12, gap included), the text and 14 pixels of space before the
        // next entry.
        x += 12 + width + 14;
    }
}

// Maps a value to a y coordinate, which grows downwards. In a range of 50..100 on a plot 200 high,
// 80 lies 30 * 200 / 50 = 120 above the bottom. Values outside the range are drawn at its edge, so
// no bar leaves the plot.
double valueY(const QRectF &plot, AxisRange range, double v)
{
    const double span = std::max(1, range.maximum - range.minimum);
    const double clamped = std::clamp(v, double(range.minimum), double(range.maximum));
    return plot.bottom() - (clamped - range.minimum) * plot.height() / span;
}

void paintValueAxis(QPainter &painter, const QRectF &plot, const Panel &panel, const QFontMetricsF &metrics)
{
    // The second argument is the number of labels that fit the height at 1.4 text heights each.
    const QList<double> ticks = axisTicks(panel.range, static_cast<int>(plot.height() / (metrics.height() * 1.4)));
    for (const double v : ticks) {
        const double y = valueY(plot, panel.range, v);
        painter.setPen(QPen(kGridColor, 1, Qt::DotLine));
        painter.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
        painter.setPen(QPen(kFrameColor, 1));
        painter.drawLine(QPointF(plot.left() - kTick, y), QPointF(plot.left(), y));
        painter.setPen(Qt::black);
        // The box is 200 wide and ends 3 pixels left of the tick; right alignment lines the labels
        // up against the axis.
        painter.drawText(QRectF(plot.left() - kTick - 203, y - metrics.height() / 2, 200, metrics.height()),
                         Qt::AlignRight | Qt::AlignVCenter, panel.axisLabel(v));
    }
    // The frame comes after the grid lines so that they do not cross it, and without a brush so
    // that it does not fill the plot.
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(kFrameColor, 1));
    painter.drawRect(plot);
}

void paintBars(QPainter &painter, const QRectF &plot, const Panel &panel, const QList<ZoneTarget> &zones)
{
    const double category = plot.width() / std::max<qsizetype>(1, zones.size());
    // Two bars of 35% leave 30% of the category as space: at a width of 100 they cover 15..50 and
    // 50..85. With very many zones a bar still keeps one pixel.
    const double bar = std::max(1.0, category * 0.35);
    painter.setPen(Qt::NoPen);
    for (qsizetype i = 0; i < zones.size(); ++i) {
        const ZoneTarget &z = zones.at(i);
        const double left = plot.left() + i * category + (category - 2 * bar) / 2;
        const double target = panel.target(z);
        const double achieved = panel.achieved(z);
        const double base = valueY(plot, panel.range, panel.range.minimum);
        painter.setBrush(kTargetColor);
        painter.drawRect(QRectF(QPointF(left, valueY(plot, panel.range, target)), QPointF(left + bar, base)));
        // Compares the values themselves, not the clamped heights. The tolerance keeps a rounding
        // error from turning a zone that meets its target red.
        painter.setBrush(achieved + 1e-9 >= target ? kMetColor : kShortColor);
        painter.drawRect(QRectF(QPointF(left + bar, valueY(plot, panel.range, achieved)), QPointF(left + 2 * bar, base)));
    }
}

void paintCategoryLabels(QPainter &painter, const QRectF &plot, const QList<ZoneTarget> &zones,
                         const QFontMetricsF &metrics)
{
    const double category = plot.width() / std::max<qsizetype>(1, zones.size());
    const bool names = namesFit(zones, metrics, category);
    // Numbers as wide as the widest one; every k-th where they would touch.
    const double numberWidth = metrics.horizontalAdvance(QString::number(zones.size())) + 6;
    // A number 24 wide over categories of 5 gives every = 5, so zones 1, 6, 11 and so on are
    // labelled. The last zone is labelled in any case, to show how many there are.
    const qsizetype every = names ? 1 : std::max<qsizetype>(1, qsizetype(std::ceil(numberWidth / category)));
    painter.setPen(Qt::black);
    for (qsizetype i = 0; i < zones.size(); ++i) {
        if (i % every != 0 && i != zones.size() - 1)
            continue;
        const double centre = plot.left() + (i + 0.5) * category;
        const QString text = names ? zones.at(i).name : QString::number(i + 1);
        // A number may be wider than its category, so its box grows evenly around the centre.
        const double width = std::max(category, metrics.horizontalAdvance(text) + 2);
        painter.drawText(QRectF(centre - width / 2, plot.bottom() + 3, width, metrics.height()),
                         Qt::AlignHCenter | Qt::AlignTop, text);
    }
}

// A panel in box: title and legend on top, the plot below with its labels.
void paintPanel(QPainter &painter, const QRectF &box, const Panel &panel, const QList<ZoneTarget> &zones)
{
    const QFont labelFont = chartFont(11);
    const QFontMetricsF labels(labelFont, painter.device());
    const QFont titleFont = chartFont(12, true);
    const QFontMetricsF titles(titleFont, painter.device());

    painter.setFont(titleFont);
    painter.setPen(Qt::black);
    painter.drawText(QRectF(box.left(), box.top(), box.width() / 2, titles.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     panel.title);
    paintLegend(painter, QPointF(box.left() + titles.horizontalAdvance(panel.title) + 24, box.top()));

    // The left margin depends on the widest axis label, which has to be known before the plot can
    // be placed; the ticks are therefore requested once here just for measuring.
    double widest = 0;
    for (const double v : axisTicks(panel.range, 12))
        widest = std::max(widest, labels.horizontalAdvance(panel.axisLabel(v)));
    QRectF plot(box.left() + widest + kTick + 6, box.top() + titles.height() + 6,
                box.width() - widest - kTick - 6 - kMargin, box.height() - titles.height() - 6 - labels.height() - 5);
    // In a box too small for a plot only the title and legend remain.
    if (plot.width() < 10 || plot.height() < 10)
        return;
    // The half pixel puts one-pixel lines on pixel centres, which keeps them sharp.
    plot = QRectF(std::round(plot.left()) + 0.5, std::round(plot.top()) + 0.5, std::round(plot.width()),
                  std::round(plot.height()));
    // paintLegend has set its own font, so the label font is set only now.
    painter.setFont(labelFont);
    paintValueAxis(painter, plot, panel, labels);
    paintBars(painter, plot, panel, zones);
    painter.setFont(labelFont);
    paintCategoryLabels(painter, plot, zones, labels);
}

} // namespace

QString zoneRateTitle()
{
    return u"年径流总量控制率(%)"_s;
}

QString zoneVolumeTitle()
{
    return u"调蓄容积(m³)"_s;
}

QStringList zoneChartLegend()
{
    return {u"目标值"_s, u"实际值（达标）"_s, u"实际值（未达标）"_s};
}

void paintZoneTargetChart(QPainter &painter, const QRectF &area, const QList<ZoneTarget> &zones)
{
    // Paired with restore below, so the caller's pen, font and render hints survive.
    painter.save();
    painter.fillRect(area, Qt::white);
    painter.setRenderHint(QPainter::Antialiasing, false);
    const Panel rate{zoneRateTitle(), rateRange(zones), formatGeneral,
                     [](const ZoneTarget &z) { return z.targetRate; }, [](const ZoneTarget &z) { return z.achievedRate; }};
    const Panel volume{zoneVolumeTitle(), volumeRange(zones), formatGeneral,
                       [](const ZoneTarget &z) { return z.requiredVolume; },
                       [](const ZoneTarget &z) { return z.providedVolume; }};
    const QRectF inner = area.adjusted(kMargin, kMargin, -kMargin, -kMargin);
    // An area 400 high leaves 384 inside the margins and 185 for each panel.
    const double half = (inner.height() - kPanelGap) / 2;
    paintPanel(painter, QRectF(inner.left(), inner.top(), inner.width(), half), rate, zones);
    paintPanel(painter, QRectF(inner.left(), inner.top() + half + kPanelGap, inner.width(), half), volume, zones);
    painter.restore();
}

QByteArray renderZoneTargetPrintPng(QSize logicalSize, int dotsPerInch, const QList<ZoneTarget> &zones)
{
    // The same painting routine serves the document picture, so its layout rules match those of
    // the chart drawn directly.
    return renderPrintPng(logicalSize, dotsPerInch, [&](QPainter &painter, const QRectF &area) {
        paintZoneTargetChart(painter, area, zones);
    });
}

} // namespace drellow::chart
