/*
 * Runs the calculator's commands from the command line: calc, regions and rates here, the commands
 * with options of their own through a table of functions. runCommand finds the command word and
 * picks the function; runCalculatorCommand parses the options, resolves the program folder and
 * calls the run function. Each of those opens the rainfall database before it uses the shared
 * instance, and then reads a project or a region through it. Results go to out and messages to
 * err, so output can be piped, and failures travel back as exit codes.
 */
#include "cli_commands.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include "core/calculation.h"
#include "core/pipelist.h"
#include "core/result_captions.h"
#include "daily_rates_command.h"
#include "simulate_command.h"
#include "data/lid_catalog.h"
#include "data/program_folder.h"
#include "data/rainfall_database.h"
#include "json_writer.h"
#include "report_command.h"

using namespace Qt::StringLiterals;

namespace drellow::cli {

// Returns the exit code so that a caller can report and leave in one statement.
int usageError(const QCommandLineParser &parser, const QString &why, QTextStream &err)
{
    err << why << Qt::endl << parser.helpText();
    err.flush();
    return ExitUsage;
}

// The caller must test whether a value is present, not the value itself: after --help it is
// ExitDone, which is 0.
std::optional<int> parseCommandOptions(QCommandLineParser &parser, const QCommandLineOption &helpOption,
                                       const QStringList &arguments, QTextStream &out, QTextStream &err)
{
    // parse() hands errors back, where QCommandLineParser::process() would end the program itself.
    if (!parser.parse(arguments))
        return usageError(parser, parser.errorText(), err);
    if (parser.isSet(helpOption)) {
        out << parser.helpText();
        return ExitDone;
    }
    return std::nullopt;
}

QCommandLineOption programFolderOption()
{
    return QCommandLineOption(u"program-folder"_s, u"程序文件夹（目录、配置文件所在处），默认为本程序所在文件夹。"_s,
                              u"DIR"_s);
}

std::optional<QString> programFolderValue(const QCommandLineParser &parser, const QCommandLineOption &option)
{
    return parser.isSet(option) ? std::optional<QString>(parser.value(option)) : std::nullopt;
}

QString commandWord(const QStringList &arguments)
{
    // Starts at 1 to pass over the program name. For "drellow-cli --program-folder data report"
    // the word is "report", not "data".
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        // Only the two-word form has a separate value to skip; "--program-folder=DIR" is one
        // argument and is passed over by the dash test below.
        if (argument == u"--program-folder"_s) {
            ++i;   // its value
            continue;
        }
        if (!argument.startsWith(u'-'))
            return argument;
    }
    return {};
}

std::optional<QString> resolveProgramFolder(const std::optional<QString> &requested, QTextStream &err)
{
    // Beside the executable, or the data folder of an installation.
    const QString folder = requested ? *requested : locateProgramFolder(QCoreApplication::applicationDirPath());
    if (!QFileInfo(folder).isDir()) {
        err << u"程序文件夹不存在：%1"_s.arg(QDir::toNativeSeparators(folder)) << Qt::endl;
        return std::nullopt;
    }
    // A relative folder is resolved against the current directory: "data" in /home/x becomes
    // "/home/x/data/".
    return QDir(folder).absolutePath() + u'/';
}

// Has to succeed before sharedRainfallDatabase() is handed to a ProjectSession or a
// RegionSelection.
bool openDatabase(QTextStream &err)
{
    const QString chosen = qEnvironmentVariable("DRELLOW_RAINFALL_DATABASE");
    // Only a starting value; each of the three branches below replaces it.
    RainfallOpenResult opened = RainfallCounts{};
    // An unset variable and an empty one both lead to the program's own database.
    if (chosen.isEmpty())
        opened = openRainfallDatabase();
    else if (!QFileInfo(chosen).isFile())
        opened = RainfallOpenResult::failure(ErrorCode::FileMissing,
                                             u"没有这个文件：%1"_s.arg(QDir::toNativeSeparators(chosen)));
    else
        opened = sharedRainfallDatabase().openFile(chosen, rainfallDatabaseKey());
    if (opened.ok())
        return true;
    err << u"无法打开雨量数据库：%1"_s.arg(opened.detail()) << Qt::endl;
    return false;
}

// True means failure, so callers leave on it. They pass the error of a single call as a
// one-element list; a call that succeeded carries ErrorCode::None and prints nothing.
bool printProblems(const QList<Error> &problems, QTextStream &err)
{
    bool any = false;
    for (const Error &problem : problems) {
        if (problem.code == ErrorCode::None)
            continue;
        err << problem.detail << Qt::endl;
        any = true;
    }
    return any;
}

