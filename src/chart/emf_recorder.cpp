// Enhanced-metafile records through libUEMF. The file is assembled in memory (the library's
// tracking buffer) rather than by the library's own file output, so that the caller writes it
// through OutputFile.
#include <bit>
#include <cstdlib>
#include <cstring>

#include "chart/metafile_recorder.h"

extern "C" {
#include <uemf.h>
#include <uemf_endian.h>
}

namespace drellow::chart {

namespace {

constexpr double kPixelsPerInch = 96;
// Both the first size of the record buffer and the amount by which libUEMF enlarges it.
constexpr size_t kChunk = 64 * 1024;

U_COLORREF colorRef(const QColor &c)
{
    return colorref3_set(static_cast<uint8_t>(c.red()), static_cast<uint8_t>(c.green()),
                         static_cast<uint8_t>(c.blue()));
}

// QRect's right() and bottom() are the last coordinates inside it, so a box 100 wide at 0 is
// written as 0 to 99.
U_RECTL rectL(const QRect &r)
{
    return rectl_set(point32_set(r.left(), r.top()), point32_set(r.right(), r.bottom()));
}

U_RECTL boundsOf(const QPolygon &points)
{
    return rectL(points.boundingRect());
}

// The UTF-16 code units of a text, as the records store them.
QList<uint16_t> utf16Units(const QString &text)
{
    const auto *units = reinterpret_cast<const uint16_t *>(text.utf16());
    return QList<uint16_t>(units, units + text.size());
}

QList<U_POINTL> pointsL(const QPolygon &points)
{
    QList<U_POINTL> out;
    out.reserve(points.size());
    for (const QPoint &p : points)
        out.append(point32_set(p.x(), p.y()));
    return out;
}

// Builds the file as a run of records in one growing buffer. start() must succeed before anything
// else is called; the setters and drawing calls then append records in order, and finish() closes
// the file and returns it. A failed record does not stop the drawing: it clears ok_, and finish()
// then returns nothing.
class EmfRecorder final : public MetafileRecorder {
public:
    // Also cleans up after a start() that failed half way. The track and its buffer come from
    // calloc and malloc, so they are released with free, not delete.
    ~EmfRecorder() override
    {
        if (track_) {
            std::free(track_->buf);
            std::free(track_);
        }
        if (handles_)
            emf_htable_free(&handles_);
    }

    bool start(QSize pixels, int unitsPerPixel) override
    {
        // Zeroed memory matters: the counts of used bytes and records have to begin at 0.
        track_ = static_cast<EMFTRACK *>(std::calloc(1, sizeof(EMFTRACK)));
        if (!track_)
            return false;
        track_->buf = static_cast<char *>(std::malloc(kChunk));
        track_->allocated = track_->buf ? kChunk : 0;
        track_->chunk = kChunk;
        if (!track_->buf || emf_htable_create(64, 64, &handles_) != 0)
            return false;
        units_ = unitsPerPixel;
        const int w = pixels.width(), h = pixels.height();
        // The header wants the frame in hundredths of a millimetre: 960 pixels at 96 per inch are
        // 10 inches, so 25400.
        const auto hundredthsOfMm = [](int px) { return static_cast<int32_t>(qRound(px * 2540.0 / kPixelsPerInch)); };
        // A 96-per-inch reference device, so the frame and the pixels agree.
        const U_SIZEL device = sizel_set(1920, 1440);
        // 1920 by 1440 pixels at 96 per inch are 20 by 15 inches, which is 508 by 381 millimetres.
        const U_SIZEL millimeters = sizel_set(508, 381);
        const QString description = QStringLiteral("Drellow") + QChar(0) + QStringLiteral("年径流总量控制率曲线图") + QChar(0) + QChar(0);
        QList<uint16_t> descriptionUnits = utf16Units(description);
        append(U_EMRHEADER_set(rectL(QRect(0, 0, w, h)),
                               rectl_set(point32_set(0, 0), point32_set(hundredthsOfMm(w), hundredthsOfMm(h))),
                               nullptr, static_cast<U_CBSTR>(descriptionUnits.size()), descriptionUnits.data(),
                               device, millimeters, 0));
        // The mapping mode comes before the extents, which take effect only in a mode that lets
        // them be set.
        append(U_EMRSETMAPMODE_set(U_MM_ANISOTROPIC));
        append(U_EMRSETWINDOWORGEX_set(point32_set(0, 0)));
        // The window is units_ times larger than the viewport, so later coordinates are fractions
        // of a pixel: with 20 units, a picture 600 wide has a window of 12000.
        append(U_EMRSETWINDOWEXTEX_set(sizel_set(w * units_, h * units_)));
        append(U_EMRSETVIEWPORTORGEX_set(point32_set(0, 0)));
        append(U_EMRSETVIEWPORTEXTEX_set(sizel_set(w, h)));
        append(U_EMRSETBKMODE_set(U_TRANSPARENT));
        // text() passes the baseline's left end, so the alignment has to agree with it.
        append(U_EMRSETTEXTALIGN_set(U_TA_BASELINE | U_TA_LEFT));
        // Matches the initial false of winding_, which polygon() relies on to skip needless mode
        // records.
        append(U_EMRSETPOLYFILLMODE_set(U_ALTERNATE));
        return ok_;
    }

