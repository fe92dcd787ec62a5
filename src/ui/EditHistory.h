#pragma once
// The project's undo history. Every edit becomes one step holding the project before and
// after it (a snapshot: zones and rows as the grids show them, the region, target, safety
// factor and runoff configuration); undo and redo show a snapshot the way opening a project
// shows one and recalculate, so the results are those the edit started from. The stack's
// clean state is the saved project: "modified" is being away from it.
//
// Edits announce themselves with notePending() (the window's "modified" rule); the step is
// recorded once the edit is done — a cell edit when its editor closes or the current cell moves,
// anything else as soon as control returns to the event loop — or at once by settle().
#include <QObject>
#include <QPersistentModelIndex>
#include <QPointer>

#include "core/project_snapshot.h"

class QTableWidget;
class QUndoStack;

namespace drellow::ui {

class MainWindow;

class EditHistory : public QObject {
    Q_OBJECT
public:
    explicit EditHistory(MainWindow *window);

    QUndoStack *stack() const { return stack_; }

    // A new, opened or re-initialised project: no steps, unmodified.
    void reset();
    // The project as it stands was saved: it is the clean state.
    void markSaved();
    // A change that cannot be undone made the project differ from the saved file.
    void markUnsaved();
    bool isModified();
    // What the title's mark shows: away from the clean state, or an edit under way (whether it
    // changes anything is known once it is recorded; it then says so again).
    bool showsModified() const;

    // Something changed the project; it becomes a step when the edit is done.
    void notePending();
    // A keystroke reached the cell at index of a zone grid through its open editor.
    void noteCellTyping(QTableWidget *grid, const QModelIndex &index);
    // The cell's editor closed or the current cell moved: the cell edit is done.
    void finishCellEdit();
    // Records whatever is pending now, an unfinished cell edit included.
    void settle();
    // Records the edit just made as one step named text (a paste), settled edits before it
    // having been recorded with settle().
    void recordStep(const QString &text);

    void undo();
    void redo();
    // Set while a snapshot is being shown: the changes that makes are no edits.
    bool isRestoring() const { return restoring_; }
    // The window is going: the widgets that change while it is torn down are no edits.
    void stopRecording() { restoring_ = true; }

    // The caption of a step for a kind of change.
    static QString stepText(ProjectChange change);

signals:
    // What showsModified() answers may have changed.
    void modifiedStateChanged();

private:
    friend class SnapshotCommand;
    void recordIfDone();
    void record(const QString &text);
    bool cellEditOpen() const;
    void show(const ProjectSnapshot &snapshot);

    MainWindow *window_;
    QUndoStack *stack_;
    ProjectSnapshot current_;   // the project after the last step (or reset)
    bool pending_ = false;
    bool recordQueued_ = false;
    bool restoring_ = false;
    QPointer<QTableWidget> typingGrid_;
    QPersistentModelIndex typingCell_;
};

} // namespace drellow::ui
