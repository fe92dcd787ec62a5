/*
 * Turns a control-rate curve into the bytes of a picture file and saves them. renderChartPicture
 * picks the route: a MetafilePicture for EMF, WMF and SVG, a PDF writer, or a raster image for BMP
 * and PNG. The file formats are painted over the same logical rectangle, so the layout area does
 * not depend on the format. Empty bytes mean failure along the whole path, until saveChartPicture
 * turns them into a message. Pictures for documents go through renderPrintPng, which enlarges the
 * painter's scale and leaves the logical size alone.
 */
#include "chart/chart_pictures.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QPageSize>
#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>

#include "chart/chart_style.h"
#include "chart/metafile_picture.h"
#include "chart/png_writer.h"

using namespace Qt::StringLiterals;

namespace drellow::chart {

namespace {

// One logical chart pixel is 1/96 inch; the PDF page size and the print scale are both derived
// from this.
constexpr int kPixelsPerInch = 96;

QString pictureTitle()
{
    return u"年径流总量控制率曲线图"_s;
}

QByteArray encodeImage(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // A failed save gives empty bytes, so a partly written picture is not passed on.
    return image.save(&buffer, format) ? bytes : QByteArray();
}

QByteArray renderMetafile(MetafileFormat format, QSize size, const ControlRateCurve &curve, const ChartOptions &options)
{
    MetafilePicture picture(format, size, pictureTitle());
    QPainter painter;
    if (!painter.begin(&picture))
        return {};
    paintControlRateChart(painter, QRectF(QPointF(0, 0), size), curve, options);
    // Painting ends before the bytes are taken, so that whatever the device adds on closing is in
    // them.
    painter.end();
    return picture.data();
}

QByteArray renderPdf(QSize size, const ControlRateCurve &curve, const ChartOptions &options)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setTitle(pictureTitle());
    writer.setCreator(u"Drellow"_s);
    // At 96 dpi one painter unit is one chart pixel, so the rectangle used for the other formats
    // fills the page exactly.
    writer.setResolution(kPixelsPerInch);
    // Points are 1/72 inch: a chart 960 pixels wide becomes 720 points, or 10 inches. ExactMatch
    // keeps Qt from snapping to a standard paper size of nearly the same dimensions.
    writer.setPageSize(QPageSize(QSizeF(size) * 72.0 / kPixelsPerInch, QPageSize::Point, QString(),
                                 QPageSize::ExactMatch));
    // A margin would move the painting origin inwards and push the right and bottom edges of the
    // chart off the page.
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    // The PDF's text layer names each glyph's first code point: with the system's Noto the
    // Kangxi radical "⾬" instead of 雨. The copy without radicals keeps the text searchable.
    const ScopedChartFamilies families(pdfChartFamilies());
    QPainter painter;
    if (!painter.begin(&writer))
        return {};
    paintControlRateChart(painter, QRectF(QPointF(0, 0), size), curve, options);
    // The PDF is complete in the buffer only after end(), so bytes must not be returned earlier.
    painter.end();
    return bytes;
}

} // namespace

QString pictureSuffix(PictureFormat format)
{
    switch (format) {
    case PictureFormat::Emf: return u"emf"_s;
    case PictureFormat::Wmf: return u"wmf"_s;
    case PictureFormat::Bmp: return u"bmp"_s;
    case PictureFormat::Svg: return u"svg"_s;
    case PictureFormat::Png: return u"png"_s;
    case PictureFormat::Pdf: return u"pdf"_s;
    }
    return {};
}

std::optional<PictureFormat> pictureFormatForSuffix(const QString &suffix)
{
    // Compared with pictureSuffix itself, so the spellings are kept in one place. The suffix comes
    // without its dot: "PNG" matches, ".png" does not.
    for (const PictureFormat f : {PictureFormat::Emf, PictureFormat::Wmf, PictureFormat::Bmp, PictureFormat::Svg,
                                  PictureFormat::Png, PictureFormat::Pdf})
        if (suffix.compare(pictureSuffix(f), Qt::CaseInsensitive) == 0)
            return f;
    return std::nullopt;
}

QString withPictureSuffix(const QString &path, PictureFormat format)
{
    const QFileInfo info(path);
    const QString suffix = info.suffix();
    // Only the last suffix of the file name goes, with its dot: "a.b.svg" becomes "a.b.png" for
    // PNG. Dots in folder names do not count, so "run.1/chart" becomes "run.1/chart.png".
    const QString stem = suffix.isEmpty() ? path : path.left(path.size() - suffix.size() - 1);
    return stem + u'.' + pictureSuffix(format);
}

