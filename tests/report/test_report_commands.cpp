// The report commands end to end: documents written, read back by python-docx; built-in and
// found templates; LibreOffice conversions where LibreOffice is installed.
#include "docx_test_support.h"
#include "report_project_fixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QUrl>
#include <functional>
#include "core/input_limits.h"
#include "core/result_captions.h"
#include "core/zone_records.h"
#include "report/markers.h"
#include "report/report_commands.h"

using namespace Qt::StringLiterals;
using namespace drellow;
using namespace drellow::docxtest;
using namespace drellow::reporttest;

namespace {

// Handed to the report writers in place of a real progress display. It counts their steps and, if
// cancelAfter is set, answers that the run is cancelled from that many steps on.
struct CountingProgress : ReportProgress {
    int steps = 0;
    // The default of -1 never cancels, so a test that just counts leaves it alone.
    int cancelAfter = -1;
    void step() override { ++steps; }
    bool cancelled() override { return cancelAfter >= 0 && steps >= cancelAfter; }
};

// Flattens the dump to one string, a line for each paragraph and cell, so a test can ask whether
// something stands anywhere in the document, tables within tables included.
QString allText(const QJsonObject &dump)
{
    QString text;
    // A std::function and not a plain lambda, because it calls itself for the tables inside a
    // cell.
    std::function<void(const QJsonObject &)> tableText = [&](const QJsonObject &tbl) {
        for (const QJsonValue &row : tbl[u"rows"_s].toArray())
            for (const QJsonValue &cell : row.toArray()) {
                text += cell.toObject()[u"text"_s].toString() + u'\n';
                for (const QJsonValue &inner : cell.toObject()[u"tables"_s].toArray())
                    tableText(inner.toObject());
            }
    };
    for (const QJsonValue &block : dump[u"blocks"_s].toArray()) {
        const QJsonObject o = block.toObject();
        // A block of the dump carries either "p" for a paragraph or "table" for a table, and the
        // key tells which.
        if (o.contains(u"p"_s))
            text += o[u"p"_s].toString() + u'\n';
        else
            tableText(o[u"table"_s].toObject());
    }
    return text;
}

// Finds the section titles by the row of asterisks and the space they start with. They come back
// in document order, so comparing the list checks the order of sections too.
QStringList sectionHeadings(const QJsonObject &dump)
{
    QStringList out;
    for (const QString &p : paragraphs(dump))
        if (p.startsWith(u"**************** "_s))
            out.append(p);
    return out;
}

// Must match the report's title to the character. The rows of asterisks before and after the name
// differ in length.
QString heading(const QString &name)
{
    return u"**************** "_s + name + u" *****************"_s;
}

// No zone or one zone gives the site's section alone; two zones give three, the site and then each
// zone. The summary title comes before them in every case.
TEST(TablesReport, SectionsFollowTheZoneCountAndEveryMarkerIsFilled)
{
    DRELLOW_SKIP_WITHOUT_DOCX_READER();
    struct Case {
        int zones;
        // Sections after the summary, which is also how many records are shown, starting from
        // record 0.
        int sections;
    };
    for (const Case c : {Case{0, 1}, Case{1, 1}, Case{2, 3}}) {
        SCOPED_TRACE(c.zones);
        QTemporaryDir dir;
        ProjectModel project = reportProject(c.zones);
        CountingProgress progress;
        const ReportOutcome outcome = writeTablesReport(project, dir.filePath(u"t.docx"_s), &progress);
        ASSERT_TRUE(outcome.ok()) << outcome.error.toStdString();
        // The same for every zone count in the table, so the number of steps doesn't depend on the
        // sections.
        EXPECT_EQ(progress.steps, 19);
        const QJsonObject dump = readBack(dir.filePath(u"t.docx"_s));
        QStringList expected{u"**************** 汇总计算 *****************"_s};
        for (int k = 0; k < c.sections; ++k)
            expected.append(heading(project.zones.record(k).name));
        EXPECT_EQ(str(sectionHeadings(dump)), str(expected));
        // Five tables in the summary and four in each section: 9 for no zone or one, 17 for two
        // zones.
        EXPECT_EQ(shape(dump).count(u"T"_s), 5 + 4 * c.sections);
        // The text still holds the zero-width spaces that let long formulas break. The last check
        // strips U+200B first, since it would otherwise miss the phrase it looks for.
        const QString text = allText(dump);
        EXPECT_FALSE(text.contains(u"【*"_s)) << text.toStdString();
        EXPECT_TRUE(text.contains(u"表1：综合雨量径流系数计算表（按建设后下垫面计算）"_s));
        // With hard ground the storage per hard area is worked out; a site without says so.
        EXPECT_TRUE(QString(text).remove(QChar(0x200B)).contains(c.zones > 0 ? u"单位硬化面积调蓄容积=实际控制容积×k÷硬化地面总面积="_s
                                              : u"无硬化地面，不计算单位硬化面积调蓄容积"_s));
    }
}

// A cancelled tables report is still saved: written and cancelled are both true, and the file
// holds the summary title with its markers unfilled. No section title may have been added yet.
TEST(TablesReport, CancelDuringTheSectionsLeavesTitlesAndMarkersUnfilled)
{
    DRELLOW_SKIP_WITHOUT_DOCX_READER();
    QTemporaryDir dir;
    ProjectModel project = reportProject(2);
    CountingProgress progress;
    progress.cancelAfter = 1;   // right after the summary titles
    const ReportOutcome outcome = writeTablesReport(project, dir.filePath(u"t.docx"_s), &progress);
    EXPECT_TRUE(outcome.written);
    EXPECT_TRUE(outcome.cancelled);
    const QJsonObject dump = readBack(dir.filePath(u"t.docx"_s));
    EXPECT_EQ(str(sectionHeadings(dump)), str({u"**************** 汇总计算 *****************"_s}));
    EXPECT_TRUE(paragraphs(dump).contains(u"【*综合雨量径流系数计算表*】"_s));
}

// Whatever a zone holds, the reports are written: surfaces of no area leave the records the
// report shows (the surface table's builder drops them, in the tables report and the books),
// and a cell that is no number ends the run with a message, keeping what was written.
TEST(ReportsOfEveryZone, DropSurfacesOfNoAreaAndStopAtACellThatIsNoNumber)
{
    struct Case {
        // 1 to 3 pick the built-in template for a calculation book.
        int book;          // 0: the tables report
        // The record in which one area cell is overwritten with letters after the calculation.
        int spoiltZone;    // 0: none
    };
    for (const Case c : {Case{0, 0}, Case{0, 4}, Case{1, 0}, Case{1, 3}, Case{2, 0}, Case{3, 0}, Case{3, 6}}) {
        // Both numbers in one: 36 is book 3 with zone 6 spoilt, and 4 is the tables report with
        // zone 4 spoilt.
        SCOPED_TRACE(c.book * 10 + c.spoiltZone);
        // Built anew for each case, since the run takes the project itself and drops rows from it,
        // and since one cell may be spoilt below.
        ProjectModel project = reportProject(7);
        if (c.spoiltZone > 0)
            project.zones.record(c.spoiltZone).runoffRows[1][RunoffArea] = u"abc"_s;
        QTemporaryDir dir;
        const QString out = dir.filePath(u"r.docx"_s);
        ReportOutcome outcome;
        if (c.book == 0) {
            outcome = writeTablesReport(project, out, nullptr);
        } else {
            // The template is unpacked to a file that is the caller's to delete, which happens
            // right after the book is written.
            const auto path = extractBuiltinTemplate(c.book, nullptr);
            ASSERT_TRUE(path);
            outcome = writeCalcBook(project, *path, out, nullptr);
            QFile::remove(*path);
        }
        // Holds for the spoilt cases as well: an error in the middle still leaves a file on disk.
        EXPECT_TRUE(outcome.written);
        EXPECT_TRUE(QFileInfo(out).size() > 0);
        // One line for both directions: a spoilt zone must give a message, and an unspoilt one
        // must give none.
        EXPECT_EQ(outcome.error.isEmpty(), c.spoiltZone == 0) << outcome.error.toStdString();
        // Looks at the project after the run and not at the document, because the row is removed
        // from the record itself.
        if (c.spoiltZone == 0 && c.book == 0) {
            EXPECT_EQ(project.zones.record(2).runoffRows.size(), 3) << "the surface of no area is dropped";
        }
    }
}

// A project of more zones, or whose zones list more rows, than a report may hold gets a
// message naming the limit before anything is built, from both reports, and the file already
// at the output path stays as it was; at the limits nothing is said.
TEST(ReportSize, MoreZonesOrRowsThanTheLimitsAreRefusedBeforeAnythingIsWritten)
{
    // Builds a project whose two zones list exactly the given number of rows. The second zone's 6
    // are counted in the condition, and each turn adds one row to the first zone, so the loop ends
    // right on the number and the cases can test the limit and one above it.
    const auto withRows = [](qint64 rows) {
        ProjectModel project = reportProject(2);   // 6 rows a zone
        ZoneRecord &first = project.zones.record(1);
        const QStringList row = first.runoffRows.first();
        while (first.runoffRows.size() + first.lidRows.size() + 6 < rows)
            first.runoffRows.append(row);
        return project;
    };
    struct Case {
        const char *name;
        ProjectModel project;
        // The number that the message must name. 0 marks a project at the limit, for which no
        // message may come.
        qint64 limit;   // 0: written
    };
    const Case cases[] = {
        {"zones at the limit", reportProject(int(limits::MaxReportZones)), 0},
        {"one zone more", reportProject(int(limits::MaxReportZones) + 1), limits::MaxReportZones},
        {"rows at the limit", withRows(limits::MaxReportRows), 0},
        {"one row more", withRows(limits::MaxReportRows + 1), limits::MaxReportRows},
    };
    QString error;
    // Unpacked once for all cases and removed after the loop.
    const auto book = extractBuiltinTemplate(1, &error);
    ASSERT_TRUE(book.has_value()) << error.toStdString();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A copy that can be changed, since the writers take the project for writing and the table
        // of cases is const.
        ProjectModel project = c.project;
        const QString problem = reportSizeProblem(project);
        // For a project at the limit the size check alone is tried. No report is written, which
        // would be slow at that size.
        if (c.limit == 0) {
            EXPECT_EQ(problem, QString());
            continue;
        }
        EXPECT_TRUE(problem.contains(QString::number(c.limit)) && problem.contains(u"无法生成报告"_s)) << problem.toStdString();
        // Both reports behind one signature, so the same checks run on each. The lambdas refer to
        // this turn's project and to the template unpacked above.
        const std::function<ReportOutcome(const QString &, ReportProgress *)> writers[] = {
            [&](const QString &out, ReportProgress *progress) { return writeTablesReport(project, out, progress); },
            [&](const QString &out, ReportProgress *progress) { return writeCalcBook(project, *book, out, progress); },
        };
        for (const auto &write : writers) {
            QTemporaryDir dir;
            const QString out = dir.filePath(u"report.docx"_s);
            // An older file at the output path. The refusal must come before the output is
            // touched, so these three bytes have to be there afterwards.
            ASSERT_TRUE(writeOutputFile(out, "old", nullptr));
            CountingProgress progress;
            const ReportOutcome outcome = write(out, &progress);
            EXPECT_FALSE(outcome.written);
            // The writer must give the same message as reportSizeProblem, so a caller that asks
            // beforehand and one that just runs tell the user the same thing.
            EXPECT_EQ(outcome.error, problem);
            // No step counted shows that the refusal comes before any of the work.
            EXPECT_EQ(progress.steps, 0);
            QFile file(out);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            EXPECT_EQ(file.readAll(), QByteArray("old"));
        }
    }
    QFile::remove(*book);
}

