// Pollution (SS) removal: per record inside computeZoneIndicators, and the whole-site combination of the zones.
#include "core/calculation.h"
#include "core/calculation_internal.h"

#include "core/numbers.h"

using namespace Qt::StringLiterals;

namespace drellow {

namespace detail {

void appendPollutionEntries(ResultList &result, const std::vector<LidValues> &lid, double P,
                            IndicatorNumbers *numbers)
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
        if (numbers) {
            numbers->catchment = T;
            numbers->SS = SS;
            numbers->Q = Q;
        }
        result.set(Indicator::SsRemoval, formatFloat(u"###0.##%", SS));
        result.set(Indicator::PollutionRemoval, formatFloat(u"###0.##%", Q));
        result.set(Indicator::LidCatchmentTotal, formatFloat(u"###0.##", T));
    } else {
        result.set(Indicator::SsRemoval, u"0%"_s);
        result.set(Indicator::PollutionRemoval, u"0%"_s);
    }
}

} // namespace detail

namespace {

// A zone's value as the user sees it; missing, blank or unreadable values count as 0 so that
// the routine also works after a run that stopped at an invalid cell (all results empty).
double shownNumber(const ResultList &result, Indicator name)
{
    return numberOr(result.value(name), 0);
}

// A rate shown with its percent sign: the text without its last character.
double shownPercent(const ResultList &result, Indicator name)
{
    const QString text = result.value(name);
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
        const ResultList &result = zones.record(z).results;
        const double F = shownNumber(result, Indicator::SiteArea);
        const double SS = shownPercent(result, Indicator::SsRemoval);
        const double P = shownPercent(result, Indicator::AchievedRate);
        const double phi = shownNumber(result, Indicator::RainfallCoefficient);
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
    ResultList &site = zones.site().results;
    if (site.has(Indicator::PollutionRemoval))
        site.set(Indicator::PollutionRemoval, rate);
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
