#pragma once
// Cell texts of the zone grids: a QTableWidget's data rows are the record's rows (the header
// row of the record's layout is the table's horizontal header).
#include <QStringList>

class QTableWidget;

namespace drellow::ui {

QString cellText(const QTableWidget *grid, int row, int column);
void setCellText(QTableWidget *grid, int row, int column, const QString &text);
QStringList rowCells(const QTableWidget *grid, int row);
// Appends a data row; cells beyond the grid's columns are dropped, missing ones stay empty.
int appendRow(QTableWidget *grid, const QStringList &cells);
// First data row whose column-0 text equals name exactly, or -1.
int findRowByName(const QTableWidget *grid, const QString &name);
// The width that shows the widest text of column whole in the grid's font, or minimum if wider.
int widthForWholeTexts(const QTableWidget *grid, int column, int minimum);

} // namespace drellow::ui
