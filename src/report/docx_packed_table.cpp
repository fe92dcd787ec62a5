#include "report/docx_packed_table.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include "report/docx_xml.h"

namespace drellow::docx {

namespace {

// Where rendered text goes: appended to an array, or only counted. A cell is some twenty
// small pieces; they are gathered in a buffer and added to the array a block at a time, as
// growing a QByteArray piece by piece costs far more than the copying.
class ByteSink {
public:
    explicit ByteSink(QByteArray &out) : out_(out) {}
    ~ByteSink() { flush(); }
    ByteSink(const ByteSink &) = delete;
    ByteSink &operator=(const ByteSink &) = delete;

    void put(const char *data, qsizetype size)
    {
        if (used_ + size > qsizetype(sizeof buffer_)) {
            flush();
            if (size > qsizetype(sizeof buffer_)) {
                out_.append(data, size);
                return;
            }
        }
        std::memcpy(buffer_ + used_, data, size_t(size));
        used_ += size;
    }
    // Bytes put so far, those still in the buffer included.
    qsizetype size() const { return out_.size() + used_; }
    void flush()
    {
        out_.append(buffer_, used_);
        used_ = 0;
    }

private:
    QByteArray &out_;
    char buffer_[8192];
    qsizetype used_ = 0;
};

struct CountingSink {
    quint64 count = 0;
    void put(const char *, qsizetype size) { count += quint64(size); }
};

// Reads the packed bytes and writes the markup around them. Every table cell is the same
// markup around its width, span, flags and text, so this is the one place it is spelled out.
template <class Sink>
class Renderer {
public:
    Renderer(const QByteArray &bytes, const QByteArray &cellStyle, qsizetype &pos, Sink &sink)
        : bytes_(bytes), cellStyle_(cellStyle), pos_(pos), sink_(sink)
    {
    }

    // Properties and grid; returns the table's width and sets the number of rows.
    long long header(qsizetype &rowCount)
    {
        const long long width = readSigned();
        put("<w:tblPr>");
        putWidth("w:tblW", width);
        put("<w:jc w:val=\"center\"/><w:tblBorders>");
        for (const char *side : {"w:top", "w:left", "w:bottom", "w:right", "w:insideH", "w:insideV"}) {
            put("<");
            putText(side);
            put(" w:val=\"single\" w:sz=\"4\" w:space=\"0\" w:color=\"auto\"/>");
        }
        put("</w:tblBorders><w:tblLayout w:type=\"fixed\"/><w:tblCellMar>");
        putWidth("w:left", 108);
        putWidth("w:right", 108);
        put("</w:tblCellMar><w:tblLook w:val=\"0000\"/></w:tblPr><w:tblGrid>");
        for (qsizetype columns = qsizetype(readUnsigned()); columns > 0; --columns) {
            put("<w:gridCol w:w=\"");
            putNumber(readSigned());
            put("\"/>");
        }
        put("</w:tblGrid>");
        rowCount = qsizetype(readUnsigned());
        return width;
    }

    // A row needs a cell; a row without one gets an empty cell across the table.
    void row(long long tableWidth)
    {
        // Rows never break across pages; header rows repeat on every page the table runs over.
        const unsigned long long cellsAndHeader = readUnsigned();
        if (cellsAndHeader & 1)
            put("<w:tr><w:trPr><w:cantSplit/><w:tblHeader/></w:trPr>");
        else
            put("<w:tr><w:trPr><w:cantSplit/></w:trPr>");
        const qsizetype cells = qsizetype(cellsAndHeader >> 1);
        for (qsizetype c = 0; c < cells; ++c)
            cell();
        if (cells == 0)
            emptyCell(tableWidth);
        put("</w:tr>");
    }

