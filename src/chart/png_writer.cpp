/*
 * Turns an image into the bytes of a PNG held in memory. encodeFastPng converts the pixels to RGB
 * and has compressedRows deflate them before it writes the signature, so a failed compression
 * leaves no partial file. The chunks then go through appendChunk, which adds length and checksum;
 * pHYs has to stand before IDAT.
 */
#include "chart/png_writer.h"

#include <cmath>
#include <zlib.h>

namespace drellow::chart {

namespace {

void appendBigEndian(QByteArray &out, quint32 value)
{
    // Shifting gives the same order on every machine: 300 becomes 0, 0, 1, 44.
    const char bytes[] = {char(value >> 24), char(value >> 16), char(value >> 8), char(value)};
    out.append(bytes, 4);
}

void appendChunk(QByteArray &out, const char *type, const QByteArray &data)
{
    appendBigEndian(out, quint32(data.size()));
    // The checksum covers the type and the data but not the length, so its start is noted after
    // the length is written.
    const qsizetype start = out.size();
    out.append(type, 4);
    out.append(data);
    const uLong crc = crc32(0L, reinterpret_cast<const Bytef *>(out.constData() + start), uInt(out.size() - start));
    appendBigEndian(out, quint32(crc));
}

// The rows, each after its filter byte 0 (none), deflated at zlib's fastest level.
QByteArray compressedRows(const QImage &rgb)
{
    z_stream stream{};
    if (deflateInit(&stream, Z_BEST_SPEED) != Z_OK)
        return {};
    const qsizetype rowBytes = qsizetype(rgb.width()) * 3;
    QByteArray out(qsizetype(deflateBound(&stream, uLong((rowBytes + 1) * rgb.height()))), Qt::Uninitialized);
    stream.next_out = reinterpret_cast<Bytef *>(out.data());
    stream.avail_out = uInt(out.size());
    static const Bytef noFilter = 0;
    bool ok = true;
    for (int y = 0; y < rgb.height() && ok; ++y) {
        stream.next_in = const_cast<Bytef *>(&noFilter);
        stream.avail_in = 1;
        ok = deflate(&stream, Z_NO_FLUSH) == Z_OK;
        // Rows are fetched one by one because QImage pads each to a multiple of four bytes: 3
        // pixels take 9 bytes but occupy 12, and the padding must stay out of the stream.
        stream.next_in = const_cast<Bytef *>(rgb.constScanLine(y));
        stream.avail_in = uInt(rowBytes);
        ok = ok && deflate(&stream, Z_NO_FLUSH) == Z_OK && stream.avail_in == 0;
    }
    ok = ok && deflate(&stream, Z_FINISH) == Z_STREAM_END;
    out.resize(qsizetype(stream.total_out));
    deflateEnd(&stream);
    return ok ? out : QByteArray();
}

} // namespace

QByteArray encodeFastPng(const QImage &image, int dotsPerInch)
{
    if (image.isNull())
        return {};
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    const QByteArray rows = compressedRows(rgb);
    if (rows.isEmpty())
        return {};
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    QByteArray header;
    appendBigEndian(header, quint32(rgb.width()));
    appendBigEndian(header, quint32(rgb.height()));
    header.append("\x08\x02\x00\x00\x00", 5);   // 8 bits, RGB, deflate, no filter method, no interlace
    appendChunk(png, "IHDR", header);
    QByteArray physical;
    // pHYs counts pixels per metre: 96 per inch / 0.0254 = 3779.5, stored as 3780.
    const quint32 perMetre = quint32(std::lround(dotsPerInch / 0.0254));
    appendBigEndian(physical, perMetre);
    appendBigEndian(physical, perMetre);
    physical.append('\x01');   // the unit is the metre
    appendChunk(png, "pHYs", physical);
    appendChunk(png, "IDAT", rows);
    appendChunk(png, "IEND", QByteArray());
    return png;
}

} // namespace drellow::chart
