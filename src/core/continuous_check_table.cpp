/*
 * Turns the result of a continuous rainfall check into display texts. Zones and the site go
 * through one row builder, so their cells share the same number patterns and the order of the
 * headers. The text form joins those same headers and rows with tabs, so a change to a column
 * shows up in both.
 */
#include "continuous_check_table.h"

#include "core/numbers.h"
#include "core/zone_records.h"

using namespace Qt::StringLiterals;

namespace drellow {

namespace {

QString optionalText(const std::optional<double> &value, QStringView pattern)
{
    return value ? formatFloat(pattern, *value) : u"-"_s;
}

// The cells follow the header order by position alone, so a new column has to go into both lists
// at the same place.
QStringList rowOf(const QString &name, const std::optional<double> &designRate, const CaptureResult &capture,
                  double storage, const std::optional<double> &needed)
{
    const std::optional<YearCapture> worst = capture.worstYear();
    // Simulated minus designed, in percentage points: 72.5 against a design rate of 75 gives -2.5.
    // Without a design rate there is no gap.
    const std::optional<double> gap = designRate ? std::optional<double>(capture.ratio - *designRate) : std::nullopt;
    return {name,
            optionalText(designRate, u"###0.##"),
            formatFloat(u"###0.##", capture.ratio),
            optionalText(gap, u"###0.##"),
            formatFloat(u"###0.#", capture.overflowDaysPerYear),
            worst ? QString::number(worst->year) : u"-"_s,
            worst ? formatFloat(u"###0.##", worst->ratio) : u"-"_s,
            formatFloat(u"###0.##", storage),
            optionalText(needed, u"###0.##")};
}

} // namespace

const QStringList &continuousCheckHeaders()
{
    static const QStringList headers{u"汇水分区"_s, u"设计控制率(%)"_s, u"连续模拟控制率(%)"_s,
                                     u"差值(百分点)"_s, u"年均溢流天数"_s, u"最不利年份"_s,
                                     u"最不利年份控制率(%)"_s, u"实际控制容积(m3)"_s, u"达到目标所需容积(m3)"_s};
    return headers;
}

QList<QStringList> continuousCheckRows(const ContinuousCheck &check)
{
    QList<QStringList> rows;
    double storage = 0;
    // Starts at zero and turns empty for good at the first zone without a needed volume: 120,
    // none, 80 gives "-" for the site, not 200.
    std::optional<double> needed = 0.0;
    for (const ZoneCheck &zone : check.zones) {
        rows.append(rowOf(zone.zone.name, zone.zone.designRate, zone.capture, zone.zone.volume(), zone.neededVolume));
        storage += zone.zone.volume();
        // With each zone's storage at what it needs, every zone and so the site reach the target.
        needed = needed && zone.neededVolume ? std::optional<double>(*needed + *zone.neededVolume) : std::nullopt;
    }
    // With no zones the sum would still be its initial 0, so the cell is given no value instead.
    rows.append(rowOf(siteName(), check.siteDesignRate, check.site, storage, check.zones.isEmpty() ? std::nullopt : needed));
    return rows;
}

QString continuousCheckText(const ContinuousCheck &check, const QString &seriesDescription)
{
    QStringList lines{u"连续降雨校核：%1"_s.arg(seriesDescription)};
    // The line is left out when no target is set, so the header row is the second or the third
    // line.
    if (check.targetRate)
        lines.append(u"目标年径流总量控制率：%1%"_s.arg(formatFloat(u"###0.##", *check.targetRate)));
    lines.append(continuousCheckHeaders().join(u'\t'));
    for (const QStringList &row : continuousCheckRows(check))
        lines.append(row.join(u'\t'));
    return lines.join(u'\n') + u'\n';
}

} // namespace drellow
