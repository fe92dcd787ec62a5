// drellow-cli curve as a process, and its metafiles opened by independent readers: LibreOffice
// (EMF and WMF to PNG) and libwmf (WMF to SVG). Tests that need a reader skip without it.
#include "chart_test_support.h"

#include <QDir>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;
using namespace drellow::charttest;

namespace {

// Each test gets a fixture of its own and with it a fresh temporary folder, which goes when the
// test ends. The assertion in SetUp keeps the test body from running when the folder could not be
// made.
class CliCurve : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QString file(const QString &name) const { return dir.filePath(name); }
    QTemporaryDir dir;
};

TEST_F(CliCurve, WritesEveryFormatOfTheCitysCurve)
{
    // 湖北-武汉: 50% = 12.7 mm up to 90% = 55.5 mm.
    for (const QString &suffix : {u"emf"_s, u"wmf"_s, u"bmp"_s, u"svg"_s, u"png"_s, u"pdf"_s}) {
        SCOPED_TRACE(suffix.toStdString());
        // The suffix of the output name is all that tells the program which format to write; no
        // other argument differs between the rounds.
        const QString out = file(u"c."_s + suffix);
        const ProcessRun run = runCli({u"curve"_s, u"湖北"_s, u"武汉"_s, u"-o"_s, out});
        ASSERT_TRUE(run.finished);
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        const QByteArray bytes = readFile(out);
        if (suffix == u"emf"_s) {
            const EmfContents emf = readEmf(bytes);
            EXPECT_TRUE(emf.wellFormed);
            // The list's contains compares whole entries, so each label must arrive as one text
            // record and not in pieces.
            EXPECT_TRUE(emf.texts.contains(u"12.7,50%"_s) && emf.texts.contains(u"55.5,90%"_s));
        } else if (suffix == u"wmf"_s) {
            EXPECT_TRUE(readWmf(bytes).texts.contains(u"43.5,85%"_s));
        } else if (suffix == u"svg"_s) {
            bool ok = false;
            EXPECT_TRUE(svgTexts(bytes, &ok).contains(u"35.5,80%"_s));
            EXPECT_TRUE(ok);
        } else if (suffix == u"pdf"_s) {
            EXPECT_TRUE(bytes.startsWith("%PDF-"));
        } else {
            // No size is passed, so this is the size the program takes by default.
            EXPECT_EQ(QImage::fromData(bytes).size(), QSize(528, 281));   // the window's first chart size
        }
    }
}

TEST_F(CliCurve, SizeAndLabelsOptions)
{
    const ProcessRun sized = runCli({u"curve"_s, u"湖北"_s, u"武汉"_s, u"-o"_s, file(u"big.png"_s), u"--size"_s, u"1000x600"_s});
    ASSERT_EQ(sized.exitCode, 0) << sized.err.toStdString();
    EXPECT_EQ(QImage(file(u"big.png"_s)).size(), QSize(1000, 600));

    const ProcessRun bare = runCli({u"curve"_s, u"湖北"_s, u"武汉"_s, u"--no-labels"_s, u"-o"_s, file(u"bare.svg"_s)});
    ASSERT_EQ(bare.exitCode, 0) << bare.err.toStdString();
    bool ok = false;
    const QStringList texts = svgTexts(readFile(file(u"bare.svg"_s)), &ok);
    EXPECT_TRUE(ok);
    // The title may be split over several text elements, hence the join. Finding it also shows
    // that the list is not empty, without which the loop below would pass with nothing to check.
    EXPECT_TRUE(texts.join(QString()).contains(u"设计降雨量(mm)"_s));
    // A point label looks like 12.7,50%: a comma inside and a percent sign last. The axis title
    // with (%) ends in a bracket, so it is not taken for one.
    for (const QString &text : texts)
        EXPECT_FALSE(text.endsWith(u'%') && text.contains(u','))
            << "a point label with --no-labels: " << text.toStdString();
}

