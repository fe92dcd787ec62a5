#include "report/docx_parallel_deflate.h"

#include <algorithm>
#include <deque>
#include <future>
#include <memory>
#include <new>
#include <stdexcept>
#include <vector>
#include <QThread>
#include <QThreadPool>
#include <zlib.h>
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
// by the final block for the last piece.
DeflatedPiece deflatePiece(const QByteArray &input, bool last, int level)
{
    z_stream z{};
    if (deflateInit2(&z, level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::bad_alloc();
    DeflatedPiece piece;
    piece.length = input.size();
    piece.crc = crc32(0L, reinterpret_cast<const Bytef *>(input.constData()), uInt(input.size()));
    // Deflated into room kept by the thread and then copied at its size: a buffer the size of
    // the bound, shrunk, would leave the rest of its block to the allocator in pieces too small
    // for the next bound, and the heap would grow by a piece's size per piece. The bound covers
    // the data; the flush's empty stored block and the final block add a few bytes more.
    thread_local std::vector<char> room;
    room.resize(std::max(room.size(), size_t(deflateBound(&z, uLong(input.size()))) + 64));
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(input.constData()));
    z.avail_in = uInt(input.size());
    const int flush = last ? Z_FINISH : Z_SYNC_FLUSH;
    int status = Z_OK;
    for (;;) {
        z.next_out = reinterpret_cast<Bytef *>(room.data()) + z.total_out;
        z.avail_out = uInt(room.size() - z.total_out);
        status = deflate(&z, flush);
        const bool done = last ? status == Z_STREAM_END : (status == Z_OK && z.avail_out > 0);
        if (done || (status != Z_OK && status != Z_BUF_ERROR))
            break;
        room.resize(room.size() * 2);
    }
    const uLong written = z.total_out;
    deflateEnd(&z);
    if (last ? status != Z_STREAM_END : status != Z_OK)
        throw std::runtime_error("deflate");
    piece.bytes = QByteArray(room.data(), qsizetype(written));
    return piece;
}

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
    const int workers = std::clamp(QThread::idealThreadCount(), 1, 8);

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
