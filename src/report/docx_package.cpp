#include "report/docx_package.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <functional>
#include <memory>
#include <new>
#include <vector>
#include <QFile>
#include <QRegularExpression>
#include <QStringDecoder>
#include <set>
#include <zlib.h>
#include <zip.h>
#include "core/input_limits.h"
#include "core/output_file.h"
#include "core/textfile.h"
#include "report/docx_parallel_deflate.h"

using namespace Qt::StringLiterals;

namespace drellow {

namespace {

// 2000-01-01 00:00 UTC: any valid DOS date would do.
constexpr time_t FixedEntryTime = 946684800;

// Limits far above any real report, low enough that a hostile archive cannot exhaust memory:
// a parsed XML part costs many times its size, so the parts are held to what parses cheaply.
constexpr zip_uint64_t MaxPartBytes = zip_uint64_t(limits::MaxDocxPartBytes);
constexpr zip_uint64_t MaxTotalBytes = zip_uint64_t(limits::MaxDocxTotalBytes);
constexpr zip_int64_t MaxParts = limits::MaxDocxParts;

bool isXmlPart(const QString &name)
{
    return name.endsWith(u".xml"_s, Qt::CaseInsensitive) || name.endsWith(u".rels"_s, Qt::CaseInsensitive);
}

void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

QString zipErrorText(zip_error_t *err)
{
    return QString::fromUtf8(zip_error_strerror(err));
}

// Why an entry's name cannot be a part of ours: names that climb out of the package (".."),
// name a drive ("C:") or the root ("/..."), or use "\\" as a separator; empty otherwise.
QString entryNameProblem(const QString &name)
{
    static const QRegularExpression drive(u"^[A-Za-z]:"_s);
    if (name.isEmpty() || name.startsWith(u'/') || name.contains(u'\\') || drive.match(name).hasMatch())
        return u"条目名“%1”不是包内的相对路径"_s.arg(name);
    for (const QStringView segment : QStringView(name).split(u'/'))
        if (segment.isEmpty() || segment == u"." || segment == u"..")
            return u"条目名“%1”不是包内的相对路径"_s.arg(name);
    return QString();
}

// An XML part as the rest of the program reads and writes it, in UTF-8: UTF-16 (by its
// byte-order mark, or a first "<" in UTF-16) is decoded and its declaration made to say UTF-8;
// a declared encoding other than UTF-8 or UTF-16 is refused. False with the reason.
bool makeUtf8Xml(const QString &name, QByteArray &data, QString *why)
{
    const bool littleEndian = data.startsWith("\xFF\xFE") || data.startsWith(QByteArrayView("<\0", 2));
    const bool bigEndian = data.startsWith("\xFE\xFF") || data.startsWith(QByteArrayView("\0<", 2));
    if (littleEndian || bigEndian) {
        QStringDecoder decode(littleEndian ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE);
        const QString text = decode(data);
        if (decode.hasError()) {
            *why = u"条目“%1”的UTF-16编码有误"_s.arg(name);
            return false;
        }
        data = text.toUtf8();
    }
    static const QRegularExpression declared(uR"(^(?:\x{FEFF})?<\?xml[^>]*?encoding\s*=\s*["']([^"']*)["'])"_s);
    const qsizetype head = std::min<qsizetype>(data.size(), 256);
    const QRegularExpressionMatch match = declared.match(QString::fromUtf8(data.first(head)));
    if (!match.hasMatch())
        return true;
    const QString encoding = match.captured(1).toLower();
    if (encoding == u"utf-8" || encoding == u"utf8")
        return true;
    if (!littleEndian && !bigEndian && !encoding.startsWith(u"utf-16")) {
        *why = u"条目“%1”的编码“%2”不受支持（只支持UTF-8和UTF-16）"_s.arg(name, match.captured(1));
        return false;
    }
    // The declaration says what the bytes now are.
    const QByteArray before = data.first(head);
    const qsizetype at = before.indexOf(match.captured(1).toUtf8(), before.indexOf("encoding"));
    data.replace(at, match.captured(1).toUtf8().size(), "UTF-8");
    return true;
}

// The bytes of one entry, checked against its sum, XML parts in UTF-8 and of a size that
// parses cheaply; false with the reason.
bool readEntry(zip_t *archive, zip_uint64_t index, const zip_stat_t &st, const QString &name, QByteArray &data,
               QString *why)
{
    zip_file_t *entry = zip_fopen_index(archive, index, 0);
    if (!entry) {
        *why = u"无法读取条目“%1”：%2"_s.arg(name, QString::fromUtf8(zip_strerror(archive)));
        return false;
    }
    data.resize(qsizetype(st.size));
    const zip_int64_t got = st.size ? zip_fread(entry, data.data(), st.size) : 0;
    zip_fclose(entry);
    if (got < 0 || zip_uint64_t(got) != st.size) {
        *why = u"无法读取条目“%1”"_s.arg(name);
        return false;
    }
    // Reading exactly the stated size never reaches the end where libzip checks the sum.
    if ((st.valid & ZIP_STAT_CRC)
        && ::crc32(::crc32(0, nullptr, 0), reinterpret_cast<const Bytef *>(data.constData()), uInt(data.size())) != st.crc) {
        *why = u"条目“%1”的校验和（CRC）不符，文件已损坏"_s.arg(name);
        return false;
    }
    if (!isXmlPart(name))
        return true;
    if (!makeUtf8Xml(name, data, why))
        return false;
    if (std::count(data.cbegin(), data.cend(), '<') > limits::MaxXmlTags) {
        *why = u"条目“%1”的XML元素过多"_s.arg(name);
        return false;
    }
    return true;
}

struct ZipCloser {
    void operator()(zip_t *z) const { zip_discard(z); }
};

} // namespace

