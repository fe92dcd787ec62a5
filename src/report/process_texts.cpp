// The calculation process texts: each main indicator written out as an equation with the
// record's own numbers, printed with the digits the calculation used, so that every equation
// gives its printed result. Where a divisor is zero the text says what is meant instead.
#include "report/content_common.h"
#include "report/formula_text.h"
#include "report/report_content.h"

#include "core/calculation.h"
#include "core/numbers.h"

using namespace Qt::StringLiterals;

namespace drellow {

using content::storedValue;
using content::toNumber;
using formula::exact;
using formula::fewestDigits;
using formula::keepNumbersWhole;

namespace {

// A cell read as a number, with all its digits.
QString cellNumber(const QString &cell)
{
    return exact(toNumber(cell));
}

// T1 and T2: the area-weighted mean of one coefficient column over the surfaces with area.
QString coefficientProcess(const ZoneRecord &record, int coefficientCell, Indicator coefficient)
{
    QStringList products;
    QStringList areas;
    for (const QStringList &row : record.runoffRows) {
        const QStringList cells = rowCells(row, RunoffCellCount);
        if (toNumber(cells[RunoffArea]) == 0)
            continue;
        const QString area = cellNumber(cells[RunoffArea]);
        products << cellNumber(cells[coefficientCell]) + u'×' + area;
        areas << area;
    }
    if (areas.isEmpty())
        return resultName(coefficient) + u"=0（无下垫面面积，不计算）"_s;
    return keepNumbersWhole(resultName(coefficient) + u"\r\n=("_s + products.join(u'+') + u")÷("_s
                            + areas.join(u'+') + u")="_s + storedValue(record, coefficient));
}

} // namespace

QString buildRainfallCoefficientProcess(const ZoneRecord &record)
{
    return coefficientProcess(record, RunoffPhi, Indicator::RainfallCoefficient);
}

QString buildFlowCoefficientProcess(const ZoneRecord &record)
{
    return coefficientProcess(record, RunoffPsi, Indicator::FlowCoefficient);
}

QString buildSiteAreaProcess(const ZoneRecord &record)
{
    QStringList areas;
    for (const QStringList &row : record.runoffRows) {
        const QString cell = rowCells(row, RunoffCellCount)[RunoffArea];
        if (toNumber(cell) != 0)
            areas << cellNumber(cell);
    }
    if (areas.isEmpty())
        return u"项目占地面积=0 m²（无下垫面面积）"_s;
    const QString sum = areas.size() > 1 ? areas.join(u'+') + u'=' : QString();
    return keepNumbersWhole(u"项目占地面积\r\n="_s + sum + storedValue(record, Indicator::SiteArea) + u" m²"_s);
}

QString buildActualVolumeProcess(const ZoneRecord &record)
{
    // Full porosity and a full safety factor are not written.
    QStringList terms;
    for (const QStringList &row : record.lidRows) {
        const QStringList cells = rowCells(row, LidCellCount);
        const double porosity = toNumber(cells[LidPorosity]);
        const double safety = toNumber(cells[LidSafety]);
        if (toNumber(cells[LidArea]) == 0 || toNumber(cells[LidDepth]) == 0 || porosity == 0
            || safety == 0)
            continue;
        QString term = cellNumber(cells[LidArea]) + u'×' + cellNumber(cells[LidDepth]);
        if (porosity != 100)
            term += u'×' + exact(porosity) + u'%';
        if (safety != 100)
            term += u'×' + exact(safety) + u'%';
        terms << term;
    }
    if (terms.isEmpty())
        return u"实际控制容积=0 m³（无具有调蓄容积的LID设施）"_s;
    return keepNumbersWhole(u"实际控制容积="_s + terms.join(u'+') + u'='
                            + storedValue(record, Indicator::Storage) + u" m³"_s);
}

QString buildHardAreaStorageProcess(const ZoneRecord &record)
{
    const IndicatorNumbers n = formula::numbersOf(record);
    if (!(n.hard > 0))
        return u"无硬化地面，不计算单位硬化面积调蓄容积"_s;
    // The stored storage (two decimals) times the global safety fraction, over the hard ground.
    return keepNumbersWhole(u"单位硬化面积调蓄容积=实际控制容积×k÷硬化地面总面积="_s
                            + exact(roundHalfUp(n.U, 2)) + u'×' + exact(n.k) + u'÷'
                            + exact(n.hard) + u'=' + storedValue(record, Indicator::StoragePerHardArea)
                            + u" m³/m²"_s);
}

namespace {

// The catchment areas of the record's facilities, each cell read as a number.
double catchmentTotal(const ZoneRecord &record)
{
    double total = 0;
    for (const QStringList &row : record.lidRows)
        total += toNumber(rowCells(row, LidCellCount)[LidCatchment]);
    return total;
}

} // namespace

QString buildSsRemovalProcess(const ZoneRecord &record)
{
    QStringList products;
    QStringList areas;
    const double total = catchmentTotal(record);
    for (const QStringList &row : record.lidRows) {
        const QStringList cells = rowCells(row, LidCellCount);
        const double catchment = toNumber(cells[LidCatchment]);
        if (catchment == 0)
            continue;
        const QString area = exact(catchment);
        products << area + u'×' + cellNumber(cells[LidSsRemoval]) + u'%';
        areas << area;
    }
    if (!(total > 0))
        return u"LID设施对SS综合去除率=0%（LID设施无汇水面积）"_s;
    return keepNumbersWhole(u"LID设施对SS综合去除率\r\n=("_s + products.join(u'+') + u")÷("_s
                            + areas.join(u'+') + u")×100%="_s + storedValue(record, Indicator::SsRemoval));
}

QString buildPollutionRemovalProcess(const ZoneRecord &zone)
{
    const IndicatorNumbers n = formula::numbersOf(zone);
    if (!(catchmentTotal(zone) > 0))
        return u"年径流污染去除率=0%（LID设施无汇水面积）"_s;
    // SS and the control rate with as many decimals as their product needs to give the result.
    const QString result = storedValue(zone, Indicator::PollutionRemoval);
    QString ss, rate;
    for (int decimals = 2; decimals <= 12; ++decimals) {
        ss = exact(roundHalfUp(n.SS, decimals));
        rate = exact(roundHalfUp(n.P, decimals));
        if (formatFloat(u"###0.##%", toNumber(ss) * toNumber(rate) / 100) == result)
            break;
    }
    return keepNumbersWhole(u"年径流污染去除率\r\n=LID设施对SS综合去除率×实际年径流总量控制率\r\n=("_s + ss
                            + u"%×"_s + rate + u"%)×100%="_s + result);
}

QString buildSitePollutionRemovalProcess(ZoneList &zones)
{
    // The combination weighs each zone's shown values by area and φ; with no weight at all there
    // is nothing to divide by.
    const QString text = combineSitePollutionRemoval(zones);
    double weight = 0;
    for (qsizetype k = 1; k < zones.count(); ++k) {
        const ResultList &results = zones.record(k).results;
        weight += numberOr(results.value(Indicator::SiteArea), 0)
                  * numberOr(results.value(Indicator::RainfallCoefficient), 0);
    }
    if (weight == 0)
        return u"整个地块年径流污染去除率=0%（各汇水分区的面积与综合径流系数之积均为0）"_s;
    return keepNumbersWhole(text);
}

// ---- The formulas of the books' own text --------------------------------------------------

namespace {

// A land-cover share, part ÷ whole × 100% as the calculation computes it; a zero whole says so.
struct ShareFormula {
    const char16_t *name, *part, *whole, *noWhole;
    double IndicatorNumbers::*partArea;
    double IndicatorNumbers::*wholeArea;
    Indicator stored;
};

QString shareProcess(const ZoneRecord &record, const ShareFormula &f)
{
    const IndicatorNumbers n = formula::numbersOf(record);
    const QString stored = storedValue(record, f.stored);
    if (n.*f.wholeArea == 0)
        return QString::fromUtf16(f.noWhole) + u"（记为"_s + stored + u"）"_s;
    return keepNumbersWhole(QString::fromUtf16(f.name) + u'=' + QString::fromUtf16(f.part) + u'÷'
                            + QString::fromUtf16(f.whole) + u"×100%="_s + exact(n.*f.partArea) + u'÷'
                            + exact(n.*f.wholeArea) + u"×100%="_s + stored);
}

} // namespace

QString buildSunkenGreenShareProcess(const ZoneRecord &record)
{
    return shareProcess(record, {u"下沉式绿地率", u"下沉式绿地面积", u"绿地总面积", u"无绿地，不计算下沉式绿地率",
                                 &IndicatorNumbers::sunkenGreen, &IndicatorNumbers::green, Indicator::SunkenGreenShare});
}

QString buildPavingShareProcess(const ZoneRecord &record)
{
    return shareProcess(record, {u"透水铺装率", u"透水铺装面积", u"硬化地面总面积", u"无硬化地面，不计算透水铺装率",
                                 &IndicatorNumbers::paving, &IndicatorNumbers::hard, Indicator::PavingShare});
}

QString buildGreenRoofShareProcess(const ZoneRecord &record)
{
    return shareProcess(record, {u"绿色屋顶率", u"绿色屋顶面积", u"建筑屋顶总面积", u"无建筑屋顶，不计算绿色屋顶率",
                                 &IndicatorNumbers::greenRoof, &IndicatorNumbers::roof, Indicator::GreenRoofShare});
}

QString buildControlVolumeProcess(const ZoneRecord &record)
{
    const IndicatorNumbers n = formula::numbersOf(record);
    return keepNumbersWhole(u"V=10HφF=10×"_s + exact(n.H) + u'×' + exact(n.phi3) + u'×' + exact(n.F)
                            + u"÷10000="_s + storedValue(record, Indicator::ControlVolume) + u" m³"_s);
}

namespace {

// volume ÷ area as the per-area volumes are computed (the area at two decimals).
QString perAreaProcess(const QString &name, double volume, double area, const QString &stored)
{
    const double area2 = roundHalfUp(area, 2);
    if (area2 == 0)
        return u"占地面积为0，不计算"_s + name;
    return keepNumbersWhole(name + u'=' + exact(volume) + u'÷' + exact(area2) + u'=' + stored + u" m³/m²"_s);
}

} // namespace

QString buildControlVolumePerAreaProcess(const ZoneRecord &record)
{
    const IndicatorNumbers n = formula::numbersOf(record);
    return perAreaProcess(u"单位面积控制容积"_s, n.V, n.F, storedValue(record, Indicator::ControlVolumePerArea));
}

QString buildStoragePerAreaProcess(const ZoneRecord &record)
{
    const IndicatorNumbers n = formula::numbersOf(record);
    return perAreaProcess(u"实际单位面积控制容积"_s, n.U, n.F, storedValue(record, Indicator::StoragePerArea));
}

QString buildAchievedRainfallProcess(const ZoneRecord &record)
{
    const IndicatorNumbers n = formula::numbersOf(record);
    if (!n.achievedComputed)
        return u"综合径流系数或占地面积为0（或目标设计降雨量不是数值），不计算实际设计降雨量，记为0 mm"_s;
    return keepNumbersWhole(u"H=V÷(10φF)="_s + exact(n.U) + u"÷(10×"_s + exact(n.phi3) + u'×' + exact(n.F)
                            + u"÷10000)="_s + storedValue(record, Indicator::AchievedRainfall) + u" mm"_s);
}

QString buildShortfallProcess(const ZoneRecord &record)
{
    const IndicatorNumbers n = formula::numbersOf(record);
    if (n.k == 0)
        return u"LID设施容积安全系数为0，不计算达到目标尚需调蓄容积（记为0）"_s;
    return keepNumbersWhole(u"达到目标尚需调蓄容积=(控制容积−有效调蓄容积)÷k=("_s
                            + exact(roundHalfUp(n.V, 2)) + u'−' + exact(roundHalfUp(n.U, 2)) + u")÷"_s
                            + exact(n.k) + u'=' + storedValue(record, Indicator::Shortfall) + u" m³"_s);
}

QString buildAchievedRateProcess(const ZoneRecord &record)
{
    const IndicatorNumbers n = formula::numbersOf(record);
    const QString stored = storedValue(record, Indicator::AchievedRate);
    if (!n.achievedComputed)
        return u"综合径流系数或占地面积为0（或目标设计降雨量不是数值），不计算实际年径流总量控制率，记为0%"_s;
    if (n.estimatedFromPhi) {
        const QString phi = fewestDigits(n.phi, 3, [&](const QString &text) {
            return formatFloat(u"###0.##%", (1 - toNumber(text)) * 100) == stored;
        });
        return keepNumbersWhole(u"当实际控制容积为0时，按雨量综合径流系数φ估算，\r\n实际年径流总量控制率=(1-"_s
                                + phi + u")×100%="_s + stored);
    }
    // The interpolation's own text, its wording made exact: outside the table the line through
    // the two nearest pairs is extended, which is not interpolation.
    QString text = storedValue(record, Indicator::AchievedRateProcess);
    text.replace(u"%- "_s, u"%-"_s).replace(u"% )"_s, u"%)"_s);
    if (text.contains(u"用线性插值法进行估算"_s) && !text.contains(u"=[("_s))
        text.replace(u"用线性插值法进行估算"_s, u"超出对应关系表的范围，用线性外推法进行估算"_s);
    return keepNumbersWhole(text);
}

} // namespace drellow
