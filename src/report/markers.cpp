#include "report/markers.h"

#include <array>
#include <atomic>
#include <charconv>
#include <exception>
#include <functional>
#include <optional>
#include <utility>
#include <QHash>
#include <QSet>
#include "core/input_limits.h"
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

// One marker of a record, 【*number-X*】 (number < 0: the plain 【*X*】), and what takes its
// place: a table or a text built from the record.
struct RecordPart {
    const char16_t *name;
    DocTable (*table)(ZoneRecord &record);
    QString (*text)(const ZoneRecord &record);
};

// The surface table's builder drops the record's zero-area rows, so it runs only where its
// marker is; a second occurrence would get the same table from the shortened list.
constexpr RecordPart SurfaceTable{u"下垫面组成及径流系数一览表", buildSurfaceTable, nullptr};
constexpr RecordPart LidScaleTable{u"LID设施控制规模计算表", [](ZoneRecord &r) { return buildLidScaleTable(r); }, nullptr};
constexpr RecordPart ResultTable{u"计算结果表", [](ZoneRecord &r) { return buildResultTable(r); }, nullptr};
constexpr RecordPart PollutionTable{u"年径流污染去除率计算表", [](ZoneRecord &r) { return buildPollutionTable(r); }, nullptr};
constexpr RecordPart ActualVolumeProcess{u"实际控制容积计算过程", nullptr, buildActualVolumeProcess};
constexpr RecordPart SiteAreaProcess{u"项目占地面积计算过程", nullptr, buildSiteAreaProcess};
constexpr RecordPart HardAreaStorageProcess{u"单位硬化面积调蓄容积计算过程", nullptr, buildHardAreaStorageProcess};
constexpr RecordPart RainfallCoefficientProcess{u"雨量综合径流系数计算过程", nullptr, buildRainfallCoefficientProcess};
constexpr RecordPart FlowCoefficientProcess{u"流量综合径流系数计算过程", nullptr, buildFlowCoefficientProcess};

void writePart(DocxDocument &document, ZoneList &zones, const RecordPart &part, qsizetype k, int number)
{
    const QString marker = markerText(QString::fromUtf16(part.name), number);
    if (part.table)
        placeTable(document, marker, [&] { return part.table(zones.record(k)); });
    else
        placeText(document, marker, [&] { return part.text(zones.record(k)); });
}

