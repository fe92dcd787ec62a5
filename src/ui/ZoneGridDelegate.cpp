/*
 * Supplies the cell editors of the zone grids and paints their cells. An editor commits on each
 * edit and passes its events through the key watcher, so the watcher finds the typed text already
 * in the cell. Painting draws the ordinary cell first and the delete picture over it.
 */
#include "ui/ZoneGridDelegate.h"

#include <QLineEdit>
#include <QPainter>
#include <QPixmap>

namespace drellow::ui {

ZoneGridDelegate::ZoneGridDelegate(QSet<int> editableColumns, int deleteColumn,
                                   QObject *keyWatcher, QObject *parent)
    : CellEditDelegate(parent), editable_(std::move(editableColumns)),
      deleteColumn_(deleteColumn), keyWatcher_(keyWatcher)
{
}

QWidget *ZoneGridDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                        const QModelIndex &index) const
{
    if (!editable_.contains(index.column()))
        return nullptr;
    // The cast is unchecked: the base class must return a QLineEdit here.
    auto *editor = static_cast<QLineEdit *>(CellEditDelegate::createEditor(parent, option, index));
    // The cell follows the editor while typing, as the grid's own text would.
    connect(editor, &QLineEdit::textEdited, this, [this, editor] {
        // The signal is not const while createEditor is, hence the const_cast.
        emit const_cast<ZoneGridDelegate *>(this)->commitData(editor);
    });
    if (keyWatcher_)
        editor->installEventFilter(keyWatcher_);
    return editor;
}

void ZoneGridDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                             const QModelIndex &index) const
{
    if (index.data(InvalidMarkRole).toBool()) {
        QStyleOptionViewItem marked(option);
        // Without the selected state the highlight does not cover the cell's red background.
        marked.state &= ~QStyle::State_Selected;
        QStyledItemDelegate::paint(painter, marked, index);
    } else {
        QStyledItemDelegate::paint(painter, option, index);
    }
    if (index.column() != deleteColumn_)
        return;
    const QPixmap &picture = deletePicture();
    const QRect cell = option.rect;
    // Centred, then two pixels to the left: in a cell 26 wide, (26 - 16) / 2 - 2 puts the picture
    // 3 pixels in.
    const int left = cell.left() + (cell.width() - picture.width()) / 2 - 2;
    const int top = cell.top() + (cell.height() - picture.height()) / 2;
    painter->drawPixmap(left, top, picture);
}

const QPixmap &ZoneGridDelegate::deletePicture()
{
    // Drawn once, at the first call, which needs a running QGuiApplication because it creates a
    // QPixmap.
    static const QPixmap picture = [] {
        QPixmap p(16, 16);
        p.fill(Qt::transparent);
        QPainter painter(&p);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(210, 48, 40));
        painter.drawEllipse(QRectF(1, 1, 14, 14));
        painter.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(QPointF(5, 5), QPointF(11, 11));
        painter.drawLine(QPointF(11, 5), QPointF(5, 11));
        return p;
    }();
    return picture;
}

} // namespace drellow::ui
