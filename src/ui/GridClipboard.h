#pragma once
// Copying a grid's selected range to the clipboard (tab-separated text and an HTML table, so it
// pastes into a spreadsheet or a word processor as a table), and laying a pasted block of text
// into a grid's editable cells.
#include <functional>

#include "core/cell_block.h"

class QMimeData;
class QTableWidget;

namespace drellow::ui {

// The cells of the grid's selection (the rectangle around all selected cells, hidden columns
// left out); the current cell when nothing is selected.
CellBlock selectedCells(const QTableWidget *grid);
// The block as the clipboard takes it: text/plain and text/html.
QMimeData *cellBlockMimeData(const CellBlock &block);
void copySelectedCells(const QTableWidget *grid);

// Writes text (a block as spreadsheets copy it) into the grid from its current cell, or a
// single value into every selected cell, into cells for which editable(row, column) holds.
// Returns what was written and how many cells were left out.
PastePlan pasteIntoGrid(QTableWidget *grid, const QString &text,
                        const std::function<bool(int row, int column)> &editable);

} // namespace drellow::ui
