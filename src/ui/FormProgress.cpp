/*
 * Shows a progress window during a long run and lets the user ask for its end. The button, the
 * title bar and Escape all arrive in stop(), whose signal makes the controller set BoolUserCancle;
 * nothing here interrupts the run, so its loop has to read that flag. A run calls InitProcess(),
 * then Stepit() for each unit, where pending clicks get handled, and ends with MaxAndClose() or
 * CloseProgress().
 */
#include "ui/FormProgress.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>

using namespace Qt::StringLiterals;

namespace drellow::ui {

TFormProgress::TFormProgress(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                          | Qt::WindowStaysOnTopHint)
{
    setObjectName(u"FormProgress"_s);
    setWindowTitle(u"进度"_s);
    setModal(false);
    setFixedSize(344, 40);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 6, 8, 6);
    Label1 = new QLabel(u"进度："_s, this);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(u"ProgressBar1"_s);
    ProgressBar1->setTextVisible(false);
    Button_Stop = new QPushButton(u"终止"_s, this);
    Button_Stop->setObjectName(u"Button_Stop"_s);
    // Otherwise Enter in the dialog could press the button and stop the run.
    Button_Stop->setAutoDefault(false);
    layout->addWidget(Label1);
    layout->addWidget(ProgressBar1, 1);
    layout->addWidget(Button_Stop);

    connect(Button_Stop, &QPushButton::clicked, this, &TFormProgress::stop);
}

void TFormProgress::stop()
{
    emit userStopped();
    hide();
}

void TFormProgress::closeEvent(QCloseEvent *event)
{
    // A visible window turns the close into a stop; once hidden, a close event goes through.
    if (isVisible()) {
        event->ignore();
        stop();
        return;
    }
    event->accept();
}

void TFormProgress::reject()
{
    // QDialog::reject() is not called, so no rejected or finished signal comes out.
    if (isVisible())
        stop();
}

TMyProgress::TMyProgress(QWidget *mainWindow)
    : mainWindow_(mainWindow), form_(new TFormProgress(mainWindow))
{
    hideTimer_.setSingleShot(true);
    hideTimer_.setInterval(FullBarMilliseconds);
    connect(&hideTimer_, &QTimer::timeout, form_, &QWidget::hide);
    connect(form_, &TFormProgress::userStopped, this, [this] {
        hideTimer_.stop();
        BoolUserCancle = true;
    });
}

TMyProgress::~TMyProgress()
{
    // Without a parent window the controller owns the dialog outright.
    if (!mainWindow_)
        delete form_;
}

void TMyProgress::InitProcess(int max)
{
    // A pause still running from the previous MaxAndClose() would otherwise hide the window in the
    // middle of this run.
    hideTimer_.stop();
    form_->bar()->setRange(0, max);
    form_->bar()->setValue(0);
    BoolUserCancle = false;
    centreOnMainWindow();
    form_->show();
}

void TMyProgress::Stepit()
{
    QProgressBar *bar = form_->bar();
    // Steps beyond the maximum leave the bar full.
    if (bar->value() < bar->maximum())
        bar->setValue(bar->value() + 1);
    bar->repaint();
    // Twice, so that the bar and "终止" answer while a long run goes on.
    QApplication::processEvents();
    QApplication::processEvents();
}

void TMyProgress::MaxAndClose()
{
    form_->bar()->setValue(form_->bar()->maximum());
    form_->bar()->repaint();
    hideTimer_.start();
}

void TMyProgress::CloseProgress()
{
    hideTimer_.stop();
    form_->hide();
}

void TMyProgress::centreOnMainWindow()
{
    QRect area;
    if (mainWindow_)
        area = mainWindow_->frameGeometry();
    else if (QScreen *screen = QGuiApplication::primaryScreen())
        area = screen->availableGeometry();
    // The fixed 344 by 40 window is placed 172 left of and 20 above the centre.
    if (area.isValid())
        form_->move(area.center() - QPoint(form_->width() / 2, form_->height() / 2));
}

} // namespace drellow::ui
