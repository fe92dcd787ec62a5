// Writing an output file: what the target may be, what it may not replace, how a failed write
// is named, and that nothing of a failed or killed write is left but the old file.
#ifndef _WIN32
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "core/output_file.h"
#include "core/temporary_files.h"
#include "file_test_support.h"
#include "small_disk.h"

using namespace Qt::StringLiterals;
using namespace drellow;
using namespace drellow::filetest;
using drellow::testing::SmallDisk;

namespace {

// A temporary folder of this test process's own (TMPDIR), set before the program's private
// folder is first made: the sweep of another test process running at the same time would
// otherwise take a killed child's copy for its own to remove.
class OwnTemporaryRoot
{
public:
    OwnTemporaryRoot() : had_(qEnvironmentVariableIsSet("TMPDIR")), before_(qgetenv("TMPDIR"))
    {
        qputenv("TMPDIR", QFile::encodeName(root_.path()));
    }
    ~OwnTemporaryRoot()
    {
        if (had_)
            qputenv("TMPDIR", before_);
        else
            qunsetenv("TMPDIR");
    }
    OwnTemporaryRoot(const OwnTemporaryRoot &) = delete;
    OwnTemporaryRoot &operator=(const OwnTemporaryRoot &) = delete;

private:
    QTemporaryDir root_;
    bool had_;
    QByteArray before_;
};

QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

} // namespace

TEST(OutputFile, TargetsThatAreNotRegularFilesAreRefusedAndStayAsTheyAre)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(u"文件夹.docx"_s);
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString fifo = dir.filePath(u"管道.docx"_s);
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString socketPath = dir.filePath(u"s.docx"_s);
    const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray encodedSocket = QFile::encodeName(socketPath);
    ASSERT_LT(size_t(encodedSocket.size()), sizeof(address.sun_path));
    std::memcpy(address.sun_path, encodedSocket.constData(), size_t(encodedSocket.size()));
    ASSERT_EQ(::bind(sock, reinterpret_cast<const sockaddr *>(&address), sizeof(address)), 0);
    // A device reached through a link (making one needs root; the link shows the rule as well).
    const QString device = dir.filePath(u"设备.docx"_s);
    ASSERT_TRUE(QFile::link(u"/dev/null"_s, device));
    const QString dangling = dir.filePath(u"断开的链接.docx"_s);
    ASSERT_TRUE(QFile::link(dir.filePath(u"不存在/x.docx"_s), dangling));

    struct Case { const char *name; QString path; QString kind; mode_t type; };
    const Case cases[] = {
        {"folder", folder, u"文件夹"_s, S_IFDIR},
        {"named pipe", fifo, u"命名管道"_s, S_IFIFO},
        {"socket", socketPath, u"套接字"_s, S_IFSOCK},
        {"device behind a link", device, u"设备"_s, S_IFLNK},
        {"link to nothing", dangling, u"指向的文件不存在"_s, S_IFLNK},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QString error;
        EXPECT_FALSE(writeOutputFile(c.path, "report", &error));
        EXPECT_TRUE(error.contains(c.kind)) << error.toStdString();
        EXPECT_TRUE(error.contains(QDir::toNativeSeparators(c.path))) << error.toStdString();
        EXPECT_FALSE(outputTargetProblem(c.path).isEmpty());
        EXPECT_EQ(modeOf(c.path) & S_IFMT, c.type);
    }
    ::close(sock);
    // Only the five targets are there: no copy was left beside them.
    EXPECT_EQ(entries(dir.path()).size(), 5);
    EXPECT_EQ(contents(u"/dev/null"_s), QByteArray());
}

// Decision: a link at the target stays a link and the file it points to is replaced.
TEST(OutputFile, ALinkAtTheTargetIsKeptAndItsFileReplacedWithItsPermissions)
{
    QTemporaryDir dir;
    const QString real = dir.filePath(u"真实/工程.txt"_s);
    ASSERT_TRUE(QDir().mkpath(QFileInfo(real).path()));
    put(real, "old");
    ASSERT_EQ(::chmod(QFile::encodeName(real).constData(), 0640), 0);
    const QString link = dir.filePath(u"链接.txt"_s);
    ASSERT_TRUE(QFile::link(real, link));

    QString error;
    ASSERT_TRUE(writeOutputFile(link, "new", &error)) << error.toStdString();
    EXPECT_TRUE(S_ISLNK(modeOf(link)));
    EXPECT_EQ(QFileInfo(link).symLinkTarget(), real);
    EXPECT_EQ(contents(real), "new");
    EXPECT_EQ(modeOf(real) & 0777, 0640u);
    EXPECT_EQ(entries(QFileInfo(real).path()), QStringList{u"工程.txt"_s});
}

