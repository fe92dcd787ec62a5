#pragma once
// A file converted with LibreOffice (a .doc/.wps template to .docx, a report to .pdf) while the
// window that waits for it goes on. The office program runs in a process group of its own, so that
// stopping the conversion (the progress window's 终止, or the time-out) ends every process it
// started, not only the first.
#include <QDeadlineTimer>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QTimer>

namespace drellow {

class OfficeConversion : public QObject {
    Q_OBJECT
public:
    static constexpr int DefaultTimeoutMs = 180000;

    explicit OfficeConversion(QObject *parent = nullptr);
    ~OfficeConversion() override;   // a conversion still running is ended

    // Starts converting input into outFolder as format ("docx", "pdf"); false (with a reason)
    // when LibreOffice is not installed or a conversion is already running.
    bool start(const QString &input, const QString &format, const QString &outFolder, QString *error,
               int timeoutMs = DefaultTimeoutMs);
    bool isRunning() const;
    // Ends the whole process group; finished() follows with an empty path and no reason.
    void cancel();

    // Blocks until finished (command-line use); the same result finished() carries.
    bool waitForFinished(QString *outputPath, QString *error);

    // The process id of the office program while it runs (its process group has the same id).
    qint64 processId() const { return process_.processId(); }

signals:
    // outputPath is the converted file; empty when the conversion failed (error says why:
    // the office program's own message, or the time-out) or was cancelled (error empty).
    void finished(const QString &outputPath, const QString &error);

private:
    void onProcessFinished(int exitCode, QProcess::ExitStatus status);
    void onTimeout();
    void endProcessGroup();

    QProcess process_;
    QTimer timeout_;            // with an event loop (the window)
    QDeadlineTimer deadline_;   // without one (waitForFinished)
    int timeoutMs_ = DefaultTimeoutMs;
    QString expectedOutput_;
    qint64 groupId_ = 0;
    void *job_ = nullptr;   // Windows: the job object the office program and its helpers run in
    bool cancelled_ = false;
    bool timedOut_ = false;
    bool done_ = true;
    QString resultPath_;
    QString resultError_;
};

} // namespace drellow
