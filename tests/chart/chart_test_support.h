#pragma once
// Readers for the pictures the chart writes: the metafiles' records walked by their published
// layouts, and the outside programs (LibreOffice, libwmf, drellow-cli) run as processes.
#include <cstring>
#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringDecoder>
#include <QStringList>
#include <QXmlStreamReader>

namespace drellow::charttest {

template <typename T>
T readLittle(const QByteArray &bytes, qsizetype offset)
{
    T value{};
    if (offset >= 0 && offset + qsizetype(sizeof(T)) <= bytes.size())
        std::memcpy(&value, bytes.constData() + offset, sizeof(T));
    return value;
}

inline QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// What an enhanced metafile holds, record by record.
struct EmfContents {
    bool wellFormed = false;   // header first, sizes add up to the file, EOF last
    int records = 0;
    int polylines = 0;
    int rectangles = 0;
    QStringList texts;
    QList<int> fontEscapements;
    QStringList fontFaces;
};

inline EmfContents readEmf(const QByteArray &bytes)
{
    EmfContents contents;
    if (bytes.size() < 88 || readLittle<quint32>(bytes, 0) != 1 || readLittle<quint32>(bytes, 40) != 0x464D4520
        || readLittle<quint32>(bytes, 48) != quint32(bytes.size()))
        return contents;
    qsizetype at = 0;
    quint32 type = 0;
    while (at + 8 <= bytes.size()) {
        type = readLittle<quint32>(bytes, at);
        const quint32 size = readLittle<quint32>(bytes, at + 4);
        if (size < 8 || size % 4 != 0 || quint64(at) + size > quint64(bytes.size()))
            return contents;
        ++contents.records;
        if (type == 4)   // polyline
            ++contents.polylines;
        if (type == 43)   // rectangle
            ++contents.rectangles;
        if (type == 84) {   // ExtTextOutW: the characters sit at offString from the record's start
            const quint32 count = readLittle<quint32>(bytes, at + 44);
            const quint32 offset = readLittle<quint32>(bytes, at + 48);
            contents.texts << QString::fromUtf16(reinterpret_cast<const char16_t *>(bytes.constData() + at + offset),
                                                 count);
        }
        if (type == 82) {   // ExtCreateFontIndirectW: the LOGFONT follows the handle
            contents.fontEscapements << readLittle<qint32>(bytes, at + 20);
            contents.fontFaces << QString::fromUtf16(reinterpret_cast<const char16_t *>(bytes.constData() + at + 40));
        }
        at += size;
    }
    contents.wellFormed = at == bytes.size() && type == 14;
    return contents;
}

// What a placeable 16-bit metafile holds.
struct WmfContents {
    bool wellFormed = false;   // key, checksum, header size, EOF last
    int width = 0;             // the placeable box, in logical units
    int height = 0;
    int unitsPerInch = 0;
    int polylines = 0;
    QStringList texts;         // decoded from GBK
    QList<int> fontEscapements;
};

inline WmfContents readWmf(const QByteArray &bytes)
{
    WmfContents contents;
    if (bytes.size() < 40 || readLittle<quint32>(bytes, 0) != 0x9AC6CDD7u)
        return contents;
    quint16 checksum = 0;
    for (int i = 0; i < 10; ++i)
        checksum ^= readLittle<quint16>(bytes, i * 2);
    if (checksum != readLittle<quint16>(bytes, 20))
        return contents;
    contents.width = readLittle<qint16>(bytes, 10) - readLittle<qint16>(bytes, 6);
    contents.height = readLittle<qint16>(bytes, 12) - readLittle<qint16>(bytes, 8);
    contents.unitsPerInch = readLittle<quint16>(bytes, 14);
    if (qsizetype(readLittle<quint32>(bytes, 22 + 6)) * 2 + 22 != bytes.size())
        return contents;
    QStringDecoder gbk("GBK");
    qsizetype at = 22 + 18;
    quint16 function = 0xFFFF;
    while (at + 6 <= bytes.size()) {
        const quint64 size = quint64(readLittle<quint32>(bytes, at)) * 2;
        function = readLittle<quint16>(bytes, at + 4);
        if (size < 6 || quint64(at) + size > quint64(bytes.size()))
            return contents;
        if (function == 0x0325)
            ++contents.polylines;
        if (function == 0x0521) {   // TextOut: byte count, the bytes (padded to a word), y, x
            const quint16 count = readLittle<quint16>(bytes, at + 6);
            contents.texts << gbk(bytes.mid(at + 8, count));
        }
        if (function == 0x02FB)   // CreateFontIndirect: height, width, escapement...
            contents.fontEscapements << readLittle<qint16>(bytes, at + 10);
        at += size;
    }
    contents.wellFormed = at == bytes.size() && function == 0;
    return contents;
}

// Every text element's characters in an SVG document; nothing (and *ok false) when it does not parse.
inline QStringList svgTexts(const QByteArray &svg, bool *ok)
{
    QStringList texts;
    QXmlStreamReader reader(svg);
    bool sawSvg = false;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement() && reader.name() == u"svg")
            sawSvg = true;
        if (reader.isStartElement() && reader.name() == u"text")
            texts << reader.readElementText(QXmlStreamReader::IncludeChildElements).trimmed();
    }
    *ok = sawSvg && !reader.hasError();
    return texts;
}

// Pixels that are not (nearly) white, and pixels of the series' red.
struct InkCount {
    int ink = 0;
    int red = 0;
};

inline InkCount countInk(const QImage &image)
{
    InkCount count;
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < rgb.height(); ++y)
        for (int x = 0; x < rgb.width(); ++x) {
            const QColor c = QColor::fromRgb(rgb.pixel(x, y));
            if (c.red() < 240 || c.green() < 240 || c.blue() < 240)
                ++count.ink;
            if (c.red() > 200 && c.green() < 90 && c.blue() < 90)
                ++count.red;
        }
    return count;
}

struct ProcessRun {
    bool finished = false;
    int exitCode = -1;
    QString out;
    QString err;
};

inline ProcessRun runProcess(const QString &program, const QStringList &arguments, int timeoutMs = 120000)
{
    QProcess process;
    process.start(program, arguments);
    ProcessRun run;
    if (!process.waitForFinished(timeoutMs) || process.exitStatus() != QProcess::NormalExit)
        return run;
    run.finished = true;
    run.exitCode = process.exitCode();
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

inline QString programFolder()
{
    return QString::fromUtf8(DRELLOW_PROGRAM_FOLDER) + u'/';
}

inline ProcessRun runCli(const QStringList &arguments)
{
    return runProcess(programFolder() + QStringLiteral("drellow-cli"),
                      arguments + QStringList{QStringLiteral("--program-folder"), programFolder()});
}

} // namespace drellow::charttest
