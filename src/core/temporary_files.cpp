#include "core/temporary_files.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <csignal>
#elif defined(Q_OS_WIN)
#include <windows.h>
#endif

using namespace Qt::StringLiterals;

namespace drellow {

QString temporaryNamePrefix()
{
    return u"tmpdrellow-%1-"_s.arg(QCoreApplication::applicationPid());
}

QString temporaryNameTemplate(const QString &suffix)
{
    return QDir(QDir::tempPath()).filePath(temporaryNamePrefix() + u"XXXXXX"_s + suffix);
}

bool processIsRunning(qint64 pid)
{
    if (pid <= 0)
        return false;
#ifdef Q_OS_UNIX
    // Signal 0 only asks whether the process exists; EPERM means it does, under another user.
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
#elif defined(Q_OS_WIN)
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, DWORD(pid));
    if (!process)   // refused: it exists, under another user; else there is no such process
        return GetLastError() == ERROR_ACCESS_DENIED;
    DWORD exitCode = 0;
    const bool running = GetExitCodeProcess(process, &exitCode) && exitCode == STILL_ACTIVE;
    CloseHandle(process);
    return running;
#else
    return true;   // without a way to ask, nothing is taken for stale
#endif
}

int removeStaleTemporaryFiles(const QString &folder)
{
    static const QRegularExpression name(u"^tmpdrellow-(\\d{1,10})-"_s);
    const QDir dir(folder.isEmpty() ? QDir::tempPath() : folder);
    int removed = 0;
    const QFileInfoList entries =
        dir.entryInfoList({u"tmpdrellow-*"_s}, QDir::Files | QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo &entry : entries) {
        const QRegularExpressionMatch match = name.match(entry.fileName());
        if (!match.hasMatch())
            continue;
        const qint64 pid = match.captured(1).toLongLong();
        if (pid == QCoreApplication::applicationPid() || processIsRunning(pid))
            continue;
        // A link is removed as a link; its target is not ours to touch.
        const bool ok = entry.isDir() && !entry.isSymLink() ? QDir(entry.filePath()).removeRecursively()
                                                            : QFile::remove(entry.filePath());
        if (ok)
            ++removed;
    }
    return removed;
}

} // namespace drellow
