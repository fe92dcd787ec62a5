// Page numbers of the contents: the laid-out contents read back from pdftotext's text, the
// numbers written into the page references as python-docx reads them, and with LibreOffice
// each entry's page is the page of the PDF its heading stands on.
#include "docx_reader.h"
#include "docx_test_support.h"
#include "report_project_fixture.h"

#include <QDir>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include "report/contents_pages.h"
#include "report/report_commands.h"

using namespace Qt::StringLiterals;
using namespace drellow;
using namespace drellow::docxtest;
using namespace drellow::reporttest;

namespace {

TEST(ContentsPages, EntriesAreFoundInTheLaidOutContentsInOrder)
{
    const std::vector<ContentsEntry> entries{
        {u"_Toc1"_s, u"一、项目概况"_s},       {u"_Toc2"_s, u"4.1 汇水分区划分"_s},
        {u"_Toc3"_s, u"整个地块计算结果表"_s}, {u"_Toc4"_s, u"一个很长的标题"_s},
        {u"_Toc5"_s, u"整个地块计算结果表"_s}, {u"_Toc6"_s, u"六、结论"_s},
    };
    const QString text =
        u"                         目 录\n"
        "一、项目概况..................................................4\n"
        "      4.1 汇水分区划分 ................................... 5\n"
        "整个地块计算结果表..........................................7\n"
        "一个很长的\n"            // broken over two lines: left without a number
        "标题........................................................8\n"
        "整个地块计算结果表 .........................................11\n"
        "六、 结论…………………………………………………………12\n"
        "\f一、项目概况\n"         // the headings themselves, on their pages: no leader, no number
        "本项目位于湖南省长沙市。\n"
        "六、结论\n"_s;
    const QHash<QString, int> pages = pageNumbersFromContentsText(text, entries);
    EXPECT_EQ(pages.value(u"_Toc1"_s), 4);
    EXPECT_EQ(pages.value(u"_Toc2"_s), 5);
    EXPECT_EQ(pages.value(u"_Toc3"_s), 7);    // the same title twice: taken in order
    EXPECT_FALSE(pages.contains(u"_Toc4"_s));
    EXPECT_EQ(pages.value(u"_Toc5"_s), 11);
    EXPECT_EQ(pages.value(u"_Toc6"_s), 12);   // blanks in the title, other leaders
    EXPECT_TRUE(pageNumbersFromContentsText(u"没有目录的文本\n"_s, entries).isEmpty());
    EXPECT_TRUE(pageNumbersFromContentsText(text, {}).isEmpty());
}

// Book 3 of three zones with its contents listed, without the layout pass.
DocxDocument bookWithContents(const QTemporaryDir &dir)
{
    ProjectModel project = reportProject(3);
    const QString out = dir.filePath(u"plain.docx"_s);
    const ReportOutcome outcome = writeBuiltinBook(3, project, out, nullptr, ContentsPages::Left);
    EXPECT_TRUE(outcome.ok()) << outcome.error.toStdString();
    EXPECT_TRUE(outcome.notice.isEmpty());
    QString error;
    auto document = DocxDocument::open(out, &error);
    EXPECT_TRUE(document) << error.toStdString();
    return document ? std::move(*document) : DocxDocument::createEmpty();
}

// The entries as python-docx reads them: title, tab, page number.
QStringList contentsLines(const QJsonObject &dump)
{
    QStringList out;
    for (const QJsonValue &block : dump[u"blocks"_s].toArray()) {
        const QJsonObject o = block.toObject();
        if (o[u"style"_s].toString().startsWith(u"toc "_s))
            out.append(o[u"text"_s].toString());
    }
    return out;
}

TEST(ContentsPages, NumbersGoIntoThePageReferencesOfTheirEntries)
{
    DRELLOW_SKIP_WITHOUT_DOCX_READER();
    QTemporaryDir dir;
    DocxDocument document = bookWithContents(dir);
    const std::vector<ContentsEntry> entries = contentsEntries(document);
    ASSERT_GE(entries.size(), 10u);
    EXPECT_EQ(entries.front().text, u"一、项目概况"_s);
    QHash<QString, int> pages;
    for (size_t i = 0; i < entries.size(); ++i)
        if (i != 1)   // one entry without a number stays as it was
            pages.insert(entries[i].bookmark, int(10 + i));
    EXPECT_EQ(writeContentsPageNumbers(document, pages), int(entries.size()) - 1);
    const QJsonObject dump = saveAndRead(document, dir);
    const QStringList lines = contentsLines(dump);
    ASSERT_EQ(lines.size(), qsizetype(entries.size()));
    for (size_t i = 0; i < entries.size(); ++i)
        EXPECT_EQ(lines.at(qsizetype(i)), entries[i].text + u'\t' + (i == 1 ? QString() : QString::number(10 + i)));
    // Written twice, a number replaces the one before instead of joining it.
    EXPECT_EQ(writeContentsPageNumbers(document, {{entries.front().bookmark, 3}}), 1);
    EXPECT_EQ(contentsLines(saveAndRead(document, dir, u"again.docx"_s)).value(0), entries.front().text + u"\t3"_s);
    // The field marks are intact: every entry's page reference begins, separates and ends, and
    // the contents field around them begins in the first entry and ends in the last.
    int begins = 0, separates = 0, ends = 0;
    for (const QJsonValue &block : dump[u"blocks"_s].toArray()) {
        const QJsonObject o = block.toObject();
        if (!o[u"style"_s].toString().startsWith(u"toc "_s))
            continue;
        const QStringList marks = o[u"fld"_s].toVariant().toStringList();
        EXPECT_GE(marks.count(u"begin"_s), 1);
        begins += int(marks.count(u"begin"_s));
        separates += int(marks.count(u"separate"_s));
        ends += int(marks.count(u"end"_s));
    }
    EXPECT_EQ(begins, int(entries.size()) + 1);
    EXPECT_EQ(separates, begins);
    EXPECT_EQ(ends, begins);
}

TEST(ContentsPages, WithoutLibreOfficeTheEntriesStayWithoutNumbersAndTheOutcomeSaysSo)
{
    DRELLOW_SKIP_WITHOUT_DOCX_READER();
    QTemporaryDir empty;
    const QByteArray path = qgetenv("PATH");
    const auto restore = qScopeGuard([&] { qputenv("PATH", path); });
    qputenv("PATH", QFile::encodeName(empty.path()));
    ASSERT_TRUE(officeProgram().isEmpty());
    QTemporaryDir dir;
    ProjectModel project = reportProject(1);
    const ReportOutcome outcome = writeBuiltinBook(2, project, dir.filePath(u"b.docx"_s));
    ASSERT_TRUE(outcome.ok()) << outcome.error.toStdString();
    EXPECT_EQ(outcome.notice, contentsWithoutPagesMessage());
    const QStringList lines = contentsLines(readBack(dir.filePath(u"b.docx"_s)));
    ASSERT_FALSE(lines.isEmpty());
    for (const QString &line : lines)
        EXPECT_TRUE(line.endsWith(u'\t')) << line.toStdString();
    // A document without contents has nothing to say about page numbers.
    DocxDocument plain = documentWithBody(para(u"无目录"_s));
    QString notice;
    EXPECT_EQ(fillContentsPageNumbers(plain, nullptr, &notice), 0);
    EXPECT_TRUE(notice.isEmpty());
}

QString pdfPageText(const QString &pdf, int page)
{
    QProcess process;
    process.start(u"pdftotext"_s, {u"-f"_s, QString::number(page), u"-l"_s, QString::number(page), u"-enc"_s,
                                   u"UTF-8"_s, pdf, u"-"_s});
    process.waitForFinished(60000);
    return QString::fromUtf8(process.readAllStandardOutput()).remove(u' ');
}

TEST(WithLibreOffice, EveryBooksContentsCarryThePagesTheirHeadingsStandOn)
{
    if (officeProgram().isEmpty())
        GTEST_SKIP() << "LibreOffice is not installed";
    for (int book = 1; book <= 3; ++book) {
        SCOPED_TRACE(book);
        QTemporaryDir dir;
        ProjectModel project = reportProject(book == 2 ? 1 : 3);
        const QString docx = dir.filePath(u"book.docx"_s);
        const ReportOutcome outcome = writeBuiltinBook(book, project, docx);
        ASSERT_TRUE(outcome.ok()) << outcome.error.toStdString();
        EXPECT_TRUE(outcome.notice.isEmpty()) << outcome.notice.toStdString();
        const QStringList lines = contentsLines(readBack(docx));
        ASSERT_GE(lines.size(), 5);
        // The program's PDF of the same document: each heading on the page its entry names.
        const QString pdf = dir.filePath(u"book.pdf"_s);
        QString error;
        ASSERT_TRUE(writePdfCopy(docx, pdf, &error)) << error.toStdString();
        int previous = 0;
        for (const QString &line : lines) {
            bool numbered = false;
            const int page = line.section(u'\t', 1).toInt(&numbered);
            ASSERT_TRUE(numbered) << line.toStdString();
            EXPECT_GE(page, previous);
            previous = page;
            EXPECT_TRUE(pdfPageText(pdf, page).contains(line.section(u'\t', 0, 0).remove(u' ')))
                << line.toStdString();
        }
    }
}

} // namespace