// Record parts over the whole document: 【*0-X*】 for the site, 【*k-X*】 for zone k, then the
// plain 【*X*】 for the site again; several parts are one writer, written in each pass.
template <const RecordPart &...parts>
void allRecords(DocxDocument &document, ZoneList &zones)
{
    for (qsizetype k = 0; k < zones.count(); ++k)
        (writePart(document, zones, parts, k, int(k)), ...);
    (writePart(document, zones, parts, 0, -1), ...);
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

// The two texts of the pollution removal, for the site the combination of the zones'.
constexpr char16_t SsProcess[] = u"LID设施对SS综合去除率计算过程";
constexpr char16_t PollutionProcess[] = u"年径流污染去除率计算过程";

void replaceIfPresent(DocxDocument &document, const QString &marker, const std::function<QString()> &build)
{
    if (mayContain(document, marker))
        replaceMarkerWithText(document, marker, build());
}

// Record 0 is the site, whose rate combines the zones'.
void pollutionProcess(DocxDocument &document, ZoneList &zones, qsizetype k, int number)
{
    replaceIfPresent(document, markerText(QString::fromUtf16(SsProcess), number), [&] { return buildSsRemovalProcess(zones.record(k)); });
    replaceIfPresent(document, markerText(QString::fromUtf16(PollutionProcess), number), [&] {
        return k == 0 ? buildSitePollutionRemovalProcess(zones) : buildPollutionRemovalProcess(zones.record(k));
    });
}

void WritePollutionProcess(DocxDocument &document, ZoneList &zones)
{
    auto sitePass = [&] {
        for (int number : {-1, 0})
            replaceIfPresent(document, markerText(QString::fromUtf16(SsProcess), number),
                             [&] { return buildSsRemovalProcess(zones.site()); });
        for (int number : {-1, 0})
            replaceIfPresent(document, markerText(QString::fromUtf16(PollutionProcess), number),
                             [&] { return buildSitePollutionRemovalProcess(zones); });
    };
    sitePass();
    for (qsizetype k = 1; k < zones.count(); ++k)
        pollutionProcess(document, zones, k, int(k));
    sitePass();
}

// The records k whose markers 【*k-...*】 the passes still see.
QSet<qsizetype> recordsWithMarkers(const DocxDocument &document)
{
    QSet<qsizetype> records;
    for (const QString &token : document.openMarkerTokens()) {
        qsizetype end = 2;   // after "【*"
        while (end < token.size() && token[end].isDigit() && token[end].unicode() < 128)
            ++end;
        bool number = false;
        const qsizetype k = end > 2 && end < token.size() && token[end] == u'-' ? token.sliced(2, end - 2).toLongLong(&number) : -1;
        if (number)
            records.insert(k);
    }
    return records;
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
    return values;
}

// Runs body and turns what a builder throws into the outcome of the run.
template <typename Body>
FillOutcome guarded(Body body)
{
    try {
        body();
    } catch (const ReportConversionError &e) {
        return {FillStatus::Failed, e.message()};
    } catch (const std::exception &e) {
        return {FillStatus::Failed, QString::fromUtf8(e.what())};
    }
    return {};
}

// ---- One record's markers ----------------------------------------------------------------

// The texts of the pollution removal as record steps (the site's rate is another builder).
constexpr RecordPart SsRemovalProcess{SsProcess, nullptr, buildSsRemovalProcess};
constexpr RecordPart ZonePollutionProcess{PollutionProcess, nullptr, buildPollutionRemovalProcess};

// The markers 【*k-...*】 of record k in the order of the writer steps; blankAsSpace: a text
// that trims to nothing is written as one space.
struct RecordStep {
    const RecordPart *part;
    bool blankAsSpace;
};
constexpr std::array<RecordStep, 11> RecordSteps{{
    {&ActualVolumeProcess, false},
    {&SurfaceTable, false},
    {&LidScaleTable, false},
    {&PollutionTable, false},
    {&SsRemovalProcess, true},
    {&ZonePollutionProcess, true},
    {&ResultTable, false},
    {&SiteAreaProcess, false},
    {&HardAreaStorageProcess, false},
    {&RainfallCoefficientProcess, false},
    {&FlowCoefficientProcess, false},
}};
constexpr size_t PollutionStep = 5;   // the site's combines the zones'

QString stepMarker(size_t step, qsizetype k)
{
    return markerText(QString::fromUtf16(RecordSteps[step].part->name), int(k));
}

// What one step puts in place of its marker: a table, or a text as it is inserted.
struct StepContent {
    std::optional<DocTable> table;
    QString text;
};

StepContent buildStep(size_t step, ZoneRecord &record)
{
    const RecordPart &part = *RecordSteps[step].part;
    if (part.table)
        return {literalTable(part.table(record)), QString()};
    const QString text = part.text(record);
    return {std::nullopt, DocxDocument::literal(RecordSteps[step].blankAsSpace ? blankAsSpace(text) : text)};
}

void placeStep(DocxDocument &document, const QString &marker, const StepContent &content)
{
    if (content.table)
        document.replaceWithTable(marker, *content.table);
    else
        document.replaceAll(marker, content.text);
}

// Record k's markers, each step built only where its marker is (the surface table's builder
// changes the record), then its variables. (zones: the list, for the site's record 0, whose
// pollution text combines the zones'.)
void fillRecordOf(DocxDocument &document, ZoneRecord &record, qsizetype k, ZoneList *zones)
{
    for (size_t i = 0; i < RecordSteps.size(); ++i) {
        const QString marker = stepMarker(i, k);
        if (!mayContain(document, marker))
            continue;
        if (i == PollutionStep && k == 0 && zones)
            replaceMarkerWithText(document, marker, buildSitePollutionRemovalProcess(*zones));
        else
            placeStep(document, marker, buildStep(i, record));
    }
    document.replaceMarkers(recordValues(record, int(k)));
}

} // namespace

FillOutcome fillRecordMarkers(DocxDocument &document, ZoneList &zones, qsizetype record)
{
    return guarded([&] { fillRecordOf(document, zones.record(record), record, &zones); });
}

FillOutcome fillZoneMarkers(DocxDocument &document, ZoneRecord &zone, qsizetype k)
{
    return guarded([&] { fillRecordOf(document, zone, k, nullptr); });
}

namespace {
std::atomic_bool zonesFilledApart = true;
}

void setFillingApart(bool on)
{
    zonesFilledApart = on;
}

bool fillingApart()
{
    return zonesFilledApart;
}

namespace {

// The zone copies of the repeat block, each filled as it is made. After a cancel or a failure
// the remaining copies are made but not filled, as if the run had stopped after expanding.
class CopyFiller {
public:
    CopyFiller(DocxDocument &document, ZoneList &zones, ReportProgress *progress)
        : document_(document), zones_(zones), progress_(progress)
    {
    }