    // The one row of a table that has none.
    void placeholderRow(long long tableWidth)
    {
        put("<w:tr><w:trPr><w:cantSplit/></w:trPr>");
        emptyCell(std::max<long long>(tableWidth, 1));
        put("</w:tr>");
    }

private:
    void cell()
    {
        const long long width = readSigned();
        const unsigned long long span = readUnsigned();
        const unsigned flags = readByte();
        put("<w:tc><w:tcPr>");
        putWidth("w:tcW", width);
        if (span > 1) {
            put("<w:gridSpan w:val=\"");
            putNumber(static_cast<long long>(span));
            put("\"/>");
        }
        if (flags & VMergeRestart)
            put("<w:vMerge w:val=\"restart\"/>");
        else if (flags & VMergeContinue)
            put("<w:vMerge/>");
        if (flags & CellShaded)
            put("<w:shd w:val=\"clear\" w:color=\"auto\" w:fill=\"E0E0E0\"/>");
        if (flags & CellCentredUpDown)
            put("<w:vAlign w:val=\"center\"/>");
        put("</w:tcPr>");
        for (qsizetype lines = qsizetype(readUnsigned()); lines > 0; --lines) {
            // 0: an empty line; else 1 + twice the bytes, plus one when the text has blanks.
            const unsigned long long field = readUnsigned();
            const unsigned long long bits = field > 0 ? field - 1 : 0;
            paragraph(flags & CellCentredAcross, field > 0, qsizetype(bits >> 1), bits & 1, flags & CellHighlighted);
        }
        put("</w:tc>");
    }

    void emptyCell(long long width)
    {
        put("<w:tc><w:tcPr>");
        putWidth("w:tcW", width);
        put("</w:tcPr>");
        paragraph(false, false, 0, false);
        put("</w:tc>");
    }

    // Cells ignore the body's indents and spacing, which would crowd narrow columns; text is
    // left unless centred, as a body style's justification would spread short cell texts. With
    // a cell style those properties are the style's, written once instead of in every cell:
    // most of a large report's bytes, and so of the time spent compressing it. Blanks are kept
    // as they are only where there are any.
    void paragraph(bool centredAcross, bool hasRun, qsizetype textLength, bool hasBlanks, bool highlighted = false)
    {
        if (cellStyle_.isEmpty()) {
            put("<w:p><w:pPr><w:spacing w:before=\"0\" w:after=\"0\" w:line=\"240\" w:lineRule=\"auto\"/>"
                "<w:ind w:left=\"0\" w:leftChars=\"0\" w:right=\"0\" w:rightChars=\"0\" w:firstLine=\"0\" "
                "w:firstLineChars=\"0\"/>");
            if (centredAcross)
                put("<w:jc w:val=\"center\"/></w:pPr>");
            else
                put("<w:jc w:val=\"left\"/></w:pPr>");
        } else {
            put("<w:p><w:pPr><w:pStyle w:val=\"");
            sink_.put(cellStyle_.constData(), cellStyle_.size());
            if (centredAcross)
                put("\"/><w:jc w:val=\"center\"/></w:pPr>");
            else
                put("\"/></w:pPr>");   // left, as the style says
        }
        if (hasRun) {
            if (cellStyle_.isEmpty() && highlighted)
                put("<w:r><w:rPr><w:rFonts w:hint=\"eastAsia\"/><w:highlight w:val=\"yellow\"/><w:sz w:val=\"21\"/><w:szCs w:val=\"21\"/></w:rPr>");
            else if (cellStyle_.isEmpty())
                put("<w:r><w:rPr><w:rFonts w:hint=\"eastAsia\"/><w:sz w:val=\"21\"/><w:szCs w:val=\"21\"/></w:rPr>");
            else if (highlighted)
                put("<w:r><w:rPr><w:highlight w:val=\"yellow\"/></w:rPr>");
            else
                put("<w:r>");
            if (hasBlanks)
                put("<w:t xml:space=\"preserve\">");
            else
                put("<w:t>");
            textLength = std::min(textLength, bytes_.size() - pos_);
            sink_.put(bytes_.constData() + pos_, textLength);
            pos_ += textLength;
            put("</w:t></w:r>");
        }
        put("</w:p>");
    }

    template <qsizetype N>
    void put(const char (&text)[N])
    {
        sink_.put(text, N - 1);
    }

    void putText(const char *text) { sink_.put(text, qsizetype(std::strlen(text))); }

    void putNumber(long long n)
    {
        char digits[24];
        const auto end = std::to_chars(digits, digits + sizeof digits, n).ptr;
        sink_.put(digits, end - digits);
    }

    void putWidth(const char *name, long long w)
    {
        put("<");
        putText(name);
        put(" w:w=\"");
        putNumber(w);
        put("\" w:type=\"dxa\"/>");
    }

    unsigned readByte() { return pos_ < bytes_.size() ? static_cast<unsigned char>(bytes_[pos_++]) : 0; }

