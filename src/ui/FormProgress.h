#pragma once
// The progress window of the report commands and the controller that drives it.
#include <QDialog>
#include <QTimer>

class QLabel;
class QProgressBar;
class QPushButton;

namespace drellow::ui {

// "进度": a label, a smooth bar and "终止". Stopping (the button, or the title bar's close
// button while the window shows) only hides the window and tells the controller.
class TFormProgress : public QDialog {
    Q_OBJECT
public:
    explicit TFormProgress(QWidget *parent = nullptr);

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
class TMyProgress : public QObject {
    Q_OBJECT
public:
    explicit TMyProgress(QWidget *mainWindow = nullptr);
    ~TMyProgress() override;

    bool BoolUserCancle = false;

    void InitProcess(int max);
    void Stepit();
    // Fills the bar and leaves it on screen for about a second before the window hides.
    // The pause runs on a timer so the caller goes on at once.
    void MaxAndClose();
    void CloseProgress();

    TFormProgress *window() const { return form_; }
    static constexpr int FullBarMilliseconds = 1000;

private:
    void centreOnMainWindow();

    QWidget *mainWindow_ = nullptr;
    TFormProgress *form_ = nullptr;
    QTimer hideTimer_;
};

} // namespace drellow::ui
