// SVG behind the metafile paint engine: the same shapes and texts as the EMF and WMF writers,
// as SVG 1.1 elements, so the chart has one vector path on every system (Qt's SVG module is not
// needed). Coordinates are the engine's logical units; the view box maps them back to pixels.
#include <QBuffer>
#include <QTextStream>

#include "chart/chart_style.h"
#include "chart/metafile_recorder.h"

using namespace Qt::StringLiterals;

namespace drellow::chart {

namespace {

QString colorText(const QColor &color)
{
    return color.name(QColor::HexRgb);
}

// The families a text names. A chart text (whichever of the chart's families this system drew it
// in) names the chart's own list: its Windows family, the Linux one, the generic family, so a
// renderer without the first still draws Chinese; another font keeps its family before the
// generic one.
QString fontFamilies(const QString &family)
{
    const QString chartFamilies = svgFontFamilies();
    if (chartFamilies.contains(u'\'' + family + u'\''))
        return chartFamilies;
    return u'\'' + QString(family).remove(u'\'') + u"', sans-serif"_s;
}

// Text as XML character data or an attribute value; characters XML forbids are dropped.
QString escaped(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar ch : text) {
        const char16_t c = ch.unicode();
        if (c == u'&')
            out += u"&amp;"_s;
        else if (c == u'<')
            out += u"&lt;"_s;
        else if (c == u'>')
            out += u"&gt;"_s;
        else if (c == u'"')
            out += u"&quot;"_s;
        else if ((c >= 0x20 && c != 0xFFFE && c != 0xFFFF) || c == u'\t' || c == u'\n' || c == u'\r')
            out += ch;
    }
    return out;
}

QString pointsText(const QPolygon &points)
{
    QStringList parts;
    parts.reserve(points.size());
    for (const QPoint &p : points)
        parts << u"%1,%2"_s.arg(p.x()).arg(p.y());
    return parts.join(u' ');
}

class SvgRecorder final : public MetafileRecorder {
public:
    explicit SvgRecorder(QString title) : title_(std::move(title)) {}

    bool start(QSize pixels, int unitsPerPixel) override
    {
        if (pixels.isEmpty() || unitsPerPixel < 1)
            return false;
        units_ = unitsPerPixel;
        body_.clear();
        header_ = u"<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n"
                  "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
                  "version=\"1.1\" width=\"%1px\" height=\"%2px\" viewBox=\"0 0 %3 %4\">\n"_s
                      .arg(pixels.width())
                      .arg(pixels.height())
                      .arg(pixels.width() * units_)
                      .arg(pixels.height() * units_);
        if (!title_.isEmpty())
            header_ += u"<title>%1</title>\n"_s.arg(escaped(title_));
        return true;
    }

    void setPen(const MetafilePen &pen) override { pen_ = pen; }
    void setBrush(const std::optional<QColor> &fill) override { brush_ = fill; }
    void setFont(const MetafileFont &font) override { font_ = font; }
    void setTextColor(const QColor &color) override { textColor_ = color; }

    void polyline(const QPolygon &points) override
    {
        if (points.size() < 2 || !pen_.visible)
            return;
        body_ += u"<polyline points=\"%1\" fill=\"none\"%2/>\n"_s.arg(pointsText(points), strokeAttributes());
    }

    void polygon(const QPolygon &points, bool winding) override
    {
        if (points.size() < 3)
            return;
        body_ += u"<polygon points=\"%1\" fill-rule=\"%2\"%3%4/>\n"_s.arg(
            pointsText(points), winding ? u"nonzero"_s : u"evenodd"_s, fillAttributes(), strokeAttributes());
    }

    void rectangle(const QRect &box) override
    {
        body_ += u"<rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\"%5%6/>\n"_s
                     .arg(box.left())
                     .arg(box.top())
                     .arg(box.width())
                     .arg(box.height())
                     .arg(fillAttributes(), strokeAttributes());
    }

    void text(QPoint baseline, const QString &text, const QList<int> &advances) override
    {
        // Each character at the place the layout gave it, along the baseline's direction.
        QStringList xs;
        int x = 0;
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (!text.at(i).isLowSurrogate())
                xs << QString::number(x);
            x += i < advances.size() ? advances.at(i) : 0;
        }
        QString transform = u"translate(%1,%2)"_s.arg(baseline.x()).arg(baseline.y());
        if (font_.escapement != 0)
            transform += u" rotate(%1)"_s.arg(-font_.escapement / 10.0);
        body_ += u"<text x=\"%1\" y=\"0\" transform=\"%2\" font-family=\"%3\" font-size=\"%4\" "
                 "font-weight=\"%5\"%6%7 fill=\"%8\"%9 xml:space=\"preserve\">%10</text>\n"_s
                     .arg(xs.join(u' '), transform, escaped(fontFamilies(font_.family)))
                     .arg(font_.height)
                     .arg(font_.weight)
                     .arg(font_.italic ? u" font-style=\"italic\""_s : QString(),
                          font_.underline ? u" text-decoration=\"underline\""_s : QString(), colorText(textColor_),
                          opacity(u"fill-opacity"_s, textColor_), escaped(text));
    }

    void image(const QRect &target, const QImage &image) override
    {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        if (!image.save(&buffer, "PNG")) {
            failed_ = true;
            return;
        }
        body_ += u"<image x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\" preserveAspectRatio=\"none\" "
                 "xlink:href=\"data:image/png;base64,%5\"/>\n"_s
                     .arg(target.left())
                     .arg(target.top())
                     .arg(target.width())
                     .arg(target.height())
                     .arg(QString::fromLatin1(png.toBase64()));
    }

    QByteArray finish() override
    {
        if (failed_ || header_.isEmpty())
            return {};
        return (header_ + body_ + u"</svg>\n"_s).toUtf8();
    }

private:
    static QString opacity(const QString &name, const QColor &color)
    {
        return color.alpha() == 255 ? QString() : u" %1=\"%2\""_s.arg(name).arg(color.alphaF(), 0, 'g', 3);
    }

    QString fillAttributes() const
    {
        if (!brush_)
            return u" fill=\"none\""_s;
        return u" fill=\"%1\""_s.arg(colorText(*brush_)) + opacity(u"fill-opacity"_s, *brush_);
    }

    QString strokeAttributes() const
    {
        if (!pen_.visible)
            return u" stroke=\"none\""_s;
        const int width = pen_.width > 0 ? pen_.width : units_;   // 0: one device pixel
        QString out = u" stroke=\"%1\" stroke-width=\"%2\""_s.arg(colorText(pen_.color)).arg(width)
                      + opacity(u"stroke-opacity"_s, pen_.color);
        if (pen_.dotted)
            out += u" stroke-dasharray=\"%1,%2\""_s.arg(width).arg(2 * width);   // as Qt dots a line
        return out;
    }

    QString title_;
    int units_ = 1;
    QString header_;
    QString body_;
    MetafilePen pen_;
    std::optional<QColor> brush_;
    MetafileFont font_;
    QColor textColor_ = Qt::black;
    bool failed_ = false;
};

} // namespace

std::unique_ptr<MetafileRecorder> makeSvgRecorder(const QString &title)
{
    return std::make_unique<SvgRecorder>(title);
}

} // namespace drellow::chart