TEST_F(CliCurve, WrongRequestsAreRefusedWithTheirExitCodes)
{
    // The expected codes are 2 for a request that is incomplete or has a bad value, 4 for a region
    // that is not found and 1 for a picture that cannot be saved. The message is only a part of
    // what standard error must contain.
    struct Case {
        const char *name;
        QStringList arguments;
        int exitCode;
        QString message;
    };
    // Shared by the cases that are refused for something other than the output name, so one check
    // after the loop covers them together.
    const QString out = file(u"c.png"_s);
    const QList<Case> cases = {
        {"unknown picture type", {u"curve"_s, u"湖北"_s, u"武汉"_s, u"-o"_s, file(u"c.jpg"_s)}, 2, u"不支持的图片格式"_s},
        {"no output", {u"curve"_s, u"湖北"_s, u"武汉"_s}, 2, u"缺少输出文件"_s},
        {"size without height", {u"curve"_s, u"湖北"_s, u"武汉"_s, u"-o"_s, out, u"--size"_s, u"600"_s}, 2, u"图片尺寸有误"_s},
        {"size zero", {u"curve"_s, u"湖北"_s, u"武汉"_s, u"-o"_s, out, u"--size"_s, u"0x400"_s}, 2, u"图片尺寸有误"_s},
        {"size too large", {u"curve"_s, u"湖北"_s, u"武汉"_s, u"-o"_s, out, u"--size"_s, u"20000x400"_s}, 2, u"图片尺寸有误"_s},
        {"city missing", {u"curve"_s, u"湖北"_s, u"-o"_s, out}, 2, u"用法"_s},
        {"unknown city", {u"curve"_s, u"湖北"_s, u"不存在市"_s, u"-o"_s, out}, 4, u"没有找到地区“湖北-不存在市”"_s},
        {"folder that does not exist", {u"curve"_s, u"湖北"_s, u"武汉"_s, u"-o"_s, file(u"无/c.png"_s)}, 1, u"无法保存图片"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const ProcessRun run = runCli(c.arguments);
        // A run that crashes or times out leaves the exit code at -1; stopping here keeps that
        // apart from a wrong code.
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_TRUE(run.err.contains(c.message)) << run.err.toStdString();
    }
    EXPECT_FALSE(QFile::exists(out));
}

TEST_F(CliCurve, LibreOfficeOpensBothMetafiles)
{
    const QString soffice = QStandardPaths::findExecutable(u"soffice"_s);
    if (soffice.isEmpty())
        GTEST_SKIP() << "LibreOffice is not installed";
    // The base names differ because both pictures are converted into one folder, where the results
    // are told apart only by base name: emf-curve.png and wmf-curve.png.
    for (const QString &name : {u"emf-curve.emf"_s, u"wmf-curve.wmf"_s}) {
        const ProcessRun run = runCli({u"curve"_s, u"湖北"_s, u"武汉"_s, u"-o"_s, file(name)});
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    }
    // One conversion of both files, with a profile of its own so that it runs beside others.
    const ProcessRun converted = runProcess(
        soffice, {u"-env:UserInstallation=file://"_s + file(u"profile"_s), u"--headless"_s, u"--convert-to"_s, u"png"_s,
                  u"--outdir"_s, file(u"png"_s), file(u"emf-curve.emf"_s), file(u"wmf-curve.wmf"_s)});
    // Only the end of the process is checked here. Whether the conversion worked is decided by
    // loading the images, with the converter's error output shown if one is missing.
    ASSERT_TRUE(converted.finished);
    for (const QString &name : {u"png/emf-curve.png"_s, u"png/wmf-curve.png"_s}) {
        SCOPED_TRACE(name.toStdString());
        const QImage image(file(name));
        ASSERT_FALSE(image.isNull()) << converted.err.toStdString();
        // The converter chooses the pixel size itself, so the counts are compared with lower
        // bounds and not with exact numbers.
        const InkCount ink = countInk(image);
        EXPECT_GT(ink.ink, 3000);   // frame, grid, text
        EXPECT_GT(ink.red, 100);    // the curve and its markers
    }
}

TEST_F(CliCurve, LibwmfReadsTheWindowsMetafile)
{
    const QString wmf2svg = QStandardPaths::findExecutable(u"wmf2svg"_s);
    if (wmf2svg.isEmpty())
        GTEST_SKIP() << "libwmf (wmf2svg) is not installed";
    ASSERT_EQ(runCli({u"curve"_s, u"湖北"_s, u"武汉"_s, u"-o"_s, file(u"c.wmf"_s)}).exitCode, 0);
    const ProcessRun run = runProcess(wmf2svg, {u"-o"_s, file(u"c.svg"_s), file(u"c.wmf"_s)});
    ASSERT_TRUE(run.finished);
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    // libwmf copies the text's bytes as they are, so the document is read as bytes, not as XML.
    const QByteArray svg = readFile(file(u"c.svg"_s));
    // The bracket before and the closing tag after make this match a whole text and not part of a
    // longer one. Both texts are plain ASCII, so they read the same whatever encoding the other
    // texts have.
    EXPECT_TRUE(svg.contains(">90.00</text>"));
    EXPECT_TRUE(svg.contains(">12.7,50%</text>"));
    EXPECT_GE(svg.count("<polyline"), 20);
}

} // namespace