// Fixes the layout of the list by position. Adding a name to the vocabulary moves what follows it,
// so the 37 in the offsets and in the sums must then change together.
TEST(VariableList, SixTableMarkersThenTheVocabularyTwice)
{
    DRELLOW_SKIP_WITHOUT_DOCX_READER();
    QTemporaryDir dir;
    ASSERT_TRUE(writeVariableList(dir.filePath(u"v.docx"_s)).ok());
    const QStringList texts = paragraphs(readBack(dir.filePath(u"v.docx"_s)));
    ASSERT_FALSE(texts.isEmpty());
    EXPECT_TRUE(texts[0].startsWith(u"说明：下列变量是替换标记"_s));
    // Both titles are found first and their order is asserted, because the checks below index from
    // these two positions.
    const qsizetype site = texts.indexOf(u"************整个地块替换标记************"_s);
    const qsizetype zone = texts.indexOf(u"************第n个汇水分区替换标记************"_s);
    ASSERT_GE(site, 0);
    ASSERT_GT(zone, site);
    // The six table markers take the places 1 to 6 after the title, and the names of the
    // vocabulary begin at place 8.
    EXPECT_EQ(texts[site + 6], u"【*项目自评表*】"_s);
    EXPECT_EQ(texts[site + 8], u"【*"_s + variableNames().first() + u"*】"_s);
    // Counted over the whole list, so an extra or missing marker shows even where no position is
    // checked.
    int plain = 0, numbered = 0;
    for (const QString &t : texts) {
        plain += t.startsWith(u"【*"_s) && !t.startsWith(u"【*n-"_s);
        numbered += t.startsWith(u"【*n-"_s);
    }
    EXPECT_EQ(texts[site + 8 + 37], u"【*连续降雨校核表*】"_s);   // the continuous check's two after the site's names
    // The two pictures follow; they have no numbered form.
    EXPECT_EQ(texts[site + 8 + 39], u"【*控制率曲线图*】"_s);
    // The places run on without a gap: 37 names from 8 to 44, the continuous check's two at 45 and
    // 46, the pictures at 47 and 48, then four of the project from 49 to 52.
    EXPECT_EQ(texts[site + 8 + 40], u"【*分区达标图*】"_s);
    // Then what the books say of the project: its name, the verdicts, the facilities.
    EXPECT_EQ(texts[site + 8 + 41], u"【*工程名称*】"_s);
    EXPECT_EQ(texts[site + 8 + 42], u"【*达标结论*】"_s);
    EXPECT_EQ(texts[site + 8 + 43], u"【*分区达标情况表*】"_s);
    EXPECT_EQ(texts[site + 8 + 44], u"【*LID设施一览表*】"_s);
    // Comes to 51 markers without a number.
    EXPECT_EQ(plain, 6 + 37 + 2 + 2 + 4);
    // Comes to 39. The tables, the pictures, the continuous check's two, the project's name and
    // the verdict table are missing from the numbered part.
    EXPECT_EQ(numbered, 37 + 2);
    EXPECT_EQ(texts[zone + 1], u"【*n-"_s + variableNames().first() + u"*】"_s);
    // The numbered part has no table markers in front, so its names start right after the title
    // and the two markers that aren't names follow 37 places on.
    EXPECT_EQ(texts[zone + 1 + 37], u"【*n-达标结论*】"_s);
    EXPECT_EQ(texts[zone + 1 + 38], u"【*n-LID设施一览表*】"_s);
}

