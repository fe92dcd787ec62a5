// Hostile input for the core: files that are not files or are too big, huge lists, many zones,
// and the temporary copies of processes that died.
#include <gtest/gtest.h>

#include <random>
#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "core/input_limits.h"
#include "core/keyfile.h"
#include "core/numbers.h"
#include "core/pipelist.h"
#include "core/temporary_files.h"
#include "core/textfile.h"
#include "core/zone_records.h"

using namespace drellow;
using namespace Qt::StringLiterals;

namespace {

// A file of that size without writing it: a sparse file costs no disk and no time.
void makeSparseFile(const QString &path, qint64 size)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Growing an empty file sets its length without writing data, so the size check can be tried
    // at the real limit. A failed assertion returns from this helper only.
    ASSERT_TRUE(file.resize(size));
}

} // namespace

namespace {

struct RefusedFile { const char *name; QString path; QString reasonPart; };

void expectRefused(const QList<RefusedFile> &cases)
{
    for (const RefusedFile &c : cases) {
        SCOPED_TRACE(c.name);
        TextLines lines;
        QString error;
        EXPECT_FALSE(readTextFile(c.path, lines, &error));
        EXPECT_TRUE(error.contains(c.reasonPart)) << error.toStdString();
        EXPECT_TRUE(lines.lines.isEmpty());
    }
}

} // namespace

TEST(InputLimits, TextFilesThatAreNotRegularOrTooLargeAreRefusedWithAReason)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    makeSparseFile(dir.filePath(u"big.txt"_s), limits::MaxTextFileBytes + 1);
    QDir(dir.path()).mkdir(u"folder.txt"_s);
    expectRefused({
        {"folder", dir.filePath(u"folder.txt"_s), u"不是普通文件"_s},
        {"one byte over the limit", dir.filePath(u"big.txt"_s), u"太大"_s},
        {"missing", dir.filePath(u"missing.txt"_s), u"不存在"_s},
    });
}

TEST(InputLimits, DevicesAndPipesAreRefusedWithAReason)
{
#ifndef Q_OS_UNIX
    GTEST_SKIP() << "needs a named pipe (mkfifo) and /dev/zero, which this system does not have";
#else
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString fifo = dir.filePath(u"fifo.txt"_s);
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QFile::link(u"/dev/zero"_s, dir.filePath(u"zero-link.txt"_s));
    expectRefused({
        {"character device", u"/dev/zero"_s, u"不是普通文件"_s},
        {"link to a device", dir.filePath(u"zero-link.txt"_s), u"不是普通文件"_s},
        {"named pipe (would block for ever)", fifo, u"不是普通文件"_s},
    });
#endif
}

TEST(InputLimits, ReadWholeFileTakesAFileUpToItsLimitExactly)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"ten.txt"_s);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("0123456789");
    // Closing flushes the buffered bytes; before that, a reader could find the file still empty.
    file.close();
    QByteArray bytes;
    QString error;
    EXPECT_TRUE(readWholeFile(path, 10, bytes, &error)) << error.toStdString();
    EXPECT_EQ(bytes, QByteArray("0123456789"));
    // The limit is inclusive: ten bytes pass with 10 and fail with 9. A longer file is refused,
    // not cut to the limit.
    EXPECT_FALSE(readWholeFile(path, 9, bytes, &error));
}

// The index answers exactly as the scan does: first line of a key wins, case ignored, lines
// without "=" ignored, keys that are prefixes of others kept apart.
TEST(InputLimits, KeyIndexAgreesWithTheLookupItReplaces)
{
    // The digraph ǅ is a title-case letter, neither upper nor lower case. It is looked up below as
    // ǆ, which shows whether both lookups treat case in the same way.
    const QStringList lines{
        u"Name=first"_s, u"name=second"_s, u"no equals sign"_s, u"=empty key"_s, u"NameX=other"_s,
        u"省=湖南"_s, u"a=b=c"_s, u"ǅ=title-case digraph"_s, u"Ab="_s,
    };
    const KeyIndex index(lines);
    const QStringList keys{u"name"_s, u"NAME"_s, u"Name"_s, u"namex"_s, u""_s, u"省"_s, u"a"_s,
                           u"ǆ"_s, u"ab"_s, u"no equals sign"_s, u"missing"_s, u"nam"_s};
    for (const QString &key : keys) {
        SCOPED_TRACE(key.toStdString());
        EXPECT_EQ(index.value(key), keyValue(lines, key));
        // An empty value alone is ambiguous: "Ab=" exists with nothing after the sign, while a
        // missing key also reads as empty. Therefore has is compared as well.
        EXPECT_EQ(index.has(key), hasKey(lines, key));
    }
}

// Generated names: the first free number, as a scan of every zone would find it, through any
// sequence of additions and removals.
TEST(InputLimits, GeneratedZoneNamesMatchTheFirstFreeNumberThroughAddsAndRemoves)
{
    // The fixed seed makes each run take the same sequence, so a failing step can be repeated.
    std::mt19937 random(17);
    ZoneList zones;
    std::vector<int> numbers;   // generated number of each zone, in list order
    for (int step = 0; step < 600; ++step) {
        // The count is tested first, which also keeps the remainder by zoneCount below from
        // dividing by zero.
        const bool remove = zones.zoneCount() > 0 && random() % 3 == 0;
        if (remove) {
            const qsizetype index = 1 + qsizetype(random() % zones.zoneCount());
            zones.removeZone(index);
            // Zone indexes start at 1, vector positions at 0. The two lists must lose the same
            // entry or later expectations drift apart.
            numbers.erase(numbers.begin() + (index - 1));
        } else {
            // The plain search serves as the reference. After adding three zones and removing the
            // second, the numbers are 1 and 3, so the next name gets 2 although it goes to the end
            // of the list.
            int expected = 1;
            while (std::find(numbers.begin(), numbers.end(), expected) != numbers.end())
                ++expected;
            ASSERT_EQ(zones.nextGeneratedName(), formatMessage(zoneNamePattern(), {expected})) << "step " << step;
            const qsizetype index = zones.addZone();
            EXPECT_EQ(zones.key(index), formatMessage(zoneNamePattern(), {expected}));
            numbers.push_back(expected);
        }
        // Clearing midway checks that the numbering starts again at 1 and that no used number is
        // remembered from the earlier zones.
        if (step == 400) {
            zones.clearZones();
            numbers.clear();
        }
    }
}

TEST(InputLimits, LooseSplitWithALimitReadsOnlyWhatIsNeeded)
{
    const QString pipes(2000, u'|');
    struct Case { QString text; qsizetype max; QStringList expected; };
    // The limit is a number of separators in effect, so up to max + 1 items come back: 2 gives
    // three of the four items, and 2000 bars with 3 give four empty ones. A bar inside quotes does
    // not count.
    const Case cases[] = {
        {pipes, 3, {QString(), QString(), QString(), QString()}},
        {u"a|b|c"_s, 5, {u"a"_s, u"b"_s, u"c"_s}},
        {u"\"x|y\" | b |c|d"_s, 2, {u"x|y"_s, u"b"_s, u"c"_s}},
        {u"a|b|"_s, 9, {u"a"_s, u"b"_s, QString()}},
        {QString(), 4, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.left(20).toStdString());
        EXPECT_EQ(splitLoose(c.text, c.max), c.expected);
    }
    // Without a limit every item is there.
    EXPECT_EQ(splitLoose(pipes).size(), 2001);
}
