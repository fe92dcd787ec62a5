// The continuous check in the reports: the tables report's optional section, its table and its
// chart (a chart Word draws, read back by python-docx), the markers in a template, and their
// place in the variable list.
#include <gtest/gtest.h>

#include "docx_test_support.h"
#include "report_project_fixture.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "core/continuous_check_table.h"
#include "core/zone_records.h"
#include "data/rainfall_database.h"
#include "data/simulation_series.h"
#include "report/continuous_check_report.h"
#include "report/markers.h"
#include "report/report_commands.h"

using namespace Qt::StringLiterals;
using namespace drellow;
using namespace drellow::docxtest;
using namespace drellow::reporttest;

namespace {

// What python-docx and the package say of the charts: the inline shapes that are charts, and
// for each chart part the values of its series, one line per series.
QStringList chartsReadBack(const QString &path)
{
    // With -c, the path passed after the script arrives as sys.argv[1]. The first line printed is
    // the chart count. Each later line is the number of y values in one series followed by the
    // values, with chart parts taken in name order. A series without a yVal element raises an
    // error and makes the script fail.
    static const char script[] = R"(
import sys, zipfile, docx
from docx.enum.shape import WD_INLINE_SHAPE
from xml.etree import ElementTree as ET
d = docx.Document(sys.argv[1])
print('charts', sum(1 for s in d.inline_shapes if s.type == WD_INLINE_SHAPE.CHART))
c = '{http://schemas.openxmlformats.org/drawingml/2006/chart}'
z = zipfile.ZipFile(sys.argv[1])
for name in sorted(n for n in z.namelist() if n.startswith('word/charts/')):
    root = ET.fromstring(z.read(name))
    for ser in root.iter(c + 'ser'):
        ys = [v.text for v in ser.find(c + 'yVal').iter(c + 'v')]
        print(len(ys), ' '.join(ys))
)";
    QProcess python;
    python.start(u"/usr/bin/python3"_s, {u"-c"_s, QString::fromUtf8(script), path});
    // A run that takes over 60 seconds or exits with an error is recorded as a test failure and
    // gives an empty list, so callers check the size or use value(0) before they rely on a line.
    if (!python.waitForFinished(60000) || python.exitCode() != 0) {
        ADD_FAILURE() << python.readAllStandardError().toStdString();
        return {};
    }
    // Skipping empty parts drops the piece after the last newline, so the list holds exactly one
    // line for the count plus one for each series.
    return QString::fromUtf8(python.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
}

// The city decides whether a daily rainfall series is found. The same fixture project without this
// city gets no check in the calculation books.
ProjectModel wuhanProject()
{
    ProjectModel project = reportProject(2);
    project.province = u"湖北"_s;
    project.city = u"武汉"_s;
    return project;
}

// Each test gets its own temporary folder, which is deleted with the fixture object, so output
// names may repeat between tests.
class ContinuousCheckReport : public ::testing::Test {
protected:
    // A fatal failure in SetUp makes googletest skip the test body, so no test runs without the
    // rainfall database.
    void SetUp() override { ASSERT_TRUE(openRainfallDatabase().ok()); }
    QTemporaryDir dir;
};

} // namespace

