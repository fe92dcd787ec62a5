#include "cli_commands.h"

#include <QDir>
#include <QFileInfo>

#include "core/calculation.h"
#include "core/pipelist.h"
#include "core/result_captions.h"
#include "data/lid_catalog.h"
#include "data/project_session.h"
#include "data/rainfall_database.h"
#include "json_writer.h"

using namespace Qt::StringLiterals;

namespace drellow::cli {

int usageError(const QCommandLineParser &parser, const QString &why, QTextStream &err)
{
    err << why << Qt::endl << parser.helpText();
    err.flush();
    return ExitUsage;
}

std::optional<int> parseCommandOptions(QCommandLineParser &parser, const QCommandLineOption &helpOption,
                                       const QStringList &arguments, QTextStream &out, QTextStream &err)
{
    if (!parser.parse(arguments))
        return usageError(parser, parser.errorText(), err);
    if (parser.isSet(helpOption)) {
        out << parser.helpText();
        return ExitDone;
    }
    return std::nullopt;
}

QString commandWord(const QStringList &arguments)
{
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        if (argument == u"--program-folder"_s) {
            ++i;   // its value
            continue;
        }
        if (!argument.startsWith(u'-'))
            return argument;
    }
    return {};
}

namespace {

// The rainfall database as the program opens it; false with the reason on err.
bool openDatabase(Streams io)
{
    const RainfallOpenResult opened = openRainfallDatabase();
    if (opened.ok())
        return true;
    io.err << u"无法打开雨量数据库：%1"_s.arg(opened.message) << Qt::endl;
    return false;
}

QString tableName(GridTable table) { return table == GridTable::Runoff ? u"runoff"_s : u"lid"_s; }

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

QString resultsJson(const ResultList &results)
{
    JsonArray array;
    for (const ResultList::Entry &entry : results)
        array.add(jsonStringArray({resultName(entry.result), entry.value}));
    return array.text();
}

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
        root.add(u"stopped"_s, u"null"_s);
    }
    JsonArray records;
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
        for (const Result entry : resultGridEntries())
            out << resultName(entry) << u'\t' << resultText(record, entry) << Qt::endl;
    }
}

} // namespace

int runCalc(const QString &programFolder, const QString &projectPath, bool json, Streams io)
{
    const QString lidPath = lidCatalogPath(programFolder);
    if (!QFileInfo(lidPath).isFile()) {
        io.err << u"没有发现配置文件，请把程序压缩包完整解压到一个文件夹。（%1）"_s.arg(QDir::toNativeSeparators(lidPath))
               << Qt::endl;
        return ExitFailure;
    }
    if (!openDatabase(io))
        return ExitFailure;

    ProjectSession session(programFolder, &sharedRainfallDatabase());
    const InitResult init = session.initProject();
    if (!init.ok()) {
        io.err << init.message << Qt::endl;
        return ExitFailure;
    }

    const QString shownPath = QDir::toNativeSeparators(projectPath);
    const OpenResult opened = session.openProject(projectPath);
    if (!opened.ok()) {
        io.err << u"工程文件“%1”：%2"_s.arg(shownPath, opened.message) << Qt::endl;
        return ExitNotAProject;
    }
    const ProjectModel &model = session.model();
    if (!opened.regionFound) {
        io.err << u"工程文件“%1”：没有找到地区“%2-%3”。"_s.arg(shownPath, opened.storedProvince,
                                                              opened.storedCity)
               << Qt::endl;
        return ExitNotFound;
    }
    if (opened.upgraded)
        io.err << u"工程文件“%1”：发现旧版本数据，已自动升级导入。"_s.arg(shownPath) << Qt::endl;

    QString pollutionText;
    if (!opened.outcome.stopped)
        pollutionText = combineSitePollutionRemoval(session.model().zones);

    if (json)
        printJson(model, opened.outcome, pollutionText, io.out);
    else if (!opened.outcome.stopped)
        printText(model, io.out);

    if (opened.outcome.stopped) {
        io.err << u"工程文件“%1”：%2"_s.arg(shownPath, stoppedText(*opened.outcome.stopped, model.zones))
               << Qt::endl;
        return ExitStopped;
    }
    return ExitDone;
}

int runRegions(const QString &programFolder, const QString &province, Streams io)
{
    if (!openDatabase(io))
        return ExitFailure;
    RegionSelection regions(&sharedRainfallDatabase(), programFolder);
    QString error;
    if (!regions.loadProvinces(&error))
        io.err << error << Qt::endl;
    const RegionList *list = &regions.provinces();
    if (!province.isEmpty()) {
        if (!regions.provinces().containsName(province)) {
            io.err << u"没有找到省/直辖市“%1”。"_s.arg(province) << Qt::endl;
            return ExitNotFound;
        }
        regions.loadCities(province);
        list = &regions.cities();
    }
    for (qsizetype i = 0; i < list->count(); ++i)
        io.out << list->initials(i) << u'\t' << list->name(i) << Qt::endl;
    return ExitDone;
}

int runRates(const QString &programFolder, const QString &province, const QString &city, Streams io)
{
    if (!openDatabase(io))
        return ExitFailure;
    RegionSelection regions(&sharedRainfallDatabase(), programFolder);
    if (!regions.reloadRegions(province, city)) {
        io.err << u"没有找到地区“%1-%2”。"_s.arg(province, city) << Qt::endl;
        return ExitNotFound;
    }
    if (regions.controlRateTable().isEmpty()) {
        io.err << u"地区“%1-%2”没有年径流总量控制率数据。"_s.arg(province, city) << Qt::endl;
        return ExitNotFound;
    }
    const ControlRateGridTexts grid = controlRateGridTexts(regions.controlRateTable());
    io.out << grid.rateHeader << u'\t' << grid.rates.join(u'\t') << Qt::endl;
    io.out << grid.rainfallHeader << u'\t' << grid.rainfalls.join(u'\t') << Qt::endl;
    return ExitDone;
}

} // namespace drellow::cli
