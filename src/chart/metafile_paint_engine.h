#pragma once
// The QPaintEngine behind MetafilePicture: applies the painter's transformation, flattens paths
// and hands lines, shapes and text to an EMF or WMF record writer, re-creating pens, brushes
// and fonts only when they change.
#include <memory>
#include <optional>
#include <QFont>
#include <QPaintEngine>
#include <QPen>
#include <QTransform>

#include "chart/metafile_picture.h"
#include "chart/metafile_recorder.h"

namespace drellow::chart {

class MetafilePaintEngine final : public QPaintEngine {
public:
    MetafilePaintEngine(MetafileFormat format, QSize size, const QString &title = QString());
    ~MetafilePaintEngine() override;

    bool begin(QPaintDevice *device) override;
    bool end() override;
    void updateState(const QPaintEngineState &state) override;

    void drawLines(const QLineF *lines, int lineCount) override;
    void drawRects(const QRectF *rects, int rectCount) override;
    void drawPolygon(const QPointF *points, int pointCount, PolygonDrawMode mode) override;
    void drawPath(const QPainterPath &path) override;
    void drawTextItem(const QPointF &p, const QTextItem &textItem) override;
    void drawPixmap(const QRectF &r, const QPixmap &pm, const QRectF &sr) override;
    void drawImage(const QRectF &r, const QImage &image, const QRectF &sr,
                   Qt::ImageConversionFlags flags = Qt::AutoColor) override;
    Type type() const override { return QPaintEngine::User; }

    QByteArray data() const { return data_; }
    // Logical units per device pixel: finer than a pixel, so that half-pixel lines stay exact.
    int unitsPerPixel() const { return units_; }

private:
    QPoint toUnits(const QPointF &devicePoint) const;
    QPolygon mapped(const QPolygonF &userPolygon) const;
    void usePen(const QPen &pen);
    void useBrush(const QBrush &brush);
    void stroke(const QPolygon &points);
    void fillAndStroke(const QPolygon &points, bool winding);

    MetafileFormat format_;
    QSize size_;
    QString title_;
    int units_ = 1;
    std::unique_ptr<MetafileRecorder> recorder_;
    QByteArray data_;
    QPen pen_;
    QBrush brush_;
    QTransform transform_;
    std::optional<MetafilePen> recordedPen_;
    std::optional<std::optional<QColor>> recordedBrush_;
    std::optional<MetafileFont> recordedFont_;
    std::optional<QColor> recordedTextColor_;
};

} // namespace drellow::chart