    void setPen(const MetafilePen &pen) override
    {
        const uint32_t style = !pen.visible ? U_PS_NULL : pen.dotted ? U_PS_DOT : U_PS_SOLID;
        // A dotted pen is drawn one pixel wide whatever its width, so its width is 0.
        const int32_t width = pen.dotted ? 0 : pen.width;
        uint32_t handle = 0;
        append(createpen_set(&handle, handles_, logpen_set(style, point32_set(width, 0), colorRef(pen.color))));
        replaceObject(pen_, handle);
    }

    void setBrush(const std::optional<QColor> &fill) override
    {
        uint32_t handle = 0;
        // An absent fill becomes a null brush, so that shapes get only their outline.
        const U_LOGBRUSH brush = fill ? logbrush_set(U_BS_SOLID, colorRef(*fill), 0)
                                      : logbrush_set(U_BS_NULL, colorref3_set(0, 0, 0), 0);
        append(createbrushindirect_set(&handle, handles_, brush));
        replaceObject(brush_, handle);
    }

    void setFont(const MetafileFont &font) override
    {
        // The face name field has a fixed length. The name is cut to leave one unit for the
        // terminating zero, and the rest is padded with zeros.
        QList<uint16_t> face = utf16Units(font.family.left(U_LF_FACESIZE - 1));
        face.resize(U_LF_FACESIZE, 0);
        // A negative height asks for the character height rather than the line's cell height. The
        // escapement is given twice, so the characters turn together with the baseline.
        const U_LOGFONT logFont = logfont_set(-font.height, 0, font.escapement, font.escapement, font.weight,
                                              font.italic, font.underline, 0, U_DEFAULT_CHARSET,
                                              U_OUT_DEFAULT_PRECIS, U_CLIP_DEFAULT_PRECIS, U_DEFAULT_QUALITY,
                                              U_DEFAULT_PITCH | U_FF_DONTCARE, face.data());
        uint32_t handle = 0;
        append(extcreatefontindirectw_set(&handle, handles_, reinterpret_cast<const char *>(&logFont), nullptr));
        replaceObject(font_, handle);
    }

    void setTextColor(const QColor &color) override { append(U_EMRSETTEXTCOLOR_set(colorRef(color))); }

    void polyline(const QPolygon &points) override
    {
        const QList<U_POINTL> p = pointsL(points);
        append(U_EMRPOLYLINE_set(boundsOf(points), static_cast<uint32_t>(p.size()), p.data()));
    }

    void polygon(const QPolygon &points, bool winding) override
    {
        if (winding != winding_) {
            append(U_EMRSETPOLYFILLMODE_set(winding ? U_WINDING : U_ALTERNATE));
            winding_ = winding;
        }
        const QList<U_POINTL> p = pointsL(points);
        append(U_EMRPOLYGON_set(boundsOf(points), static_cast<uint32_t>(p.size()), p.data()));
    }

    void rectangle(const QRect &box) override { append(U_EMRRECTANGLE_set(rectL(box))); }

