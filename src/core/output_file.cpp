#include "core/output_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "core/temporary_files.h"

using namespace Qt::StringLiterals;

namespace drellow {

namespace {

QString shown(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

#ifdef Q_OS_UNIX
QString kindOf(mode_t mode)
{
    if (S_ISDIR(mode))
        return u"文件夹"_s;
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return u"设备"_s;
    if (S_ISFIFO(mode))
        return u"命名管道"_s;
    if (S_ISSOCK(mode))
        return u"套接字"_s;
    return u"特殊文件"_s;
}

bool sameFile(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}
#endif

} // namespace

QString writeFailureCause(int errorCode)
{
    switch (errorCode) {
    case ENOSPC: return u"磁盘空间不足"_s;
#ifdef EDQUOT
    case EDQUOT: return u"超出磁盘配额，磁盘空间不足"_s;
#endif
    case EACCES:
    case EPERM: return u"没有写入权限"_s;
    case EROFS: return u"磁盘为只读，不能写入"_s;
    case ENOENT: return u"文件夹不存在"_s;
    case ENOTDIR: return u"路径中有一段不是文件夹"_s;
    case ENAMETOOLONG: return u"文件名过长"_s;
    case EFBIG: return u"文件超过了磁盘允许的大小"_s;
    case EIO: return u"磁盘读写出错"_s;
    case EISDIR: return u"目标是文件夹"_s;
    case EMFILE:
    case ENFILE: return u"同时打开的文件过多"_s;
    case ELOOP: return u"链接层次过多"_s;
    default: return u"系统错误（%1）"_s.arg(QString::fromLocal8Bit(std::strerror(errorCode)));
    }
}

// The POSIX side of the target's checks and the copy; output_file_windows.cpp is the Windows one.
#ifdef Q_OS_UNIX
QString outputTargetProblem(const QString &path, const QList<KeptFile> &kept, QString *written)
{
    if (path.trimmed().isEmpty())
        return u"没有指定要写入的文件。"_s;
    QString target = QFileInfo(path).absoluteFilePath();
    struct stat st {};
    const bool exists = ::lstat(QFile::encodeName(target).constData(), &st) == 0;
    if (exists && S_ISLNK(st.st_mode)) {
        // The link stays; the file it points to is the one written.
        target = QFileInfo(target).canonicalFilePath();
        if (target.isEmpty() || ::lstat(QFile::encodeName(target).constData(), &st) != 0)
            return u"“%1”是一个链接，它指向的文件不存在，没有写入。"_s.arg(shown(path));
    }
    if (written)
        *written = target;
    if (!exists)
        return QString();
    if (!S_ISREG(st.st_mode))
        return u"“%1”是%2，不是普通文件，不能写入。"_s.arg(shown(path), kindOf(st.st_mode));
    for (const KeptFile &file : kept) {
        struct stat other {};
        if (!file.path.isEmpty() && ::stat(QFile::encodeName(file.path).constData(), &other) == 0 && sameFile(st, other))
            return u"“%1”是正在使用的%2，不能用输出覆盖它。"_s.arg(shown(path), file.what);
    }
    return QString();
}

#endif

OutputFile::OutputFile(const QString &path, QList<KeptFile> kept) : path_(path), kept_(std::move(kept)) {}

OutputFile::~OutputFile()
{
    cancel();
}

bool OutputFile::fail(const QString &cause)
{
    error_ = cause;
    cancel();
    return false;
}

bool OutputFile::failWithCode(int errorCode)
{
    return fail(writeFailureCause(errorCode));
}

#ifdef Q_OS_UNIX
bool OutputFile::open()
{
    cancel();
    error_.clear();
    refused_ = false;
    if (const QString problem = outputTargetProblem(path_, kept_, &target_); !problem.isEmpty()) {
        refused_ = true;
        return fail(problem);
    }
    const QByteArray target = QFile::encodeName(target_);
    struct stat old {};
    const bool replacing = ::stat(target.constData(), &old) == 0;
    // As QSaveFile: a file the user may not write is not replaced behind its back.
    if (replacing && ::access(target.constData(), W_OK) != 0)
        return failWithCode(errno);
    copy_ = newCopyNameBeside(target_);
    // Made with no more rights than the old file has: a copy of a private file is never open
    // to others, not even for the moment before its rights are set.
    const mode_t mode = replacing ? (old.st_mode & 0666) : 0666;
    fd_ = ::open(QFile::encodeName(copy_).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd_ < 0) {
        const int code = errno;
        copy_.clear();
        return failWithCode(code);
    }
    if (replacing)
        ::fchmod(fd_, old.st_mode & 07777);   // the new file keeps the old one's permissions
    return true;
}

bool OutputFile::write(const char *data, qint64 size)
{
    if (fd_ < 0)
        return error_.isEmpty() ? fail(u"文件没有打开"_s) : false;
    while (size > 0) {
        const ssize_t put = ::write(fd_, data, size_t(size));
        if (put < 0) {
            if (errno == EINTR)
                continue;
            return failWithCode(errno);
        }
        if (put == 0)   // a write that takes nothing makes no progress: the disk is full
            return failWithCode(ENOSPC);
        data += put;
        size -= put;
    }
    return true;
}

bool OutputFile::commit()
{
    if (fd_ < 0)
        return error_.isEmpty() ? fail(u"文件没有打开"_s) : false;
    // The data on the disk before the name: a crash then leaves the old file or the new one.
    if (::fsync(fd_) != 0 && errno != EINVAL)
        return failWithCode(errno);
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0)
        return failWithCode(errno);
    // What was checked when the copy was made is looked at again just before it is replaced.
    struct stat st {};
    const QByteArray target = QFile::encodeName(target_);
    if (::lstat(target.constData(), &st) == 0 && !S_ISREG(st.st_mode)) {
        refused_ = true;
        return fail(u"“%1”是%2，不是普通文件，不能写入。"_s.arg(shown(path_), kindOf(st.st_mode)));
    }
    if (::rename(QFile::encodeName(copy_).constData(), target.constData()) != 0)
        return failWithCode(errno);
    copy_.clear();
    return true;
}

void OutputFile::cancel()
{
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (!copy_.isEmpty()) {
        ::unlink(QFile::encodeName(copy_).constData());
        copy_.clear();
    }
}

#endif

QString OutputFile::failureMessage(const QString &action) const
{
    return refused_ ? error_ : u"%1“%2”：%3"_s.arg(action, shown(path_), error_);
}

bool writeOutputFile(const QString &path, const QByteArray &bytes, QString *error, const QList<KeptFile> &kept,
                     const QString &action)
{
    OutputFile file(path, kept);
    if (file.open() && file.write(bytes) && file.commit())
        return true;
    if (error)
        *error = file.failureMessage(action);
    return false;
}

bool copyToOutputFile(const QString &from, const QString &path, QString *error, const QList<KeptFile> &kept)
{
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly)) {
        if (error)
            *error = u"无法读取文件：%1"_s.arg(source.errorString());
        return false;
    }
    OutputFile file(path, kept);
    bool ok = file.open();
    while (ok && !source.atEnd()) {
        const QByteArray piece = source.read(1 << 20);
        if (source.error() != QFileDevice::NoError) {
            if (error)
                *error = u"无法读取文件：%1"_s.arg(source.errorString());
            return false;
        }
        ok = file.write(piece);
    }
    if (ok && file.commit())
        return true;
    if (error)
        *error = file.failureMessage(u"无法写入文件"_s);
    return false;
}

} // namespace drellow
