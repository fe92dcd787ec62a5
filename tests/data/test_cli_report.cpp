// drellow-cli report run as a real process; the documents are read back with python-docx.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#ifndef _WIN32
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#endif

#include "core/input_limits.h"
#include "core/pipelist.h"
#include "data/project_file.h"
#include "cli_test_support.h"
#include "docx_checks.h"
#ifndef _WIN32
#include "small_disk.h"
#endif
#include "stand_in_office.h"

using namespace Qt::StringLiterals;
using namespace drellow;
using namespace drellow::testing;

namespace {

// Two zones in 湖北-武汉, 3500 m² in all.
QStringList projectLines()
{
    return twoZoneProjectLines(u"85%"_s, u"默认"_s, u"绿地区"_s);
}

class CliReportTest : public CliFolderTest {
protected:
    void SetUp() override
    {
        CliFolderTest::SetUp();
        project = writeProject(projectLines());
    }

    // drellow-cli report ARGUMENTS; searchPath, when given, is the PATH the program sees.
    CliRun run(QStringList arguments, const QString &searchPath = QString())
    {
        arguments.prepend(u"report"_s);
        arguments << u"--program-folder"_s << folder;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        if (!searchPath.isNull()) {
#ifdef Q_OS_WIN
            // Windows finds a program's DLLs on PATH too; LibreOffice is never on it there.
            environment.insert(u"PATH"_s, searchPath + u';' + environment.value(u"PATH"_s));
#else
            environment.insert(u"PATH"_s, searchPath);
#endif
        }
        return runCli(arguments, environment, 120000);
    }

    QString project;
};

TEST_F(CliReportTest, TablesAndVariableList)
{
    DRELLOW_SKIP_WITHOUT_DOCX_READER();
    const QString tables = path(u"表格.docx"_s);
    CliRun r = run({project, u"--tables"_s, u"-o"_s, tables});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(u"表格.docx"_s));
    DocxText text = readDocxText(tables);
    // The summary's 5 tables and 4 in each of the sections 0, 1, 2; every marker filled.
    EXPECT_EQ(text.tables, 5 + 3 * 4);
    EXPECT_TRUE(text.lines.contains(u"**************** 绿地区 *****************"_s));
    EXPECT_FALSE(text.lines.join(u'\n').contains(u"【*"_s));

    const QString variables = path(u"变量.docx"_s);
    r = run({project, u"--variables"_s, u"--output"_s, variables});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    text = readDocxText(variables);
    EXPECT_TRUE(text.lines.contains(u"【*占地面积(m2)*】"_s));
    EXPECT_TRUE(text.lines.contains(u"【*n-占地面积(m2)*】"_s));
    EXPECT_EQ(text.lines.filter(u"【*n-"_s).size(), 37);
}

TEST_F(CliReportTest, BooksFromBuiltInTemplatesAndFromAFile)
{
    DRELLOW_SKIP_WITHOUT_DOCX_READER();
    for (const QString &book : {u"1"_s, u"2"_s, u"3"_s}) {
        const QString out = path(u"计算书"_s + book + u".docx"_s);
        const CliRun r = run({project, u"--book"_s, book, u"-o"_s, out});
        ASSERT_EQ(r.exitCode, 0) << "book " << book.toStdString() << ": " << r.err.toStdString();
        const DocxText text = readDocxText(out);
        EXPECT_TRUE(text.read);
        EXPECT_FALSE(text.lines.join(u'\n').contains(u"【*占地面积(m2)*】"_s)) << book.toStdString();
        // Template 2 is written for one zone: for these two the program warns, and writes it.
        EXPECT_EQ(r.err.contains(u"警告：“模板二[湖南长沙、单分区]”按单个汇水分区编写，本项目有2个汇水分区"_s), book == u"2"_s)
            << r.err.toStdString();
        // The project's own place, written in full, and no sample city's.
        const QString all = text.lines.join(u'\n');
        EXPECT_TRUE(all.contains(u"湖北省武汉市"_s)) << book.toStdString();
        EXPECT_FALSE(all.contains(u"长沙"_s) || all.contains(u"深圳"_s)) << book.toStdString();
        // The book is named after the project file when the file gives no 工程名称.
        EXPECT_TRUE(text.lines.contains(QFileInfo(project).completeBaseName())) << book.toStdString();
    }

    // The variable list as a template: its whole-site markers receive the site's values, the
    // lettered ones stay.
    const QString variables = path(u"变量.docx"_s);
    ASSERT_EQ(run({project, u"--variables"_s, u"-o"_s, variables}).exitCode, 0);
    const QString out = path(u"自制.docx"_s);
    const CliRun r = run({project, u"--book"_s, variables, u"-o"_s, out});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const DocxText text = readDocxText(out);
    EXPECT_FALSE(text.lines.contains(u"【*占地面积(m2)*】"_s));
    EXPECT_TRUE(text.lines.contains(u"3500"_s));
    EXPECT_TRUE(text.lines.contains(u"【*n-占地面积(m2)*】"_s));
}

