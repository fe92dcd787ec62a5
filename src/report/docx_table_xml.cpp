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

// Writes a table's markup as the document's serialisation writes the same elements: every
// table cell is the same markup around its width, span, merge, shading, alignment and text,
// so this is the one place it is spelled out.
class TableXmlWriter {
public:
    TableXmlWriter(const DocTable &table, const QByteArray &cellStyle, QByteArray &out)
        : table_(table), cellStyle_(cellStyle), out_(out)
    {
    }

    void write()
    {
        const TableLayout layout = layOut(table_);
        const long long width = layout.grid.back();
        out_ += "<w:tblPr>";
        putWidth("w:tblW", width);
        out_ += "<w:jc w:val=\"center\"/><w:tblBorders>";
        for (const char *side : {"w:top", "w:left", "w:bottom", "w:right", "w:insideH", "w:insideV"}) {
            out_ += '<';
            out_ += side;
            out_ += " w:val=\"single\" w:sz=\"4\" w:space=\"0\" w:color=\"auto\"/>";
        }
        out_ += "</w:tblBorders><w:tblLayout w:type=\"fixed\"/><w:tblCellMar>";
        putWidth("w:left", 108);
        putWidth("w:right", 108);
        out_ += "</w:tblCellMar><w:tblLook w:val=\"0000\"/></w:tblPr>";
        // An element without children is written closed, as the serialiser writes it.
        out_ += layout.grid.size() > 1 ? "<w:tblGrid>" : "<w:tblGrid/>";
        for (size_t i = 1; i < layout.grid.size(); ++i) {
            out_ += "<w:gridCol w:w=\"";
            out_ += QByteArray::number(layout.grid[i] - layout.grid[i - 1]);
            out_ += "\"/>";
        }
        if (layout.grid.size() > 1)
            out_ += "</w:tblGrid>";
        // A row needs a cell, and a table a row: an empty cell across the table. Rows never
        // break across pages; header rows repeat on every page the table runs over.
        int r = 0;
        for (const auto &row : layout.rows) {
            out_ += ++r <= table_.headerRows ? "<w:tr><w:trPr><w:cantSplit/><w:tblHeader/></w:trPr>"
                                             : "<w:tr><w:trPr><w:cantSplit/></w:trPr>";
            for (const PlacedCell &pc : row)
                cell(pc);
            if (row.empty())
                emptyCell(width);
            out_ += "</w:tr>";
        }
        if (layout.rows.empty()) {
            out_ += "<w:tr><w:trPr><w:cantSplit/></w:trPr>";
            emptyCell(std::max<long long>(width, 1));
            out_ += "</w:tr>";
        }
    }

private:
    // A cell continuing a vertical merge shows none of the anchor's text.
    void cell(const PlacedCell &pc)
    {
        out_ += "<w:tc><w:tcPr>";
        putWidth("w:tcW", pc.x1 - pc.x0);
        if (pc.gridSpan > 1) {
            out_ += "<w:gridSpan w:val=\"";
            out_ += QByteArray::number(pc.gridSpan);
            out_ += "\"/>";
        }
        if (pc.vmerge == VMerge::Restart)
            out_ += "<w:vMerge w:val=\"restart\"/>";
        else if (pc.vmerge == VMerge::Continue)
            out_ += "<w:vMerge/>";
        if (table_.cell(pc.row, pc.column).shaded)
            out_ += "<w:shd w:val=\"clear\" w:color=\"auto\" w:fill=\"E0E0E0\"/>";
        if (table_.isCentredUpDown(pc.row, pc.column))
            out_ += "<w:vAlign w:val=\"center\"/>";
        out_ += "</w:tcPr>";
        const bool centred = table_.isCentredAcross(pc.row, pc.column);
        const bool fillIn = table_.cell(pc.row, pc.column).fillIn;
        const QStringView text = pc.vmerge == VMerge::Continue ? QStringView() : QStringView(table_.cell(pc.row, pc.column).text);
        forEachLine(text, [&](QStringView line) {
            paragraph(centred, !line.isEmpty(), line.isEmpty() ? QByteArray() : escapedText(line), fillIn);
        });
        out_ += "</w:tc>";
    }

    void emptyCell(long long width)
    {
        out_ += "<w:tc><w:tcPr>";
        putWidth("w:tcW", width);
        out_ += "</w:tcPr>";
        paragraph(false, false, QByteArray());
        out_ += "</w:tc>";
    }

    // Cells ignore the body's indents and spacing, which would crowd narrow columns; text is
    // left unless centred, as a body style's justification would spread short cell texts. With
    // a cell style those properties are the style's, written once instead of in every cell.
    // A line emptied by escaping keeps its run; blanks are kept as they are only where there
    // are any.
    // highlighted: text for the designer to fill in.
    void paragraph(bool centredAcross, bool hasRun, const QByteArray &escaped, bool highlighted = false)
    {
        if (cellStyle_.isEmpty()) {
            out_ += "<w:p><w:pPr><w:spacing w:before=\"0\" w:after=\"0\" w:line=\"240\" w:lineRule=\"auto\"/>"
                    "<w:ind w:left=\"0\" w:leftChars=\"0\" w:right=\"0\" w:rightChars=\"0\" w:firstLine=\"0\" "
                    "w:firstLineChars=\"0\"/>";
            out_ += centredAcross ? "<w:jc w:val=\"center\"/></w:pPr>" : "<w:jc w:val=\"left\"/></w:pPr>";
        } else {
            out_ += "<w:p><w:pPr><w:pStyle w:val=\"";
            out_ += cellStyle_;
            out_ += centredAcross ? "\"/><w:jc w:val=\"center\"/></w:pPr>" : "\"/></w:pPr>";   // left, as the style says
        }
        if (hasRun) {
            if (cellStyle_.isEmpty() && highlighted)
                out_ += "<w:r><w:rPr><w:rFonts w:hint=\"eastAsia\"/><w:highlight w:val=\"yellow\"/><w:sz w:val=\"21\"/>"
                        "<w:szCs w:val=\"21\"/></w:rPr>";
            else if (cellStyle_.isEmpty())
                out_ += "<w:r><w:rPr><w:rFonts w:hint=\"eastAsia\"/><w:sz w:val=\"21\"/><w:szCs w:val=\"21\"/></w:rPr>";
            else if (highlighted)
                out_ += "<w:r><w:rPr><w:highlight w:val=\"yellow\"/></w:rPr>";
            else
                out_ += "<w:r>";
            out_ += needsPreservedSpace(escaped) ? "<w:t xml:space=\"preserve\">" : "<w:t>";
            out_ += escaped;
            out_ += "</w:t></w:r>";
        }
        out_ += "</w:p>";
    }

    void putWidth(const char *name, long long w)
    {
        out_ += '<';
        out_ += name;
        out_ += " w:w=\"";
        out_ += QByteArray::number(w);
        out_ += "\" w:type=\"dxa\"/>";
    }

    const DocTable &table_;
    const QByteArray &cellStyle_;
    QByteArray &out_;
};

} // namespace

QByteArray tableContentXml(const DocTable &table, const QByteArray &cellStyle)
{
    QByteArray xml;
    TableXmlWriter(table, cellStyle, xml).write();
    return xml;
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