// The markers each built-in template must hold.
const QStringList &templateMarkers(int book)
{
    // Bare names; the test wraps each with markerText before it looks for it. The repeat block's
    // two markers stand in this list and in neither of the other two.
    static const QStringList one{
        u"项目所在地区"_s, u"工程名称"_s, u"汇水分区个数"_s, u"分区达标情况表"_s, u"达标结论"_s,
        u"LID设施一览表"_s, u"下沉式绿地率计算过程"_s, u"透水铺装率计算过程"_s, u"绿色屋顶率计算过程"_s,
        u"控制容积计算过程"_s, u"单位面积控制容积计算过程"_s, u"实际单位面积控制容积计算过程"_s,
        u"实际设计降雨量计算过程"_s, u"达到目标还需调蓄容积计算过程"_s,
        u"占地面积(m2)"_s, u"目标年径流总量控制率(%)"_s, u"目标设计降雨量(mm)"_s,
        u"综合雨量径流系数计算表"_s, u"设计调蓄容积计算表"_s, u"分区重复--开始"_s, u"分区重复--结束"_s,
        u"分区名称"_s, u"计算结果表"_s, u"下沉式绿地面积(m2)"_s, u"绿地总面积(m2)"_s, u"下沉式绿地率(%)"_s,
        u"透水铺装面积(m2)"_s, u"硬化地面总面积(m2)"_s, u"透水铺装率(%)"_s, u"绿色屋顶面积(m2)"_s,
        u"建筑屋顶总面积(m2)"_s, u"绿色屋顶率(%)"_s, u"项目占地面积计算过程"_s, u"雨量综合径流系数计算过程"_s,
        u"流量综合径流系数计算过程"_s, u"雨量综合径流系数φ"_s, u"控制容积(m3)"_s, u"单位面积控制容积(m3/m2)"_s,
        u"实际控制容积计算过程"_s, u"实际控制容积(m3)"_s, u"实际单位面积控制容积(m3/m2)"_s,
        u"实际设计降雨量(mm)"_s, u"实际年径流总量控制率计算过程"_s, u"LID设施容积安全系数(%)"_s,
        u"达到目标还需调蓄容积(m3)"_s, u"LID设施对SS综合去除率计算过程"_s, u"年径流污染去除率计算过程"_s,
        u"单位硬化面积调蓄容积计算过程"_s};
    static const QStringList two{
        u"下垫面组成及径流系数一览表"_s, u"LID设施控制规模计算表"_s, u"年径流污染去除率计算表"_s,
        u"雨量综合径流系数计算过程"_s, u"LID设施对SS综合去除率计算过程"_s, u"年径流污染去除率计算过程"_s,
        u"占地面积(m2)"_s, u"目标年径流总量控制率(%)"_s, u"目标设计降雨量(mm)"_s, u"雨量综合径流系数φ"_s,
        u"控制容积(m3)"_s, u"实际控制容积(m3)"_s, u"实际设计降雨量(mm)"_s, u"项目所在地区"_s, u"工程名称"_s,
        u"分区达标情况表"_s, u"达标结论"_s, u"控制容积计算过程"_s, u"达到目标还需调蓄容积计算过程"_s};
    static const QStringList three{
        u"综合雨量径流系数计算表"_s, u"LID设施控制规模计算表"_s, u"汇水分区调蓄容积汇总表"_s,
        u"LID设施及调蓄容积汇总表"_s, u"项目自评表"_s, u"占地面积(m2)"_s, u"雨量综合径流系数φ"_s,
        u"达到目标还需调蓄容积(m3)"_s, u"目标年径流总量控制率(%)"_s, u"目标设计降雨量(mm)"_s,
        u"实际年径流总量控制率(%)"_s, u"实际控制容积(m3)"_s, u"实际设计降雨量(mm)"_s,
        u"下沉式绿地面积(m2)"_s, u"绿地总面积(m2)"_s, u"绿色屋顶率(%)"_s, u"透水铺装率(%)"_s, u"项目所在地区"_s,
        u"工程名称"_s, u"汇水分区个数"_s, u"分区达标情况表"_s, u"达标结论"_s, u"控制容积计算过程"_s,
        u"达到目标还需调蓄容积计算过程"_s};
    // Any book other than 1 or 2 gets the third list. The lists are static, so the returned
    // reference stays valid after the call.
    return book == 1 ? one : book == 2 ? two : three;
}

