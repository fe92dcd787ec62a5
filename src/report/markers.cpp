#include "report/markers.h"

#include <exception>
#include <functional>
#include <QHash>
#include <QSet>
#include "core/input_limits.h"
#include "report/report_content.h"

using namespace Qt::StringLiterals;

namespace drellow {

namespace {

bool stopRequested(ReportProgress *progress)
{
    return progress && progress->cancelled();
}

void step(ReportProgress *progress)
{
    if (progress)
        progress->step();
}

QString blankAsSpace(const QString &text)
{
    return text.trimmed().isEmpty() ? u" "_s : text;
}

// A marker's presence is a lookup in the document's index of marker tokens.
bool mayContain(const DocxDocument &document, const QString &marker)
{
    return document.contains(marker);
}

// Project texts in a table (zone names, kinds, facility names) are values, never markers.
DocTable literalTable(DocTable table)
{
    for (int r = 1; r <= table.rowCount(); ++r)
        for (int c = 1; c <= table.columnCount(); ++c)
            table.cell(r, c).text = DocxDocument::literal(table.cell(r, c).text);
    return table;
}

// One table in place of every occurrence of the marker; nothing is built without a marker.
void placeTable(DocxDocument &document, const QString &marker, const std::function<DocTable()> &build)
{
    if (mayContain(document, marker))
        document.replaceWithTable(marker, literalTable(build()));
}

void placeText(DocxDocument &document, const QString &marker, const std::function<QString()> &build)
{
    if (mayContain(document, marker))
        document.replaceAll(marker, DocxDocument::literal(build()));
}

// The record passes of the zone writers: 【*0-X*】 for the site, 【*k-X*】 for zone k,
// then the plain 【*X*】 for the site again.
void recordPasses(const ZoneList &zones, const std::function<void(qsizetype record, const QString &marker)> &pass,
                  const QString &name)
{
    for (qsizetype k = 0; k < zones.count(); ++k)
        pass(k, markerText(name, int(k)));
    pass(0, markerText(name));
}

void WriteZoneControlTable(DocxDocument &document, ZoneList &zones)
{
    placeTable(document, markerText(u"各汇水分区径流控制量表"_s), [&] { return buildZoneControlTable(zones); });
}

void WriteLidSummaryTable(DocxDocument &document, ZoneList &zones)
{
    placeTable(document, markerText(u"LID设施及调蓄容积汇总表"_s), [&] { return buildLidSummaryTable(zones); });
}

void WriteZoneStorageTable(DocxDocument &document, ZoneList &zones)
{
    placeTable(document, markerText(u"汇水分区调蓄容积汇总表"_s), [&] { return buildZoneStorageTable(zones); });
}

void WriteDesignVolumeTable(DocxDocument &document, ZoneList &zones)
{
    placeTable(document, markerText(u"设计调蓄容积计算表"_s), [&] { return buildDesignVolumeTable(zones); });
}

void WriteCompositeCoefficientTable(DocxDocument &document, ZoneList &zones)
{
    placeTable(document, markerText(u"综合雨量径流系数计算表"_s), [&] { return buildCompositeCoefficientTable(zones); });
}

void WriteSelfAssessmentTable(DocxDocument &document, ZoneList &zones)
{
    placeTable(document, markerText(u"项目自评表"_s), [&] { return buildSelfAssessmentTable(zones); });
}

void WriteSurfaceTable(DocxDocument &document, ZoneList &zones)
{
    // The builder drops the record's zero-area rows, so it runs only where its marker is;
    // a second occurrence would get the same table from the shortened list.
    recordPasses(zones, [&](qsizetype k, const QString &marker) {
        placeTable(document, marker, [&] { return buildSurfaceTable(zones.record(k)); });
    }, u"下垫面组成及径流系数一览表"_s);
}

void WriteLidScaleTable(DocxDocument &document, ZoneList &zones)
{
    recordPasses(zones, [&](qsizetype k, const QString &marker) {
        placeTable(document, marker, [&] { return buildLidScaleTable(zones.record(k)); });
    }, u"LID设施控制规模计算表"_s);
}

void WriteResultTable(DocxDocument &document, ZoneList &zones)
{
    recordPasses(zones, [&](qsizetype k, const QString &marker) {
        placeTable(document, marker, [&] { return buildResultTable(zones.record(k)); });
    }, u"计算结果表"_s);
}

void WritePollutionTable(DocxDocument &document, ZoneList &zones)
{
    recordPasses(zones, [&](qsizetype k, const QString &marker) {
        placeTable(document, marker, [&] { return buildPollutionTable(zones.record(k)); });
    }, u"年径流污染去除率计算表"_s);
}

void WriteActualVolumeProcess(DocxDocument &document, ZoneList &zones)
{
    recordPasses(zones, [&](qsizetype k, const QString &marker) {
        placeText(document, marker, [&] { return buildActualVolumeProcess(zones.record(k)); });
    }, u"实际控制容积计算过程"_s);
}

void WriteSiteAreaProcess(DocxDocument &document, ZoneList &zones)
{
    recordPasses(zones, [&](qsizetype k, const QString &marker) {
        placeText(document, marker, [&] { return buildSiteAreaProcess(zones.record(k)); });
    }, u"项目占地面积计算过程"_s);
}

void WriteHardAreaStorageProcess(DocxDocument &document, ZoneList &zones)
{
    recordPasses(zones, [&](qsizetype k, const QString &marker) {
        placeText(document, marker, [&] { return buildHardAreaStorageProcess(zones.record(k)); });
    }, u"单位硬化面积调蓄容积计算过程"_s);
}

void WriteCoefficientProcess(DocxDocument &document, ZoneList &zones)
{
    // Both bodies in each pass, as one writer.
    for (qsizetype pass = 0; pass <= zones.count(); ++pass) {
        const qsizetype k = pass < zones.count() ? pass : 0;
        const int number = pass < zones.count() ? int(k) : -1;
        placeText(document, markerText(u"雨量综合径流系数计算过程"_s, number),
                  [&] { return buildRainfallCoefficientProcess(zones.record(k)); });
        placeText(document, markerText(u"流量综合径流系数计算过程"_s, number),
                  [&] { return buildFlowCoefficientProcess(zones.record(k)); });
    }
}

void WritePollutionProcess(DocxDocument &document, ZoneList &zones)
{
    const QString ss = u"LID设施对SS综合去除率计算过程"_s;
    const QString pollution = u"年径流污染去除率计算过程"_s;
    auto replaceIfPresent = [&](const QString &marker, const std::function<QString()> &build) {
        if (mayContain(document, marker))
            replaceMarkerWithText(document, marker, build());
    };
    auto sitePass = [&] {
        for (const QString &marker : {markerText(ss), markerText(ss, 0)})
            replaceIfPresent(marker, [&] { return buildSsRemovalProcess(zones.site()); });
        for (const QString &marker : {markerText(pollution), markerText(pollution, 0)})
            replaceIfPresent(marker, [&] { return buildSitePollutionRemovalProcess(zones); });
    };
    sitePass();
    for (qsizetype k = 1; k < zones.count(); ++k) {
        replaceIfPresent(markerText(ss, int(k)), [&] { return buildSsRemovalProcess(zones.record(k)); });
        replaceIfPresent(markerText(pollution, int(k)), [&] { return buildPollutionRemovalProcess(zones.record(k)); });
    }
    sitePass();
}

// Record k's zone name and variable values, keyed by marker (k < 0: the plain markers).
QHash<QString, QString> recordValues(const ZoneRecord &record, int k)
{
    QHash<QString, QString> values;
    if (k >= 0)
        values.insert(markerText(u"分区名称"_s, k), DocxDocument::literal(blankAsSpace(record.name)));
    // A title marker left over here has no value: it reads "-" like an absent result.
    for (const QString &title : variableTitles())
        values.insert(markerText(title, k), DocxDocument::literal(blankAsSpace(u"-"_s)));
    for (const Indicator result : variableResults())
        values.insert(markerText(resultName(result), k),
                      DocxDocument::literal(blankAsSpace(resultText(record, result))));
    return values;
}

} // namespace

QString markerText(const QString &name, int record)
{
    if (record < 0)
        return u"【*"_s + name + u"*】"_s;
    return u"【*"_s + QString::number(record) + u'-' + name + u"*】"_s;
}

void replaceMarkerWithText(DocxDocument &document, QStringView marker, const QString &text)
{
    document.replaceAll(marker, DocxDocument::literal(blankAsSpace(text)));
}

DocxDocument::BlockOutcome expandZoneRepeatBlocks(DocxDocument &document, const ZoneList &zones)
{
    QStringList prefixes;
    if (zones.count() != 2)
        for (qsizetype k = 1; k < zones.count(); ++k)
            prefixes.append(u"【*"_s + QString::number(k) + u'-');
    return document.expandBlock(u"【*分区重复--开始*】", u"【*分区重复--结束*】", prefixes);
}

FillOutcome fillMarkers(DocxDocument &document, ProjectModel &project, ReportProgress *progress)
{
    ZoneList &zones = project.zones;
    using Writer = void (*)(DocxDocument &, ZoneList &);
    // Steps 3 to 17 of the fixed order; the zone storage table is the one step without a
    // cancel check before it.
    struct WriterStep {
        Writer write;
        bool checkBefore;
    };
    static const WriterStep writers[] = {
        {WriteZoneControlTable, true},      {WriteLidSummaryTable, true},
        {WriteZoneStorageTable, false},     {WriteDesignVolumeTable, true},
        {WriteCompositeCoefficientTable, true}, {WriteActualVolumeProcess, true},
        {WriteSurfaceTable, true},          {WriteSelfAssessmentTable, true},
        {WriteLidScaleTable, true},         {WritePollutionTable, true},
        {WritePollutionProcess, true},      {WriteResultTable, true},
        {WriteSiteAreaProcess, true},       {WriteHardAreaStorageProcess, true},
        {WriteCoefficientProcess, true},
    };
    const FillOutcome cancelled{FillStatus::Cancelled, QString()};
    try {
        if (expandZoneRepeatBlocks(document, zones) == DocxDocument::BlockOutcome::TooLarge) {
            return {FillStatus::Failed,
                    u"模版中“分区重复”的内容按%1个汇水分区重复后超过%2个XML节点，不予处理。"_s
                        .arg(zones.count() - 1)
                        .arg(limits::MaxXmlTags)};
        }

        if (stopRequested(progress))
            return cancelled;
        replaceMarkerWithText(document, u"【*项目所在地区*】", project.province + u'-' + project.city);
        step(progress);

        for (const WriterStep &writer : writers) {
            if (writer.checkBefore && stopRequested(progress))
                return cancelled;
            writer.write(document, zones);
            step(progress);
        }

        replaceMarkerWithText(document, u"【*分区名称*】",
                              zones.count() == 2 ? u"汇水分区"_s : zones.site().name);

        // The variables of a record go in one pass over the document; the cancel question
        // is asked before each record's pass.
        if (stopRequested(progress))
            return cancelled;
        document.replaceMarkers(recordValues(zones.site(), -1));
        step(progress);

        for (qsizetype k = 0; k < zones.count(); ++k) {
            if (stopRequested(progress))
                return cancelled;
            document.replaceMarkers(recordValues(zones.record(k), int(k)));
        }
    } catch (const ReportConversionError &e) {
        return {FillStatus::Failed, e.message()};
    } catch (const std::exception &e) {
        return {FillStatus::Failed, QString::fromUtf8(e.what())};
    }
    return {};
}

} // namespace drellow