QImage renderChartImage(QSize size, const ControlRateCurve &curve, const ChartOptions &options)
{
    if (size.isEmpty())
        return {};
    QImage image(size, QImage::Format_RGB32);
    image.setDotsPerMeterX(qRound(kPixelsPerInch / 0.0254));
    image.setDotsPerMeterY(qRound(kPixelsPerInch / 0.0254));
    // A new QImage holds uninitialised pixels, so the background must be filled before painting.
    image.fill(Qt::white);
    QPainter painter(&image);
    paintControlRateChart(painter, QRectF(QPointF(0, 0), size), curve, options);
    return image;
}

QByteArray renderChartPicture(PictureFormat format, QSize size, const ControlRateCurve &curve,
                              const ChartOptions &options)
{
    // Checked here for every format, since renderMetafile and renderPdf do not test the size
    // themselves.
    if (size.isEmpty())
        return {};
    switch (format) {
    case PictureFormat::Emf: return renderMetafile(MetafileFormat::Emf, size, curve, options);
    case PictureFormat::Wmf: return renderMetafile(MetafileFormat::Wmf, size, curve, options);
    case PictureFormat::Bmp:
        return encodeImage(renderChartImage(size, curve, options).convertToFormat(QImage::Format_RGB888), "BMP");
    case PictureFormat::Png: return encodeImage(renderChartImage(size, curve, options), "PNG");
    case PictureFormat::Svg: return renderMetafile(MetafileFormat::Svg, size, curve, options);
    case PictureFormat::Pdf: return renderPdf(size, curve, options);
    }
    return {};
}

QByteArray renderPrintPng(QSize logicalSize, int dotsPerInch,
                          const std::function<void(QPainter &, const QRectF &)> &paint)
{
    constexpr int kLargestSide = 4096;
    const double scale = double(dotsPerInch) / kPixelsPerInch;
    const QSize pixels = (QSizeF(logicalSize) * scale).toSize();
    // The scaled size is tested too, as a tiny picture can round to nothing: 1 pixel at 40 dpi is
    // 0.42. At 300 dpi the scale is 3.125, so a width of 1310 gives 4094 pixels and passes, while
    // 1311 gives 4097 and is refused.
    if (logicalSize.isEmpty() || pixels.isEmpty() || pixels.width() > kLargestSide || pixels.height() > kLargestSide)
        return {};
    QImage image(pixels, QImage::Format_RGB32);
    image.setDotsPerMeterX(qRound(dotsPerInch / 0.0254));
    image.setDotsPerMeterY(qRound(dotsPerInch / 0.0254));
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // The callback keeps painting in logical units; fonts and line widths grow with the scale, so
    // the layout stays that of 96 dpi.
    painter.scale(scale, scale);
    paint(painter, QRectF(QPointF(0, 0), logicalSize));
    painter.end();
    return encodeFastPng(image, dotsPerInch);
}

QByteArray renderCurvePrintPng(QSize logicalSize, int dotsPerInch, const ControlRateCurve &curve,
                               const ChartOptions &options)
{
    // Capturing by reference is enough because renderPrintPng calls the function before it
    // returns.
    return renderPrintPng(logicalSize, dotsPerInch, [&](QPainter &painter, const QRectF &area) {
        paintControlRateChart(painter, area, curve, options);
    });
}

bool canPaintPictures()
{
    // The cast gives null both without an application object and with a plain QCoreApplication; a
    // QApplication passes, being derived from QGuiApplication.
    return qobject_cast<QGuiApplication *>(QCoreApplication::instance()) != nullptr;
}

bool saveChartPicture(const QString &path, PictureFormat format, QSize size, const ControlRateCurve &curve,
                      const ChartOptions &options, QString *error, const QList<KeptFile> &kept)
{
    const auto fail = [&](const QString &why) {
        if (error)
            *error = u"无法保存图片“%1”：%2"_s.arg(QDir::toNativeSeparators(path), why);
        return false;
    };
    // The picture is made completely in memory first, so a rendering failure never touches the
    // file at path.
    const QByteArray bytes = renderChartPicture(format, size, curve, options);
    if (bytes.isEmpty())
        return fail(u"图片尺寸 %1×%2 无法生成该格式。"_s.arg(size.width()).arg(size.height()));
    return writeOutputFile(path, bytes, error, kept, u"无法保存图片"_s);
}

} // namespace drellow::chart
