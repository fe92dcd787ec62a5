// computeZoneIndicators: the design indicators of one zone or of the whole site, written as name=value texts.
#include "core/calculation.h"
#include "core/calculation_internal.h"

#include "core/keyfile.h"
#include "core/numbers.h"
#include "core/pipelist.h"

using namespace Qt::StringLiterals;

namespace drellow {

namespace detail {

namespace {

const QString Area2 = u"###0.##"_s;
const QString Area3 = u"###0.###"_s;
const QString Area5 = u"###0.#####"_s;
const QString Percent2 = u"###0.##%"_s;

QString zeroPercent() { return u"0%"_s; }
QString zero() { return u"0"_s; }

} // namespace

IndicatorInputs indicatorInputs(const ProjectModel &project)
{
    IndicatorInputs in;
    in.targetRateText = project.targetRateText;
    in.targetRainText = project.targetRainText;
    // A target rainfall that is not a number (possible with a hand-made custom table) counts
    // as 0 mm, so the runoff and control volumes are 0 and no achieved rate is derived from it.
    const std::optional<double> rain = parseNumber(project.targetRainText);
    in.rainIsNumber = rain.has_value();
    in.H = rain.value_or(0);
    in.k = numberOr(project.safeRateText, 100) / 100;
    static const QString keys[CategoryCount] = {
        u"绿地"_s, u"广义下沉式绿地"_s, u"透水铺装"_s, u"硬化地面"_s, u"绿色屋顶"_s, u"建筑屋顶"_s,
    };
    for (int c = 0; c < CategoryCount; ++c) {
        const QStringList kinds = splitStrict(keyValue(project.runoffCatalog, keys[c]));
        for (const QString &kind : kinds)
            ++in.kindCounts[kind][size_t(c)];
    }
    in.rateTable = parseRateTable(project.controlRateTable);
    return in;
}

QString storageText(double volume)
{
    return formatFloat(Area2, volume);
}

double calcZoneValues(QStringList &res, const std::vector<RunoffValues> &runoff,
                      const std::vector<LidValues> &lid, const IndicatorInputs &in)
{
    res.clear();
    res.reserve(29);
    appendEntry(res, u"目标年径流总量控制率(%)"_s, in.targetRateText);
    appendEntry(res, u"目标设计降雨量(mm)"_s, in.targetRainText);
    const double H = in.H;

    // Category areas, total area and the area-weighted coefficients, each summed in row order.
    std::array<double, CategoryCount> A{};
    double F = 0, phiWeighted = 0, psiWeighted = 0;
    for (const RunoffValues &row : runoff) {
        const auto counts = in.kindCounts.constFind(row.kind);
        if (counts != in.kindCounts.cend()) {
            for (int c = 0; c < CategoryCount; ++c) {
                for (int n = 0; n < (*counts)[size_t(c)]; ++n)
                    A[size_t(c)] += row.area;
            }
        }
        F += row.area;
        phiWeighted += row.phi * row.area;
        psiWeighted += row.psi * row.area;
    }

    // A share whose part is non-zero but whose whole is zero (a catalog that does not count
    // permeable paving as hard ground, green roofs not as roofs) reads "0%", like an empty part.
    const auto share = [](double part, double whole) {
        if (part == 0 || whole == 0)
            return zeroPercent();
        return formatFloat(Percent2, part * 100 / whole);
    };
    const double green = A[Green], sunken = A[SunkenGreen], paving = A[PermeablePaving];
    const double hard = A[HardGround], greenRoof = A[GreenRoof], roof = A[BuildingRoof];
    appendEntry(res, u"下沉式绿地率(%)"_s, green == 0 ? zeroPercent() : share(sunken, green));
    appendEntry(res, u"下沉式绿地面积(m2)"_s, formatFloat(Area2, sunken));
    appendEntry(res, u"绿地总面积(m2)"_s, formatFloat(Area2, green));
    appendEntry(res, u"透水铺装率(%)"_s, share(paving, hard));
    appendEntry(res, u"透水铺装面积(m2)"_s, formatFloat(Area2, paving));
    appendEntry(res, u"硬化地面总面积(m2)"_s, formatFloat(Area2, hard));
    appendEntry(res, u"绿色屋顶率(%)"_s, share(greenRoof, roof));
    appendEntry(res, u"绿色屋顶面积(m2)"_s, formatFloat(Area2, greenRoof));
    appendEntry(res, u"建筑屋顶总面积(m2)"_s, formatFloat(Area2, roof));

    appendEntry(res, u"占地面积(m2)"_s, formatFloat(Area2, F));
    appendEntry(res, u"径流量(m3)"_s, formatFloat(Area2, F * H / 1000));

    double phi = 0, psi = 0;
    if (F != 0) {
        phi = phiWeighted / F;
        psi = psiWeighted / F;
        appendEntry(res, u"雨量综合径流系数φ"_s, formatFloat(Area3, phi));
        appendEntry(res, u"流量综合径流系数ψ"_s, formatFloat(Area3, psi));
    } else {
        appendEntry(res, u"雨量综合径流系数φ"_s, zero());
        appendEntry(res, u"流量综合径流系数ψ"_s, zero());
    }

    const double phi3 = roundHalfUp(phi, 3);
    const double V = phi3 * (F * H / 1000);
    appendEntry(res, u"控制容积(m3)"_s, formatFloat(Area2, V));
    // Below 0.005 m² the area rounds to 0: the per-area volumes read "0" instead of dividing.
    const double F2 = roundHalfUp(F, 2);
    appendEntry(res, u"单位面积控制容积(m3/m2)"_s, F2 == 0 ? zero() : formatFloat(Area5, V / F2));

    // LID storage without and with each row's safety factor.
    double U0 = 0, U = 0;
    for (const LidValues &row : lid)
        U0 += storageWithoutSafety(row);
    appendEntry(res, u"实际控制容积没乘安全系数(m3)"_s, formatFloat(Area2, U0));
    for (const LidValues &row : lid)
        U += storage(row);
    appendEntry(res, u"实际控制容积(m3)"_s, formatFloat(Area2, U));

    const double k = in.k;
    appendEntry(res, u"LID设施容积安全系数(%)"_s, formatFloat(Area2, k));
    appendEntry(res, u"实际单位面积控制容积(m3/m2)"_s, F2 == 0 ? zero() : formatFloat(Area5, U / F2));

    // The achieved rainfall and rate. A φ that rounds to 0 at three decimals is shown as "0"
    // (entry 14), so it is treated as φ = 0 here too rather than dividing by it; the same holds
    // for a target rainfall that is not a number.
    double P = 0;
    if (phi != 0 && F != 0 && phi3 != 0 && in.rainIsNumber) {
        const double R = U / phi3 / F * 1000;
        QString explanation;
        if (U != 0) {
            const Interpolation ip = interpolate(R, in.rateTable);
            P = ip.rate;
            explanation = ip.explanation;
        } else {
            P = (1 - phi) * 100;
            explanation = formatMessage(
                u"当实际控制容积为0时，按雨量综合径流系数φ估算，\r\n实际年径流总量控制率=(1-%s)×100%%=%s",
                {formatFloat(Area3, phi), formatFloat(Percent2, P)});
        }
        appendEntry(res, u"实际设计降雨量(mm)"_s, formatFloat(Area2, R));
        appendEntry(res, u"实际年径流总量控制率(%)"_s, formatFloat(Percent2, P));
        appendEntry(res, u"实际年径流总量控制率计算过程"_s, explanation);
    } else {
        appendEntry(res, u"实际设计降雨量(mm)"_s, zero());
        appendEntry(res, u"实际年径流总量控制率(%)"_s, zeroPercent());
        appendEntry(res, u"实际年径流总量控制率计算过程"_s, u"无计算过程"_s);
    }

    // A safety field of "0" would divide by zero: the shortfall then reads "0".
    appendEntry(res, u"达到目标还需调蓄容积(m3)"_s,
                k == 0 ? zero() : formatFloat(Area2, (roundHalfUp(V, 2) - roundHalfUp(U, 2)) / k));

    appendPollutionEntries(res, lid, P);

    appendEntry(res, u"单位硬化面积调蓄容积(m3/m2)"_s,
                hard <= 0 ? zero() : formatFloat(Area2, roundHalfUp(U, 2) * k / hard));
    return P;
}

} // namespace detail

double computeZoneIndicators(ZoneRecord &record, const ProjectModel &project)
{
    using namespace detail;
    std::vector<RunoffValues> runoff;
    runoff.reserve(size_t(record.runoffRows.size()));
    for (const QString &row : std::as_const(record.runoffRows)) {
        const QStringList cells = splitStrict(row);
        runoff.push_back({cellAt(cells, RunoffKind), numberOr(cellAt(cells, RunoffPhi), 0),
                          numberOr(cellAt(cells, RunoffPsi), 0), numberOr(cellAt(cells, RunoffArea), 0)});
    }
    // Each LID row gets its storage in cell 7 and is stored back strictly joined.
    std::vector<LidValues> lid;
    lid.reserve(size_t(record.lidRows.size()));
    for (QString &row : record.lidRows) {
        QStringList cells = splitStrict(row);
        const auto number = [&](int c) { return numberOr(cellAt(cells, c), 0); };
        lid.push_back({number(LidCatchment), number(LidArea), number(LidDepth), number(LidPorosity),
                       number(LidSsRemoval), number(LidSafety)});
        while (cells.size() < LidCellCount)
            cells.append(QString());
        cells[LidStorage] = storageText(storage(lid.back()));
        row = joinStrict(cells);
    }
    return calcZoneValues(record.results, runoff, lid, indicatorInputs(project));
}

} // namespace drellow
