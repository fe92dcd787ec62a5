// The private temporary folders and the start-up sweep: a folder per user and process that no
// one else can guess or enter, and a sweep that removes the folders of dead processes without
// ever following a link out of them.
#ifndef _WIN32
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "core/temporary_files.h"
#include "file_test_support.h"

using namespace Qt::StringLiterals;
using namespace drellow;
using namespace drellow::filetest;

namespace {

// A process id that surely ended: a child that has exited and been reaped.
qint64 deadProcessId()
{
    QProcess child;
    child.start(u"/bin/sh"_s, {u"-c"_s, u"exit 0"_s});
    child.waitForStarted();
    const qint64 pid = child.processId();
    child.waitForFinished();
    return pid;
}

// A folder of another person's files that no sweep may touch.
struct VictimFolder {
    QTemporaryDir dir;
    VictimFolder()
    {
        QDir(dir.path()).mkpath(u"inner"_s);
        for (const QString &name : names())
            put(dir.filePath(name));
    }
    static QStringList names() { return {u"a.txt"_s, u"b.docx"_s, u"inner/c.txt"_s}; }
    bool intact() const
    {
        for (const QString &name : names())
            if (!QFile::exists(dir.filePath(name)))
                return false;
        return true;
    }
};

} // namespace

TEST(TemporaryFiles, EachProcessHasAFolderOfItsOwnThatNoOneElseCanEnter)
{
    const QString folder = privateTemporaryFolder();
    ASSERT_FALSE(folder.isEmpty());
    EXPECT_EQ(privateTemporaryFolder(), folder);
    // "<pid>-" and a random part, inside the user's own folder; both for the user alone.
    const QString name = QFileInfo(folder).fileName();
    EXPECT_TRUE(QRegularExpression(u"^%1-[A-Za-z0-9]{6}$"_s.arg(QCoreApplication::applicationPid())).match(name).hasMatch())
        << name.toStdString();
    for (const QString &path : {folder, QFileInfo(folder).absolutePath()}) {
        SCOPED_TRACE(path.toStdString());
        struct stat st {};
        ASSERT_EQ(::lstat(QFile::encodeName(path).constData(), &st), 0);
        EXPECT_TRUE(S_ISDIR(st.st_mode));
        EXPECT_EQ(st.st_mode & 0777, 0700u);
        EXPECT_EQ(st.st_uid, ::geteuid());
    }
    EXPECT_EQ(QFileInfo(temporaryNameTemplate(u".docx"_s)).absolutePath(), folder);
    EXPECT_EQ(QFileInfo(temporaryNameTemplate(u".docx"_s)).fileName(), u"tmpXXXXXX.docx"_s);
}

TEST(TemporaryFiles, SweepRemovesTheFoldersOfDeadProcessesOnly)
{
    QTemporaryDir user;
    ASSERT_TRUE(user.isValid());
    const QDir folder(user.path());
    const qint64 dead = deadProcessId();
    ASSERT_FALSE(processIsRunning(dead));
    const qint64 own = QCoreApplication::applicationPid();

    const QString deadFolder = u"%1-abc123"_s.arg(dead);
    const QString ownFolder = u"%1-mine12"_s.arg(own);
    const QString liveFolder = u"1-init00"_s;   // process 1 always runs
    const QString deadFile = u"%1-file00"_s.arg(dead);   // not a folder of ours
    const QString lookalike = u"notanumber-x"_s;
    ASSERT_TRUE(folder.mkpath(deadFolder + u"/profile/deeper"_s));
    put(folder.filePath(deadFolder + u"/profile/deeper/report.docx"_s));
    for (const QString &name : {ownFolder, liveFolder, lookalike})
        ASSERT_TRUE(folder.mkpath(name));
    put(folder.filePath(deadFile));

    EXPECT_EQ(removeStaleTemporaryFiles(user.path()), 1);
    QStringList left = folder.entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
    QStringList expected{ownFolder, liveFolder, deadFile, lookalike};
    left.sort();
    expected.sort();
    EXPECT_EQ(left, expected);
}

