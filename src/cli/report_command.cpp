#include "report_command.h"

#include <cstdio>

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryDir>
#include "core/temporary_files.h"
#include <QTextStream>

#include "cli_commands.h"
#include "data/lid_catalog.h"
#include "data/program_folder.h"
#include "data/project_session.h"
#include "data/rainfall_database.h"
#include "report/report_commands.h"

using namespace Qt::StringLiterals;

namespace drellow::cli {

namespace {

QString shown(const QString &path) { return QDir::toNativeSeparators(path); }

// What the program checks at start-up before it can open a project.
int checkProgramFolder(const QString &programFolder, QTextStream &err)
{
    const QString lidPath = lidCatalogPath(programFolder);
    if (!QFileInfo(lidPath).isFile()) {
        err << u"没有发现配置文件，请把程序压缩包完整解压到一个文件夹。（%1）"_s.arg(shown(lidPath)) << Qt::endl;
        return ExitFailure;
    }
    if (!openCommandDatabase(err))
        return ExitFailure;
    return ExitDone;
}

// The project opened as "打开工程..." opens it, and calculated.
int openProject(ProjectSession &session, const QString &projectPath, QTextStream &err)
{
    const InitResult init = session.initProject();
    if (!init.ok()) {
        err << init.message << Qt::endl;
        return ExitFailure;
    }
    if (printProblems(init.problems, err))
        return ExitFailure;
    const OpenResult opened = session.openProject(projectPath);
    if (!opened.ok()) {
        err << u"工程文件“%1”：%2"_s.arg(shown(projectPath), opened.message) << Qt::endl;
        return ExitNotAProject;
    }
    if (printProblems(opened.problems, err))
        return ExitFailure;
    if (!opened.regionFound) {
        err << u"工程文件“%1”：没有找到地区“%2-%3”。"_s.arg(shown(projectPath), opened.storedProvince,
                                                          opened.storedCity)
            << Qt::endl;
        return ExitNotFound;
    }
    if (opened.upgraded)
        err << u"工程文件“%1”：发现旧版本数据，已自动升级导入。"_s.arg(shown(projectPath)) << Qt::endl;
    if (opened.outcome.stopped) {
        // The run cleared the results: a report of them would say nothing true.
        const InvalidCell &cell = *opened.outcome.stopped;
        err << u"工程文件“%1”：计算终止于第%2个汇水分区的%3表第%4行第%5列：%6"_s.arg(shown(projectPath))
                   .arg(cell.zone)
                   .arg(cell.table == GridTable::Runoff ? u"汇水面"_s : u"LID设施"_s)
                   .arg(cell.row)
                   .arg(cell.column + 1)
                   .arg(cell.message)
            << Qt::endl;
        return ExitStopped;
    }
    return ExitDone;
}

// Copies the finished report over OUT through QSaveFile, so a failure keeps the old file.
bool publish(const QString &from, const QString &to, QString *error)
{
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly)) {
        *error = source.errorString();
        return false;
    }
    const QByteArray bytes = source.readAll();
    if (source.error() != QFileDevice::NoError || bytes.size() != source.size()) {
        *error = source.errorString();
        return false;
    }
    QSaveFile target(to);
    if (!target.open(QIODevice::WriteOnly) || target.write(bytes) != bytes.size() || !target.commit()) {
        *error = target.errorString();
        return false;
    }
    return true;
}

} // namespace

namespace {

// The report asked for, written to draft: the tables, the calculation book from book (a
// built-in number or a template path), or else the variable list. Nothing when a built-in
// template could not be unpacked (the reason is on err).
std::optional<ReportOutcome> writeDraft(ProjectModel &project, const QString &book, bool tables,
                                        const QString &draft, QTextStream &err)
{
    if (tables)
        return writeTablesReport(project, draft, nullptr);
    if (book.isEmpty())
        return writeVariableList(draft);
    QString templatePath = book;
    QString builtinCopy;
    if (book == u"1"_s || book == u"2"_s || book == u"3"_s) {
        QString error;
        const auto copy = extractBuiltinTemplate(book.toInt(), &error);
        if (!copy) {
            err << error << Qt::endl;
            return std::nullopt;
        }
        templatePath = builtinCopy = *copy;
    }
    ReportOutcome outcome = writeCalcBook(project, templatePath, draft, nullptr);
    if (!builtinCopy.isEmpty())
        QFile::remove(builtinCopy);
    return outcome;
}

} // namespace

