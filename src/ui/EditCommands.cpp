/*
 * Provides undo, redo, copy and paste as one set of actions shared by the edit menu, the grids'
 * context menus and the keyboard. Copy and paste act on the grid that has the focus or, failing
 * that, on the last one used, which focus changes and context menus keep up to date. Copying works
 * from any such grid, pasting just into grids inside a zone panel. An event filter takes the
 * shortcuts from open cell editors, and typing and pasting are reported to the window's edit
 * history. That history must exist before this object is built, because the constructor connects
 * to its stack.
 */
#include "ui/EditCommands.h"

#include <QAbstractItemDelegate>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QTableWidget>
#include <QUndoStack>

#include "ui/EditHistory.h"
#include "ui/GridClipboard.h"
#include "ui/MainWindow.h"
#include "ui/ZoneGridDelegate.h"
#include "ui/ZonePanel.h"

using namespace Qt::StringLiterals;

namespace drellow::ui {

namespace {

QAction *namedAction(const QString &caption, const QString &objectName, QObject *parent)
{
    auto *action = new QAction(caption, parent);
    action->setObjectName(objectName);
    return action;
}

// The grid a widget belongs to: the grid itself, its viewport or a cell editor in it.
QTableWidget *gridOf(QObject *object)
{
    // Climbs the parent chain: a cell editor leads to the viewport and from there to the grid. A
    // null object gives null, which the focus handler needs when the focus leaves the application.
    for (; object; object = object->parent())
        if (auto *grid = qobject_cast<QTableWidget *>(object))
            return grid;
    return nullptr;
}

// The zone panel holding a grid, or null for the other grids.
ZonePanel *zonePanelOf(QTableWidget *grid)
{
    // This is what separates grids that accept a paste from those that can just be copied.
    for (QObject *object = grid; object; object = object->parent())
        if (auto *panel = qobject_cast<ZonePanel *>(object))
            return panel;
    return nullptr;
}

bool isHistoryKey(const QKeyEvent *key)
{
    // Ctrl+Y is tested separately because the platform's standard redo keys do not include it
    // everywhere.
    return key->matches(QKeySequence::Undo) || key->matches(QKeySequence::Redo)
           || key->keyCombination() == QKeyCombination(Qt::CTRL, Qt::Key_Y);
}

} // namespace

EditCommands::EditCommands(MainWindow *window) : QObject(window), window_(window)
{
    undoAction_ = namedAction(u"撤销"_s, u"Menu_Undo"_s, window);
    undoAction_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    redoAction_ = namedAction(u"重做"_s, u"Menu_Redo"_s, window);
    redoAction_->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});
    copyAction_ = namedAction(u"复制"_s, u"Menu_Copy"_s, window);
    copyAction_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
    pasteAction_ = namedAction(u"粘贴"_s, u"Menu_Paste"_s, window);
    pasteAction_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_V));
    for (QAction *action : {undoAction_, redoAction_, copyAction_, pasteAction_})
        window->addAction(action);   // the keys work wherever the focus is in the window

    connect(undoAction_, &QAction::triggered, this, [this] { window_->history().undo(); });
    connect(redoAction_, &QAction::triggered, this, [this] { window_->history().redo(); });
    connect(copyAction_, &QAction::triggered, this, &EditCommands::copy);
    connect(pasteAction_, &QAction::triggered, this, &EditCommands::paste);
    QUndoStack *stack = window_->history().stack();
    connect(stack, &QUndoStack::indexChanged, this, &EditCommands::updateActions);
    connect(stack, &QUndoStack::cleanChanged, this, &EditCommands::updateActions);
    // The signal covers the whole application, so grids in other windows are filtered out. When
    // the focus moves to something that is no grid, lastGrid_ keeps its value and copy still has a
    // target.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
        QTableWidget *grid = gridOf(now);
        if (grid && grid->window() == window_)
            lastGrid_ = grid;
        updateActions();
    });
    updateActions();
}