bool saveBytes(const QString &path, const QByteArray &bytes, QString *error)
{
    return writeOutputFile(path, bytes, error);
}

std::optional<DocxPackage> DocxPackage::read(const QString &path, QString *error)
{
    QByteArray bytes;
    QString inner;
    if (!readWholeFile(path, limits::MaxDocxFileBytes, bytes, &inner)) {
        setError(error, inner);
        return std::nullopt;
    }
    auto package = fromBytes(bytes, &inner);
    if (!package)
        setError(error, u"文档“%1”不是有效的Word文档(.docx)：%2"_s.arg(path, inner));
    return package;
}

std::optional<DocxPackage> DocxPackage::fromBytes(const QByteArray &zipBytes, QString *error)
{
    if (zipBytes.isEmpty()) {
        setError(error, u"文件为空"_s);
        return std::nullopt;
    }
    zip_error_t err;
    zip_error_init(&err);
    zip_source_t *source = zip_source_buffer_create(zipBytes.constData(), zip_uint64_t(zipBytes.size()), 0, &err);
    if (!source) {
        setError(error, zipErrorText(&err));
        zip_error_fini(&err);
        return std::nullopt;
    }
    std::unique_ptr<zip_t, ZipCloser> archive(zip_open_from_source(source, ZIP_RDONLY, &err));
    if (!archive) {
        zip_source_free(source);
        setError(error, zipErrorText(&err));
        zip_error_fini(&err);
        return std::nullopt;
    }
    zip_error_fini(&err);

    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    if (count < 0 || count > MaxParts) {
        setError(error, u"压缩包条目数量异常"_s);
        return std::nullopt;
    }
    DocxPackage package;
    std::set<QString> names;
    zip_uint64_t total = 0;
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(archive.get(), zip_uint64_t(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME)) {
            setError(error, u"压缩包条目无法读取"_s);
            return std::nullopt;
        }
        const QString name = QString::fromUtf8(st.name);
        if (name.endsWith(u'/'))
            continue;   // folder entries carry nothing
        if (const QString problem = entryNameProblem(name); !problem.isEmpty()) {
            setError(error, problem);
            return std::nullopt;
        }
        // Part names are compared without regard to case: two entries of one name leave it
        // open which is meant.
        if (!names.insert(name.toLower()).second) {
            setError(error, u"条目“%1”在压缩包中出现了不止一次"_s.arg(name));
            return std::nullopt;
        }
        if (!(st.valid & ZIP_STAT_SIZE) || st.size > MaxPartBytes || total + st.size > MaxTotalBytes) {
            setError(error, u"压缩包内容过大（单个条目不得超过%1 MB，合计不得超过%2 MB）"_s
                                .arg(limits::MaxDocxPartBytes / (1024 * 1024))
                                .arg(limits::MaxDocxTotalBytes / (1024 * 1024)));
            return std::nullopt;
        }
        total += st.size;
        QByteArray data;
        QString why;
        if (!readEntry(archive.get(), zip_uint64_t(i), st, name, data, &why)) {
            setError(error, why);
            return std::nullopt;
        }
        package.parts[name] = std::move(data);
    }
    return package;
}

