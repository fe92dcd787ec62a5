#pragma once
// Every zone's target against what it achieves: control rate (target, achieved) above, storage
// (required, provided) below, one pair of bars per zone, each achieved bar green where it
// reaches its target and red where it falls short. Painted through any QPainter in the style
// of the control-rate curve.
#include <QByteArray>
#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>

class QPainter;
class QRectF;

namespace drellow::chart {

struct ZoneTarget {
    QString name;
    double targetRate = 0;       // %
    double achievedRate = 0;     // %
    double requiredVolume = 0;   // m³
    double providedVolume = 0;   // m³
};

// The panels' titles and the legends' texts.
QString zoneRateTitle();      // "年径流总量控制率(%)"
QString zoneVolumeTitle();    // "调蓄容积(m³)"
QStringList zoneChartLegend();   // "目标值", "实际值（达标）", "实际值（未达标）"

// Paints the chart into area, in the painter's logical pixels. Zones are labelled with their
// names where every name fits under its bars, else with their numbers 1..n.
void paintZoneTargetChart(QPainter &painter, const QRectF &area, const QList<ZoneTarget> &zones);

// The chart as a PNG for a document: painted at logicalSize (pixels at 96 dpi), scaled to
// dotsPerInch (renderPrintPng).
QByteArray renderZoneTargetPrintPng(QSize logicalSize, int dotsPerInch, const QList<ZoneTarget> &zones);

} // namespace drellow::chart
