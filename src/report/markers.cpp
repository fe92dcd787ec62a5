#include "report/markers.h"

#include <array>
#include <charconv>
#include <exception>
#include <optional>
#include <QHash>
#include "core/input_limits.h"
#include "report/continuous_check_report.h"
#include "report/content_common.h"
#include "report/formula_text.h"
#include "report/report_content.h"
#include "report/report_pictures.h"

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

// Project texts in a table (zone names, kinds, facility names) are values, never markers.
DocTable literalTable(DocTable table)
{
    for (int r = 1; r <= table.rowCount(); ++r)
        for (int c = 1; c <= table.columnCount(); ++c)
            table.cell(r, c).text = DocxDocument::literal(table.cell(r, c).text);
    return table;
}

// One marker of a record, 【*k-X*】 (or the plain 【*X*】 for the site), and what takes its
// place: a table or a text built from the record. The pollution removal's text of the site
// combines the zones' and comes from the whole list; a text written with blankAsSpace becomes
// one space where it trims to nothing. A part with a site table takes it for the site's markers
// (the project's verdicts, every zone's facilities).
struct RecordPart {
    const char16_t *name;
    DocTable (*table)(ZoneRecord &record) = nullptr;
    QString (*text)(const ZoneRecord &record) = nullptr;
    QString (*siteText)(ZoneList &zones) = nullptr;
    bool blankAsSpace = false;
    DocTable (*siteTable)(ZoneList &zones) = nullptr;
};

// The surface table's builder drops the record's zero-area rows, so it runs only where its
// marker is; a second occurrence would get the same table from the shortened list.
constexpr RecordPart SurfaceTable{u"下垫面组成及径流系数一览表", buildSurfaceTable};
constexpr RecordPart LidScaleTable{u"LID设施控制规模计算表", [](ZoneRecord &r) { return buildLidScaleTable(r); }};
constexpr RecordPart ResultTable{u"计算结果表", [](ZoneRecord &r) { return buildResultTable(r); }};
constexpr RecordPart PollutionTable{u"年径流污染去除率计算表", [](ZoneRecord &r) { return buildPollutionTable(r); }};
constexpr RecordPart ActualVolumeProcess{u"实际控制容积计算过程", nullptr, buildActualVolumeProcess};
constexpr RecordPart SiteAreaProcess{u"项目占地面积计算过程", nullptr, buildSiteAreaProcess};
constexpr RecordPart HardAreaStorageProcess{u"单位硬化面积调蓄容积计算过程", nullptr, buildHardAreaStorageProcess};
constexpr RecordPart RainfallCoefficientProcess{u"雨量综合径流系数计算过程", nullptr, buildRainfallCoefficientProcess};
constexpr RecordPart FlowCoefficientProcess{u"流量综合径流系数计算过程", nullptr, buildFlowCoefficientProcess};
constexpr RecordPart SsRemovalProcess{u"LID设施对SS综合去除率计算过程", nullptr, buildSsRemovalProcess, nullptr, true};
constexpr RecordPart PollutionRemovalProcess{u"年径流污染去除率计算过程", nullptr, buildPollutionRemovalProcess,
                                             buildSitePollutionRemovalProcess, true};
// The formulas, verdicts and facility lists of the built-in books' text.
constexpr RecordPart SunkenGreenShareProcess{u"下沉式绿地率计算过程", nullptr, buildSunkenGreenShareProcess};
constexpr RecordPart PavingShareProcess{u"透水铺装率计算过程", nullptr, buildPavingShareProcess};
constexpr RecordPart GreenRoofShareProcess{u"绿色屋顶率计算过程", nullptr, buildGreenRoofShareProcess};
constexpr RecordPart ControlVolumeProcess{u"控制容积计算过程", nullptr, buildControlVolumeProcess};
constexpr RecordPart ControlVolumePerAreaProcess{u"单位面积控制容积计算过程", nullptr, buildControlVolumePerAreaProcess};
constexpr RecordPart StoragePerAreaProcess{u"实际单位面积控制容积计算过程", nullptr, buildStoragePerAreaProcess};
constexpr RecordPart AchievedRainfallProcess{u"实际设计降雨量计算过程", nullptr, buildAchievedRainfallProcess};
constexpr RecordPart ShortfallProcess{u"达到目标还需调蓄容积计算过程", nullptr, buildShortfallProcess};
constexpr RecordPart Verdict{u"达标结论", nullptr, buildZoneVerdict, [](ZoneList &z) { return buildProjectVerdict(z); }};
constexpr RecordPart VerdictTable{u"分区达标情况表", nullptr, nullptr, nullptr, false,
                                  [](ZoneList &z) { return buildVerdictTable(z); }};
