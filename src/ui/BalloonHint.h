#pragma once
// A message anchored at a screen rectangle (an invalid cell), hidden after a while.
#include <QTimer>
#include <QWidget>

class QLabel;

namespace drellow::ui {

class BalloonHint : public QWidget {
    Q_OBJECT
public:
    explicit BalloonHint(QWidget *owner);

    // Shows text with the warning picture just below the rectangle (global coordinates).
    void showHint(const QRect &globalRect, const QString &text, int hideAfterMs = 5000);
    void hideHint();
    QString text() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QLabel *icon_ = nullptr;
    QLabel *text_ = nullptr;
    QTimer hideTimer_;
};

} // namespace drellow::ui
