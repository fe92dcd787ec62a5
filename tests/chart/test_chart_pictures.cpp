// Every picture format written through the chart's writers and read back: metafile records by
// their layout, bitmaps by QImage, SVG as XML, PDF by its page box; failures keep old files.
#include "chart_test_support.h"

#include <QBuffer>
#include <QDir>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#ifdef DRELLOW_HAVE_QTSVG
#include <QSvgRenderer>
#endif

#include "chart/chart_pictures.h"
#include "chart/control_rate_chart.h"
#include "chart/chart_style.h"
#include "chart/metafile_picture.h"
#include "chart/png_writer.h"

using namespace Qt::StringLiterals;
using namespace drellow::chart;
using namespace drellow::charttest;

namespace {

// Sends one small curve through the chart's writers in every format and judges the result by
// parsing the bytes again, never against stored reference pictures. Most tests follow the same
// path: sampleCurve() goes into renderChartPicture(), the bytes go to a reader, and the
// expectations look at what the reader found. Structure is asserted before details, because the
// readers stop at the first broken record and their counts would then be partial. The tests share
// only this size and the sample curve, and files go into temporary folders, so the order of the
// tests does not matter. The last test leaves the chart out and paints straight onto a
// MetafilePicture.
const QSize kSize(528, 281);

ControlRateCurve sampleCurve()
{
    // The two lists pair up by position, and labels put the rainfall first: 75% with 22.1 becomes
    // "22.1,75%". Several tests search for these exact strings, so a change here must be carried
    // into them.
    return buildControlRateCurve({u"75%"_s, u"85%"_s}, {u"22.1"_s, u"33.9"_s});
}

// Any format other than Emf and Wmf is read as SVG, so pass only these three. The parse result is
// dropped: a broken picture shows up as missing texts in the caller's checks.
QStringList textsOf(PictureFormat format, const QByteArray &bytes)
{
    if (format == PictureFormat::Emf)
        return readEmf(bytes).texts;
    if (format == PictureFormat::Wmf)
        return readWmf(bytes).texts;
    bool ok = false;
    return svgTexts(bytes, &ok);
}

TEST(ChartPictures, VectorFormatsCarryTheAxisTitlesAndLabelsAsText)
{
    for (const PictureFormat format : {PictureFormat::Emf, PictureFormat::Wmf, PictureFormat::Svg}) {
        for (const bool labels : {true, false}) {
            SCOPED_TRACE(testing::Message() << pictureSuffix(format).toStdString() << " labels " << labels);
            const QByteArray bytes = renderChartPicture(format, kSize, sampleCurve(), {labels});
            // A text may arrive in pieces where its characters come from different fonts.
            const QString text = textsOf(format, bytes).join(QString());
            EXPECT_TRUE(text.contains(u"设计降雨量(mm)"_s)) << text.toStdString();
            EXPECT_TRUE(text.contains(u"年径流总量控制率(%)"_s));
            // 80.00 is not among the sample's values, so finding it shows that the chart's own
            // numbers are written as text too.
            EXPECT_TRUE(text.contains(u"80.00"_s));
            // Comparing with the flag checks both directions: the point labels must be there when
            // asked for and absent when not, while the texts above stay in either case.
            EXPECT_EQ(text.contains(u"33.9,85%"_s), labels);
            EXPECT_EQ(text.contains(u"22.1,75%"_s), labels);
        }
    }
}

// The font-family in effect on every text of an SVG: the nearest one on the text or around it.
QStringList svgTextFamilies(const QByteArray &svg)
{
    QStringList families;
    // A stack with one entry per open element, over an empty entry that lets the root element call
    // last(). An element without its own family pushes its parent's: a text without one, inside a
    // group with family F, is recorded as F. With none around it either, the text gives an empty
    // string, which the caller's comparison rejects.
    QStringList inEffect{QString()};
    QXmlStreamReader reader(svg);
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement()) {
            const auto attributes = reader.attributes();
            inEffect.append(attributes.hasAttribute(u"font-family"_s) ? attributes.value(u"font-family"_s).toString()
                                                                       : inEffect.last());
            if (reader.name() == u"text")
                families.append(inEffect.last());
        } else if (reader.isEndElement()) {
            // Undoes the push of the matching start element, so a following sibling inherits from
            // the parent and not from the element just closed.
            inEffect.removeLast();
        }
    }
    // Not fatal, because gtest's ASSERT macros cannot be used in a function that returns a value.
    EXPECT_FALSE(reader.hasError());
    return families;
}