TEST(OutputFile, TheProjectAndTheTemplateAreNeverReplacedUnderAnyName)
{
    QTemporaryDir dir;
    const QString project = dir.filePath(u"工程.txt"_s);
    const QString templateFile = dir.filePath(u"模版.docx"_s);
    put(project, "project");
    put(templateFile, "template");
    const QString secondName = dir.filePath(u"硬链接.docx"_s);
    ASSERT_EQ(::link(QFile::encodeName(project).constData(), QFile::encodeName(secondName).constData()), 0);
    const QString link = dir.filePath(u"链接.docx"_s);
    ASSERT_TRUE(QFile::link(templateFile, link));
    const QList<KeptFile> kept{{project, u"工程文件"_s}, {templateFile, u"模版"_s}};

    struct Case { const char *name; QString path; QString what; };
    for (const Case &c : {Case{"the project", project, u"工程文件"_s}, Case{"its second name", secondName, u"工程文件"_s},
                          Case{"a link to the template", link, u"模版"_s},
                          Case{"the template by another spelling", dir.path() + u"/./模版.docx"_s, u"模版"_s}}) {
        SCOPED_TRACE(c.name);
        QString error;
        EXPECT_FALSE(writeOutputFile(c.path, "report", &error, kept));
        EXPECT_TRUE(error.contains(c.what)) << error.toStdString();
    }
    EXPECT_EQ(contents(project), "project");
    EXPECT_EQ(contents(templateFile), "template");
    QString error;
    EXPECT_TRUE(writeOutputFile(dir.filePath(u"报告.docx"_s), "report", &error, kept)) << error.toStdString();
}

