#include "report_command.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextStream>

#include "cli_commands.h"
#include "core/temporary_files.h"
#include "core/output_file.h"
#include "report/report_commands.h"

using namespace Qt::StringLiterals;

namespace drellow::cli {

namespace {

QString shown(const QString &path) { return QDir::toNativeSeparators(path); }

// What the command line asks for.
struct ReportRequest {
    QString projectPath;
    enum class Kind { Book, Tables, Variables } kind = Kind::Book;
    QString book;   // --book: "1", "2", "3" or a template file
    QString output;
    bool pdf = false;
    bool pageNumbers = true;   // a book's contents laid out by LibreOffice for their page numbers
    std::optional<QString> programFolder;
};

// Reads the command line into request; the exit code when the command line is already
// answered (a usage error, or --help), nothing when the report should be written.
std::optional<int> parseReportRequest(const QStringList &arguments, ReportRequest &request, QTextStream &out,
                                      QTextStream &err)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(u"生成计算书、计算表格或变量列表（.docx）"_s);
    const QCommandLineOption helpOption = parser.addHelpOption();
    const QCommandLineOption bookOption(u"book"_s, u"计算书：内置模版 1、2、3，或模版文件的路径。"_s, u"1|2|3|PATH"_s);
    const QCommandLineOption tablesOption(u"tables"_s, u"计算表格。"_s);
    const QCommandLineOption variablesOption(u"variables"_s, u"变量列表。"_s);
    const QCommandLineOption outputOption({u"o"_s, u"output"_s},
                                          u"输出文件：.docx，或 .pdf（需安装 LibreOffice）。"_s, u"OUT.docx|OUT.pdf"_s);
    const QCommandLineOption noPagesOption(u"no-page-numbers"_s,
                                           u"计算书目录不排版页码（不调用 LibreOffice）。"_s);
    const QCommandLineOption folderOption = programFolderOption();
    parser.addOptions({bookOption, tablesOption, variablesOption, outputOption, noPagesOption, folderOption});
    parser.addPositionalArgument(u"report"_s, u"report PROJECT"_s);

