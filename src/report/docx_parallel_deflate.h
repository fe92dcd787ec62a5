#pragma once
// Deflating a part too big for one processor to compress in good time: the part is read in
// pieces on the calling thread and the pieces are deflated side by side on others, each ending
// on a byte boundary (a sync flush) so that one after the other they are one deflate stream, as
// a zip entry holds it. The bytes depend only on the part and the level, never on the timing.
#include <optional>
#include <vector>
#include <QByteArray>
#include <QString>

namespace drellow {
class PartStream;
}

namespace drellow::docx {

// The pieces deflated apart: large enough that the window lost at each piece's start costs
// nothing measurable, small enough that the pieces in flight stay a few megabytes.
inline constexpr qsizetype DeflatePieceBytes = 2 * 1024 * 1024;

struct DeflatedPart {
    // Raw deflate data (no zlib or gzip header), one after the other; kept as deflated rather
    // than joined, which would hold the whole twice while it grows.
    std::vector<QByteArray> pieces;
    quint64 deflatedSize = 0;
    quint32 crc = 0;    // CRC-32 of the part as read
    quint64 size = 0;   // bytes read
};

// The stream from its first byte to its end, deflated at igzip's level (0 to 3). A stream that fails,
// or does not keep to the size it announces, gives nothing and the reason in *error.
std::optional<DeflatedPart> deflateInParallel(PartStream &stream, int level, QString *error);

} // namespace drellow::docx
