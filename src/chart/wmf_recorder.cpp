// Placeable 16-bit Windows-metafile records through libUEMF, assembled in memory so that the
// caller writes the file through OutputFile. Text is written in the GBK code page with a
// Chinese character set, the only way a 16-bit metafile carries Chinese characters.
#include <bit>
#include <cstddef>
#include <cstdlib>
#include <cstring>

#include <QStringEncoder>

#include "chart/metafile_recorder.h"

extern "C" {
#include <uwmf.h>
#include <uwmf_endian.h>
}

namespace drellow::chart {

namespace {

constexpr size_t kChunk = 64 * 1024;

U_COLORREF colorRef(const QColor &c)
{
    return colorref3_set(static_cast<uint8_t>(c.red()), static_cast<uint8_t>(c.green()),
                         static_cast<uint8_t>(c.blue()));
}

// Limits a coordinate before narrowing it: 40000 becomes 32767, where a bare cast would wrap to
// -25536 and throw the point to the opposite side.
int16_t clamp16(int v)
{
    return static_cast<int16_t>(std::clamp(v, -kWmfCoordinateLimit, kWmfCoordinateLimit));
}

U_POINT16 point16(QPoint p)
{
    return point16_set(clamp16(p.x()), clamp16(p.y()));
}

QList<U_POINT16> points16(const QPolygon &points)
{
    QList<U_POINT16> out;
    out.reserve(points.size());
    for (const QPoint &p : points)
        out.append(point16(p));
    return out;
}

// Without a GBK codec the text falls back to Latin-1, which loses Chinese characters but still
// yields a record.
QByteArray gbk(const QString &text)
{
    QStringEncoder encoder("GBK");
    return encoder.isValid() ? QByteArray(encoder(text)) : text.toLatin1();
}

// start() opens the file in memory, the setters and shapes add records through append(), and
// finish() fills in the totals and copies the bytes out. A failed record only clears ok_; drawing
// goes on and finish() then returns nothing.
class WmfRecorder final : public MetafileRecorder {
public:
    // Also cleans up after a start() that stopped halfway, hence the separate checks. The track is
    // released with free because start() took it from calloc and malloc.
    ~WmfRecorder() override
    {
        if (track_) {
            std::free(track_->buf);
            std::free(track_);
        }
        if (handles_)
            wmf_htable_free(&handles_);
    }

    bool start(QSize pixels, int unitsPerPixel) override
    {
        // The limit applies to logical units, not pixels: at 20 units per pixel a width of 1638
        // gives 32760 and fits, while 1639 gives 32780 and is refused.
        const int w = pixels.width() * unitsPerPixel, h = pixels.height() * unitsPerPixel;
        if (w > kWmfCoordinateLimit || h > kWmfCoordinateLimit)
            return false;
        track_ = static_cast<WMFTRACK *>(std::calloc(1, sizeof(WMFTRACK)));
        if (!track_)
            return false;
        track_->buf = static_cast<char *>(std::malloc(kChunk));
        track_->allocated = track_->buf ? kChunk : 0;
        track_->chunk = kChunk;
        if (!track_->buf || wmf_htable_create(64, 64, &handles_) != 0)
            return false;
        (void)wmf_highwater(U_HIGHWATER_CLEAR);
        // The placeable header gives the picture's size: logical units per inch = 96 per pixel.
        const unsigned dpi = 96u * static_cast<unsigned>(unitsPerPixel);
        // The units cancel out, leaving pixels / 96: 960 pixels at 20 units are 19200 / 1920 = 10
        // inches.
        U_PAIRF inches{static_cast<float>(w) / dpi, static_cast<float>(h) / dpi};
        char *header = U_WMRHEADER_set(&inches, dpi);
        if (!header || wmf_header_append(reinterpret_cast<U_METARECORD *>(header), track_, 1) != 0)
            return false;
        fixPlaceableBox(w, h);
        // These records fix the state the drawing methods rely on: one window unit per logical
        // unit, gaps in dotted lines and text left unpainted, and text placed by its baseline,
        // which is the point text() receives.
        append(U_WMRSETWINDOWORG_set(point16_set(0, 0)));
        append(U_WMRSETWINDOWEXT_set(point16_set(clamp16(w), clamp16(h))));
        append(U_WMRSETBKMODE_set(U_TRANSPARENT));
        append(U_WMRSETTEXTALIGN_set(U_TA_BASELINE | U_TA_LEFT));
        // Has to agree with the initial false of winding_, since polygon() writes a fill mode only
        // when the rule changes.
        append(U_WMRSETPOLYFILLMODE_set(U_ALTERNATE));
        return ok_;
    }

