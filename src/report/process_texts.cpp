// The calculation process texts: each main indicator written out as an equation with the
// record's own numbers.
#include "report/content_common.h"
#include "report/report_content.h"

#include "core/calculation.h"
#include "core/numbers.h"

using namespace Qt::StringLiterals;

namespace drellow {

using content::storedValue;
using content::toNumber;

namespace {

// A cell read as a number and written with exactly two decimals.
QString twoDecimals(const QString &cell)
{
    return formatFloat(u"0.00", toNumber(cell));
}

// T1 and T2: the area-weighted mean of one coefficient column over the surfaces with area.
QString coefficientProcess(const ZoneRecord &record, int coefficientCell, Indicator coefficient)
{
    // With areas 100 and 300 and coefficients 0.9 and 0.15, the text reads
    // (0.90×100.00+0.15×300.00)÷(100.00+300.00)= followed by the stored result.
    QStringList products;
    QStringList areas;
    for (const QStringList &row : record.runoffRows) {
        const QStringList cells = rowCells(row, RunoffCellCount);
        const QString area = twoDecimals(cells[RunoffArea]);
        // The test is on the written form, so an area of 0.004 is left out too: it would show as
        // 0.00.
        if (area == u"0.00")
            continue;
        products << twoDecimals(cells[coefficientCell]) + u'×' + area;
        areas << area;
    }
    // The result is read from the record, not worked out from the products, so the equation agrees
    // with its terms only if the calculation ran after the last change to the rows.
    return resultName(coefficient) + u"\r\n=("_s + products.join(u'+') + u")÷("_s
           + areas.join(u'+') + u")="_s + storedValue(record, coefficient);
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

// Uses the same two-decimal test as the coefficient texts, so all three list the same surfaces.
// Areas 100, 0 and 250.5 are written as 100.00+250.50= and the stored site area.
QString buildSiteAreaProcess(const ZoneRecord &record)
{
    QStringList areas;
    for (const QStringList &row : record.runoffRows) {
        const QString area = twoDecimals(rowCells(row, RunoffCellCount)[RunoffArea]);
        if (area != u"0.00")
            areas << area;
    }
    return u"项目占地面积(m2)\r\n="_s + areas.join(u'+') + u'='
           + storedValue(record, Indicator::SiteArea);
}

QString buildActualVolumeProcess(const ZoneRecord &record)
{
    // Cells as the user typed them; full porosity and a full safety factor are not written.
    QStringList terms;
    for (const QStringList &row : record.lidRows) {
        const QStringList cells = rowCells(row, LidCellCount);
        const double porosity = toNumber(cells[LidPorosity]);
        const double safety = toNumber(cells[LidSafety]);
        // A zero in any factor makes the product zero, so the row adds nothing to the volume and
        // gets no term.
        if (toNumber(cells[LidArea]) == 0 || toNumber(cells[LidDepth]) == 0 || porosity == 0
            || safety == 0)
            continue;
        // Area 50, depth 0.2, porosity 30 and safety 100 give 50×0.2×30%; with both percentages at
        // 100 only 50×0.2 remains.
        QString term = cells[LidArea] + u'×' + cells[LidDepth];
        if (porosity != 100)
            term += u'×' + cells[LidPorosity] + u'%';
        if (safety != 100)
            term += u'×' + cells[LidSafety] + u'%';
        terms << term;
    }
    return u"实际控制容积(m3)="_s + terms.join(u'+') + u'='
           + storedValue(record, Indicator::Storage);
}

// The quotient is read from the record like its two operands, so a hard area of zero causes no
// division here.
QString buildHardAreaStorageProcess(const ZoneRecord &record)
{
    return u"单位硬化面积调蓄容积="_s + storedValue(record, Indicator::Storage) + u'÷'
           + storedValue(record, Indicator::HardArea) + u'='
           + storedValue(record, Indicator::StoragePerHardArea) + u" m3/m2"_s;
}

namespace {

// Both removal texts use this sum to decide between an equation and a fixed 0.00% line.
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
    // Written as a negated comparison so that a NaN total also takes the fixed line.
    if (!(catchmentTotal(record) > 0))
        return u"LID设施对SS综合去除率=0.00%"_s;
    QStringList products;
    QStringList areas;
    // Unlike the surface texts, no row is skipped: one without catchment appears as 0.00 in both
    // sums. Catchments 100 and 300 with removals 80 and 60 give
    // (100.00×80.00%+300.00×60.00%)÷(100.00+300.00)×100%=.
    for (const QStringList &row : record.lidRows) {
        const QStringList cells = rowCells(row, LidCellCount);
        const QString area = twoDecimals(cells[LidCatchment]);
        products << area + u'×' + twoDecimals(cells[LidSsRemoval]) + u'%';
        areas << area;
    }
    // The title ends with a bare carriage return, as this text always has.
    return u"LID设施对SS综合去除率\r=("_s + products.join(u'+') + u")÷("_s + areas.join(u'+')
           + u")×100%="_s + storedValue(record, Indicator::SsRemoval);
}

QString buildPollutionRemovalProcess(const ZoneRecord &zone)
{
    if (!(catchmentTotal(zone) > 0))
        return u"年径流污染去除率=0.00%"_s;
    // Both factors are stored results, trimmed so that no padding shows around the × sign; the
    // final value is written as stored.
    return u"年径流污染去除率\r\n=("_s
           + storedValue(zone, Indicator::SsRemoval).trimmed() + u'×'
           + storedValue(zone, Indicator::AchievedRate).trimmed() + u")×100%="_s
           + storedValue(zone, Indicator::PollutionRemoval);
}

QString buildSitePollutionRemovalProcess(ZoneList &zones)
{
    return combineSitePollutionRemoval(zones);
}

} // namespace drellow
