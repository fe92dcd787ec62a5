// computeZoneIndicators: the design indicators of one zone or of the whole site, written as result texts.
#include "core/calculation.h"
#include "core/calculation_internal.h"

#include <cmath>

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

// Remembers whether every value of a record's calculation so far was finite.
class FiniteCheck {
public:
    double operator()(double value)
    {
        ok_ = ok_ && std::isfinite(value);
        return value;
    }
    bool ok() const { return ok_; }
private:
    bool ok_ = true;
};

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
    // So is one beyond any rain that falls (a mistyped custom table), and a safety factor beyond
    // reason counts as one that is not a number: 100 %.
    const std::optional<double> rain = parseNumber(project.targetRainText);
    in.rainIsNumber = rain && *rain >= 0 && *rain <= MaxDesignRainfall;
    in.H = in.rainIsNumber ? *rain : 0;
    const double safety = numberOr(project.safeRateText, 100);
    in.k = (safety >= 0 && safety <= MaxSafetyPercent ? safety : 100) / 100;
    for (int c = 0; c < CategoryCount; ++c) {
        const QStringList kinds = splitStrict(keyValue(project.runoffCatalog, runoffAttributeKeys()[c]));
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

namespace {

// Category areas, total area and the area-weighted coefficients, each summed in row order.
struct SurfaceSums {
    std::array<double, CategoryCount> A{};
    double F = 0, phiWeighted = 0, psiWeighted = 0;
};

SurfaceSums sumSurfaces(const std::vector<RunoffValues> &runoff, const IndicatorInputs &in)
{
    SurfaceSums sums;
    for (const RunoffValues &row : runoff) {
        const auto counts = in.kindCounts.constFind(row.kind);
        if (counts != in.kindCounts.cend()) {
            for (int c = 0; c < CategoryCount; ++c) {
                for (int n = 0; n < (*counts)[size_t(c)]; ++n)
                    sums.A[size_t(c)] += row.area;
            }
        }
        sums.F += row.area;
        sums.phiWeighted += row.phi * row.area;
        sums.psiWeighted += row.psi * row.area;
    }
    return sums;
}

void keepCategoryAreas(IndicatorNumbers &numbers, const std::array<double, CategoryCount> &A)
{
    numbers.green = A[Green];
    numbers.sunkenGreen = A[SunkenGreen];
    numbers.paving = A[PermeablePaving];
    numbers.hard = A[HardGround];
    numbers.greenRoof = A[GreenRoof];
    numbers.roof = A[BuildingRoof];
}

void setShares(ResultList &res, const std::array<double, CategoryCount> &A, FiniteCheck &finite)
{
    for (const double area : A)
        finite(area);
    // A share whose part is non-zero but whose whole is zero (a catalog that does not count
    // permeable paving as hard ground, green roofs not as roofs) reads "0%", like an empty part.
    const auto share = [&finite](double part, double whole) {
        if (part == 0 || whole == 0)
            return zeroPercent();
        return formatFloat(Percent2, finite(part * 100 / whole));
    };
    const double green = A[Green], sunken = A[SunkenGreen], paving = A[PermeablePaving];
    const double hard = A[HardGround], greenRoof = A[GreenRoof], roof = A[BuildingRoof];
    res.set(Indicator::SunkenGreenShare, green == 0 ? zeroPercent() : share(sunken, green));
    res.set(Indicator::SunkenGreenArea, formatFloat(Area2, sunken));
    res.set(Indicator::GreenArea, formatFloat(Area2, green));
    res.set(Indicator::PavingShare, share(paving, hard));
    res.set(Indicator::PavingArea, formatFloat(Area2, paving));
    res.set(Indicator::HardArea, formatFloat(Area2, hard));
    res.set(Indicator::GreenRoofShare, share(greenRoof, roof));
    res.set(Indicator::GreenRoofArea, formatFloat(Area2, greenRoof));
    res.set(Indicator::RoofArea, formatFloat(Area2, roof));
}

// The achieved rainfall and rate; returns P. A φ that rounds to 0 at three decimals is shown as
// "0", so it is treated as φ = 0 here too rather than dividing by it; the same holds for a
// target rainfall that is not a number.
double setAchieved(ResultList &res, double phi, double F, double U, const IndicatorInputs &in,
                   IndicatorNumbers &numbers, FiniteCheck &finite)
{
    const double phi3 = roundHalfUp(phi, 3);
    if (phi == 0 || F == 0 || phi3 == 0 || !in.rainIsNumber) {
        res.set(Indicator::AchievedRainfall, zero());
        res.set(Indicator::AchievedRate, zeroPercent());
        res.set(Indicator::AchievedRateProcess, u"无计算过程"_s);
        return 0;
    }
    const double R = finite(U / phi3 / F * 1000);
    numbers.achievedComputed = true;
    numbers.estimatedFromPhi = U == 0;
    numbers.R = R;
    double P = 0;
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
    finite(P);
    res.set(Indicator::AchievedRainfall, formatFloat(Area2, R));
    res.set(Indicator::AchievedRate, formatFloat(Percent2, P));
    res.set(Indicator::AchievedRateProcess, explanation);
    return P;
}

} // namespace

std::optional<double> calcZoneValues(ResultList &res, const std::vector<RunoffValues> &runoff,
                                     const std::vector<LidValues> &lid, const IndicatorInputs &in,
                                     IndicatorNumbers *numbersOut)
{
    FiniteCheck finite;
    IndicatorNumbers scratch;
    IndicatorNumbers &numbers = numbersOut ? *numbersOut : scratch;
    res.clear();
    res.reserve(IndicatorCount);
    res.set(Indicator::TargetRate, in.targetRateText);
    res.set(Indicator::TargetRainfall, in.targetRainText);
    const double H = in.H;

    const SurfaceSums sums = sumSurfaces(runoff, in);
    const double F = finite(sums.F);
    setShares(res, sums.A, finite);
    res.set(Indicator::SiteArea, formatFloat(Area2, F));
    res.set(Indicator::RunoffVolume, formatFloat(Area2, F * H / 1000));

    double phi = 0, psi = 0;
    if (F != 0) {
        phi = finite(sums.phiWeighted / F);
        psi = finite(sums.psiWeighted / F);
        res.set(Indicator::RainfallCoefficient, formatFloat(Area3, phi));
        res.set(Indicator::FlowCoefficient, formatFloat(Area3, psi));
    } else {
        res.set(Indicator::RainfallCoefficient, zero());
        res.set(Indicator::FlowCoefficient, zero());
    }

    const double V = finite(roundHalfUp(phi, 3) * (F * H / 1000));
    res.set(Indicator::ControlVolume, formatFloat(Area2, V));
    // Below 0.005 m² the area rounds to 0: the per-area volumes read "0" instead of dividing.
    const double F2 = roundHalfUp(F, 2);
    res.set(Indicator::ControlVolumePerArea, F2 == 0 ? zero() : formatFloat(Area5, finite(V / F2)));

    // LID storage without and with each row's safety factor.
    double U0 = 0, U = 0;
    for (const LidValues &row : lid)
        U0 += storageWithoutSafety(row);
    finite(U0);
    res.set(Indicator::StorageBeforeSafety, formatFloat(Area2, U0));
    for (const LidValues &row : lid)
        U += storage(row);
    finite(U);
    res.set(Indicator::Storage, formatFloat(Area2, U));

    const double k = in.k;
    res.set(Indicator::SafetyFactor, formatFloat(Area2, k));
    res.set(Indicator::StoragePerArea, F2 == 0 ? zero() : formatFloat(Area5, finite(U / F2)));

    const double P = setAchieved(res, phi, F, U, in, numbers, finite);
    numbers.F = F;
    numbers.phi = phi;
    numbers.psi = psi;
    numbers.phi3 = roundHalfUp(phi, 3);
    numbers.H = H;
    numbers.V = V;
    numbers.U0 = U0;
    numbers.U = U;
    numbers.k = k;
    numbers.P = P;
    keepCategoryAreas(numbers, sums.A);

    // A safety field of "0" would divide by zero: the shortfall then reads "0".
    res.set(Indicator::Shortfall,
            k == 0 ? zero() : formatFloat(Area2, finite((roundHalfUp(V, 2) - roundHalfUp(U, 2)) / k)));

    appendPollutionEntries(res, lid, P, &numbers);

    const double hard = sums.A[HardGround];
    res.set(Indicator::StoragePerHardArea,
            hard <= 0 ? zero() : formatFloat(Area2, finite(roundHalfUp(U, 2) * k / hard)));
    if (!finite.ok()) {
        res.clear();
        return std::nullopt;
    }
    return P;
}

} // namespace detail