TEST_F(CliReportTest, UsageAndFailuresLeaveTheOutputAlone)
{
    const QString out = path(u"报告.docx"_s);
    ASSERT_TRUE(writeBytes(out, "earlier report"));
    const QString badSignature = path(u"坏工程.txt"_s);
    ASSERT_TRUE(writeBytes(badSignature, encodeLines({u"SIGN=别的"_s, u"汇水分区个数=0"_s}, "GBK", false)));
    const QString plainText = path(u"模版.txt"_s);
    ASSERT_TRUE(writeBytes(plainText, "no template"));

    struct Case {
        QStringList arguments;
        int exitCode;
        QString named;   // the file the message names
    };
    const QList<Case> cases{
        {{project, u"-o"_s, out}, 2, QString()},
        {{project, u"--tables"_s, u"--variables"_s, u"-o"_s, out}, 2, QString()},
        {{project, u"--tables"_s}, 2, QString()},
        {{u"--tables"_s, u"-o"_s, out}, 2, QString()},
        {{path(u"没有.txt"_s), u"--tables"_s, u"-o"_s, out}, 5, u"没有.txt"_s},
        {{badSignature, u"--tables"_s, u"-o"_s, out}, 5, u"坏工程.txt"_s},
        {{project, u"--book"_s, path(u"无此模版.docx"_s), u"-o"_s, out}, 1, u"无此模版.docx"_s},
        {{project, u"--book"_s, plainText, u"-o"_s, out}, 1, u"模版.txt"_s},
        {{project, u"--tables"_s, u"-o"_s, path(u"无此文件夹/报告.docx"_s)}, 1, u"无此文件夹"_s},
    };
    for (const Case &c : cases) {
        const CliRun r = run(c.arguments);
        const std::string label = c.arguments.join(u' ').toStdString();
        EXPECT_EQ(r.exitCode, c.exitCode) << label << "\n" << r.err.toStdString();
        EXPECT_FALSE(r.err.trimmed().isEmpty()) << label;
        if (!c.named.isEmpty()) {
            EXPECT_TRUE(r.err.contains(c.named)) << label << "\n" << r.err.toStdString();
        }
        EXPECT_EQ(readBytes(out), QByteArray("earlier report")) << label;
    }
    EXPECT_FALSE(QFileInfo::exists(path(u"无此文件夹"_s)));
}

