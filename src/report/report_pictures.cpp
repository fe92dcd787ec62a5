/*
 * Turns the project's figures into two PNG charts and puts them where the document has their
 * markers. placeReportPictures drives this: it looks for the markers, asks whether pictures can be
 * painted, and then either paints and places them or writes a note instead. The curve takes the
 * project's rate table and target texts, while the zone chart takes the calculated results, so the
 * calculation has to run before it. Texts become numbers through numberOf, which keeps a missing
 * value apart from 0.
 */
#include "report/report_pictures.h"

#include "chart/chart_pictures.h"
#include "chart/control_rate_chart.h"
#include "core/numbers.h"
#include "data/regions.h"
#include "report/docx_document.h"
#include "report/docx_picture.h"

using namespace Qt::StringLiterals;

namespace drellow {

namespace {

constexpr int kPrintDotsPerInch = 300;
// On the page, in pixels at 96 dpi: the text width of an A4 page with the usual margins.
const QSize kCurveSize(550, 330);
const QSize kZoneChartSize(550, 430);

// A number as the grid and the results write it, rates with their "%" ("85%").
std::optional<double> numberOf(QString text)
{
    text = text.trimmed();
    // The sign is cut off because parseNumber gets the bare figure: "85%" becomes "85" and counts
    // as 85, not 0.85.
    if (text.endsWith(u'%'))
        text.chop(1);
    return parseNumber(text);
}

double numberOr0(const QString &text)
{
    return numberOf(text).value_or(0);
}

QString missingPictureNote()
{
    return u"（图片未能生成：程序未在图形环境中运行。）"_s;
}

} // namespace

QString curvePictureMarker()
{
    return u"【*控制率曲线图*】"_s;
}

QString zoneChartMarker()
{
    return u"【*分区达标图*】"_s;
}

QStringList pictureMarkers()
{
    return {curvePictureMarker(), zoneChartMarker()};
}

QString dataSourceLine(const QString &source)
{
    const QString text = source.trimmed();
    return u"数据来源："_s + (text.isEmpty() ? u"未注明"_s : text);
}

QList<chart::ZoneTarget> zoneTargets(const ZoneList &zones)
{
    QList<chart::ZoneTarget> targets;
    // Record 0 is the site, so with two zones the loop takes records 1 and 2, and with none it
    // takes record 0 alone.
    const qsizetype first = zones.zoneCount() > 0 ? 1 : 0;
    for (qsizetype k = first; k < zones.count(); ++k) {
        const ZoneRecord &record = zones.record(k);
        targets.append({record.name, numberOr0(record.results.value(Indicator::TargetRate)),
                        numberOr0(record.results.value(Indicator::AchievedRate)),
                        numberOr0(record.results.value(Indicator::ControlVolume)),
                        numberOr0(record.results.value(Indicator::Storage))});
    }
    return targets;
}

QByteArray curvePicturePng(const ProjectModel &project)
{
    const ControlRateGridTexts grid = controlRateGridTexts(project.controlRateTable);
    const chart::ControlRateCurve curve = chart::buildControlRateCurve(grid.rates, grid.rainfalls);
    chart::ChartOptions options;
    // A target that is not a number stays unset here instead of becoming 0, unlike the values of
    // the zone chart.
    options.targetRainfall = numberOf(project.targetRainText);
    options.targetRate = numberOf(project.targetRateText);
    return chart::renderCurvePrintPng(kCurveSize, kPrintDotsPerInch, curve, options);
}

QByteArray zoneChartPng(const ZoneList &zones)
{
    return chart::renderZoneTargetPrintPng(kZoneChartSize, kPrintDotsPerInch, zoneTargets(zones));
}

void placeReportPictures(DocxDocument &document, const ProjectModel &project)
{
    const bool curveWanted = document.contains(curvePictureMarker());
    const bool zonesWanted = document.contains(zoneChartMarker());
    if (!curveWanted && !zonesWanted)
        return;
    const QString source = DocxDocument::literal(dataSourceLine(project.controlRateSource));
    if (!chart::canPaintPictures()) {
        // Both markers are replaced without asking which one is present, and the curve's note
        // still carries the data source line.
        document.replaceAll(curvePictureMarker(), missingPictureNote() + u'\r' + source);
        document.replaceAll(zoneChartMarker(), missingPictureNote());
        return;
    }
    if (curveWanted) {
        const QString place = project.province + u'-' + project.city;
        replaceWithPicture(document, curvePictureMarker(),
                           {curvePicturePng(project), kCurveSize, place + u"年径流总量控制率曲线"_s}, u'\r' + source);
    }
    if (zonesWanted)
        replaceWithPicture(document, zoneChartMarker(),
                           {zoneChartPng(project.zones), kZoneChartSize, u"各汇水分区控制率与调蓄容积达标情况"_s});
}

} // namespace drellow