    // Copies made apart: on another thread, the copy's record filled in the small document
    // from a copy of the record (nothing here changes); on this one, when the copy is taken in,
    // what filling it left.
    std::function<void()> fillApart(qsizetype copy, DocxDocument &scratch)
    {
        ZoneRecord record = std::as_const(zones_).record(copy + 1);
        FillOutcome outcome = fillZoneMarkers(scratch, record, copy + 1);
        return [this, copy, outcome = std::move(outcome), rows = std::move(record.runoffRows)]() mutable {
            zones_.record(copy + 1).runoffRows = std::move(rows);
            outcome_ = std::move(outcome);
        };
    }

    // Whether the copy is to be filled: as operator() asks before filling one.
    bool wantsFilled(qsizetype)
    {
        if (outcome_.status != FillStatus::Completed)
            return false;
        if (stopRequested(progress_)) {
            outcome_.status = FillStatus::Cancelled;
            return false;
        }
        return true;
    }

    void operator()(qsizetype copy)
    {
        if (outcome_.status != FillStatus::Completed)
            return;
        if (stopRequested(progress_)) {
            outcome_.status = FillStatus::Cancelled;
            return;
        }
        outcome_ = fillRecordMarkers(document_, zones_, copy + 1);
    }

    const FillOutcome &outcome() const { return outcome_; }

private:
    DocxDocument &document_;
    ZoneList &zones_;
    ReportProgress *progress_;
    FillOutcome outcome_;
};

DocxDocument::BlockOutcome expandRepeatBlock(DocxDocument &document, const ZoneList &zones,
                                             const std::function<void(qsizetype copy)> &fillCopy,
                                             const DocxDocument::ApartFill *apart = nullptr)
{
    QStringList prefixes;
    if (zones.count() != 2)
        for (qsizetype k = 1; k < zones.count(); ++k)
            prefixes.append(u"【*"_s + QString::number(k) + u'-');
    return document.expandBlock(u"【*分区重复--开始*】", u"【*分区重复--结束*】", prefixes, fillCopy, apart);
}


// Each zone's copy of the repeat block is filled as it is made: a record's markers are filled
// the same whichever record's come first (every value is inserted as literal text, and the one
// builder that changes its record, the surface table, leaves it showing the same), and a copy
// filled at once need not stay in the document's tree. Copies are filled apart, on other
// threads, when they can be.
FillOutcome fillRepeatBlock(DocxDocument &document, ZoneList &zones, ReportProgress *progress)
{
    CopyFiller fillCopy(document, zones, progress);   // its threads end as this returns
    const DocxDocument::ApartFill apart{
        [&fillCopy](qsizetype copy, DocxDocument &scratch) { return fillCopy.fillApart(copy, scratch); },
        [&fillCopy](qsizetype copy) { return fillCopy.wantsFilled(copy); }};
    if (expandRepeatBlock(document, zones, std::ref(fillCopy), fillingApart() ? &apart : nullptr)
        == DocxDocument::BlockOutcome::TooLarge) {
        return {FillStatus::Failed,
                u"模版中“分区重复”的内容按%1个汇水分区重复后超过%2个XML节点，不予处理。"_s
                    .arg(zones.count() - 1)
                    .arg(limits::MaxXmlTags)};
    }
    return fillCopy.outcome();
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
    return expandRepeatBlock(document, zones, {});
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
        {WriteCompositeCoefficientTable, true}, {allRecords<ActualVolumeProcess>, true},
        {allRecords<SurfaceTable>, true},   {WriteSelfAssessmentTable, true},
        {allRecords<LidScaleTable>, true},  {allRecords<PollutionTable>, true},
        {WritePollutionProcess, true},      {allRecords<ResultTable>, true},
        {allRecords<SiteAreaProcess>, true}, {allRecords<HardAreaStorageProcess>, true},
        {allRecords<RainfallCoefficientProcess, FlowCoefficientProcess>, true},
    };
    const FillOutcome cancelled{FillStatus::Cancelled, QString()};

    if (const FillOutcome copies = fillRepeatBlock(document, zones, progress); copies.status != FillStatus::Completed)
        return copies;

    try {
        if (stopRequested(progress))
            return cancelled;
        replaceMarkerWithText(document, u"【*项目所在地区*】", project.province + u'-' + project.city);
        placeReportPictures(document, project);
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

        // Only records with a marker left get their values made (the sections of thousands
        // of zones were filled as they were written).
        const QSet<qsizetype> left = recordsWithMarkers(document);
        for (qsizetype k = 0; k < zones.count(); ++k) {
            if (!left.contains(k))
                continue;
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