// A project of more zones than a report lists opens and calculates, but neither report is
// written: the message names the limit, the exit code is 1 and an earlier file stays.
TEST_F(CliReportTest, MoreZonesThanAReportListsAreRefusedButStillCalculate)
{
    const qsizetype zones = limits::MaxReportZones + 1;
    QStringList lines{u"SIGN="_s + projectSignature(), u"DATA_VERSION=1.00"_s, u"省=湖北"_s, u"市=武汉"_s,
                      u"径流系数配置文件=默认"_s, u"安全系数=100"_s, u"年径流总量控制率=85%"_s,
                      u"汇水分区个数="_s + QString::number(zones)};
    for (qsizetype k = 1; k <= zones; ++k)
        lines << u"%1-分区名称=区%1"_s.arg(k) << u"%1-径流系数="_s.arg(k) + joinLoose({runoffRow(u"硬屋面"_s, u"0.9"_s, u"100"_s)})
              << u"%1-LID设施="_s.arg(k) + joinLoose({lidRow(u"雨水罐"_s, u"10"_s, u"2"_s)});
    const QString large = writeProject(lines, u"大工程.txt"_s);
    const QString out = path(u"报告.docx"_s);
    ASSERT_TRUE(writeBytes(out, "earlier report"));
    for (const QStringList &kind : {QStringList{u"--tables"_s}, QStringList{u"--book"_s, u"1"_s}}) {
        const CliRun r = run(QStringList{large} + kind + QStringList{u"-o"_s, out});
        EXPECT_EQ(r.exitCode, 1) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(QString::number(limits::MaxReportZones)) && r.err.contains(u"无法生成报告"_s))
            << r.err.toStdString();
        EXPECT_EQ(readBytes(out), QByteArray("earlier report"));
    }
    const CliRun calc = runCli({u"calc"_s, large, u"--json"_s, u"--program-folder"_s, folder}, QProcessEnvironment::systemEnvironment(), 120000);
    EXPECT_EQ(calc.exitCode, 0) << calc.err.toStdString();
    EXPECT_EQ(calc.json()[u"records"_s].toArray().size(), zones + 1);
}

// The text of a PDF as pdftotext lays it out; empty (and a failure) when it cannot be read.
QStringList pdfLines(const QString &path)
{
    QProcess process;
    process.start(u"pdftotext"_s, {u"-layout"_s, path, u"-"_s});
    if (!process.waitForFinished(60000) || process.exitCode() != 0) {
        ADD_FAILURE() << "pdftotext cannot read " << path.toStdString() << " (poppler-utils, tools/deps.sh)";
        return {};
    }
    return QString::fromUtf8(process.readAllStandardOutput()).split(u'\n');
}

TEST_F(CliReportTest, PdfOfTheBookHasASectionPerZoneAndPagedContents)
{
    if (QStandardPaths::findExecutable(u"soffice"_s).isEmpty())
        GTEST_SKIP() << "LibreOffice is not installed";
    const QString out = path(u"计算书.pdf"_s);
    const CliRun r = run({project, u"--book"_s, u"1"_s, u"-o"_s, out});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(readBytes(out).startsWith("%PDF"));
    EXPECT_FALSE(QFileInfo::exists(path(u"计算书.docx"_s)));   // only what -o names

    // The block of the book once for the site and once per zone, each under its dashed line.
    const QStringList lines = pdfLines(out);
    QStringList sections;
    static const QRegularExpression dashed(u"^\\s*-{5,}\\s*(\\S.*?)\\s*-{5,}\\s*$"_s);
    for (const QString &line : lines)
        if (const auto m = dashed.match(line); m.hasMatch())
            sections.append(m.captured(1));
    EXPECT_EQ(sections.join(u'|').toStdString(), "整个地块|屋面区|绿地区");
    // The contents list each zone's results with the page LibreOffice laid it out on.
    for (const QString &zone : {u"屋面区"_s, u"绿地区"_s}) {
        const QRegularExpression entry(QRegularExpression::escape(zone) + u"计算结果表\\s*\\.{4,}\\s*\\d+\\s*$"_s);
        EXPECT_EQ(lines.filter(entry).size(), 1) << zone.toStdString();
    }
}