// Opens the templates as they are shipped, before any filling, so a marker lost while editing a
// template shows here and not as a gap in a user's book.
TEST(BuiltinTemplates, EachHoldsItsMarkersAndTemplateOneEndsWithTheRepeatBlock)
{
    for (int book = 1; book <= 3; ++book) {
        SCOPED_TRACE(book);
        QString error;
        const auto path = extractBuiltinTemplate(book, &error);
        ASSERT_TRUE(path) << error.toStdString();
        EXPECT_TRUE(QFileInfo(*path).fileName().startsWith(u"tmp"_s));
        auto doc = DocxDocument::open(*path, &error);
        ASSERT_TRUE(doc) << error.toStdString();
        // The two picture markers belong to every template and are added here, not repeated in the
        // three lists.
        for (const QString &name : templateMarkers(book) + QStringList{u"控制率曲线图"_s, u"分区达标图"_s})
            EXPECT_TRUE(doc->contains(markerText(name))) << name.toStdString();
        const QString text = doc->text();
        // The expansion drops whatever follows the end marker, so in template one nothing may
        // stand after it, or that text would be missing from every book.
        if (book == 1)
            EXPECT_TRUE(text.endsWith(u"【*分区重复--结束*】\r"_s));
        else
            EXPECT_FALSE(text.contains(u"分区重复"_s));
        QFile::remove(*path);
    }
    EXPECT_EQ(builtinTemplateCaption(2), u"模板二[湖南长沙、单分区]"_s);
    QString error;
    // A number past the last template must give no path and a message.
    EXPECT_FALSE(extractBuiltinTemplate(4, &error));
    EXPECT_FALSE(error.isEmpty());
}

