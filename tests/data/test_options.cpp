// The user folder and options.ini with its two View options.
#include <gtest/gtest.h>

#include <QStandardPaths>
#include <QTemporaryDir>

#include "data/options.h"
#include "data_test_support.h"

using namespace Qt::StringLiterals;
using namespace drellow;
using drellow::testing::encodeLines;
using drellow::testing::readBytes;
using drellow::testing::writeBytes;

// The location is checked as text at both ends: it has to start with Qt's generic config location
// and end with the closing slash. Folder creation is tried on a temporary directory instead.
TEST(Options, UserFolderLiesUnderTheConfigLocation)
{
    const QString folder = userFolderPath();
    EXPECT_TRUE(folder.endsWith(u"/korvanta/Drellow/"_s)) << folder.toStdString();
    EXPECT_TRUE(folder.startsWith(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)));

    QTemporaryDir dir;
    // Neither "a" nor "b" exists yet, so one call has to create the whole chain of four levels and
    // accept the trailing slash.
    const QString nested = dir.filePath(u"a/b/korvanta/Drellow/"_s);
    EXPECT_TRUE(ensureUserFolder(nested));
    EXPECT_TRUE(QFileInfo(nested).isDir());
    ASSERT_TRUE(writeBytes(dir.filePath(u"file"_s), "x"));
    QString error;
    // "file" is a regular file standing where a parent folder would be needed, so "file/sub"
    // cannot be created whatever the permissions are.
    EXPECT_FALSE(ensureUserFolder(dir.filePath(u"file/sub"_s), &error));
    EXPECT_FALSE(error.isEmpty());
}

// Both options default to true, so a value that is absent or not understood has to read as true
// instead of as a zero.
TEST(Options, DefaultsWhenAbsentOrUnreadable)
{
    QTemporaryDir dir;
    const Options absent = loadOptions(optionsFilePath(dir.path()));
    EXPECT_TRUE(absent.showFlowCoefficient);
    EXPECT_TRUE(absent.autoRelateAddLid);

    const QString path = optionsFilePath(dir.path());
    ASSERT_TRUE(writeBytes(path, "[OPTION]\r\n\xE6\x98\xBE=0\r\n"));   // another key only
    // The section exists and its one key holds 0, yet the option stays true: a 0 under a different
    // key must not be taken for this one.
    EXPECT_TRUE(loadOptions(path).showFlowCoefficient);
    ASSERT_TRUE(writeBytes(path, encodeLines({u"[OPTION]"_s, u"显示流量径流系数=abc"_s, u"自动关联添加="_s},
                                             "UTF-8", false)));
    // Neither "abc" nor an empty value is a usable number, so both keys fall back to their
    // defaults.
    EXPECT_TRUE(loadOptions(path).showFlowCoefficient);
    EXPECT_TRUE(loadOptions(path).autoRelateAddLid);
}

TEST(Options, SavedValuesComeBackAndAreWrittenAsOneOrZero)
{
    QTemporaryDir dir;
    const QString path = optionsFilePath(dir.path());
    // The same file is reused in each round, so the second and third saves have to replace the
    // values already there.
    for (const Options &wanted : {Options{false, true}, Options{true, false}, Options{false, false}}) {
        ASSERT_TRUE(saveOptions(path, wanted));
        const Options back = loadOptions(path);
        EXPECT_EQ(back.showFlowCoefficient, wanted.showFlowCoefficient);
        EXPECT_EQ(back.autoRelateAddLid, wanted.autoRelateAddLid);
    }
    // The last pair saved was false and false, hence two zeros. Comparing the whole text also
    // fixes the key order and the CR LF ends, and shows that three saves left one line per key.
    EXPECT_EQ(QString::fromUtf8(readBytes(path)), u"[OPTION]\r\n显示流量径流系数=0\r\n自动关联添加=0\r\n"_s);
}