void EditCommands::buildMenu(QMenuBar *bar)
{
    QMenu *menu = bar->addMenu(u"编辑(&E)"_s);
    menu->setObjectName(u"Menu_Edit"_s);
    menu->addAction(undoAction_);
    menu->addAction(redoAction_);
    menu->addSeparator();
    menu->addAction(copyAction_);
    menu->addAction(pasteAction_);
    // Refreshes the enabled states just before the menu is seen.
    connect(menu, &QMenu::aboutToShow, this, &EditCommands::updateActions);
}

void EditCommands::updateActions()
{
    // The stack's texts name the step that would be undone or redone; they go to the status tips,
    // while the captions stay fixed.
    QUndoStack *stack = window_->history().stack();
    undoAction_->setEnabled(stack->canUndo());
    redoAction_->setEnabled(stack->canRedo());
    undoAction_->setStatusTip(stack->undoText());
    redoAction_->setStatusTip(stack->redoText());
    QTableWidget *grid = targetGrid();
    copyAction_->setEnabled(grid != nullptr);
    pasteAction_->setEnabled(grid && zonePanelOf(grid));
}

QTableWidget *EditCommands::targetGrid() const
{
    // The focused grid comes before the remembered one, but not if it belongs to another window,
    // such as a dialog.
    if (QTableWidget *focused = gridOf(QApplication::focusWidget()); focused && focused->window() == window_)
        return focused;
    return lastGrid_;
}

void EditCommands::attachGrid(QTableWidget *grid)
{
    grid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grid, &QWidget::customContextMenuRequested, this,
            [this, grid](const QPoint &pos) { showContextMenu(grid, pos); });
    // Lets eventFilter notice when the grid gains the focus.
    grid->installEventFilter(this);
}

// Listens to activated, which Qt emits for a choice by the user and not when the program sets the
// index, so filling the boxes in code does not mark the project as modified.
void EditCommands::attachRegionBoxes()
{
    // Choosing a province or a city changes the project even when the city has no table to
    // calculate with.
    for (const auto *name : {"ComboBox_Province", "ComboBox_City"})
        if (auto *box = window_->findChild<QComboBox *>(QString::fromLatin1(name)))
            connect(box, &QComboBox::activated, window_, &MainWindow::markModified);
}

void EditCommands::attachZonePanel(ZonePanel *panel)
{
    attachZoneGrid(panel->grid(GridTable::Runoff));
    attachZoneGrid(panel->grid(GridTable::Lid));
}

// Model and delegate are connected as they are at this moment, so both must be in place before the
// grid is attached; replacing one later would leave the history without its signals.
void EditCommands::attachZoneGrid(QTableWidget *grid)
{
    attachGrid(grid);
    grid->setSelectionMode(QAbstractItemView::ContiguousSelection);
    // Cell editors are children of the viewport: their copy, paste and undo keys are ours.
    grid->viewport()->installEventFilter(this);
    EditHistory &history = window_->history();
    connect(grid->model(), &QAbstractItemModel::dataChanged, &history,
            [&history, grid](const QModelIndex &topLeft) {
                // The model also reports cells written by the program. An open editor on the
                // changed cell is the sign that the user is typing, so just those changes go to
                // the history.
                if (grid->indexWidget(topLeft))
                    history.noteCellTyping(grid, topLeft);
            });
    // Moving to another cell or closing the editor ends the typing, so the next entry does not
    // join the same step.
    connect(grid, &QTableWidget::currentCellChanged, &history, &EditHistory::finishCellEdit);
    connect(grid->itemDelegate(), &QAbstractItemDelegate::closeEditor, &history, &EditHistory::finishCellEdit);
}

void EditCommands::showContextMenu(QTableWidget *grid, const QPoint &pos)
{
    // Remembered before the update, so that the actions are set for this grid even if no grid has
    // the focus.
    lastGrid_ = grid;
    updateActions();
    // The menu is local and blocks until closed; the actions belong to the window and outlive it.
    QMenu menu(grid);
    menu.setObjectName(u"PopupMenu_Edit"_s);
    menu.addAction(undoAction_);
    menu.addAction(redoAction_);
    menu.addSeparator();
    menu.addAction(copyAction_);
    menu.addAction(pasteAction_);
    // For a scrolling widget such as a table, Qt gives the menu position in viewport coordinates,
    // hence the viewport and not the grid does the conversion.
    menu.exec(grid->viewport()->mapToGlobal(pos));
}

