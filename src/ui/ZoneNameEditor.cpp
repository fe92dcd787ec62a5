#include "ui/ZoneNameEditor.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>

#include "core/textfile.h"
#include "ui/ZonePanel.h"

using namespace Qt::StringLiterals;

namespace drellow::ui {

ZoneNameEditor::ZoneNameEditor(QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint)
{
    setObjectName(u"FormForgroundEdit"_s);
    setFixedSize(120, 21);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    Edit_CalcAreaName = new QLineEdit(this);
    Edit_CalcAreaName->setObjectName(u"Edit_CalcAreaName"_s);
    layout->addWidget(Edit_CalcAreaName);
    Edit_CalcAreaName->installEventFilter(this);
}

void ZoneNameEditor::editName(ZonePanel *zone, const QPoint &topLeft, const QString &name)
{
    zone_ = zone;
    Edit_CalcAreaName->setText(name);
    Edit_CalcAreaName->selectAll();
    move(topLeft);
    show();
    raise();
    activateWindow();
    Edit_CalcAreaName->setFocus();
}

void ZoneNameEditor::commit()
{
    if (committing_ || !isVisible())
        return;
    committing_ = true;
    const QString text = Edit_CalcAreaName->text();
    if (zone_ && !trimText(text).isEmpty())
        zone_->rename(text);
    hide();
    committing_ = false;
}

bool ZoneNameEditor::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Edit_CalcAreaName) {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                commit();
                return true;
            }
        } else if (event->type() == QEvent::FocusOut) {
            commit();
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace drellow::ui
