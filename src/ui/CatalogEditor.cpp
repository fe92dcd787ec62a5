/*
 * Runs a dialog around one editable grid: rows are shown, added, deleted, moved and checked, and
 * closing asks about unsaved changes. createGrid has to come first, since the row methods use the
 * grid without testing for it. The flags showingRows_ and silentChange_ tell the change handler
 * which changes the code makes itself; others set modified_, which decides whether closing asks.
 * Cells marked as invalid are remembered as item pointers, so these must be dropped before their
 * items are deleted.
 */
#include "ui/CatalogEditor.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QHelpEvent>
#include <QPushButton>
#include <QTableWidget>
#include <QToolTip>

#include "data/catalog_files.h"
#include "ui/CellEditing.h"
#include "ui/GridCells.h"
#include "ui/MessageBox.h"
#include "ui/NameInputDialog.h"

using namespace Qt::StringLiterals;

namespace drellow::ui {

namespace {

// The same red the zone grids give a cell a calculation stopped at.
const QColor InvalidCellColour(255, 0, 0);
// Room the cell's frame and padding take from the column.
constexpr int CellMargins = 8;

} // namespace

CatalogEditor::CatalogEditor(QWidget *parent)
    : QDialog(parent)
{
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
}

QTableWidget *CatalogEditor::createGrid(const QString &objectName, const QStringList &headers,
                                        const QList<int> &widths)
{
    grid_ = new QTableWidget(0, int(headers.size()), this);
    grid_->setObjectName(objectName);
    grid_->setHorizontalHeaderLabels(headers);
    for (int c = 0; c < widths.size(); ++c)
        grid_->setColumnWidth(c, widths.at(c));
    grid_->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    grid_->verticalHeader()->hide();
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    setupCellEditing(grid_);
    // Tooltip events for cells arrive at the viewport, not at the table, so the filter is placed
    // there.
    grid_->viewport()->installEventFilter(this);
    connect(grid_, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *item) {
        if (showingRows_ || silentChange_)
            return;
        modified_ = true;
        // Clearing the colour raises itemChanged again. The item has left the list by then, so the
        // nested call finds nothing to clear and ends.
        if (markedItems_.removeAll(item) > 0)
            item->setData(Qt::BackgroundRole, QVariant());
    });
    return grid_;
}

QPushButton *CatalogEditor::addCommandButton(QHBoxLayout *bar, const QString &objectName,
                                             const QString &caption, const QString &hint)
{
    auto *button = new QPushButton(caption, this);
    button->setObjectName(objectName);
    // Otherwise Enter pressed in the dialog could trigger this button.
    button->setAutoDefault(false);
    if (!hint.isEmpty())
        button->setToolTip(hint);
    bar->addWidget(button);
    return button;
}

QList<QStringList> CatalogEditor::rows() const
{
    QList<QStringList> result;
    for (int r = 0; r < grid_->rowCount(); ++r)
        result.append(rowCells(grid_, r));
    return result;
}

void CatalogEditor::showRows(const QList<QStringList> &rows)
{
    showingRows_ = true;
    // Emptying the grid deletes its items, so the pointers to marked ones have to go first.
    markedItems_.clear();
    grid_->setRowCount(0);
    for (const QStringList &row : rows)
        appendRow(grid_, row);
    showingRows_ = false;
    // Rows just shown count as saved, whatever was edited before.
    modified_ = false;
}

