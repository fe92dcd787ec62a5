#pragma once
// A paint device that records what a QPainter draws as a Windows metafile, enhanced (EMF) or
// placeable 16-bit (WMF), built with libUEMF, or as SVG (our own writer, the same shapes): lines, polylines, polygons, rectangles and text in
// the painter's font (with its Chinese characters), so that a word processor or CAD program
// scales the picture without blur. Bitmaps drawn into it are recorded as device-independent
// bitmaps. Sizes are in pixels at 96 per inch.
#include <memory>
#include <QByteArray>
#include <QPaintDevice>
#include <QSize>
#include <QString>

namespace drellow::chart {

enum class MetafileFormat { Emf, Wmf, Svg };

class MetafilePaintEngine;

class MetafilePicture : public QPaintDevice {
public:
    // title: the SVG's <title>; the metafiles have no place for it.
    MetafilePicture(MetafileFormat format, QSize size, const QString &title = QString());
    ~MetafilePicture() override;

    QPaintEngine *paintEngine() const override;
    // The file's bytes once the painter has ended; empty before that or when recording failed.
    QByteArray data() const;
    QSize size() const { return size_; }

protected:
    int metric(PaintDeviceMetric metric) const override;

private:
    QSize size_;
    std::unique_ptr<MetafilePaintEngine> engine_;
};

} // namespace drellow::chart
