#pragma once
// What the metafile paint engine asks of a record writer: objects (pen, brush, font, text
// colour) are set only when they change, shapes arrive in logical units (device pixels times
// unitsPerPixel) with the transformation already applied.
#include <memory>
#include <optional>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QList>
#include <QPolygon>
#include <QRect>
#include <QSize>
#include <QString>

namespace drellow::chart {

struct MetafilePen {
    QColor color;
    bool visible = true;
    bool dotted = false;
    int width = 0;   // logical units; 0 is one device pixel
    friend bool operator==(const MetafilePen &, const MetafilePen &) = default;
};

struct MetafileFont {
    QString family;
    int height = 0;       // character height in logical units
    int escapement = 0;   // tenths of a degree, counter-clockwise
    int weight = 400;
    bool italic = false;
    bool underline = false;
    friend bool operator==(const MetafileFont &, const MetafileFont &) = default;
};

class MetafileRecorder {
public:
    virtual ~MetafileRecorder() = default;
    // False when the picture cannot be started (no memory, or a size the format cannot hold).
    virtual bool start(QSize pixels, int unitsPerPixel) = 0;
    virtual void setPen(const MetafilePen &pen) = 0;
    virtual void setBrush(const std::optional<QColor> &fill) = 0;   // none: hollow
    virtual void setFont(const MetafileFont &font) = 0;
    virtual void setTextColor(const QColor &color) = 0;
    virtual void polyline(const QPolygon &points) = 0;
    virtual void polygon(const QPolygon &points, bool winding) = 0;
    virtual void rectangle(const QRect &box) = 0;
    // baseline: start of the text's baseline; advances: the distance from each character to the
    // next, one per UTF-16 code unit.
    virtual void text(QPoint baseline, const QString &text, const QList<int> &advances) = 0;
    virtual void image(const QRect &target, const QImage &image) = 0;
    // The finished file, or empty when any record failed.
    virtual QByteArray finish() = 0;
};

std::unique_ptr<MetafileRecorder> makeEmfRecorder();
std::unique_ptr<MetafileRecorder> makeWmfRecorder();
// SVG 1.1 with the picture's title (svg_recorder.cpp).
std::unique_ptr<MetafileRecorder> makeSvgRecorder(const QString &title);

// The largest coordinate a 16-bit metafile holds.
constexpr int kWmfCoordinateLimit = 32767;

} // namespace drellow::chart
