#include "report/docx_package.h"

#include <algorithm>
#include <memory>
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

std::optional<QByteArray> DocxPackage::toBytes(QString *error) const
{
    zip_error_t err;
    zip_error_init(&err);
    zip_source_t *buffer = zip_source_buffer_create(nullptr, 0, 0, &err);
    if (!buffer) {
        setError(error, zipErrorText(&err));
        zip_error_fini(&err);
        return std::nullopt;
    }
    zip_source_keep(buffer);   // stays ours after zip_close so the bytes can be read back
    zip_t *archive = zip_open_from_source(buffer, ZIP_TRUNCATE, &err);
    if (!archive) {
        setError(error, zipErrorText(&err));
        zip_error_fini(&err);
        zip_source_free(buffer);
        return std::nullopt;
    }
    zip_error_fini(&err);

    // [Content_Types].xml first: not required by the format, but some readers sniff for it.
    std::vector<const std::pair<const QString, QByteArray> *> order;
    for (const auto &part : parts)
        if (part.first == u"[Content_Types].xml")
            order.insert(order.begin(), &part);
        else
            order.push_back(&part);
    bool ok = true;
    for (const auto *part : order) {
        zip_source_t *data = zip_source_buffer(archive, part->second.constData(), zip_uint64_t(part->second.size()), 0);
        const QByteArray name = part->first.toUtf8();
        zip_int64_t index = data ? zip_file_add(archive, name.constData(), data, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE) : -1;
        if (index < 0) {
            if (data)
                zip_source_free(data);
            setError(error, QString::fromUtf8(zip_strerror(archive)));
            ok = false;
            break;
        }
        zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_DEFLATE, 6);
        // A fixed entry time makes the same project give the same bytes, whenever it is written.
        zip_file_set_mtime(archive, zip_uint64_t(index), FixedEntryTime, 0);
    }
    if (!ok) {
        zip_discard(archive);
        zip_source_free(buffer);
        return std::nullopt;
    }
    if (zip_close(archive) != 0) {
        setError(error, QString::fromUtf8(zip_strerror(archive)));
        zip_discard(archive);
        zip_source_free(buffer);
        return std::nullopt;
    }

    QByteArray bytes;
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_source_stat(buffer, &st) == 0 && (st.valid & ZIP_STAT_SIZE) && zip_source_open(buffer) == 0) {
        bytes.resize(qsizetype(st.size));
        zip_int64_t got = st.size ? zip_source_read(buffer, bytes.data(), st.size) : 0;
        zip_source_close(buffer);
        if (got < 0 || zip_uint64_t(got) != st.size)
            ok = false;
    } else {
        ok = false;
    }
    zip_source_free(buffer);
    if (!ok) {
        setError(error, u"无法生成压缩包"_s);
        return std::nullopt;
    }
    return bytes;
}

bool DocxPackage::write(const QString &path, QString *error) const
{
    const auto bytes = toBytes(error);
    return bytes && saveBytes(path, *bytes, error);
}

} // namespace drellow