    void setPen(const MetafilePen &pen) override
    {
        // Invisible wins over dotted. A dotted pen gets width 0 because Windows draws the dot
        // style only for pens one device pixel wide; a wider one would come out solid.
        const uint16_t style = !pen.visible ? U_PS_NULL : pen.dotted ? U_PS_DOT : U_PS_SOLID;
        const uint16_t width = static_cast<uint16_t>(pen.dotted ? 0 : std::clamp(pen.width, 0, 0xFFFF));
        uint32_t handle = 0;
        append(wcreatepenindirect_set(&handle, handles_, U_PEN_set(style, width, colorRef(pen.color))));
        replaceObject(pen_, handle);
    }

    void setBrush(const std::optional<QColor> &fill) override
    {
        const U_WLOGBRUSH brush = fill ? U_WLOGBRUSH_set(U_BS_SOLID, colorRef(*fill), 0)
                                       : U_WLOGBRUSH_set(U_BS_NULL, colorref3_set(0, 0, 0), 0);
        uint32_t handle = 0;
        append(wcreatebrushindirect_set(&handle, handles_, brush));
        replaceObject(brush_, handle);
    }

    void setFont(const MetafileFont &font) override
    {
        // The cut counts GBK bytes, not characters, and leaves room for the terminating null.
        QByteArray face = gbk(font.family).left(U_LF_FACESIZE - 1);
        // A negative height asks for the character height rather than the cell height with its
        // internal leading. The angle is passed twice, as escapement and orientation, so that the
        // characters turn with their baseline. The character set tells the reader to take the
        // bytes of text() as Chinese.
        U_FONT *record = U_FONT_set(static_cast<int16_t>(-font.height), 0, static_cast<int16_t>(font.escapement),
                                    static_cast<int16_t>(font.escapement), static_cast<int16_t>(font.weight),
                                    font.italic, font.underline, 0, U_GB2312_CHARSET, U_OUT_DEFAULT_PRECIS,
                                    U_CLIP_DEFAULT_PRECIS, U_DEFAULT_QUALITY, U_DEFAULT_PITCH | U_FF_DONTCARE,
                                    face.data());
        if (!record) {
            ok_ = false;
            return;
        }
        uint32_t handle = 0;
        append(wcreatefontindirect_set(&handle, handles_, record));
        // append() hands over only the creation record, so the font description is still ours to
        // free.
        std::free(record);
        replaceObject(font_, handle);
    }

    void setTextColor(const QColor &color) override { append(U_WMRSETTEXTCOLOR_set(colorRef(color))); }

    void polyline(const QPolygon &points) override
    {
        // The record's point count is a signed 16-bit number, so a line of 40000 points keeps its
        // first 32767.
        const QList<U_POINT16> p = points16(points.first(std::min<qsizetype>(points.size(), 0x7FFF)));
        append(U_WMRPOLYLINE_set(static_cast<uint16_t>(p.size()), p.data()));
    }

    void polygon(const QPolygon &points, bool winding) override
    {
        if (winding != winding_) {
            append(U_WMRSETPOLYFILLMODE_set(winding ? U_WINDING : U_ALTERNATE));
            winding_ = winding;
        }
        const QList<U_POINT16> p = points16(points.first(std::min<qsizetype>(points.size(), 0x7FFF)));
        append(U_WMRPOLYGON_set(static_cast<uint16_t>(p.size()), p.data()));
    }

    void rectangle(const QRect &box) override
    {
        // QRect's bottomRight lies inside the box: left 10 and width 20 give 29. Adding one writes
        // the true edge, 30.
        append(U_WMRRECTANGLE_set(U_RECT16_set(point16(box.topLeft()), point16(box.bottomRight() + QPoint(1, 1)))));
    }

    // The advances are ignored because this record has no place for them; the reader's own font
    // metrics space the characters.
    void text(QPoint baseline, const QString &text, const QList<int> &) override
    {
        QByteArray bytes = gbk(text);
        append(U_WMRTEXTOUT_set(point16(baseline), bytes.data()));
    }

