/*
 * Puts the results of the continuous rainfall check into a report, as a table per zone and a chart
 * of the site's yearly capture ratio. fillContinuousCheckMarkers drives it: a section marker is
 * first replaced by text that holds the table and chart markers, and these are then filled from a
 * single run of the check. For a city without a daily series the section is removed, while table
 * and chart markers standing alone give way to a sentence. The marker functions are the one source
 * of the marker texts for both inserting and finding them.
 */
#include "continuous_check_report.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include <QSet>
#include <pugixml.hpp>

#include "core/continuous_check_table.h"
#include "core/numbers.h"
#include "core/rain_simulation.h"
#include "data/rainfall_database.h"
#include "data/simulation_series.h"
#include "report/doc_table.h"
#include "report/docx_chart.h"
#include "report/docx_document.h"
#include "report/docx_package.h"
#include "report/markers.h"

using namespace Qt::StringLiterals;

namespace drellow {

namespace {

// The header, a row a zone and the site, and a last row across with what the numbers rest on.
DocTable checkTable(const ContinuousCheck &check, const QString &basis)
{
    const QStringList &headers = continuousCheckHeaders();
    const QList<QStringList> rows = continuousCheckRows(check);
    // Two rows are added to the data, the header and the closing row. With 3 data rows the table
    // has 5: the data fill rows 2 to 4 and the basis row 5.
    DocTable table(int(rows.size()) + 2, int(headers.size()));
    for (int column = 0; column < int(headers.size()); ++column) {
        table.setText(1, column + 1, headers[column]);
        table.setColumnWidth(column + 1, column == 0 ? 70 : 48);
    }
    table.shadeRow(1);
    for (int row = 0; row < int(rows.size()); ++row) {
        for (int column = 0; column < int(rows[row].size()); ++column)
            table.setText(row + 2, column + 1, DocxDocument::literal(rows[row][column]));   // zone names are values
    }
    const int last = int(rows.size()) + 2;
    // The text goes into the first cell, which becomes the anchor of the merge and so keeps it.
    table.setText(last, 1, DocxDocument::literal(basis));
    table.merge(last, 1, last, int(headers.size()));
    return table;
}

DocxLineChart siteChart(const ContinuousCheck &check)
{
    DocxLineChart chart;
    chart.xTitle = u"年份"_s;
    chart.yTitle = u"年控制率(%)"_s;
    chart.seriesName = u"连续模拟年控制率"_s;
    chart.referenceName = u"目标控制率"_s;
    chart.reference = check.targetRate;
    // Without a target the bounds start at 100 and 0, so that the first year's ratio can replace
    // them both.
    double lowest = check.targetRate.value_or(100), highest = check.targetRate.value_or(0);
    for (const YearCapture &year : check.site.years) {
        chart.x.append(year.year);
        chart.y.append(roundHalfUp(year.ratio, 2));
        lowest = std::min(lowest, year.ratio);
        highest = std::max(highest, year.ratio);
    }
    if (!chart.x.isEmpty()) {
        // One year is left free at each end of the axis. Taking front and back as the limits
        // relies on the years being in ascending order.
        chart.xMin = chart.x.front() - 1;
        chart.xMax = chart.x.back() + 1;
    }
    // The axis gets a margin of 5 beyond the whole numbers around the data, kept within 0 to 100.
    // Values from 70.4 to 83.2 give an axis from 65 to 89.
    chart.yMin = std::max(0.0, std::floor(lowest) - 5);
    chart.yMax = std::min(100.0, std::ceil(highest) + 5);
    return chart;
}

// Removes the paragraphs that hold nothing but the marker; the marker elsewhere goes alone.
void removeMarkerParagraphs(DocxDocument &document, const QString &marker)
{
    static const QString token = u"DRELLOW-CHECK-PLACE"_s;
    // The search below looks into one w:t at a time, so it relies on the token standing whole in
    // one of them after this replacement.
    if (document.replaceAll(marker, token) == 0)
        return;
    document.editXml([&](pugi::xml_node body, DocxPackage &) {
        const QByteArray needle = token.toUtf8();
        std::vector<pugi::xml_node> found;
        for (const pugi::xpath_node &t : body.select_nodes(".//w:t")) {
            if (std::strstr(t.node().child_value(), needle.constData()))
                found.push_back(t.node());
        }
        for (pugi::xml_node t : found) {
            pugi::xml_node paragraph = t.parent();
            while (paragraph && std::strcmp(paragraph.name(), "w:p") != 0)
                paragraph = paragraph.parent();
            // The texts of all runs are joined, because other text of the paragraph may stand in
            // different runs from the token.
            QString all;
            for (const pugi::xpath_node &text : paragraph.select_nodes(".//w:t"))
                all += QString::fromUtf8(text.node().child_value());
            // Equality means the token occurs just once in the paragraph, so removing the
            // paragraph takes no other collected node with it.
            if (paragraph && all.trimmed() == token)
                paragraph.parent().remove_child(paragraph);
            else
                t.text().set(QString::fromUtf8(t.child_value()).remove(token).toUtf8().constData());
        }
    }, DocxDocument::WrittenTables::LeftAsWritten);
}

} // namespace

QString continuousCheckTableMarker() { return markerText(u"连续降雨校核表"_s); }
QString continuousCheckChartMarker() { return markerText(u"连续降雨校核图"_s); }
QString continuousCheckSectionMarker() { return markerText(u"连续降雨校核"_s); }

// Holds the table and chart markers and not the section marker, so filling goes straight to the
// table and the chart.
QString continuousCheckSectionText()
{
    return u"**************** 连续降雨校核 *****************\r\r"_s
           u"表6：连续降雨校核表\r"_s + continuousCheckTableMarker() + u"\r\r"_s
           u"图1：整个地块逐年连续模拟年径流总量控制率\r"_s + continuousCheckChartMarker() + u"\r\r"_s;
}

void fillContinuousCheckMarkers(DocxDocument &document, const ProjectModel &project)
{
    const QString tableMarker = continuousCheckTableMarker(), chartMarker = continuousCheckChartMarker();
    const QString sectionMarker = continuousCheckSectionMarker();
    const bool section = document.contains(sectionMarker);
    // A document with none of the markers is left before any rainfall data are asked for.
    if (!section && !document.contains(tableMarker) && !document.contains(chartMarker))
        return;
    const Result<SimulationSeries> series = bundledSeries(sharedRainfallDatabase(), project.city);
    if (section && !series) {
        removeMarkerParagraphs(document, sectionMarker);
    } else if (section) {
        // The section's text holds the table's and the chart's markers, filled below.
        document.replaceAll(sectionMarker,
                            u"连续降雨校核：按"_s + DocxDocument::literal(project.city)
                                + u"逐日降雨资料，各LID设施按其排空时间在降雨间隔中排空，逐日模拟各汇水分区调蓄设施的蓄水与溢流，"
                                  "所得连续模拟控制率与设计控制率对照如下表；差值为负表示按设计方法计算的控制率高于连续模拟的结果。\r"_s
                                + tableMarker + u"\r"_s + chartMarker);
    }
    // Asked again because the section step may have added these markers, or removed the only
    // marker there was.
    if (!document.contains(tableMarker) && !document.contains(chartMarker))
        return;
    if (!series) {
        // The sentence takes the table's place and the chart's marker becomes empty text, so the
        // reason is given once.
        const QString why = u"%1没有内置的逐日降雨资料，未做连续降雨校核。"_s.arg(project.city);
        replaceMarkerWithText(document, tableMarker, why);
        replaceMarkerWithText(document, chartMarker, QString());
        return;
    }
    const ContinuousCheck check = runContinuousCheck(project, *series, project.drawdownTimes);
    const DrawdownTimes used = drawdownTable(drawdownKinds(project), project.drawdownTimes);
    // The names the zones use, collected once: a kind per row looked up, not every row per kind.
    QSet<QString> inProject;
    // Index 0 is not read; the zones taken here run from 1 to count() - 1.
    for (qsizetype z = 1; z < project.zones.count(); ++z) {
        for (const QStringList &row : project.zones.record(z).lidRows)
            inProject.insert(cellAt(row, LidName).trimmed());
    }
    QStringList times;
    // Only kinds that occur in the project are named, in the order of the drawdown table. Hours of
    // 24 for a kind add its name followed by "24h".
    for (const DrawdownTime &time : used) {
        if (inProject.contains(time.kind))
            times.append(u"%1 %2h"_s.arg(time.kind, formatGeneral(time.hours)));
    }
    // Both values go in with one arg call, so a percent sign and digit inside the first would not
    // be taken for a placeholder.
    const QString basis = u"降雨资料：%1。设施排空时间：%2。"_s.arg(seriesDescription(*series), times.join(u"，"_s));
    document.replaceWithTable(tableMarker, checkTable(check, basis));
    replaceMarkerWithChart(document, chartMarker, siteChart(check));
}

} // namespace drellow