int runReportCommand(const QStringList &arguments)
{
    QTextStream out(stdout);
    QTextStream err(stderr);

    QCommandLineParser parser;
    parser.setApplicationDescription(u"生成计算书、计算表格或变量列表（.docx）"_s);
    const QCommandLineOption helpOption = parser.addHelpOption();
    const QCommandLineOption bookOption(u"book"_s, u"计算书：内置模版 1、2、3，或模版文件的路径。"_s, u"1|2|3|PATH"_s);
    const QCommandLineOption tablesOption(u"tables"_s, u"计算表格。"_s);
    const QCommandLineOption variablesOption(u"variables"_s, u"变量列表。"_s);
    const QCommandLineOption outputOption({u"o"_s, u"output"_s},
                                          u"输出文件：.docx，或 .pdf（需安装 LibreOffice）。"_s, u"OUT.docx|OUT.pdf"_s);
    const QCommandLineOption folderOption(u"program-folder"_s, u"程序文件夹，默认为本程序所在文件夹。"_s, u"DIR"_s);
    parser.addOptions({bookOption, tablesOption, variablesOption, outputOption, folderOption});
    parser.addPositionalArgument(u"report"_s, u"report PROJECT"_s);

    const auto usage = [&](const QString &why) { return usageError(parser, why, err); };
    if (const std::optional<int> answered = parseCommandOptions(parser, helpOption, arguments, out, err))
        return *answered;
    const QStringList positional = parser.positionalArguments();
    if (positional.size() != 2 || positional.constFirst() != u"report"_s)
        return usage(u"用法：report PROJECT (--book 1|2|3|PATH | --tables | --variables) -o OUT.docx|OUT.pdf"_s);
    const int kinds = int(parser.isSet(bookOption)) + int(parser.isSet(tablesOption))
                    + int(parser.isSet(variablesOption));
    if (kinds != 1)
        return usage(u"请指定 --book、--tables、--variables 中的一个。"_s);
    const QString outPath = parser.value(outputOption);
    if (outPath.isEmpty())
        return usage(u"缺少输出文件：-o OUT.docx"_s);
    // A PDF is the document converted by LibreOffice: without it there is no point in starting.
    const bool pdf = QFileInfo(outPath).suffix().compare(u"pdf"_s, Qt::CaseInsensitive) == 0;
    if (pdf && officeProgram().isEmpty()) {
        err << officeMissingMessage() << Qt::endl;
        return ExitFailure;
    }

    QString programFolder = parser.isSet(folderOption)
                                ? parser.value(folderOption)
                                : drellow::locateProgramFolder(QCoreApplication::applicationDirPath());
    if (!QFileInfo(programFolder).isDir()) {
        err << u"程序文件夹不存在：%1"_s.arg(shown(programFolder)) << Qt::endl;
        return ExitFailure;
    }
    programFolder = QDir(programFolder).absolutePath() + u'/';

    const QString projectPath = positional.at(1);
    if (const int code = checkProgramFolder(programFolder, err); code != ExitDone)
        return code;
    ProjectSession session(programFolder, &sharedRainfallDatabase());
    if (const int code = openProject(session, projectPath, err); code != ExitDone)
        return code;
    ProjectModel &project = session.model();

    // The report is made in a private folder and only a complete one reaches OUT.
    QTemporaryDir work(temporaryNameTemplate());
    if (!work.isValid()) {
        err << u"无法创建临时文件夹：%1"_s.arg(work.errorString()) << Qt::endl;
        return ExitFailure;
    }
    const QString draft = work.filePath(u"report.docx"_s);
    const QString book = parser.isSet(bookOption) ? parser.value(bookOption) : QString();
    const std::optional<ReportOutcome> written =
        writeDraft(project, book, parser.isSet(tablesOption), draft, err);
    if (!written)
        return ExitFailure;
    const ReportOutcome &outcome = *written;
    if (!outcome.ok()) {
        err << u"无法生成报告“%1”：%2"_s.arg(shown(outPath), outcome.error) << Qt::endl;
        return ExitFailure;
    }
    QString error;
    if (pdf ? !writePdfCopy(draft, outPath, &error) : !publish(draft, outPath, &error)) {
        err << u"无法写入报告“%1”：%2"_s.arg(shown(outPath), error) << Qt::endl;
        return ExitFailure;
    }
    out << QDir::toNativeSeparators(QFileInfo(outPath).absoluteFilePath()) << Qt::endl;
    return ExitDone;
}

} // namespace drellow::cli