TEST(ChartPictures, SvgTextsFallBackToTheLinuxAndTheGenericFamily)
{
    for (const bool labels : {true, false}) {
        const QStringList families = svgTextFamilies(renderChartPicture(PictureFormat::Svg, kSize, sampleCurve(), {labels}));
        // Without a minimum, a picture with no texts would pass, since the loop below would have
        // nothing to check.
        ASSERT_GE(families.size(), 4);
        for (const QString &family : families) {
            QStringList names = family.split(u',');
            for (QString &name : names)
                name = name.trimmed().remove(u'\'').remove(u'"');
            // The whole list is compared, order included, because a renderer tries the families
            // from left to right.
            EXPECT_EQ(names, (QStringList{u"Microsoft YaHei"_s, u"Noto Sans CJK SC"_s, u"sans-serif"_s}))
                << family.toStdString();
        }
    }
}

TEST(ChartPictures, FastPngReadsBackPixelForPixelWithItsResolution)
{
    for (const QSize size : {QSize(1, 1), QSize(3, 2), QSize(257, 31)}) {
        SCOPED_TRACE(size.width());
        QImage image(size, QImage::Format_RGB32);
        // Each channel follows its own formula, so swapped channels or shifted rows change the
        // picture: pixel (2, 1) is red 74, green 91, blue 3.
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x)
                image.setPixel(x, y, qRgb((x * 37) % 256, (y * 91) % 256, (x + y) % 256));
        const QByteArray png = encodeFastPng(image, 300);
        QImage read;
        ASSERT_TRUE(read.loadFromData(png, "PNG"));
        EXPECT_EQ(read.size(), size);
        EXPECT_EQ(read.convertToFormat(QImage::Format_RGB32), image);
        // PNG keeps whole pixels per metre, so 300 per inch is stored as 11811 and comes back as
        // 299.9994; hence the rounding.
        EXPECT_EQ(qRound(read.dotsPerMeterX() * 0.0254), 300);
        EXPECT_EQ(qRound(read.dotsPerMeterY() * 0.0254), 300);
    }
    EXPECT_TRUE(encodeFastPng(QImage(), 300).isEmpty());
    // The print picture: the logical size scaled to the resolution.
    QImage print;
    ASSERT_TRUE(print.loadFromData(renderPrintPng(kSize, 300, [](QPainter &p, const QRectF &area) {
        paintControlRateChart(p, area, sampleCurve(), {});
    }), "PNG"));
    // 528 x 281 at 300/96 is 1650 x 878.125, which toSize() rounds to 1650 x 878.
    EXPECT_EQ(print.size(), (QSizeF(kSize) * 300.0 / 96).toSize());
    EXPECT_TRUE(renderPrintPng(QSize(), 300, [](QPainter &, const QRectF &) {}).isEmpty());
    // This size is valid but would be 15625 pixels wide in print; the writer must answer with
    // empty bytes, as it does for an empty size.
    EXPECT_TRUE(renderPrintPng(QSize(5000, 10), 300, [](QPainter &, const QRectF &) {}).isEmpty());
}

// The text layer of a PDF as poppler's pdftotext reads it.
QString pdfText(const QByteArray &pdf)
{
    QTemporaryDir dir;
    QFile file(dir.filePath(u"curve.pdf"_s));
    if (!file.open(QIODevice::WriteOnly) || file.write(pdf) != pdf.size())
        return {};
    // Closing flushes what is still buffered; the other process could otherwise read a shortened
    // PDF.
    file.close();
    QProcess process;
    process.start(u"pdftotext"_s, {u"-enc"_s, u"UTF-8"_s, file.fileName(), u"-"_s});
    // This also fails when pdftotext cannot be started, so the program has to be installed where
    // this test runs.
    EXPECT_TRUE(process.waitForFinished(60000));
    return QString::fromUtf8(process.readAllStandardOutput());
}

