/*
 * Turns QPainter drawing into the bytes of an EMF, WMF or SVG picture. MetafilePicture is the
 * paint device and owns the engine that QPainter drives; begin() creates a recorder for the
 * format, and end() collects its bytes, so data() has a result only after painting has ended. In
 * between, updateState() keeps the painter's pen, brush and transformation, and the drawing
 * functions map shapes to whole units and pass them on. Pen, brush, font and text colour are sent
 * only when they differ from what was last recorded.
 */
#include "chart/metafile_paint_engine.h"

#include <cmath>

#include <QFontInfo>
#include <QFontMetricsF>
#include <QPainterPath>
#include <QPixmap>
#include <QTextItem>

namespace drellow::chart {

namespace {

constexpr int kEmfUnitsPerPixel = 20;   // and SVG's
constexpr int kWmfUnitsPerPixel = 10;

QPaintEngine::PaintEngineFeatures recordedFeatures()
{
    // Everything reaches the engine as shapes; what a metafile cannot express (gradients,
    // blending, perspective) is drawn in the brush's plain colour.
    return QPaintEngine::AllFeatures
           & ~(QPaintEngine::PatternBrush | QPaintEngine::PerspectiveTransform | QPaintEngine::ConicalGradientFill
               | QPaintEngine::PorterDuff);
}

} // namespace

MetafilePaintEngine::MetafilePaintEngine(MetafileFormat format, QSize size, const QString &title)
    : QPaintEngine(recordedFeatures()), format_(format), size_(size), title_(title)
{
    // The 1 keeps an empty size from dividing by zero. A large WMF picture gets fewer units per
    // pixel, down to 1, to keep its coordinates within the limit.
    const int longest = std::max({1, size.width(), size.height()});
    units_ = format == MetafileFormat::Wmf ? std::clamp(kWmfCoordinateLimit / longest, 1, kWmfUnitsPerPixel)
                                           : kEmfUnitsPerPixel;
}

MetafilePaintEngine::~MetafilePaintEngine() = default;

bool MetafilePaintEngine::begin(QPaintDevice *)
{
    data_.clear();
    // A new recorder has been told nothing yet. Leftover values from an earlier painting would
    // make usePen and the others skip a record the new file needs.
    recordedPen_.reset();
    recordedBrush_.reset();
    recordedFont_.reset();
    recordedTextColor_.reset();
    switch (format_) {
    case MetafileFormat::Emf: recorder_ = makeEmfRecorder(); break;
    case MetafileFormat::Wmf: recorder_ = makeWmfRecorder(); break;
    case MetafileFormat::Svg: recorder_ = makeSvgRecorder(title_); break;
    }
    // Returning false without a recorder makes QPainter::begin fail, and every drawing function
    // checks for a recorder before using it.
    if (size_.isEmpty() || !recorder_->start(size_, units_)) {
        recorder_.reset();
        return false;
    }
    setActive(true);
    return true;
}

bool MetafilePaintEngine::end()
{
    if (recorder_)
        data_ = recorder_->finish();
    recorder_.reset();
    setActive(false);
    // Recorders report failure by returning no bytes, so an empty result means that painting
    // failed.
    return !data_.isEmpty();
}

void MetafilePaintEngine::updateState(const QPaintEngineState &state)
{
    const DirtyFlags flags = state.state();
    if (flags & DirtyPen)
        pen_ = state.pen();
    if (flags & DirtyBrush)
        brush_ = state.brush();
    if (flags & DirtyTransform)
        transform_ = state.transform();
}

QPoint MetafilePaintEngine::toUnits(const QPointF &devicePoint) const
{
    // Rounding happens only after scaling, so fractions of a pixel survive: 10.5 pixels become 210
    // at 20 units.
    return QPoint(qRound(devicePoint.x() * units_), qRound(devicePoint.y() * units_));
}

QPolygon MetafilePaintEngine::mapped(const QPolygonF &userPolygon) const
{
    QPolygon out;
    out.reserve(userPolygon.size());
    for (const QPointF &p : userPolygon)
        out.append(toUnits(transform_.map(p)));
    return out;
}

void MetafilePaintEngine::usePen(const QPen &pen)
{
    MetafilePen wanted;
    wanted.visible = pen.style() != Qt::NoPen && pen.brush().style() != Qt::NoBrush;
    wanted.color = wanted.visible ? pen.color() : QColor(Qt::black);
    // The recorders know only solid and dotted lines, so every dash pattern counts as dotted.
    wanted.dotted = pen.style() == Qt::DotLine || pen.style() == Qt::DashLine || pen.style() == Qt::DashDotLine
                    || pen.style() == Qt::DashDotDotLine || pen.style() == Qt::CustomDashLine;
    if (wanted.visible && !pen.isCosmetic()) {
        // A width grows with the transformation's scale, as it does on screen.
        const double scale = std::sqrt(std::abs(transform_.determinant()));
        wanted.width = qRound(pen.widthF() * scale * units_);
    }
    if (recordedPen_ == wanted)
        return;
    recorder_->setPen(wanted);
    recordedPen_ = wanted;
}

void MetafilePaintEngine::useBrush(const QBrush &brush)
{
    std::optional<QColor> wanted;
    if (brush.style() != Qt::NoBrush)
        wanted = brush.gradient() && !brush.gradient()->stops().isEmpty() ? brush.gradient()->stops().first().second
                                                                          : brush.color();
    // Two levels of optional: the outer one tells whether a brush has been recorded at all, the
    // inner one whether it fills. "No fill" is therefore still written the first time.
    if (recordedBrush_ && *recordedBrush_ == wanted)
        return;
    recorder_->setBrush(wanted);
    recordedBrush_ = wanted;
}

void MetafilePaintEngine::stroke(const QPolygon &points)
{
    if (points.size() < 2 || pen_.style() == Qt::NoPen)
        return;
    usePen(pen_);
    recorder_->polyline(points);
}

void MetafilePaintEngine::fillAndStroke(const QPolygon &points, bool winding)
{
    // Fewer than three points enclose no area, so only the line is drawn.
    if (points.size() < 3)
        return stroke(points);
    usePen(pen_);
    useBrush(brush_);
    recorder_->polygon(points, winding);
}

void MetafilePaintEngine::drawLines(const QLineF *lines, int lineCount)
{
    if (!recorder_)
        return;
    for (int i = 0; i < lineCount; ++i)
        stroke(mapped(QPolygonF{lines[i].p1(), lines[i].p2()}));
}

void MetafilePaintEngine::drawRects(const QRectF *rects, int rectCount)
{
    if (!recorder_)
        return;
    for (int i = 0; i < rectCount; ++i) {
        // Beyond moving and scaling, a rectangle may no longer be parallel to the axes, so its
        // four corners go out as a polygon.
        if (transform_.type() > QTransform::TxScale) {
            fillAndStroke(mapped(QPolygonF(rects[i])), false);
            continue;
        }
        const QRectF device = transform_.mapRect(rects[i]);
        usePen(pen_);
        useBrush(brush_);
        // QRect includes its bottom right corner, hence the minus one: a box of 10 by 5 pixels at
        // 20 units ends at (199, 99) and is 200 by 100 units in size.
        recorder_->rectangle(QRect(toUnits(device.topLeft()), toUnits(device.bottomRight()) - QPoint(1, 1)));
    }
}

void MetafilePaintEngine::drawPolygon(const QPointF *points, int pointCount, PolygonDrawMode mode)
{
    if (!recorder_)
        return;
    const QPolygon polygon = mapped(QPolygonF(QList<QPointF>(points, points + pointCount)));
    if (mode == PolylineMode)
        stroke(polygon);
    else
        fillAndStroke(polygon, mode == WindingMode);
}

void MetafilePaintEngine::drawPath(const QPainterPath &path)
{
    if (!recorder_)
        return;
    const bool winding = path.fillRule() == Qt::WindingFill;
    // The transformation is applied here while curves are flattened into polygons, so the points
    // need only toUnits; mapped() would transform them twice.
    for (const QPolygonF &part : path.toSubpathPolygons(transform_)) {
        QPolygon polygon;
        for (const QPointF &p : part)
            polygon.append(toUnits(p));
        if (brush_.style() != Qt::NoBrush)
            fillAndStroke(polygon, winding);
        else
            stroke(polygon);
    }
}

void MetafilePaintEngine::drawTextItem(const QPointF &p, const QTextItem &textItem)
{
    if (!recorder_ || textItem.text().isEmpty())
        return;
    const QFont font = textItem.font();
    const double scale = std::sqrt(std::abs(transform_.determinant()));
    // A font set in points reports a pixel size of -1; at the device's 96 per inch, 9 points are
    // 12 pixels.
    const double pixelHeight = font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF() * 96.0 / 72.0;

    MetafileFont wanted;
    // QFontInfo names the family actually found, which may differ from the one requested.
    wanted.family = QFontInfo(font).family();
    wanted.height = qRound(pixelHeight * scale * units_);
    // Screen y grows downwards, so a turn towards the top is a positive escapement.
    const QPointF direction = transform_.map(QLineF(0, 0, 1, 0)).p2() - transform_.map(QPointF(0, 0));
    // Tenths of a degree: a turn by -90, as for the left axis title, maps the direction to (0, -1)
    // and gives 900.
    wanted.escapement = qRound(std::atan2(-direction.y(), direction.x()) * 1800.0 / M_PI);
    wanted.weight = font.weight();
    wanted.italic = font.italic();
    wanted.underline = font.underline();
    if (recordedFont_ != wanted) {
        recorder_->setFont(wanted);
        recordedFont_ = wanted;
    }
    // Qt draws text in the pen's colour, not the brush's.
    if (recordedTextColor_ != pen_.color()) {
        recorder_->setTextColor(pen_.color());
        recordedTextColor_ = pen_.color();
    }
    // Each character's advance as Qt laid it out, so that the text keeps its width in any reader.
    const QString text = textItem.text();
    const QFontMetricsF metrics(font);
    QList<int> advances;
    advances.reserve(text.size());
    double position = 0;
    for (const QChar ch : text) {
        const double next = position + metrics.horizontalAdvance(ch) * scale * units_;
        // Rounding the running positions instead of each width keeps the total right: three
        // advances of 7.4 units become 7, 8 and 7, which is 22, where separate rounding would give
        // 21.
        advances.append(qRound(next) - qRound(position));
        position = next;
    }
    recorder_->text(toUnits(transform_.map(p)), text, advances);
}

void MetafilePaintEngine::drawPixmap(const QRectF &r, const QPixmap &pm, const QRectF &sr)
{
    drawImage(r, pm.toImage(), sr);
}

void MetafilePaintEngine::drawImage(const QRectF &r, const QImage &image, const QRectF &sr, Qt::ImageConversionFlags)
{
    if (!recorder_ || image.isNull())
        return;
    const QRectF device = transform_.mapRect(r);
    // The source part is cropped first, because the recorder stretches the whole image it receives
    // over the target.
    recorder_->image(QRect(toUnits(device.topLeft()), toUnits(device.bottomRight()) - QPoint(1, 1)),
                     image.copy(sr.toAlignedRect()));
}

MetafilePicture::MetafilePicture(MetafileFormat format, QSize size, const QString &title)
    : size_(size), engine_(std::make_unique<MetafilePaintEngine>(format, size, title))
{
}

MetafilePicture::~MetafilePicture() = default;

// The engine stays the picture's property; QPainter only borrows it.
QPaintEngine *MetafilePicture::paintEngine() const
{
    return engine_.get();
}

QByteArray MetafilePicture::data() const
{
    return engine_->data();
}

// Size, millimetres and resolution must agree, since Qt uses them to lay out text: 960 pixels at
// 96 per inch are 254 millimetres.
int MetafilePicture::metric(PaintDeviceMetric metric) const
{
    switch (metric) {
    case PdmWidth: return size_.width();
    case PdmHeight: return size_.height();
    case PdmWidthMM: return qRound(size_.width() * 25.4 / 96);
    case PdmHeightMM: return qRound(size_.height() * 25.4 / 96);
    case PdmNumColors: return 0x7FFFFFFF;
    case PdmDepth: return 24;
    case PdmDpiX:
    case PdmDpiY:
    case PdmPhysicalDpiX:
    case PdmPhysicalDpiY: return 96;
    case PdmDevicePixelRatio: return 1;
    // Qt expects the ratio multiplied by its own scale here; as the ratio is 1, that is the scale
    // itself.
    case PdmDevicePixelRatioScaled: return static_cast<int>(QPaintDevice::devicePixelRatioFScale());
    default: return QPaintDevice::metric(metric);
    }
}

} // namespace drellow::chart
