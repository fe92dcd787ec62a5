#include "report/office_conversion.h"

#include <algorithm>
#include <limits>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QUrl>
#include "report/report_commands.h"

#ifdef Q_OS_UNIX
#include <csignal>
#include <unistd.h>
#elif defined(Q_OS_WIN)
#include <windows.h>
#endif

using namespace Qt::StringLiterals;

namespace drellow {

OfficeConversion::OfficeConversion(QObject *parent) : QObject(parent)
{
    timeout_.setSingleShot(true);
    connect(&timeout_, &QTimer::timeout, this, &OfficeConversion::onTimeout);
    connect(&process_, &QProcess::finished, this, &OfficeConversion::onProcessFinished);
    // QProcess emits no finished() for a program that could not be launched, so that case is
    // passed on by hand. A crash also raises an error here but is followed by finished(), so it is
    // ignored.
    connect(&process_, &QProcess::errorOccurred, this, [this](QProcess::ProcessError e) {
        if (e == QProcess::FailedToStart)
            onProcessFinished(-1, QProcess::CrashExit);
    });
#ifdef Q_OS_UNIX
    // The office program starts helpers of its own: a group of their own lets one signal
    // reach them all.
    process_.setChildProcessModifier([] { ::setpgid(0, 0); });
#endif
}

OfficeConversion::~OfficeConversion()
{
    if (isRunning()) {
        disconnect(&process_, nullptr, this, nullptr);
        endProcessGroup();
        process_.waitForFinished(5000);
    }
#ifdef Q_OS_WIN
    if (job_)
        CloseHandle(job_);   // ends what the office program left running
#endif
}

bool OfficeConversion::start(const QString &input, const QString &format, const QString &outFolder, QString *error,
                             int timeoutMs)
{
    const QString office = officeProgram();
    if (office.isEmpty() || isRunning()) {
        if (error)
            *error = office.isEmpty() ? u"没有找到 LibreOffice（soffice）。"_s : u"已有一个转换正在进行。"_s;
        return false;
    }
    expectedOutput_ = QDir(outFolder).filePath(QFileInfo(input).completeBaseName() + u'.' + format);
    cancelled_ = timedOut_ = false;
    done_ = false;
    groupId_ = 0;
    resultPath_.clear();
    resultError_.clear();
    // LibreOffice names its output after the input; a private profile keeps it from
    // colliding with a running instance of the user's.
    const QString profile = QDir(outFolder).filePath(u"profile"_s);
    process_.start(office, {u"-env:UserInstallation="_s + QUrl::fromLocalFile(profile).toString(), u"--headless"_s,
                            u"--convert-to"_s, format, u"--outdir"_s, outFolder, QFileInfo(input).absoluteFilePath()});
    if (process_.waitForStarted()) {
        groupId_ = process_.processId();
#ifdef Q_OS_WIN
        // Windows has no process groups: a job object holds the helpers the office program starts
        // from now on, and ending the job ends them all (closing it does too).
        job_ = CreateJobObjectW(nullptr, nullptr);
        JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
        limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
        HANDLE process = OpenProcess(PROCESS_SET_QUOTA | PROCESS_TERMINATE, FALSE, DWORD(groupId_));
        if (!job_ || !process
            || !SetInformationJobObject(job_, JobObjectExtendedLimitInformation, &limits, sizeof limits)
            || !AssignProcessToJobObject(job_, process)) {
            if (job_)
                CloseHandle(job_);
            job_ = nullptr;   // the office program alone is killed then
        }
        if (process)
            CloseHandle(process);
#endif
    }
    timeoutMs_ = timeoutMs;
    deadline_.setRemainingTime(timeoutMs);
    if (QCoreApplication::instance())
        timeout_.start(timeoutMs);
    return true;
}

bool OfficeConversion::isRunning() const
{
    return process_.state() != QProcess::NotRunning;
}

void OfficeConversion::cancel()
{
    if (!isRunning())
        return;
    cancelled_ = true;
    endProcessGroup();
}

void OfficeConversion::onTimeout()
{
    if (!isRunning())
        return;
    timedOut_ = true;
    endProcessGroup();
}

void OfficeConversion::endProcessGroup()
{
#ifdef Q_OS_UNIX
    if (groupId_ > 0)
        ::kill(-pid_t(groupId_), SIGKILL);
#elif defined(Q_OS_WIN)
    if (job_) {
        TerminateJobObject(job_, 1);
        CloseHandle(job_);
        job_ = nullptr;
    }
#endif
    process_.kill();
}

void OfficeConversion::onProcessFinished(int exitCode, QProcess::ExitStatus status)
{
    if (done_)
        return;
    done_ = true;
    timeout_.stop();
    // Helpers the office program left behind go with it.
    endProcessGroup();
    // The flags come first because a killed program also looks like a crash.
    if (cancelled_) {
        // Stopped by the user: nothing to report.
    } else if (timedOut_) {
        // Rounds up to whole seconds: 1500 ms is reported as 2.
        resultError_ = u"转换在%1秒内没有完成，已终止。"_s.arg((timeoutMs_ + 999) / 1000);
    } else if (status != QProcess::NormalExit || exitCode != 0 || !QFileInfo::exists(expectedOutput_)) {
        resultError_ = QString::fromLocal8Bit(process_.readAllStandardError()).trimmed();
    } else {
        resultPath_ = expectedOutput_;
    }
    emit finished(resultPath_, resultError_);
}

bool OfficeConversion::waitForFinished(QString *outputPath, QString *error)
{
    if (!done_) {
        // QProcess emits finished() from inside its wait, which lands in onProcessFinished.
        const int left = int(std::min<qint64>(deadline_.remainingTime(), std::numeric_limits<int>::max()));
        if (!process_.waitForFinished(std::max(left, 1))) {
            onTimeout();
            process_.waitForFinished(5000);
        }
        if (!done_)
            onProcessFinished(-1, QProcess::CrashExit);   // it never ran
    }
    if (outputPath)
        *outputPath = resultPath_;
    if (error)
        *error = resultError_;
    return !resultPath_.isEmpty();
}

} // namespace drellow
