// Saving writes the main text while it is compressed: deferred tables are rendered from their
// packed form into the stream, one body child at a time. These tests read the results back
// (python-docx, and the package reader) where streaming could break them: tables first, last,
// side by side, inside a template table and inside the zone repeat block; a report of a few
// hundred zones whose tables cross many pieces; streams that fail or break their length.
#include "docx_test_support.h"
#include "report_project_fixture.h"

#include <new>
#include <zlib.h>
#include <QDir>
#include <QProcess>
#include "core/input_limits.h"
#include "core/result_captions.h"
#include "report/doc_table.h"
#include "report/docx_xml.h"
#include "report/docx_parallel_deflate.h"
#include "report/docx_packed_table.h"
#include "report/docx_table_xml.h"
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

// The main part as Python's zipfile reads it (checking the entry's CRC), for parts larger than
// the package reader accepts.
QByteArray mainPartReadByPython(const QString &path)
{
    QProcess python;
    python.start(u"/usr/bin/python3"_s, {u"-c"_s, u"import sys, zipfile\n"
                                                  "sys.stdout.buffer.write(zipfile.ZipFile(sys.argv[1]).read('word/document.xml'))"_s,
                                         path});
    const bool finished = python.waitForFinished(120000);
    const QByteArray bytes = python.readAllStandardOutput();
    EXPECT_TRUE(finished && python.exitCode() == 0) << python.readAllStandardError().toStdString();
    return bytes;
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

TEST(StreamedReport, ManyZonesReadBackWithEveryTableInItsSection)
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
    // The zone summary runs over many pieces of the stream: a row per zone, in order, then the site.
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
            EXPECT_EQ(cellText(result, r + 1, 1), captions[r]);
            EXPECT_EQ(cellText(result, r + 1, 2), resultText(record, captions[r])) << captions[r].toStdString();
        }
    }
    // The last zone's texts close the document.
    QStringList texts = paragraphs(dump);
    texts.removeAll(QString());
    ASSERT_FALSE(texts.isEmpty());
    EXPECT_EQ(texts.last(), splitLines(buildHardAreaStorageProcess(calculated.zones.record(sections - 1))).last());
}

const QString Start = u"【*分区重复--开始*】"_s;
const QString End = u"【*分区重复--结束*】"_s;

// A template whose tables land where a stream could go wrong: the body's first block, two and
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

TEST(StreamedReport, TablesAtTheEdgesGiveTheSameTextAsTablesBuiltAsElements)
{
    DRELLOW_SKIP_WITHOUT_DOCX_READER();
    ProjectModel project = reportProject(3);
    project.zones.record(1).name = u"【*0-计算结果表*】"_s;
    project.zones.record(2).name = u"甲\x01乙<&>\uFFFE丙"_s;
    QTemporaryDir dir;
    const DocxDocument streamed = filledEdgeDocument(project);
    DocxDocument asElements = filledEdgeDocument(project);
    asElements.text();   // a whole-text pass builds every deferred table as elements
    QString error;
    ASSERT_TRUE(streamed.save(dir.filePath(u"streamed.docx"_s), &error)) << error.toStdString();
    ASSERT_TRUE(asElements.save(dir.filePath(u"elements.docx"_s), &error)) << error.toStdString();
    const QByteArray xml = mainPart(dir.filePath(u"streamed.docx"_s));
    EXPECT_FALSE(xml.contains("drellow-table"));
    EXPECT_EQ(xml, mainPart(dir.filePath(u"elements.docx"_s)));
    EXPECT_EQ(streamed.toBytes(&error).value_or(QByteArray()), asElements.toBytes(&error).value_or(QByteArray("x")));

    const QJsonObject dump = readBack(dir.filePath(u"streamed.docx"_s));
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

// A stream of given bytes that can fail at a point, lie about its length, or throw.
struct ScriptedStream : PartStream {
    QByteArray bytes;
    quint64 announced = 0;
    qsizetype failAt = -1;     // read fails once this many bytes were given
    bool throwInstead = false;
    qsizetype pos = 0;

    quint64 size() override { return announced; }
    void rewind() override { pos = 0; }
    qint64 read(char *data, quint64 maxSize) override
    {
        const qsizetype n = std::min<qsizetype>(qsizetype(maxSize), std::min<qsizetype>(bytes.size() - pos, 1000));
        if (failAt >= 0 && pos + n > failAt) {
            if (throwInstead)
                throw std::bad_alloc();
            return -1;
        }
        std::memcpy(data, bytes.constData() + pos, size_t(n));
        pos += n;
        return n;
    }
};

// Parts up to the part limit are deflated by libzip; a larger one (a report of thousands of
// zones) is deflated here in pieces on several threads. Both ways must fail alike.
class StreamedPartSizes : public ::testing::TestWithParam<int> {};

TEST_P(StreamedPartSizes, AFailingOrMismeasuredStreamLeavesTheOldFileAndSaysWhy)
{
    const QByteArray paragraph("<w:p/>");
    const int paragraphs = GetParam();
    const QByteArray xml = QByteArray("<w:document>") + paragraph.repeated(paragraphs) + "</w:document>";
    if (xml.size() > limits::MaxDocxPartBytes && !drellow::testing::docxReaderAvailable())
        GTEST_SKIP() << "a part this large is read back by Python's zipfile, which cannot run beside this "
                        "test program (ParallelDeflate checks its deflate with zlib)";
    struct Case {
        const char *name;
        quint64 announced;
        qsizetype failAt;
        bool throwInstead;
        QString message;   // empty: the write succeeds
    };
    const quint64 size = quint64(xml.size());
    const Case cases[] = {
        {"whole and measured", size, -1, false, QString()},
        {"read fails half-way", size, xml.size() / 2, false, u"无法生成文档内容：内容无法生成"_s},
        {"out of memory half-way", size, xml.size() / 2, true, u"无法生成文档内容：内存不足"_s},
        {"longer than announced", size - 1, -1, false, u"无法生成文档内容：内容长度与预计不符"_s},
        {"shorter than announced", size + 1, -1, false, u"无法生成文档内容：内容长度与预计不符"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString path = dir.filePath(u"out.docx"_s);
        ASSERT_TRUE(saveBytes(path, "old", nullptr));
        ScriptedStream stream;
        stream.bytes = xml;
        stream.announced = c.announced;
        stream.failAt = c.failAt;
        stream.throwInstead = c.throwInstead;
        QString error;
        const bool written = blankDocxPackage().write(path, &error, {{u"word/document.xml"_s, &stream}});
        EXPECT_EQ(written, c.message.isEmpty()) << error.toStdString();
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{u"out.docx"_s});
        if (written) {
            const QByteArray read = xml.size() > limits::MaxDocxPartBytes ? mainPartReadByPython(path) : mainPart(path);
            EXPECT_TRUE(read == xml) << "the part read back differs, " << read.size() << " bytes";
            continue;
        }
        EXPECT_EQ(error, c.message);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), QByteArray("old"));
    }
}

