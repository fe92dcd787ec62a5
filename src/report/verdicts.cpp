// The verdicts and the texts and table that state them.
#include "report/verdicts.h"

#include <cmath>
#include "core/numbers.h"
#include "report/content_common.h"
#include "report/formula_text.h"
#include "report/report_content.h"

using namespace Qt::StringLiterals;

namespace drellow {

using content::centre;
using content::newTable;
using content::storedValue;

namespace {

// A rate as stored ("81.03%"); NaN when it is none, so that no comparison holds.
double storedRate(const ZoneRecord &record, Indicator rate)
{
    // Only one trailing percent sign is dropped, so "81.03%" and "81.03" both give 81.03. Rates
    // are compared in percent, not as fractions.
    QString text = storedValue(record, rate).trimmed();
    if (text.endsWith(u'%'))
        text.chop(1);
    return numberOr(text, std::nan(""));
}

// A missing or blank figure becomes "-", so neither a sentence nor a table cell is left with a
// gap.
QString value(const ZoneRecord &record, Indicator name)
{
    const QString text = storedValue(record, name).trimmed();
    return text.isEmpty() ? u"-"_s : text;
}

// k is the position in the zone list, which starts at 1 for zones, so the second zone is titled
// "(2)" followed by its name.
QString zoneTitle(const ZoneList &zones, qsizetype k)
{
    return u'(' + QString::number(k) + u')' + zones.record(k).name;
}

// "实际年径流总量控制率81.03%，低于目标85%；有效调蓄容积…" for one record.
QString figures(const ZoneRecord &record, const RecordVerdict &verdict)
{
    // The wording follows the verdict while the figures are the stored texts, so the caller has to
    // pass the verdict of this same record.
    QString text = u"实际年径流总量控制率"_s + value(record, Indicator::AchievedRate)
                   + (verdict.rateMet ? u"，不低于目标"_s : u"，低于目标"_s) + value(record, Indicator::TargetRate)
                   + u"；有效调蓄容积"_s + value(record, Indicator::Storage) + u" m³"_s;
    if (verdict.storageMet)
        return text + u"，不小于所需控制容积"_s + value(record, Indicator::ControlVolume) + u" m³"_s;
    text += u"，小于所需控制容积"_s + value(record, Indicator::ControlVolume) + u" m³"_s;
    // The shortfall can be 0 even though storage fails: when its text is unreadable, or when the
    // volumes decided because of the safety factor. No amount is stated then.
    if (verdict.shortfall > 0)
        text += u"，尚需调蓄容积"_s + value(record, Indicator::Shortfall) + u" m³"_s;
    return text;
}

} // namespace

// Judges from the stored result texts and recalculates nothing. Both conditions start as false, so
// a record without readable results does not meet its target.
RecordVerdict judgeRecord(const ZoneRecord &record)
{
    RecordVerdict verdict;
    const double achieved = storedRate(record, Indicator::AchievedRate);
    const double target = storedRate(record, Indicator::TargetRate);
    // Equality passes: 85 against 85 is met, 81.03 against 85 is not. An unreadable rate on either
    // side is NaN and leaves this false.
    verdict.rateMet = achieved >= target;
    const std::optional<double> shortfall = parseNumber(storedValue(record, Indicator::Shortfall));
    // An unreadable shortfall is kept as 0, which looks like "nothing missing"; the next line
    // therefore tests has_value() as well.
    verdict.shortfall = shortfall.value_or(0);
    verdict.storageMet = shortfall.has_value() && *shortfall <= 0;
    // Without a positive safety fraction the shortfall reads 0 (or turns its sign) whatever is
    // missing: the volumes themselves decide.
    const std::optional<double> safety = parseNumber(storedValue(record, Indicator::SafetyFactor));
    // With a safety factor of 0, storage 80 and control volume 100, a stored shortfall of 0 would
    // pass; comparing 80 with 100 turns that to false. An unreadable safety factor leaves the
    // shortfall's answer in place.
    if (safety && !(*safety > 0)) {
        const std::optional<double> storage = parseNumber(storedValue(record, Indicator::Storage));
        const std::optional<double> needed = parseNumber(storedValue(record, Indicator::ControlVolume));
        verdict.storageMet = storage && needed && *storage >= *needed;
    }
    return verdict;
}

// The site is judged by its own figures and then each zone by its own. With no zones the site
// alone decides.
ProjectVerdict judgeProject(const ZoneList &zones)
{
    ProjectVerdict verdict;
    verdict.site = judgeRecord(zones.site());
    // List positions are kept rather than records, so shortZones has meaning only together with
    // the same, unchanged zone list.
    for (qsizetype k = 1; k < zones.count(); ++k)
        if (!judgeRecord(zones.record(k)).met())
            verdict.shortZones.append(k);
    return verdict;
}

QString buildZoneVerdict(const ZoneRecord &zone)
{
    const RecordVerdict verdict = judgeRecord(zone);
    return zone.name + (verdict.met() ? u"：达标。"_s : u"：不达标。"_s) + figures(zone, verdict) + u'。';
}

QString buildProjectVerdict(const ZoneList &zones)
{
    const ProjectVerdict verdict = judgeProject(zones);
    const ZoneRecord &site = zones.site();
    QString text = verdict.met() ? u"结论：本项目达标。"_s : u"结论：本项目不达标。"_s;
    text += u"整个地块"_s + figures(site, verdict.site) + u'。';
    if (verdict.met()) {
        if (zones.zoneCount() > 1)
            text += u"各汇水分区均达到控制目标。"_s;
        return text;
    }
    // The list is empty when the site misses its target although each zone meets its own. The text
    // then goes straight to the closing advice.
    if (!verdict.shortZones.isEmpty()) {
        QStringList listed;
        QStringList needs;
        double total = 0;
        for (const qsizetype k : verdict.shortZones) {
            const ZoneRecord &zone = zones.record(k);
            // The project verdict holds positions only, so the zone is judged again here to get
            // its shortfall.
            const RecordVerdict v = judgeRecord(zone);
            QString entry = zoneTitle(zones, k) + u"实际年径流总量控制率"_s + value(zone, Indicator::AchievedRate)
                            + u"（目标"_s + value(zone, Indicator::TargetRate) + u'）';
            // A zone that fails on its rate alone is still listed, but adds neither an amount nor
            // a term to the sum below.
            if (v.shortfall > 0) {
                entry += u"，尚需调蓄容积"_s + value(zone, Indicator::Shortfall) + u" m³"_s;
                // The stored text goes into the written sum and the parsed number into the total,
                // so 12.5 and 7.25 give "12.5+7.25=19.75".
                needs << value(zone, Indicator::Shortfall);
                total += v.shortfall;
            }
            listed << entry;
        }
        text += u"未达标的汇水分区："_s + listed.join(u'；') + u'。';
        // A single term would only repeat the amount already given for that zone.
        if (needs.size() > 1)
            text += formula::keepNumbersWhole(u"各未达标分区尚需调蓄容积合计"_s + needs.join(u'+') + u'='
                                              + formatFloat(u"###0.##", total) + u" m³。"_s);
        if (verdict.site.met())
            text += u"整个地块的合计指标虽达到目标，但一个汇水分区富余的调蓄容积不能补足另一汇水分区的不足，"
                    u"故本项目按各汇水分区判定为不达标。"_s;
    }
    return text + u"应增加未达标部分的LID设施规模或调整设施布置后重新计算复核。"_s;
}

// Row 1 holds the captions, rows 2 to n + 1 the zones and row n + 2 the site. Three zones make 5
// rows, with the site on row 5 under number 4.
DocTable buildVerdictTable(const ZoneList &zones)
{
    const auto n = int(zones.zoneCount());
    DocTable table = newTable(n + 2, {30, 80, 45, 45, 55, 55, 55, 50},
                              {u"序号"_s, u"分区名称"_s, u"目标控制率"_s, u"实际控制率"_s, u"所需控制容积(m³)"_s,
                               u"有效调蓄容积(m³)"_s, u"尚需调蓄容积(m³)"_s, u"结论"_s});
    table.centred = true;
    const auto fill = [&](int row, const ZoneRecord &record, const QString &number, const QString &verdict) {
        const QStringList cells{number, record.name, value(record, Indicator::TargetRate),
                                value(record, Indicator::AchievedRate), value(record, Indicator::ControlVolume),
                                value(record, Indicator::Storage), value(record, Indicator::Shortfall), verdict};
        // Table rows and columns count from 1, the cell list from 0.
        for (int c = 1; c <= cells.size(); ++c)
            table.setText(row, c, cells[c - 1]);
    };
    for (int k = 1; k <= n; ++k)
        fill(k + 1, zones.record(k), QString::number(k), judgeRecord(zones.record(k)).met() ? u"达标"_s : u"不达标"_s);
    const ProjectVerdict verdict = judgeProject(zones);
    // The full verdict has to be tested first: the site also meets its own target in the middle
    // case, where at least one zone fails.
    const QString siteVerdict = verdict.met()          ? u"达标"_s
                                : verdict.site.met()   ? u"合计达标，分区不达标"_s
                                                       : u"不达标"_s;
    fill(n + 2, zones.site(), QString::number(n + 1), siteVerdict);
    return table;
}

namespace {

// Counts the rows first because the table is created at its final size, then fills it zone by
// zone. The records are only borrowed through the pointers and must outlive the call.
DocTable facilityTable(const QList<const ZoneRecord *> &listed)
{
    int rows = 1;
    for (const ZoneRecord *zone : listed)
        rows += int(zone->lidRows.size());
    // At least one row is kept below the captions, to carry the "no facilities" text. Zones with
    // 2, 0 and 3 facilities give 6 rows.
    DocTable table = newTable(std::max(rows, 2), {30, 75, 110, 55, 50, 40, 55},
                              {u"序号"_s, u"分区名称"_s, u"LID设施"_s, u"汇水面积(m²)"_s, u"面积(m²)"_s,
                               u"深度(m)"_s, u"调蓄容积(m³)"_s});
    int row = 2;
    for (const ZoneRecord *listedZone : listed) {
        const ZoneRecord &zone = *listedZone;
        const int first = row;
        for (const QStringList &lid : zone.lidRows) {
            const QStringList cells = rowCells(lid, LidCellCount);
            // The number runs on across zones. The zone name is written on the zone's first row
            // only, since its cells in that column are merged afterwards.
            const QStringList texts{QString::number(row - 1), row == first ? zone.name : QString(), cells[LidName], cells[LidCatchment],
                                    cells[LidArea], cells[LidDepth], cells[LidStorage]};
            for (int c = 1; c <= texts.size(); ++c)
                table.setText(row, c, texts[c - 1]);
            centre(table, row, 1);
            ++row;
        }
        // With 2, 0 and 3 facilities this merges rows 2 to 3 and 4 to 6; the zone without
        // facilities takes no row and needs no merge.
        if (row - first > 1)
            table.merge(first, 2, row - 1, 2);
    }
    if (rows == 1)
        table.setText(2, 2, u"无LID设施"_s);
    return table;
}

} // namespace

DocTable buildZoneFacilityTable(const ZoneRecord &zone)
{
    return facilityTable({&zone});
}

DocTable buildSiteFacilityTable(const ZoneList &zones)
{
    QList<const ZoneRecord *> listed;
    // The facilities are collected from the zones, starting at position 1; the site's own facility
    // list is not read.
    for (qsizetype k = 1; k < zones.count(); ++k)
        listed.append(&zones.record(k));
    return facilityTable(listed);
}

} // namespace drellow
