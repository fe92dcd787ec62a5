#include "ui/CellEditing.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QTableWidget>

namespace drellow::ui {

namespace {

bool isEnter(const QKeyEvent *event)
{
    return (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
           && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
}

// Enter on the grid and a click on its current cell, for the grid whose parent this is.
class GridEditingFilter : public QObject {
public:
    explicit GridEditingFilter(QTableWidget *grid) : QObject(grid), grid_(grid), viewport_(grid->viewport())
    {
        grid->installEventFilter(this);
        viewport_->installEventFilter(this);
    }

protected:
    // Pointers are compared before the grid is asked anything: the filter also sees the events
    // of a grid being torn down, which must not be called then.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress:
            return watched == grid_ && gridKeyPressed(static_cast<QKeyEvent *>(event));
        case QEvent::MouseButtonPress:
            if (watched == viewport_) {
                const auto *mouse = static_cast<QMouseEvent *>(event);
                pressedCurrent_ = mouse->button() == Qt::LeftButton
                                  && grid_->indexAt(mouse->position().toPoint()) == grid_->currentIndex();
            }
            return false;
        case QEvent::MouseButtonRelease:
            if (watched == viewport_)
                viewportReleased(static_cast<QMouseEvent *>(event));
            return false;
        default:
            return false;
        }
    }

private:
    bool gridKeyPressed(const QKeyEvent *key)
    {
        if (key->key() == Qt::Key_F2 && key->modifiers() == Qt::NoModifier) {
            const QModelIndex index = grid_->currentIndex();
            if (index.isValid() && !grid_->indexWidget(index))
                grid_->edit(index);
            if (auto *editor = qobject_cast<CellLineEdit *>(grid_->indexWidget(index)))
                editor->editInPlace();
            return true;
        }
        return moveDownOnEnter(grid_, key);
    }

    void viewportReleased(const QMouseEvent *mouse)
    {
        const QModelIndex index = grid_->indexAt(mouse->position().toPoint());
        // A click on the cell that already is current opens its editor now; the view's own
        // "selected click" waits a double-click interval, and keys typed meanwhile would open a
        // second editor over the first.
        if (pressedCurrent_ && mouse->button() == Qt::LeftButton && index.isValid()
            && index == grid_->currentIndex() && !grid_->indexWidget(index)
            && (index.flags() & Qt::ItemIsEditable))
            grid_->edit(index);
        pressedCurrent_ = false;
    }

    QTableWidget *grid_;
    QWidget *viewport_;
    bool pressedCurrent_ = false;
};

} // namespace

CellLineEdit::CellLineEdit(QWidget *parent) : QLineEdit(parent)
{
    setFrame(false);
}

void CellLineEdit::mousePressEvent(QMouseEvent *event)
{
    if (replacing_ && event->button() == Qt::LeftButton) {
        selectAll();
        event->accept();
        return;
    }
    QLineEdit::mousePressEvent(event);
}

void CellLineEdit::mouseMoveEvent(QMouseEvent *event)
{
    if (replacing_) {
        event->accept();
        return;
    }
    QLineEdit::mouseMoveEvent(event);
}

void CellLineEdit::mouseReleaseEvent(QMouseEvent *event)
{
    if (replacing_) {
        event->accept();
        return;
    }
    QLineEdit::mouseReleaseEvent(event);
}

void CellLineEdit::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QLineEdit::mouseDoubleClickEvent(event);
        return;
    }
    // Editing in place: the caret goes where the user pointed.
    replacing_ = false;
    deselect();
    setCursorPosition(cursorPositionAt(event->position().toPoint()));
    event->accept();
}

void CellLineEdit::editInPlace()
{
    replacing_ = false;
    deselect();
    end(false);
}

void CellLineEdit::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F2) {
        editInPlace();
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
    // Once typed into, the editor behaves as an ordinary text field.
    if (!event->text().isEmpty() || event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete)
        replacing_ = false;
}

CellEditDelegate::CellEditDelegate(QObject *parent) : QStyledItemDelegate(parent) {}

QWidget *CellEditDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &,
                                        const QModelIndex &) const
{
    return new CellLineEdit(parent);
}

void CellEditDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    auto *line = qobject_cast<QLineEdit *>(editor);
    if (!line) {
        QStyledItemDelegate::setEditorData(editor, index);
        return;
    }
    const QString text = index.data(Qt::EditRole).toString();
    // The editor writes through on every keystroke in some grids: the cell's own change must
    // not reselect what is being typed.
    if (line->text() != text) {
        line->setText(text);
        line->selectAll();
    }
}

bool CellEditDelegate::eventFilter(QObject *watched, QEvent *event)
{
    auto *editor = qobject_cast<QWidget *>(watched);
    if (editor && event->type() == QEvent::KeyPress && isEnter(static_cast<QKeyEvent *>(event))) {
        // The view behind the editor: editors are children of its viewport.
        QTableWidget *grid = editor->parentWidget()
                                 ? qobject_cast<QTableWidget *>(editor->parentWidget()->parentWidget())
                                 : nullptr;
        emit commitData(editor);
        emit closeEditor(editor, QAbstractItemDelegate::NoHint);
        if (grid)
            moveDownOnEnter(grid, static_cast<QKeyEvent *>(event));
        return true;
    }
    return QStyledItemDelegate::eventFilter(watched, event);
}

void setupCellEditing(QTableWidget *grid)
{
    // A grid that opens its editor when the current cell moves keeps doing so; the "selected
    // click" trigger is replaced by the filter's immediate editor.
    const auto opensOnMove = grid->editTriggers() & QAbstractItemView::CurrentChanged;
    grid->setEditTriggers(opensOnMove | QAbstractItemView::AnyKeyPressed
                          | QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    if (!qobject_cast<CellEditDelegate *>(grid->itemDelegate()))
        grid->setItemDelegate(new CellEditDelegate(grid));
    new GridEditingFilter(grid);
}

bool moveDownOnEnter(QTableWidget *grid, const QKeyEvent *event)
{
    if (!isEnter(event))
        return false;
    const QModelIndex current = grid->currentIndex();
    if (current.isValid() && current.row() + 1 < grid->rowCount())
        grid->setCurrentCell(current.row() + 1, current.column());
    return true;
}

} // namespace drellow::ui