qint64 readAnnounced(PartStream &stream, char *data, quint64 maxSize, quint64 announced, quint64 *delivered,
                     QString *why)
{
    const qint64 got = stream.read(data, maxSize);
    if (got < 0) {
        *why = u"内容无法生成"_s;
        return -1;
    }
    *delivered += quint64(got);
    if (*delivered > announced || (got == 0 && *delivered != announced)) {
        *why = u"内容长度与预计不符"_s;
        return -1;
    }
    return got;
}

namespace {

// A streamed part as libzip reads it: the stream's bytes, held to the size it announced, and
// any failure as a libzip error (no exception may cross the library's C code).
struct StreamSource {
    PartStream *stream = nullptr;
    quint64 announced = 0;
    quint64 delivered = 0;
    zip_error_t error;
    QString failure;   // why the part could not be written, for the message
    // Set for a part deflated here, on several threads, when libzip first asks about it; libzip
    // then stores the deflated bytes as they are.
    int parallelLevel = 0;
    std::optional<docx::DeflatedPart> deflated;
    size_t piece = 0;
    quint64 offsetInPiece = 0;

    zip_int64_t fail(int code, const QString &why)
    {
        zip_error_set(&error, code, 0);
        if (failure.isEmpty())
            failure = why;
        return -1;
    }

    zip_int64_t stat(void *data)
    {
        if (parallelLevel > 0 && !deflated) {
            QString why;
            deflated = docx::deflateInParallel(*stream, parallelLevel, &why);
            if (!deflated)
                return fail(ZIP_ER_READ, why);
        }
        announced = deflated ? deflated->size : stream->size();
        auto *st = static_cast<zip_stat_t *>(data);
        zip_stat_init(st);
        st->size = announced;
        st->mtime = FixedEntryTime;
        st->comp_method = ZIP_CM_STORE;
        st->encryption_method = ZIP_EM_NONE;
        st->valid |= ZIP_STAT_SIZE | ZIP_STAT_MTIME | ZIP_STAT_COMP_METHOD | ZIP_STAT_ENCRYPTION_METHOD;
        if (deflated) {
            st->comp_method = ZIP_CM_DEFLATE;
            st->comp_size = deflated->deflatedSize;
            st->crc = deflated->crc;
            st->valid |= ZIP_STAT_COMP_SIZE | ZIP_STAT_CRC;
        }
        return zip_int64_t(sizeof(zip_stat_t));
    }

    zip_int64_t read(void *data, zip_uint64_t length)
    {
        if (deflated)
            return readDeflated(static_cast<char *>(data), length);
        QString why;
        const qint64 got = readAnnounced(*stream, static_cast<char *>(data), length, announced, &delivered, &why);
        return got < 0 ? fail(ZIP_ER_READ, why) : got;
    }

    // The deflated pieces from where the last read stopped.
    zip_int64_t readDeflated(char *data, zip_uint64_t length)
    {
        zip_uint64_t copied = 0;
        while (copied < length && piece < deflated->pieces.size()) {
            const QByteArray &bytes = deflated->pieces[piece];
            const quint64 count = std::min<quint64>(length - copied, quint64(bytes.size()) - offsetInPiece);
            std::memcpy(data + copied, bytes.constData() + offsetInPiece, count);
            copied += count;
            offsetInPiece += count;
            if (offsetInPiece == quint64(bytes.size())) {
                ++piece;
                offsetInPiece = 0;
            }
        }
        return zip_int64_t(copied);
    }

