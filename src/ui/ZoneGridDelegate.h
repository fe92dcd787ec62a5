#pragma once
// Cell editing and drawing of the zone grids (editing as every grid has it, CellEditing.h): the in-place editor writes through on every
// keystroke (so a key release sees the typed text in the cell), only the editable columns get
// an editor, and the delete column shows the delete picture in every data row.
#include <QSet>

#include "ui/CellEditing.h"

namespace drellow::ui {

class ZoneGridDelegate : public CellEditDelegate {
    Q_OBJECT
public:
    ZoneGridDelegate(QSet<int> editableColumns, int deleteColumn, QObject *keyWatcher,
                     QObject *parent = nullptr);

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;

    bool isEditable(int column) const { return editable_.contains(column); }

    // Set on the cell an interrupted calculation marks: it stays red even while selected.
    static constexpr int InvalidMarkRole = Qt::UserRole + 1;

    // The 16 x 16 delete picture (Image_DelLID).
    static const QPixmap &deletePicture();

private:
    QSet<int> editable_;
    int deleteColumn_;
    QObject *keyWatcher_;
};

} // namespace drellow::ui