TEST(ChartPictures, PdfTextIsTheTextWithoutRadicals)
{
#ifdef Q_OS_WIN
    GTEST_SKIP() << "poppler's pdftotext reads the PDF on Linux";
#endif
    ChartOptions options;
    options.targetRainfall = 33.9;
    options.targetRate = 85;
    const QString text = pdfText(renderChartPicture(PictureFormat::Pdf, kSize, sampleCurve(), options));
    for (const QString &words : {u"设计降雨量(mm)"_s, u"年径流总量控制率(%)"_s, u"33.9,85%"_s, u"目标：85%，33.9mm"_s})
        EXPECT_TRUE(text.contains(words)) << words.toStdString() << " in " << text.toStdString();
    // These code points are radicals that look like ordinary characters but do not compare equal,
    // so searching for the word fails. For example 目 is U+76EE, while its radical twin is U+2F6C.
    for (const QChar c : text)
        EXPECT_FALSE(c.unicode() >= 0x2E80 && c.unicode() <= 0x2FDF) << "radical U+" << std::hex << int(c.unicode());
    // Painting the PDF leaves the other formats' families as they were.
    EXPECT_EQ(chartFont(12).families().constFirst(), u"Microsoft YaHei"_s);
}

TEST(ChartPictures, EnhancedMetafileRecords)
{
    const EmfContents emf = readEmf(renderChartPicture(PictureFormat::Emf, kSize, sampleCurve(), {}));
    ASSERT_TRUE(emf.wellFormed);
    // Grid, axes and the series are lines, not pixels.
    EXPECT_GE(emf.polylines, 10);
    EXPECT_GE(emf.rectangles, 3);
    // The left axis title turns a quarter towards the top; the font is a real face.
    EXPECT_TRUE(emf.fontEscapements.contains(900)) << emf.fontEscapements.size();
    // Escapements count tenths of a degree: 900 is the quarter turn, 0 is level text.
    EXPECT_TRUE(emf.fontEscapements.contains(0));
    for (const QString &face : emf.fontFaces)
        EXPECT_FALSE(face.isEmpty());
}

TEST(ChartPictures, PlaceableMetafileRecordsAndScale)
{
    struct Case {
        QSize size;
        // The expected scale keeps the longer side within a signed 16-bit value, at most 32767:
        // 4000 x 8 is 32000, where 9 would give 36000, and 20000 already leaves no room for 2.
        int unitsPerPixel;
    };
    // Finer units than a pixel while the 16-bit coordinates allow them.
    for (const Case c : {Case{kSize, 10}, Case{QSize(4000, 3000), 8}, Case{QSize(20000, 300), 1}}) {
        SCOPED_TRACE(testing::Message() << c.size.width() << "x" << c.size.height());
        const WmfContents wmf = readWmf(renderChartPicture(PictureFormat::Wmf, c.size, sampleCurve(), {}));
        ASSERT_TRUE(wmf.wellFormed);
        EXPECT_EQ(wmf.width, c.size.width() * c.unitsPerPixel);
        EXPECT_EQ(wmf.height, c.size.height() * c.unitsPerPixel);
        // The resolution grows with the scale, so the printed size stays the same: 5280 units at
        // 960 per inch are 5.5 inches, just as 528 pixels at 96.
        EXPECT_EQ(wmf.unitsPerInch, 96 * c.unitsPerPixel);
        EXPECT_GE(wmf.polylines, 10);
        EXPECT_TRUE(wmf.fontEscapements.contains(900));
    }
    // Wider than any 16-bit coordinate: no picture rather than a wrong one.
    EXPECT_TRUE(renderChartPicture(PictureFormat::Wmf, QSize(40000, 100), sampleCurve(), {}).isEmpty());
}

TEST(ChartPictures, BitmapsAtTheChartSize)
{
    for (const PictureFormat format : {PictureFormat::Bmp, PictureFormat::Png}) {
        SCOPED_TRACE(pictureSuffix(format).toStdString());
        const QByteArray bytes = renderChartPicture(format, QSize(640, 400), sampleCurve(), {});
        QImage image;
        // Naming the format makes QImage decode the bytes as exactly that format.
        ASSERT_TRUE(image.loadFromData(bytes, pictureSuffix(format).toUpper().toLatin1().constData()));
        EXPECT_EQ(image.size(), QSize(640, 400));
        const InkCount ink = countInk(image);
        EXPECT_GT(ink.ink, 2000);
        EXPECT_GT(ink.red, 50);   // the curve
        if (format == PictureFormat::Bmp) {
            // The bit depth below sits at byte 28: 14 bytes of file header, then 14 into the info
            // header.
            EXPECT_EQ(bytes.left(2), "BM");
            EXPECT_EQ(readLittle<quint16>(bytes, 28), 24);   // bits per pixel
        }
    }
}

