/*
 * Shows a fixed set of names as check boxes and turns a "|"-separated cell text into check marks
 * and back. showBelow loads the marks from the cell and opens the pop-up; checkedText reads them
 * out again. Closing by key or by a click elsewhere goes through hideEvent, the one place that
 * emits closed.
 */
#include "ui/AttributeListPopup.h"

#include <QKeyEvent>
#include <QListWidget>
#include <QVBoxLayout>

#include "core/pipelist.h"
#include "core/textfile.h"

using namespace Qt::StringLiterals;

namespace drellow::ui {

AttributeListPopup::AttributeListPopup(const QStringList &names, QWidget *parent)
    : QFrame(parent, Qt::Popup | Qt::FramelessWindowHint)
{
    setObjectName(u"AttributeListPopup"_s);
    list_ = new QListWidget(this);
    list_->setObjectName(u"CheckListBox_Runoff_Option"_s);
    for (const QString &name : names) {
        auto *item = new QListWidgetItem(name, list_);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        item->setCheckState(Qt::Unchecked);
        item->setSizeHint(QSize(0, ItemHeight));
    }
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(list_);
    resize(120, PopupHeight);
}

void AttributeListPopup::showBelow(const QRect &globalCell, const QString &cellText)
{
    QStringList named;
    for (const QString &item : splitStrict(cellText))
        named.append(trimText(item));
    // Each item is set one way or the other, so no mark survives from the cell edited before. The
    // comparison is exact, case included.
    for (int i = 0; i < list_->count(); ++i)
        list_->item(i)->setCheckState(named.contains(list_->item(i)->text()) ? Qt::Checked : Qt::Unchecked);
    // QRect::bottom() is top + height - 1. A cell with top 100 and height 20 has bottom 119, so
    // the pop-up starts at 121 and row 120 stays free.
    setGeometry(globalCell.left(), globalCell.bottom() + 2, globalCell.width(), PopupHeight);
    show();
    raise();
    activateWindow();
    list_->setFocus();
}

QString AttributeListPopup::checkedText() const
{
    QStringList checked;
    for (int i = 0; i < list_->count(); ++i)
        if (list_->item(i)->checkState() == Qt::Checked)
            checked.append(list_->item(i)->text());
    return checked.join(u'|');
}

void AttributeListPopup::setChecked(const QString &name, bool checked)
{
    for (int i = 0; i < list_->count(); ++i)
        if (list_->item(i)->text() == name)
            list_->item(i)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

void AttributeListPopup::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // No signal is needed here: hiding triggers hideEvent, which emits closed.
        hide();
        break;
    default:
        QFrame::keyPressEvent(event);
    }
}

void AttributeListPopup::hideEvent(QHideEvent *event)
{
    QFrame::hideEvent(event);
    emit closed(checkedText());
}

} // namespace drellow::ui
