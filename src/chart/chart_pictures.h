#pragma once
// The chart as a picture file: EMF and WMF (vector metafiles), BMP (24-bit), SVG, PNG and PDF,
// all painted by the one chart routine and written through OutputFile.
#include <functional>
#include <optional>
#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

#include "chart/control_rate_chart.h"
#include "core/output_file.h"

class QPainter;
class QRectF;

namespace drellow::chart {

enum class PictureFormat { Emf, Wmf, Bmp, Svg, Png, Pdf };

// "emf", "wmf", "bmp", "svg", "png", "pdf".
QString pictureSuffix(PictureFormat format);
// The format of a file-name suffix, in any letter case; none for other suffixes.
std::optional<PictureFormat> pictureFormatForSuffix(const QString &suffix);
// The path with its suffix replaced by the format's (added when it has none).
QString withPictureSuffix(const QString &path, PictureFormat format);

// The chart on a white image of that size, for the screen, bitmaps and the clipboard.
QImage renderChartImage(QSize size, const ControlRateCurve &curve, const ChartOptions &options);
// The bytes of the picture file; empty when it cannot be made (an empty size, a metafile too
// large for its coordinates).
QByteArray renderChartPicture(PictureFormat format, QSize size, const ControlRateCurve &curve,
                              const ChartOptions &options);

// A picture for a document: painted at logicalSize (pixels at 96 dpi) and scaled to
// dotsPerInch, which the PNG records; empty for an empty size or a scale beyond 4096 pixels a side.
QByteArray renderPrintPng(QSize logicalSize, int dotsPerInch,
                          const std::function<void(QPainter &, const QRectF &)> &paint);

// The curve as such a picture for a document.
QByteArray renderCurvePrintPng(QSize logicalSize, int dotsPerInch, const ControlRateCurve &curve,
                               const ChartOptions &options);

// Whether this process can paint pictures with text: that needs a QGuiApplication (the window,
// drellow-cli's painting commands and the painting tests start one; a fuzz target does not).
bool canPaintPictures();

// Writes the picture to path through OutputFile: a failure keeps any old file and gives the
// reason in Chinese in *error; kept are files the picture may not replace (the project).
bool saveChartPicture(const QString &path, PictureFormat format, QSize size, const ControlRateCurve &curve,
                      const ChartOptions &options, QString *error = nullptr, const QList<KeptFile> &kept = {});

} // namespace drellow::chart
