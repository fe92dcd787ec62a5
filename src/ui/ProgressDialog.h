#pragma once
// The progress window of the report commands and the controller that drives it.
#include <QDialog>
#include <QTimer>

class QLabel;
class QProgressBar;
class QPushButton;

namespace drellow::ui {

// "进度": a label, a smooth bar and "终止", modal to the main window while it shows. Stopping
// (the button, or the title bar's close button while the window shows) only hides the window
// and tells the controller.
class ProgressDialog : public QDialog {
    Q_OBJECT
public:
    explicit ProgressDialog(QWidget *parent = nullptr);

    QProgressBar *bar() const { return ProgressBar1; }
    QPushButton *stopButton() const { return Button_Stop; }

signals:
    void userStopped();

protected:
    void closeEvent(QCloseEvent *event) override;
    void reject() override;   // Escape counts as the title bar's close button

private:
    void stop();

    QLabel *Label1 = nullptr;
    QProgressBar *ProgressBar1 = nullptr;
    QPushButton *Button_Stop = nullptr;
};

// One controller for the program's lifetime; it owns the progress window.
class ProgressController : public QObject {
    Q_OBJECT
public:
    explicit ProgressController(QWidget *mainWindow = nullptr);
    ~ProgressController() override;

    // The user stopped the run since it started.
    bool cancelled() const { return cancelled_; }

    void start(int max);
    void step();
    // Fills the bar and leaves it on screen for about a second before the window hides.
    // The pause runs on a timer so the caller goes on at once.
    void finish();
    void close();

    ProgressDialog *dialog() const { return dialog_; }
    static constexpr int FullBarMilliseconds = 1000;

private:
    void centreOnMainWindow();

    QWidget *mainWindow_ = nullptr;
    ProgressDialog *dialog_ = nullptr;
    QTimer hideTimer_;
    bool cancelled_ = false;
};

} // namespace drellow::ui
