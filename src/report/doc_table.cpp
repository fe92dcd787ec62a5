/*
 * Keeps a table as a flat, row-major list of cells plus one width per column, with positions
 * counted from 1. Cell access goes through index, which turns a position into a list offset or
 * reports it as outside, so stray reads give an empty cell and stray writes are lost. A merge
 * keeps all cells in the list: the top left one becomes the anchor with the spans and the joined
 * text, and the others point back to it. Width queries depend on those spans.
 */
#include "report/doc_table.h"

#include <algorithm>
#include <QStringList>

namespace drellow {

namespace {
// Word's default for a new table: the text width of an A4 page with 90 pt margins, shared.
constexpr double DefaultTableWidth = 415.3;
} // namespace

// Negative sizes become 0, and the test on columns_ avoids a division by zero. Four columns start
// at 415.3 / 4 = 103.825 points each. rows_ and columns_ must stay declared before the vectors,
// which are sized from them.
DocTable::DocTable(int rows, int columns)
    : rows_(std::max(rows, 0)), columns_(std::max(columns, 0)),
      widths_(size_t(columns_), columns_ > 0 ? DefaultTableWidth / columns_ : 0),
      cells_(size_t(rows_) * size_t(columns_))
{
}

int DocTable::index(int row, int column) const
{
    if (row < 1 || row > rows_ || column < 1 || column > columns_)
        return -1;
    // With 3 columns, row 2 and column 3 give (2 - 1) * 3 + 2 = 5.
    return (row - 1) * columns_ + (column - 1);
}

void DocTable::setColumnWidth(int column, double points)
{
    if (column >= 1 && column <= columns_)
        widths_[size_t(column - 1)] = points;
}

double DocTable::columnWidth(int column) const
{
    return column >= 1 && column <= columns_ ? widths_[size_t(column - 1)] : 0;
}

const DocTable::Cell &DocTable::cell(int row, int column) const
{
    static const Cell none;
    const int i = index(row, column);
    return i < 0 ? none : cells_[size_t(i)];
}

DocTable::Cell &DocTable::cell(int row, int column)
{
    // Writes outside the table land in a scratch cell instead of corrupting memory.
    static Cell scratch;
    const int i = index(row, column);
    if (i < 0) {
        // Cleared on each stray access, so that nothing written to it earlier can be read back.
        scratch = Cell();
        return scratch;
    }
    return cells_[size_t(i)];
}

void DocTable::setText(int row, int column, const QString &text)
{
    cell(row, column).text = text;
}

QString DocTable::text(int row, int column) const
{
    return cell(row, column).text;
}

void DocTable::setShaded(int row, int column, bool shaded)
{
    cell(row, column).shaded = shaded;
}

void DocTable::shadeRow(int row)
{
    for (int c = 1; c <= columns_; ++c)
        setShaded(row, c, true);
}

void DocTable::setCellWidth(int row, int column, double points)
{
    cell(row, column).width = points;
}

double DocTable::cellWidth(int row, int column) const
{
    // A width of 0 counts as the cell's own; only a negative one falls back to the grid columns.
    const Cell &c = cell(row, column);
    if (c.width >= 0)
        return c.width;
    double sum = 0;
    // An anchor adds up the columns it spans, a covered cell just its own column.
    const int span = c.anchorRow == 0 ? c.columnSpan : 1;
    for (int k = column; k < column + span && k <= columns_; ++k)
        sum += columnWidth(k);
    return sum;
}

bool DocTable::isCovered(int row, int column) const
{
    return cell(row, column).anchorRow != 0;
}

void DocTable::setCentred(int row, int column, bool across, bool upDown)
{
    Cell &c = cell(row, column);
    c.centredAcross = across;
    c.centredUpDown = upDown;
}

bool DocTable::isCentredAcross(int row, int column) const
{
    return centred || cell(row, column).centredAcross;
}

bool DocTable::isCentredUpDown(int row, int column) const
{
    return centred || cell(row, column).centredUpDown;
}

void DocTable::merge(int row1, int column1, int row2, int column2)
{
    if (row1 > row2)
        std::swap(row1, row2);
    if (column1 > column2)
        std::swap(column1, column2);
    // A block with a corner outside the table is ignored as a whole, not cut to fit.
    if (index(row1, column1) < 0 || index(row2, column2) < 0)
        return;
    // A block that starts on a covered cell grows from that cell's anchor, as in Word.
    if (const Cell &start = cell(row1, column1); start.anchorRow != 0) {
        row1 = start.anchorRow;
        column1 = start.anchorColumn;
    }
    if (row1 == row2 && column1 == column2)
        return;

    // Merging adds the widths of the anchor row's cells when any of them has its own width.
    bool ownWidths = false;
    // Must be summed before the loop below turns these cells into covered ones. Covered cells are
    // skipped because their anchor's width already includes them. A cell set to 30 points beside a
    // 50 point column gives 80.
    double rowWidth = 0;
    for (int c = column1; c <= column2; ++c) {
        const Cell &x = cell(row1, c);
        if (x.anchorRow != 0)
            continue;
        ownWidths = ownWidths || x.width >= 0;
        rowWidth += cellWidth(row1, c);
    }

    QStringList texts;
    for (int r = row1; r <= row2; ++r)
        for (int c = column1; c <= column2; ++c) {
            Cell &x = cell(r, c);
            // Texts are gathered row by row, the anchor's own among them. Cells with "A", a blank
            // and "B" leave "A" and "B" as two paragraphs.
            if (!x.text.trimmed().isEmpty())
                texts.append(x.text);
            if (r != row1 || c != column1) {
                x.text.clear();
                x.anchorRow = row1;
                x.anchorColumn = column1;
                // A cell that was itself an anchor gives up its old spans here.
                x.rowSpan = 1;
                x.columnSpan = 1;
            }
        }
    Cell &anchor = cell(row1, column1);
    anchor.text = texts.join(u'\r');
    anchor.anchorRow = 0;
    anchor.anchorColumn = 0;
    anchor.rowSpan = row2 - row1 + 1;
    anchor.columnSpan = column2 - column1 + 1;
    // Otherwise the width stays negative, and cellWidth adds up the spanned columns, following
    // later changes to them.
    if (ownWidths)
        anchor.width = rowWidth;
}

} // namespace drellow