namespace {

QString tableName(GridTable table) { return table == GridTable::Runoff ? u"runoff"_s : u"lid"_s; }

// Column 2 of the cell is shown as 第3列, while the JSON output keeps the 2. Each arg() fills the
// lowest marker left, so the calls must stay in the order of the text.
QString stoppedText(const InvalidCell &cell, const ZoneList &zones)
{
    const QString table = cell.table == GridTable::Runoff ? u"汇水面"_s : u"LID设施"_s;
    return u"计算终止：(%1)%2 的%3表第%4行第%5列：%6"_s.arg(cell.zone)
        .arg(zones.record(cell.zone).name, table)
        .arg(cell.row)
        .arg(cell.column + 1)
        .arg(cell.message);
}

QString rowsJson(const QList<QStringList> &rows, int cellCount)
{
    JsonArray array;
    for (const QStringList &row : rows)
        array.add(jsonStringArray(rowCells(row, cellCount)));
    return array.text();
}

// An array of [name, value] pairs rather than an object, which keeps the order of the results.
QString resultsJson(const ResultList &results)
{
    JsonArray array;
    for (const ResultList::Entry &entry : results)
        array.add(jsonStringArray({resultName(entry.result), entry.value}));
    return array.text();
}

// Values are added as finished JSON text: strings go through jsonString, numbers through
// QString::number. The target's rate and rainfall are the model's texts and therefore come out as
// strings.
void printJson(const ProjectModel &model, const RunOutcome &outcome, const QString &pollutionText,
               QTextStream &out)
{
    JsonObject root;
    root.add(u"province"_s, jsonString(model.province));
    root.add(u"city"_s, jsonString(model.city));
    root.add(u"target"_s, JsonObject()
                              .add(u"rate"_s, jsonString(model.targetRateText))
                              .add(u"rainfall"_s, jsonString(model.targetRainText))
                              .text());
    if (outcome.stopped) {
        const InvalidCell &cell = *outcome.stopped;
        root.add(u"stopped"_s, JsonObject()
                                   .add(u"zone"_s, QString::number(cell.zone))
                                   .add(u"table"_s, jsonString(tableName(cell.table)))
                                   .add(u"row"_s, QString::number(cell.row))
                                   .add(u"column"_s, QString::number(cell.column))
                                   .add(u"message"_s, jsonString(cell.message))
                                   .text());
    } else {
        // The key is written in both cases, so a reader can test it for null instead of looking
        // for it.
        root.add(u"stopped"_s, u"null"_s);
    }
    JsonArray records;
    // The index counts from 0, as do the numbers in parentheses in the text output.
    for (qsizetype i = 0; i < model.zones.count(); ++i) {
        const ZoneRecord &record = model.zones.record(i);
        records.add(JsonObject()
                        .add(u"index"_s, QString::number(i))
                        .add(u"name"_s, jsonString(record.name))
                        .add(u"runoff_rows"_s, rowsJson(record.runoffRows, RunoffCellCount))
                        .add(u"lid_rows"_s, rowsJson(record.lidRows, LidCellCount))
                        .add(u"results"_s, resultsJson(record.results))
                        .text());
    }
    root.add(u"records"_s, records.text());
    root.add(u"site_pollution_text"_s, jsonString(pollutionText));
    out << root.text() << Qt::endl;
}

void printText(const ProjectModel &model, QTextStream &out)
{
    out << u"项目地区：%1-%2"_s.arg(model.province, model.city) << Qt::endl;
    for (qsizetype i = 0; i < model.zones.count(); ++i) {
        const ZoneRecord &record = model.zones.record(i);
        out << Qt::endl << u"(%1)%2"_s.arg(i).arg(record.name) << Qt::endl;
        // Goes by the fixed list of grid entries, not by the record's own results, so each record
        // prints the same lines in the same order.
        for (const Indicator entry : resultGridEntries())
            out << resultName(entry) << u'\t' << resultText(record, entry) << Qt::endl;
    }
}

} // namespace