TEST(OutputFile, AFullDiskIsNamedAndKeepsTheOldFileWithNothingLeftBehind)
{
    SmallDisk disk("64k");
    if (!disk.mounted())
        GTEST_SKIP() << "mounting a small file system needs root";
    const QString target = QDir(disk.path()).filePath(u"工程.txt"_s);
    put(target, QByteArray(1000, 'o'));

    // Whole, and in pieces as a report is streamed.
    QString error;
    EXPECT_FALSE(writeOutputFile(target, QByteArray(200 * 1024, 'n'), &error));
    EXPECT_TRUE(error.contains(u"磁盘空间不足"_s)) << error.toStdString();
    EXPECT_TRUE(error.contains(QDir::toNativeSeparators(target))) << error.toStdString();
    {
        OutputFile file(target);
        ASSERT_TRUE(file.open());
        bool written = true;
        for (int i = 0; i < 100 && written; ++i)
            written = file.write(QByteArray(4096, 'p'));
        EXPECT_FALSE(written);
        EXPECT_EQ(file.errorString(), u"磁盘空间不足"_s);
        EXPECT_FALSE(file.commit());
    }
    EXPECT_EQ(contents(target), QByteArray(1000, 'o'));
    EXPECT_EQ(entries(disk.path()), QStringList{u"工程.txt"_s});

    // A disk that takes no writes at all.
    ASSERT_EQ(::mount("tmpfs", QFile::encodeName(disk.path()).constData(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr), 0);
    EXPECT_FALSE(writeOutputFile(target, "n", &error));
    EXPECT_TRUE(error.contains(u"只读"_s)) << error.toStdString();
    EXPECT_EQ(contents(target), QByteArray(1000, 'o'));
}

// A process killed between writing its copy and renaming it over the target: the next start
// removes that copy, and nothing else beside the target.
TEST(OutputFile, ACopyLeftByAKilledProcessGoesAtTheNextStartAndOnlyThat)
{
    const OwnTemporaryRoot ownRoot;
    QTemporaryDir dir;
    const QString target = dir.filePath(u"报告.docx"_s);
    put(target, "old");
    privateTemporaryFolder();   // the parent's own folder exists before the child makes its own

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        OutputFile file(target);
        if (file.open() && file.write(QByteArray(10000, 'n')))
            ::kill(::getpid(), SIGKILL);
        ::_exit(1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child could not write its copy";

    // The user's own files with names like the program's copies stay: the program did not make them.
    const QString lookalike = u".报告.docx.drellow-%1-abcdefgh"_s.arg(child);
    put(dir.filePath(lookalike), "mine");
    put(dir.filePath(u"报告.docx.AbCdEf"_s), "mine too");
    QStringList before = entries(dir.path());
    ASSERT_EQ(before.size(), 4) << before.join(u' ').toStdString();

    removeStaleTemporaryFiles();
    QStringList after = entries(dir.path());
    after.sort();
    QStringList expected{lookalike, u"报告.docx"_s, u"报告.docx.AbCdEf"_s};
    expected.sort();
    EXPECT_EQ(after, expected);
    EXPECT_EQ(contents(target), "old");
}

// A name as long as the disk takes (255 bytes) is written, whatever its characters: the copy
// beside it must not need a longer name than the target has. Characters of three and four
// bytes in UTF-8 (a pair of UTF-16 units) are cut whole, never halved.
TEST(OutputFile, TargetsWithTheLongestNamesTheDiskTakesAreWritten)
{
    QTemporaryDir dir;
    struct Case { const char *name; QString fileName; };
    const Case cases[] = {
        {"Chinese", QString(83, QChar(u'报')) + u".docx"_s},                     // 83 × 3 + 5 = 254 bytes
        {"letters", QString(250, u'a') + u".docx"_s},                             // 255 bytes
        {"outside the basic plane", u"x"_s + QString::fromUtf16(u"😀").repeated(62) + u".docx"_s},   // 1 + 62 × 4 + 5 = 254 bytes
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_LE(QFile::encodeName(c.fileName).size(), 255);
        const QString target = dir.filePath(c.fileName);
        QString error;
        EXPECT_TRUE(writeOutputFile(target, "new", &error)) << error.toStdString();
        EXPECT_EQ(contents(target), "new");
        EXPECT_TRUE(writeOutputFile(target, "newer", &error)) << error.toStdString();
        EXPECT_EQ(contents(target), "newer");
        // The copy's name kept whole characters of the target's.
        const QString copy = QFileInfo(newCopyNameBeside(target)).fileName();
        EXPECT_LE(QFile::encodeName(copy).size(), 255);
        EXPECT_EQ(QString::fromUtf8(QFile::encodeName(copy)), copy);
        EXPECT_TRUE(copy.startsWith(u'.' + c.fileName.left(20))) << copy.toStdString();
    }
    EXPECT_EQ(entries(dir.path()).size(), 3) << entries(dir.path()).join(u' ').toStdString();
}

// A name may hold a line break: the killed process's copy of such a target still goes at the
// next start, and the part after the break is not taken for a file of the current folder.
TEST(OutputFile, ACopyOfATargetWhoseNameHoldsALineBreakGoesAtTheNextStart)
{
    const OwnTemporaryRoot ownRoot;
    QTemporaryDir dir;
    const QString target = dir.filePath(u"报\n.告.docx"_s);
    put(target, "old");
    privateTemporaryFolder();
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        OutputFile file(target);
        if (file.open() && file.write("new"))
            ::kill(::getpid(), SIGKILL);
        ::_exit(1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child could not write its copy";
    QStringList names = entries(dir.path());
    names.removeAll(u"报\n.告.docx"_s);
    ASSERT_EQ(names.size(), 1);
    // The user's own file named as the copy's name after the break, in the current folder.
    QTemporaryDir current;
    const QString lookalike = names.first().section(u'\n', 1);
    put(QDir(current.path()).filePath(lookalike), "mine");
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(current.path()));
    removeStaleTemporaryFiles();
    QDir::setCurrent(before);
    EXPECT_EQ(entries(dir.path()), QStringList{u"报\n.告.docx"_s});
    EXPECT_EQ(contents(target), "old");
    EXPECT_EQ(entries(current.path()), QStringList{lookalike});
}

#else
#include <gtest/gtest.h>

TEST(OutputFile, NeedsPosixFiles)
{
    GTEST_SKIP() << "these checks make links, pipes, devices, full disks (mount namespaces) and files of other owners, which this system does not have";
}
#endif