    const auto usage = [&](const QString &why) { return std::optional<int>(usageError(parser, why, err)); };
    if (const std::optional<int> answered = parseCommandOptions(parser, helpOption, arguments, out, err))
        return answered;
    const QStringList positional = parser.positionalArguments();
    if (positional.size() != 2 || positional.constFirst() != u"report"_s)
        return usage(u"用法：report PROJECT (--book 1|2|3|PATH | --tables | --variables) -o OUT.docx|OUT.pdf"_s);
    const int kinds = int(parser.isSet(bookOption)) + int(parser.isSet(tablesOption))
                    + int(parser.isSet(variablesOption));
    if (kinds != 1)
        return usage(u"请指定 --book、--tables、--variables 中的一个。"_s);
    request.output = parser.value(outputOption);
    if (request.output.isEmpty())
        return usage(u"缺少输出文件：-o OUT.docx"_s);
    request.projectPath = positional.at(1);
    request.kind = parser.isSet(tablesOption)      ? ReportRequest::Kind::Tables
                   : parser.isSet(variablesOption) ? ReportRequest::Kind::Variables
                                                   : ReportRequest::Kind::Book;
    request.book = parser.value(bookOption);
    request.pdf = QFileInfo(request.output).suffix().compare(u"pdf"_s, Qt::CaseInsensitive) == 0;
    request.pageNumbers = !parser.isSet(noPagesOption);
    request.programFolder = programFolderValue(parser, folderOption);
    return std::nullopt;
}

// The calculation book from a built-in template (a private copy, removed afterwards) or a file.
ReportOutcome writeBook(ProjectModel &project, const QString &book, const QString &draft, const QString &pdfDraft,
                        ContentsPages pages)
{
    if (book != u"1"_s && book != u"2"_s && book != u"3"_s)
        return writeCalcBook(project, book, draft, nullptr, pdfDraft, pages);
    ReportOutcome outcome;
    const auto copy = extractBuiltinTemplate(book.toInt(), &outcome.error);
    if (!copy)
        return outcome;
    outcome = writeCalcBook(project, *copy, draft, nullptr, pdfDraft, pages);
    outcome.error = hidingFile(outcome.error, *copy, builtinTemplateCaption(book.toInt()));
    QFile::remove(*copy);
    return outcome;
}

// The requested document written into draft, made ready for conversion when a PDF is asked for.
ReportOutcome writeRequestedReport(const ReportRequest &request, ProjectModel &project, const QString &draft)
{
    const QString docx = request.pdf ? QString() : draft;
    const QString pdfDraft = request.pdf ? draft : QString();
    switch (request.kind) {
    case ReportRequest::Kind::Tables:
        return writeTablesReport(project, docx, nullptr, pdfDraft);
    case ReportRequest::Kind::Variables:
        return writeVariableList(docx, pdfDraft);
    case ReportRequest::Kind::Book:
        break;
    }
    // A PDF is laid out by LibreOffice anyway: its contents get their page numbers there.
    return writeBook(project, request.book, docx, pdfDraft,
                     request.pageNumbers ? ContentsPages::FromLayout : ContentsPages::Left);
}

// The project and a template file are never replaced by the report.
QList<KeptFile> keptFiles(const ReportRequest &request)
{
    QList<KeptFile> kept{{request.projectPath, u"工程文件"_s}};
    if (request.kind == ReportRequest::Kind::Book && !QStringList{u"1"_s, u"2"_s, u"3"_s}.contains(request.book))
        kept.append({request.book, u"模版"_s});
    return kept;
}

// The document made in a private folder; only a complete one reaches OUT (converted for a PDF).
int writeReportFile(const ReportRequest &request, ProjectModel &project, QTextStream &out, QTextStream &err)
{
    QTemporaryDir work(temporaryNameTemplate());
    if (!work.isValid()) {
        err << u"无法创建临时文件夹：%1"_s.arg(work.errorString()) << Qt::endl;
        return ExitFailure;
    }
    const QList<KeptFile> kept = keptFiles(request);
    const QString draft = work.filePath(u"report.docx"_s);
    if (request.kind == ReportRequest::Kind::Book && request.book == u"2"_s)
        if (const QString warning = singleZoneTemplateWarning(project, 2); !warning.isEmpty())
            err << u"警告："_s << warning << Qt::endl;
    const ReportOutcome outcome = writeRequestedReport(request, project, draft);
    if (!outcome.ok()) {
        err << u"无法生成报告“%1”：%2"_s.arg(shown(request.output), outcome.error) << Qt::endl;
        return ExitFailure;
    }
    if (!outcome.notice.isEmpty())
        err << outcome.notice << Qt::endl;
    QString error;
    if (request.pdf ? !writePdfCopy(draft, request.output, &error, kept) : !copyToOutputFile(draft, request.output, &error, kept)) {
        err << error << Qt::endl;
        return ExitFailure;
    }
    out << QDir::toNativeSeparators(QFileInfo(request.output).absoluteFilePath()) << Qt::endl;
    return ExitDone;
}

} // namespace

int runReportCommand(const QStringList &arguments)
{
    QTextStream out(stdout);
    QTextStream err(stderr);
    ReportRequest request;
    if (const std::optional<int> answered = parseReportRequest(arguments, request, out, err))
        return *answered;
    // An output that may not be written is refused before any work.
    if (const QString problem = outputTargetProblem(request.output, keptFiles(request)); !problem.isEmpty()) {
        err << problem << Qt::endl;
        return ExitFailure;
    }
    // A PDF is the document converted by LibreOffice: without it there is no point in starting.
    if (request.pdf && officeProgram().isEmpty()) {
        err << officeMissingMessage() << Qt::endl;
        return ExitFailure;
    }
    const std::optional<QString> programFolder = resolveProgramFolder(request.programFolder, err);
    if (!programFolder)
        return ExitFailure;
    // A stopped run cleared the results: a report of them would say nothing true.
    CommandLineProject project = openCommandLineProject(*programFolder, request.projectPath, err);
    if (project.code != ExitDone)
        return project.code;
    return writeReportFile(request, project.session->model(), out, err);
}

} // namespace drellow::cli
