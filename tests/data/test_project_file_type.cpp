// The project file type of the desktop: the shared-mime-info definition the package installs,
// compiled by update-mime-database into a private data folder and asked through Qt's own MIME
// database, which follows the same rules as the file managers. Project files are recognised by
// their first line, whatever their name; other text files stay text/plain.
#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QMimeDatabase>
#include <QProcess>
#include <QTemporaryDir>
#include "core/textfile.h"
#include "rainfall_test_support.h"

using namespace Qt::StringLiterals;
using namespace drellow;
using namespace drellow::rainfall_testing;

namespace {

const QString ProjectType = u"application/x-drellow-project"_s;
const QString PlainText = u"text/plain"_s;

class ProjectFileTypeTest : public ::testing::Test {
protected:
    // One MIME database for the whole suite: Qt reads the folders once per process.
    static void SetUpTestSuite()
    {
        dataHome_ = new QTemporaryDir;
        const QString packages = dataHome_->path() + u"/mime/packages/"_s;
        QDir().mkpath(packages);
        QFile::copy(u"/usr/share/mime/packages/freedesktop.org.xml"_s, packages + u"freedesktop.org.xml"_s);
        QFile::copy(QStringLiteral(DRELLOW_SOURCE_DIR "/src/app/packaging/drellow-mime.xml"),
                    packages + u"com.korvanta.Drellow.xml"_s);
        qputenv("XDG_DATA_HOME", QFile::encodeName(dataHome_->path()));
        qputenv("XDG_DATA_DIRS", QFile::encodeName(dataHome_->path()));

        QProcess update;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"PKGSYSTEM_ENABLE_FSYNC"_s, u"0"_s);   // a throw-away folder
        update.setProcessEnvironment(environment);
        update.start(u"update-mime-database"_s, {dataHome_->path() + u"/mime"_s});
        update.waitForFinished(30000);
        updateOutput_ = QString::fromLocal8Bit(update.readAllStandardOutput() + update.readAllStandardError());
        updateOk_ = update.exitStatus() == QProcess::NormalExit && update.exitCode() == 0;
    }

    static void TearDownTestSuite()
    {
        delete dataHome_;
        dataHome_ = nullptr;
    }

    static QTemporaryDir *dataHome_;
    static QString updateOutput_;
    static bool updateOk_;
};

QTemporaryDir *ProjectFileTypeTest::dataHome_ = nullptr;
QString ProjectFileTypeTest::updateOutput_;
bool ProjectFileTypeTest::updateOk_ = false;

} // namespace

TEST_F(ProjectFileTypeTest, ProjectFilesAreKnownByTheirFirstLineOnly)
{
#ifdef Q_OS_WIN
    GTEST_SKIP() << "a freedesktop.org MIME type; Windows knows project files by the installer's registry entries";
#endif
    ASSERT_TRUE(QFileInfo::exists(u"/usr/share/mime/packages/freedesktop.org.xml"_s))
        << "shared-mime-info is needed (tools/deps.sh installs it)";
    ASSERT_TRUE(updateOk_) << updateOutput_.toStdString();
    EXPECT_TRUE(updateOutput_.trimmed().isEmpty()) << updateOutput_.toStdString();   // no warnings

    TextLines sample;
    ASSERT_TRUE(readTextFile(QStringLiteral(DRELLOW_SOURCE_DIR "/samples/三分区示例.txt"), sample));
    ASSERT_TRUE(sample.lines.first().startsWith(u"SIGN="_s));
    QStringList signatureSecond = sample.lines;
    signatureSecond.prepend(u"备注=另一程序的文件"_s);

    QTemporaryDir files;
    struct Case {
        const char *what;
        QString name;
        QByteArray bytes;
        QString type;
    };
    const Case cases[] = {
        {"GBK project", u"三分区示例.txt"_s, encoded(sample.lines, "GBK", false), ProjectType},
        {"UTF-8 project after a byte-order mark", u"工程.txt"_s, encoded(sample.lines, "UTF-8", true), ProjectType},
        {"UTF-16LE project", u"工程16.txt"_s, encoded(sample.lines, "UTF-16LE", true), ProjectType},
        {"UTF-16BE project", u"工程16be.txt"_s, encoded(sample.lines, "UTF-16BE", true), ProjectType},
        {"project without an ending", u"工程"_s, encoded(sample.lines, "GBK", false), ProjectType},
        {"project with another ending", u"工程.dat"_s, encoded(sample.lines, "GBK", false), ProjectType},
        {"ordinary text", u"说明.txt"_s, encoded({u"海绵城市设计说明"_s}, "GBK", false), PlainText},
        {"ordinary text without an ending", u"说明"_s, encoded({u"海绵城市设计说明"_s}, "GBK", false), PlainText},
        {"signature on the second line", u"备注.txt"_s, encoded(signatureSecond, "GBK", false), PlainText},
        {"another signature text", u"他人.txt"_s, encoded({u"SIGN=Drellow"_s, u"DATA_VERSION=1.00"_s}, "GBK", false), PlainText},
        // Read as GBK by the program, so not a project it opens.
        {"UTF-8 without byte-order mark", u"无标记.txt"_s, encoded(sample.lines, "UTF-8", false), PlainText},
    };
    const QMimeDatabase mimeTypes;
    for (const Case &c : cases) {
        const QString path = files.path() + u'/' + c.name;
        ASSERT_TRUE(writeFile(path, c.bytes)) << c.what;
        EXPECT_EQ(mimeTypes.mimeTypeForFile(path).name().toStdString(), c.type.toStdString()) << c.what;
    }
    // A project is still text for programs that only know text/plain.
    EXPECT_TRUE(mimeTypes.mimeTypeForName(ProjectType).inherits(PlainText));
}