// The SVG is our own writer's: an independent renderer must draw from it the chart the bitmap
// shows, the curve in its red, the texts with their Chinese characters, the title in place.
TEST(ChartPictures, SvgDrawsTheSameChartAsTheBitmap)
{
#ifndef DRELLOW_HAVE_QTSVG
    GTEST_SKIP() << "no SVG renderer (Qt's SVG module) in this build to read the picture back";
#else
    const QSize size(640, 400);
    const QByteArray svg = renderChartPicture(PictureFormat::Svg, size, sampleCurve(), {});
    QSvgRenderer renderer(svg);
    ASSERT_TRUE(renderer.isValid());
    EXPECT_EQ(renderer.defaultSize(), size);
    QImage drawn(size, QImage::Format_RGB32);
    // A new QImage has undefined pixels, and countInk() would count whatever is not painted over.
    drawn.fill(Qt::white);
    QPainter painter(&drawn);
    renderer.render(&painter);
    painter.end();
    QImage bitmap;
    ASSERT_TRUE(bitmap.loadFromData(renderChartPicture(PictureFormat::Png, size, sampleCurve(), {}), "PNG"));
    const InkCount fromSvg = countInk(drawn);
    const InkCount fromBitmap = countInk(bitmap);
    // An absolute minimum first: two pictures without a curve would agree with each other in the
    // comparisons below.
    EXPECT_GT(fromSvg.red, 50);
    // Anti-aliasing differs between the two painters; the drawing does not.
    EXPECT_NEAR(fromSvg.ink, fromBitmap.ink, fromBitmap.ink * 0.25);
    EXPECT_NEAR(fromSvg.red, fromBitmap.red, fromBitmap.red * 0.35);
    // The title is an element of its own, not a text element, so svgTexts() does not return it and
    // the raw bytes are searched.
    EXPECT_TRUE(svg.contains("<title>年径流总量控制率曲线图</title>"));
    bool ok = false;
    const QStringList texts = svgTexts(svg, &ok);
    EXPECT_TRUE(ok);
    EXPECT_TRUE(texts.join(QString()).contains(u"年径流总量控制率(%)"_s));
#endif
}

TEST(ChartPictures, PdfPageIsTheChartSize)
{
    const QByteArray pdf = renderChartPicture(PictureFormat::Pdf, QSize(960, 480), sampleCurve(), {});
    ASSERT_TRUE(pdf.startsWith("%PDF-"));
    EXPECT_TRUE(pdf.trimmed().endsWith("%%EOF"));
    // Latin-1 maps each byte to one character, so the binary parts of the PDF cannot upset the
    // search.
    const QRegularExpressionMatch box
        = QRegularExpression(u"/MediaBox \\[0 0 ([0-9.]+) ([0-9.]+)\\]"_s).match(QString::fromLatin1(pdf));
    ASSERT_TRUE(box.hasMatch());
    EXPECT_NEAR(box.captured(1).toDouble(), 720, 1);   // 960 pixels at 96 per inch, in points
    EXPECT_NEAR(box.captured(2).toDouble(), 360, 1);
}

TEST(ChartPictures, SuffixesAndFormats)
{
    // The old suffix is replaced whatever its case, a missing one is added, and a dot in a
    // folder's name does not count as a suffix.
    const std::pair<QString, QString> renamed[] = {
        {withPictureSuffix(u"a/c.emf"_s, PictureFormat::Wmf), u"a/c.wmf"_s},
        {withPictureSuffix(u"c.EMF"_s, PictureFormat::Bmp), u"c.bmp"_s},
        {withPictureSuffix(u"c"_s, PictureFormat::Emf), u"c.emf"_s},
        {withPictureSuffix(u"x.y/c"_s, PictureFormat::Svg), u"x.y/c.svg"_s},
        {withPictureSuffix(u"湖北-武汉年径流总量控制率曲线图.png"_s, PictureFormat::Pdf), u"湖北-武汉年径流总量控制率曲线图.pdf"_s},
    };
    for (const auto &[actual, expected] : renamed)
        EXPECT_EQ(actual, expected);
    // Case is ignored but spaces are not trimmed: "WMF" is known, "emf " is not.
    const std::pair<QString, std::optional<PictureFormat>> suffixes[] = {
        {u"emf"_s, PictureFormat::Emf}, {u"WMF"_s, PictureFormat::Wmf}, {u"Bmp"_s, PictureFormat::Bmp},
        {u"svg"_s, PictureFormat::Svg}, {u"png"_s, PictureFormat::Png}, {u"pdf"_s, PictureFormat::Pdf},
        {u"jpg"_s, std::nullopt},       {QString(), std::nullopt},      {u"emf "_s, std::nullopt},
    };
    for (const auto &[suffix, format] : suffixes)
        EXPECT_EQ(pictureFormatForSuffix(suffix), format) << suffix.toStdString();
}

