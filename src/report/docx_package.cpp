#include "report/docx_package.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <functional>
#include <memory>
#include <new>
#include <vector>
#include <QFile>
#include <QSaveFile>
#include <zip.h>
#include "core/input_limits.h"
#include "core/textfile.h"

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

struct ZipCloser {
    void operator()(zip_t *z) const { zip_discard(z); }
};

} // namespace

bool saveBytes(const QString &path, const QByteArray &bytes, QString *error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        setError(error, u"无法写入文件“%1”：%2"_s.arg(path, file.errorString()));
        return false;
    }
    if (file.write(bytes) != bytes.size() || !file.commit()) {
        setError(error, u"无法写入文件“%1”：%2"_s.arg(path, file.errorString()));
        file.cancelWriting();
        return false;
    }
    return true;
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
    zip_uint64_t total = 0;
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(archive.get(), zip_uint64_t(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME)) {
            setError(error, u"压缩包条目无法读取"_s);
            return std::nullopt;
        }
        QString name = QString::fromUtf8(st.name);
        if (name.endsWith(u'/'))
            continue;   // folder entries carry nothing
        if (!(st.valid & ZIP_STAT_SIZE) || st.size > MaxPartBytes || total + st.size > MaxTotalBytes) {
            setError(error, u"压缩包内容过大（单个条目不得超过%1 MB，合计不得超过%2 MB）"_s
                                .arg(limits::MaxDocxPartBytes / (1024 * 1024))
                                .arg(limits::MaxDocxTotalBytes / (1024 * 1024)));
            return std::nullopt;
        }
        total += st.size;
        zip_file_t *entry = zip_fopen_index(archive.get(), zip_uint64_t(i), 0);
        if (!entry) {
            setError(error, u"无法读取条目“%1”：%2"_s.arg(name, QString::fromUtf8(zip_strerror(archive.get()))));
            return std::nullopt;
        }
        QByteArray data;
        data.resize(qsizetype(st.size));
        zip_int64_t got = st.size ? zip_fread(entry, data.data(), st.size) : 0;
        zip_fclose(entry);
        if (got < 0 || zip_uint64_t(got) != st.size) {
            setError(error, u"无法读取条目“%1”"_s.arg(name));
            return std::nullopt;
        }
        if (isXmlPart(name) && std::count(data.cbegin(), data.cend(), '<') > limits::MaxXmlTags) {
            setError(error, u"条目“%1”的XML元素过多"_s.arg(name));
            return std::nullopt;
        }
        if (name.startsWith(u'/'))
            name.remove(0, 1);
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

    zip_int64_t fail(int code, const QString &why)
    {
        zip_error_set(&error, code, 0);
        if (failure.isEmpty())
            failure = why;
        return -1;
    }

    zip_int64_t stat(void *data)
    {
        announced = stream->size();
        auto *st = static_cast<zip_stat_t *>(data);
        zip_stat_init(st);
        st->size = announced;
        st->mtime = FixedEntryTime;
        st->comp_method = ZIP_CM_STORE;
        st->encryption_method = ZIP_EM_NONE;
        st->valid |= ZIP_STAT_SIZE | ZIP_STAT_MTIME | ZIP_STAT_COMP_METHOD | ZIP_STAT_ENCRYPTION_METHOD;
        return zip_int64_t(sizeof(zip_stat_t));
    }

    zip_int64_t read(void *data, zip_uint64_t length)
    {
        QString why;
        const qint64 got = readAnnounced(*stream, static_cast<char *>(data), length, announced, &delivered, &why);
        return got < 0 ? fail(ZIP_ER_READ, why) : got;
    }

    zip_int64_t handle(void *data, zip_uint64_t length, zip_source_cmd_t command)
    {
        switch (command) {
        case ZIP_SOURCE_OPEN:
            stream->rewind();
            delivered = 0;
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
    zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_DEFLATE, 6);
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
    QSaveFile file(path);
    bool ok = file.open(QIODevice::WriteOnly);
    ok = ok && readArchive(buffer, [&](const char *data, qint64 size) { return file.write(data, size) == size; });
    zip_source_free(buffer);
    if (!ok || !file.commit()) {
        setError(error, u"无法写入文件“%1”：%2"_s.arg(path, file.errorString()));
        file.cancelWriting();
        return false;
    }
    return true;
}

} // namespace drellow
