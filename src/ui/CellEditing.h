#pragma once
// Cell editing the way spreadsheets do it, for every grid of the program.
// - A click on a cell and then typing replaces its value: the editor opens with the whole text
//   selected, and further single clicks on the open editor keep it selected (they never drop
//   the caret into the middle of the number). A double click or F2 edits in place, the caret
//   where the user put it.
// - The editor opens at once on the click (no waiting for a double click), so keys typed right
//   after a click land in it.
// - Enter commits the cell and moves one row down; it is never passed on to a dialog's
//   default button.
#include <QLineEdit>
#include <QStyledItemDelegate>

class QTableWidget;

namespace drellow::ui {

class CellLineEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit CellLineEdit(QWidget *parent = nullptr);

    // True while the next typing replaces the whole value.
    bool isReplacing() const { return replacing_; }
    // Typing goes in at the end of the value (F2).
    void editInPlace();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    bool replacing_ = true;
};

class CellEditDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit CellEditDelegate(QObject *parent = nullptr);

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

// Gives grid the editing above: its edit triggers (opening the editor when the current cell
// moves stays as the grid has it), Enter on the grid itself, an immediate
// editor on a click of the current cell, and a CellEditDelegate unless its delegate already
// is one.
void setupCellEditing(QTableWidget *grid);

// Makes the cell below the current one current (the grid's last row stays); true when the key
// event was Enter or Return and has been taken.
bool moveDownOnEnter(QTableWidget *grid, const QKeyEvent *event);

} // namespace drellow::ui
