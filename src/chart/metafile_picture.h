#pragma once
// A paint device that records what a QPainter draws as a Windows metafile, enhanced (EMF) or
// placeable 16-bit (WMF), built with libUEMF: lines, polylines, polygons, rectangles and text in
// the painter's font (with its Chinese characters), so that a word processor or CAD program
// scales the picture without blur. Bitmaps drawn into it are recorded as device-independent
// bitmaps. Sizes are in pixels at 96 per inch.
#include <memory>
#include <QByteArray>
#include <QPaintDevice>
#include <QSize>

namespace drellow::chart {

enum class MetafileFormat { Emf, Wmf };

class MetafilePaintEngine;

class MetafilePicture : public QPaintDevice {
public:
    MetafilePicture(MetafileFormat format, QSize size);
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
