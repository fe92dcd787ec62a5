/*
 * Turns the bytes of whole files into text lines and back, with the byte-order mark deciding the
 * codec. Reading runs from a size-limited read through decoding to a line count, and only then
 * splits; the caller's output is assigned after the checks have passed, so a refused file leaves
 * it as it was. Writing encodes the lines in memory and hands the bytes to writeOutputFile.
 * Writing does not test whether GBK can hold the characters, so a caller that must not lose any
 * asks encodingKeepingText first. The one state kept between calls is whether the GBK codec
 * exists.
 */
#include "core/textfile.h"

#include <algorithm>
#include <utility>

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QStringEncoder>

#include "core/input_limits.h"
#include "core/output_file.h"

using namespace Qt::StringLiterals;

namespace drellow {

namespace {

bool startsWith(QByteArrayView bytes, std::initializer_list<unsigned char> mark)
{
    if (bytes.size() < qsizetype(mark.size()))
        return false;
    qsizetype i = 0;
    for (unsigned char c : mark) {
        // char may be signed: without the cast 0xEF would be compared as -17 and never match.
        if (static_cast<unsigned char>(bytes[i++]) != c)
            return false;
    }
    return true;
}

// Bytes a reader takes for a byte-order mark.
bool startsWithMark(const QByteArray &bytes)
{
    return startsWith(bytes, {0xEF, 0xBB, 0xBF}) || startsWith(bytes, {0xFF, 0xFE}) || startsWith(bytes, {0xFE, 0xFF});
}

// Covers the space, tab, CR, LF and NUL; a no-break space (U+00A0) or an ideographic space
// (U+3000) stays.
bool isTrimmed(QChar c) { return c.unicode() <= 32; }


bool gbkAvailable()
{
    // Looked up once, at the first call; reading needs the decoder and writing the encoder, so
    // both must exist.
    static const bool available = QStringDecoder("GBK").isValid() && QStringEncoder("GBK").isValid();
    return available;
}

QString gbkMissingText()
{
    return u"系统缺少 GBK 文字编码（Qt 的 ICU 支持），无法读写工程和配置文件。"_s;
}

QString tooManyLinesText(const QString &path)
{
    return u"文件“%1”超过%2行，不予读取。"_s.arg(path).arg(limits::MaxTextFileLines);
}

} // namespace

QStringList splitTextLines(QStringView text)
{
    QStringList lines;
    forEachTextLine(text, [&](QStringView line) { lines.append(line.toString()); });
    return lines;
}

Status checkTextCodecs()
{
    if (!gbkAvailable())
        return Status::failure(ErrorCode::Unavailable, gbkMissingText());
    return {};
}

qsizetype countTextLines(QStringView text)
{
    qsizetype lines = 0;
    forEachTextLine(text, [&](QStringView) { ++lines; });
    return lines;
}

bool splitBoundedTextLines(QStringView text, const QString &path, QStringList &lines, QString *error)
{
    // Counting first refuses an overlong text before a string is made for each line, and leaves
    // lines untouched. Exactly the limit is still accepted.
    if (countTextLines(text) > limits::MaxTextFileLines) {
        if (error)
            *error = tooManyLinesText(path);
        return false;
    }
    lines = splitTextLines(text);
    return true;
}

namespace {

// The text of bytes by their byte-order mark (GBK without one); a null text without the codec.
QString decodeText(QByteArrayView bytes, TextEncoding &encoding)
{
    QStringDecoder decoder;
    // The mark is taken off here; a second U+FEFF after it is text and must not be eaten too.
    const auto unicodeFlags = QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom;
    if (startsWith(bytes, {0xEF, 0xBB, 0xBF})) {
        encoding = TextEncoding::Utf8Bom;
        decoder = QStringDecoder(QStringDecoder::Utf8, unicodeFlags);
        bytes = bytes.sliced(3);
    } else if (startsWith(bytes, {0xFF, 0xFE})) {
        encoding = TextEncoding::Utf16LE;
        decoder = QStringDecoder(QStringDecoder::Utf16LE, unicodeFlags);
        bytes = bytes.sliced(2);
    } else if (startsWith(bytes, {0xFE, 0xFF})) {
        encoding = TextEncoding::Utf16BE;
        decoder = QStringDecoder(QStringDecoder::Utf16BE, unicodeFlags);
        bytes = bytes.sliced(2);
    } else {
        // Set even when the codec is missing: readTextContent needs it to tell that failure from
        // an empty file.
        encoding = TextEncoding::Gbk;
        return decodeGbkText(bytes);
    }
    return decoder.decode(bytes);
}

} // namespace

QString decodeGbkText(QByteArrayView bytes)
{
    // Not stateless: a character cut between two pieces is carried into the next. Bytes of an
    // unfinished character at the very end are dropped, as a stateless decoder drops them.
    QStringDecoder decoder("GBK");
    if (!decoder.isValid())
        return QString();
    constexpr qsizetype Piece = 1 << 20;
    QString text;
    text.reserve(bytes.size());   // at most one UTF-16 unit a byte
    // One decoder serves all pieces, in order, since it holds the first byte of a cut character.
    // 2.5 MiB take three rounds: 1, 1 and 0.5 MiB.
    for (qsizetype at = 0; at < bytes.size(); at += Piece)
        text += QString(decoder.decode(bytes.sliced(at, std::min(Piece, bytes.size() - at))));
    return text;
}

TextLines decodeTextLines(const QByteArray &bytes)
{
    TextLines result;
    result.lines = splitTextLines(decodeText(bytes, result.encoding));
    return result;
}

QByteArray encodeTextLines(const QStringList &lines, TextEncoding encoding)
{
    QString text;
    qsizetype size = 0;
    // The 2 is for CR LF: "ab" and an empty line need 4 + 2 = 6 units, reserved once instead of
    // growing line by line.
    for (const QString &line : lines)
        size += line.size() + 2;
    text.reserve(size);
    for (const QString &line : lines) {
        text += line;
        text += u"\r\n";
    }
    switch (encoding) {
    case TextEncoding::Utf8Bom:
        return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
    case TextEncoding::Utf16LE: {
        QStringEncoder enc(QStringEncoder::Utf16LE, QStringEncoder::Flag::WriteBom);
        return enc.encode(text);
    }
    case TextEncoding::Utf16BE: {
        QStringEncoder enc(QStringEncoder::Utf16BE, QStringEncoder::Flag::WriteBom);
        return enc.encode(text);
    }
    case TextEncoding::Gbk:
        // GBK is handled after the switch because it may still have to turn into UTF-8.
        break;
    }
    QStringEncoder enc("GBK", QStringEncoder::Flag::Stateless);
    if (!enc.isValid())
        return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
    QByteArray gbk = enc.encode(text);
    if (startsWithMark(gbk))   // "锘..." would read back as UTF-8
        return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
    return gbk;
}

TextEncoding encodingKeepingText(const QStringList &lines, TextEncoding preferred)
{
    if (preferred != TextEncoding::Gbk)
        return preferred;
    QStringEncoder gbk("GBK");
    if (!gbk.isValid())
        return TextEncoding::Utf8Bom;
    for (const QString &line : lines) {
        const QByteArray bytes = gbk.encode(line);   // the encoding runs on conversion
        if (gbk.hasError())
            return TextEncoding::Utf8Bom;
    }
    // Only the start of the file can be taken for a mark, so the first line is enough. CR LF is
    // added because a short line's next bytes count too: "锘" alone gives EF BB 0D 0A, which is no
    // mark, and stays GBK.
    if (!lines.isEmpty() && startsWithMark(gbk.encode(lines.front() + u"\r\n"_s)))
        return TextEncoding::Utf8Bom;
    return TextEncoding::Gbk;
}

bool readWholeFile(const QString &path, qint64 maxBytes, QByteArray &out, QString *error)
{
    const auto fail = [&](const QString &reason) {
        if (error)
            *error = reason;
        return false;
    };
    const QFileInfo info(path);
    if (!info.exists())
        return fail(u"无法读取文件“%1”：文件不存在。"_s.arg(path));
    // Tested before opening, since opening a pipe can block until a writer appears.
    if (!info.isFile())
        return fail(u"无法读取“%1”：它不是普通文件。"_s.arg(path));
    const auto tooLarge = [&] {
        return fail(u"文件“%1”太大（超过%2 MB），不予读取。"_s.arg(path).arg(maxBytes / (1024 * 1024)));
    };
    if (info.size() > maxBytes)
        return tooLarge();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(u"无法读取文件“%1”：%2"_s.arg(path, file.errorString()));
    // Read what the file holds: asked for the whole limit at once, the read would reserve
    // that much. The size may change between the check and the read: whatever is added is
    // read on in pieces, never more than one byte past the limit.
    QByteArray bytes = file.read(std::min(file.size(), maxBytes) + 1);
    // With maxBytes 100 and a file of 100 bytes, the first read gives 100, the loop asks for 1
    // more, gets nothing and ends. If the file has grown, that extra byte makes 101, which ends
    // the loop and is refused below.
    while (file.error() == QFileDevice::NoError && bytes.size() <= maxBytes) {
        const QByteArray more = file.read(std::min<qint64>(maxBytes + 1 - bytes.size(), 1 << 20));
        // Nothing read means the end of the file or an error; the test after the loop tells them
        // apart.
        if (more.isEmpty())
            break;
        bytes += more;
    }
    if (file.error() != QFileDevice::NoError)
        return fail(u"无法读取文件“%1”：%2"_s.arg(path, file.errorString()));
    if (bytes.size() > maxBytes)
        return tooLarge();
    out = std::move(bytes);
    return true;
}

bool readTextContent(const QString &path, TextContent &out, QString *error)
{
    QByteArray bytes;
    if (!readWholeFile(path, limits::MaxTextFileBytes, bytes, error))
        return false;
    TextContent read;
    // exchange gives the raw bytes to a temporary that is freed after this statement, so they do
    // not stay in memory beside the text while it is counted.
    read.text = decodeText(std::exchange(bytes, {}), read.encoding);
    // Without the codec the text is null and would pass for an empty file, which a later save
    // could write back over the real one.
    if (read.encoding == TextEncoding::Gbk && !gbkAvailable()) {
        if (error)
            *error = u"无法读取文件“%1”：%2"_s.arg(path, gbkMissingText());
        return false;
    }
    if (countTextLines(read.text) > limits::MaxTextFileLines) {
        if (error)
            *error = tooManyLinesText(path);
        return false;
    }
    out = std::move(read);
    return true;
}

bool readTextFile(const QString &path, TextLines &out, QString *error)
{
    TextContent content;
    if (!readTextContent(path, content, error))
        return false;
    // The decoded text is likewise freed once it is split, as each line is a copy of its own.
    out.lines = splitTextLines(std::exchange(content.text, {}));
    out.encoding = content.encoding;
    return true;
}

bool writeTextFile(const QString &path, const QStringList &lines, TextEncoding encoding, QString *error)
{
    // encodeTextLines would quietly switch to UTF-8 here; refusing first leaves the existing file
    // alone.
    if (encoding == TextEncoding::Gbk && !gbkAvailable()) {
        if (error)
            *error = u"无法写入文件“%1”：%2"_s.arg(path, gbkMissingText());
        return false;
    }
    return writeOutputFile(path, encodeTextLines(lines, encoding), error);
}

QString trimText(const QString &text)
{
    qsizetype begin = 0, end = text.size();
    while (begin < end && isTrimmed(text[begin]))
        ++begin;
    while (end > begin && isTrimmed(text[end - 1]))
        --end;
    // For "  ab " begin is 2 and end is 4, so mid(2, 2) gives "ab". In a text of blanks begin runs
    // up to end, the second loop does nothing and the result is empty.
    return (begin == 0 && end == text.size()) ? text : text.mid(begin, end - begin);
}

QString trimLeftText(const QString &text)
{
    qsizetype begin = 0;
    while (begin < text.size() && isTrimmed(text[begin]))
        ++begin;
    return text.mid(begin);
}

QString trimRightText(const QString &text)
{
    qsizetype end = text.size();
    while (end > 0 && isTrimmed(text[end - 1]))
        --end;
    // For "ab \n" end goes from 4 to 2; blanks at the start are kept.
    return text.left(end);
}

} // namespace drellow