INSTANTIATE_TEST_SUITE_P(StreamedPart, StreamedPartSizes,
                         ::testing::Values(20000, int(limits::MaxDocxPartBytes / 6) + 1000));

// Text that deflate shortens but cannot reduce to a few repeats.
QByteArray varyingText(qsizetype size)
{
    QByteArray text;
    text.reserve(size);
    for (quint32 n = 1; text.size() < size; n = n * 1103515245u + 12345u)
        text += "<w:t>" + QByteArray::number(n % 100000) + "</w:t>";
    text.truncate(size);
    return text;
}

QByteArray inflated(const docx::DeflatedPart &part, bool *endedAtTheLastByte)
{
    QByteArray joined;
    for (const QByteArray &piece : part.pieces)
        joined += piece;
    z_stream z{};
    EXPECT_EQ(inflateInit2(&z, -MAX_WBITS), Z_OK);
    QByteArray out(qsizetype(part.size) + 1, Qt::Uninitialized);
    z.next_in = reinterpret_cast<Bytef *>(joined.data());
    z.avail_in = uInt(joined.size());
    z.next_out = reinterpret_cast<Bytef *>(out.data());
    z.avail_out = uInt(out.size());
    const int status = inflate(&z, Z_FINISH);
    *endedAtTheLastByte = status == Z_STREAM_END && z.avail_in == 0;
    out.truncate(qsizetype(z.total_out));
    inflateEnd(&z);
    return out;
}

TEST(ParallelDeflate, ThePiecesJoinIntoOneDeflateStreamOfThePart)
{
    const qsizetype piece = docx::DeflatePieceBytes;
    for (const qsizetype size : {qsizetype(0), qsizetype(1), piece - 1, piece, piece + 1, 3 * piece + 12345}) {
        SCOPED_TRACE(size);
        ScriptedStream stream;
        stream.bytes = varyingText(size);
        stream.announced = quint64(size);
        stream.pos = 7;   // it is read from its first byte, wherever it was left
        QString error;
        const auto part = docx::deflateInParallel(stream, 1, &error);
        ASSERT_TRUE(part.has_value()) << error.toStdString();
        EXPECT_EQ(part->size, quint64(size));
        EXPECT_EQ(part->pieces.size(), size_t(std::max<qsizetype>(1, (size + piece - 1) / piece)));
        quint64 deflatedSize = 0;
        for (const QByteArray &bytes : part->pieces)
            deflatedSize += quint64(bytes.size());
        EXPECT_EQ(part->deflatedSize, deflatedSize);
        EXPECT_EQ(part->crc, quint32(crc32(0L, reinterpret_cast<const Bytef *>(stream.bytes.constData()), uInt(size))));
        bool ended = false;
        EXPECT_EQ(inflated(*part, &ended), stream.bytes);
        EXPECT_TRUE(ended) << "one final block, at the end";
        if (size > piece) {
            EXPECT_LT(part->deflatedSize, quint64(size) / 2);
        }
    }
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

TEST(PackedTable, RenderedInPiecesOrWholeItIsTheTableXmlOfTheAnnouncedLength)
{
    const DocTable tables[] = {DocTable(0, 0), DocTable(2, 0), DocTable(0, 3), mixedTable(), DocTable(30, 5)};
    for (const DocTable &table : tables) {
        SCOPED_TRACE(table.rowCount() * 100 + table.columnCount());
        const docx::PackedTable packed = docx::packTable(table);
        const QByteArray whole = docx::tableContentXml(table);
        EXPECT_EQ(docx::renderPackedTable(packed), whole);
        EXPECT_EQ(packed.xmlSize, quint64(whole.size()));
        QByteArray pieces;
        docx::PackedTableRenderer renderer(packed);
        int calls = 1;
        while (!renderer.renderSome(pieces, pieces.size() + 1))
            ++calls;
        EXPECT_EQ(pieces, whole);
        EXPECT_EQ(calls, table.rowCount() == 0 ? 1 : 1 + table.rowCount());   // the head, then a row a call
        EXPECT_LT(packed.bytes.size(), whole.size() / 8);
    }
    const QByteArray mixed = docx::tableContentXml(mixedTable());
    EXPECT_TRUE(mixed.contains("<w:t>a&lt;b&gt;&amp;c\xEF\xBF\xBF</w:t>"));
    EXPECT_TRUE(mixed.contains("<w:t xml:space=\"preserve\"></w:t>"));   // the run of the emptied line stays
}

} // namespace