// The steps run from the cheapest check to the calculation, and each failure returns at once.
// Until the project has been opened, code keeps its default ExitFailure. The session is null when
// the catalog or the database fails, so callers must look at code before they touch it; with
// ExitDone or ExitStopped it is there.
CommandLineProject openCommandLineProject(const QString &programFolder, const QString &projectPath,
                                          QTextStream &err)
{
    CommandLineProject project;
    const QString lidPath = lidCatalogPath(programFolder);
    if (!QFileInfo(lidPath).isFile()) {
        err << u"没有发现配置文件，请把程序压缩包完整解压到一个文件夹。（%1）"_s.arg(QDir::toNativeSeparators(lidPath))
            << Qt::endl;
        return project;
    }
    if (!openDatabase(err))
        return project;
    project.session = std::make_unique<ProjectSession>(programFolder, &sharedRainfallDatabase());
    const InitResult init = project.session->initProject();
    if (!init.ok()) {
        err << init.message << Qt::endl;
        return project;
    }
    if (printProblems(init.problems, err))
        return project;

    const QString shownPath = QDir::toNativeSeparators(projectPath);
    // The result is stored in the returned project, and opened is just a short name for that
    // member.
    const OpenResult &opened = project.opened = project.session->openProject(projectPath);
    // The order of the tests matters: a failed query is reported as a failure before regionFound
    // is looked at, since it could otherwise pass for an unknown region.
    if (!opened.ok()) {
        err << u"工程文件“%1”：%2"_s.arg(shownPath, opened.message) << Qt::endl;
        project.code = ExitNotAProject;
    } else if (printProblems(opened.problems, err)) {
        project.code = ExitFailure;
    } else if (!opened.regionFound) {
        err << u"工程文件“%1”：没有找到地区“%2-%3”。"_s.arg(shownPath, opened.storedProvince, opened.storedCity)
            << Qt::endl;
        project.code = ExitNotFound;
    } else {
        // Just a notice on err; the exit code stays as it is.
        if (opened.upgraded)
            err << u"工程文件“%1”：发现旧版本数据，已自动升级导入。"_s.arg(shownPath) << Qt::endl;
        project.code = ExitDone;
        // A stopped calculation still counts as an opened project: the session stays usable and
        // only the code tells the difference.
        if (opened.outcome.stopped) {
            const QString where = stoppedText(*opened.outcome.stopped, project.session->model().zones);
            err << u"工程文件“%1”：%2"_s.arg(shownPath, where) << Qt::endl;
            project.code = ExitStopped;
        }
    }
    return project;
}

int runCalc(const QString &programFolder, const QString &projectPath, bool json, Streams io)
{
    CommandLineProject project = openCommandLineProject(programFolder, projectPath, io.err);
    // These two codes are the ones that come with a session and an outcome to print.
    if (project.code != ExitDone && project.code != ExitStopped)
        return project.code;
    ProjectModel &model = project.session->model();
    const RunOutcome &outcome = project.opened.outcome;
    // A stopped run cleared the results: --json still says where it stopped, the text says nothing.
    // The site's pollution text is combined first: it also sets the site's removal result.
    const QString pollutionText = outcome.stopped ? QString() : combineSitePollutionRemoval(model.zones);
    if (json)
        printJson(model, outcome, pollutionText, io.out);
    else if (!outcome.stopped)
        printText(model, io.out);
    // With --json a stopped run prints its JSON and still ends with ExitStopped, so scripts can
    // rely on the code alone.
    return project.code;
}

// An empty province lists the provinces; otherwise the name must be in that list before its cities
// are loaded, which tells an unknown name (ExitNotFound) from a failed query (ExitFailure).
int runRegions(const QString &programFolder, const QString &province, Streams io)
{
    if (!openDatabase(io.err))
        return ExitFailure;
    RegionSelection regions(&sharedRainfallDatabase(), programFolder);
    if (printProblems({regions.loadProvinces().error()}, io.err))
        return ExitFailure;
    // Points into regions, first at the provinces and then, if one was named, at its cities, so
    // that one loop prints either list.
    const RegionList *list = &regions.provinces();
    if (!province.isEmpty()) {
        if (!regions.provinces().containsName(province)) {
            io.err << u"没有找到省/直辖市“%1”。"_s.arg(province) << Qt::endl;
            return ExitNotFound;
        }
        if (printProblems({regions.loadCities(province).error()}, io.err))
            return ExitFailure;
        list = &regions.cities();
    }
    for (qsizetype i = 0; i < list->count(); ++i)
        io.out << list->initials(i) << u'\t' << list->name(i) << Qt::endl;
    return ExitDone;
}

// Sets *code ahead of each group of checks, so that every early return already carries the right
// exit code: ExitFailure for the database and queries, ExitNotFound for the region and its table,
// ExitDone at the end. The pointer must not be null.
std::optional<ControlRateGridTexts> cityControlRates(const QString &programFolder, const QString &province,
                                                     const QString &city, QTextStream &err, int *code)
{
    *code = ExitFailure;
    if (!openDatabase(err))
        return std::nullopt;
    RegionSelection regions(&sharedRainfallDatabase(), programFolder);
    const bool found = regions.reloadRegions(province, city);
    // Looked at before found, because a query that failed must not be reported as a region that
    // does not exist.
    if (printProblems({regions.lastFailure().error()}, err))
        return std::nullopt;
    *code = ExitNotFound;
    if (!found) {
        err << u"没有找到地区“%1-%2”。"_s.arg(province, city) << Qt::endl;
        return std::nullopt;
    }
    // The region exists but has no rates; this shares the exit code of an unknown region and
    // differs in the message.
    if (regions.controlRateTable().isEmpty()) {
        err << u"地区“%1-%2”没有年径流总量控制率数据。"_s.arg(province, city) << Qt::endl;
        return std::nullopt;
    }
    *code = ExitDone;
    return controlRateGridTexts(regions.controlRateTable());
}

