#pragma once
// The pictures of the reports: the control-rate curve of the project's city with its target
// marked and the table's data source under it, and the chart of every zone's target against
// what it achieves. Painted by the chart room as PNG at print resolution (this room paints
// nothing itself); painting text needs a GUI application, which the window, drellow-cli and the
// tests start.
#include <QList>
#include <QString>
#include <QStringList>
#include "chart/zone_target_chart.h"
#include "core/project.h"

namespace drellow {

class DocxDocument;

QString curvePictureMarker();   // 【*控制率曲线图*】
QString zoneChartMarker();      // 【*分区达标图*】
// Both, in the order the variable list names them.
QStringList pictureMarkers();

// "数据来源：" + the table's source text.
QString dataSourceLine(const QString &source);

// The zones' targets and achieved values from their results (the site alone when there is no
// zone); a value that is absent or not a number counts as 0.
QList<chart::ZoneTarget> zoneTargets(const ZoneList &zones);

// The curve (with the target) and the zone chart as PNG at print resolution.
QByteArray curvePicturePng(const ProjectModel &project);
QByteArray zoneChartPng(const ZoneList &zones);

// Every picture marker of the document becomes its picture, the curve followed by its data
// source line. Where no picture can be painted (chart::canPaintPictures) the markers get a note that the picture is missing.
void placeReportPictures(DocxDocument &document, const ProjectModel &project);

} // namespace drellow