constexpr RecordPart FacilityTable{u"LID设施一览表", [](ZoneRecord &r) { return buildZoneFacilityTable(r); }, nullptr,
                                   nullptr, false, [](ZoneList &z) { return buildSiteFacilityTable(z); }};

// Record k's part in place of its marker (number: k, or -1 for the site's plain marker).
void writePart(DocxDocument &document, ZoneList &zones, const RecordPart &part, qsizetype k, int number)
{
    const QString marker = markerText(QString::fromUtf16(part.name), number);
    if (!document.contains(marker))
        return;
    if (k == 0 && part.siteTable) {
        document.replaceWithTable(marker, literalTable(part.siteTable(zones)));
        return;
    }
    if (part.table) {
        document.replaceWithTable(marker, literalTable(part.table(zones.record(k))));
        return;
    }
    if (!part.text)
        return;   // a site-only part: the zones' markers stay
    const QString text = k == 0 && part.siteText ? part.siteText(zones) : part.text(zones.record(k));
    document.replaceAll(marker, DocxDocument::literal(part.blankAsSpace ? blankAsSpace(text) : text));
}

// Site tables: one marker, a table built from the whole list.
struct SiteTable {
    const char16_t *name;
    DocTable (*build)(const ZoneList &zones);
};

// One step of the fixed order: a site table, or record parts written for every record
// (【*0-X*】 for the site, 【*k-X*】 for zone k, then the plain 【*X*】 for the site again), with
// or without the cancel question before it.
struct FillStep {
    bool checkBefore;
    std::optional<SiteTable> site;
    std::initializer_list<const RecordPart *> parts = {};
};

void writeStep(DocxDocument &document, ZoneList &zones, const FillStep &fillStep)
{
    if (fillStep.site) {
        const SiteTable &site = *fillStep.site;
        const QString marker = markerText(QString::fromUtf16(site.name));
        if (document.contains(marker))
            document.replaceWithTable(marker, literalTable(site.build(zones)));
        return;
    }
    for (qsizetype k = 0; k < zones.count(); ++k)
        for (const RecordPart *part : fillStep.parts)
            writePart(document, zones, *part, k, int(k));
    for (const RecordPart *part : fillStep.parts)
        writePart(document, zones, *part, 0, -1);
}

// Steps 3 to 17 of the fixed order; the zone storage table is the one step without a cancel
// question before it.
const std::array<FillStep, 15> &fillOrder()
{
    static const std::array<FillStep, 15> steps{{
        {true, SiteTable{u"各汇水分区径流控制量表", buildZoneControlTable}},
        {true, SiteTable{u"LID设施及调蓄容积汇总表", buildLidSummaryTable}},
        {false, SiteTable{u"汇水分区调蓄容积汇总表", buildZoneStorageTable}},
        {true, SiteTable{u"设计调蓄容积计算表", buildDesignVolumeTable}},
        {true, SiteTable{u"综合雨量径流系数计算表", buildCompositeCoefficientTable}},
        {true, std::nullopt, {&ActualVolumeProcess}},
        {true, std::nullopt, {&SurfaceTable}},
        {true, SiteTable{u"项目自评表", buildSelfAssessmentTable}},
        {true, std::nullopt, {&LidScaleTable}},
        {true, std::nullopt, {&PollutionTable}},
        {true, std::nullopt, {&SsRemovalProcess, &PollutionRemovalProcess}},
        {true, std::nullopt, {&ResultTable}},
        {true, std::nullopt, {&SiteAreaProcess}},
        {true, std::nullopt, {&HardAreaStorageProcess}},
        {true, std::nullopt, {&RainfallCoefficientProcess, &FlowCoefficientProcess, &SunkenGreenShareProcess,
                              &PavingShareProcess, &GreenRoofShareProcess, &ControlVolumeProcess,
                              &ControlVolumePerAreaProcess, &StoragePerAreaProcess, &AchievedRainfallProcess,
                              &ShortfallProcess, &Verdict, &VerdictTable, &FacilityTable}},
    }};
    return steps;
}