// Outputs that would replace something that is not a report: a device, a pipe, a folder, the
// project the report is made from, the template in use. Each is refused, named, and left alone.
TEST_F(CliReportTest, OutputsThatWouldReplaceSomethingElseAreRefused)
{
#ifndef Q_OS_UNIX
    GTEST_SKIP() << "makes devices, pipes and links, which this system does not have";
#else
    const QString pipe = path(u"管道.docx"_s);
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const QString folderOut = path(u"文件夹.docx"_s);
    ASSERT_TRUE(QDir().mkpath(folderOut));
    const QString device = path(u"设备.docx"_s);
    const bool madeDevice = ::geteuid() == 0 && ::mknod(QFile::encodeName(device).constData(), S_IFCHR | 0600, makedev(1, 3)) == 0;
    const QString templateFile = path(u"自制模版.docx"_s);
    ASSERT_EQ(run({project, u"--variables"_s, u"-o"_s, templateFile}).exitCode, 0);
    const QByteArray templateBytes = readBytes(templateFile);
    const QByteArray projectBytes = readBytes(project);
    const QString projectLink = path(u"工程的链接.docx"_s);
    ASSERT_TRUE(QFile::link(project, projectLink));

    // A PDF over the project: the project under a .pdf name.
    const QString projectAsPdf = path(u"工程.pdf"_s);
    ASSERT_TRUE(QFile::link(project, projectAsPdf));

    struct Case { const char *name; QStringList arguments; QString said; };
    QList<Case> cases{
        {"a named pipe", {project, u"--tables"_s, u"-o"_s, pipe}, u"命名管道"_s},
        {"a folder", {project, u"--tables"_s, u"-o"_s, folderOut}, u"文件夹"_s},
        {"the project", {project, u"--tables"_s, u"-o"_s, project}, u"工程文件"_s},
        {"the project through a link", {project, u"--variables"_s, u"-o"_s, projectLink}, u"工程文件"_s},
        {"the template in use", {project, u"--book"_s, templateFile, u"-o"_s, templateFile}, u"模版"_s},
        {"the project as a PDF", {project, u"--book"_s, u"1"_s, u"-o"_s, projectAsPdf}, u"工程文件"_s},
    };
    if (madeDevice)
        cases.append({"a character device", {project, u"--tables"_s, u"-o"_s, device}, u"设备"_s});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const CliRun r = run(c.arguments);
        EXPECT_EQ(r.exitCode, 1) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(c.said)) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(QDir::toNativeSeparators(c.arguments.at(c.arguments.indexOf(u"-o"_s) + 1))))
            << r.err.toStdString();
    }
    struct stat st {};
    EXPECT_EQ(::stat(QFile::encodeName(pipe).constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    EXPECT_TRUE(QFileInfo(folderOut).isDir());
    if (madeDevice) {
        EXPECT_EQ(::lstat(QFile::encodeName(device).constData(), &st), 0);
        EXPECT_TRUE(S_ISCHR(st.st_mode));
    }
    EXPECT_EQ(readBytes(project), projectBytes);
    EXPECT_EQ(readBytes(templateFile), templateBytes);
    EXPECT_TRUE(QFileInfo(projectLink).isSymLink());
#endif
}

TEST_F(CliReportTest, AFullDiskIsNamedAndTheOldReportKept)
{
#ifndef Q_OS_UNIX
    GTEST_SKIP() << "fills a small disk of its own (a mount namespace), which this system does not have";
#else
    SmallDisk disk("8k");
    if (!disk.mounted())
        GTEST_SKIP() << "mounting a small file system needs root";
    const QString out = QDir(disk.path()).filePath(u"报告.docx"_s);
    ASSERT_TRUE(writeBytes(out, "earlier report"));
    const CliRun r = run({project, u"--tables"_s, u"-o"_s, out});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains(u"磁盘空间不足"_s)) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QDir::toNativeSeparators(out))) << r.err.toStdString();
    EXPECT_EQ(readBytes(out), QByteArray("earlier report"));
    EXPECT_EQ(QDir(disk.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{u"报告.docx"_s});
#endif
}

