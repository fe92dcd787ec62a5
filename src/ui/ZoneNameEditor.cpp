/*
 * Holds one line edit in a small tool window that is filled, placed and focused by editName. The
 * event filter on the line edit turns Enter or lost focus into commit, which passes the text to
 * the current zone panel and hides the window.
 */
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
    nameEdit_ = new QLineEdit(this);
    nameEdit_->setObjectName(u"Edit_CalcAreaName"_s);
    layout->addWidget(nameEdit_);
    nameEdit_->installEventFilter(this);
}

void ZoneNameEditor::editName(ZonePanel *zone, const QPoint &topLeft, const QString &name)
{
    zone_ = zone;
    nameEdit_->setText(name);
    nameEdit_->selectAll();
    move(topLeft);
    show();
    raise();
    activateWindow();
    nameEdit_->setFocus();
}

void ZoneNameEditor::commit()
{
    // Hiding takes the focus away, and that FocusOut can call commit again; the flag stops a
    // second rename.
    if (committing_ || !isVisible())
        return;
    committing_ = true;
    const QString text = nameEdit_->text();
    // The guarded pointer is null once the panel is destroyed. Trimming serves only the blank
    // test, so outer spaces reach rename.
    if (zone_ && !trimText(text).isEmpty())
        zone_->rename(text);
    hide();
    committing_ = false;
}

bool ZoneNameEditor::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == nameEdit_) {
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
