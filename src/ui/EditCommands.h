#pragma once
// The 编辑 menu and the grids' context menus: 撤销, 重做, 复制, 粘贴. Copy works in every grid
// it is attached to; paste in the zones' grids, where it is one undo step followed by one
// calculation. The commands act on the grid that last had the keyboard (or whose context menu
// is open); a cell editor's own copy, paste and undo keys are taken over for the grid.
#include <QObject>
#include <QPointer>

#include "core/cell_block.h"

class QAction;
class QMenu;
class QMenuBar;
class QTableWidget;

namespace drellow::ui {

class MainWindow;
class ZonePanel;

class EditCommands : public QObject {
    Q_OBJECT
public:
    explicit EditCommands(MainWindow *window);

    // "编辑(&E)" with the four commands, appended to the bar.
    void buildMenu(QMenuBar *bar);
    // Copy (and the history's commands) in the grid's context menu; a range can be selected.
    void attachGrid(QTableWidget *grid);
    // Both grids of a new zone panel: copy and paste, and their cell edits as undo steps.
    void attachZonePanel(ZonePanel *panel);
    // The region boxes: a choice is an edit.
    void attachRegionBoxes();

    void copy();
    void paste();
    // Pastes text into a zone grid at its current cell: the related areas follow, the project is
    // recalculated once and the paste is one undo step; the status bar says what was pasted.
    PastePlan pasteText(QTableWidget *grid, const QString &text);

    // The grid the commands act on.
    QTableWidget *targetGrid() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void attachZoneGrid(QTableWidget *grid);
    void showContextMenu(QTableWidget *grid, const QPoint &pos);
    void updateActions();

    MainWindow *window_;
    QAction *undoAction_ = nullptr;
    QAction *redoAction_ = nullptr;
    QAction *copyAction_ = nullptr;
    QAction *pasteAction_ = nullptr;
    QPointer<QTableWidget> lastGrid_;
};

} // namespace drellow::ui
