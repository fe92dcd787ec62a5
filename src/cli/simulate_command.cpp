/*
 * Runs a project through a simulation over daily rainfall and prints the outcome as text or JSON.
 * runSimulateCommand opens the project, lays the command line's drawdown times over a copy of the
 * project's own, takes the rainfall series from a file or from the bundled database, and hands all
 * three to runContinuousCheck. Each step needs the one before it, and the first failure ends the
 * run with its exit code. Results go to stdout and errors to stderr, so the JSON can be piped on.
 * The helpers above it parse the drawdown list and encode the check, with captureJson shared by
 * the zones and the site.
 */
#include "simulate_command.h"

#include <QCommandLineParser>
#include <QDir>
#include <QTextStream>

#include "cli_commands.h"
#include "core/continuous_check_table.h"
#include "core/numbers.h"
#include "data/rainfall_database.h"
#include "data/simulation_series.h"
#include "json_writer.h"

using namespace Qt::StringLiterals;

namespace drellow::cli {

namespace {

// "下沉式绿地=24h,蓄水池=3d" over the project's own times; nothing when an item is not kind=time.
std::optional<DrawdownTimes> applyDrawdownOption(DrawdownTimes times, const QString &text)
{
    // Empty items are skipped, so a trailing comma does no harm and an empty list leaves the times
    // as they were.
    for (const QString &item : text.split(u',', Qt::SkipEmptyParts)) {
        // Splits at the last equals sign, so a kind name may contain one itself. Requiring eq > 0
        // refuses both an item without a sign and one that starts with it, such as "=24h".
        const qsizetype eq = item.lastIndexOf(u'=');
        const std::optional<double> hours = eq > 0 ? parseDrawdownHours(item.mid(eq + 1)) : std::nullopt;
        if (!hours)
            return std::nullopt;
        const QString kind = item.left(eq).trimmed();
        // Dropping the earlier entry first keeps a single time per kind, and the last one given
        // wins: "A=24h,A=3d" leaves only the 3d entry.
        times.removeIf([&](const DrawdownTime &t) { return t.kind == kind; });
        times.append({kind, *hours});
    }
    return times;
}

QString jsonNumber(double value) { return formatGeneral(value); }
// A missing value is written as null rather than left out, so the keys stay the same for every
// project.
QString jsonOptional(const std::optional<double> &value) { return value ? jsonNumber(*value) : u"null"_s; }

// Takes the object by value with the caller's own fields already in it, and returns them followed
// by the capture's. The caller's object is not changed.
QString captureJson(const CaptureResult &capture, JsonObject object)
{
    const std::optional<YearCapture> worst = capture.worstYear();
    // add expects values that are already encoded: numbers go in as they are, but free text has to
    // pass through jsonString first.
    object.add(u"simulatedRatio"_s, jsonNumber(capture.ratio))
        .add(u"overflowDaysPerYear"_s, jsonNumber(capture.overflowDaysPerYear))
        .add(u"worstYear"_s, worst ? JsonObject().add(u"year"_s, QString::number(worst->year))
                                          .add(u"ratio"_s, jsonNumber(worst->ratio)).text()
                                   : u"null"_s);
    JsonArray years;
    for (const YearCapture &year : capture.years)
        years.add(JsonObject().add(u"year"_s, QString::number(year.year)).add(u"ratio"_s, jsonNumber(year.ratio))
                      .add(u"overflowDays"_s, QString::number(year.overflowDays)).text());
    return object.add(u"years"_s, years.text()).text();
}

// The table holds the drawdown times to be listed; the caller builds it from the same edited times
// that the check ran with.
QString checkJson(const ContinuousCheck &check, const SimulationSeries &series, const DrawdownTimes &table)
{
    JsonArray drawdowns;
    for (const DrawdownTime &time : table)
        drawdowns.add(JsonObject().add(u"kind"_s, jsonString(time.kind)).add(u"hours"_s, jsonNumber(time.hours)).text());
    JsonArray zones;
    for (const ZoneCheck &zone : check.zones) {
        JsonObject object;
        object.add(u"name"_s, jsonString(zone.zone.name))
            .add(u"designRate"_s, jsonOptional(zone.zone.designRate))
            .add(u"gap"_s, jsonOptional(zone.gap()))
            .add(u"storage"_s, jsonNumber(zone.zone.volume()))
            .add(u"neededStorage"_s, jsonOptional(zone.neededVolume));
        zones.add(captureJson(zone.capture, object));
    }
    JsonObject site;
    site.add(u"designRate"_s, jsonOptional(check.siteDesignRate));
    JsonObject seriesObject;
    // value() gives a default instead of failing when the list is empty. The first and last years
    // are simply the end entries, and "years" counts entries, not the span: 1990, 1991, 1993 gives
    // 3.
    seriesObject.add(u"source"_s, jsonString(series.source))
        .add(u"firstYear"_s, QString::number(series.years.value(0)))
        .add(u"lastYear"_s, QString::number(series.years.value(series.years.size() - 1)))
        .add(u"years"_s, QString::number(series.years.size()))
        .add(u"rainDays"_s, QString::number(series.countedDays()));
    return JsonObject()
        .add(u"series"_s, seriesObject.text())
        .add(u"targetRate"_s, jsonOptional(check.targetRate))
        .add(u"drawdowns"_s, drawdowns.text())
        .add(u"zones"_s, zones.text())
        .add(u"site"_s, captureJson(check.site, site))
        .text();
}

} // namespace

int runSimulateCommand(const QStringList &arguments)
{
    QTextStream out(stdout);
    QTextStream err(stderr);
    QCommandLineParser parser;
    parser.setApplicationDescription(u"连续降雨校核：按逐日降雨连续模拟各汇水分区的调蓄设施"_s);
    const QCommandLineOption helpOption = parser.addHelpOption();
    const QCommandLineOption dailyOption(u"daily"_s, u"日降雨资料文件（默认：工程所在城市的内置资料）。"_s, u"FILE"_s);
    const QCommandLineOption drawdownOption(u"drawdown"_s, u"设施排空时间，如 下沉式绿地=24h,蓄水池=3d。"_s, u"LIST"_s);
    const QCommandLineOption jsonOption(u"json"_s, u"以 JSON 输出。"_s);
    const QCommandLineOption folderOption = programFolderOption();
    parser.addOptions({dailyOption, drawdownOption, jsonOption, folderOption});
    parser.addPositionalArgument(u"simulate"_s, u"simulate PROJECT"_s);
    const auto usage = [&](const QString &why) { return usageError(parser, why, err); };
    if (const std::optional<int> answered = parseCommandOptions(parser, helpOption, arguments, out, err))
        return *answered;
    const QStringList positional = parser.positionalArguments();
    // The command word counts too, so two means exactly one project file.
    if (positional.size() != 2)
        return usage(u"simulate 需要且只需要一个工程文件。"_s);
    const std::optional<QString> programFolder = resolveProgramFolder(programFolderValue(parser, folderOption), err);
    if (!programFolder)
        return ExitFailure;

    CommandLineProject project = openCommandLineProject(*programFolder, positional[1], err);
    if (project.code != ExitDone)
        return project.code;
    // A reference into the session that project owns, so project must stay alive until the output
    // is written. The drawdown times are copied next, and the option changes only that copy.
    const ProjectModel &model = project.session->model();
    DrawdownTimes edited = model.drawdownTimes;
    if (parser.isSet(drawdownOption)) {
        // The list is read only after the project has opened, because it builds on the project's
        // times. A project that fails to open is therefore reported before a malformed list.
        const std::optional<DrawdownTimes> given = applyDrawdownOption(edited, parser.value(drawdownOption));
        if (!given)
            return usage(u"--drawdown 应为 设施=时间 的列表（时间如 24h、3d、0），以逗号分隔：%1"_s
                             .arg(parser.value(drawdownOption)));
        edited = *given;
    }

    SimulationSeries series;
    // A file given with --daily replaces the bundled series entirely; the database is not
    // consulted then, and the project's city plays no part in choosing the data.
    if (parser.isSet(dailyOption)) {
        QString error;
        if (!readSimulationSeries(parser.value(dailyOption), std::nullopt, std::nullopt, series, &error)) {
            err << QDir::toNativeSeparators(parser.value(dailyOption)) << u"："_s << error << Qt::endl;
            return ExitBadData;
        }
    } else {
        Result<SimulationSeries> bundled = bundledSeries(sharedRainfallDatabase(), model.city);
        if (!bundled) {
            // Unavailable means the city has no bundled series, which the user can solve with
            // --daily, so it gets its own exit code and hint. Other codes are reported as a
            // failure to read the database.
            if (bundled.code() != ErrorCode::Unavailable) {
                err << u"无法读取雨量数据库："_s << bundled.detail() << Qt::endl;
                return ExitFailure;
            }
            err << u"城市“%1”没有内置的逐日降雨资料，请用 --daily 指定日降雨资料文件。"_s.arg(model.city) << Qt::endl;
            return ExitNotFound;
        }
        series = std::move(bundled).value();
    }

    const ContinuousCheck check = runContinuousCheck(model, series, edited);
    // Only the JSON lists the drawdown times as a separate table. The text form is written without
    // an added line end, and the stream flushes it when it is destroyed.
    if (parser.isSet(jsonOption))
        out << checkJson(check, series, drawdownTable(drawdownKinds(model), edited)) << Qt::endl;
    else
        out << continuousCheckText(check, seriesDescription(series));
    // Success means the check ran, not that a target was met; a script has to read that from the
    // output.
    return ExitDone;
}

} // namespace drellow::cli
