#pragma once
// Whole-file text reading and writing in the encodings the program's files use.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include "core/result.h"

namespace drellow {

// How a text file was (or will be) encoded. Files without a byte-order mark are GBK.
enum class TextEncoding { Gbk, Utf8Bom, Utf16LE, Utf16BE };

struct TextLines {
    QStringList lines;
    TextEncoding encoding = TextEncoding::Gbk;
};

// The GBK codec that every file without a byte-order mark needs (Qt's ICU support). Without it
// the programs do not start (ErrorCode::Unavailable): reading those files any other way would
// turn every Chinese name into noise, and saving them would write it back.
Status checkTextCodecs();

// Decodes by byte-order mark (UTF-8, UTF-16 LE/BE), otherwise GBK; CR LF, LF and CR end a line.
// A final line terminator does not produce an extra empty line. Without the GBK codec a file
// without a mark decodes to no lines (readTextFile refuses it with the reason).
TextLines decodeTextLines(const QByteArray &bytes);

// Calls line(QStringView) for every line of text, split as decodeTextLines splits: CR LF, LF
// and CR end a line; text after the last terminator is a last line.
template <typename LineFunction>
void forEachTextLine(QStringView text, LineFunction &&line)
{
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c == u'\r' || c == u'\n') {
            line(text.sliced(start, i - start));
            if (c == u'\r' && i + 1 < n && text[i + 1] == u'\n')
                ++i;
            start = i + 1;
        }
    }
    if (start < n)
        line(text.sliced(start));
}

// Splits decoded text into lines as decodeTextLines does.
QStringList splitTextLines(QStringView text);
// How many lines splitTextLines would give, without making them.
qsizetype countTextLines(QStringView text);
// Splits text into lines when it has at most limits::MaxTextFileLines of them; otherwise false
// with a Chinese reason naming path in *error.
bool splitBoundedTextLines(QStringView text, const QString &path, QStringList &lines, QString *error);

// Encodes lines with CR LF after every line; a BOM is written for the Unicode encodings. GBK
// whose first bytes are those of a byte-order mark ("锘" is EF BB) is written as UTF-8 with a
// mark instead, so that the text reads back as written.
// Without the GBK codec GBK is written as UTF-8 with a mark (writeTextFile refuses it first).
QByteArray encodeTextLines(const QStringList &lines, TextEncoding encoding = TextEncoding::Gbk);

// preferred, unless it is GBK and some text has no GBK code (emoji, rare CJK extension
// characters) or its first bytes would read as a byte-order mark: then UTF-8 with a mark, which
// every reader of our files accepts, instead of writing "?" for them.
TextEncoding encodingKeepingText(const QStringList &lines, TextEncoding preferred);

// Reads a whole regular file of at most maxBytes; anything else (a folder, a device such as
// /dev/zero, a pipe, a larger file) is refused with a Chinese reason in *error.
bool readWholeFile(const QString &path, qint64 maxBytes, QByteArray &out, QString *error = nullptr);

// GBK bytes decoded as one stateless decoder would, but in pieces: for a whole file at once
// the codec reserves two characters a byte and keeps that room. A null text without the codec.
QString decodeGbkText(QByteArrayView bytes);

// Reads a text file (a regular file of at most limits::MaxTextFileBytes and
// limits::MaxTextFileLines); false (with a Chinese reason in *error) when it cannot be read or
// is refused.
bool readTextFile(const QString &path, TextLines &out, QString *error = nullptr);

// The decoded text of a file that readTextFile would read, checked as it checks, not split:
// for a reader that keeps only some lines of what may be a large file.
struct TextContent {
    QString text;
    TextEncoding encoding = TextEncoding::Gbk;
};
bool readTextContent(const QString &path, TextContent &out, QString *error = nullptr);

// Writes through OutputFile so that a failed write keeps the old file; false with the reason.
bool writeTextFile(const QString &path, const QStringList &lines,
                   TextEncoding encoding = TextEncoding::Gbk, QString *error = nullptr);

// Removes blanks and control characters (codes 0 to 32) at both ends.
QString trimText(const QString &text);
QString trimLeftText(const QString &text);
QString trimRightText(const QString &text);

} // namespace drellow
