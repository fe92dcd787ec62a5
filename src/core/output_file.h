#pragma once
// Every file the program writes (reports, PDFs, pictures, projects, catalogs, options) is
// written here: into a new copy beside the target, flushed to the disk, then renamed over the
// target in one step, as QSaveFile does; the copy's name is the program's own (see
// newCopyNameBeside), so a later start can remove a copy left by a killed process, and only
// such copies. A failure keeps the old file, removes the copy and names the cause in Chinese
// ("磁盘空间不足", "没有写入权限", ...).
//
// The target must be a regular file or not exist: a folder, device, pipe or socket is refused.
// A link at the target is kept and the file it points to is replaced (as editors do); a link
// that points nowhere is refused. Files that must not be replaced (the project a report is
// made from, the template in use) are refused, through any link or second name.
#include <QByteArray>
#include <QList>
#include <QString>

namespace drellow {

// A file an output may not replace, and what it is ("工程文件", "模版").
struct KeptFile {
    QString path;
    QString what;
};

// Why path cannot be written as an output (a Chinese sentence naming it), or empty. *written
// gets the file that would be replaced: path itself, or where a link at path points.
QString outputTargetProblem(const QString &path, const QList<KeptFile> &kept = {}, QString *written = nullptr);

// The cause of a failed write for the system's error code: "磁盘空间不足", "没有写入权限", ...
QString writeFailureCause(int errorCode);

class OutputFile {
public:
    explicit OutputFile(const QString &path, QList<KeptFile> kept = {});
    ~OutputFile();   // an output not committed is cancelled
    OutputFile(const OutputFile &) = delete;
    OutputFile &operator=(const OutputFile &) = delete;

    // Checks the target and makes the copy beside it.
    bool open();
    bool write(const char *data, qint64 size);
    bool write(const QByteArray &bytes) { return write(bytes.constData(), bytes.size()); }
    // Flushes the copy to the disk and puts it in the target's place.
    bool commit();
    // Removes the copy; the target stays as it was.
    void cancel();

    // Why the last step failed: the cause without the file's name ("磁盘空间不足"), or, when
    // the target itself was refused (refused()), a whole sentence that names it.
    QString errorString() const { return error_; }
    bool refused() const { return refused_; }
    // The message for the user: "<action>“path”：cause", or the refusal's own sentence.
    QString failureMessage(const QString &action) const;

private:
    bool fail(const QString &cause);
    bool failWithCode(int errorCode);

    QString path_;
    QList<KeptFile> kept_;
    QString target_;   // path_, or where a link at path_ points
    QString copy_;
    int fd_ = -1;
    QString error_;
    bool refused_ = false;
};

// bytes written to path through OutputFile; false and "<action>“path”：cause" (or the
// refusal's sentence) in *error.
bool writeOutputFile(const QString &path, const QByteArray &bytes, QString *error, const QList<KeptFile> &kept = {},
                     const QString &action = QStringLiteral("无法写入文件"));

// The file at from (one of the program's own, finished) copied to path through OutputFile in
// pieces; false and the message in *error.
bool copyToOutputFile(const QString &from, const QString &path, QString *error, const QList<KeptFile> &kept = {});

} // namespace drellow
