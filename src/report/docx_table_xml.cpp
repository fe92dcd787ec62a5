#include "report/docx_table_xml.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>
#include "report/doc_table.h"
#include "report/docx_packed_table.h"
#include "report/docx_xml.h"

namespace drellow::docx {

namespace {

enum class VMerge { None, Restart, Continue };

struct PlacedCell {
    int row = 0;          // the anchor's row and column in the DocTable
    int column = 0;
    long long x0 = 0;     // twips from the table's left edge
    long long x1 = 0;
    VMerge vmerge = VMerge::None;
    int gridSpan = 1;
};

long long twips(double points)
{
    return std::llround(points * 20.0);
}

// Where every cell of the table goes: per row the cells left to right, and the grid of all
// cell boundaries.
struct TableLayout {
    std::vector<std::vector<PlacedCell>> rows;
    std::vector<long long> grid;
};

// One row's cells; a cell below a vertical merge's anchor repeats the anchor's span and
// width, a cell inside a horizontal merge is skipped.
std::vector<PlacedCell> layOutRow(const DocTable &table, int r)
{
    std::vector<PlacedCell> placed;
    double x = 0;
    for (int c = 1; c <= table.columnCount();) {
        const DocTable::Cell &cell = table.cell(r, c);
        if (cell.anchorRow == r) {   // inside a horizontal merge already placed
            ++c;
            continue;
        }
        PlacedCell pc;
        int span = 1;
        pc.x0 = twips(x);
        if (cell.anchorRow != 0) {
            const DocTable::Cell &anchor = table.cell(cell.anchorRow, cell.anchorColumn);
            span = std::max(1, anchor.columnSpan - (c - cell.anchorColumn));
            pc.row = cell.anchorRow;
            pc.column = cell.anchorColumn;
            pc.vmerge = VMerge::Continue;
            x += c == cell.anchorColumn ? table.cellWidth(cell.anchorRow, cell.anchorColumn) : table.cellWidth(r, c);
        } else {
            span = std::max(1, cell.columnSpan);
            pc.row = r;
            pc.column = c;
            pc.vmerge = cell.rowSpan > 1 ? VMerge::Restart : VMerge::None;
            x += table.cellWidth(r, c);
        }
        pc.x1 = std::max(twips(x), pc.x0 + 1);
        placed.push_back(pc);
        c += span;
    }
    return placed;
}

TableLayout layOut(const DocTable &table)
{
    TableLayout layout;
    std::set<long long> bounds{0};
    for (int r = 1; r <= table.rowCount(); ++r) {
        layout.rows.push_back(layOutRow(table, r));
        for (const PlacedCell &pc : layout.rows.back())
            bounds.insert(pc.x1);
    }
    layout.grid.assign(bounds.begin(), bounds.end());
    for (auto &row : layout.rows)
        for (PlacedCell &pc : row) {
            const auto from = std::lower_bound(layout.grid.begin(), layout.grid.end(), pc.x0);
            const auto to = std::lower_bound(layout.grid.begin(), layout.grid.end(), pc.x1);
            pc.gridSpan = std::max(1, int(to - from));
        }
    return layout;
}

// The flags of a placed cell in the packed form.
unsigned cellFlags(const DocTable &table, const PlacedCell &pc)
{
    unsigned flags = 0;
    if (pc.vmerge == VMerge::Restart)
        flags |= VMergeRestart;
    else if (pc.vmerge == VMerge::Continue)
        flags |= VMergeContinue;
    if (table.cell(pc.row, pc.column).shaded)
        flags |= CellShaded;
    if (table.isCentredUpDown(pc.row, pc.column))
        flags |= CellCentredUpDown;
    if (table.isCentredAcross(pc.row, pc.column))
        flags |= CellCentredAcross;
    if (table.cell(pc.row, pc.column).fillIn)
        flags |= CellHighlighted;
    return flags;
}

// Text as the serialiser escapes it: the three markup characters (xmlText has dropped
// the control characters it would write as references).
QByteArray escapedText(QStringView line)
{
    const QByteArray utf8 = xmlUtf8(line, true);
    if (!utf8.contains('&') && !utf8.contains('<') && !utf8.contains('>'))
        return utf8;
    QByteArray out;
    out.reserve(utf8.size() + 16);
    for (const char ch : utf8) {
        if (ch == '&')
            out.append("&amp;");
        else if (ch == '<')
            out.append("&lt;");
        else if (ch == '>')
            out.append("&gt;");
        else
            out.append(ch);
    }
    return out;
}

// A cell's lines; a cell continuing a vertical merge shows none of the anchor's text.
void packCell(PackedTableWriter &writer, const DocTable &table, const PlacedCell &pc)
{
    const unsigned flags = cellFlags(table, pc);
    const QStringView text = pc.vmerge == VMerge::Continue ? QStringView() : QStringView(table.cell(pc.row, pc.column).text);
    writer.beginCell(pc.x1 - pc.x0, pc.gridSpan, flags, forEachLine(text, [](QStringView) {}));
    forEachLine(text, [&](QStringView line) {
        writer.addLine(!line.isEmpty(), line.isEmpty() ? QByteArray() : escapedText(line));
    });
}

} // namespace

PackedTable packTable(const DocTable &table, const QByteArray &cellStyle)
{
    const TableLayout layout = layOut(table);
    std::vector<long long> columns;
    for (size_t i = 1; i < layout.grid.size(); ++i)
        columns.push_back(layout.grid[i] - layout.grid[i - 1]);
    PackedTableWriter writer(cellStyle);
    writer.beginTable(layout.grid.back(), columns.data(), qsizetype(columns.size()), qsizetype(layout.rows.size()));
    int r = 0;
    for (const auto &row : layout.rows) {
        writer.beginRow(qsizetype(row.size()), ++r <= table.headerRows);
        for (const PlacedCell &pc : row)
            packCell(writer, table, pc);
    }
    return writer.finish();
}

QByteArray tableContentXml(const DocTable &table, const QByteArray &cellStyle)
{
    return renderPackedTable(packTable(table, cellStyle));
}

void appendTableContent(pugi::xml_node tbl, const QByteArray &xml)
{
    constexpr unsigned options = pugi::parse_default | pugi::parse_ws_pcdata_single;
    tbl.append_buffer(xml.constData(), size_t(xml.size()), options, pugi::encoding_utf8);
    // A text left empty keeps its (empty) text node, as the serialised form "<w:t ...></w:t>"
    // says; the parser would leave the element without one.
    if (xml.contains("\"></w:t>"))
        for (const pugi::xpath_node &x : tbl.select_nodes(".//w:t[not(node())]"))
            x.node().append_child(pugi::node_pcdata);
}

pugi::xml_node insertTable(pugi::xml_node parent, pugi::xml_node after, const DocTable &table,
                           const QByteArray &cellStyle)
{
    pugi::xml_node tbl = after ? parent.insert_child_after("w:tbl", after) : parent.prepend_child("w:tbl");
    appendTableContent(tbl, tableContentXml(table, cellStyle));
    return tbl;
}

} // namespace drellow::docx
