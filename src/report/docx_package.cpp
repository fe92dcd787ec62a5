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
#include <zip.h>
#include "core/input_limits.h"
#include "core/output_file.h"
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
        // The decoder would keep an odd last byte back as the start of a character and drop it.
        if (data.size() % 2 != 0) {
            *why = u"条目“%1”的UTF-16编码有误：字节数不是偶数，最后一个字符不完整"_s.arg(name);
            return false;
        }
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
    // Reading exactly the stated size stops short of the end, where libzip checks the sum:
    // one more read reaches it.
    char beyond = 0;
    const zip_int64_t more = got >= 0 ? zip_fread(entry, &beyond, 1) : 0;
    const bool badSum = more < 0 && zip_error_code_zip(zip_file_get_error(entry)) == ZIP_ER_CRC;
    zip_fclose(entry);
    if (badSum) {
        *why = u"条目“%1”的校验和（CRC）不符，文件已损坏"_s.arg(name);
        return false;
    }
    if (got < 0 || zip_uint64_t(got) != st.size || more != 0) {
        *why = u"无法读取条目“%1”"_s.arg(name);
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

// Pictures that are compressed already (PNG, JPEG, GIF) are stored as they are: deflating them
// again costs time and saves nothing.
bool isCompressedPicture(const QString &name)
{
    const QString lower = name.toLower();
    return lower.endsWith(u".png"_s) || lower.endsWith(u".jpg"_s) || lower.endsWith(u".jpeg"_s)
        || lower.endsWith(u".gif"_s);
}

// Adds one entry, deflated unless it is a compressed picture; false with the message on failure.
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
    if (isCompressedPicture(name))
        zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_STORE, 0);
    else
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