    unsigned long long readUnsigned()
    {
        unsigned long long n = 0;
        for (int shift = 0; pos_ < bytes_.size() && shift < 64; shift += 7) {
            const unsigned byte = readByte();
            n |= static_cast<unsigned long long>(byte & 0x7F) << shift;
            if (!(byte & 0x80))
                break;
        }
        return n;
    }

    long long readSigned()
    {
        const unsigned long long z = readUnsigned();
        return static_cast<long long>(z >> 1) ^ -static_cast<long long>(z & 1);
    }

    const QByteArray &bytes_;
    const QByteArray &cellStyle_;
    qsizetype &pos_;
    Sink &sink_;
};

template <class Sink>
void renderAll(const PackedTable &table, Sink &sink)
{
    qsizetype pos = 0;
    Renderer<Sink> renderer(table.bytes, table.cellStyle, pos, sink);
    qsizetype rows = 0;
    const long long width = renderer.header(rows);
    for (qsizetype r = 0; r < rows; ++r)
        renderer.row(width);
    if (rows == 0)
        renderer.placeholderRow(width);
}

} // namespace

void PackedTableWriter::beginTable(long long width, const long long *columnWidths, qsizetype columnCount,
                                   qsizetype rowCount)
{
    putSigned(width);
    putUnsigned(static_cast<unsigned long long>(std::max<qsizetype>(columnCount, 0)));
    for (qsizetype i = 0; i < columnCount; ++i)
        putSigned(columnWidths[i]);
    putUnsigned(static_cast<unsigned long long>(rowCount));
}

void PackedTableWriter::beginRow(qsizetype cellCount, bool header)
{
    putUnsigned(static_cast<unsigned long long>(cellCount) * 2 + (header ? 1 : 0));
}

void PackedTableWriter::beginCell(long long width, int gridSpan, unsigned flags, qsizetype lineCount)
{
    putSigned(width);
    putUnsigned(static_cast<unsigned long long>(std::max(gridSpan, 1)));
    bytes_.push_back(char(flags));
    putUnsigned(static_cast<unsigned long long>(lineCount));
}

void PackedTableWriter::addLine(bool present, const QByteArray &escapedUtf8)
{
    if (!present) {
        putUnsigned(0);
        return;
    }
    // As setText writes it: a line emptied by escaping keeps its run and the attribute.
    const bool hasBlanks = needsPreservedSpace(escapedUtf8);
    putUnsigned(1 + 2 * static_cast<unsigned long long>(escapedUtf8.size()) + (hasBlanks ? 1 : 0));
    bytes_.append(escapedUtf8.constData(), size_t(escapedUtf8.size()));
}

PackedTable PackedTableWriter::finish()
{
    PackedTable table;
    table.bytes = QByteArray(bytes_.data(), qsizetype(bytes_.size()));
    bytes_.clear();
    table.cellStyle = std::move(cellStyle_);
    CountingSink counter;
    renderAll(table, counter);
    table.xmlSize = counter.count;
    return table;
}

void PackedTableWriter::putUnsigned(unsigned long long n)
{
    while (n >= 0x80) {
        bytes_.push_back(char(0x80 | (n & 0x7F)));
        n >>= 7;
    }
    bytes_.push_back(char(n));
}

void PackedTableWriter::putSigned(long long n)
{
    // Zigzag: small magnitudes of either sign take few bytes.
    putUnsigned((static_cast<unsigned long long>(n) << 1) ^ static_cast<unsigned long long>(n >> 63));
}

PackedTableRenderer::PackedTableRenderer(const PackedTable &table) : table_(&table) {}

bool PackedTableRenderer::renderSome(QByteArray &out, qsizetype until)
{
    ByteSink sink(out);
    Renderer<ByteSink> renderer(table_->bytes, table_->cellStyle, pos_, sink);
    if (!started_) {
        started_ = true;
        width_ = renderer.header(rowsLeft_);
        if (rowsLeft_ == 0) {
            renderer.placeholderRow(width_);
            done_ = true;
        }
    }
    while (!done_ && sink.size() < until) {
        renderer.row(width_);
        done_ = --rowsLeft_ <= 0;
    }
    return done_;
}

QByteArray renderPackedTable(const PackedTable &table)
{
    QByteArray xml;
    xml.reserve(qsizetype(table.xmlSize));
    {
        ByteSink sink(xml);
        renderAll(table, sink);
    }
    return xml;
}

} // namespace drellow::docx
