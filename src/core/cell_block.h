#pragma once
// Rectangular blocks of cell texts as spreadsheets and CAD area tables put them on the
// clipboard (cells separated by tabs, rows by line ends), and the plan of pasting such a block
// into a grid: which cell takes which text, and how many cells were left out.
#include <functional>
#include <QList>
#include <QString>
#include <QStringList>

namespace drellow {

// Rows of cells, top to bottom; rows may differ in length.
using CellBlock = QList<QStringList>;

// The block a clipboard text holds. Cells are separated by tabs, rows by CR LF, LF or CR; one
// line end at the very end is ignored (spreadsheets end every copied row with one). A cell that
// starts with a double quote and whose closing quote is followed by a separator is read the
// way spreadsheets write cells holding tabs or line ends ("" inside is one quote); any other
// quote is text. Blanks around a cell's text are dropped. An empty text is an empty block.
CellBlock parseCellBlock(QStringView text);

// Tab-separated text, one line per row, each line ended by LF; a cell holding a tab, a line
// end or a leading quote is quoted. parseCellBlock reads it back unchanged (blank-free cells).
QString cellBlockToTabText(const CellBlock &block);
// An HTML table of the block (cells escaped, line ends as <br>), for word processors.
QString cellBlockToHtml(const CellBlock &block);

// A single-cell block fills the selection rather than one cell.
bool isSingleValue(const CellBlock &block);

// Where a block goes. Columns are addressed by position among the grid's visible columns;
// columns[p] is the grid column at position p (hidden columns are not listed).
struct PasteTarget {
    int startRow = 0;
    int startPosition = 0;              // the current cell's column position
    int rowCount = 0;
    QList<int> columns;
    // The selected cells as (row, column position); used when the block is a single value.
    QList<std::pair<int, int>> selection;
    // Whether the cell at (row, grid column) takes a value.
    std::function<bool(int row, int column)> editable;
};

struct CellWrite {
    int row = 0;
    int column = 0;   // grid column
    QString text;
    bool operator==(const CellWrite &) const = default;
};

struct PastePlan {
    QList<CellWrite> writes;
    // Cells of the block (or of the selection, for a single value) that take nothing: past the
    // last row or column, or in a fixed column.
    qsizetype leftOut = 0;
};

// A block is laid down from the start cell, cut at the grid's last row and column; a single
// value goes into every selected cell (into the start cell when nothing is selected).
PastePlan planPaste(const CellBlock &block, const PasteTarget &target);

} // namespace drellow