// Fills each template with a project it suits and looks for leftover markers anywhere, tables
// included, as allText goes through the cells too.
TEST(BuiltinTemplates, FilledBooksHoldNoMarkerAndReadBack)
{
    DRELLOW_SKIP_WITHOUT_DOCX_READER();
    for (int book = 1; book <= 3; ++book) {
        SCOPED_TRACE(book);
        QTemporaryDir dir;
        // Template two is made for a single zone, as its caption says; the others get three.
        ProjectModel project = reportProject(book == 2 ? 1 : 3);
        const auto path = extractBuiltinTemplate(book, nullptr);
        ASSERT_TRUE(path);
        CountingProgress progress;
        const ReportOutcome outcome = writeCalcBook(project, *path, dir.filePath(u"book.docx"_s), &progress);
        // Deleted before the assertion below, which would leave the function and the file behind
        // on a failure.
        QFile::remove(*path);
        ASSERT_TRUE(outcome.ok()) << outcome.error.toStdString();
        EXPECT_EQ(progress.steps, 17);
        const QJsonObject dump = readBack(dir.filePath(u"book.docx"_s));
        const QString text = allText(dump);
        EXPECT_FALSE(text.contains(u"【*"_s)) << text.toStdString();
        // The type of an ordinary document. A Word template has "template" in that place, and a
        // file saved under the wrong one may not open as a .docx.
        EXPECT_EQ(dump[u"content_type"_s].toString(), u"wordprocessingml.document.main+xml"_s);
        if (book == 1) {
            // The verdict table, then the site copy and one copy per zone of the block, each
            // with its result table and its facility list.
            EXPECT_EQ(shape(dump).count(u"T"_s), 3 + 4 * 2);
            // With three zones the block stands four times, two tables in each copy. The title
            // before each result table must carry its zone's name.
            for (int k = 1; k <= 3; ++k)
                EXPECT_TRUE(text.contains(project.zones.record(k).name + u"计算结果表"_s)) << k;
        }
    }
}

// The body's paragraphs as a reader sees them, hyperlinked text included; tables left out.
QStringList bodyTexts(const QJsonObject &dump, const QString &style = QString())
{
    // Without a style all paragraphs are returned. Style names are compared without regard to
    // case, since "heading 1" and "Heading 1" are both in use for the same built-in style.
    QStringList out;
    for (const QJsonValue &block : dump[u"blocks"_s].toArray()) {
        const QJsonObject o = block.toObject();
        if (o.contains(u"p"_s)
            && (style.isEmpty() || o[u"style"_s].toString().compare(style, Qt::CaseInsensitive) == 0))
            out.append(o[u"text"_s].toString());
    }
    return out;
}

// Returns the lines of the contents as text. An entry is cut at its first tab, so "2 计算过程", a tab
// and the page number give just "2 计算过程".
QStringList tocEntries(const QJsonObject &dump)
{
    QStringList out;
    for (const QJsonValue &block : dump[u"blocks"_s].toArray()) {
        const QJsonObject o = block.toObject();
        if (o[u"style"_s].toString().startsWith(u"toc "_s))
            out.append(o[u"text"_s].toString().section(u'\t', 0, 0));
    }
    return out;
}