// Links in a dead process's folder, at rest and swapped in while the sweep runs: the links go,
// what they point to stays.
TEST(TemporaryFiles, SweepNeverFollowsALinkOutOfAStaleFolder)
{
    VictimFolder victim;
    QTemporaryDir user;
    const QDir folder(user.path());
    const qint64 dead = deadProcessId();

    const QString stale = folder.filePath(u"%1-links1"_s.arg(dead));
    ASSERT_TRUE(QDir().mkpath(stale + u"/work"_s));
    put(stale + u"/work/report.docx"_s);
    ASSERT_TRUE(QFile::link(victim.dir.path(), stale + u"/folder-link"_s));
    ASSERT_TRUE(QFile::link(victim.dir.filePath(u"a.txt"_s), stale + u"/file-link"_s));
    ASSERT_TRUE(QFile::link(victim.dir.path(), stale + u"/work/deeper-link"_s));
    EXPECT_EQ(removeStaleTemporaryFiles(user.path()), 1);
    EXPECT_FALSE(QFileInfo::exists(stale));
    EXPECT_TRUE(victim.intact());

    // A subfolder exchanged with a link to the victim's folder, over and over, while the
    // sweep walks the stale folders.
    constexpr int Folders = 40;
    for (int i = 0; i < Folders; ++i) {
        const QString path = folder.filePath(u"%1-swap%2"_s.arg(dead).arg(i, 2, 10, QLatin1Char('0')));
        ASSERT_TRUE(QDir().mkpath(path + u"/sub"_s));
        put(path + u"/sub/x"_s);
        ASSERT_TRUE(QFile::link(victim.dir.path(), path + u"/link"_s));
    }
    std::atomic<bool> sweeping{true};
    std::thread swapper([&] {
        while (sweeping) {
            for (int i = 0; i < Folders; ++i) {
                const QByteArray path = QFile::encodeName(folder.filePath(u"%1-swap%2"_s.arg(dead).arg(i, 2, 10, QLatin1Char('0'))));
                ::renameat2(AT_FDCWD, (path + "/sub").constData(), AT_FDCWD, (path + "/link").constData(), RENAME_EXCHANGE);
            }
        }
    });
    removeStaleTemporaryFiles(user.path());
    sweeping = false;
    swapper.join();
    EXPECT_TRUE(victim.intact());
    removeStaleTemporaryFiles(user.path());
    EXPECT_TRUE(victim.intact());
    EXPECT_TRUE(folder.entryList(QDir::Dirs | QDir::NoDotAndDotDot).isEmpty());
}

// What another user owns stays, and so does the folder that holds it (chown needs root).
TEST(TemporaryFiles, SweepLeavesWhatAnotherUserOwns)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "giving a file to another user needs root";
    QTemporaryDir user;
    const QDir folder(user.path());
    const QString stale = folder.filePath(u"%1-other1"_s.arg(deadProcessId()));
    ASSERT_TRUE(QDir().mkpath(stale));
    put(stale + u"/theirs.txt"_s);
    put(stale + u"/mine.txt"_s);
    ASSERT_EQ(::chown(QFile::encodeName(stale + u"/theirs.txt"_s).constData(), 65534, 65534), 0);

    EXPECT_EQ(removeStaleTemporaryFiles(user.path()), 0);
    EXPECT_TRUE(QFile::exists(stale + u"/theirs.txt"_s));
    EXPECT_FALSE(QFile::exists(stale + u"/mine.txt"_s));
}

// The user's folder itself: a link or a folder of someone else's in its place is not used.
TEST(TemporaryFiles, SweepOfAFolderThatIsALinkDoesNothing)
{
    VictimFolder victim;
    const qint64 dead = deadProcessId();
    ASSERT_TRUE(QDir(victim.dir.path()).mkpath(u"%1-abcdef"_s.arg(dead)));
    QTemporaryDir base;
    const QString link = QDir(base.path()).filePath(u"user"_s);
    ASSERT_TRUE(QFile::link(victim.dir.path(), link));
    EXPECT_EQ(removeStaleTemporaryFiles(link), 0);
    EXPECT_TRUE(QFileInfo::exists(victim.dir.filePath(u"%1-abcdef"_s.arg(dead))));
    EXPECT_TRUE(victim.intact());
    EXPECT_TRUE(S_ISLNK(modeOf(link)));
}

#else
#include <gtest/gtest.h>

TEST(TemporaryFiles, NeedsPosixFiles)
{
    GTEST_SKIP() << "these checks use file modes, owners, links and process groups of POSIX systems; the sweep itself runs at every start of the Windows programs under test";
}
#endif