// A converted template that is no Word document, and a PDF conversion that fails: the
// messages name the user's template and output, never the program's own temporary files.
TEST_F(CliReportTest, MessagesNameTheUsersFilesNotTheTemporaryCopies)
{
#ifndef Q_OS_UNIX
    GTEST_SKIP() << "checks the private folder by its POSIX owner and mode";
#else
    QTemporaryDir standIn;
    writeStandInOffice(standIn.path(), "case \"$input\" in *.doc) echo 'not a zip' > \"$out/$base.docx\" ;;\n"
                                       "  *) echo \"cannot load $input\" >&2; exit 1 ;; esac");
    const QString searchPath = searchPathWith(standIn.path());
    const QString userFolder = QDir(QDir::tempPath()).filePath(u"drellow-%1"_s.arg(::geteuid()));

    const QString oldTemplate = path(u"旧模版.doc"_s);
    ASSERT_TRUE(writeBytes(oldTemplate, "an old Word file"));
    struct Case { const char *name; QStringList arguments; QString named; };
    const Case cases[] = {
        {"a converted template", {project, u"--book"_s, oldTemplate, u"-o"_s, path(u"书.docx"_s)}, oldTemplate},
        {"a failed PDF", {project, u"--book"_s, u"2"_s, u"-o"_s, path(u"书.pdf"_s)}, path(u"书.pdf"_s)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const CliRun r = run(c.arguments, searchPath);
        EXPECT_EQ(r.exitCode, 1) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(QDir::toNativeSeparators(c.named))) << r.err.toStdString();
        EXPECT_FALSE(r.err.contains(userFolder)) << r.err.toStdString();
        EXPECT_FALSE(r.err.contains(u"report.docx"_s)) << r.err.toStdString();
    }
#endif
}

// The user's folder in a shared temporary folder has a name anyone can take first: a link or
// another user's folder there is not used, and nothing is written where it leads.
TEST_F(CliReportTest, ATakenTemporaryFolderNameIsNotUsed)
{
    DRELLOW_SKIP_WITHOUT_DOCX_READER();
#ifndef Q_OS_UNIX
    GTEST_SKIP() << "takes the folder name under another owner (chown), which this system does not have";
#else
    QTemporaryDir victim;
    ASSERT_TRUE(writeBytes(QDir(victim.path()).filePath(u"自己的.txt"_s), "mine"));
    struct Case { const char *name; bool link; };
    for (const Case &c : {Case{"a link to someone's folder", true}, Case{"another user's folder", false}}) {
        SCOPED_TRACE(c.name);
        if (!c.link && ::geteuid() != 0)
            continue;   // giving a folder to another user needs root
        QTemporaryDir shared;
        QTemporaryDir cache;
        const QString userFolder = QDir(shared.path()).filePath(u"drellow-%1"_s.arg(::geteuid()));
        const QString taken = c.link ? victim.path() : userFolder;
        if (c.link) {
            ASSERT_TRUE(QFile::link(victim.path(), userFolder));
        } else {
            ASSERT_TRUE(QDir().mkpath(userFolder));
            ASSERT_EQ(::chmod(QFile::encodeName(userFolder).constData(), 0777), 0);
            ASSERT_EQ(::chown(QFile::encodeName(userFolder).constData(), 65534, 65534), 0);
        }
        const QStringList before = QDir(taken).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);

        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"TMPDIR"_s, shared.path());
        environment.insert(u"XDG_CACHE_HOME"_s, cache.path());
        const QString out = path(u"表格.docx"_s);
        const CliRun r = runCli({u"report"_s, project, u"--tables"_s, u"-o"_s, out, u"--program-folder"_s, folder},
                                environment, 120000);
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_TRUE(readDocxText(out).read);
        EXPECT_EQ(QFileInfo(userFolder).isSymLink(), c.link);
        EXPECT_EQ(QDir(taken).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before);
        // The private place instead: the user's cache folder, for the user alone.
        const QString fallback = QDir(cache.path()).filePath(u"korvanta/Drellow/tmp"_s);
        struct stat st {};
        ASSERT_EQ(::lstat(QFile::encodeName(fallback).constData(), &st), 0);
        EXPECT_TRUE(S_ISDIR(st.st_mode));
        EXPECT_EQ(st.st_mode & 0777, 0700u);
    }