// Runs three templates with one zone and with three, six books in all, and reads them as a reader
// would: every figure in the text, each achieved rate beside its target, and contents that agree
// with the headings.
TEST(BuiltinTemplates, BooksStateEveryResultBesideItsTargetAndListTheirContents)
{
    DRELLOW_SKIP_WITHOUT_DOCX_READER();
    const QString achieved = u"实际年径流总量控制率(%)"_s;
    const QString target = u"目标年径流总量控制率(%)"_s;
    for (int book = 1; book <= 3; ++book)
        for (int zones : {1, 3}) {
            SCOPED_TRACE(QStringLiteral("book %1, %2 zones").arg(book).arg(zones).toStdString());
            QTemporaryDir dir;
            ProjectModel project = reportProject(zones);
            const auto path = extractBuiltinTemplate(book, nullptr);
            ASSERT_TRUE(path);
            const ReportOutcome outcome = writeCalcBook(project, *path, dir.filePath(u"book.docx"_s), nullptr);
            QFile::remove(*path);
            ASSERT_TRUE(outcome.ok()) << outcome.error.toStdString();
            const QJsonObject dump = readBack(dir.filePath(u"book.docx"_s));
            // In this test the list hides the helper function of the same name. It is a copy to be
            // changed: the invisible word joiners and zero-width spaces come out of it, as a
            // figure containing one would not be found by a plain search.
            QStringList paragraphs = bodyTexts(dump);
            for (QString &p : paragraphs)
                p.remove(QChar(0x2060)).remove(QChar(0x200B));   // numbers kept whole, breaks after operators
            const QString text = paragraphs.join(u'\n');

            // Nothing left to fill, nothing asking the reader to update, no odd "取1".
            for (const QString &leftover : {u"【*"_s, u"【$"_s, u"目录将在"_s, u"更新域"_s, u"安全系数取"_s})
                EXPECT_FALSE(text.contains(leftover)) << leftover.toStdString();

            // The text states every figure of the results table: of the site, and in the book
            // that repeats per zone, of every zone; the achieved control rate stands beside
            // its target.
            const qsizetype records = book == 1 && zones > 1 ? project.zones.count() : 1;
            // Just template one with more than one zone repeats its text for each of them.
            // Everywhere else the site's record alone is looked up.
            for (qsizetype k = 0; k < records; ++k) {
                const ZoneRecord &record = project.zones.record(k);
                // Follows the captions of the results grid, so a figure added to the grid is
                // demanded of the books at once.
                for (const QString &caption : resultGridCaptions())
                    EXPECT_TRUE(text.contains(resultText(record, caption)))
                        << k << " " << caption.toStdString() << " = " << resultText(record, caption).toStdString();
                // Lets at most six characters stand between the two figures, and no full stop or
                // semicolon, so both are in one clause. With 82.1 achieved and a target of 80,
                // "82.1%，目标值为80" matches. The figures are escaped because their decimal point
                // would otherwise match any character.
                const QRegularExpression besideTarget(QRegularExpression::escape(resultText(record, achieved))
                                                      + u"[^。；]{0,6}目标值为?"_s
                                                      + QRegularExpression::escape(resultText(record, target)));
                EXPECT_TRUE(text.contains(besideTarget)) << k << " " << besideTarget.pattern().toStdString();
            }
            if (book == 2) {
                // The pollution removal beside the target the text sets for it.
                const QString removal = resultText(project.zones.site(), u"年径流污染去除率(%)"_s);
                // The target is the designer's: a marked place to fill in, not a fixed 40 %.
                EXPECT_FALSE(paragraphs.filter(removal).filter(u"目标值为（待填）%"_s).isEmpty());
                // Searches the whole text, so a result of the test project that happened to print
                // as "40%" or "140%" would fail here as well.
                EXPECT_FALSE(text.contains(u"40%"_s));
            }

            // The contents list the headings as they are, and nothing asks to update fields.
            QStringList headings = bodyTexts(dump, u"heading 1"_s) + bodyTexts(dump, u"heading 2"_s);
            // The headings were collected style by style, all of level 1 before those of level 2.
            // Going through the paragraphs again puts them in document order, which is the order
            // the contents must have.
            QStringList inOrder;
            for (const QString &p : paragraphs)
                if (headings.contains(p))
                    inOrder.append(p);
            // Two empty lists would be equal, so without this a book with no headings would pass
            // the comparison below.
            EXPECT_FALSE(inOrder.isEmpty());
            EXPECT_EQ(str(tocEntries(dump)), str(inOrder));
            // A field marked dirty, or updateFields in the settings, makes Word refresh fields
            // when it opens the file, and the latter brings up a question to the user.
            EXPECT_EQ(dump[u"dirty"_s].toInt(), 0);
            EXPECT_FALSE(dump[u"settings"_s].toArray().contains(u"updateFields"_s));
        }
}

// The files are empty, as the search goes by name alone. Upper-case endings and two levels of
// folders are among them.
TEST(TemplateFiles, FoundInTheFolderAndBelowWithEachPatternMatchedExactly)
{
    QTemporaryDir dir;
    QDir(dir.path()).mkpath(u"sub/deeper"_s);
    for (const QString &name : {u"a.doc"_s, u"b.docx"_s, u"sub/c.DOCX"_s, u"sub/deeper/d.dotx"_s, u"e.wps"_s,
                                u"f.txt"_s, u"g.docx.bak"_s, u"sub/h.dot"_s, u"i.wpt"_s}) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // Paths are made relative and sorted, so the order in which the folders are read makes no
    // difference.
    auto names = [&](const QStringList &paths) {
        QStringList out;
        for (const QString &p : paths)
            out.append(QDir(dir.path()).relativeFilePath(p));
        out.sort();
        return out;
    };
    // "*.doc" must not take b.docx, which a match on the beginning of the ending would do.
    EXPECT_EQ(str(names(findTemplates(dir.path(), u"*.doc"_s))), str({u"a.doc"_s}));
    EXPECT_EQ(str(names(findTemplates(dir.path(), u"*.docx"_s))), str({u"b.docx"_s, u"sub/c.DOCX"_s}));
    EXPECT_EQ(str(names(findTemplates(dir.path(), u"*.dotx"_s))), str({u"sub/deeper/d.dotx"_s}));
    // Seven of the nine files: f.txt and g.docx.bak are left out, the latter because its real
    // ending is .bak.
    EXPECT_EQ(findAllTemplates(dir.path()).size(), 7);
    EXPECT_EQ(str(templatePatterns()), str({u"*.doc"_s, u"*.dot"_s, u"*.docx"_s, u"*.dotx"_s, u"*.wps"_s, u"*.wpt"_s}));
}

// Three ways to fail, each with its own message: a format that isn't supported, a file that isn't
// there, and a .docx whose content is no document.
TEST(TemplateFiles, UnsupportedOrMissingTemplatesGiveAMessageNamingTheFormats)
{
    QTemporaryDir dir;
    // The file is really created, so the refusal is about its ending and not about its absence.
    QFile txt(dir.filePath(u"模版.txt"_s));
    ASSERT_TRUE(txt.open(QIODevice::WriteOnly));
    txt.close();
    QString error;
    EXPECT_FALSE(prepareTemplate(txt.fileName(), dir.path(), &error));
    EXPECT_TRUE(error.contains(u".docx"_s) && error.contains(u".dotx"_s) && error.contains(u"LibreOffice"_s)) << error.toStdString();
    EXPECT_FALSE(prepareTemplate(dir.filePath(u"none.docx"_s), dir.path(), &error));
    EXPECT_TRUE(error.contains(u"不存在"_s));
    // A .docx that is no document: the calculation book says so and writes nothing.
    QFile fake(dir.filePath(u"fake.docx"_s));
    ASSERT_TRUE(fake.open(QIODevice::WriteOnly));
    fake.write("not a zip");
    fake.close();
    ProjectModel project = reportProject(1);
    // Such a file has a good name, so the failure comes when it is opened. The message names it
    // and no output file is left.
    const ReportOutcome outcome = writeCalcBook(project, fake.fileName(), dir.filePath(u"out.docx"_s), nullptr);
    EXPECT_FALSE(outcome.written);
    EXPECT_TRUE(outcome.error.contains(u"fake.docx"_s)) << outcome.error.toStdString();
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(u"out.docx"_s)));
}

