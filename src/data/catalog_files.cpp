/*
 * Saves catalog text and checks the grid cells that go into it. A save looks at the file already
 * at the path to choose the encoding, moves from GBK to marked UTF-8 when some line would not
 * survive GBK, and passes lines and encoding to writeTextFile. The number check is separate and
 * touches no file, so the caller has to run it before saving.
 */
#include "data/catalog_files.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QStringEncoder>

#include "core/numbers.h"
#include "core/textfile.h"

using namespace Qt::StringLiterals;

namespace drellow {

static TextEncoding encodingOfExistingFile(const QString &path)
{
    // Only a regular file is looked into: opening a pipe to read waits for a writer forever
    // (the save then refuses the target).
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        return TextEncoding::Gbk;
    // Four bytes are enough to show a byte-order mark, so the rest of the catalog is not read.
    return decodeTextLines(file.read(4)).encoding;
}

// The encoder quietly puts "?" for some characters GBK lacks, so the check decodes again.
static bool fitsGbk(const QStringList &lines)
{
    QStringEncoder encoder("GBK", QStringEncoder::Flag::Stateless);
    QStringDecoder decoder("GBK", QStringDecoder::Flag::Stateless);
    // Without a GBK converter nothing can be compared, so the encoding stays as chosen.
    if (!encoder.isValid() || !decoder.isValid())
        return true;
    for (const QString &line : lines) {
        const QByteArray bytes = encoder.encode(line);
        // The assignment above runs the conversion, so hasError is meaningful only after it.
        if (encoder.hasError() || QString(decoder.decode(bytes)) != line)
            return false;
    }
    return true;
}

bool writeCatalogFile(const QString &path, const QStringList &lines, QString *error)
{
    TextEncoding encoding = encodingOfExistingFile(path);
    if (encoding == TextEncoding::Gbk && !fitsGbk(lines))
        encoding = TextEncoding::Utf8Bom;
    return writeTextFile(path, lines, encoding, error);
}

std::optional<CatalogCellProblem> findNonNumericCell(const QList<QStringList> &rows,
                                                     const QList<int> &numericColumns,
                                                     const QStringList &headers, const QString &what)
{
    for (qsizetype r = 0; r < rows.size(); ++r) {
        const QStringList &row = rows.at(r);
        for (const int column : numericColumns) {
            // value() gives an empty text for a row that is too short, which passes as blank.
            const QString text = row.value(column);
            if (trimText(text).isEmpty() || isNumber(text))
                continue;
            return CatalogCellProblem{
                int(r), column,
                u"%1[%2]的“%3”不是数字：%4\r\n请改正标红的单元格后再保存。"_s.arg(
                    what, row.value(0), headers.value(column), text)};
        }
    }
    return std::nullopt;
}

} // namespace drellow