// Ignores case, so "abc" is taken once "ABC" exists. The caption of the first column is refused as
// a name too.
bool CatalogEditor::nameIsTaken(const QString &name) const
{
    const QTableWidgetItem *header = grid_->horizontalHeaderItem(0);
    if (header && header->text().compare(name, Qt::CaseInsensitive) == 0)
        return true;
    for (int r = 0; r < grid_->rowCount(); ++r)
        if (cellText(grid_, r, 0).compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

void CatalogEditor::addRow()
{
    const std::optional<QString> name = NameInputDialog::askUntilAccepted(
        this, u"输入"_s, addPrompt(), [this](const QString &text) { return !nameIsTaken(text); });
    // Without an accepted name the grid and modified_ stay as they were.
    if (!name)
        return;
    const int row = appendRow(grid_, newRowCells(*name));
    grid_->setCurrentCell(row, 0);
    modified_ = true;
}

void CatalogEditor::deleteCurrentRow()
{
    const int row = grid_->currentRow();
    if (row < 0 || row >= grid_->rowCount())
        return;
    if (MessageBox::confirm(this, deleteQuestion(cellText(grid_, row, 0))) != QMessageBox::Ok)
        return;
    // removeRow deletes the items, and a pointer left in the list would be used by the next
    // clearInvalidMarks. A cell without an item gives null, which matches nothing.
    for (int c = 0; c < grid_->columnCount(); ++c)
        markedItems_.removeAll(grid_->item(row, c));
    grid_->removeRow(row);
    modified_ = true;
}

// Swaps the items themselves rather than their texts, so colours move along and the pointers in
// markedItems_ stay valid. takeItem hands over ownership, so both are out of the grid before
// either is put back.
void CatalogEditor::exchangeRows(int first, int second)
{
    // Without this the handler would treat the moved items as edited and clear their invalid
    // marks.
    silentChange_ = true;
    for (int c = 0; c < grid_->columnCount(); ++c) {
        QTableWidgetItem *a = grid_->takeItem(first, c);
        QTableWidgetItem *b = grid_->takeItem(second, c);
        grid_->setItem(first, c, b);
        grid_->setItem(second, c, a);
    }
    silentChange_ = false;
    modified_ = true;
}

void CatalogEditor::moveCurrentRowUp()
{
    const int row = grid_->currentRow();
    // Leaves out the top row as well as the case of no current row, which is -1.
    if (row < 1 || row >= grid_->rowCount())
        return;
    exchangeRows(row, row - 1);
    silentChange_ = true;
    // The current cell follows the moved row, so repeated calls carry the same row further up.
    grid_->setCurrentCell(row - 1, grid_->currentColumn());
    silentChange_ = false;
}

void CatalogEditor::moveCurrentRowDown()
{
    const int row = grid_->currentRow();
    if (row < 0 || row + 1 >= grid_->rowCount())
        return;
    exchangeRows(row, row + 1);
    silentChange_ = true;
    grid_->setCurrentCell(row + 1, grid_->currentColumn());
    silentChange_ = false;
}

// Returns whether closing may go on. Yes depends on save() succeeding, No gives up the changes,
// and any other answer keeps the dialog open.
bool CatalogEditor::resolveUnsavedEdits()
{
    if (!modified_)
        return true;
    switch (MessageBox::ask(this, u"是否保存修改？"_s)) {
    case QMessageBox::Yes:
        return save();
    case QMessageBox::No:
        return true;
    default:
        return false;
    }
}

// Escape and the window's close button also arrive here in a QDialog, so the question is asked on
// those ways out too.
void CatalogEditor::reject()
{
    if (resolveUnsavedEdits())
        QDialog::reject();
}

void CatalogEditor::clearInvalidMarks()
{
    // The handler would otherwise remove items from markedItems_ while this loop walks through it,
    // and would count the clearing as an edit.
    silentChange_ = true;
    for (QTableWidgetItem *item : std::as_const(markedItems_))
        item->setData(Qt::BackgroundRole, QVariant());
    silentChange_ = false;
    markedItems_.clear();
}

// Stops at the first problem found, so one run marks one cell at most. Marks of an earlier run are
// cleared first, and true means that no problem was found.
bool CatalogEditor::checkNumericCells(const QList<int> &columns, const QString &what)
{
    clearInvalidMarks();
    QStringList headers;
    // A column without a header item adds an empty text, which keeps list positions equal to
    // column numbers.
    for (int c = 0; c < grid_->columnCount(); ++c)
        headers.append(grid_->horizontalHeaderItem(c) ? grid_->horizontalHeaderItem(c)->text() : QString());
    const std::optional<CatalogCellProblem> problem = findNonNumericCell(rows(), columns, headers, what);
    if (!problem)
        return true;
    // A cell that was never filled may have no item, and the colour needs one to hold it.
    if (!grid_->item(problem->row, problem->column))
        grid_->setItem(problem->row, problem->column, new QTableWidgetItem);
    QTableWidgetItem *item = grid_->item(problem->row, problem->column);
    silentChange_ = true;
    item->setBackground(InvalidCellColour);
    silentChange_ = false;
    markedItems_.append(item);
    grid_->scrollToItem(item);
    MessageBox::error(this, problem->message);
    return false;
}

QString CatalogEditor::longCellHint(const QString &text, const QFontMetrics &metrics, int columnWidth)
{
    // Text that fits needs no hint. In a column of 100 pixels, a text of 95 needs 103 with the
    // margins and gets one.
    if (metrics.horizontalAdvance(text) + CellMargins <= columnWidth)
        return {};
    QString hint = text;
    // Lists separated by "|" are shown with one entry per line.
    return hint.replace(u'|', u'\n');
}

void CatalogEditor::showCellHint(QEvent *event)
{
    auto *help = static_cast<QHelpEvent *>(event);
    // The event came from the viewport, so its position is already in the coordinates indexAt
    // expects.
    const QModelIndex index = grid_->indexAt(help->pos());
    const QString hint = index.isValid()
        ? longCellHint(cellText(grid_, index.row(), index.column()), grid_->fontMetrics(),
                       grid_->columnWidth(index.column()))
        : QString();
    if (hint.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(help->globalPos(), hint, grid_->viewport(), grid_->visualRect(index));
}

bool CatalogEditor::eventFilter(QObject *watched, QEvent *event)
{
    if (grid_ && watched == grid_->viewport() && event->type() == QEvent::ToolTip) {
        showCellHint(event);
        // Reporting the event as handled keeps the table from also giving its own tooltip.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace drellow::ui