// The name is made of project, kind and, for books, template. Characters that a file name can't
// hold are replaced, as ":" by "_" in both the project's and the template's name.
TEST(ReportPaths, UniqueDescriptiveNamesInTheReportsFolder)
{
    QTemporaryDir dir;
    const QString first = defaultReportPath(u"示例:工程"_s, ReportKind::CalcBook, dir.path());
    const QFileInfo info(first);
    EXPECT_EQ(info.dir().dirName(), u"Drellow报告"_s);
    // The call creates the folder itself, so a caller can write to the path straight away.
    EXPECT_TRUE(info.dir().exists());
    EXPECT_TRUE(info.fileName().startsWith(u"示例_工程-计算书-"_s)) << first.toStdString();
    EXPECT_TRUE(info.fileName().endsWith(u".docx"_s));
    // Puts a file at the first path. The next call may come within the same second, and must then
    // still find another name.
    QFile(first).open(QIODevice::WriteOnly);
    const QString second = defaultReportPath(u"示例:工程"_s, ReportKind::CalcBook, dir.path());
    EXPECT_NE(second, first);
    // An empty project name gets a fixed text in its place, so the file name doesn't begin with a
    // hyphen.
    EXPECT_TRUE(defaultReportPath(QString(), ReportKind::Tables, dir.path()).contains(u"未命名工程-计算表格-"_s));
    // Books of different templates made in the same second get different names.
    const QString one = defaultReportPath(u"示例"_s, ReportKind::CalcBook, dir.path(), u"模板一"_s);
    const QString two = defaultReportPath(u"示例"_s, ReportKind::CalcBook, dir.path(), u"模板二"_s);
    EXPECT_TRUE(QFileInfo(one).fileName().startsWith(u"示例-计算书模板一-"_s)) << one.toStdString();
    EXPECT_TRUE(QFileInfo(two).fileName().startsWith(u"示例-计算书模板二-"_s)) << two.toStdString();
    EXPECT_TRUE(QFileInfo(defaultReportPath(u"示例"_s, ReportKind::CalcBook, dir.path(), u"我的:模版"_s))
                    .fileName().startsWith(u"示例-计算书我的_模版-"_s));
}