TEST_F(ContinuousCheckReport, TablesReportCarriesTheSectionWhenAsked)
{
    DRELLOW_SKIP_WITHOUT_DOCX_READER();
    ProjectModel project = wuhanProject();
    const QString plain = dir.filePath(u"plain.docx"_s);
    ASSERT_TRUE(writeTablesReport(project, plain, nullptr).ok());
    // The flag has not been set yet, so the section heading must be absent; the same project gets
    // it once the flag is on.
    EXPECT_FALSE(paragraphs(readBack(plain)).contains(u"**************** 连续降雨校核 *****************"_s));

    project.continuousCheckInTables = true;
    const QString out = dir.filePath(u"t.docx"_s);
    const ReportOutcome outcome = writeTablesReport(project, out, nullptr);
    ASSERT_TRUE(outcome.ok()) << outcome.error.toStdString();
    const QJsonObject dump = readBack(out);
    const QStringList texts = paragraphs(dump);
    const qsizetype section = texts.indexOf(u"**************** 连续降雨校核 *****************"_s);
    // This must be fatal: a missing heading gives -1, which would satisfy the order check that
    // follows.
    ASSERT_GE(section, 0);
    EXPECT_LT(section, texts.indexOf(u"**************** 整个地块 *****************"_s));
    EXPECT_TRUE(texts.contains(u"表6：连续降雨校核表"_s));
    // Eighteen tables in all: five before the check table, the check table itself at index 5, and
    // twelve after it.
    EXPECT_EQ(shape(dump).count(u"T"_s), 5 + 1 + 4 * 3);
    for (const QString &text : texts)
        EXPECT_FALSE(text.contains(u"【*"_s)) << text.toStdString();

    // The sixth table: header, the two zones, the site, the basis across.
    const QJsonArray rows = table(dump, 5).value(u"rows"_s).toArray();
    // Fatal because the cells of these rows are indexed directly below.
    ASSERT_EQ(rows.size(), 5);
    const auto cellText = [&](int row, int column) {
        return rows[row].toArray()[column].toObject().value(u"text"_s).toString();
    };
    EXPECT_EQ(cellText(0, 2), u"连续模拟控制率(%)"_s);
    // The expected rows come from the same core functions and the same series as the report. The
    // loop therefore proves that the figures reach the document unchanged, not that the figures
    // themselves are right.
    const Result<SimulationSeries> series = bundledSeries(sharedRainfallDatabase(), u"武汉"_s);
    ASSERT_TRUE(series.ok());
    const QList<QStringList> expected = continuousCheckRows(runContinuousCheck(project, *series, {}));
    // The expected rows have no header, so expected row 0 is compared with table row 1, and row 2,
    // the site, with table row 3.
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 9; ++column)
            EXPECT_EQ(cellText(row + 1, column), expected[row][column]) << row << "," << column;
    const QString basis = cellText(4, 0);
    EXPECT_TRUE(basis.contains(u"武汉站(57494)"_s)) << basis.toStdString();
    EXPECT_TRUE(basis.contains(u"下沉式绿地 24h"_s) && basis.contains(u"蓄水池 72h"_s)) << basis.toStdString();

    // The chart: the site's 30 yearly ratios and the target in each year.
    const QStringList charts = chartsReadBack(out);
    // One count line and two series lines; a missing series would make the indexing below run past
    // the end.
    ASSERT_EQ(charts.size(), 3) << charts.join(u'\n').toStdString();
    EXPECT_EQ(charts[0], u"charts 1"_s);
    EXPECT_TRUE(charts[1].startsWith(u"30 "_s));
    // The line starts with the number of values and then repeats the target, so it reads "30 80 80
    // ..." with thirty times 80.
    EXPECT_EQ(charts[2], u"30"_s + QString(u" 80"_s).repeated(30));
}

TEST_F(ContinuousCheckReport, MarkersInATemplate)
{
    DRELLOW_SKIP_WITHOUT_DOCX_READER();
    // Split across runs as a word processor may leave them, and twice.
    const QByteArray body = para(u"校核：【*连续降雨校核表*】"_s)
                            + "<w:p><w:r><w:t>前【*连续降雨</w:t></w:r><w:r><w:t>校核图*】后</w:t></w:r></w:p>"
                            + para(u"【*连续降雨校核图*】"_s);
    ProjectModel project = wuhanProject();
    // Zero is a value of its own and must not fall back to the default: the basis row below reads
    // 蓄水池 0h, where the tables report above shows 72h.
    project.drawdownTimes = {{u"蓄水池"_s, 0}};
    project.zones.record(1).name = u"【*占地面积(m2)*】"_s;   // a name is a value, never a marker
    DocxDocument document = documentWithBody(body);
    ASSERT_EQ(fillMarkers(document, project, nullptr).status, FillStatus::Completed);
    const QString path = dir.filePath(u"m.docx"_s);
    const QJsonObject dump = saveAndRead(document, dir, u"m.docx"_s);
    // The table marker stands once in the body and the chart marker twice, so one table and two
    // charts are expected.
    EXPECT_EQ(shape(dump).count(u"T"_s), 1);
    // The chart adds no text to its paragraph. Only the words on either side of the split marker
    // remain, and no piece of the marker from either run.
    EXPECT_TRUE(paragraphs(dump).contains(u"前后"_s)) << str(paragraphs(dump));
    const QJsonArray rows = table(dump, 0).value(u"rows"_s).toArray();
    EXPECT_TRUE(rows.last().toArray()[0].toObject().value(u"text"_s).toString().contains(u"蓄水池 0h"_s));
    // Filling must not look again at text it has inserted, or this zone name would turn into an
    // area.
    EXPECT_EQ(rows[1].toArray()[0].toObject().value(u"text"_s).toString(), u"【*占地面积(m2)*】"_s);
    const QStringList charts = chartsReadBack(path);
    ASSERT_FALSE(charts.isEmpty());
    EXPECT_EQ(charts[0], u"charts 2"_s);

    // A city without a bundled series: a sentence, and no chart.
    project.city = u"长沙"_s;
    // The first document has lost its markers, so the second case needs a fresh one built from the
    // same body.
    DocxDocument elsewhere = documentWithBody(body);
    fillContinuousCheckMarkers(elsewhere, project);
    const QJsonObject none = saveAndRead(elsewhere, dir, u"n.docx"_s);
    EXPECT_EQ(paragraphs(none).first(), u"校核：长沙没有内置的逐日降雨资料，未做连续降雨校核。"_s);
    // value(0) gives an empty string if the reader failed, so the comparison fails instead of
    // reading past the end.
    EXPECT_EQ(chartsReadBack(dir.filePath(u"n.docx"_s)).value(0), u"charts 0"_s);
}

