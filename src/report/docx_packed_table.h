#pragma once
// A written table kept small until its XML is needed. A report of thousands of zones holds
// hundreds of thousands of cells whose XML (140 to 440 bytes a cell, with or without a cell
// style, nearly all of it the same markup) would be most of its memory; packed, a cell is its
// width, span, flags and text, a few bytes besides the text. The XML is rendered from it a few
// rows at a time while the document is compressed, or whole when a pass needs the table as
// elements.
//
// The packed bytes: the table's width and grid, then per row its cells, each as width, grid
// span, flags and lines of text already escaped for XML, each line with whether it holds
// blanks (numbers as variable-length integers).
#include <QByteArray>
#include <QtGlobal>
#include <string>
#include <utility>

namespace drellow::docx {

struct PackedTable {
    QByteArray bytes;
    quint64 xmlSize = 0;   // the length of the rendered XML, known before it is rendered
    // The paragraph style that carries the cells' spacing, indents and font size; empty: each
    // cell paragraph spells them out (a document without a styles part).
    QByteArray cellStyle;
};

// Flags of a packed cell.
enum PackedCellFlag : unsigned char {
    VMergeRestart = 1,
    VMergeContinue = 2,
    CellShaded = 4,
    CellCentredUpDown = 8,
    CellCentredAcross = 16,
    CellHighlighted = 32,   // text for the designer to fill in
};

// Builds the packed bytes; the calls follow the order of the format above.
class PackedTableWriter {
public:
    // cellStyle: as PackedTable::cellStyle.
    explicit PackedTableWriter(QByteArray cellStyle = {}) : cellStyle_(std::move(cellStyle)) {}
    // width: the table's, in twips; columnWidths: the grid's columns.
    void beginTable(long long width, const long long *columnWidths, qsizetype columnCount, qsizetype rowCount);
    // header: the row repeats at the top of every page the table runs over.
    void beginRow(qsizetype cellCount, bool header = false);
    void beginCell(long long width, int gridSpan, unsigned flags, qsizetype lineCount);
    // One line of a cell: present is false for an empty line of the cell's text (no run is
    // written), true for a line that had characters, even if none of them is allowed in XML.
    void addLine(bool present, const QByteArray &escapedUtf8);
    PackedTable finish();

private:
    void putSigned(long long n);
    void putUnsigned(unsigned long long n);
    std::string bytes_;   // grown a byte at a time, which std::string does cheaply
    QByteArray cellStyle_;
};

// Renders a packed table's w:tbl content row by row, so a table of ten thousand rows need
// not be held as XML at once.
class PackedTableRenderer {
public:
    explicit PackedTableRenderer(const PackedTable &table);
    // Appends rows to out until it holds at least `until` bytes or the table is complete;
    // returns true when the table is complete.
    bool renderSome(QByteArray &out, qsizetype until);

private:
    const PackedTable *table_;
    qsizetype pos_ = 0;
    long long width_ = 0;
    qsizetype rowsLeft_ = 0;
    bool started_ = false;
    bool done_ = false;
};

// The whole table's XML at once.
QByteArray renderPackedTable(const PackedTable &table);

} // namespace drellow::docx
