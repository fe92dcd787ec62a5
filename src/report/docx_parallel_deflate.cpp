#include "report/docx_parallel_deflate.h"

#include <algorithm>
#include <deque>
#include <future>
#include <memory>
#include <new>
#include <stdexcept>
#include <vector>
#include <QThreadPool>
#ifdef DRELLOW_HAVE_ISAL
#include <isa-l/crc.h>
#include <isa-l/igzip_lib.h>
#endif
#include <zlib.h>
#include "report/ahead_builder.h"
#include "report/docx_package.h"

using namespace Qt::StringLiterals;

namespace drellow::docx {

namespace {

struct DeflatedPiece {
    QByteArray bytes;
    uLong crc = 0;
    qsizetype length = 0;
};

// One piece on its own: a fresh compressor (raw deflate, no header), ended by a sync flush, or
// by the final block for the last piece. ISA-L's igzip, not zlib: on a report's repetitive XML
// its fastest level is some thirty times faster than zlib's and deflates smaller.
#ifdef DRELLOW_HAVE_ISAL
DeflatedPiece deflatePiece(const QByteArray &input, bool last, int level)
{
    DeflatedPiece piece;
    piece.length = input.size();
    piece.crc = crc32_gzip_refl(0, reinterpret_cast<const unsigned char *>(input.constData()), quint64(input.size()));
    // Deflated into room kept by the thread and then copied at its size: a buffer the size of
    // the bound, shrunk, would leave the rest of its block to the allocator in pieces too small
    // for the next bound, and the heap would grow by a piece's size per piece.
    thread_local std::vector<unsigned char> room;
    thread_local std::vector<unsigned char> levelRoom;
    room.resize(std::max(room.size(), size_t(input.size() + input.size() / 8 + 1024)));
    levelRoom.resize(ISAL_DEF_LVL3_LARGE);
    isal_zstream z;
    isal_deflate_init(&z);
    z.level = quint32(level);
    z.level_buf = levelRoom.data();
    z.level_buf_size = quint32(levelRoom.size());
    z.flush = SYNC_FLUSH;
    z.end_of_stream = last ? 1 : 0;
    z.next_in = reinterpret_cast<unsigned char *>(const_cast<char *>(input.constData()));
    z.avail_in = quint32(input.size());
    for (;;) {
        z.next_out = room.data() + z.total_out;
        z.avail_out = quint32(room.size() - z.total_out);
        if (isal_deflate(&z) != COMP_OK)
            throw std::runtime_error("deflate");
        // Done when the input is taken and the flush (or the final block) fitted with room to
        // spare; otherwise there is more to write.
        const bool flushed = z.avail_in == 0 && z.avail_out > 0;
        if (flushed && (!last || z.internal_state.state == ZSTATE_END))
            break;
        room.resize(room.size() * 2);
    }
    piece.bytes = QByteArray(reinterpret_cast<const char *>(room.data()), qsizetype(z.total_out));
    return piece;
}
#else
// Without ISA-L (the Windows build): the same raw pieces from zlib, at its level.
DeflatedPiece deflatePiece(const QByteArray &input, bool last, int level)
{
    DeflatedPiece piece;
    piece.length = input.size();
    piece.crc = crc32(0, reinterpret_cast<const Bytef *>(input.constData()), uInt(input.size()));
    z_stream z{};
    if (deflateInit2(&z, std::max(level, 1), Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("deflate");
    QByteArray out(qsizetype(deflateBound(&z, uLong(input.size())) + 16), Qt::Uninitialized);
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(input.constData()));
    z.avail_in = uInt(input.size());
    z.next_out = reinterpret_cast<Bytef *>(out.data());
    z.avail_out = uInt(out.size());
    const int result = deflate(&z, last ? Z_FINISH : Z_SYNC_FLUSH);
    const bool done = last ? result == Z_STREAM_END : result == Z_OK && z.avail_in == 0;
    out.truncate(qsizetype(z.total_out));
    deflateEnd(&z);
    if (!done)
        throw std::runtime_error("deflate");
    piece.bytes = out;
    return piece;
}
#endif

// The next piece of the stream, at most DeflatePieceBytes; the reason when the stream fails or
// does not keep to its size.
QByteArray readPiece(PartStream &stream, quint64 announced, quint64 *delivered, QString *why)
{
    QByteArray piece(qsizetype(std::min<quint64>(announced - *delivered, quint64(DeflatePieceBytes))), Qt::Uninitialized);
    for (qsizetype filled = 0; filled < piece.size();) {
        const qint64 got = readAnnounced(stream, piece.data() + filled, quint64(piece.size() - filled), announced,
                                         delivered, why);
        if (got < 0)
            return {};
        filled += qsizetype(got);
    }
    return piece;
}

} // namespace

std::optional<DeflatedPart> deflateInParallel(PartStream &stream, int level, QString *error)
{
    const quint64 announced = stream.size();
    stream.rewind();
    const int workers = processorThreads();

    DeflatedPart part;
    QString why;
    std::deque<std::future<DeflatedPiece>> inFlight;
    // Declared after what its tasks fill: leaving this function, however, waits for every
    // piece first.
    QThreadPool pool;
    pool.setMaxThreadCount(workers);
    // Pieces are taken back in the order they were read, so the output is the same however the
    // threads are scheduled.
    const auto takeOldest = [&] {
        try {
            DeflatedPiece piece = inFlight.front().get();
            part.deflatedSize += quint64(piece.bytes.size());
            part.crc = quint32(crc32_combine(part.crc, piece.crc, z_off_t(piece.length)));
            part.pieces.push_back(std::move(piece.bytes));
        } catch (const std::bad_alloc &) {
            why = u"内存不足"_s;
        } catch (const std::exception &) {
            why = u"内容无法压缩"_s;
        }
        inFlight.pop_front();
    };
    do {
        QByteArray piece = readPiece(stream, announced, &part.size, &why);
        if (!why.isEmpty())
            break;
        auto task = std::make_shared<std::packaged_task<DeflatedPiece()>>(
            [piece = std::move(piece), last = part.size == announced, level] { return deflatePiece(piece, last, level); });
        inFlight.push_back(task->get_future());
        pool.start([task] { (*task)(); });
        // One piece waiting beside each one being deflated keeps every thread busy while this
        // one reads the next.
        while (qsizetype(inFlight.size()) > 2 * workers)
            takeOldest();
    } while (part.size < announced && why.isEmpty());
    while (!inFlight.empty())
        takeOldest();
    // A stream that has more to give than it announced would be cut short in the archive.
    char extra = 0;
    if (why.isEmpty())
        readAnnounced(stream, &extra, 1, announced, &part.size, &why);
    if (!why.isEmpty()) {
        if (error)
            *error = why;
        return std::nullopt;
    }
    return part;
}

} // namespace drellow::docx