    void text(QPoint baseline, const QString &text, const QList<int> &advances) override
    {
        QList<uint32_t> dx(advances.begin(), advances.end());
        QList<uint16_t> units = utf16Units(text);
        // The record carries one advance per UTF-16 unit, so advances must be as long as the text.
        // The rectangle ending at -1 is empty, as no clipping or background box is used.
        char *emrText = emrtext_set(point32_set(baseline.x(), baseline.y()), static_cast<U_NUM_STR>(units.size()), 2,
                                    units.data(), U_ETO_NONE, rectl_set(point32_set(0, 0), point32_set(-1, -1)),
                                    dx.data());
        if (!emrText) {
            ok_ = false;
            return;
        }
        // Hundredths of a millimetre per unit: 2540 / 96 / 20 is about 1.32 with 20 units per
        // pixel.
        const float scale = static_cast<float>(2540.0 / kPixelsPerInch / units_);
        append(U_EMREXTTEXTOUTW_set(rectl_set(point32_set(0, 0), point32_set(-1, -1)), U_GM_COMPATIBLE, scale,
                                    scale, reinterpret_cast<PU_EMRTEXT>(emrText)));
        // The text block has been copied into the record, and it stays ours to free.
        std::free(emrText);
    }

    void image(const QRect &target, const QImage &image) override
    {
        // Bottom-up 32-bit rows, the layout every reader of device-independent bitmaps knows.
        const QImage rows = image.convertToFormat(QImage::Format_RGB32).mirrored();
        const U_BITMAPINFOHEADER header = bitmapinfoheader_set(rows.width(), rows.height(), 1, 32, U_BI_RGB, 0,
                                                               3780, 3780, 0, 0);
        PU_BITMAPINFO info = bitmapinfo_set(header, nullptr);
        // RGB32 rows take four bytes per pixel, so they meet the format's four-byte row alignment
        // without padding.
        QByteArray pixels(reinterpret_cast<const char *>(rows.constBits()), rows.sizeInBytes());
        append(U_EMRSTRETCHDIBITS_set(rectL(target), point32_set(target.x(), target.y()),
                                      point32_set(target.width(), target.height()), point32_set(0, 0),
                                      point32_set(rows.width(), rows.height()), U_DIB_RGB_COLORS, U_SRCCOPY, info,
                                      static_cast<uint32_t>(pixels.size()), pixels.data()));
        std::free(info);
    }

    QByteArray finish() override
    {
        // The end record has to be the last one, and it must be counted in the totals below.
        append(U_EMREOF_set(0, nullptr, track_));
        if (!ok_)
            return {};
        // The header's totals are known only now.
        auto *header = reinterpret_cast<U_EMRHEADER *>(track_->buf);
        header->nBytes = static_cast<uint32_t>(track_->used);
        header->nRecords = track_->records;
        // Index 0 of the handle table is reserved, so the count is one more than the highest
        // number in use.
        header->nHandles = static_cast<uint16_t>(handles_->peak + 1);
        header->nPalEntries = track_->PalEntries;
        // The format is little-endian, so on a big-endian machine the whole buffer is swapped,
        // after the header's last change.
        if constexpr (std::endian::native == std::endian::big)
            U_emf_endian(track_->buf, track_->used, 0);
        // The bytes are copied, so the result outlives the recorder's buffer.
        return QByteArray(track_->buf, static_cast<qsizetype>(track_->used));
    }

private:
    // Takes over the record: the final 1 tells emf_append to free it once copied. A null record
    // from a failed constructor counts as a failure too.
    void append(char *record)
    {
        if (!record || emf_append(reinterpret_cast<U_ENHMETARECORD *>(record), track_, 1) != 0)
            ok_ = false;
    }

    // Selects the new object and deletes the one it replaces, keeping the handle table small.
    void replaceObject(uint32_t &current, uint32_t replacement)
    {
        // The new object is selected first, because an object still selected must not be deleted.
        // A current handle of 0 means nothing has been created yet.
        append(selectobject_set(replacement, handles_));
        if (current)
            append(deleteobject_set(&current, handles_));
        current = replacement;
    }

    EMFTRACK *track_ = nullptr;
    EMFHANDLES *handles_ = nullptr;
    uint32_t pen_ = 0;
    uint32_t brush_ = 0;
    uint32_t font_ = 0;
    int units_ = 1;
    bool winding_ = false;
    bool ok_ = true;
};

} // namespace

std::unique_ptr<MetafileRecorder> makeEmfRecorder()
{
    return std::make_unique<EmfRecorder>();
}

} // namespace drellow::chart
