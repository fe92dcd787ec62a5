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
#include "report/error_message.h"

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

namespace {

// [Content_Types].xml first: not required by the format, but some readers sniff for it.
std::vector<std::pair<QString, const QByteArray *>> entriesInOrder(const std::map<QString, QByteArray> &parts)
{
    std::vector<std::pair<QString, const QByteArray *>> order;
    for (const auto &[name, bytes] : parts)
        if (name == u"[Content_Types].xml")
            order.insert(order.begin(), {name, &bytes});
        else
            order.push_back({name, &bytes});
    return order;
}

// Adds one deflated entry; false with the message on failure.
bool addEntry(zip_t *archive, const QString &name, const QByteArray &bytes, QString *error)
{
    zip_source_t *data = zip_source_buffer(archive, bytes.constData(), zip_uint64_t(bytes.size()), 0);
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

// Writes the entries into the archive and closes it.
bool writeEntries(zip_t *archive, const std::map<QString, QByteArray> &parts, QString *error)
{
    for (const auto &[name, bytes] : entriesInOrder(parts))
        if (!addEntry(archive, name, *bytes, error)) {
            zip_discard(archive);
            return false;
        }
    if (zip_close(archive) == 0)
        return true;
    setError(error, QString::fromUtf8(zip_strerror(archive)));
    zip_discard(archive);
    return false;
}

// The archive written into a memory buffer (the caller's to free), or null and the message.
zip_source_t *buildArchive(const std::map<QString, QByteArray> &parts, QString *error)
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

    if (!writeEntries(archive, parts, error)) {
        zip_source_free(buffer);
        return nullptr;
    }
    return buffer;
}

} // namespace

std::optional<QByteArray> DocxPackage::toBytes(QString *error) const
{
    zip_source_t *buffer = buildArchive(parts, error);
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

bool DocxPackage::write(const QString &path, QString *error) const
{
    zip_source_t *buffer = buildArchive(parts, error);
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
