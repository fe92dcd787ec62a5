#pragma once
// A table as the report writers build it, in the terms a word processor offers: a grid of
// rows x columns (1-based), preferred column widths in points, cell texts, shading, centring,
// merges of rectangular blocks, and width changes of single cells (which make a row's cells
// differ from the column grid; the document writer takes the union of all cell boundaries).
//
// Pure data: no document is touched here. The document layer turns it into a w:tbl.
#include <vector>
#include <QString>

namespace drellow {

class DocTable {
public:
    struct Cell {
        QString text;            // "\r" or "\n" start a new paragraph inside the cell
        bool shaded = false;     // light grey 224,224,224
        double width = -1;       // points; < 0: the width of its grid column(s)
        // Merge bookkeeping: a cell covered by another cell's merge points at its anchor.
        int anchorRow = 0;       // 0 when the cell is its own anchor
        int anchorColumn = 0;
        int rowSpan = 1;         // for an anchor: rows and columns covered
        int columnSpan = 1;
        // Centring of this one cell (the table-wide flag `centred` below centres every cell).
        bool centredAcross = false;   // paragraph alignment: centre
        bool centredUpDown = false;   // vertical alignment: centre
        bool fillIn = false;          // for the designer to fill in: highlighted
    };

    DocTable(int rows, int columns);

    int rowCount() const { return rows_; }
    int columnCount() const { return columns_; }

    // Preferred width of a grid column, points.
    void setColumnWidth(int column, double points);
    double columnWidth(int column) const;

    void setText(int row, int column, const QString &text);
    QString text(int row, int column) const;

    void setShaded(int row, int column, bool shaded = true);
    void shadeRow(int row);

    // Width change of one cell (the self-assessment table's irregular closing rows).
    void setCellWidth(int row, int column, double points);
    // The cell's effective width: its own, or the sum of the columns it spans.
    double cellWidth(int row, int column) const;

    // The block from (row1, column1) to (row2, column2) becomes one cell anchored at the top
    // left; texts of covered cells are appended to the anchor's text as Word does (blank ones skipped).
    void merge(int row1, int column1, int row2, int column2);

    const Cell &cell(int row, int column) const;
    Cell &cell(int row, int column);
    bool isCovered(int row, int column) const;   // part of another cell's merge

    // Centring of one cell; a cell is centred when it or the whole table is.
    void setCentred(int row, int column, bool across, bool upDown);
    bool isCentredAcross(int row, int column) const;
    bool isCentredUpDown(int row, int column) const;

    // Horizontal and vertical centring of every cell (the report tables' layout). Tables whose
    // cells are centred one by one (Cell::centredAcross / centredUpDown) set this to false.
    bool centred = true;
    // The first rows that repeat at the top of every page the table runs over.
    int headerRows = 1;
    // Header shading is set per cell; tables whose first row is a header call shadeRow(1).

private:
    int rows_;
    int columns_;
    std::vector<double> widths_;
    std::vector<Cell> cells_;
    int index(int row, int column) const;
};

} // namespace drellow
