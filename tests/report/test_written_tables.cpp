// The tables a report writes are kept as XML text until saving, which writes them in place.
// These tests read the results back (python-docx, and the package reader) where that could
// break them: tables first, last, side by side, inside a template table and inside the zone
// repeat block; a report of a few hundred zones; the text against the elements.
#include "docx_test_support.h"
#include "report_project_fixture.h"

#include <new>
#include <QDir>
#include "core/input_limits.h"
#include "core/result_captions.h"
#include "report/content_common.h"
#include "report/doc_table.h"
#include "report/docx_xml.h"
#include "report/docx_table_xml.h"
#include "report/formula_text.h"
#include "report/markers.h"
#include "report/report_content.h"
#include "report/report_commands.h"

using namespace Qt::StringLiterals;
using namespace drellow;
using namespace drellow::docxtest;
using namespace drellow::reporttest;
using drellow::docx::splitLines;

namespace {

QByteArray mainPart(const QString &path)
{
    QString error;
    const auto package = DocxPackage::read(path, &error);
    EXPECT_TRUE(package.has_value()) << error.toStdString();
    return package ? package->parts.at(u"word/document.xml"_s) : QByteArray();
}

QString cellText(const QJsonObject &tbl, int row, int cell)
{
    return tbl[u"rows"_s].toArray()[row].toArray()[cell].toObject()[u"text"_s].toString();
}

// The blocks of the dump from the paragraph equal to text on; empty when there is none.
QStringList shapeFrom(const QJsonObject &dump, const QString &text)
{
    const QStringList all = shape(dump);
    const qsizetype at = all.indexOf(u"P:"_s + text);
    return at < 0 ? QStringList() : all.mid(at);
}

TEST(WrittenTables, ManyZonesReadBackWithEveryTableInItsSection)
{
    DRELLOW_SKIP_WITHOUT_DOCX_READER();
    constexpr int zones = 150;
    QTemporaryDir dir;
    ProjectModel project = reportProject(zones);
    project.zones.record(7).name = u"【*0-计算结果表*】"_s;   // text, never a marker
    const ProjectModel calculated = project;
    const QString path = dir.filePath(u"tables.docx"_s);
    const ReportOutcome outcome = writeTablesReport(project, path, nullptr);
    ASSERT_TRUE(outcome.ok()) << outcome.error.toStdString();

    const QJsonObject dump = readBack(path);
    const qsizetype sections = calculated.zones.count();
    EXPECT_EQ(shape(dump).count(u"T"_s), 5 + 4 * sections);
    // The zone summary: a row per zone, in order, then the site.
    const QJsonObject storage = table(dump, 2);
    ASSERT_EQ(storage[u"rows"_s].toArray().size(), sections + 1);
    for (int k = 1; k < sections; ++k)
        ASSERT_EQ(cellText(storage, k, 0), calculated.zones.record(k).name) << k;

    const QStringList captions = resultGridCaptions();
    for (const qsizetype k : {qsizetype(1), qsizetype(7), sections / 2, sections - 1}) {
        SCOPED_TRACE(k);
        const ZoneRecord &record = calculated.zones.record(k);
        const QStringList section = shapeFrom(dump, u"**************** "_s + record.name + u" *****************"_s);
        ASSERT_GE(section.size(), 12);
        EXPECT_EQ(section.mid(1, 11), (QStringList{u"P:"_s, u"P:表1：下垫面组成及径流系数一览表"_s, u"T"_s, u"P:"_s,
                                                    u"P:表2：LID设施控制规模计算表"_s, u"T"_s, u"P:"_s,
                                                    u"P:表3：年径流污染去除率计算表"_s, u"T"_s, u"P:"_s,
                                                    u"P:表4：计算结果表"_s}));
        EXPECT_EQ(section[12], u"T"_s);
        // The section's result table: its values are the zone's results.
        const QJsonObject result = table(dump, int(5 + 4 * k + 3));
        ASSERT_EQ(result[u"rows"_s].toArray().size(), captions.size() + 1);
        for (int r = 0; r < captions.size(); ++r) {
            EXPECT_EQ(cellText(result, r + 1, 1), content::withUnitSigns(captions[r]));
            EXPECT_EQ(cellText(result, r + 1, 2), resultText(record, captions[r])) << captions[r].toStdString();
        }
    }
    // The last zone's texts close the document.
    QStringList texts = paragraphs(dump);
    texts.removeAll(QString());
    ASSERT_FALSE(texts.isEmpty());
    const formula::FormulaScope formulas(calculated);
    EXPECT_EQ(texts.last(), splitLines(buildHardAreaStorageProcess(calculated.zones.record(sections - 1))).last());
}

const QString Start = u"【*分区重复--开始*】"_s;
const QString End = u"【*分区重复--结束*】"_s;

// A template whose tables land where splicing their text could go wrong: the body's first block, two and
// three tables side by side (the same table twice), a table inside a template table's cell,
// tables in every copy of the zone repeat block, and the body's last block before its
// section properties.
QByteArray edgeTemplate()
{
    const QByteArray cellTable = "<w:tbl><w:tblGrid><w:gridCol w:w=\"4000\"/></w:tblGrid><w:tr><w:tc>"
        + para(u"【*汇水分区调蓄容积汇总表*】"_s) + "</w:tc></w:tr></w:tbl>";
    return para(u"【*综合雨量径流系数计算表*】"_s) + para(u"【*设计调蓄容积计算表*】"_s)
        + para(u"【*设计调蓄容积计算表*】"_s) + para(u"间【*各汇水分区径流控制量表*】隔"_s) + cellTable
        + para(Start) + para(u"名：【*分区名称*】"_s) + para(u"【*下垫面组成及径流系数一览表*】"_s)
        + para(u"【*计算结果表*】"_s) + para(End);
}

DocxDocument filledEdgeDocument(ProjectModel project)
{
    DocxDocument document = documentWithBody(edgeTemplate());
    const FillOutcome fill = fillMarkers(document, project, nullptr);
    EXPECT_EQ(fill.status, FillStatus::Completed) << fill.error.toStdString();
    return document;
}

TEST(WrittenTables, TablesAtTheEdgesGiveTheSameTextAsTablesBuiltAsElements)
{
    DRELLOW_SKIP_WITHOUT_DOCX_READER();
    ProjectModel project = reportProject(3);
    project.zones.record(1).name = u"【*0-计算结果表*】"_s;
    project.zones.record(2).name = u"甲\x01乙<&>\uFFFE丙"_s;
    QTemporaryDir dir;
    const DocxDocument asText = filledEdgeDocument(project);
    DocxDocument asElements = filledEdgeDocument(project);
    asElements.text();   // a whole-text pass builds every written table as elements
    QString error;
    ASSERT_TRUE(asText.save(dir.filePath(u"as-text.docx"_s), &error)) << error.toStdString();
    ASSERT_TRUE(asElements.save(dir.filePath(u"elements.docx"_s), &error)) << error.toStdString();
    const QByteArray xml = mainPart(dir.filePath(u"as-text.docx"_s));
    EXPECT_FALSE(xml.contains("drellow-table"));
    EXPECT_EQ(xml, mainPart(dir.filePath(u"elements.docx"_s)));
    EXPECT_EQ(asText.toBytes(&error).value_or(QByteArray()), asElements.toBytes(&error).value_or(QByteArray("x")));

    const QJsonObject dump = readBack(dir.filePath(u"as-text.docx"_s));
    const QStringList blocks = shape(dump);
    ASSERT_GE(blocks.size(), 4);
    EXPECT_EQ(blocks.first(), u"T"_s);
    EXPECT_EQ(blocks.last(), u"P:"_s);            // a table may not end the body
    EXPECT_EQ(blocks[blocks.size() - 2], u"T"_s);
    // Three tables at the top, one in the split paragraph, the template's own table (its inner
    // table is not a body block), and two tables in each copy of the repeat block.
    EXPECT_EQ(blocks.count(u"T"_s), 3 + 1 + 1 + 2 * int(project.zones.count()));
    const QJsonObject control = table(dump, 3);
    QStringList names;
    for (const QJsonValue &row : control[u"rows"_s].toArray())
        names.append(row.toArray()[0].toObject()[u"text"_s].toString());
    EXPECT_TRUE(names.contains(u"【*0-计算结果表*】"_s)) << str(names);
    EXPECT_TRUE(names.contains(u"甲乙<&>丙"_s)) << str(names);
}

DocTable mixedTable()
{
    DocTable t(4, 4);
    t.setColumnWidth(1, 40);
    t.setText(1, 1, u"序号"_s);
    t.setText(1, 2, u"甲\r\n\r乙"_s);            // lines, one of them empty
    t.setText(1, 3, u"\x01\x02"_s);               // a line of nothing XML allows
    t.setText(2, 1, u"a<b>&c\uFFFF"_s);           // markup characters, a literal marker
    t.shadeRow(1);
    t.merge(2, 2, 3, 3);                          // across and down
    t.setCellWidth(4, 4, 80);
    t.setCentred(4, 1, true, false);
    t.centred = false;
    return t;
}

// The XML text of a table is what the document's serialisation writes for the same elements:
// empty tables and rows, lines, characters XML does not allow, markup characters, merges.
TEST(TableXml, TheTextIsWhatTheElementsSerialiseTo)
{
    const DocTable tables[] = {DocTable(0, 0), DocTable(2, 0), DocTable(0, 3), mixedTable(), DocTable(30, 5)};
    for (const QByteArray &cellStyle : {QByteArray(), QByteArray("DrellowTableText")}) {
        for (const DocTable &table : tables) {
            SCOPED_TRACE(table.rowCount() * 100 + table.columnCount());
            const QByteArray text = docx::tableContentXml(table, cellStyle);
            pugi::xml_document doc;
            pugi::xml_node tbl = doc.append_child("w:tbl");
            docx::appendTableContent(tbl, text);
            QByteArray serialised;
            {
                docx::ByteArrayXmlWriter writer(serialised);
                tbl.print(writer, "", pugi::format_raw, pugi::encoding_utf8);
            }
            EXPECT_EQ(serialised.toStdString(), ("<w:tbl>" + text + "</w:tbl>").toStdString());
        }
    }
    const QByteArray mixed = docx::tableContentXml(mixedTable());
    EXPECT_TRUE(mixed.contains("<w:t>a&lt;b&gt;&amp;c\xEF\xBF\xBF</w:t>"));
    EXPECT_TRUE(mixed.contains("<w:t xml:space=\"preserve\"></w:t>"));   // the run of the emptied line stays
    EXPECT_TRUE(mixed.contains("<w:gridSpan w:val=\"2\"/><w:vMerge w:val=\"restart\"/>"));
}

} // namespace