    zip_int64_t handle(void *data, zip_uint64_t length, zip_source_cmd_t command)
    {
        switch (command) {
        case ZIP_SOURCE_OPEN:
            if (!deflated)
                stream->rewind();
            delivered = 0;
            piece = 0;
            offsetInPiece = 0;
            return 0;
        case ZIP_SOURCE_READ:
            return read(data, length);
        case ZIP_SOURCE_CLOSE:
        case ZIP_SOURCE_FREE:
            return 0;
        case ZIP_SOURCE_STAT:
            return stat(data);
        case ZIP_SOURCE_ERROR:
            return zip_error_to_data(&error, data, length);
        case ZIP_SOURCE_SUPPORTS:
            return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE,
                                                  ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
        default:
            return fail(ZIP_ER_OPNOTSUPP, QString());
        }
    }
};

zip_int64_t streamCallback(void *userdata, void *data, zip_uint64_t length, zip_source_cmd_t command)
{
    auto *source = static_cast<StreamSource *>(userdata);
    try {
        return source->handle(data, length, command);
    } catch (const std::bad_alloc &) {
        return source->fail(ZIP_ER_MEMORY, u"内存不足"_s);
    } catch (const std::exception &e) {
        return source->fail(ZIP_ER_INTERNAL, QString::fromUtf8(e.what()));
    }
}

// One entry of the archive: the bytes of a part, or the stream that produces them.
struct Entry {
    const QByteArray *bytes = nullptr;
    StreamSource *stream = nullptr;
};

// [Content_Types].xml first: not required by the format, but some readers sniff for it.
std::vector<std::pair<QString, Entry>> entriesInOrder(const std::map<QString, QByteArray> &parts,
                                                      std::vector<StreamSource> &sources, const StreamedParts &streamed)
{
    std::map<QString, Entry> byName;
    for (const auto &[name, bytes] : parts)
        byName[name].bytes = &bytes;
    sources.resize(streamed.size());
    size_t next = 0;
    for (const auto &[name, stream] : streamed) {
        StreamSource &source = sources[next++];
        source.stream = stream;
        zip_error_init(&source.error);
        byName[name] = Entry{nullptr, &source};
    }
    std::vector<std::pair<QString, Entry>> order;
    for (auto &entry : byName)
        if (entry.first == u"[Content_Types].xml")
            order.insert(order.begin(), entry);
        else
            order.push_back(entry);
    return order;
}

// Adds one deflated entry; false with the message on failure.
bool addEntry(zip_t *archive, const QString &name, const Entry &entry, QString *error)
{
    // A report of thousands of zones has a main text of hundreds of megabytes: past what any
    // template may be, it is deflated by igzip at its level 1 on every processor (libzip's
    // zlib took most of a second for it). Ordinary documents keep zlib's level 6, by libzip.
    const quint64 size = entry.stream ? entry.stream->stream->size() : quint64(entry.bytes->size());
    const bool huge = size > quint64(limits::MaxDocxPartBytes);
    const int level = huge ? 1 : 6;
    if (entry.stream && huge)
        entry.stream->parallelLevel = level;
    zip_source_t *data = entry.stream ? zip_source_function(archive, streamCallback, entry.stream)
                                      : zip_source_buffer(archive, entry.bytes->constData(),
                                                          zip_uint64_t(entry.bytes->size()), 0);
    const QByteArray utf8Name = name.toUtf8();
    const zip_int64_t index = data ? zip_file_add(archive, utf8Name.constData(), data, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE) : -1;
    if (index < 0) {
        if (data)
            zip_source_free(data);
        setError(error, QString::fromUtf8(zip_strerror(archive)));
        return false;
    }
    zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_DEFLATE, zip_uint32_t(level));
    // A fixed entry time makes the same project give the same bytes, whenever it is written.
    zip_file_set_mtime(archive, zip_uint64_t(index), FixedEntryTime, 0);
    return true;
}

