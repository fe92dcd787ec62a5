// The Windows side of temporary_files.h. The temporary folder is the user's own there
// (%LOCALAPPDATA%\Temp, which only the user and the administrators may enter), so the user's
// folder is "<temp>/drellow"; process folders, noted copies and the start-up sweep follow the
// POSIX side with Qt's file calls. A link or junction is removed as itself, never followed.
#include "core/temporary_files.h"

#ifdef Q_OS_WIN

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <windows.h>

using namespace Qt::StringLiterals;

namespace drellow {

namespace {

constexpr const char *PendingCopiesList = "pending-copies";
// A list longer than 4 MiB is ignored whole: its copies stay, though the sweep still removes the
// process folder.
constexpr qint64 MaxPendingListBytes = 4 * 1024 * 1024;
// Bounds the recursion of removeEntries. The top folder counts as 0, so level 64 is still emptied
// and level 65 is refused, which keeps the folders above it too.
constexpr int MaxFolderDepth = 64;

QString userTemporaryFolder()
{
    const QString folder = QDir(QDir::tempPath()).filePath(u"drellow"_s);
    return QDir().mkpath(folder) && !QFileInfo(folder).isSymLink() ? folder : QString();
}

// This process's folder; removed when the program ends normally.
struct ProcessFolder {
    QString path;
    ~ProcessFolder()
    {
        if (!path.isEmpty())
            removeOwnTree(path);
    }
};

ProcessFolder &processFolder()
{
    static ProcessFolder folder;
    return folder;
}

bool isLink(const QFileInfo &info)
{
    return info.isSymLink() || info.isJunction();
}

bool removeEntries(const QString &path, int depth)
{
    if (depth > MaxFolderDepth)
        return false;
    // Each removal below stands before "&& emptied", so one failure does not stop the attempts on
    // the other entries.
    bool emptied = true;
    // Hidden and system entries must be listed too, or one left unseen would make the rmdir of its
    // folder fail.
    const QFileInfoList entries =
        QDir(path).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo &entry : entries) {
        // Links are sorted out before the recursion because isDir looks through a link at its
        // target; descending there would empty a folder outside the tree.
        if (isLink(entry) && entry.isDir())
            emptied = QDir().rmdir(entry.absoluteFilePath()) && emptied;   // the junction alone
        else if (isLink(entry) || !entry.isDir())
            emptied = QFile::remove(entry.absoluteFilePath()) && emptied;
        else
            emptied = removeEntries(entry.absoluteFilePath(), depth + 1)
                      && QDir().rmdir(entry.absoluteFilePath()) && emptied;
    }
    return emptied;
}

// Removes the unfinished copies beside their targets that the dead process pid noted.
void removeNotedCopies(const QString &processFolder, qint64 pid)
{
    QFile list(QDir(processFolder).filePath(QString::fromLatin1(PendingCopiesList)));
    if (isLink(QFileInfo(list)) || list.size() > MaxPendingListBytes || !list.open(QIODevice::ReadOnly))
        return;
    // With pid 1234, ".a.docx.drellow-1234-k3x9q2m7" matches and the same name with another id
    // does not: a noted path is removed only if its name has the form newCopyNameBeside gives.
    const QRegularExpression pattern(u"^\\..*\\.drellow-%1-[a-z0-9]{8}$"_s.arg(pid),
                                     QRegularExpression::DotMatchesEverythingOption);
    for (const QByteArray &line : list.readAll().split('\n')) {
        const QFileInfo copy(QString::fromUtf8(line));
        // The final newline leaves an empty last piece, and a copy that has replaced its target is
        // gone under this name; both are passed over.
        if (!line.isEmpty() && pattern.match(copy.fileName()).hasMatch() && copy.isFile() && !isLink(copy))
            QFile::remove(copy.absoluteFilePath());
    }
}

} // namespace