int runRates(const QString &programFolder, const QString &province, const QString &city, Streams io)
{
    int code = ExitDone;
    const std::optional<ControlRateGridTexts> grid = cityControlRates(programFolder, province, city, io.err, &code);
    if (!grid)
        return code;
    // Two tab-separated lines, each led by its header, so that a rate and its rainfall stand in
    // the same column.
    io.out << grid->rateHeader << u'\t' << grid->rates.join(u'\t') << Qt::endl;
    io.out << grid->rainfallHeader << u'\t' << grid->rainfalls.join(u'\t') << Qt::endl;
    return ExitDone;
}

namespace {

// calc, regions and rates share one parser: their only options are --json and --program-folder.
int runCalculatorCommand(const QStringList &arguments)
{
    QTextStream out(stdout);
    QTextStream err(stderr);
    QCommandLineParser parser;
    parser.setApplicationDescription(u"海绵城市设计计算（命令行）"_s);
    const QCommandLineOption helpOption = parser.addHelpOption();
    const QCommandLineOption jsonOption(u"json"_s, u"以 JSON 输出计算结果（calc）。"_s);
    const QCommandLineOption folderOption = programFolderOption();
    parser.addOptions({jsonOption, folderOption});
    // The help also names commands that runCommand sends elsewhere, as this is the text shown when
    // no command is given.
    parser.addPositionalArgument(u"command"_s, u"calc PROJECT | regions [PROVINCE] | rates PROVINCE CITY | rates-from-daily FILE [--rates ...] [--from YEAR] [--to YEAR] [--temperatures FILE] | report PROJECT (--book 1|2|3|PATH | --tables | --variables) -o OUT.docx | simulate PROJECT [--daily FILE] [--drawdown ...] [--json] | curve PROVINCE CITY -o FILE"_s);
    if (const std::optional<int> answered = parseCommandOptions(parser, helpOption, arguments, out, err))
        return *answered;

    // Resolved before the command is looked at: a folder that does not exist ends with ExitFailure
    // even if the command is wrong too.
    const std::optional<QString> programFolder = resolveProgramFolder(programFolderValue(parser, folderOption), err);
    if (!programFolder)
        return ExitFailure;
    const QStringList args = parser.positionalArguments();
    // value() gives an empty string where there is no argument, so a missing command reaches its
    // own message below.
    const QString command = args.value(0);
    const Streams io{out, err};
    if (parser.isSet(jsonOption) && command != u"calc"_s)
        return usageError(parser, u"--json 只用于 calc 命令。"_s, err);
    // The sizes count the command word itself: calc takes one argument, regions none or one, rates
    // two. A known command with the wrong number falls through to the last message.
    if (command == u"calc"_s && args.size() == 2)
        return runCalc(*programFolder, args[1], parser.isSet(jsonOption), io);
    if (command == u"regions"_s && args.size() <= 2)
        return runRegions(*programFolder, args.value(1), io);
    if (command == u"rates"_s && args.size() == 3)
        return runRates(*programFolder, args[1], args[2], io);
    if (command.isEmpty())
        return usageError(parser, u"缺少命令。"_s, err);
    return usageError(parser, u"命令或参数有误：%1"_s.arg(args.join(u' ')), err);
}

} // namespace

int runCommand(const QStringList &arguments)
{
    // The commands with options of their own, which the calculator's parser would reject.
    struct Command {
        QStringView word;
        int (*run)(const QStringList &arguments);
    };
    // A further command with its own options needs just an entry here, with a function that takes
    // the whole argument list, program name included.
    static const Command withOwnOptions[] = {
        {u"report", runReportCommand},
        {u"rates-from-daily", runRatesFromDailyCommand},
        {u"simulate", runSimulateCommand},
    };
    const QString word = commandWord(arguments);
    for (const Command &command : withOwnOptions)
        if (word == command.word)
            return command.run(arguments);
    // Also reached with an unknown word or none, so that --help and usage errors are answered
    // there.
    return runCalculatorCommand(arguments);
}

} // namespace drellow::cli