TEST_F(ContinuousCheckReport, BuiltInBooksCarryItWhereTheCityHasASeries)
{
    DRELLOW_SKIP_WITHOUT_DOCX_READER();
    for (int book = 1; book <= 3; ++book) {
        SCOPED_TRACE(book);
        // The template is written out to a file, which serves both runs of the inner loop and is
        // removed after them.
        const std::optional<QString> path = extractBuiltinTemplate(book, nullptr);
        ASSERT_TRUE(path);
        for (const bool bundled : {true, false}) {
            ProjectModel project = bundled ? wuhanProject() : reportProject(2);
            // The book number and the flag are both part of the name, so the six runs write six
            // separate files.
            const QString out = dir.filePath(u"b%1%2.docx"_s.arg(book).arg(bundled));
            const ReportOutcome outcome = writeCalcBook(project, *path, out, nullptr);
            ASSERT_TRUE(outcome.ok()) << outcome.error.toStdString();
            const QJsonObject dump = readBack(out);
            const QStringList texts = paragraphs(dump);
            // A list search with a regular expression must match the whole string, hence the .*
            // for the rest of the sentence.
            const qsizetype intro = texts.indexOf(QRegularExpression(u"连续降雨校核：按武汉逐日降雨资料.*"_s));
            int checkTables = 0;
            for (const QJsonValue &block : dump.value(u"blocks"_s).toArray()) {
                const QJsonArray rows = block.toObject().value(u"table"_s).toObject().value(u"rows"_s).toArray();
                // The header is recognised by its third cell, so shorter rows are ruled out first.
                // Blocks that are not tables give an empty row list and add 0.
                checkTables += !rows.isEmpty() && rows[0].toArray().size() > 2
                               && rows[0].toArray()[2].toObject().value(u"text"_s).toString() == u"连续模拟控制率(%)"_s;
            }
            const QStringList charts = chartsReadBack(out);
            if (bundled) {
                EXPECT_GE(intro, 0);
                EXPECT_EQ(checkTables, 1);
                EXPECT_EQ(charts.value(0), u"charts 1"_s);
            } else {
                // The paragraphs are joined and searched for the bare phrase, so a heading or
                // caption left behind is caught as well as the introduction.
                EXPECT_FALSE(texts.join(u'\n').contains(u"连续降雨校核"_s));
                EXPECT_EQ(checkTables, 0);
                EXPECT_EQ(charts.value(0), u"charts 0"_s);
            }
            // This holds with and without a series: a marker that cannot be filled must still be
            // taken out of the book.
            for (const QString &text : texts)
                EXPECT_FALSE(text.contains(u"【*连续降雨"_s)) << text.toStdString();
        }
        QFile::remove(*path);
    }
}

TEST(ContinuousCheckMarkers, FollowTheSiteNamesInTheVariableList)
{
    const QStringList lines = variableListLines();
    const qsizetype at = lines.indexOf(u"【*"_s + variableNames().last() + u"*】"_s);
    ASSERT_GE(at, 0);
    EXPECT_EQ(lines.value(at + 1), u"【*连续降雨校核表*】"_s);
    EXPECT_EQ(lines.value(at + 2), u"【*连续降雨校核图*】"_s);
    // indexOf and value look at one place only; the count rules out a second entry elsewhere in
    // the list.
    EXPECT_EQ(lines.count(u"【*连续降雨校核表*】"_s), 1);
}
