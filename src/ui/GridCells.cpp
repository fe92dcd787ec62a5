/*
 * Treats table cells as plain strings, so callers need not care whether a cell has an item yet: a
 * missing item reads as empty text and is created on writing.
 */
#include "ui/GridCells.h"

#include <QFontMetrics>
#include <QTableWidget>

#include <algorithm>

namespace drellow::ui {

QString cellText(const QTableWidget *grid, int row, int column)
{
    const QTableWidgetItem *item = grid->item(row, column);
    return item ? item->text() : QString();
}

void setCellText(QTableWidget *grid, int row, int column, const QString &text)
{
    if (QTableWidgetItem *item = grid->item(row, column)) {
        // Equal text is not written again, so it causes no item change.
        if (item->text() != text)
            item->setText(text);
        return;
    }
    // The table takes ownership of the new item.
    grid->setItem(row, column, new QTableWidgetItem(text));
}

QStringList rowCells(const QTableWidget *grid, int row)
{
    QStringList cells;
    for (int c = 0; c < grid->columnCount(); ++c)
        cells << cellText(grid, row, c);
    return cells;
}

int appendRow(QTableWidget *grid, const QStringList &cells)
{
    const int row = grid->rowCount();
    grid->insertRow(row);
    // Every column gets an item: two cells in a four-column grid leave columns 2 and 3 with empty
    // ones.
    for (int c = 0; c < grid->columnCount(); ++c)
        grid->setItem(row, c, new QTableWidgetItem(c < cells.size() ? cells.at(c) : QString()));
    return row;
}

int findRowByName(const QTableWidget *grid, const QString &name)
{
    for (int r = 0; r < grid->rowCount(); ++r)
        if (cellText(grid, r, 0) == name)
            return r;
    return -1;
}

int widthForWholeTexts(const QTableWidget *grid, int column, int minimum)
{
    // The item delegate keeps a margin on either side of the text (8 pixels in all leave room
    // for the frame as well).
    const QFontMetrics metrics = grid->fontMetrics();
    // The minimum is the floor: with 60 and texts 45 and 70 pixels wide, max(60, 53, 78) gives 78.
    int width = minimum;
    for (int row = 0; row < grid->rowCount(); ++row)
        width = std::max(width, metrics.horizontalAdvance(cellText(grid, row, column)) + 8);
    return width;
}

} // namespace drellow::ui