IndicatorNumberSource::IndicatorNumberSource(const ProjectModel &project)
    : inputs_(std::make_shared<detail::IndicatorInputs>(detail::indicatorInputs(project))),
      safetyText_(project.safeRateText)
{
}

IndicatorNumbers IndicatorNumberSource::numbers(const ZoneRecord &record) const
{
    using namespace detail;
    std::vector<RunoffValues> runoff;
    for (const QStringList &cells : record.runoffRows)
        runoff.push_back(readRunoffRow(cells));
    std::vector<LidValues> lid;
    for (const QStringList &cells : record.lidRows)
        lid.push_back(readLidRow(cells));
    IndicatorNumbers numbers;
    ResultList scratch;
    (void)calcZoneValues(scratch, runoff, lid, *inputs_, &numbers);
    return numbers;
}

double computeZoneIndicators(ZoneRecord &record, const ProjectModel &project)
{
    using namespace detail;
    std::vector<RunoffValues> runoff;
    runoff.reserve(size_t(record.runoffRows.size()));
    for (const QStringList &cells : std::as_const(record.runoffRows))
        runoff.push_back(readRunoffRow(cells));
    // Each LID row gets its storage in cell 7.
    std::vector<LidValues> lid;
    lid.reserve(size_t(record.lidRows.size()));
    for (QStringList &cells : record.lidRows) {
        lid.push_back(readLidRow(cells));
        if (cells.size() < LidCellCount)
            cells.resize(LidCellCount);
        cells[LidStorage] = storageText(storage(lid.back()));
    }
    return calcZoneValues(record.results, runoff, lid, indicatorInputs(project)).value_or(0);
}

} // namespace drellow
