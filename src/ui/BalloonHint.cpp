/*
 * Draws a speech bubble with a warning icon whose arrow points at the middle of a given screen
 * rectangle. showHint sets the text, sizes and places the window and starts a single-shot timer
 * that hides it; hideHint ends it early.
 */
#include "ui/BalloonHint.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>

using namespace Qt::StringLiterals;

namespace drellow::ui {

namespace {
// Used by both the layout's top margin and paintEvent, which keeps the contents below the arrow.
constexpr int ArrowHeight = 8;
}

BalloonHint::BalloonHint(QWidget *owner)
    : QWidget(owner, Qt::ToolTip | Qt::FramelessWindowHint)
{
    setObjectName(u"BalloonHint1"_s);
    setAttribute(Qt::WA_TranslucentBackground);
    // Keeps the keyboard focus where the user is typing.
    setAttribute(Qt::WA_ShowWithoutActivating);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(10, 8 + ArrowHeight, 10, 8);
    icon_ = new QLabel(this);
    icon_->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(24, 24));
    text_ = new QLabel(this);
    text_->setObjectName(u"BalloonText"_s);
    layout->addWidget(icon_);
    layout->addWidget(text_, 1);
    hideTimer_.setSingleShot(true);
    connect(&hideTimer_, &QTimer::timeout, this, &QWidget::hide);
}

void BalloonHint::showHint(const QRect &globalRect, const QString &text, int hideAfterMs)
{
    text_->setText(text);
    adjustSize();
    // The arrow's tip is painted at x = 16, hence the shift. A rectangle with left 100 and width
    // 80 puts the window at 124 and the tip at 140, its centre.
    move(globalRect.left() + globalRect.width() / 2 - 16, globalRect.bottom());
    show();
    raise();
    // Starting a running timer restarts it, so a second hint gets its full time.
    hideTimer_.start(hideAfterMs);
}

void BalloonHint::hideHint()
{
    hideTimer_.stop();
    hide();
}

QString BalloonHint::text() const
{
    return text_->text();
}

void BalloonHint::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF body = QRectF(rect()).adjusted(0.5, ArrowHeight + 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(body, 6, 6);
    QPainterPath arrow;
    // The arrow's base lies 1 pixel inside the body so that united() merges both into one outline
    // with no line between them.
    arrow.moveTo(10, body.top() + 1);
    arrow.lineTo(16, 0.5);
    arrow.lineTo(24, body.top() + 1);
    arrow.closeSubpath();
    path = path.united(arrow);
    painter.setPen(QColor(118, 118, 118));
    painter.setBrush(QColor(255, 255, 225));
    painter.drawPath(path);
}

} // namespace drellow::ui
