// Pollution (SS) removal: per record inside computeZoneIndicators, and the whole-site combination of the zones.
#include "core/calculation.h"
#include "core/calculation_internal.h"

#include "core/keyfile.h"
#include "core/numbers.h"

using namespace Qt::StringLiterals;

namespace drellow {

namespace detail {

void appendPollutionEntries(QStringList &result, const std::vector<LidValues> &lid, double P)
{
    double T = 0;
    for (const LidValues &row : lid)
        T += row.catchment;
    if (T > 0) {
        // Every facility counts with its catchment area, also one that removes nothing.
        double SS = 0;
        for (const LidValues &row : lid)
            SS += row.catchment / T * row.ss;
        const double Q = SS * P / 100;
        appendEntry(result, u"LID设施对SS综合去除率(%)"_s, formatFloat(u"###0.##%", SS));
        appendEntry(result, u"年径流污染去除率(%)"_s, formatFloat(u"###0.##%", Q));
        appendEntry(result, u"LID汇水分区总面积(m2)"_s, formatFloat(u"###0.##", T));
    } else {
        appendEntry(result, u"LID设施对SS综合去除率(%)"_s, u"0%"_s);
        appendEntry(result, u"年径流污染去除率(%)"_s, u"0%"_s);
    }
}

} // namespace detail

namespace {

// A zone's value as the user sees it; missing, blank or unreadable values count as 0 so that
// the routine also works after a run that stopped at an invalid cell (all results empty).
double shownNumber(const QStringList &result, QStringView name)
{
    return numberOr(keyValue(result, name), 0);
}

// A rate shown with its percent sign: the text without its last character.
double shownPercent(const QStringList &result, QStringView name)
{
    const QString text = keyValue(result, name);
    return text.isEmpty() ? 0 : numberOr(QStringView(text).chopped(1), 0);
}

} // namespace

namespace detail {

QString sitePollutionRemoval(ZoneList &zones, bool explain)
{
    double N = 0, D = 0;
    QString A = u"整个地块年径流污染去除率\r\n=("_s;
    QString B = u")÷("_s;
    for (qsizetype z = 1; z < zones.count(); ++z) {
        const QStringList &result = zones.record(z).results;
        const double F = shownNumber(result, u"占地面积(m2)");
        const double SS = shownPercent(result, u"LID设施对SS综合去除率(%)");
        const double P = shownPercent(result, u"实际年径流总量控制率(%)");
        const double phi = shownNumber(result, u"雨量综合径流系数φ");
        N += F * SS * P * phi / 100;
        D += F * phi;
        if (explain) {
            A += formatFloat(u"0.00", F) + u'×' + formatFloat(u"0.00", SS) + u"%×"_s
                 + formatFloat(u"0.00", P) + u"%×"_s + formatFloat(u"0.000", phi) + u'+';
            B += formatFloat(u"0.00", F) + u'×' + formatFloat(u"0.000", phi) + u'+';
        }
    }
    const double C = D != 0 ? N / D : 0;
    const QString rate = formatFloat(u"###0.##%", C);
    // The entry keeps its place; a site without results (a stopped run) is left without one.
    QStringList &site = zones.site().results;
    const qsizetype at = keyIndex(site, u"年径流污染去除率(%)");
    if (at >= 0)
        site[at] = u"年径流污染去除率(%)="_s + rate;
    if (!explain)
        return {};
    if (A.endsWith(u'+'))
        A.chop(1);
    if (B.endsWith(u'+'))
        B.chop(1);
    return A + B + u")×100%="_s + rate;
}

} // namespace detail

QString combineSitePollutionRemoval(ZoneList &zones)
{
    return detail::sitePollutionRemoval(zones, true);
}

} // namespace drellow
