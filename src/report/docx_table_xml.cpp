#include "report/docx_table_xml.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>
#include "report/doc_table.h"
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

// The table as XML text, written directly: saved as it is, or parsed once into the document,
// which costs a fraction of building its thousands of nodes one call at a time.
class TableXmlWriter {
public:
    QByteArray xml;

    void properties(long long width)
    {
        xml += "<w:tblPr>";
        writeWidth("w:tblW", width);
        xml += "<w:jc w:val=\"center\"/><w:tblBorders>";
        for (const char *side : {"w:top", "w:left", "w:bottom", "w:right", "w:insideH", "w:insideV"})
            xml += QByteArray("<") + side + " w:val=\"single\" w:sz=\"4\" w:space=\"0\" w:color=\"auto\"/>";
        xml += "</w:tblBorders><w:tblLayout w:type=\"fixed\"/><w:tblCellMar>";
        writeWidth("w:left", 108);
        writeWidth("w:right", 108);
        xml += "</w:tblCellMar><w:tblLook w:val=\"0000\"/></w:tblPr>";
    }

    void grid(const std::vector<long long> &grid)
    {
        xml += "<w:tblGrid>";
        for (size_t i = 1; i < grid.size(); ++i)
            xml += "<w:gridCol w:w=\"" + QByteArray::number(grid[i] - grid[i - 1]) + "\"/>";
        xml += "</w:tblGrid>";
    }

    void cell(const DocTable &table, const PlacedCell &pc)
    {
        const DocTable::Cell &anchor = table.cell(pc.row, pc.column);
        xml += "<w:tc><w:tcPr>";
        writeWidth("w:tcW", pc.x1 - pc.x0);
        if (pc.gridSpan > 1)
            xml += "<w:gridSpan w:val=\"" + QByteArray::number(pc.gridSpan) + "\"/>";
        if (pc.vmerge == VMerge::Restart)
            xml += "<w:vMerge w:val=\"restart\"/>";
        else if (pc.vmerge == VMerge::Continue)
            xml += "<w:vMerge/>";
        if (anchor.shaded)
            xml += "<w:shd w:val=\"clear\" w:color=\"auto\" w:fill=\"E0E0E0\"/>";
        if (table.isCentredUpDown(pc.row, pc.column))
            xml += "<w:vAlign w:val=\"center\"/>";
        xml += "</w:tcPr>";
        paragraphs(pc.vmerge == VMerge::Continue ? QString() : anchor.text, table.isCentredAcross(pc.row, pc.column));
        xml += "</w:tc>";
    }

    // A cell of the given width holding one empty paragraph.
    void emptyCell(long long width)
    {
        xml += "<w:tc><w:tcPr>";
        writeWidth("w:tcW", width);
        xml += "</w:tcPr>";
        paragraphs(QString(), false);
        xml += "</w:tc>";
    }

private:
    void writeWidth(const char *name, long long w)
    {
        xml += QByteArray("<") + name + " w:w=\"" + QByteArray::number(w) + "\" w:type=\"dxa\"/>";
    }

    // Cells ignore the body's indents and spacing, which would crowd narrow columns; text is
    // left unless centred, as a body style's justification would spread short cell texts.
    void paragraphs(const QString &text, bool centredAcross)
    {
        for (const QString &line : splitLines(text)) {
            xml += "<w:p><w:pPr><w:spacing w:before=\"0\" w:after=\"0\" w:line=\"240\" w:lineRule=\"auto\"/>"
                   "<w:ind w:left=\"0\" w:leftChars=\"0\" w:right=\"0\" w:rightChars=\"0\" w:firstLine=\"0\" "
                   "w:firstLineChars=\"0\"/>";
            xml += centredAcross ? "<w:jc w:val=\"center\"/></w:pPr>" : "<w:jc w:val=\"left\"/></w:pPr>";
            if (!line.isEmpty()) {
                xml += "<w:r><w:rPr><w:rFonts w:hint=\"eastAsia\"/><w:sz w:val=\"21\"/><w:szCs w:val=\"21\"/></w:rPr>"
                       "<w:t xml:space=\"preserve\">";
                writeEscaped(xmlText(line, true).toUtf8());
                xml += "</w:t></w:r>";
            }
            xml += "</w:p>";
        }
    }

    void writeEscaped(const QByteArray &utf8)
    {
        for (const char ch : utf8) {
            switch (ch) {
            case '&': xml += "&amp;"; break;
            case '<': xml += "&lt;"; break;
            case '>': xml += "&gt;"; break;
            default: xml += ch;
            }
        }
    }
};

// Enough for the whole table's XML at once: a cell's markup is about 400 bytes, and a
// character takes at most three bytes of UTF-8.
qsizetype expectedXmlSize(const DocTable &table)
{
    qsizetype size = 1024;
    for (int r = 1; r <= table.rowCount(); ++r) {
        size += 32;
        for (int c = 1; c <= table.columnCount(); ++c)
            size += 512 + 3 * table.cell(r, c).text.size();
    }
    return size;
}

} // namespace

QByteArray tableContentXml(const DocTable &table)
{
    const TableLayout layout = layOut(table);
    TableXmlWriter writer;
    writer.xml.reserve(expectedXmlSize(table));
    writer.properties(layout.grid.back());
    writer.grid(layout.grid);
    for (const auto &row : layout.rows) {
        writer.xml += "<w:tr>";
        for (const PlacedCell &pc : row)
            writer.cell(table, pc);
        // A row needs a cell; a table with no columns still gets a valid empty one.
        if (row.empty())
            writer.emptyCell(layout.grid.back());
        writer.xml += "</w:tr>";
    }
    if (layout.rows.empty()) {
        writer.xml += "<w:tr>";
        writer.emptyCell(std::max<long long>(layout.grid.back(), 1));
        writer.xml += "</w:tr>";
    }
    return std::move(writer.xml);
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

pugi::xml_node insertTable(pugi::xml_node parent, pugi::xml_node after, const DocTable &table)
{
    pugi::xml_node tbl = after ? parent.insert_child_after("w:tbl", after) : parent.prepend_child("w:tbl");
    appendTableContent(tbl, tableContentXml(table));
    return tbl;
}

} // namespace drellow::docx
