// The Windows side of output_file.h's target checks and copy: the copy is opened by its wide
// name (the local code page cannot hold every name), flushed to the disk, and put in place of
// the target in one step (MoveFileEx: rename() does not replace a file on Windows).
#include "core/output_file.h"

#ifdef Q_OS_WIN

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include "core/temporary_files.h"

using namespace Qt::StringLiterals;

namespace drellow {

namespace {

const wchar_t *wide(const QString &path)
{
    return reinterpret_cast<const wchar_t *>(path.utf16());
}

// What a path that is no plain file is, for the message.
QString kindOf(const QFileInfo &info)
{
    return info.isDir() ? u"文件夹"_s : u"特殊文件"_s;
}

// The errno of a Windows error code, for the messages writeFailureCause gives.
int errnoOf(DWORD code)
{
    switch (code) {
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return ENOSPC;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION: return EACCES;
    case ERROR_WRITE_PROTECT: return EROFS;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_FILE_NOT_FOUND: return ENOENT;
    case ERROR_FILENAME_EXCED_RANGE: return ENAMETOOLONG;
    default: return EIO;
    }
}

} // namespace

QString outputTargetProblem(const QString &path, const QList<KeptFile> &kept, QString *written)
{
    if (path.trimmed().isEmpty())
        return u"没有指定要写入的文件。"_s;
    QString target = QFileInfo(path).absoluteFilePath();
    QFileInfo info(target);
    const bool exists = info.exists() || info.isSymLink();
    if (exists && info.isSymLink()) {
        // The link stays; the file it points to is the one written.
        target = info.canonicalFilePath();
        info = QFileInfo(target);
        if (target.isEmpty() || !info.exists())
            return u"“%1”是一个链接，它指向的文件不存在，没有写入。"_s.arg(QDir::toNativeSeparators(path));
    }
    if (written)
        *written = target;
    if (!exists)
        return QString();
    if (!info.isFile())
        return u"“%1”是%2，不是普通文件，不能写入。"_s.arg(QDir::toNativeSeparators(path), kindOf(info));
    for (const KeptFile &file : kept) {
        const QString other = QFileInfo(file.path).canonicalFilePath();
        if (!file.path.isEmpty() && !other.isEmpty() && other.compare(info.canonicalFilePath(), Qt::CaseInsensitive) == 0)
            return u"“%1”是正在使用的%2，不能用输出覆盖它。"_s.arg(QDir::toNativeSeparators(path), file.what);
    }
    return QString();
}

bool OutputFile::open()
{
    cancel();
    error_.clear();
    refused_ = false;
    if (const QString problem = outputTargetProblem(path_, kept_, &target_); !problem.isEmpty()) {
        refused_ = true;
        return fail(problem);
    }
    const QString target = QDir::toNativeSeparators(target_);
    // As QSaveFile: a file the user may not write is not replaced behind its back.
    if (QFileInfo::exists(target_) && _waccess(wide(target), 2) != 0)
        return failWithCode(errno);
    copy_ = newCopyNameBeside(target_);
    fd_ = _wopen(wide(QDir::toNativeSeparators(copy_)), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT,
                 _S_IREAD | _S_IWRITE);
    if (fd_ < 0) {
        const int code = errno;
        copy_.clear();
        return failWithCode(code);
    }
    return true;
}

bool OutputFile::write(const char *data, qint64 size)
{
    if (fd_ < 0)
        return error_.isEmpty() ? fail(u"文件没有打开"_s) : false;
    while (size > 0) {
        const unsigned int piece = unsigned(std::min<qint64>(size, 1 << 30));
        const int put = _write(fd_, data, piece);
        if (put < 0)
            return failWithCode(errno);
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
    if (_commit(fd_) != 0)
        return failWithCode(errno);
    const int fd = fd_;
    fd_ = -1;
    if (_close(fd) != 0)
        return failWithCode(errno);
    // What was checked when the copy was made is looked at again just before it is replaced.
    const QFileInfo info(target_);
    if ((info.exists() && !info.isFile()) || info.isSymLink()) {
        refused_ = true;
        return fail(u"“%1”是%2，不是普通文件，不能写入。"_s.arg(QDir::toNativeSeparators(path_), kindOf(info)));
    }
    if (!MoveFileExW(wide(QDir::toNativeSeparators(copy_)), wide(QDir::toNativeSeparators(target_)),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return failWithCode(errnoOf(GetLastError()));
    copy_.clear();
    return true;
}

void OutputFile::cancel()
{
    if (fd_ >= 0) {
        _close(fd_);
        fd_ = -1;
    }
    if (!copy_.isEmpty()) {
        _wunlink(wide(QDir::toNativeSeparators(copy_)));
        copy_.clear();
    }
}

} // namespace drellow

#endif // Q_OS_WIN