// The starting file holds just one of the two keys, so reading mixes a stored 0 with a default of
// true.
TEST(Options, KeepsOtherSectionsAndReadsLegacyGbk)
{
    QTemporaryDir dir;
    const QString path = optionsFilePath(dir.path());
    // An options file in the legacy code page, with another section after ours.
    ASSERT_TRUE(writeBytes(path, encodeLines({u"[OPTION]"_s, u"自动关联添加=0"_s, QString(), u"[窗口]"_s,
                                              u"宽度=800"_s}, "GBK", false)));
    EXPECT_FALSE(loadOptions(path).autoRelateAddLid);
    EXPECT_TRUE(loadOptions(path).showFlowCoefficient);

    ASSERT_TRUE(saveOptions(path, Options{false, true}));
    const QString text = QString::fromUtf8(readBytes(path));
    // The existing key changes from 0 to 1 in its place, while the absent one is added at the end
    // of its section, before the blank line. The text is decoded as UTF-8, so the save has also
    // moved the file out of GBK.
    EXPECT_EQ(text, u"[OPTION]\r\n自动关联添加=1\r\n显示流量径流系数=0\r\n\r\n[窗口]\r\n宽度=800\r\n"_s);

    QString error;
    // Saving does not create the absent parent folder; it fails with a message that names the
    // file.
    EXPECT_FALSE(saveOptions(dir.filePath(u"missing/options.ini"_s), Options{}, &error));
    EXPECT_TRUE(error.contains(u"options.ini"_s));
}

// Unlike the two View options, this one reads as false when its key is absent.
TEST(Options, AlsoWritePdfIsOffUntilSavedAndLeavesTheViewOptionsAlone)
{
    QTemporaryDir dir;
    const QString path = optionsFilePath(dir.path());
    EXPECT_FALSE(loadAlsoWritePdf(path));
    ASSERT_TRUE(saveOptions(path, Options{false, true}));
    // The file and its section now exist but the PDF key does not, which has to read the same as
    // having no file.
    EXPECT_FALSE(loadAlsoWritePdf(path));

    ASSERT_TRUE(saveAlsoWritePdf(path, true));
    EXPECT_TRUE(loadAlsoWritePdf(path));
    // The view options keep their values; saving them keeps the PDF option.
    EXPECT_FALSE(loadOptions(path).showFlowCoefficient);
    ASSERT_TRUE(saveOptions(path, Options{true, false}));
    EXPECT_TRUE(loadAlsoWritePdf(path));
    ASSERT_TRUE(saveAlsoWritePdf(path, false));
    // The PDF key stands last because it was added after the View keys existed, and switching it
    // off writes 0 instead of removing the line.
    EXPECT_EQ(QString::fromUtf8(readBytes(path)), u"[OPTION]\r\n显示流量径流系数=1\r\n自动关联添加=0\r\n同时输出PDF=0\r\n"_s);
}

// The folder last chosen in a file dialog has a section of its own; the options keep theirs, and
// a folder holding "=" or non-ASCII text reads back as written.
TEST(Options, LastFolderIsKeptBesideTheOptions)
{
    QTemporaryDir dir;
    const QString path = optionsFilePath(dir.path());
    EXPECT_EQ(loadLastFolder(path), QString());   // no file yet
    ASSERT_TRUE(saveOptions(path, Options{false, true}));
    // The stored line has two "=" signs, so the value has to start after the first one and keep
    // the second.
    const QString folder = u"/home/设计/a=b 工程"_s;
    ASSERT_TRUE(saveLastFolder(path, folder));
    EXPECT_EQ(loadLastFolder(path), folder);
    EXPECT_FALSE(loadOptions(path).showFlowCoefficient);
    ASSERT_TRUE(saveOptions(path, Options{true, true}));
    EXPECT_EQ(loadLastFolder(path), folder);
    ASSERT_TRUE(saveLastFolder(path, u"/tmp"_s));
    // The second folder replaced the first, leaving one LastFolder line, and the blank line before
    // the section was not doubled by the saves in between.
    EXPECT_EQ(QString::fromUtf8(readBytes(path)),
              u"[OPTION]\r\n显示流量径流系数=1\r\n自动关联添加=1\r\n\r\n[FOLDERS]\r\nLastFolder=/tmp\r\n"_s);
}
