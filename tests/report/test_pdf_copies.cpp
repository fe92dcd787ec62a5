// The PDF of a report: made from the document the report command wrote for it, however large,
// never reopened under the limits meant for templates; and a failure's message names the
// report, never the program's own temporary files. The office program is a stand-in script
// that behaves as LibreOffice does on the command line.
#include "docx_test_support.h"
#include "report_project_fixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>

#include "core/input_limits.h"
#include "core/temporary_files.h"
#include "report/docx_toc.h"
#include "report/report_commands.h"
#include "stand_in_office.h"

using namespace Qt::StringLiterals;
using namespace drellow;
using namespace drellow::docxtest;
using namespace drellow::reporttest;

namespace {

// The stand-in "soffice" (see stand_in_office.h) first on the search path for the lifetime of
// the object.
class StandInOffice {
public:
    explicit StandInOffice(const QByteArray &script) : savedPath_(qgetenv("PATH"))
    {
        drellow::testing::writeStandInOffice(dir_.path(), script);
        qputenv("PATH", drellow::testing::searchPathWith(dir_.path()).toLocal8Bit());
    }
    ~StandInOffice() { qputenv("PATH", savedPath_); }
    StandInOffice(const StandInOffice &) = delete;
    StandInOffice &operator=(const StandInOffice &) = delete;

private:
    QTemporaryDir dir_;
    QByteArray savedPath_;
};

// Converts by writing a small PDF that carries the input's size, so a test can see what was converted.
const QByteArray ConvertingOffice = "printf '%%PDF-1.4 %s\\n' \"$(wc -c < \"$input\")\" > \"$out/$base.pdf\"";

[[maybe_unused]] QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

TEST(PdfCopies, ADraftPastTheTemplateLimitsIsConvertedAsItIs)
{
#ifndef Q_OS_UNIX
    GTEST_SKIP() << "the stand-in office program is a shell script, which this system cannot run";
#else
    const StandInOffice office(ConvertingOffice);
    QTemporaryDir work(temporaryNameTemplate());
    QTemporaryDir out;
    // A report's document with a part larger than any template may hold.
    DocxPackage package = packageWithBody(para(u"报告"_s));
    package.parts[u"word/media/large.bin"_s] = QByteArray(int(limits::MaxDocxPartBytes) + 1024, 'z');
    const QString draft = work.filePath(u"report.docx"_s);
    QString error;
    ASSERT_TRUE(package.write(draft, &error)) << error.toStdString();
    ASSERT_FALSE(DocxDocument::open(draft, &error).has_value()) << "the draft should be past the template limits";

    const QString pdf = out.filePath(u"报告.pdf"_s);
    ASSERT_TRUE(writePdfCopy(draft, pdf, &error)) << error.toStdString();
    EXPECT_EQ(readAll(pdf), "%PDF-1.4 " + QByteArray::number(QFileInfo(draft).size()) + '\n');
#endif
}

TEST(PdfCopies, TheDraftOfABookHasItsContentsAsPlainEntries)
{
    // Template one carries a contents field; its PDF draft has the entries without the field.
    QString error;
    const auto builtin = extractBuiltinTemplate(1, &error);
    ASSERT_TRUE(builtin) << error.toStdString();
    QTemporaryDir dir;
    ProjectModel project = reportProject(2);
    const QString docx = dir.filePath(u"book.docx"_s);
    const QString draft = dir.filePath(u"draft.docx"_s);
    const ReportOutcome outcome = writeCalcBook(project, *builtin, docx, nullptr, draft);
    QFile::remove(*builtin);
    ASSERT_TRUE(outcome.ok()) << outcome.error.toStdString();
    auto written = DocxDocument::open(docx, &error);
    auto prepared = DocxDocument::open(draft, &error);
    ASSERT_TRUE(written && prepared) << error.toStdString();
    EXPECT_EQ(unwrapTablesOfContents(*written), 1);
    EXPECT_EQ(unwrapTablesOfContents(*prepared), 0);
    EXPECT_EQ(written->text(), prepared->text());
}

TEST(PdfCopies, AFailedConversionNamesTheReportNotTheDraft)
{
#ifndef Q_OS_UNIX
    GTEST_SKIP() << "the stand-in office program is a shell script, which this system cannot run";
#else
    const StandInOffice office("echo \"Error: source file could not be loaded: $input\" >&2; exit 1");
    QTemporaryDir work(temporaryNameTemplate());
    const QString draft = work.filePath(u"report.docx"_s);
    QString error;
    ASSERT_TRUE(DocxDocument::createEmpty().save(draft, &error)) << error.toStdString();
    QTemporaryDir out;
    const QString pdf = out.filePath(u"计算书.pdf"_s);
    EXPECT_FALSE(writePdfCopy(draft, pdf, &error));
    EXPECT_TRUE(error.contains(QDir::toNativeSeparators(pdf))) << error.toStdString();
    EXPECT_TRUE(error.contains(u"source file could not be loaded"_s)) << error.toStdString();
    EXPECT_FALSE(error.contains(work.path())) << error.toStdString();
    EXPECT_FALSE(error.contains(privateTemporaryFolder())) << error.toStdString();
    EXPECT_FALSE(QFileInfo::exists(pdf));
#endif
}

// The report is saved, then its draft for the PDF fails (here its folder does not exist): the
// outcome says the report's file was written, so the caller that removes unfinished output
// finds it, and the error names the draft's cause.
TEST(PdfCopies, ADraftThatCannotBeSavedStillCountsTheWrittenReport)
{
    QTemporaryDir out;
    const QString missingFolder = out.filePath(u"不存在"_s);
    const QString draft = QDir(missingFolder).filePath(u"report.docx"_s);
    ProjectModel project = reportProject(2);
    struct Case { const char *name; std::function<ReportOutcome(const QString &)> write; };
    const Case cases[] = {
        {"tables", [&](const QString &path) { return writeTablesReport(project, path, nullptr, draft); }},
        {"variable list", [&](const QString &path) { return writeVariableList(path, draft); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString report = out.filePath(QString::fromLatin1(c.name) + u".docx"_s);
        const ReportOutcome outcome = c.write(report);
        EXPECT_FALSE(outcome.ok());
        EXPECT_TRUE(outcome.error.contains(u"文件夹不存在"_s)) << outcome.error.toStdString();
        ASSERT_TRUE(QFileInfo::exists(report));
        EXPECT_TRUE(outcome.written) << "the report lies at its path, but the outcome says it was not written";
        EXPECT_FALSE(QFileInfo::exists(missingFolder));
    }
}