// Record k's zone name and variable values, keyed by marker (k < 0: the plain markers).
QHash<QString, QString> recordValues(const ZoneRecord &record, int k)
{
    static const QString noValue = DocxDocument::literal(blankAsSpace(u"-"_s));
    QHash<QString, QString> values;
    values.reserve(qsizetype(variableTitles().size() + variableResults().size() + 1));
    if (k >= 0)
        values.insert(markerText(u"分区名称"_s, k), DocxDocument::literal(blankAsSpace(record.name)));
    // A title marker left over here has no value: it reads "-" like an absent result.
    for (const QString &title : variableTitles())
        values.insert(markerText(title, k), noValue);
    for (const Indicator result : variableResults())
        values.insert(markerText(resultName(result), k),
                      DocxDocument::literal(blankAsSpace(resultText(record, result))));
    // The rate's process as a formula that holds (the stored text rounds φ in its estimate).
    if (!record.results.isEmpty())
        values.insert(markerText(resultName(Indicator::AchievedRateProcess), k),
                      DocxDocument::literal(blankAsSpace(buildAchievedRateProcess(record))));
    return values;
}

FillOutcome fillInOrder(DocxDocument &document, ProjectModel &project, ReportProgress *progress)
{
    ZoneList &zones = project.zones;
    const FillOutcome cancelled{FillStatus::Cancelled, QString()};
    if (stopRequested(progress))
        return cancelled;
    replaceMarkerWithText(document, u"【*项目所在地区*】", content::placeName(project.province, project.city));
    replaceMarkerWithText(document, u"【*工程名称*】",
                          project.displayName().isEmpty() ? u"未命名工程"_s : project.displayName());
    replaceMarkerWithText(document, u"【*汇水分区个数*】", QString::number(zones.zoneCount()));
    fillContinuousCheckMarkers(document, project);
    // After the continuous check's chart: the pictures' drawing ids stay above every id there.
    placeReportPictures(document, project);
    step(progress);

    for (const FillStep &fillStep : fillOrder()) {
        if (fillStep.checkBefore && stopRequested(progress))
            return cancelled;
        writeStep(document, zones, fillStep);
        step(progress);
    }

    // A site of one zone is that zone: its block is written once, under the zone's name.
    replaceMarkerWithText(document, u"【*分区名称*】", zones.count() == 2 ? zones.record(1).name : zones.site().name);

    // The variables of a record go in one pass over the document; the cancel question is
    // asked before each record's pass.
    if (stopRequested(progress))
        return cancelled;
    document.replaceMarkers(recordValues(zones.site(), -1));
    step(progress);
    for (qsizetype k = 0; k < zones.count(); ++k) {
        if (stopRequested(progress))
            return cancelled;
        document.replaceMarkers(recordValues(zones.record(k), int(k)));
    }
    return {};
}

} // namespace

QString markerText(const QString &name, int record)
{
    // Built in one piece: a report makes some forty of these for every zone.
    QString text;
    text.reserve(name.size() + 16);
    text += u"【*";
    if (record >= 0) {
        char digits[16];
        const char *end = std::to_chars(digits, digits + sizeof digits, record).ptr;
        for (const char *digit = digits; digit != end; ++digit)
            text += QLatin1Char(*digit);
        text += u'-';
    }
    text += name;
    text += u"*】";
    return text;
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
    const formula::FormulaScope formulas(project);
    if (expandZoneRepeatBlocks(document, project.zones) == DocxDocument::BlockOutcome::TooLarge) {
        return {FillStatus::Failed, u"模版中“分区重复”的内容按%1个汇水分区重复后超过%2个XML节点，不予处理。"_s
                                        .arg(project.zones.count() - 1)
                                        .arg(limits::MaxXmlTags)};
    }
    // What a builder throws (a value that must be a number and is not) ends the run.
    try {
        return fillInOrder(document, project, progress);
    } catch (const ReportConversionError &e) {
        return {FillStatus::Failed, e.message()};
    } catch (const std::exception &e) {
        return {FillStatus::Failed, QString::fromUtf8(e.what())};
    }
}

} // namespace drellow
