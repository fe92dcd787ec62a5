/*
 * Moves blocks of cell text between a grid and the clipboard. Copying reduces the selection to a
 * rectangle and offers it as tab-separated text and as HTML; pasting parses text, lets planPaste()
 * decide on the writes, carries them out and returns the plan to the caller. Copying skips hidden
 * columns, and the paste target lists only visible ones.
 */
#include "ui/GridClipboard.h"

#include <algorithm>
#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QTableWidget>

#include "ui/GridCells.h"

namespace drellow::ui {

namespace {

QList<int> visibleColumns(const QTableWidget *grid)
{
    QList<int> columns;
    for (int c = 0; c < grid->columnCount(); ++c)
        if (!grid->isColumnHidden(c))
            columns << c;
    return columns;
}

} // namespace

CellBlock selectedCells(const QTableWidget *grid)
{
    // The starting values are inverted so that the first range replaces them all; bottom stays -1
    // without a selection.
    int top = grid->rowCount(), bottom = -1, left = grid->columnCount(), right = -1;
    // Separate ranges grow into their bounding rectangle: cells (0,0) and (2,2) give three rows of
    // three, unselected cells included.
    for (const QTableWidgetSelectionRange &range : grid->selectedRanges()) {
        top = std::min(top, range.topRow());
        bottom = std::max(bottom, range.bottomRow());
        left = std::min(left, range.leftColumn());
        right = std::max(right, range.rightColumn());
    }
    if (bottom < 0) {
        if (grid->currentRow() < 0 || grid->currentColumn() < 0)
            return {};
        top = bottom = grid->currentRow();
        left = right = grid->currentColumn();
    }
    CellBlock block;
    for (int r = top; r <= bottom; ++r) {
        QStringList row;
        for (int c = left; c <= right; ++c)
            if (!grid->isColumnHidden(c))
                row << cellText(grid, r, c);
        block << row;
    }
    return block;
}

QMimeData *cellBlockMimeData(const CellBlock &block)
{
    auto *data = new QMimeData;
    data->setText(cellBlockToTabText(block));
    data->setHtml(cellBlockToHtml(block));
    return data;
}

void copySelectedCells(const QTableWidget *grid)
{
    const CellBlock block = selectedCells(grid);
    // An empty block leaves the clipboard's content in place.
    if (!block.isEmpty())
        QApplication::clipboard()->setMimeData(cellBlockMimeData(block));
}

PastePlan pasteIntoGrid(QTableWidget *grid, const QString &text,
                        const std::function<bool(int row, int column)> &editable)
{
    PasteTarget target;
    target.columns = visibleColumns(grid);
    target.rowCount = grid->rowCount();
    target.startRow = std::max(grid->currentRow(), 0);
    // Positions count visible columns: with column 1 of 0 to 3 hidden, current column 2 is
    // position 1. A hidden or missing current column gives -1, raised to 0.
    target.startPosition = std::max<int>(int(target.columns.indexOf(grid->currentColumn())), 0);
    for (const QModelIndex &index : grid->selectionModel()->selectedIndexes())
        if (const qsizetype position = target.columns.indexOf(index.column()); position >= 0)
            target.selection.append({index.row(), int(position)});
    target.editable = editable;
    const PastePlan plan = planPaste(parseCellBlock(text), target);
    for (const CellWrite &write : plan.writes)
        setCellText(grid, write.row, write.column, write.text);
    return plan;
}

} // namespace drellow::ui
