/*
 * Shows a short message in a balloon whose arrow points at a rectangle on the screen. showHint
 * fills, sizes and places the window and starts a single-shot timer that hides it, while hideHint
 * ends both early. Painting and the window mask take their outline from the same function, so the
 * border and the cut-out shape stay together.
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
constexpr int ArrowHeight = 8;

// The rounded body with the arrow on its top edge pointing at the cell.
QPainterPath balloonShape(const QRectF &bounds)
{
    const QRectF body = bounds.adjusted(0, ArrowHeight, 0, 0);
    QPainterPath path;
    path.addRoundedRect(body, 6, 6);
    QPainterPath arrow;
    // The arrow's base lies 1 pixel inside the body so that the two shapes overlap and unite
    // without a seam.
    arrow.moveTo(10, body.top() + 1);
    arrow.lineTo(16, bounds.top());
    arrow.lineTo(24, body.top() + 1);
    arrow.closeSubpath();
    return path.united(arrow);
}
} // namespace

BalloonHint::BalloonHint(QWidget *owner)
    : QWidget(owner, Qt::ToolTip | Qt::FramelessWindowHint)
{
    setObjectName(u"BalloonHint1"_s);
    // The shape is cut out by a mask, not by a translucent background: without a compositing
    // window manager a translucent window's clear corners show black.
    setAttribute(Qt::WA_ShowWithoutActivating);
    auto *layout = new QHBoxLayout(this);
    // The top margin includes the arrow's height, which keeps the picture and text inside the
    // body.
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
    // 16 is the x of the arrow's tip in balloonShape. For a rectangle at 100 with width 80 the
    // window starts at 124 and the tip lands on the middle, 140.
    move(globalRect.left() + globalRect.width() / 2 - 16, globalRect.bottom());
    show();
    raise();
    // Starting a running timer restarts it, so a new message gets its full time.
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
    painter.setPen(QColor(118, 118, 118));
    painter.setBrush(QColor(255, 255, 225));
    // The half-pixel inset keeps the 1-pixel outline within the widget.
    painter.drawPath(balloonShape(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5)));
}

void BalloonHint::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The mask does not follow the size by itself and has to be rebuilt here.
    setMask(QRegion(balloonShape(QRectF(rect())).toFillPolygon().toPolygon()));
}

} // namespace drellow::ui
