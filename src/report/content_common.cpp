/*
 * Gives the report builders number reading that throws, lookup of stored results, and tables whose
 * cells start uncentred until centre() marks them.
 */
#include "report/content_common.h"

#include "core/keyfile.h"
#include "core/numbers.h"
#include "report/report_content.h"

namespace drellow::content {

double toNumber(const QString &text)
{
    if (const auto value = parseNumber(text))
        return *value;
    throw ReportConversionError(text);
}

QString storedValue(const ZoneRecord &record, Indicator result)
{
    return record.results.value(result);
}

DocTable newTable(int rows, std::initializer_list<double> widths, const QStringList &headers,
                  bool shadeHeader)
{
    DocTable table(rows, int(widths.size()));
    // Cells are centred one by one, as each table asks.
    table.centred = false;
    int column = 1;
    for (double width : widths)
        table.setColumnWidth(column++, width);
    // Header texts beyond the last width fall outside the grid, where DocTable drops them.
    for (int c = 1; c <= headers.size(); ++c)
        table.setText(1, c, headers[c - 1]);
    if (shadeHeader)
        table.shadeRow(1);
    return table;
}

void centre(DocTable &table, int row, int column, int how)
{
    // The bits of how only switch centring on: a call with Across and a later one with UpDown
    // leave the cell centred both ways.
    DocTable::Cell &cell = table.cell(row, column);
    if (how & Across)
        cell.centredAcross = true;
    if (how & UpDown)
        cell.centredUpDown = true;
}

} // namespace drellow::content