// The bytes an archive was written into, handed to put a piece at a time (the archive is
// not copied whole once more).
bool readArchive(zip_source_t *buffer, const std::function<bool(const char *, qint64)> &put)
{
    if (zip_source_open(buffer) != 0)
        return false;
    std::vector<char> piece(256 * 1024);
    zip_int64_t got = 0;
    bool ok = true;
    while (ok && (got = zip_source_read(buffer, piece.data(), piece.size())) > 0)
        ok = put(piece.data(), got);
    zip_source_close(buffer);
    return ok && got == 0;
}

// Writes the entries into the archive and closes it; the message names a failed stream's
// reason rather than libzip's, which would only say that a read failed.
bool writeEntries(zip_t *archive, const std::vector<std::pair<QString, Entry>> &order,
                  const std::vector<StreamSource> &sources, QString *error)
{
    for (const auto &[name, entry] : order)
        if (!addEntry(archive, name, entry, error)) {
            zip_discard(archive);
            return false;
        }
    if (zip_close(archive) == 0)
        return true;
    QString why = QString::fromUtf8(zip_strerror(archive));
    for (const StreamSource &source : sources)
        if (!source.failure.isEmpty())
            why = u"无法生成文档内容：%1"_s.arg(source.failure);
    setError(error, why);
    zip_discard(archive);
    return false;
}

// The archive written into a memory buffer (the caller's to free), or null and the message.
zip_source_t *buildArchive(const std::map<QString, QByteArray> &parts, const StreamedParts &streamed, QString *error)
{
    zip_error_t err;
    zip_error_init(&err);
    zip_source_t *buffer = zip_source_buffer_create(nullptr, 0, 0, &err);
    if (!buffer) {
        setError(error, zipErrorText(&err));
        zip_error_fini(&err);
        return nullptr;
    }
    zip_source_keep(buffer);   // stays ours after zip_close so the bytes can be read back
    zip_t *archive = zip_open_from_source(buffer, ZIP_TRUNCATE, &err);
    if (!archive) {
        setError(error, zipErrorText(&err));
        zip_error_fini(&err);
        zip_source_free(buffer);
        return nullptr;
    }
    zip_error_fini(&err);

    std::vector<StreamSource> sources;
    const auto order = entriesInOrder(parts, sources, streamed);
    const bool written = writeEntries(archive, order, sources, error);
    for (StreamSource &source : sources)
        zip_error_fini(&source.error);
    if (!written) {
        zip_source_free(buffer);
        return nullptr;
    }
    return buffer;
}

} // namespace

std::optional<QByteArray> DocxPackage::toBytes(QString *error, const StreamedParts &streamed) const
{
    zip_source_t *buffer = buildArchive(parts, streamed, error);
    if (!buffer)
        return std::nullopt;
    QByteArray bytes;
    const bool read = readArchive(buffer, [&](const char *data, qint64 size) {
        bytes.append(data, qsizetype(size));
        return true;
    });
    zip_source_free(buffer);
    if (!read) {
        setError(error, u"无法生成压缩包"_s);
        return std::nullopt;
    }
    return bytes;
}

bool DocxPackage::write(const QString &path, QString *error, const StreamedParts &streamed) const
{
    zip_source_t *buffer = buildArchive(parts, streamed, error);
    if (!buffer)
        return false;
    OutputFile file(path);
    if (!file.open()) {
        zip_source_free(buffer);
        setError(error, file.failureMessage(u"无法写入文件"_s));
        return false;
    }
    const bool read = readArchive(buffer, [&](const char *data, qint64 size) { return file.write(data, size); });
    zip_source_free(buffer);
    if (read && file.commit())
        return true;
    setError(error, file.errorString().isEmpty() ? u"无法生成压缩包"_s : file.failureMessage(u"无法写入文件"_s));
    return false;
}

} // namespace drellow
