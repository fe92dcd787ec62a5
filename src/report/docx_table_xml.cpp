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

void setVal(pugi::xml_node node, const char *value)
{
    node.append_attribute("w:val") = value;
}

pugi::xml_node addWidth(pugi::xml_node parent, const char *name, long long w)
{
    pugi::xml_node node = parent.append_child(name);
    node.append_attribute("w:w") = w;
    node.append_attribute("w:type") = "dxa";
    return node;
}

void addBorders(pugi::xml_node tblPr)
{
    pugi::xml_node borders = tblPr.append_child("w:tblBorders");
    for (const char *side : {"w:top", "w:left", "w:bottom", "w:right", "w:insideH", "w:insideV"}) {
        pugi::xml_node b = borders.append_child(side);
        setVal(b, "single");
        b.append_attribute("w:sz") = 4;
        b.append_attribute("w:space") = 0;
        b.append_attribute("w:color") = "auto";
    }
}

void addParagraphs(pugi::xml_node tc, const QString &text, bool centredAcross)
{
    const QStringList lines = splitLines(text);
    for (const QString &line : lines) {
        pugi::xml_node p = tc.append_child("w:p");
        pugi::xml_node pPr = p.append_child("w:pPr");
        // Cells ignore the body's indents and spacing, which would crowd narrow columns.
        pugi::xml_node spacing = pPr.append_child("w:spacing");
        spacing.append_attribute("w:before") = 0;
        spacing.append_attribute("w:after") = 0;
        spacing.append_attribute("w:line") = 240;
        spacing.append_attribute("w:lineRule") = "auto";
        pugi::xml_node ind = pPr.append_child("w:ind");
        for (const char *a : {"w:left", "w:leftChars", "w:right", "w:rightChars", "w:firstLine", "w:firstLineChars"})
            ind.append_attribute(a) = 0;
        // Left unless centred: a body style's justification would spread short cell texts.
        setVal(pPr.append_child("w:jc"), centredAcross ? "center" : "left");
        if (line.isEmpty())
            continue;
        pugi::xml_node r = p.append_child("w:r");
        pugi::xml_node rPr = r.append_child("w:rPr");
        rPr.append_child("w:rFonts").append_attribute("w:hint") = "eastAsia";
        setVal(rPr.append_child("w:sz"), "21");
        setVal(rPr.append_child("w:szCs"), "21");
        setText(r.append_child("w:t"), line);
    }
}

} // namespace

pugi::xml_node insertTable(pugi::xml_node parent, pugi::xml_node after, const DocTable &table)
{
    const int rows = table.rowCount();
    const int columns = table.columnCount();

    // Lay out every row's cells left to right; a cell below a vertical merge's anchor
    // repeats the anchor's span and width.
    std::vector<std::vector<PlacedCell>> placed(size_t(std::max(rows, 0)));
    std::set<long long> bounds{0};
    for (int r = 1; r <= rows; ++r) {
        double x = 0;
        for (int c = 1; c <= columns;) {
            const DocTable::Cell &cell = table.cell(r, c);
            PlacedCell pc;
            int span = 1;
            if (cell.anchorRow != 0) {
                if (cell.anchorRow == r) {   // inside a horizontal merge already placed
                    ++c;
                    continue;
                }
                const DocTable::Cell &anchor = table.cell(cell.anchorRow, cell.anchorColumn);
                span = std::max(1, anchor.columnSpan - (c - cell.anchorColumn));
                pc.row = cell.anchorRow;
                pc.column = cell.anchorColumn;
                pc.vmerge = VMerge::Continue;
                const double w = c == cell.anchorColumn ? table.cellWidth(cell.anchorRow, cell.anchorColumn)
                                                        : table.cellWidth(r, c);
                pc.x0 = twips(x);
                x += w;
            } else {
                span = std::max(1, cell.columnSpan);
                pc.row = r;
                pc.column = c;
                pc.vmerge = cell.rowSpan > 1 ? VMerge::Restart : VMerge::None;
                pc.x0 = twips(x);
                x += table.cellWidth(r, c);
            }
            pc.x1 = std::max(twips(x), pc.x0 + 1);
            bounds.insert(pc.x1);
            placed[size_t(r - 1)].push_back(pc);
            c += span;
        }
    }
    const std::vector<long long> grid(bounds.begin(), bounds.end());
    for (auto &row : placed)
        for (PlacedCell &pc : row) {
            const auto from = std::lower_bound(grid.begin(), grid.end(), pc.x0);
            const auto to = std::lower_bound(grid.begin(), grid.end(), pc.x1);
            pc.gridSpan = std::max(1, int(to - from));
        }

    pugi::xml_node tbl = after ? parent.insert_child_after("w:tbl", after) : parent.prepend_child("w:tbl");
    pugi::xml_node tblPr = tbl.append_child("w:tblPr");
    addWidth(tblPr, "w:tblW", grid.back());
    setVal(tblPr.append_child("w:jc"), "center");
    addBorders(tblPr);
    tblPr.append_child("w:tblLayout").append_attribute("w:type") = "fixed";
    pugi::xml_node margins = tblPr.append_child("w:tblCellMar");
    addWidth(margins, "w:left", 108);
    addWidth(margins, "w:right", 108);
    pugi::xml_node look = tblPr.append_child("w:tblLook");
    setVal(look, "0000");
    pugi::xml_node tblGrid = tbl.append_child("w:tblGrid");
    for (size_t i = 1; i < grid.size(); ++i)
        tblGrid.append_child("w:gridCol").append_attribute("w:w") = grid[i] - grid[i - 1];

    for (const auto &row : placed) {
        pugi::xml_node tr = tbl.append_child("w:tr");
        for (const PlacedCell &pc : row) {
            const DocTable::Cell &anchor = table.cell(pc.row, pc.column);
            pugi::xml_node tc = tr.append_child("w:tc");
            pugi::xml_node tcPr = tc.append_child("w:tcPr");
            addWidth(tcPr, "w:tcW", pc.x1 - pc.x0);
            if (pc.gridSpan > 1)
                tcPr.append_child("w:gridSpan").append_attribute("w:val") = pc.gridSpan;
            if (pc.vmerge == VMerge::Restart)
                setVal(tcPr.append_child("w:vMerge"), "restart");
            else if (pc.vmerge == VMerge::Continue)
                tcPr.append_child("w:vMerge");
            if (anchor.shaded) {
                pugi::xml_node shd = tcPr.append_child("w:shd");
                setVal(shd, "clear");
                shd.append_attribute("w:color") = "auto";
                shd.append_attribute("w:fill") = "E0E0E0";
            }
            if (table.isCentredUpDown(pc.row, pc.column))
                setVal(tcPr.append_child("w:vAlign"), "center");
            addParagraphs(tc, pc.vmerge == VMerge::Continue ? QString() : anchor.text,
                          table.isCentredAcross(pc.row, pc.column));
        }
        if (row.empty()) {
            // A row needs a cell; a table with no columns still gets a valid empty one.
            pugi::xml_node tc = tr.append_child("w:tc");
            addWidth(tc.append_child("w:tcPr"), "w:tcW", grid.back());
            addParagraphs(tc, QString(), false);
        }
    }
    if (rows == 0) {
        pugi::xml_node tr = tbl.append_child("w:tr");
        pugi::xml_node tc = tr.append_child("w:tc");
        addWidth(tc.append_child("w:tcPr"), "w:tcW", std::max<long long>(grid.back(), 1));
        addParagraphs(tc, QString(), false);
    }
    return tbl;
}

} // namespace drellow::docx