QString privateTemporaryFolder(QString *error)
{
    ProcessFolder &folder = processFolder();
    // The remembered folder may have been deleted meanwhile; then a new one is made.
    if (!folder.path.isEmpty() && QFileInfo(folder.path).isDir())
        return folder.path;
    const QString user = userTemporaryFolder();
    for (int attempt = 0; !user.isEmpty() && attempt < 100; ++attempt) {
        const QString name = u"%1-%2"_s.arg(QCoreApplication::applicationPid()).arg(randomText(6));
        if (QDir(user).mkdir(name)) {   // false when the name is taken: another one is tried
            folder.path = QDir(user).filePath(name);
            return folder.path;
        }
    }
    if (error)
        *error = u"无法建立临时文件夹（%1）。"_s.arg(QDir::toNativeSeparators(QDir::tempPath()));
    return QString();
}

QString temporaryNameTemplate(const QString &suffix)
{
    const QString folder = privateTemporaryFolder();
    return QDir(folder.isEmpty() ? u"Z:/nonexistent-private-folder"_s : folder).filePath(u"tmpXXXXXX"_s + suffix);
}

QString newCopyNameBeside(const QString &target)
{
    const QFileInfo info(target);
    // The cut to 100 keeps the name at 129 characters at most with a ten-digit id (1 + 100 + 9 +
    // 10 + 1 + 8), and leaves whole the ending that removeNotedCopies matches.
    const QString name = u"."_s + info.fileName().left(100)
                         + u".drellow-%1-"_s.arg(QCoreApplication::applicationPid()) + randomText(8);
    const QString copy = info.dir().filePath(name);
    // The name is returned even when it cannot be noted. The list is closed, and so flushed, at
    // the end of this block, before the caller can create the copy.
    if (const QString folder = privateTemporaryFolder(); !folder.isEmpty()) {
        QFile list(QDir(folder).filePath(QString::fromLatin1(PendingCopiesList)));
        if (list.open(QIODevice::WriteOnly | QIODevice::Append))
            list.write(QFileInfo(copy).absoluteFilePath().toUtf8() + '\n');
    }
    return copy;
}

bool processIsRunning(qint64 pid)
{
    if (pid <= 0)
        return false;
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, DWORD(pid));
    if (!process)   // refused: it exists, under another user; else there is no such process
        return GetLastError() == ERROR_ACCESS_DENIED;
    DWORD exitCode = 0;
    // Opening alone proves nothing: a process object outlives its process while a handle to it is
    // held, so the exit code decides.
    const bool running = GetExitCodeProcess(process, &exitCode) && exitCode == STILL_ACTIVE;
    CloseHandle(process);
    return running;
}

bool removeOwnTree(const QString &path)
{
    const QFileInfo info(path);
    // exists follows a link and is false when its target is gone; that link still has to be
    // removed.
    if (!info.exists() && !isLink(info))
        return true;
    if (isLink(info))
        return info.isDir() ? QDir().rmdir(path) : QFile::remove(path);
    if (!info.isDir())
        return QFile::remove(path);
    return removeEntries(path, 0) && QDir().rmdir(path);
}

int removeStaleTemporaryFiles(const QString &userFolder)
{
    const QString folder = userFolder.isEmpty() ? userTemporaryFolder() : userFolder;
    if (folder.isEmpty())
        return 0;
    static const QRegularExpression name(u"^(\\d{1,10})-[A-Za-z0-9]{6}$"_s);
    int removed = 0;
    const QFileInfoList entries = QDir(folder).entryInfoList(QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo &entry : entries) {
        const QRegularExpressionMatch match = name.match(entry.fileName());
        // "1234-a1B2c3" gives 1234; a name of another form gives 0 and is skipped below.
        const qint64 pid = match.hasMatch() ? match.captured(1).toLongLong() : 0;
        if (pid == 0 || pid == QCoreApplication::applicationPid() || processIsRunning(pid) || isLink(entry))
            continue;
        // The list of copies lies in the folder removed next, so it has to be used first.
        removeNotedCopies(entry.absoluteFilePath(), pid);
        if (removeOwnTree(entry.absoluteFilePath()))
            ++removed;
    }
    return removed;
}

} // namespace drellow

#endif // Q_OS_WIN
