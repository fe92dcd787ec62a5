// The build tool that zips the unpacked built-in templates, run on folders with Chinese names
// (a Chinese user name on Windows puts them in every build path): the archive must be made where
// it was asked for, with every part and its UTF-8 name, [Content_Types].xml first.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include "report/docx_package.h"

using namespace Qt::StringLiterals;
using namespace drellow;

namespace {

void writeFile(const QString &path, const QByteArray &bytes)
{
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath())) << path.toStdString();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(bytes);
}

// The name of the archive's first entry, read from its local header.
QByteArray firstEntryName(const QByteArray &zip)
{
    if (zip.size() < 30 || !zip.startsWith("PK\x03\x04"))
        return {};
    const int length = uchar(zip[26]) | uchar(zip[27]) << 8;
    return zip.mid(30, length);
}

TEST(TemplatePackerTest, PacksFoldersWithChineseNames)
{
    QTemporaryDir root(QDir::tempPath() + u"/模板打包-XXXXXX"_s);
    ASSERT_TRUE(root.isValid());
    const QString source = root.filePath(u"模板/计算书一"_s);
    const QString output = root.filePath(u"输出 文件夹/计算书一.docx"_s);
    const std::map<QString, QByteArray> parts{
        {u"[Content_Types].xml"_s, "<Types/>"},
        {u"word/document.xml"_s, "<w:document/>"},
        {u"word/media/示意图.png"_s, QByteArray("\x89PNG\r\n\x1a\n", 8)},
        {u"docProps/app.xml"_s, "<Properties/>"},
    };
    for (const auto &[name, bytes] : parts)
        writeFile(source + u'/' + name, bytes);
    ASSERT_TRUE(QDir().mkpath(QFileInfo(output).absolutePath()));

    QProcess pack;
    pack.start(QString::fromUtf8(DRELLOW_DOCX_PACK), {output, source});
    ASSERT_TRUE(pack.waitForFinished(60000));
    ASSERT_EQ(pack.exitCode(), 0) << pack.readAllStandardError().toStdString();

    QFile file(output);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << "no archive where it was asked for";
    const QByteArray zip = file.readAll();
    EXPECT_EQ(firstEntryName(zip), QByteArray("[Content_Types].xml"));
    QString error;
    const std::optional<DocxPackage> package = DocxPackage::fromBytes(zip, &error);
    ASSERT_TRUE(package) << error.toStdString();
    EXPECT_EQ(package->parts, parts);
    EXPECT_FALSE(QFileInfo::exists(output + u".part"_s));
}

TEST(TemplatePackerTest, RefusesAFolderWithoutContentTypes)
{
    QTemporaryDir root(QDir::tempPath() + u"/模板打包-XXXXXX"_s);
    ASSERT_TRUE(root.isValid());
    const QString source = root.filePath(u"无类型"_s);
    writeFile(source + u"/word/document.xml"_s, "<w:document/>");
    const QString output = root.filePath(u"结果.docx"_s);

    QProcess pack;
    pack.start(QString::fromUtf8(DRELLOW_DOCX_PACK), {output, source});
    ASSERT_TRUE(pack.waitForFinished(60000));
    EXPECT_NE(pack.exitCode(), 0);
    EXPECT_TRUE(pack.readAllStandardError().contains("[Content_Types].xml"));
    EXPECT_FALSE(QFileInfo::exists(output));
}

} // namespace
