#include "ui/EditHistory.h"

#include <QTableWidget>
#include <QTimer>
#include <QUndoStack>

#include "ui/MainWindow.h"

using namespace Qt::StringLiterals;

namespace drellow::ui {

// One step: the project before and after an edit. Repeated edits of the safety factor and
// repeated renames of one zone merge into one step, never across a save (the stack sees to
// that); a merged step that returns to where it started disappears.
class SnapshotCommand : public QUndoCommand {
public:
    SnapshotCommand(EditHistory *history, ProjectSnapshot before, ProjectSnapshot after,
                    ProjectChange change, const QString &text)
        : QUndoCommand(text), history_(history), before_(std::move(before)), after_(std::move(after)),
          change_(change)
    {
    }

    int id() const override
    {
        return change_ == ProjectChange::SafetyFactor || change_ == ProjectChange::ZoneRenamed
                       || change_ == ProjectChange::ProjectName
                   ? int(change_)
                   : -1;
    }

    bool mergeWith(const QUndoCommand *other) override
    {
        const auto *next = static_cast<const SnapshotCommand *>(other);
        if (change_ == ProjectChange::ZoneRenamed && !sameRenamedZone(*next))
            return false;
        after_ = next->after_;
        setObsolete(classifyChange(before_, after_) == ProjectChange::None);
        return true;
    }

    void undo() override { history_->show(before_); }
    void redo() override
    {
        // Pushed after the edit was made: the first redo has nothing to do.
        if (done_)
            history_->show(after_);
        done_ = true;
    }

private:
    // The zone whose name differs between two lists of the same zones, or -1.
    static qsizetype renamedZone(const ZoneList &a, const ZoneList &b)
    {
        for (qsizetype z = 1; z <= a.zoneCount() && z <= b.zoneCount(); ++z)
            if (a.record(z).name != b.record(z).name)
                return z;
        return -1;
    }

    // Both renames changed the name of the same zone.
    bool sameRenamedZone(const SnapshotCommand &next) const
    {
        return renamedZone(before_.model.zones, after_.model.zones)
               == renamedZone(next.before_.model.zones, next.after_.model.zones);
    }

    EditHistory *history_;
    ProjectSnapshot before_;
    ProjectSnapshot after_;
    ProjectChange change_;
    bool done_ = false;
};

EditHistory::EditHistory(MainWindow *window)
    : QObject(window), window_(window), stack_(new QUndoStack(this))
{
    connect(stack_, &QUndoStack::cleanChanged, this, &EditHistory::modifiedStateChanged);
    connect(stack_, &QUndoStack::indexChanged, this, &EditHistory::modifiedStateChanged);
}

bool EditHistory::showsModified() const
{
    return !stack_->isClean() || (pending_ && !restoring_);
}

QString EditHistory::stepText(ProjectChange change)
{
    switch (change) {
    case ProjectChange::None: return {};
    case ProjectChange::Cells: return u"修改单元格"_s;
    case ProjectChange::RowsAdded: return u"添加行"_s;
    case ProjectChange::RowsDeleted: return u"删除行"_s;
    case ProjectChange::ZoneAdded: return u"添加汇水分区"_s;
    case ProjectChange::ZoneDeleted: return u"删除汇水分区"_s;
    case ProjectChange::ZoneRenamed: return u"修改汇水分区名称"_s;
    case ProjectChange::Region: return u"选择地区"_s;
    case ProjectChange::TargetRate: return u"选择控制率"_s;
    case ProjectChange::SafetyFactor: return u"修改安全系数"_s;
    case ProjectChange::RunoffConfig: return u"切换径流系数配置"_s;
    case ProjectChange::ContinuousCheck: return u"修改连续降雨校核设置"_s;
    case ProjectChange::ProjectName: return u"修改工程名称"_s;
    case ProjectChange::Several: return u"编辑"_s;
    }
    return {};
}

void EditHistory::reset()
{
    stack_->clear();
    pending_ = false;
    typingGrid_ = nullptr;
    current_ = window_->snapshot();
    emit modifiedStateChanged();
}

void EditHistory::markSaved()
{
    settle();
    stack_->setClean();
    emit modifiedStateChanged();
}

void EditHistory::markUnsaved()
{
    settle();
    stack_->resetClean();
}

bool EditHistory::isModified()
{
    if (!stack_->isClean())
        return true;
    if (!pending_ || restoring_)
        return false;
    // An edit still under way (a cell being typed in) counts once it changed something.
    return classifyChange(current_, window_->snapshot()) != ProjectChange::None;
}

void EditHistory::notePending()
{
    if (restoring_)
        return;
    if (!pending_) {
        pending_ = true;
        emit modifiedStateChanged();
    }
    if (recordQueued_)
        return;
    recordQueued_ = true;
    QTimer::singleShot(0, this, [this] {
        recordQueued_ = false;
        recordIfDone();
    });
}

void EditHistory::noteCellTyping(QTableWidget *grid, const QModelIndex &index)
{
    if (restoring_)
        return;
    if (typingGrid_ && (typingGrid_ != grid || typingCell_ != index))
        finishCellEdit();   // another cell took the keyboard: the first edit is done
    typingGrid_ = grid;
    typingCell_ = index;
    notePending();
}

void EditHistory::finishCellEdit()
{
    typingGrid_ = nullptr;
    typingCell_ = QPersistentModelIndex();
    recordIfDone();
}

void EditHistory::settle()
{
    typingGrid_ = nullptr;
    typingCell_ = QPersistentModelIndex();
    recordIfDone();
}

void EditHistory::recordStep(const QString &text)
{
    typingGrid_ = nullptr;
    record(text);
}

bool EditHistory::cellEditOpen() const
{
    return typingGrid_ && typingCell_.isValid() && typingGrid_->indexWidget(typingCell_) != nullptr;
}

void EditHistory::recordIfDone()
{
    if (!pending_ || restoring_ || cellEditOpen())
        return;
    record(QString());
}

void EditHistory::record(const QString &text)
{
    pending_ = false;
    if (restoring_)
        return;
    ProjectSnapshot after = window_->snapshot();
    const ProjectChange change = classifyChange(current_, after);
    if (change == ProjectChange::None) {
        current_ = std::move(after);   // results and storage volumes follow the input
        emit modifiedStateChanged();
        return;
    }
    const QString caption = text.isEmpty() ? stepText(change) : text;
    // A named step (a paste) never merges with the one before.
    const ProjectChange kind = text.isEmpty() ? change : ProjectChange::Several;
    ProjectSnapshot before = std::exchange(current_, after);
    stack_->push(new SnapshotCommand(this, std::move(before), std::move(after), kind, caption));
}

void EditHistory::undo()
{
    settle();
    stack_->undo();
}

void EditHistory::redo()
{
    settle();
    stack_->redo();
}

void EditHistory::show(const ProjectSnapshot &snapshot)
{
    restoring_ = true;
    typingGrid_ = nullptr;
    window_->showSnapshot(snapshot);
    restoring_ = false;
    pending_ = false;
    // The results of the snapshot: the input as it was, the outputs recomputed.
    window_->recalculate();
    pending_ = false;
    current_ = window_->snapshot();
    emit modifiedStateChanged();
}

} // namespace drellow::ui
