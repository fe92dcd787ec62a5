#include "ui/ProgressDialog.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>

using namespace Qt::StringLiterals;

namespace drellow::ui {

ProgressDialog::ProgressDialog(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                          | Qt::WindowStaysOnTopHint)
{
    setObjectName(u"FormProgress"_s);
    setWindowTitle(u"进度"_s);
    // While a report runs, the window it reports on takes no input: no edit, no second
    // command, no new project. Only this window's "终止" answers.
    setWindowModality(Qt::WindowModal);
    setFixedSize(344, 40);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 6, 8, 6);
    Label1 = new QLabel(u"进度："_s, this);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(u"ProgressBar1"_s);
    ProgressBar1->setTextVisible(false);
    Button_Stop = new QPushButton(u"终止"_s, this);
    Button_Stop->setObjectName(u"Button_Stop"_s);
    Button_Stop->setAutoDefault(false);
    layout->addWidget(Label1);
    layout->addWidget(ProgressBar1, 1);
    layout->addWidget(Button_Stop);

    connect(Button_Stop, &QPushButton::clicked, this, &ProgressDialog::stop);
}

void ProgressDialog::stop()
{
    emit userStopped();
    hide();
}

void ProgressDialog::closeEvent(QCloseEvent *event)
{
    if (isVisible()) {
        event->ignore();
        stop();
        return;
    }
    event->accept();
}

void ProgressDialog::reject()
{
    if (isVisible())
        stop();
}

ProgressController::ProgressController(QWidget *mainWindow)
    : mainWindow_(mainWindow), dialog_(new ProgressDialog(mainWindow))
{
    hideTimer_.setSingleShot(true);
    hideTimer_.setInterval(FullBarMilliseconds);
    connect(&hideTimer_, &QTimer::timeout, dialog_, &QWidget::hide);
    connect(dialog_, &ProgressDialog::userStopped, this, [this] {
        hideTimer_.stop();
        cancelled_ = true;
    });
}

ProgressController::~ProgressController()
{
    // Without a parent window the controller owns the dialog outright.
    if (!mainWindow_)
        delete dialog_;
}

void ProgressController::start(int max)
{
    hideTimer_.stop();
    dialog_->bar()->setRange(0, max);
    dialog_->bar()->setValue(0);
    cancelled_ = false;
    centreOnMainWindow();
    dialog_->show();
}

void ProgressController::step()
{
    QProgressBar *bar = dialog_->bar();
    if (bar->value() < bar->maximum())
        bar->setValue(bar->value() + 1);
    bar->repaint();
    // Twice, so that the bar and "终止" answer while a long run goes on. The window is
    // modal, so what gets through are clicks on it, repaints and timers, never an edit.
    QApplication::processEvents();
    QApplication::processEvents();
}

void ProgressController::finish()
{
    dialog_->bar()->setValue(dialog_->bar()->maximum());
    dialog_->bar()->repaint();
    hideTimer_.start();
}

void ProgressController::close()
{
    hideTimer_.stop();
    dialog_->hide();
}

void ProgressController::centreOnMainWindow()
{
    QRect area;
    if (mainWindow_)
        area = mainWindow_->frameGeometry();
    else if (QScreen *screen = QGuiApplication::primaryScreen())
        area = screen->availableGeometry();
    if (area.isValid())
        dialog_->move(area.center() - QPoint(dialog_->width() / 2, dialog_->height() / 2));
}

} // namespace drellow::ui