TEST(ChartPictures, FailedSaveKeepsTheOldFileAndSaysWhy)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"曲线.wmf"_s);
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old picture");
    old.close();

    QString error;
    // A picture this wide cannot be rendered as Wmf, so the save fails for lack of a picture while
    // the path itself is writable.
    EXPECT_FALSE(saveChartPicture(path, PictureFormat::Wmf, QSize(40000, 100), sampleCurve(), {}, &error));
    EXPECT_EQ(readFile(path), "old picture");
    EXPECT_TRUE(error.contains(u"曲线.wmf"_s)) << error.toStdString();

    const QString missingFolder = dir.filePath(u"没有此文件夹/c.emf"_s);
    EXPECT_FALSE(saveChartPicture(missingFolder, PictureFormat::Emf, kSize, sampleCurve(), {}, &error));
    EXPECT_TRUE(error.contains(u"没有此文件夹"_s)) << error.toStdString();
    // The save must not create the missing folder either.
    EXPECT_FALSE(QFile::exists(missingFolder));

    // The same path now succeeds, which shows that an existing file is replaced and that the
    // failure above left nothing in the way.
    ASSERT_TRUE(saveChartPicture(path, PictureFormat::Wmf, kSize, sampleCurve(), {}, &error)) << error.toStdString();
    EXPECT_TRUE(readWmf(readFile(path)).wellFormed);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{u"曲线.wmf"_s});   // no temporary left behind
}

TEST(MetafilePicture, TransformedShapesAndImages)
{
    // Shapes the chart does not draw today still come out where the painter put them.
    MetafilePicture picture(MetafileFormat::Emf, QSize(200, 100));
    QPainter painter(&picture);
    painter.setBrush(Qt::green);
    // From here a point (x, y) lands on pixel (50 + 2x, 20 + 2y): the ellipse spans 50 to 70
    // across, and the image's corner (20, 10) lands on (90, 40).
    painter.translate(50, 20);
    painter.scale(2, 2);
    painter.drawEllipse(QRectF(0, 0, 10, 10));
    QImage dot(4, 4, QImage::Format_RGB32);
    dot.fill(Qt::blue);
    painter.drawImage(QPointF(20, 10), dot);
    painter.end();
    const QByteArray bytes = picture.data();
    const EmfContents emf = readEmf(bytes);
    ASSERT_TRUE(emf.wellFormed);
    int polygons = 0, bitmaps = 0;
    // Steps by each record's own size, which would never advance on a size of zero; the wellFormed
    // assertion above rules that out.
    for (qsizetype at = 0; at + 8 <= bytes.size(); at += readLittle<quint32>(bytes, at + 4)) {
        const quint32 type = readLittle<quint32>(bytes, at);
        if (type == 3) {   // polygon: bounds, then count; 20 logical units per pixel
            ++polygons;
            // Offsets 8 and 16 are the left and right of the bounds. The tolerance of 20 units is
            // one pixel.
            EXPECT_NEAR(readLittle<qint32>(bytes, at + 8), 50 * 20, 20);
            EXPECT_NEAR(readLittle<qint32>(bytes, at + 16), 70 * 20, 20);
        }
        if (type == 81) {   // StretchDIBits: bounds, destination x and y
            ++bitmaps;
            EXPECT_EQ(readLittle<qint32>(bytes, at + 24), 90 * 20);
            EXPECT_EQ(readLittle<qint32>(bytes, at + 28), 40 * 20);
        }
    }
    EXPECT_EQ(polygons, 1);
    EXPECT_EQ(bitmaps, 1);
}

} // namespace
