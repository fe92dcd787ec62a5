// The zone repeat block and fillMarkers on real documents and calculated projects.
#include "docx_test_support.h"
#include "report_project_fixture.h"

#include "core/zone_records.h"
#include "report/markers.h"
#include <pugixml.hpp>

using namespace Qt::StringLiterals;
using namespace drellow;
using namespace drellow::docxtest;
using namespace drellow::reporttest;

namespace {

// expectedText cuts on these two literals and the test bodies are built from them. Both begin with
// "【*" as the other markers do, so numbering must touch just the text between them.
const QString Start = u"【*分区重复--开始*】"_s;
const QString End = u"【*分区重复--结束*】"_s;

// The text the block expansion must give, worked out on the plain text as the calculation
// book's definition does: head + block, then the block once per zone with "【*" numbered.
QString expectedText(const QString &text, int zones)
{
    // The end marker is looked for after the start marker, so one that stands earlier doesn't
    // count. If the start is absent, s is -1 and the second search runs on a meaningless offset,
    // but its result is dropped by the check below.
    const qsizetype s = text.indexOf(Start);
    const qsizetype e = text.indexOf(End, s + Start.size());
    if (s < 0 || e < 0)
        return text;
    // Nothing from the end marker on is copied, which is why text after the block vanishes from
    // the expected result.
    const QString head = text.left(s);
    const QString block = text.mid(s + Start.size(), e - s - Start.size());
    QString out = head + block;
    // With two zones "【*x*】" becomes "【*x*】【*1-x*】【*2-x*】": the plain copy and one for each zone.
    // One zone skips the loop and no zone runs it zero times, so both give the block once and
    // unnumbered. The replacement works in place, hence the fresh copy of the block on each turn.
    if (zones != 1)
        for (int k = 1; k <= zones; ++k)
            out += QString(block).replace(u"【*"_s, u"【*"_s + QString::number(k) + u'-');
    // Needed where the end marker sits inside a paragraph: "前", start, "【*x*】", end, "后" leaves a
    // text that stops right after the last copy. With the end marker in its own paragraph, the
    // block already ends in "\r" and nothing is added.
    if (!out.endsWith(u'\r'))
        out += u'\r';   // the last paragraph keeps its mark
    return out;
}

// Gives zones straight from addZone, without calculation. The expansion tests need no results,
// since the markers are numbered there and not filled.
ZoneList zonesOf(int n)
{
    ZoneList zones;
    for (int k = 0; k < n; ++k)
        zones.addZone();
    return zones;
}

// One document body and the number of zones it is tried with. The name goes into the trace, so a
// failure tells which row of the table it belongs to.
struct BlockCase {
    const char *name;
    // Raw XML for the inside of the document body, so a case can split runs or nest tables as it
    // needs.
    QByteArray body;
    int zones;
};

// Checks the expansion against expectedText, which works on a plain string and knows nothing of
// runs or paragraphs. The two agree only if the XML edit leaves the same text that cutting and
// joining the string would.
TEST(ZoneRepeatBlock, TextOutcomeMatchesTheDefinition)
{
    DRELLOW_SKIP_WITHOUT_DOCX_READER();
    // In the case of the split marker, "【" and "*y*】" lie in different runs with a proofErr
    // element between them, so the number has to be put in although no single run holds "【*". The
    // character U+10FFFD takes two UTF-16 units and must come through every copy whole.
    const BlockCase cases[] = {
        {"markers in their own paragraphs, tail dropped",
         para(u"头"_s) + para(Start) + para(u"名称【*分区名称*】"_s) + para(u"V=【*控制容积(m3)*】"_s) + para(End) + para(u"尾"_s),
         3},
        {"markers inside text: open paragraphs join",
         para(u"头【*项目所在地区*】"_s + Start + u"甲【*分区名称*】"_s) + para(u"中"_s) + para(u"乙【*x*】"_s + End + u"尾"_s), 3},
        {"start and end in one paragraph",
         para(u"前"_s + Start + u"【*x*】"_s + End + u"后"_s) + para(u"再"_s), 2},
        {"one zone writes the block once, unnumbered",
         para(u"头"_s) + para(Start) + para(u"【*计算结果表*】"_s) + para(End), 1},
        {"no zone writes the block once",
         para(Start) + para(u"【*x*】"_s) + para(End), 0},
        {"only the first block is expanded",
         para(Start) + para(u"a【*x*】"_s) + para(End) + para(Start) + para(u"b"_s) + para(End), 2},
        {"a private-use character of the last plane in the block stays itself",
         para(u"头"_s) + para(Start) + para(u"\U0010FFFD【*x*】\U0010FFFD"_s) + para(End), 3},
        {"marker split over runs",
         para(u"头"_s) + para(Start) + "<w:p><w:r><w:t>【</w:t></w:r><w:proofErr w:type=\"gramStart\"/><w:r><w:t>*y*】</w:t></w:r></w:p>" + para(End), 2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        DocxDocument doc = documentWithBody(c.body);
        // Read before the call below, because the expansion changes the document in place and the
        // expected text is worked out from the old one.
        const QString before = doc.text();
        EXPECT_EQ(expandZoneRepeatBlocks(doc, zonesOf(c.zones)), DocxDocument::BlockOutcome::Expanded);
        // Compared as UTF-8 strings, so that a mismatch is printed as legible text.
        EXPECT_EQ(doc.text().toStdString(), expectedText(before, c.zones).toStdString());
        QTemporaryDir dir;
        saveAndRead(doc, dir);   // python-docx opens the result
    }
}

// Compares the saved bytes and not just the text, so a changed run, property or part would show
// too. This relies on two saves of an untouched document giving the same bytes.
TEST(ZoneRepeatBlock, WithoutACompleteBlockTheDocumentStaysUnchanged)
{
    const QByteArray bodies[] = {
        para(u"头"_s) + para(Start) + para(u"【*x*】"_s),                // no end marker
        para(u"头"_s) + para(End) + para(Start) + para(u"【*x*】"_s),    // end only before start
        para(u"头【*x*】"_s),                                            // no block at all
    };
    for (const QByteArray &body : bodies) {
        DocxDocument doc = documentWithBody(body);
        const QByteArray before = doc.toBytes(nullptr).value();
        const auto outcome = expandZoneRepeatBlocks(doc, zonesOf(3));
        // Which of the other outcomes comes back is left open; the test demands just that it isn't
        // Expanded.
        EXPECT_NE(outcome, DocxDocument::BlockOutcome::Expanded);
        EXPECT_EQ(doc.toBytes(nullptr).value(), before);
    }
}

// Two zones make three copies: the plain one, then "1-" and "2-". Each must keep its heading
// style, its bold run and its table, with the marker in the table cell numbered like the one in
// the paragraph.
TEST(ZoneRepeatBlock, CopiesKeepFormattingAndTables)
{
    DRELLOW_SKIP_WITHOUT_DOCX_READER();
    QTemporaryDir dir;
    // The cell's marker stands between a bookmark's start and end, so the copying meets elements
    // that are neither runs nor text.
    const QByteArray body =
        para(u"头"_s) + para(Start)
        + "<w:p><w:pPr><w:pStyle w:val=\"Heading2\"/></w:pPr><w:r><w:rPr><w:b/></w:rPr><w:t>【*分区名称*】</w:t></w:r></w:p>"
          "<w:tbl><w:tblGrid><w:gridCol w:w=\"3000\"/></w:tblGrid><w:tr><w:tc>"
          "<w:p><w:bookmarkStart w:id=\"1\" w:name=\"b\"/><w:r><w:t>【*控制容积(m3)*】</w:t></w:r><w:bookmarkEnd w:id=\"1\"/></w:p>"
          "</w:tc></w:tr></w:tbl>"
        + para(End);
    DocxDocument doc = documentWithBody(body);
    expandZoneRepeatBlocks(doc, zonesOf(2));
    const QJsonObject dump = saveAndRead(doc, dir);
    QStringList headings;
    // The copies are picked out by the style name "Heading 2", which the reader reports for the
    // style id Heading2. A copy that lost its style would be missing from the list and fail the
    // comparison below.
    for (const QJsonValue &block : dump[u"blocks"_s].toArray()) {
        const QJsonObject o = block.toObject();
        if (o[u"style"_s].toString() == u"Heading 2"_s) {
            headings.append(o[u"p"_s].toString());
            // In the dump a run is an array whose second entry is the bold flag.
            EXPECT_TRUE(o[u"runs"_s].toArray()[0].toArray()[1].toBool()) << "bold kept";
        }
    }
    EXPECT_EQ(str(headings), str({u"【*分区名称*】"_s, u"【*1-分区名称*】"_s, u"【*2-分区名称*】"_s}));
    // Tables are numbered in document order, so index 0 is the plain copy, 1 the first zone's and
    // 2 the second zone's.
    QStringList cells;
    for (int i = 0; i < 3; ++i)
        cells.append(table(dump, i)[u"rows"_s].toArray()[0].toArray()[0].toObject()[u"text"_s].toString());
    EXPECT_EQ(str(cells), str({u"【*控制容积(m3)*】"_s, u"【*1-控制容积(m3)*】"_s, u"【*2-控制容积(m3)*】"_s}));
}

// Counts steps and cancels once a given number of steps is reached.
struct CountingProgress : ReportProgress {
    int steps = 0;
    // Below zero no cancel is ever asked for. With 0 the first check already cancels, and with 2
    // the run goes on until two steps are counted.
    int cancelAfter = -1;
    void step() override { ++steps; }
    // Stays true once reached, since steps only grows; code that asks again after a cancel gets
    // the same answer.
    bool cancelled() override { return cancelAfter >= 0 && steps >= cancelAfter; }
};

// Takes the expected text from resultText, so these tests check that the right record's value
// lands in the right place and not how the figure was worked out. Record 0 is the whole site,
// records from 1 on are the zones.
QString value(const ProjectModel &p, qsizetype k, const QString &name)
{
    return resultText(p.zones.record(k), name);
}

// Runs one document through region, plain and "0-" markers, tables, process texts and a repeat
// block. The paragraph checks use the string list, where contains asks for a whole paragraph, so
// stray text beside a value fails them too.
TEST(fillMarkers, ThreeZonesFillRegionNamesValuesTablesAndTexts)
{
    DRELLOW_SKIP_WITHOUT_DOCX_READER();
    ProjectModel project = reportProject(3);
    // The paragraph with "【*4-控制容积(m3)*】" asks for a zone beyond the three there are. It stands
    // outside the repeat block, so its number comes from the body and not from the expansion.
    const QByteArray body =
        para(u"地区：【*项目所在地区*】"_s) + para(u"面积【*占地面积(m2)*】，【*0-占地面积(m2)*】"_s)
        + para(u"【*综合雨量径流系数计算表*】"_s) + para(u"【*项目自评表*】"_s)
        + para(u"超界【*4-控制容积(m3)*】【*未知*】"_s)
        + para(Start) + para(u"==【*分区名称*】=="_s) + para(u"V=【*控制容积(m3)*】"_s)
        + para(u"【*计算结果表*】"_s) + para(u"【*雨量综合径流系数计算过程*】"_s) + para(End) + para(u"尾"_s);
    DocxDocument doc = documentWithBody(body);
    CountingProgress progress;
    const FillOutcome outcome = fillMarkers(doc, project, &progress);
    ASSERT_EQ(outcome.status, FillStatus::Completed) << outcome.error.toStdString();
    // The count doesn't grow with the zones: the filled books in test_report_commands.cpp expect
    // 17 as well, for one zone and for three.
    EXPECT_EQ(progress.steps, 17);

    QTemporaryDir dir;
    const QJsonObject dump = saveAndRead(doc, dir);
    const QStringList texts = paragraphs(dump);
    // One string of all paragraphs, for the checks that something occurs nowhere or somewhere
    // inside a paragraph.
    const QString all = texts.join(u'\n');
    EXPECT_TRUE(texts.contains(u"地区：湖南省长沙市"_s)) << str(texts);
    // The plain marker and the one numbered "0-" both mean the site, so the paragraph must show
    // the same value twice.
    const QString siteArea = value(project, 0, u"占地面积(m2)"_s);
    EXPECT_TRUE(texts.contains(u"面积"_s + siteArea + u"，"_s + siteArea)) << str(texts);
    EXPECT_TRUE(texts.contains(u"超界【*4-控制容积(m3)*】【*未知*】"_s)) << "k above n and unknown markers stay";
    // The unnumbered copy of the block is filled from record 0, whose name this is.
    EXPECT_TRUE(texts.contains(u"==整个地块=="_s));
    // Each numbered copy has to carry its own zone's name and volume. A copy filled from the wrong
    // record would leave one of the expected paragraphs missing.
    for (int k = 1; k <= 3; ++k) {
        EXPECT_TRUE(texts.contains(u"=="_s + project.zones.record(k).name + u"=="_s)) << k;
        EXPECT_TRUE(texts.contains(u"V="_s + value(project, k, u"控制容积(m3)"_s))) << k;
    }
    EXPECT_FALSE(all.contains(u"尾"_s)) << "text after the block is gone";
    EXPECT_FALSE(all.contains(u"【*分区"_s));
    EXPECT_TRUE(all.contains(u"雨量综合径流系数φ"_s)) << "process texts written";
    // Tables: composite coefficients, self-assessment, and one result table per copy.
    EXPECT_EQ(shape(dump).count(u"T"_s), 2 + 4);
    // The self-assessment table of three zones has 20 x 3 + 17 rows.
    EXPECT_EQ(table(dump, 1)[u"rows"_s].toArray().size(), 77);
}

// With a single zone the block is written once and unnumbered, yet its name marker gives the
// zone's name, while "【*0-分区名称*】" outside the block still gives the site's. The volume beside that
// name is compared with record 0.
TEST(fillMarkers, OneZoneNamesItsZoneAndFillsNumberedMarkersOutsideTheBlock)
{
    DRELLOW_SKIP_WITHOUT_DOCX_READER();
    ProjectModel project = reportProject(1);
    // Just the city goes, so the region reads "湖南-": the part that is left, and a hyphen for the
    // other.
    project.city.clear();
    DocxDocument doc = documentWithBody(
        para(u"【*项目所在地区*】"_s) + para(u"【*1-计算结果表*】"_s) + para(u"【*0-分区名称*】/【*1-分区名称*】"_s)
        + para(Start) + para(u"【*分区名称*】【*控制容积(m3)*】"_s) + para(End));
    ASSERT_EQ(fillMarkers(doc, project, nullptr).status, FillStatus::Completed);
    QTemporaryDir dir;
    const QJsonObject dump = saveAndRead(doc, dir);
    const QStringList texts = paragraphs(dump);
    EXPECT_TRUE(texts.contains(u"湖南-"_s)) << str(texts);
    EXPECT_TRUE(texts.contains(u"整个地块/"_s + project.zones.record(1).name)) << str(texts);
    // The block, written once, is the zone's.
    EXPECT_TRUE(texts.contains(project.zones.record(1).name + value(project, 0, u"控制容积(m3)"_s))) << str(texts);
    // The first table comes from "【*1-计算结果表*】", a numbered marker outside the block, which is
    // filled although the block itself isn't numbered here.
    EXPECT_EQ(table(dump, 0)[u"rows"_s].toArray().size(), 19);
}

// With province and city both empty the region is a single hyphen and not one for each part.
TEST(fillMarkers, MissingValuesBecomeAHyphenAndNoRegionGivesOne)
{
    ProjectModel project = reportProject(2);
    project.province.clear();
    project.city.clear();
    // Clears the results of zone 2 alone, so its value marker and its process text marker both
    // find nothing to show.
    project.zones.record(2).results.clear();
    // All three markers share one paragraph with bars between them, so the exact text shows each
    // replacement and that nothing else was put in.
    DocxDocument doc = documentWithBody(para(u"【*项目所在地区*】|【*2-控制容积(m3)*】|【*2-实际年径流总量控制率计算过程*】"_s));
    ASSERT_EQ(fillMarkers(doc, project, nullptr).status, FillStatus::Completed);
    EXPECT_EQ(doc.text(), u"-|-|-\r"_s);
}

// The markers are filled in a fixed order of kinds, and the cancel is noticed between two steps.
// What was filled before stays filled, and the rest keep their markers.
TEST(fillMarkers, CancelStopsAtTheNextCheckAndLeavesLaterMarkers)
{
    ProjectModel project = reportProject(2);
    DocxDocument doc = documentWithBody(para(u"【*项目所在地区*】"_s) + para(u"【*各汇水分区径流控制量表*】"_s)
                                        + para(u"【*计算结果表*】"_s) + para(u"【*控制容积(m3)*】"_s));
    CountingProgress progress;
    progress.cancelAfter = 2;   // after the region and the zone control table
    EXPECT_EQ(fillMarkers(doc, project, &progress).status, FillStatus::Cancelled);
    // No step may be counted after the cancel was seen; a higher number would mean that work went
    // on.
    EXPECT_EQ(progress.steps, 2);
    EXPECT_FALSE(doc.contains(u"【*项目所在地区*】"));
    EXPECT_FALSE(doc.contains(u"【*各汇水分区径流控制量表*】"));
    // The two markers that come after the cancel, a table and a value, must still stand as text.
    EXPECT_TRUE(doc.contains(u"【*计算结果表*】"));
    EXPECT_TRUE(doc.contains(u"【*控制容积(m3)*】"));
}

// A cell that can't be read as a number ends the run as Failed with a message. The document isn't
// rolled back, so the caller holds one that is partly filled.
TEST(fillMarkers, AValueThatIsNoNumberEndsTheRunWithAMessageKeepingWhatWasWritten)
{
    ProjectModel project = reportProject(2);
    // After the calculation a row is spoilt, as if edited behind the calculation's back.
    project.zones.record(1).runoffRows[0][RunoffArea] = u"abc"_s;
    // Two table markers and a value marker. A count of one table shows that the run got through
    // one and stopped at the other, and the value marker left in the text shows that values are
    // filled after tables.
    DocxDocument doc = documentWithBody(para(u"【*各汇水分区径流控制量表*】"_s) + para(u"【*综合雨量径流系数计算表*】"_s)
                                        + para(u"【*控制容积(m3)*】"_s));
    const FillOutcome outcome = fillMarkers(doc, project, nullptr);
    EXPECT_EQ(outcome.status, FillStatus::Failed);
    EXPECT_FALSE(outcome.error.isEmpty());
    EXPECT_EQ(doc.tableCount(), 1) << "the table written before the error stays";
    EXPECT_TRUE(doc.contains(u"【*控制容积(m3)*】"));
}

// Repeat blocks of every shape (tables at the edges, markers inside text, the block in one
// paragraph or in table cells, drawings, contents fields, numbered markers outside it) fill
// completely: every zone's copy names its zone, no marker of a record is left, and the document
// opens again.
TEST(fillMarkers, RepeatBlocksOfEveryShapeFillEveryCopy)
{
    // A contents field with nothing between its "separate" and "end" characters. It is placed once
    // before the block and once inside it, where it is copied with every zone.
    const QString toc = u"<w:p><w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText xml:space=\"preserve\"> TOC \\o \"1-3\" </w:instrText></w:r>"
                        u"<w:r><w:fldChar w:fldCharType=\"separate\"/></w:r><w:r><w:fldChar w:fldCharType=\"end\"/></w:r></w:p>"_s;
    const QByteArray drawing = "<w:p><w:r><w:drawing><wp:inline><wp:docPr id=\"7\" name=\"x\"/></wp:inline></w:drawing></w:r></w:p>";
    // A later case cuts the last 22 characters, which are the closing tags
    // "</w:tc></w:tr></w:tbl>" (7 + 7 + 8), to put a second paragraph with the start marker into
    // the same cell. If the end of this string changes, that 22 must change with it.
    const QByteArray cellWithMarker = "<w:tbl><w:tr><w:tc><w:p><w:r><w:t>【*控制容积(m3)*】</w:t></w:r></w:p></w:tc></w:tr></w:tbl>";
    // In the hand-numbered case the plain copy keeps "【*1-计算结果表*】", which is filled, while the
    // copy for zone 2 turns into "【*2-1-计算结果表*】", which belongs to no record and stays.
    const BlockCase cases[] = {
        {"tables at both edges of the block",
         para(u"头"_s) + para(Start) + para(u"【*计算结果表*】"_s) + para(u"中【*分区名称*】"_s)
             + para(u"【*下垫面组成及径流系数一览表*】"_s) + para(End) + para(u"尾"_s), 5},
        {"markers inside text: copies share their edge paragraphs",
         para(u"头"_s + Start + u"【*计算结果表*】甲【*分区名称*】"_s) + para(u"中【*项目占地面积计算过程*】"_s)
             + para(u"【*年径流污染去除率计算表*】乙"_s + End + u"尾"_s), 4},
        {"the whole block in one paragraph",
         para(u"前"_s + Start + u"【*分区名称*】=【*控制容积(m3)*】;"_s + End + u"后"_s), 4},
        {"a hand-numbered table marker empties the paragraph every copy joins",
         para(Start + u"【*1-计算结果表*】"_s + End), 4},
        {"the block ends in a table and starts in one",
         cellWithMarker.left(cellWithMarker.size() - 22) + "<w:p><w:r><w:t>" + Start.toUtf8() + "</w:t></w:r></w:p></w:tc></w:tr></w:tbl>"
             + para(u"【*LID设施控制规模计算表*】"_s) + drawing
             + "<w:tbl><w:tr><w:tc><w:p><w:r><w:t>【*分区名称*】" + End.toUtf8() + "</w:t></w:r></w:p></w:tc></w:tr></w:tbl>", 3},
        {"numbered markers outside the block and a contents field",
         toc.toUtf8() + para(u"【*2-计算结果表*】【*3-分区名称*】"_s) + para(Start)
             + "<w:p><w:pPr><w:pStyle w:val=\"Heading1\"/></w:pPr><w:r><w:t>【*分区名称*】</w:t></w:r></w:p>"
             + para(u"【*计算结果表*】"_s) + drawing + para(End), 3},
        {"a zone's surface table outside the block, and one in it",
         para(u"【*2-下垫面组成及径流系数一览表*】【*3-分区名称*】"_s) + para(Start) + para(u"【*分区名称*】"_s)
             + para(u"【*下垫面组成及径流系数一览表*】"_s) + para(u"【*计算结果表*】"_s) + para(End), 5},
        {"copies ending in a table, one after another",
         para(u"头"_s) + para(Start) + para(u"【*分区名称*】"_s) + para(u"【*计算结果表*】"_s) + para(End) + para(u"尾"_s), 6},
        {"a contents field inside the block",
         para(Start) + toc.toUtf8() + "<w:p><w:pPr><w:pStyle w:val=\"Heading1\"/></w:pPr><w:r><w:t>【*分区名称*】</w:t></w:r></w:p>"
             + para(u"【*计算结果表*】"_s) + para(End), 3},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A new project for each case, because writing a report can change its records: surfaces
        // of no area are dropped from them.
        ProjectModel project = reportProject(c.zones);
        DocxDocument filled = documentWithBody(c.body);
        ASSERT_EQ(fillMarkers(filled, project, nullptr).status, FillStatus::Completed);
        const QString text = filled.text();
        // A hand-numbered marker numbered again ("【*1-1-...*】") is no marker of the vocabulary.
        static const QRegularExpression recordMarker(u"【\\*\\d+-[^\\d*][^*]*\\*】"_s);
        // The pattern wants a number, a hyphen and then something that is no digit.
        // "【*2-控制容积(m3)*】" matches and would fail, "【*2-1-计算结果表*】" doesn't. Markers without a
        // number aren't covered by it.
        EXPECT_FALSE(text.contains(recordMarker)) << text.toStdString();
        // The hand-numbered case has no name marker, so there are no zone names to look for in it.
        if (c.body.contains("【*分区名称*】")) {
            for (int k = 1; k <= c.zones; ++k)
                EXPECT_TRUE(text.contains(project.zones.record(k).name)) << k;
        }
        // Saving and opening again shows that the package is still one the reader accepts after
        // tables have taken the place of paragraphs at the block's edges.
        const auto saved = filled.toBytes(nullptr);
        ASSERT_TRUE(saved.has_value());
        EXPECT_TRUE(DocxDocument::fromBytes(*saved, nullptr).has_value());
    }
}

// A stop or a failure leaves every copy of the block in the document; what the run had not
// reached stays unfilled.
TEST(fillMarkers, StoppingOrFailingKeepsTheCopiesAndLeavesWhatWasNotReached)
{
    DRELLOW_SKIP_WITHOUT_DOCX_READER();
    // Holds one value marker and one table marker, so the text tells how far a run came: tables
    // are filled zone by zone first, values last.
    const QByteArray body = para(Start) + para(u"V=【*控制容积(m3)*】"_s) + para(u"【*下垫面组成及径流系数一览表*】"_s) + para(End);
    {
        ProjectModel project = reportProject(4);
        DocxDocument doc = documentWithBody(body);
        CountingProgress progress;
        // Cancels at the first check, before any step. The numbered markers looked for below must
        // be there all the same, so the block is expanded before that check.
        progress.cancelAfter = 0;
        EXPECT_EQ(fillMarkers(doc, project, &progress).status, FillStatus::Cancelled);
        const QString text = doc.text();
        for (int k = 1; k <= 4; ++k)
            EXPECT_TRUE(text.contains(u"【*"_s + QString::number(k) + u"-控制容积(m3)*】"_s)) << k;
    }
    {
        ProjectModel project = reportProject(4);
        // Zone 2 of 4 is spoilt, so the table of zone 1 is written and the run ends at the next
        // one. The markers of both tell exactly where it stopped.
        project.zones.record(2).runoffRows[0][RunoffArea] = u"abc"_s;   // spoilt after the calculation
        DocxDocument doc = documentWithBody(body);
        const FillOutcome outcome = fillMarkers(doc, project, nullptr);
        EXPECT_EQ(outcome.status, FillStatus::Failed);
        EXPECT_FALSE(outcome.error.isEmpty());
        const QString text = doc.text();
        EXPECT_FALSE(text.contains(u"【*1-下垫面组成及径流系数一览表*】"_s)) << "the table before the error is written";
        EXPECT_TRUE(text.contains(u"【*2-下垫面组成及径流系数一览表*】"_s));
        for (int k = 1; k <= 4; ++k)
            EXPECT_TRUE(text.contains(u"【*"_s + QString::number(k) + u"-控制容积(m3)*】"_s)) << "values come last";
        EXPECT_TRUE(text.contains(u"【*控制容积(m3)*】"_s)) << "the site's markers are not filled";
        // The half-filled document must still be one that python-docx can open.
        QTemporaryDir dir;
        saveAndRead(doc, dir);
    }
}

// A blank text leaves one space and not nothing, so "a【*x*】b" becomes "a b" and the words beside
// the marker don't run together. The text of 1000 characters must arrive uncut.
TEST(replaceMarkerWithText, BlankTextBecomesOneSpaceLongTextGoesInWhole)
{
    DocxDocument doc = documentWithBody(para(u"a【*x*】b【*y*】c"_s));
    replaceMarkerWithText(doc, u"【*x*】", u" \t "_s);
    const QString longText = QString(1000, u'长');
    replaceMarkerWithText(doc, u"【*y*】", longText);
    EXPECT_EQ(doc.text(), u"a b"_s + longText + u"c\r"_s);
}

} // namespace