#endif
}

TEST_F(CliReportTest, PdfWithoutLibreOfficeSaysSoAndWritesNothing)
{
    const QString out = path(u"计算书.pdf"_s);
    ASSERT_TRUE(writeBytes(out, "earlier report"));
    QTemporaryDir emptySearchPath;
    const CliRun r = run({project, u"--book"_s, u"2"_s, u"-o"_s, out}, emptySearchPath.path());
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains(u"无法输出PDF：没有找到 LibreOffice"_s)) << r.err.toStdString();
    EXPECT_EQ(readBytes(out), QByteArray("earlier report"));
}

} // namespace

// A report killed with SIGKILL leaves its temporary copies (the database copy, the work folder);
// the next start of the program, whatever the command, removes them.
TEST_F(CliReportTest, CopiesOfAKilledRunGoAtTheNextStart)
{
    const QString temp = path(u"tmp"_s);
    ASSERT_TRUE(QDir().mkpath(temp));
    QStringList lines = projectLines();
    // Many zones, so that the run is still busy when it is killed.
    const qsizetype zonesAt = lines.indexOf(u"汇水分区个数=2"_s);
    ASSERT_GE(zonesAt, 0);
    const QStringList zone = {lines.at(zonesAt + 1), lines.at(zonesAt + 2), lines.at(zonesAt + 3)};
    lines = lines.mid(0, zonesAt);
    lines << u"汇水分区个数=2000"_s;
    for (int z = 1; z <= 2000; ++z)
        for (const QString &line : zone)
            lines << QString::number(z) + line.mid(line.indexOf(u'-'));
    const QString large = path(u"大工程.txt"_s);
    ASSERT_TRUE(writeBytes(large, encodeLines(lines, "GBK", false)));

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"TMPDIR"_s, temp);
    environment.insert(u"TMP"_s, temp);    // what Windows reads
    environment.insert(u"TEMP"_s, temp);
    QProcess report;
    report.setProcessEnvironment(environment);
    report.start(programBuildFolder() + u"drellow-cli"_s,
                 {u"report"_s, large, u"--tables"_s, u"-o"_s, path(u"大.docx"_s), u"--program-folder"_s, folder});
    ASSERT_TRUE(report.waitForStarted());
    // The run's own folder inside the user's folder of the temporary folder.
#ifdef Q_OS_WIN
    const QString userFolder = QDir(temp).filePath(u"drellow"_s);   // the temporary folder is the user's own
#else
    const QString userFolder = QDir(temp).filePath(u"drellow-%1"_s.arg(::geteuid()));
#endif
    const QString prefix = u"%1-"_s.arg(report.processId());
    auto leftovers = [&] {
        return QDir(userFolder).entryList({prefix + u'*'}, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
    };
    // Wait (no time is asserted) until the run has made its copies, then kill it.
    for (int i = 0; i < 400 && leftovers().isEmpty() && report.state() == QProcess::Running; ++i)
        report.waitForFinished(25);
    ASSERT_EQ(report.state(), QProcess::Running) << "the run ended before it could be killed";
    report.kill();
    ASSERT_TRUE(report.waitForFinished(10000));
    ASSERT_FALSE(leftovers().isEmpty()) << "a killed run leaves its copies behind";

    QProcess next;
    next.setProcessEnvironment(environment);
    next.start(programBuildFolder() + u"drellow-cli"_s, {u"--help"_s});
    ASSERT_TRUE(next.waitForFinished(30000));
    EXPECT_EQ(leftovers(), QStringList());
}