bool EditCommands::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::ChildPolished) {
        // A new cell editor in a zone grid's viewport (complete once polished).
        if (auto *editor = qobject_cast<QLineEdit *>(static_cast<QChildEvent *>(event)->child()))
            editor->installEventFilter(this);
    } else if (event->type() == QEvent::ShortcutOverride) {
        // Qt sends this event to the focused widget before it tries the shortcuts. A line edit
        // would accept it for its own copy, paste and undo, and the window's action would then not
        // run.
        const auto *key = static_cast<QKeyEvent *>(event);
        auto *editor = qobject_cast<QLineEdit *>(watched);
        if (!editor)
            return false;
        // Copying part of a cell's text stays the editor's; the rest goes to the window's
        // commands (an event the editor does not accept lets the shortcut through).
        const bool partCopy = key->matches(QKeySequence::Copy) && editor->hasSelectedText()
                              && editor->selectedText() != editor->text();
        // Returning true keeps the event from the editor. In a cell showing "12.5" with "12"
        // selected, Ctrl+C copies those two characters; with the whole text or nothing selected,
        // it copies the selected grid cells.
        if (!partCopy && (isHistoryKey(key) || key->matches(QKeySequence::Copy) || key->matches(QKeySequence::Paste)))
            return true;
    } else if (event->type() == QEvent::FocusIn) {
        // Works for the grid and for editors inside it, as gridOf climbs from either.
        if (QTableWidget *grid = gridOf(watched))
            lastGrid_ = grid;
    }
    return QObject::eventFilter(watched, event);
}

void EditCommands::copy()
{
    if (QTableWidget *grid = targetGrid())
        copySelectedCells(grid);
}

void EditCommands::paste()
{
    QTableWidget *grid = targetGrid();
    if (!grid || !zonePanelOf(grid))
        return;   // the results and the control-rate table take nothing
    pasteText(grid, QApplication::clipboard()->text());
}

// Pastes the text as one undo step and returns the plan of what was written and left out. The plan
// is empty, and nothing changes, if the grid is not in a zone panel, lacks the zone delegate or
// the text is empty.
PastePlan EditCommands::pasteText(QTableWidget *grid, const QString &text)
{
    ZonePanel *panel = zonePanelOf(grid);
    const auto *delegate = qobject_cast<const ZoneGridDelegate *>(grid->itemDelegate());
    if (!panel || !delegate || text.isEmpty())
        return {};
    EditHistory &history = window_->history();
    // Edits before the paste are steps of their own; an open cell editor closes first.
    history.settle();
    if (QWidget *editor = grid->indexWidget(grid->currentIndex()))
        emit grid->itemDelegate()->closeEditor(editor, QAbstractItemDelegate::NoHint);
    const PastePlan plan =
        pasteIntoGrid(grid, text, [delegate](int, int column) { return delegate->isEditable(column); });
    // Without a written cell there is nothing to recalculate and no paste step to record.
    if (plan.writes.isEmpty())
        history.settle();
    else {
        const GridTable table = grid == panel->grid(GridTable::Runoff) ? GridTable::Runoff : GridTable::Lid;
        // Related areas are copied before the recalculation so that the results include them, and
        // the step is recorded last, when all the changes of the paste are in place.
        if (window_->autoRelate())
            panel->copyRelatedAreas(table);
        window_->recalculate();
        history.recordStep(u"粘贴"_s);
    }
    // Cells left out are mentioned only if there are any: 6 written and 2 left out gives both
    // numbers, 6 and 0 just the first.
    const QString message = plan.leftOut > 0
                                ? u"已粘贴 %1 个单元格；%2 个单元格超出表格或不可编辑，未粘贴。"_s.arg(plan.writes.size()).arg(plan.leftOut)
                                : u"已粘贴 %1 个单元格。"_s.arg(plan.writes.size());
    // The message disappears after 10 seconds.
    window_->statusBar()->showMessage(message, 10000);
    return plan;
}

} // namespace drellow::ui
