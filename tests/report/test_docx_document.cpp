// The document layer on small fixtures, read back by python-docx.
#include "docx_test_support.h"

#include <QDir>
#include <QFile>
#include "report/doc_table.h"
#include <pugixml.hpp>

using namespace Qt::StringLiterals;
using namespace drellow;
using namespace drellow::docxtest;

namespace {

// Markers are a name between 【* and *】, and the search text includes these brackets.
const QString Area = u"【*占地面积(m2)*】"_s;

// A marker spread over three runs of different formats, with a proofing mark and a bookmark
// between the pieces; markup holding the same text in an attribute and in a field code.
const QByteArray SplitMarker =
    "<w:p><w:pPr><w:jc w:val=\"center\"/></w:pPr>"
    "<w:r><w:rPr><w:b/></w:rPr><w:t>面积：【*</w:t></w:r>"
    "<w:proofErr w:type=\"spellStart\"/>"
    "<w:r><w:t>占地</w:t></w:r>"
    "<w:bookmarkStart w:id=\"0\" w:name=\"【*占地面积(m2)*】\"/>"
    "<w:r><w:rPr><w:i/></w:rPr><w:t>面积(m2)*】㎡</w:t></w:r>"
    "<w:bookmarkEnd w:id=\"0\"/>"
    "<w:proofErr w:type=\"spellEnd\"/></w:p>"
    "<w:p><w:r><w:instrText xml:space=\"preserve\"> 【*占地面积(m2)*】 </w:instrText></w:r></w:p>";

TEST(DocxDocument, SplitMarkerIsFoundAndTakesTheFormatOfItsFirstCharacter)
{
    DRELLOW_SKIP_WITHOUT_DOCX_READER();
    QTemporaryDir dir;
    DocxDocument doc = documentWithBody(SplitMarker);
    EXPECT_EQ(doc.count(Area), 1);   // not in the bookmark's name, not in the field code
    // The marker starts in the bold run, continues in a plain one and ends in an italic one. The
    // value goes into the first, and the other two lose their share of the marker but keep the
    // text after it, here ㎡.
    EXPECT_EQ(doc.replaceAll(Area, u"1234.5"_s), 1);
    EXPECT_FALSE(doc.contains(Area));

    const QJsonObject dump = saveAndRead(doc, dir);
    // The second paragraph reads as empty because its only content is a field code, which does not
    // count as text.
    EXPECT_EQ(str(paragraphs(dump)), str({u"面积：1234.5㎡"_s, QString()}));
    // Each run is read back as an array of its text, bold flag and italic flag.
    const QJsonArray runs = dump[u"blocks"_s].toArray()[0].toObject()[u"runs"_s].toArray();
    bool boldValue = false;
    for (const QJsonValue &run : runs) {
        const QJsonArray r = run.toArray();
        // Italic must be off as well, so a value that took a mixture of the marker's formats would
        // not pass.
        if (r[0].toString().contains(u"1234.5"_s))
            boldValue = r[1].toBool() && !r[2].toBool();
        EXPECT_FALSE(r[0].toString().contains(u'【')) << "marker remains in a run";
    }
    EXPECT_TRUE(boldValue) << "the value must be in the bold run of the marker's first character";
    // The field code still holds its text: markup is never searched or changed.
    QFile file(dir.filePath(u"out.docx"_s));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The saved file is opened again as a raw package because the two places checked here are
    // markup, which the text in the dump does not show.
    auto package = DocxPackage::fromBytes(file.readAll(), nullptr);
    ASSERT_TRUE(package);
    EXPECT_TRUE(package->parts[u"word/document.xml"_s].contains("<w:instrText xml:space=\"preserve\"> 【*占地面积(m2)*】 </w:instrText>"));
    EXPECT_TRUE(package->parts[u"word/document.xml"_s].contains("w:name=\"【*占地面积(m2)*】\""));
}

TEST(DocxDocument, ReplacesEveryOccurrenceInBodyAndCellsButNotInsideReplacements)
{
    DRELLOW_SKIP_WITHOUT_DOCX_READER();
    QTemporaryDir dir;
    // Three matches for the lower-case marker: two in one text, and one in a table cell split over
    // two runs. The upper-case marker in the last paragraph is there to stay untouched.
    DocxDocument doc = documentWithBody(
        "<w:p><w:r><w:t>【*a*】与【*a*】</w:t></w:r></w:p>"
        "<w:tbl><w:tblGrid><w:gridCol w:w=\"2000\"/></w:tblGrid><w:tr><w:tc>"
        "<w:p><w:r><w:t>格【*</w:t></w:r><w:r><w:t>a*】</w:t></w:r></w:p></w:tc></w:tr></w:tbl>"
        "<w:p><w:r><w:t>【*A*】</w:t></w:r></w:p>");
    // The replacement holds the marker itself: replacing must not loop or re-enter it.
    EXPECT_EQ(doc.replaceAll(u"【*a*】", u"[【*a*】]"), 3);
    // Each of the three replacements brings one marker back, so the count is the same as before. A
    // search that started again inside its own output would nest the brackets or never end.
    EXPECT_EQ(doc.count(u"【*a*】"), 3);
    EXPECT_EQ(doc.count(u"【*A*】"), 1) << "search is case-sensitive";
    const QJsonObject dump = saveAndRead(doc, dir);
    EXPECT_EQ(str(paragraphs(dump)), str({u"[【*a*】]与[【*a*】]"_s, u"【*A*】"_s}));
    EXPECT_EQ(table(dump, 0)[u"rows"_s].toArray()[0].toArray()[0].toObject()[u"text"_s].toString(), u"格[【*a*】]"_s);
}

TEST(DocxDocument, ValuesAreWrittenAsTextNotMarkup)
{
    DRELLOW_SKIP_WITHOUT_DOCX_READER();
    QTemporaryDir dir;
    DocxDocument doc = documentWithBody("<w:p><w:r><w:t>【*v*】</w:t></w:r></w:p>");
    // The value looks like markup and already contains an entity. It must come back character for
    // character, with &amp; still five characters and not one.
    const QString value = u"  <w:t>&amp; \"x\"  'y' </w:p> "_s;   // blanks at both ends and doubled
    EXPECT_EQ(doc.replaceAll(u"【*v*】", value), 1);
    DocTable t(1, 1);
    t.setText(1, 1, value);
    // The leading \r ends the paragraph holding the value, so the table marker stands in a
    // paragraph of its own and the table does not disturb the text being checked.
    doc.appendText(u"\r【*t*】"_s);
    doc.replaceWithTable(u"【*t*】", t);
    const QJsonObject dump = saveAndRead(doc, dir);
    EXPECT_EQ(paragraphs(dump).value(0), value);
    const QJsonObject cell = table(dump, 0)[u"rows"_s].toArray()[0].toArray()[0].toObject();
    EXPECT_EQ(cell[u"text"_s].toString(), value);
    // Its blanks are marked to be kept, or Word would drop them.
    EXPECT_EQ(dump[u"blocks"_s].toArray()[0].toObject()[u"unpreserved"_s].toInt(-1), 0);
    // The default of -1 makes a missing entry in the dump fail, where a plain toInt() would give 0
    // and pass.
    EXPECT_EQ(cell[u"unpreserved"_s].toInt(-1), 0);
}

TEST(DocxDocument, ManyMultiLineReplacementsInOneTextEachStartTheirParagraphs)
{
    DRELLOW_SKIP_WITHOUT_DOCX_READER();
    // Several occurrences in one w:t, and one in a run of its own after a tab: every line after
    // the first starts a paragraph of the same style, the text between stays where it was.
    const struct {
        // The markers in these bodies are never split over runs, so counting them in the raw bytes
        // gives the number of replacements to expect.
        QByteArray body;
        QString value;
        // With n occurrences of a value of k lines, one paragraph becomes n * (k - 1) + 1. Three
        // occurrences of the three-line value give 7, and the last line of one value shares a
        // paragraph with the first line of the next, as in "31".
        QStringList paragraphs;
    } cases[] = {
        {"<w:p><w:r><w:t>x【*v*】y【*v*】z</w:t></w:r></w:p>", u"a\rb"_s, {u"xa"_s, u"bya"_s, u"bz"_s}},
        {"<w:p><w:r><w:t>【*v*】【*v*】【*v*】</w:t></w:r></w:p>", u"1\r2\r3"_s,
         {u"1"_s, u"2"_s, u"31"_s, u"2"_s, u"31"_s, u"2"_s, u"3"_s}},
        {"<w:p><w:pPr><w:pStyle w:val=\"Heading1\"/></w:pPr><w:r><w:rPr><w:b/></w:rPr><w:t>甲【*v*】乙【*v*】</w:t>"
         "<w:tab/><w:t>丙</w:t></w:r><w:r><w:t>【*v*】丁</w:t></w:r></w:p>",
         u"上\r下"_s, {u"甲上"_s, u"下乙上"_s, u"下\t丙上"_s, u"下丁"_s}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.body.toStdString());
        QTemporaryDir dir;
        DocxDocument doc = documentWithBody(c.body);
        // For x【*v*】y【*v*】z and the value a\rb, the first paragraph ends after "xa", the second
        // holds "b", "y" and "a", and the third holds "bz".
        EXPECT_EQ(doc.replaceAll(u"【*v*】", c.value), int(c.body.count("【*v*】")));
        const QJsonObject dump = saveAndRead(doc, dir);
        EXPECT_EQ(paragraphs(dump), c.paragraphs);
    }
    // Thousands of occurrences in one text (the work stays linear in them).
    QTemporaryDir dir;
    // All the markers stand in a single text element, so a replacement that copied or searched the
    // whole text again for each one would take quadratic time.
    DocxDocument doc = documentWithBody("<w:p><w:r><w:t>" + QByteArray("【*v*】").repeated(3000) + "</w:t></w:r></w:p>");
    EXPECT_EQ(doc.replaceAll(u"【*v*】", u"a\rb"_s), 3000);
    const QStringList many = paragraphs(saveAndRead(doc, dir));
    // 3000 occurrences of a two-line value add one paragraph each to the original one.
    ASSERT_EQ(many.size(), 3001);
    EXPECT_EQ(many.front(), u"a"_s);
    // Every paragraph between the first and the last joins the end of one value to the start of
    // the next.
    EXPECT_EQ(many[1], u"ba"_s);
    EXPECT_EQ(many.back(), u"b"_s);
}

TEST(DocxDocument, EachMarkupCharacterAloneIsEscapedInValuesAndCells)
{
    DRELLOW_SKIP_WITHOUT_DOCX_READER();
    // A text holding only one of the three characters takes the same care as one holding all.
    const QString values[] = {u"a<b"_s, u"<"_s, u"x>y"_s, u"&"_s, u"分区<1"_s, u"<w:p>"_s, u"a&lt;b"_s};
    // The last value already looks escaped: a&lt;b must be read back as these six characters, not
    // as a<b.
    for (const QString &value : values) {
        SCOPED_TRACE(value.toStdString());
        QTemporaryDir dir;
        DocxDocument doc = documentWithBody("<w:p><w:r><w:t>【*v*】</w:t></w:r></w:p>");
        EXPECT_EQ(doc.replaceAll(u"【*v*】", value), 1);
        DocTable t(1, 2);
        t.setText(1, 1, value);
        // The second cell adds a line break, so escaping is also checked where a cell's text is
        // divided into several paragraphs.
        t.setText(1, 2, u"前"_s + value + u"\r后"_s);
        doc.appendText(u"\r【*t*】"_s);
        doc.replaceWithTable(u"【*t*】", t);
        const QJsonObject dump = saveAndRead(doc, dir);
        EXPECT_EQ(paragraphs(dump).value(0), value);
        const QJsonArray cells = table(dump, 0)[u"rows"_s].toArray()[0].toArray();
        EXPECT_EQ(cells[0].toObject()[u"text"_s].toString(), value);
        // The break was given as \r, but the reader joins the paragraphs of a cell with \n.
        EXPECT_EQ(cells[1].toObject()[u"text"_s].toString(), u"前"_s + value + u"\n后"_s);
    }
}

TEST(DocxDocument, LineBreaksInTheTextStartParagraphsOfTheMarkersFormat)
{
    DRELLOW_SKIP_WITHOUT_DOCX_READER();
    QTemporaryDir dir;
    DocxDocument doc = documentWithBody(
        "<w:p><w:pPr><w:pStyle w:val=\"Heading2\"/></w:pPr><w:r><w:t>前【*x*】后</w:t></w:r></w:p>"
        "<w:p><w:r><w:t>末</w:t></w:r></w:p>");
    // \r\n counts as one break, and \r or \n alone as one each. The three breaks make four
    // paragraphs; counting \r\n twice would leave an empty one between 甲 and 乙.
    EXPECT_EQ(doc.replaceAll(u"【*x*】", u"甲\r\n乙\r丙\n丁"), 1);
    const QJsonObject dump = saveAndRead(doc, dir);
    EXPECT_EQ(str(shape(dump)), str({u"P:前甲"_s, u"P:乙"_s, u"P:丙"_s, u"P:丁后"_s, u"P:末"_s}));
    const QJsonArray blocks = dump[u"blocks"_s].toArray();
    // Blocks 0 to 3 come from the marker's paragraph and must all have its heading style. Block 4
    // is the paragraph 末, which never had it.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(blocks[i].toObject()[u"style"_s].toString(), u"Heading 2"_s) << i;
    // text() gives the document with a \r after every paragraph, the last one included.
    EXPECT_EQ(doc.text(), u"前甲\r乙\r丙\r丁后\r末\r"_s);
}

TEST(DocxDocument, AppendTextBuildsParagraphsOnAnEmptyDocument)
{
    DRELLOW_SKIP_WITHOUT_DOCX_READER();
    QTemporaryDir dir;
    DocxDocument doc = DocxDocument::createEmpty();
    // A \r closes the current paragraph and opens another, and the next call goes on in the open
    // one. The first call leaves 标题, an empty paragraph and an open one, which then takes 表1：x.
    doc.appendText(u"标题\r\r"_s);
    doc.appendText(u"表1：x\r"_s);
    doc.appendText(u"【*m*】\r\n"_s);
    const QJsonObject dump = saveAndRead(doc, dir);
    // Five paragraphs: the last is the one left open after the final \r\n, which again counts as a
    // single break.
    EXPECT_EQ(str(paragraphs(dump)), str({u"标题"_s, QString(), u"表1：x"_s, u"【*m*】"_s, QString()}));
    // The empty document's styles carry Chinese fonts and headings.
    const QStringList styles = [&] {
        QStringList s;
        for (const QJsonValue &v : dump[u"styles"_s].toArray())
            s.append(v.toString());
        return s;
    }();
    // The built-in heading may be reported with either capitalisation, so both are accepted.
    EXPECT_TRUE(styles.contains(u"Heading 1"_s) || styles.contains(u"heading 1"_s)) << str(styles);
    EXPECT_EQ(dump[u"content_type"_s].toString(), u"wordprocessingml.document.main+xml"_s);
}

// A table with known features for the placement tests: widths of 50 and 100 points, only the first
// row shaded, and text in two opposite corners. Rows and columns of DocTable count from 1, while
// the arrays read back count from 0.
DocTable smallTable()
{
    DocTable t(2, 2);
    t.setColumnWidth(1, 50);
    t.setColumnWidth(2, 100);
    t.shadeRow(1);
    t.setText(1, 1, u"甲"_s);
    t.setText(2, 2, u"乙"_s);
    return t;
}

// One body with its markers and the blocks expected afterwards. The number of "T" entries in the
// shape is also the number of replacements expected.
struct TablePlacementCase {
    const char *name;
    QByteArray body;
    QStringList shape;   // blocks after placement, tables as "T"
};

TEST(DocxDocument, TablePlacementKeepsOnlyTheParagraphsTheFormatNeeds)
{
    DRELLOW_SKIP_WITHOUT_DOCX_READER();
    // A marker that fills its paragraph gives way to the table, and text on either side keeps a
    // paragraph of its own. An empty paragraph stays only at the end of the body or between two
    // tables, which Word would otherwise join into one. In "text before only" the empty paragraph
    // is the one already in the body, and no second one may appear.
    const TablePlacementCase cases[] = {
        {"whole paragraph before another", "<w:p><w:r><w:t>【*T*】</w:t></w:r></w:p><w:p><w:r><w:t>下</w:t></w:r></w:p>",
         {u"T"_s, u"P:下"_s}},
        {"whole paragraph at the end of the body", "<w:p><w:r><w:t>上</w:t></w:r></w:p><w:p><w:r><w:t>【*T*】</w:t></w:r></w:p>",
         {u"P:上"_s, u"T"_s, u"P:"_s}},
        {"text around the marker", "<w:p><w:r><w:t>前【*T*】后</w:t></w:r></w:p>",
         {u"P:前"_s, u"T"_s, u"P:后"_s}},
        {"text before only", "<w:p><w:r><w:t>前</w:t></w:r><w:r><w:t>【*T*】</w:t></w:r></w:p><w:p/>",
         {u"P:前"_s, u"T"_s, u"P:"_s}},
        {"two occurrences in one paragraph", "<w:p><w:r><w:t>【*T*】中【*T*】</w:t></w:r></w:p><w:p><w:r><w:t>下</w:t></w:r></w:p>",
         {u"T"_s, u"P:中"_s, u"T"_s, u"P:下"_s}},
        {"two adjacent whole paragraphs", "<w:p><w:r><w:t>【*T*】</w:t></w:r></w:p><w:p><w:r><w:t>【*T*】</w:t></w:r></w:p><w:p><w:r><w:t>下</w:t></w:r></w:p>",
         {u"T"_s, u"P:"_s, u"T"_s, u"P:下"_s}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        DocxDocument doc = documentWithBody(c.body);
        EXPECT_EQ(doc.replaceWithTable(u"【*T*】", smallTable()), int(c.shape.count(u"T"_s)));
        EXPECT_FALSE(doc.contains(u"【*T*】"));
        const QJsonObject dump = saveAndRead(doc, dir);
        // The shape lists every block in order, so one empty paragraph too many fails just as one
        // too few does.
        EXPECT_EQ(str(shape(dump)), str(c.shape));
    }
}

TEST(DocxDocument, TableInACellLeavesTheCellsClosingParagraph)
{
    DRELLOW_SKIP_WITHOUT_DOCX_READER();
    QTemporaryDir dir;
    DocxDocument doc = documentWithBody(
        "<w:tbl><w:tblGrid><w:gridCol w:w=\"5000\"/></w:tblGrid><w:tr><w:tc>"
        "<w:p><w:r><w:t>【*T*】</w:t></w:r></w:p></w:tc></w:tr></w:tbl><w:p/>");
    // In WordprocessingML a cell must end with a paragraph, so a table that replaces all the text
    // of a cell cannot simply take the place of its only paragraph.
    EXPECT_EQ(doc.replaceWithTable(u"【*T*】", smallTable()), 1);
    const QJsonObject dump = saveAndRead(doc, dir);
    const QJsonObject outerCell = table(dump, 0)[u"rows"_s].toArray()[0].toArray()[0].toObject();
    // The table must be nested inside the outer cell, not set beside the outer table in the body.
    ASSERT_EQ(outerCell[u"tables"_s].toArray().size(), 1);
    const QJsonObject inner = outerCell[u"tables"_s].toArray()[0].toObject();
    EXPECT_EQ(inner[u"rows"_s].toArray()[0].toArray()[0].toObject()[u"text"_s].toString(), u"甲"_s);
    EXPECT_EQ(inner[u"rows"_s].toArray()[0].toArray()[0].toObject()[u"fill"_s].toString(), u"E0E0E0"_s);
    // Shading belongs to the first row alone, so a cell of the second row must have no fill at
    // all.
    EXPECT_TRUE(inner[u"rows"_s].toArray()[1].toArray()[0].toObject()[u"fill"_s].isNull());
    // The grid is in twentieths of a point: 50 and 100 points become 1000 and 2000.
    EXPECT_EQ(inner[u"grid"_s].toArray(), QJsonArray({1000, 2000}));
}

// Cells of one row as "text/span/vmerge".
QStringList rowCells(const QJsonObject &tbl, int row)
{
    QStringList out;
    for (const QJsonValue &cell : tbl[u"rows"_s].toArray()[row].toArray()) {
        const QJsonObject c = cell.toObject();
        // A cell outside any vertical merge gets "-", which keeps it apart from the "restart" and
        // "continue" cells of a merge.
        out.append(c[u"text"_s].toString() + u'/' + QString::number(c[u"gridSpan"_s].toInt()) + u'/'
                   + (c[u"vMerge"_s].isNull() ? u"-"_s : c[u"vMerge"_s].toString()));
    }
    return out;
}

TEST(DocxDocument, MergesAcrossDownAndBlocksBecomeSpans)
{
    DRELLOW_SKIP_WITHOUT_DOCX_READER();
    QTemporaryDir dir;
    DocTable t(4, 4);
    // Every cell holds its own row and column number, such as 23 for row 2, column 3, so the
    // merged text shows which cells went in and in what order.
    for (int r = 1; r <= 4; ++r)
        for (int c = 1; c <= 4; ++c)
            t.setText(r, c, QString::number(r) + QString::number(c));
    t.merge(1, 1, 1, 3);   // across
    t.merge(2, 1, 4, 1);   // down
    t.merge(2, 2, 3, 3);   // block
    t.merge(4, 3, 4, 4);   // across, on the last row
    DocxDocument doc = documentWithBody("<w:p><w:r><w:t>【*T*】</w:t></w:r></w:p>");
    doc.replaceWithTable(u"【*T*】", t);
    const QJsonObject tbl = table(saveAndRead(doc, dir), 0);
    // A merge keeps the text of all its cells, one line each. The three cells become one with a
    // span of 3, so the row has two cells left.
    EXPECT_EQ(str(rowCells(tbl, 0)), str({u"11\n12\n13/3/-"_s, u"14/1/-"_s}));
    // The block gathers its text row by row, 22, 23, 32, 33. It is written as a horizontal span of
    // 2 that also starts a vertical merge.
    EXPECT_EQ(str(rowCells(tbl, 1)), str({u"21\n31\n41/1/restart"_s, u"22\n23\n32\n33/2/restart"_s, u"24/1/-"_s}));
    // The lower rows of a vertical merge keep empty placeholder cells, and the one under the block
    // must repeat the span of 2 or the row would no longer fit the grid.
    EXPECT_EQ(str(rowCells(tbl, 2)), str({u"/1/continue"_s, u"/2/continue"_s, u"34/1/-"_s}));
    EXPECT_EQ(str(rowCells(tbl, 3)), str({u"/1/continue"_s, u"42/1/-"_s, u"43\n44/2/-"_s}));
}

TEST(DocxDocument, IrregularRowsMakeTheGridTheUnionOfAllCellBoundaries)
{
    DRELLOW_SKIP_WITHOUT_DOCX_READER();
    // The self-assessment closing rows: columns 75, 75, 160, 50, 50; in the last two rows the
    // column-3 cell is 25 pt and the column-4 cell takes the 135 pt before merging with 5;
    // columns 1-2 are merged down over the three rows, column 3 over the last two.
    QTemporaryDir dir;
    DocTable t(3, 5);
    const double widths[] = {75, 75, 160, 50, 50};
    for (int c = 1; c <= 5; ++c)
        t.setColumnWidth(c, widths[c - 1]);
    t.setText(1, 1, u"综合自评"_s);
    t.setText(1, 3, u"绿色屋顶率（%）"_s);
    t.setText(2, 3, u"结论"_s);
    t.setText(2, 4, u"✔1、达标"_s);
    t.setText(3, 4, u"2、部分不达标"_s);
    // This block merge removes the boundary between the first two columns in every row, which is
    // why the grid starts with a single column of 150 points, not two of 75.
    t.merge(1, 1, 3, 2);
    for (int r = 2; r <= 3; ++r) {
        t.setCellWidth(r, 3, 25);
        // 185 points are the cell's own 50 and the 135 that column 3 gives up by shrinking from
        // 160 to 25, so the row keeps its total width.
        t.setCellWidth(r, 4, 185);
        t.merge(r, 4, r, 5);
    }
    t.merge(2, 3, 3, 3);
    // A merged cell is as wide as its parts together: 185 and the 50 of column 5 make 235. The
    // widths are set before the merge so that this sum comes out right.
    EXPECT_DOUBLE_EQ(t.cellWidth(2, 4), 235);
    DocxDocument doc = documentWithBody("<w:p><w:r><w:t>【*T*】</w:t></w:r></w:p>");
    doc.replaceWithTable(u"【*T*】", t);
    const QJsonObject tbl = table(saveAndRead(doc, dir), 0);
    // Boundaries 0,150,175,310,360,410 pt -> grid 150 | 25 | 135 | 50 | 50 (twips x20).
    EXPECT_EQ(tbl[u"grid"_s].toArray(), QJsonArray({3000, 500, 2700, 1000, 1000}));
    // The 160-point cell crosses the boundary at 175 that only the lower rows have, so it spans
    // two grid columns, 25 and 135.
    EXPECT_EQ(str(rowCells(tbl, 0)), str({u"综合自评/1/restart"_s, u"绿色屋顶率（%）/2/-"_s, u"/1/-"_s, u"/1/-"_s}));
    // The merged cell of 235 points covers the grid columns of 135, 50 and 50, hence its span of
    // 3.
    EXPECT_EQ(str(rowCells(tbl, 1)), str({u"/1/continue"_s, u"结论/1/restart"_s, u"✔1、达标/3/-"_s}));
    EXPECT_EQ(str(rowCells(tbl, 2)), str({u"/1/continue"_s, u"/1/continue"_s, u"2、部分不达标/3/-"_s}));
    // Every row spans the table's 410 points.
    for (int r = 0; r < 3; ++r) {
        int total = 0;
        for (const QJsonValue &cell : tbl[u"rows"_s].toArray()[r].toArray())
            total += cell.toObject()[u"width"_s].toInt();
        // 410 points are 8200 twentieths. A row with another total would have an uneven right
        // edge.
        EXPECT_EQ(total, 8200) << r;
    }
}

TEST(DocxDocument, CentringFollowsTheTableOrTheCell)
{
    DRELLOW_SKIP_WITHOUT_DOCX_READER();
    QTemporaryDir dir;
    DocTable t(1, 2);
    // The table's flag is the default for all its cells, and a setting on one cell overrides it
    // for that cell only.
    t.centred = false;
    t.setText(1, 1, u"左"_s);
    t.setText(1, 2, u"中"_s);
    t.setCentred(1, 2, true, true);
    DocxDocument doc = documentWithBody("<w:p><w:r><w:t>【*T*】</w:t></w:r></w:p>");
    doc.replaceWithTable(u"【*T*】", t);
    const QJsonArray cells = table(saveAndRead(doc, dir), 0)[u"rows"_s].toArray()[0].toArray();
    // Left alignment is asked for explicitly in the file, so that a justified or centred body
    // style cannot show through. Vertical alignment is simply left out when it is not wanted.
    EXPECT_EQ(cells[0].toObject()[u"jc"_s].toString(), u"left"_s);
    EXPECT_TRUE(cells[0].toObject()[u"vAlign"_s].isNull());
    EXPECT_EQ(cells[1].toObject()[u"jc"_s].toString(), u"center"_s);
    EXPECT_EQ(cells[1].toObject()[u"vAlign"_s].toString(), u"center"_s);
}

// Cells are set small and without indents whatever the template's body text looks like: by
// a style of their own added to the template's styles, or, where there is no styles part or
// the name is taken, by properties written into every cell.
TEST(DocxDocument, CellsAreSetSmallAndUnindentedWhateverTheBodyStyle)
{
    DRELLOW_SKIP_WITHOUT_DOCX_READER();
    // This must equal the default style in the blank package to the byte, because the test
    // replaces it by a plain text search.
    const QByteArray normal = R"(<w:style w:type="paragraph" w:default="1" w:styleId="Normal"><w:name w:val="Normal"/>)"
                              R"(<w:qFormat/><w:pPr><w:widowControl w:val="0"/><w:jc w:val="both"/></w:pPr></w:style>)";
    // A body style that would spoil a table: spacing after paragraphs, a first-line indent,
    // justified text and a size of 28 half-points. The style id fills %1 and the default flag %2,
    // although %2 comes first in the text.
    const QByteArray indentedNormal =
        R"(<w:style w:type="paragraph" w:default="%2" w:styleId="%1"><w:name w:val="Normal"/><w:qFormat/>)"
        R"(<w:pPr><w:spacing w:after="200"/><w:ind w:firstLineChars="200" w:firstLine="560"/><w:jc w:val="both"/></w:pPr>)"
        R"(<w:rPr><w:rFonts w:eastAsia="楷体"/><w:sz w:val="28"/></w:rPr></w:style>)";
    struct Case {
        const char *name;
        QByteArray defaultStyleId;   // empty: no styles part at all
        // The cases use "1", "on" and "true", three spellings of the same on/off value in the
        // format, and the default style must be recognised by each.
        const char *defaultOn;       // how the default style says it is the default
        QByteArray extraStyle;
        bool cellStyleExpected;
    };
    const Case cases[] = {
        {"indented body style", "Normal", "1", {}, true},
        {"default style of another id, marked \"on\"", "a", "on", {}, true},
        {"cell style id taken by a character style", "Normal", "true",
         R"(<w:style w:type="character" w:styleId="DrellowTableText"><w:name w:val="x"/></w:style>)", false},
        {"no styles part", {}, "1", {}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        DocxPackage package = packageWithBody("<w:p><w:r><w:t>【*T*】</w:t></w:r></w:p>");
        if (c.defaultStyleId.isEmpty()) {
            package.parts.erase(u"word/styles.xml"_s);
            // The relationship has to go along with the part, or the package would point to a
            // styles part that is not there.
            QByteArray &rels = package.parts[u"word/_rels/document.xml.rels"_s];
            const qsizetype at = rels.indexOf("<Relationship Id=\"rId1\"");
            ASSERT_GE(at, 0);
            // Cuts from the start of the element up to and including its closing "/>", which is
            // what the + 2 accounts for.
            rels.remove(at, rels.indexOf("/>", at) + 2 - at);
        } else {
            QByteArray &styles = package.parts[u"word/styles.xml"_s];
            // If the blank package's style ever changes, the replacement below would do nothing
            // and the cases would pass without testing anything; this check stops that.
            ASSERT_TRUE(styles.contains(normal));
            const QString style = QString::fromUtf8(indentedNormal)
                                      .arg(QString::fromUtf8(c.defaultStyleId), QString::fromUtf8(c.defaultOn));
            styles.replace(normal, style.toUtf8() + c.extraStyle);
        }
        QString error;
        // If packing fails, empty bytes are passed on and opening fails too, so the check on the
        // next line covers both steps.
        auto doc = DocxDocument::fromBytes(package.toBytes(&error).value_or(QByteArray()), &error);
        ASSERT_TRUE(doc) << error.toStdString();
        DocTable t(1, 2);
        // Without centring the expected alignment is left, which differs from the justified body
        // style and so shows that the cells do not inherit it.
        t.centred = false;
        t.setText(1, 1, u"面积"_s);
        t.setText(1, 2, u"12.5 m2"_s);
        doc->replaceWithTable(u"【*T*】", t);
        const QJsonObject dump = saveAndRead(*doc, dir);
        for (const QJsonValue &cell : table(dump, 0)[u"rows"_s].toArray()[0].toArray()) {
            const QJsonObject format = cell.toObject()[u"format"_s].toObject();
            // Sizes are in half-points: 21 is 10.5 points, against the 28, or 14 points, of the
            // body style.
            EXPECT_EQ(format[u"size"_s].toInt(), 21) << cell.toObject()[u"text"_s].toString().toStdString();
            // As elsewhere, -1 stands for a missing entry, so a value of 0 must really have been
            // read.
            EXPECT_EQ(format[u"firstLine"_s].toInt(-1), 0);
            EXPECT_EQ(format[u"firstLineChars"_s].toInt(-1), 0);
            EXPECT_EQ(format[u"after"_s].toInt(-1), 0);
            EXPECT_EQ(format[u"jc"_s].toString(), u"left"_s);
            // What the cell style does not set comes from the body's style, as before it.
            if (!c.defaultStyleId.isEmpty()) {
                EXPECT_EQ(format[u"eastAsiaFont"_s].toString(), u"楷体"_s);
            }
        }
        // The style is expected by name only where it could be added. The format checks above hold
        // in all four cases, so the cells whose properties are written directly must look the
        // same.
        EXPECT_EQ(dump[u"styles"_s].toArray().contains(u"计算表格文字"_s), c.cellStyleExpected);
        // A blank inside the text is kept as typed.
        EXPECT_EQ(table(dump, 0)[u"rows"_s].toArray()[0].toArray()[1].toObject()[u"text"_s].toString(), u"12.5 m2"_s);
    }
}

// The bytes are read directly because python-docx finds parts by name and would not notice the
// wrong order.
TEST(DocxPackage, ContentTypesComeFirstAlsoAfterPartsNamedBeforeTheBracket)
{
    // '[' sorts after digits, capitals and '.': a plain name order would put these first.
    DocxPackage package = blankDocxPackage();
    package.parts[u"0.xml"_s] = "<a/>";
    package.parts[u"Z/x.xml"_s] = "<a/>";
    package.parts[u".hidden"_s] = "x";
    QString error;
    const std::optional<QByteArray> bytes = package.toBytes(&error);
    ASSERT_TRUE(bytes) << error.toStdString();
    // The first local file header: signature, then the name's length at offset 26, the name at 30.
    ASSERT_GT(bytes->size(), 30);
    ASSERT_TRUE(bytes->startsWith("PK\x03\x04"));
    // The length is a 16-bit number with the low byte first. The casts to uchar keep a byte above
    // 127 from turning negative.
    const int nameLength = uchar(bytes->at(26)) | (uchar(bytes->at(27)) << 8);
    EXPECT_EQ(bytes->mid(30, nameLength), QByteArray("[Content_Types].xml"));
    const std::optional<DocxPackage> back = DocxPackage::fromBytes(*bytes, &error);
    ASSERT_TRUE(back) << error.toStdString();
    // Moving one entry to the front must not lose, rename or change any part.
    EXPECT_EQ(back->parts, package.parts);
}

TEST(DocxDocument, TemplateContentTypeBecomesADocumentsOnSave)
{
    DRELLOW_SKIP_WITHOUT_DOCX_READER();
    QTemporaryDir dir;
    DocxPackage package = packageWithBody("<w:p><w:r><w:t>模版</w:t></w:r></w:p>");
    QByteArray &types = package.parts[u"[Content_Types].xml"_s];
    // Only the declared type of the main part makes this package a template; the body stays an
    // ordinary document.
    types.replace("wordprocessingml.document.main+xml", "wordprocessingml.template.main+xml");
    ASSERT_TRUE(package.write(dir.filePath(u"t.dotx"_s), nullptr));
    QString error;
    // Opening must accept the template type, and the save that follows must write the document
    // type in its place.
    auto doc = DocxDocument::open(dir.filePath(u"t.dotx"_s), &error);
    ASSERT_TRUE(doc) << error.toStdString();
    const QJsonObject dump = saveAndRead(*doc, dir);
    EXPECT_EQ(dump[u"content_type"_s].toString(), u"wordprocessingml.document.main+xml"_s);
    EXPECT_EQ(str(paragraphs(dump)), str({u"模版"_s}));
}

TEST(DocxDocument, InvalidTemplatesGiveAMessageNotACrash)
{
    QTemporaryDir dir;
    // Returns the full path of the file written. The QFile closes when the lambda returns, so the
    // bytes are on disk before a document is opened from them.
    auto write = [&](const QString &name, const QByteArray &bytes) {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    };
    DocxPackage noMain = blankDocxPackage();
    noMain.parts.erase(u"word/document.xml"_s);
    // The text element is still open when the run closes, so the package is sound but its main
    // part does not parse.
    DocxPackage badXml = packageWithBody("<w:p><w:r><w:t>未闭合</w:r></w:p>");
    DocxPackage notWord = blankDocxPackage();
    // This part is well-formed XML but has the wrong root element, so a check that only parsed it
    // would let it through.
    notWord.parts[u"word/document.xml"_s] = "<?xml version=\"1.0\"?><html><body/></html>";
    QByteArray truncated = blankDocxPackage().toBytes(nullptr).value();
    // A zip file keeps its directory of entries at the end, so losing the second half leaves a
    // correct signature at the start but no directory to read.
    truncated.chop(truncated.size() / 2);
    const QString files[] = {
        dir.filePath(u"missing.docx"_s),
        write(u"empty.docx"_s, QByteArray()),
        write(u"text.docx"_s, "这不是一个文档"),
        write(u"truncated.docx"_s, truncated),
        write(u"nomain.docx"_s, noMain.toBytes(nullptr).value()),
        write(u"badxml.docx"_s, badXml.toBytes(nullptr).value()),
        write(u"notword.docx"_s, notWord.toBytes(nullptr).value()),
    };
    for (const QString &path : files) {
        QString error;
        EXPECT_FALSE(DocxDocument::open(path, &error)) << path.toStdString();
        // The message must name the file, whichever step failed, so that a user with several
        // templates can tell which one is meant.
        EXPECT_TRUE(error.contains(QFileInfo(path).fileName())) << error.toStdString();
    }
}

TEST(DocxDocument, AFailedSaveKeepsTheOldFileAndSaysWhy)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"keep.docx"_s);
    DocxDocument doc = DocxDocument::createEmpty();
    ASSERT_TRUE(doc.save(path, nullptr));
    QString error;
    // The folders do not exist, so the file cannot be created. The failure has to come back as
    // false together with a reason.
    EXPECT_FALSE(doc.save(dir.filePath(u"no/such/folder/x.docx"_s), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(DocxDocument::open(path, nullptr));
}

} // namespace

namespace {

// Packs the document to bytes and unpacks it again, so the part returned is exactly what a saved
// file would contain. On failure it records the error and returns an empty array.
QByteArray mainPartOf(const DocxDocument &doc)
{
    QString error;
    const auto bytes = doc.toBytes(&error);
    EXPECT_TRUE(bytes) << error.toStdString();
    auto package = DocxPackage::fromBytes(bytes.value_or(QByteArray()), &error);
    return package ? package->parts[u"word/document.xml"_s] : QByteArray();
}

// A table with what its XML text must get right: markup characters, a whitespace-only and a
// forbidden-only cell (an empty text element), several lines, merges, shading, centring,
// a project value inserted as literal text.
DocTable awkwardTable()
{
    DocTable t(3, 3);
    t.setText(1, 1, u"<a href=\"x\">&amp;</a> '"_s);
    t.setText(1, 2, u" "_s);
    t.setText(1, 3, u"\x01\x02"_s);
    // The doubled \n makes an empty line between 二 and 三, so this cell also has a paragraph
    // without text.
    t.setText(2, 1, u"一\r二\n\n三"_s);
    t.setText(2, 2, DocxDocument::literal(u"名【*称*】"_s));
    t.setText(3, 3, u"\t末"_s);
    t.shadeRow(1);
    // The block joins the literal project value with the cell holding the tab, and leaves empty
    // cells between them that add nothing visible.
    t.merge(2, 2, 3, 3);
    // Half a point tests the conversion to whole twentieths, and a width in one row alone makes
    // the grid irregular.
    t.setCellWidth(3, 1, 55.5);
    t.centred = false;
    t.setCentred(2, 1, true, false);
    return t;
}

} // namespace

// Tables without markers are kept as XML text until saving. The text must save byte for byte
// as the same table built as elements, wherever the table goes and whatever edits follow.
TEST(DocxDocument, TablesKeptAsTextSaveAsTheirElementsWould)
{
    DRELLOW_SKIP_WITHOUT_DOCX_READER();
    const QByteArray body = para(u"前【*T*】后"_s)
        + "<w:tbl><w:tblGrid><w:gridCol w:w=\"2000\"/></w:tblGrid><w:tr><w:tc>"
          "<w:p><w:r><w:t>格【*T*】</w:t></w:r></w:p></w:tc></w:tr></w:tbl>"
        + para(u"【*开始*】【*T*】"_s) + para(u"【*U*】【*结束*】"_s);
    // The edits run in this order on both documents. The first puts tables into the text, a cell
    // and the block; the second copies the block with tables already in it; the third fills the
    // copy's marker, which the expansion renamed to 【*1-U*】.
    const std::function<void(DocxDocument &)> edits[] = {
        [](DocxDocument &d) { d.replaceWithTable(u"【*T*】", awkwardTable()); },
        [](DocxDocument &d) { d.expandBlock(u"【*开始*】", u"【*结束*】", {u"【*1-"_s}); },
        [](DocxDocument &d) { d.replaceWithTable(u"【*1-U*】", smallTable()); },
        [](DocxDocument &d) { d.replaceAll(u"【*U*】", u"值"); },
    };
    DocxDocument asText = documentWithBody(body);
    DocxDocument asElements = documentWithBody(body);
    // Both documents get the same edit at each step, but only one is walked afterwards, so every
    // edit meets tables kept as text in one and as elements in the other.
    for (const auto &edit : edits) {
        edit(asText);
        edit(asElements);
        (void)asElements.paragraphCount();   // a full walk turns the written tables into elements
    }
    const QByteArray kept = mainPartOf(asText);
    // Compared as bytes, not as read back, so differences in attribute order, escaping or empty
    // elements are found too.
    EXPECT_EQ(kept, mainPartOf(asElements));
    EXPECT_EQ(kept.count("<?"), 1) << "a stand-in reached the file beside the XML declaration";
    // Six tables: the one in the body, four awkward ones, since expanding the block doubles the
    // one inside it, and the small one in place of 【*1-U*】.
    EXPECT_EQ(kept.count("<w:tbl>"), 6);

    // Plain-text edits reach into the written tables.
    EXPECT_EQ(asText.replaceAll(u"二", u"贰"), 4);
    // Each of the four awkward tables holds 二 once, so all four copies were reached and none was
    // changed twice.
    EXPECT_EQ(asText.count(u"贰"), 4);
    QTemporaryDir dir;
    const QJsonObject dump = saveAndRead(asText, dir);
    // The first cell shows that editing the tables after they were written has not undone or
    // doubled the escaping of their markup characters.
    EXPECT_EQ(table(dump, 0)[u"rows"_s].toArray()[0].toArray()[0].toObject()[u"text"_s].toString(),
              u"<a href=\"x\">&amp;</a> '"_s);
    EXPECT_TRUE(table(dump, 0)[u"rows"_s].toArray()[1].toArray()[0].toObject()[u"text"_s].toString().contains(u"贰"_s));
}

// Tables kept as text until saving save as their elements would, wherever they stand.
TEST(DocxDocument, ManyTablesKeptAsTextSaveAsTheirElementsWould)
{
    QByteArray body;
    // The text before the marker is one to seven characters long in turn, so the tables do not
    // stand at regular distances.
    for (int i = 0; i < 300; ++i)
        body += para(QString(i % 7 + 1, u'字') + u"【*T*】"_s);   // shifts every stand-in's offset
    DocxDocument asText = documentWithBody(body);
    DocxDocument asElements = documentWithBody(body);
    // The count is checked in both documents, because a table missing from both would still leave
    // the outputs equal.
    ASSERT_EQ(asText.replaceWithTable(u"【*T*】", smallTable()), 300);
    ASSERT_EQ(asElements.replaceWithTable(u"【*T*】", smallTable()), 300);
    // Each marker's text, the two rows of two cells, and the paragraph ending the body.
    EXPECT_EQ(asElements.paragraphCount(), 300 + 300 * 4 + 1);
    // paragraphCount() was called on the other document only, so here the tables are still text
    // when the save begins.
    const QByteArray kept = mainPartOf(asText);
    // More than 1000 bytes for each table shows that the tables themselves were written. Two
    // outputs that both lacked them would also compare as equal.
    EXPECT_GT(kept.size(), 300 * 1000);
    EXPECT_EQ(kept, mainPartOf(asElements));
}
