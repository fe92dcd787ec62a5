// Blocks of cells on the clipboard: what a spreadsheet's copy reads as, what our copy writes,
// and where a pasted block lands in a grid with fixed and hidden columns.
#include <gtest/gtest.h>

#include "core/cell_block.h"

using namespace Qt::StringLiterals;

namespace drellow {
namespace {

// A block is a list of rows, and the rows may differ in length; no padding is expected for ragged
// input.
struct ParseCase {
    const char *what;
    QString text;
    CellBlock expected;
};

TEST(CellBlock, ClipboardTextsReadAsSpreadsheetsWriteThem)
{
    // One final line end closes the last row and is dropped, so "7\n\n" leaves a row "7" and a row
    // with one empty cell. A leading quote counts as quoting only if its closing quote ends the
    // cell; then doubled quotes become single ones and line ends inside are kept. Otherwise the
    // quotes stay as text.
    const std::vector<ParseCase> cases = {
        {"nothing", u""_s, {}},
        {"one value", u"12.5"_s, {{u"12.5"_s}}},
        {"one value with its line end", u"12.5\r\n"_s, {{u"12.5"_s}}},
        {"a column, LF", u"1\n2\n3\n4\n"_s, {{u"1"_s}, {u"2"_s}, {u"3"_s}, {u"4"_s}}},
        {"a column, CR LF, no last line end", u"1\r\n2"_s, {{u"1"_s}, {u"2"_s}}},
        {"old Mac line ends", u"1\r2\r"_s, {{u"1"_s}, {u"2"_s}}},
        {"a row", u"a\tb\tc"_s, {{u"a"_s, u"b"_s, u"c"_s}}},
        {"3 x 2 with empty cells", u"1\t\n\t4\n5\t6\n"_s,
         {{u"1"_s, u""_s}, {u""_s, u"4"_s}, {u"5"_s, u"6"_s}}},
        {"only one line end is dropped", u"7\n\n"_s, {{u"7"_s}, {u""_s}}},
        {"blanks around cells", u"  1200 \t 3.5\u3000\n"_s, {{u"1200"_s, u"3.5"_s}}},
        {"ragged rows", u"1\t2\t3\n4\n"_s, {{u"1"_s, u"2"_s, u"3"_s}, {u"4"_s}}},
        {"quoted cell with a line end and a quote", u"\"a\nb \"\"c\"\"\"\t2\n"_s,
         {{u"a\nb \"c\""_s, u"2"_s}}},
        {"quote inside text is text", u"5\"\t6"_s, {{u"5\""_s, u"6"_s}}},
        {"unclosed quote is text", u"\"abc\tx"_s, {{u"\"abc"_s, u"x"_s}}},
        {"quote closed before other text is text", u"\"ab\"c\t1"_s, {{u"\"ab\"c"_s, u"1"_s}}},
    };
    for (const ParseCase &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(parseCellBlock(c.text), c.expected);
    }
}

TEST(CellBlock, CopiedTextReadsBackAsTheSameBlock)
{
    // Cells holding a tab, a line end or quotes would split or change on reading if they were
    // written bare. The single empty cell must stay distinct from an empty text, which reads as no
    // rows at all.
    const std::vector<CellBlock> blocks = {
        {{u"透水铺装"_s, u"0.3"_s, u"1200"_s}, {u"绿地"_s, u"0.15"_s, u""_s}},
        {{u"tab\there"_s, u"line\nend"_s}, {u"\"quoted\""_s, u"a \"b\""_s}},
        {{u""_s}},
    };
    for (const CellBlock &block : blocks) {
        const QString text = cellBlockToTabText(block);
        EXPECT_TRUE(text.endsWith(u'\n'));
        EXPECT_EQ(parseCellBlock(text), block) << text.toStdString();
    }
    // A round trip alone would accept any notation the parser understands; this pins the plain
    // form, with unquoted cells and a line end after the last row too.
    EXPECT_EQ(cellBlockToTabText({{u"1"_s, u"2"_s}, {u"3"_s, u"4"_s}}), u"1\t2\n3\t4\n"_s);
}

// Markup characters in a cell must arrive as text, and a line end inside a cell becomes <br> so
// that it does not start a new row.
TEST(CellBlock, HtmlTableEscapesItsCells)
{
    const QString html = cellBlockToHtml({{u"a<b"_s, u"x&y"_s}, {u"1\n2"_s, u"绿地"_s}});
    EXPECT_TRUE(html.contains(u"<tr><td>a&lt;b</td><td>x&amp;y</td></tr>"_s)) << html.toStdString();
    EXPECT_TRUE(html.contains(u"<tr><td>1<br>2</td><td>绿地</td></tr>"_s)) << html.toStdString();
    EXPECT_EQ(html.count(u"<table"_s), 1);
    EXPECT_TRUE(html.contains(u"charset=\"utf-8\""_s));
}

// A grid of 4 rows and 5 columns where column 2 is hidden and column 4 is fixed: the visible
// positions are columns 0, 1, 3, 4.
PasteTarget gridTarget(int row, int position, QList<std::pair<int, int>> selection = {})
{
    PasteTarget target;
    target.startRow = row;
    // This is an index into the visible columns, not a column number: position 2 means column 3.
    target.startPosition = position;
    target.rowCount = 4;
    target.columns = {0, 1, 3, 4};
    target.selection = std::move(selection);
    // The check receives the real column number, so the fixed column is 4 here although its
    // position is 3.
    target.editable = [](int, int column) { return column != 4; };
    return target;
}

struct PasteCase {
    const char *what;
    CellBlock block;
    PasteTarget target;
    // Each write is row, real column number and text, in row order.
    QList<CellWrite> writes;
    // Counts the values that found no editable cell, whether cut off at an edge or blocked by the
    // fixed column.
    qsizetype leftOut;
};

TEST(CellBlock, APastedBlockLandsOnEditableCellsAndIsCutAtTheEdges)
{
    // From position 2, "a", "b", "c" put "a" in column 3, meet the fixed column 4 with "b" and run
    // out of columns with "c", so two are left out. When one value fills a selection, its pairs
    // are row and position; the repeated {1, 2} is written once and not counted as left out, while
    // {0, 3} is the fixed column and counts as one.
    const std::vector<PasteCase> cases = {
        {"a column of four from the top", {{u"1"_s}, {u"2"_s}, {u"3"_s}, {u"4"_s}}, gridTarget(0, 2),
         {{0, 3, u"1"_s}, {1, 3, u"2"_s}, {2, 3, u"3"_s}, {3, 3, u"4"_s}}, 0},
        {"a column past the last row", {{u"1"_s}, {u"2"_s}, {u"3"_s}}, gridTarget(2, 0),
         {{2, 0, u"1"_s}, {3, 0, u"2"_s}}, 1},
        {"a row over the hidden column", {{u"a"_s, u"b"_s}}, gridTarget(1, 1), {{1, 1, u"a"_s}, {1, 3, u"b"_s}}, 0},
        {"a row into the fixed column and past the end", {{u"a"_s, u"b"_s, u"c"_s}}, gridTarget(0, 2),
         {{0, 3, u"a"_s}}, 2},
        {"ragged block", {{u"a"_s, u"b"_s}, {u"c"_s}}, gridTarget(0, 0),
         {{0, 0, u"a"_s}, {0, 1, u"b"_s}, {1, 0, u"c"_s}}, 0},
        {"one value fills the selection, fixed cells left out", {{u"9"_s}},
         gridTarget(0, 0, {{0, 2}, {1, 2}, {1, 2}, {0, 3}}), {{0, 3, u"9"_s}, {1, 3, u"9"_s}}, 1},
        {"one value without a selection goes to the start cell", {{u"9"_s}}, gridTarget(3, 1),
         {{3, 1, u"9"_s}}, 0},
        {"start below the grid", {{u"1"_s}}, gridTarget(4, 0), {}, 1},
        {"nothing to paste", {}, gridTarget(0, 0), {}, 0},
    };
    for (const PasteCase &c : cases) {
        SCOPED_TRACE(c.what);
        const PastePlan plan = planPaste(c.block, c.target);
        EXPECT_EQ(plan.writes, c.writes);
        EXPECT_EQ(plan.leftOut, c.leftOut);
    }
}

} // namespace
} // namespace drellow