    void image(const QRect &target, const QImage &image) override
    {
        // A bitmap with positive height is stored bottom row first, hence the flip. At 32 bits per
        // pixel the rows already end on the four-byte boundary the format demands.
        const QImage rows = image.convertToFormat(QImage::Format_RGB32).mirrored();
        const U_BITMAPINFOHEADER header = bitmapinfoheader_set(rows.width(), rows.height(), 1, 32, U_BI_RGB, 0,
                                                               3780, 3780, 0, 0);
        PU_BITMAPINFO info = bitmapinfo_set(header, nullptr);
        append(U_WMRSTRETCHDIB_set(point16(target.topLeft()),
                                   point16_set(clamp16(target.width()), clamp16(target.height())), point16_set(0, 0),
                                   point16_set(clamp16(rows.width()), clamp16(rows.height())), U_DIB_RGB_COLORS,
                                   U_SRCCOPY, info, static_cast<uint32_t>(rows.sizeInBytes()),
                                   reinterpret_cast<const char *>(rows.constBits())));
        std::free(info);
    }

    // Call it only after start() has returned true, as it reads the track directly. The end record
    // goes in before ok_ is tested, so its failure counts too.
    QByteArray finish() override
    {
        append(U_WMREOF_set());
        if (!ok_)
            return {};
        // The header's totals are known only now; the placeable record is not part of them.
        char *header = track_->buf + U_SIZE_WMRPLACEABLE;
        // The header counts 16-bit words, while the track counts bytes: 1022 bytes used, less the
        // 22 of the placeable record, give 500.
        const uint32_t words = static_cast<uint32_t>((track_->used - U_SIZE_WMRPLACEABLE) / 2);
        const uint32_t largest = track_->largest / 2;
        const uint16_t objects = static_cast<uint16_t>(std::min<uint32_t>(wmf_highwater(U_HIGHWATER_READ), 0xFFFF));
        // memcpy, because the header's 32-bit fields need not be aligned in the buffer.
        std::memcpy(header + offsetof(U_WMRHEADER, Sizew), &words, 4);
        std::memcpy(header + offsetof(U_WMRHEADER, maxSize), &largest, 4);
        std::memcpy(header + offsetof(U_WMRHEADER, nObjects), &objects, 2);
        // Byte swapping comes last, since the totals above are written in the machine's own order.
        if constexpr (std::endian::native == std::endian::big)
            U_wmf_endian(track_->buf, track_->used, 1, 0);
        return QByteArray(track_->buf, static_cast<qsizetype>(track_->used));
    }

private:
    // The final 1 lets the library free the record once it is appended, so callers must not keep
    // or free it.
    void append(char *record)
    {
        if (!record || wmf_append(reinterpret_cast<U_METARECORD *>(record), track_, 1) != 0)
            ok_ = false;
    }

    // The box is set from whole units, not from the inches the library's header takes, so that
    // float rounding cannot cut the last row or column; the checksum follows the box.
    void fixPlaceableBox(int w, int h)
    {
        auto *placeable = reinterpret_cast<U_WMRPLACEABLE *>(track_->buf);
        placeable->Dst = U_RECT16_set(point16_set(0, 0), point16_set(clamp16(w), clamp16(h)));
        // The sum runs over the ten 16-bit words ahead of the checksum field, so any later change
        // to the box would need it computed again.
        placeable->Checksum = static_cast<uint16_t>(U_16_checksum(reinterpret_cast<int16_t *>(placeable), 10));
    }

    // The new object is selected before the old one is deleted, because an object must not be
    // deleted while it is in use. A current of 0 means none was made yet, so the first call
    // deletes nothing.
    void replaceObject(uint32_t &current, uint32_t replacement)
    {
        append(wselectobject_set(replacement, handles_));
        if (current)
            append(wdeleteobject_set(&current, handles_));
        current = replacement;
    }

    // Both are owned here and stay null until start() allocates them.
    WMFTRACK *track_ = nullptr;
    WMFHANDLES *handles_ = nullptr;
    uint32_t pen_ = 0;
    uint32_t brush_ = 0;
    uint32_t font_ = 0;
    bool winding_ = false;
    bool ok_ = true;
};

} // namespace

// The recorder holds no buffer yet; start() must succeed before any other call.
std::unique_ptr<MetafileRecorder> makeWmfRecorder()
{
    return std::make_unique<WmfRecorder>();
}

} // namespace drellow::chart
