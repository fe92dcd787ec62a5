// The tables of one record (a zone or the whole site): surfaces, LID facilities, results and
// pollution removal. Column 1 always holds a running number: row r shows r - 1.
#include "report/content_common.h"
#include "report/report_content.h"

#include "core/numbers.h"
#include "core/result_captions.h"

using namespace Qt::StringLiterals;

namespace drellow {

using content::centre;
using content::newTable;
using content::storedValue;
using content::toNumber;

namespace {

void setRunningNumber(DocTable &table, int row)
{
    table.setText(row, 1, QString::number(row - 1));
}

} // namespace

// Takes the record by non-const reference because it removes rows from it. A caller that still
// needs the surfaces without area has to read them before this call.
DocTable buildSurfaceTable(ZoneRecord &record)
{
    // Surfaces without area say nothing about the record; they leave its data for good (until
    // the next calculation rebuilds the lists), so later tables of the report skip them too.
    QList<QStringList> &rows = record.runoffRows;
    // Runs from the end so that a removal shifts only rows already examined.
    for (qsizetype i = rows.size() - 1; i >= 0; --i) {
        if (toNumber(rowCells(rows[i], RunoffCellCount)[RunoffArea]) == 0)
            rows.removeAt(i);
    }

    // Counted after the removal. Three remaining surfaces make 7 rows: captions, surfaces on rows
    // 2 to 4 and the summaries on rows 5 to 7.
    const auto m = int(rows.size());
    DocTable table = newTable(m + 4, {35, 202, 61, 61, 61},
                              {u"序号"_s, u"汇水面种类"_s, u"雨量径流系数φ"_s,
                               u"流量径流系数ψ"_s, u"面积(m²)"_s});
    for (int i = 0; i < m; ++i) {
        const QStringList cells = rowCells(rows[i], RunoffCellCount);
        const int row = i + 2;
        setRunningNumber(table, row);
        table.setText(row, 2, cells[RunoffKind]);
        table.setText(row, 3, cells[RunoffPhi]);
        table.setText(row, 4, cells[RunoffPsi]);
        table.setText(row, 5, cells[RunoffArea]);
    }

    const QString none = u"-"_s;
    // A summary row has a figure only in the column it sums up; the callers pass "-" for the
    // others.
    const auto summary = [&](int row, const QString &caption, const QString &c3,
                             const QString &c4, const QString &c5) {
        setRunningNumber(table, row);
        table.setText(row, 2, caption);
        table.setText(row, 3, c3);
        table.setText(row, 4, c4);
        table.setText(row, 5, c5);
    };
    summary(m + 2, resultName(Indicator::RainfallCoefficient), storedValue(record, Indicator::RainfallCoefficient), none, none);
    summary(m + 3, resultName(Indicator::FlowCoefficient), none, storedValue(record, Indicator::FlowCoefficient), none);
    summary(m + 4, u"项目占地面积(m²)"_s, none, none, storedValue(record, Indicator::SiteArea));

    // Starts at row 1, so the captions are centred too; column 2 with the names keeps its
    // alignment.
    for (int r = 1; r <= table.rowCount(); ++r)
        for (int c : {1, 3, 4, 5})
            centre(table, r, c);
    return table;
}

// Collects copies of the facilities to show before creating the table, because their number sets
// its size. The record itself stays unchanged, unlike in the surface table.
DocTable buildLidScaleTable(const ZoneRecord &record)
{
    // Facilities without depth store nothing and are left out.
    std::vector<QStringList> listed;
    for (const QStringList &row : record.lidRows) {
        QStringList cells = rowCells(row, LidCellCount);
        if (toNumber(cells[LidDepth]) != 0)
            listed.push_back(std::move(cells));
    }

    // One row is added for the captions and one for the total, so two facilities make 4 rows with
    // the total on row 4.
    const auto f = int(listed.size());
    DocTable table = newTable(f + 2, {35, 125, 55, 50, 55, 50, 50},
                              {u"序号"_s, u"LID设施"_s, u"面积(m²)"_s, u"深度(m)"_s,
                               u"孔隙率%"_s, u"安全系数%"_s, u"调蓄容积(m³)"_s});
    for (int i = 0; i < f; ++i) {
        const QStringList &cells = listed[size_t(i)];
        const int row = i + 2;
        setRunningNumber(table, row);
        centre(table, row, 1);
        table.setText(row, 2, cells[LidName]);
        table.setText(row, 3, cells[LidArea]);
        table.setText(row, 4, cells[LidDepth]);
        // A porosity of 100 % is the plain volume of the facility: not worth a figure.
        if (toNumber(cells[LidPorosity]) != 100)
            table.setText(row, 5, cells[LidPorosity]);
        table.setText(row, 6, cells[LidSafety]);
        table.setText(row, 7, cells[LidStorage]);
    }

    const int total = f + 2;
    setRunningNumber(table, total);
    centre(table, total, 1);
    table.setText(total, 2, u"调蓄容积合计(m³)"_s);
    // The total is the stored result, not a sum over the rows above, so it agrees with the result
    // table whatever was left out here.
    table.setText(total, 7, storedValue(record, Indicator::Storage));
    // The caption takes columns 2 to 6, leaving column 7 for the total under the storage figures.
    table.merge(total, 2, total, 6);
    return table;
}

// The rows follow the order of resultGridEntries(), so a change to that list changes this table as
// well.
DocTable buildResultTable(const ZoneRecord &record)
{
    const std::vector<Indicator> &entries = resultGridEntries();
    const auto rows = int(entries.size()) + 1;   // the grid's header row and its indicator rows
    DocTable table = newTable(rows, {35, 205, 90, 90},
                              {u"序号"_s, u"指标"_s, u"值"_s, u"备注"_s});
    for (int row = 2; row <= rows; ++row) {
        // Row 2 is the first below the captions and shows entry 0.
        const Indicator entry = entries[size_t(row - 2)];
        const QString value = storedValue(record, entry);
        setRunningNumber(table, row);
        table.setText(row, 2, content::withUnitSigns(resultName(entry)));
        // A blank result shows "-", any other is written exactly as stored. An unreadable
        // shortfall counts as 0 below and so gets no remark.
        table.setText(row, 3, value.trimmed().isEmpty() ? u"-"_s : value);
        // A negative remaining storage means the facilities hold more than the target asks.
        if (entry == Indicator::Shortfall && numberOr(value, 0) < 0)
            table.setText(row, 4, u"超过目标"_s);
    }
    for (int r = 1; r <= rows; ++r) {
        centre(table, r, 1);
        centre(table, r, 3);
    }
    return table;
}

// Lists the facilities that have both a catchment and a removal rate, with each one's share of the
// catchment area of all facilities.
DocTable buildPollutionTable(const ZoneRecord &record)
{
    double catchmentTotal = 0;
    std::vector<QStringList> listed;
    for (const QStringList &row : record.lidRows) {
        QStringList cells = rowCells(row, LidCellCount);
        const double catchment = toNumber(cells[LidCatchment]);
        // Added before the filter, so facilities that are not listed still count. With catchments
        // of 600, 300 and 100, the last without a removal rate, the listed shares are 60 and 30
        // and do not add up to 100.
        catchmentTotal += catchment;
        if (catchment != 0 && toNumber(cells[LidSsRemoval]) != 0)
            listed.push_back(std::move(cells));
    }

    const auto f = int(listed.size());
    // One caption row and two summary rows surround the f facilities.
    DocTable table = newTable(f + 3, {35, 120, 80, 80, 105},
                              {u"序号"_s, u"LID设施"_s, u"汇水面积(m²)"_s,
                               u"汇水面积比例(%)"_s, u"径流污染去除率(%)"_s});
    // Numbers the summary rows too, which is why the code that fills them leaves column 1 alone.
    for (int row = 2; row <= table.rowCount(); ++row) {
        setRunningNumber(table, row);
        centre(table, row, 1);
    }
    for (int i = 0; i < f; ++i) {
        const QStringList &cells = listed[size_t(i)];
        const int row = i + 2;
        // The test keeps the division away from a total of zero; the share is then shown as 0.
        const double share =
            catchmentTotal > 0 ? toNumber(cells[LidCatchment]) * 100 / catchmentTotal : 0;
        table.setText(row, 2, cells[LidName]);
        table.setText(row, 3, cells[LidCatchment]);
        table.setText(row, 4, formatFloat(u"###0.##", share));
        table.setText(row, 5, formatFloat(u"###0.##", toNumber(cells[LidSsRemoval])) + u'%');
    }

    // Both summary figures are stored results, not derived from the rows above. The caption
    // spreads over columns 2 to 4 and the figure stays in column 5.
    const auto summary = [&](int row, const QString &caption, Indicator indicator) {
        table.setText(row, 2, caption);
        table.setText(row, 5, storedValue(record, indicator));
        table.merge(row, 2, row, 4);
    };
    summary(f + 2, u"LID设施对SS综合去除率"_s, Indicator::SsRemoval);
    summary(f + 3, u"年径流污染去除率"_s, Indicator::PollutionRemoval);
    return table;
}

} // namespace drellow
