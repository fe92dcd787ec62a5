#include "core/temporary_files.h"

// The POSIX side; temporary_files_windows.cpp is the Windows one.
#ifdef Q_OS_UNIX

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStandardPaths>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace Qt::StringLiterals;

namespace drellow {

namespace {

constexpr const char *PendingCopiesList = "pending-copies";
// A list of one process's copies is a few names; anything larger is not read.
constexpr off_t MaxPendingListBytes = 4 * 1024 * 1024;
constexpr int MaxFolderDepth = 64;

// An open folder, closed when it goes.
class FolderHandle {
public:
    explicit FolderHandle(int fd = -1) : fd_(fd) {}
    ~FolderHandle()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    FolderHandle(const FolderHandle &) = delete;
    FolderHandle &operator=(const FolderHandle &) = delete;
    int fd() const { return fd_; }
    bool isOpen() const { return fd_ >= 0; }

private:
    int fd_;
};

// The folder at path when it is a real folder (not a link) that the user owns, made private
// (0700) if it was looser; created first when create is set.
bool isOwnPrivateFolder(const QString &path, bool create)
{
    const QByteArray name = QFile::encodeName(path);
    if (create)
        ::mkdir(name.constData(), 0700);   // an existing one is checked below
    const FolderHandle folder(::open(name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat st {};
    if (!folder.isOpen() || ::fstat(folder.fd(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())
        return false;
    return (st.st_mode & 077) == 0 || ::fchmod(folder.fd(), 0700) == 0;
}

// "<temp>/drellow-<uid>", or, when that name is taken by someone else (anyone may make it in a
// shared temporary folder), a folder under the user's cache folder.
QString userTemporaryFolder()
{
    const QString shared = QDir(QDir::tempPath()).filePath(u"drellow-%1"_s.arg(::geteuid()));
    if (isOwnPrivateFolder(shared, true))
        return shared;
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (cache.isEmpty())
        return QString();
    const QString own = QDir(cache).filePath(u"korvanta/Drellow/tmp"_s);
    QDir().mkpath(QFileInfo(own).path());
    return isOwnPrivateFolder(own, true) ? own : QString();
}

// This process's folder; removed when the program ends normally. A child made by fork gets
// a folder of its own.
struct ProcessFolder {
    qint64 pid = 0;
    QString path;
    ~ProcessFolder()
    {
        if (pid == qint64(::getpid()) && !path.isEmpty())
            removeOwnTree(path);
    }
};

ProcessFolder &processFolder()
{
    static ProcessFolder folder;
    return folder;
}

bool isOwnedPlainEntry(const struct stat &st)
{
    return st.st_uid == ::geteuid() && (S_ISREG(st.st_mode) || S_ISDIR(st.st_mode) || S_ISLNK(st.st_mode));
}

// Removes every entry of the open folder; what is not the user's plain file, folder or link
// stays. True when the folder is empty afterwards.
bool removeEntriesAt(int folderFd, int depth)
{
    if (depth > MaxFolderDepth)
        return false;
    const int listing = ::dup(folderFd);
    DIR *dir = listing >= 0 ? ::fdopendir(listing) : nullptr;
    if (!dir) {
        if (listing >= 0)
            ::close(listing);
        return false;
    }
    std::vector<QByteArray> names;
    while (const dirent *entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..")
            names.push_back(name);
    }
    ::closedir(dir);
    bool emptied = true;
    for (const QByteArray &name : names) {
        struct stat st {};
        if (::fstatat(folderFd, name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !isOwnedPlainEntry(st)) {
            emptied = false;
            continue;
        }
        if (!S_ISDIR(st.st_mode)) {
            // A link is removed as a link: unlinkat never follows it.
            emptied = ::unlinkat(folderFd, name.constData(), 0) == 0 && emptied;
            continue;
        }
        // Swapped for a link since it was looked at: O_NOFOLLOW refuses to open it.
        const FolderHandle sub(::openat(folderFd, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        struct stat opened {};
        if (!sub.isOpen() || ::fstat(sub.fd(), &opened) != 0 || opened.st_dev != st.st_dev
            || opened.st_ino != st.st_ino || !removeEntriesAt(sub.fd(), depth + 1)) {
            emptied = false;
            continue;
        }
        emptied = ::unlinkat(folderFd, name.constData(), AT_REMOVEDIR) == 0 && emptied;
    }
    return emptied;
}

// The pattern of the copies that process pid made beside their targets.
QRegularExpression copyNamePattern(qint64 pid)
{
    return QRegularExpression(u"^\\..*\\.drellow-%1-[a-z0-9]{8}$"_s.arg(pid),
                              QRegularExpression::DotMatchesEverythingOption);
}

// Removes the copies beside their targets that the dead process pid noted in its folder and
// left unfinished: only files of the user's, named as that process names its copies.
void removeNotedCopies(int processFolderFd, qint64 pid)
{
    const int fd = ::openat(processFolderFd, PendingCopiesList, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return;
    struct stat st {};
    QByteArray bytes;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() && st.st_size <= MaxPendingListBytes) {
        bytes.resize(qsizetype(st.st_size));
        const ssize_t got = ::read(fd, bytes.data(), size_t(bytes.size()));
        bytes.resize(got < 0 ? 0 : qsizetype(got));
    }
    ::close(fd);
    const QRegularExpression pattern = copyNamePattern(pid);
    // Names end with a zero byte (a name may hold a line break, never a zero), and only whole
    // paths are taken: nothing is looked for in the current folder.
    for (const QByteArray &line : bytes.split('\0')) {
        if (!line.startsWith('/'))
            continue;
        const QString path = QString::fromUtf8(line);
        struct stat copy {};
        if (!pattern.match(QFileInfo(path).fileName()).hasMatch() || ::lstat(line.constData(), &copy) != 0
            || !S_ISREG(copy.st_mode) || copy.st_uid != ::geteuid())
            continue;
        ::unlink(line.constData());
    }
}

} // namespace

QString privateTemporaryFolder(QString *error)
{
    ProcessFolder &folder = processFolder();
    const qint64 pid = qint64(::getpid());
    if (folder.pid == pid && isOwnPrivateFolder(folder.path, false))
        return folder.path;
    const QString user = userTemporaryFolder();
    if (user.isEmpty()) {
        if (error)
            *error = u"无法建立只属于当前用户的临时文件夹（%1）。"_s.arg(QDir::toNativeSeparators(QDir::tempPath()));
        return QString();
    }
    QByteArray pattern = QFile::encodeName(QDir(user).filePath(u"%1-XXXXXX"_s.arg(pid)));
    if (!::mkdtemp(pattern.data())) {   // mode 0700, a name no one can take first
        if (error)
            *error = u"无法建立临时文件夹：%1"_s.arg(QString::fromLocal8Bit(std::strerror(errno)));
        return QString();
    }
    folder.pid = pid;
    folder.path = QFile::decodeName(pattern);
    return folder.path;
}

QString temporaryNameTemplate(const QString &suffix)
{
    const QString folder = privateTemporaryFolder();
    // Without a private place a pattern in a folder that does not exist makes every use fail.
    return QDir(folder.isEmpty() ? u"/nonexistent-private-folder"_s : folder).filePath(u"tmpXXXXXX"_s + suffix);
}

QString newCopyNameBeside(const QString &target)
{
    const QFileInfo info(target);
    // A name takes at most 255 bytes; the copy's own part (".", ".drellow-<pid>-<random>")
    // takes under 30, so a target with the longest name still has a copy.
    const QString name = u"."_s + leadingCharacters(info.fileName(), 200) + u".drellow-%1-"_s.arg(::getpid())
        + randomText(8);
    const QString copy = info.dir().filePath(name);
    const QString folder = privateTemporaryFolder();
    if (!folder.isEmpty()) {
        const QByteArray list = QFile::encodeName(QDir(folder).filePath(QString::fromLatin1(PendingCopiesList)));
        const int fd = ::open(list.constData(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0) {
            const QByteArray line = QFile::encodeName(QFileInfo(copy).absoluteFilePath()) + '\0';
            [[maybe_unused]] const ssize_t written = ::write(fd, line.constData(), size_t(line.size()));
            ::close(fd);
        }
    }
    return copy;
}

bool processIsRunning(qint64 pid)
{
    if (pid <= 0)
        return false;
    // Signal 0 only asks whether the process exists; EPERM means it does, under another user.
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
}

bool removeOwnTree(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat st {};
    if (::lstat(name.constData(), &st) != 0)
        return errno == ENOENT;
    if (!isOwnedPlainEntry(st))
        return false;
    if (!S_ISDIR(st.st_mode))
        return ::unlink(name.constData()) == 0;
    const FolderHandle folder(::open(name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    return folder.isOpen() && removeEntriesAt(folder.fd(), 0) && ::rmdir(name.constData()) == 0;
}

int removeStaleTemporaryFiles(const QString &userFolder)
{
    const QString folder = userFolder.isEmpty() ? userTemporaryFolder() : userFolder;
    if (folder.isEmpty() || !isOwnPrivateFolder(folder, false))
        return 0;
    const FolderHandle user(::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!user.isOpen())
        return 0;
    static const QRegularExpression name(u"^(\\d{1,10})-[A-Za-z0-9]{6}$"_s);
    int removed = 0;
    const QStringList entries = QDir(folder).entryList(QDir::Dirs | QDir::Files | QDir::System | QDir::Hidden
                                                       | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        const QRegularExpressionMatch match = name.match(entry);
        const qint64 pid = match.hasMatch() ? match.captured(1).toLongLong() : 0;
        if (pid == 0 || pid == qint64(::getpid()) || processIsRunning(pid))
            continue;
        const QByteArray entryName = QFile::encodeName(entry);
        struct stat st {};
        if (::fstatat(user.fd(), entryName.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(st.st_mode)
            || st.st_uid != ::geteuid())
            continue;
        const FolderHandle process(::openat(user.fd(), entryName.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!process.isOpen())
            continue;
        removeNotedCopies(process.fd(), pid);
        if (removeEntriesAt(process.fd(), 0) && ::unlinkat(user.fd(), entryName.constData(), AT_REMOVEDIR) == 0)
            ++removed;
    }
    return removed;
}

} // namespace drellow

#endif // Q_OS_UNIX

// Shared by both sides.
#include <QFile>
#include <QRandomGenerator>

#include <iterator>

namespace drellow {

QString randomText(int length)
{
    static const char16_t letters[] = u"abcdefghijklmnopqrstuvwxyz0123456789";
    QString text;
    for (int i = 0; i < length; ++i)
        text += QChar(letters[QRandomGenerator::system()->bounded(int(std::size(letters)) - 1)]);
    return text;
}

QString leadingCharacters(const QString &name, qsizetype maxBytes)
{
    qsizetype end = 0;
    qsizetype bytes = 0;
    while (end < name.size()) {
        const qsizetype length = name.at(end).isHighSurrogate() && end + 1 < name.size() ? 2 : 1;
        bytes += QFile::encodeName(name.mid(end, length)).size();
        if (bytes > maxBytes)
            break;
        end += length;
    }
    return name.left(end);
}

} // namespace drellow