// POSIX file systems commonly allow 255 bytes for a name. The project's part must shrink until the
// kind, the ending and a number for a second report fit, and the cut must fall between characters.
TEST(ReportPaths, LongProjectNamesAreShortenedToANameTheDiskTakes)
{
#ifdef Q_OS_WIN
    GTEST_SKIP() << "the names are measured in the bytes of a POSIX file system; Windows counts UTF-16 units";
#endif
    QTemporaryDir dir;
    // 83 three-byte characters and a four-byte one: 253 bytes, and a cut that must not split it.
    const QString longName = QString(83, QChar(0x6C34)) + QString::fromUcs4(U"\U0001F30A") + u"尾"_s;
    struct Case { const char *name; QString project; QString templateName; };
    // Each project name alone is at or near the limit: 252 bytes for the ASCII letters and 63 × 4
    // = 252 for the four-byte characters. What is added behind it would take it over.
    const Case cases[] = {
        {"a long project name", longName, QString()},
        {"a long name and a long template name", longName, QString(90, QChar(0x6A21))},
        {"a long name of ASCII", QString(252, u'a'), QString()},
        {"a long name of four-byte characters", QString::fromUcs4(std::u32string(63, U'\U0001F30A').c_str()), QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString first = defaultReportPath(c.project, ReportKind::CalcBook, dir.path(), c.templateName);
        const QString name = QFileInfo(first).fileName();
        EXPECT_LE(name.toUtf8().size(), 255) << name.toStdString();
        // The part before the first hyphen is the project's, which works because none of these
        // names holds a hyphen. It must be an uncut beginning of the name.
        EXPECT_TRUE(c.project.startsWith(name.section(u'-', 0, 0))) << name.toStdString();
        // Guards against cutting too much: even beside a template name of 270 bytes, at least 100
        // bytes of the project stay.
        EXPECT_GE(name.section(u'-', 0, 0).toUtf8().size(), 100) << name.toStdString();
        // Half of a surrogate pair can't be written as UTF-8 and would come back as a replacement
        // character, so the two strings would differ.
        EXPECT_EQ(QString::fromUtf8(name.toUtf8()), name);   // no half character
        EXPECT_TRUE(name.endsWith(u".docx"_s));
        // The disk takes it, and the next report and the PDFs beside them too.
        QFile file(first);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << file.errorString().toStdString();
        file.close();
        // The first file now exists, so this name needs room for something that sets it apart and
        // must fit the disk as well.
        const QString second = defaultReportPath(c.project, ReportKind::CalcBook, dir.path(), c.templateName);
        EXPECT_NE(second, first);
        for (const QString &path : {second, pdfPathBeside(first)}) {
            QFile other(path);
            EXPECT_TRUE(other.open(QIODevice::WriteOnly)) << path.toStdString();
            QFile::remove(path);
        }
        // Clears the folder, so the next case starts without a taken name.
        ASSERT_TRUE(QFile::remove(first));
    }
}

// Numbers start at 2 and go up to the first free name; no existing file is offered for
// overwriting.
TEST(ReportPaths, PdfBesideAReportTakesAFreeName)
{
    QTemporaryDir dir;
    const QString docx = dir.filePath(u"示例-计算书.docx"_s);
    EXPECT_EQ(pdfPathBeside(docx), dir.filePath(u"示例-计算书.pdf"_s));
    // The user's PDFs of those names stay theirs.
    for (const QString &name : {u"示例-计算书.pdf"_s, u"示例-计算书-2.pdf"_s}) {
        QFile mine(dir.filePath(name));
        ASSERT_TRUE(mine.open(QIODevice::WriteOnly));
        mine.write("mine");
    }
    EXPECT_EQ(pdfPathBeside(docx), dir.filePath(u"示例-计算书-3.pdf"_s));
    // A link that points nowhere still holds its name.
    ASSERT_TRUE(QFile::link(dir.filePath(u"nowhere.pdf"_s), dir.filePath(u"示例-计算书-3.pdf"_s)));
    // An ordinary existence check follows the link and reports nothing there, so the name would
    // look free. Writing to it would create the file the link points to.
    EXPECT_EQ(pdfPathBeside(docx), dir.filePath(u"示例-计算书-4.pdf"_s));
}

// ---- With LibreOffice -------------------------------------------------------------------

// One LibreOffice start for all inputs: starting it is most of what a conversion costs.
bool convertWithOffice(const QStringList &inputs, const QString &format, const QString &outDir)
{
    QProcess process;
    // A profile of its own inside the output folder keeps this start apart from a LibreOffice the
    // user has open, which would otherwise share the profile and could stop the conversion.
    process.start(officeProgram(), QStringList{u"-env:UserInstallation="_s + QUrl::fromLocalFile(outDir + u"/profile"_s).toString(),
                                               u"--headless"_s, u"--convert-to"_s, format, u"--outdir"_s, outDir}
                                       + inputs);
    // Three minutes for all inputs together. Running out of time and an exit code other than 0
    // both count as failure.
    return process.waitForFinished(180000) && process.exitCode() == 0;
}

// Writes the three books first and converts them in one call, then looks for a PDF for each. The
// content isn't read; the size alone tells an empty page from a real book.
TEST(WithLibreOffice, EveryFilledBuiltinBookConvertsToPdf)
{
    if (officeProgram().isEmpty())
        GTEST_SKIP() << "LibreOffice is not installed";
    QTemporaryDir dir;
    QStringList books;
    for (int book = 1; book <= 3; ++book) {
        SCOPED_TRACE(book);
        ProjectModel project = reportProject(book == 2 ? 1 : 3);
        const auto path = extractBuiltinTemplate(book, nullptr);
        ASSERT_TRUE(path);
        books.append(dir.filePath(u"book%1.docx"_s.arg(book)));
        ASSERT_TRUE(writeCalcBook(project, *path, books.last(), nullptr).ok());
        QFile::remove(*path);
    }
    // The output folder is the one the books lie in, so each PDF appears beside its document under
    // the same base name.
    ASSERT_TRUE(convertWithOffice(books, u"pdf"_s, dir.path()));
    for (int book = 1; book <= 3; ++book) {
        SCOPED_TRACE(book);
        const QFileInfo pdf(dir.filePath(u"book%1.pdf"_s.arg(book)));
        EXPECT_TRUE(pdf.exists());
        EXPECT_GT(pdf.size(), 10000);
    }
}

// Makes its own .doc by converting a small .docx, then hands it to writeCalcBook as the template.
// The book must come out as .docx with the marker filled, so the writer has to convert the old
// format itself.
TEST(WithLibreOffice, ADocTemplateIsConvertedAndFilled)
{
    DRELLOW_SKIP_WITHOUT_DOCX_READER();
    if (officeProgram().isEmpty())
        GTEST_SKIP() << "LibreOffice is not installed";
    QTemporaryDir dir;
    DocxDocument source = documentWithBody(para(u"面积【*占地面积(m2)*】"_s));
    ASSERT_TRUE(source.save(dir.filePath(u"模版.docx"_s), nullptr));
    // The converted file goes to its own folder, which must exist beforehand because the
    // LibreOffice profile is placed in it too.
    QDir(dir.path()).mkdir(u"doc"_s);
    ASSERT_TRUE(convertWithOffice({dir.filePath(u"模版.docx"_s)}, u"doc"_s, dir.filePath(u"doc"_s)));
    ProjectModel project = reportProject(1);
    const ReportOutcome outcome = writeCalcBook(project, dir.filePath(u"doc/模版.doc"_s), dir.filePath(u"out.docx"_s), nullptr);
    ASSERT_TRUE(outcome.ok()) << outcome.error.toStdString();
    EXPECT_TRUE(paragraphs(readBack(dir.filePath(u"out.docx"_s)))
                    .contains(u"面积"_s + resultText(project.zones.site(), u"占地面积(m2)"_s)));
}

} // namespace
