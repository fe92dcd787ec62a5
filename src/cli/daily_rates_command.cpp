/*
 * Computes design rainfalls from a file of daily rainfall and prints them as two tab-separated
 * rows. runRatesFromDailyCommand checks the options first, then reads the rainfall, merges the
 * temperatures into the same series when they are given, and passes series, rates and year limits
 * to computeDesignRainfalls. The table goes to stdout, while summary, warning and errors go to
 * stderr, so the rows can be piped on their own.
 */
#include "daily_rates_command.h"

#include <QCommandLineParser>
#include <QDir>
#include <QTextStream>

#include "cli_commands.h"
#include "core/numbers.h"
#include "data/daily_rainfall.h"
#include "data/regions.h"

using namespace Qt::StringLiterals;

namespace drellow::cli {

namespace {

// "50,55,60" → the rates; nothing when an item is not a number.
std::optional<QList<double>> parseRates(const QString &text)
{
    QList<double> rates;
    for (const QString &item : text.split(u',')) {
        const std::optional<double> rate = parseNumber(item);
        // One bad item rejects the whole list: "50,x,60" gives nothing, not two rates. Order and
        // duplicates are kept, and the range is left to the caller.
        if (!rate)
            return std::nullopt;
        rates.append(*rate);
    }
    return rates;
}

// Accepts 1 to 9999 and checks that range before narrowing to int: "2020" gives 2020, "10000"
// gives nothing and sets *ok to false.
std::optional<int> parseYear(const QString &text, bool *ok)
{
    const std::optional<qint64> year = parseInteger(text);
    *ok = year && *year >= 1 && *year <= 9999;
    return *ok ? std::optional<int>(int(*year)) : std::nullopt;
}

} // namespace

int runRatesFromDailyCommand(const QStringList &arguments)
{
    QTextStream out(stdout);
    QTextStream err(stderr);
    QCommandLineParser parser;
    parser.setApplicationDescription(u"由日降雨资料计算年径流总量控制率与设计降雨量"_s);
    const QCommandLineOption helpOption = parser.addHelpOption();
    const QCommandLineOption ratesOption(u"rates"_s, u"年径流总量控制率（%），以逗号分隔，默认 50,55,...,90。"_s, u"LIST"_s);
    const QCommandLineOption fromOption(u"from"_s, u"起始年份（默认：文件中所有完整年份）。"_s, u"YEAR"_s);
    const QCommandLineOption toOption(u"to"_s, u"结束年份。"_s, u"YEAR"_s);
    const QCommandLineOption temperatureOption(u"temperatures"_s, u"另一个日平均气温文件（日期,气温），用于剔除降雪日。"_s, u"FILE"_s);
    parser.addOptions({ratesOption, fromOption, toOption, temperatureOption});
    parser.addPositionalArgument(u"rates-from-daily"_s, u"rates-from-daily FILE"_s);
    const auto usage = [&](const QString &why) { return usageError(parser, why, err); };
    if (const std::optional<int> answered = parseCommandOptions(parser, helpOption, arguments, out, err))
        return *answered;
    const QStringList positional = parser.positionalArguments();
    if (positional.size() != 2)
        return usage(u"rates-from-daily 需要且只需要一个日降雨资料文件。"_s);

    // A list given with --rates replaces the defaults, it does not extend them; either list then
    // passes the range check below.
    QList<double> rates = defaultDesignRates();
    if (parser.isSet(ratesOption)) {
        const std::optional<QList<double>> given = parseRates(parser.value(ratesOption));
        if (!given)
            return usage(u"--rates 应为以逗号分隔的数字：%1"_s.arg(parser.value(ratesOption)));
        rates = *given;
    }
    for (double rate : rates) {
        // Written as a negation so that NaN, for which both comparisons are false, is refused too.
        // 0 is refused and 100 accepted.
        if (!(rate > 0 && rate <= 100))
            return usage(u"年径流总量控制率应大于0且不大于100：%1"_s.arg(formatGeneral(rate)));
    }
    std::optional<int> from, to;
    // Pairs each option with the variable it fills, so both years share one check. The pointers
    // let the loop write to from and to themselves; an option that is not set leaves its year
    // empty.
    for (const auto &[option, year] : {std::pair{&fromOption, &from}, std::pair{&toOption, &to}}) {
        if (!parser.isSet(*option))
            continue;
        bool ok = false;
        *year = parseYear(parser.value(*option), &ok);
        if (!ok)
            return usage(u"年份无效：%1"_s.arg(parser.value(*option)));
    }
    // Equal years are allowed and select a single year; with only one limit given there is nothing
    // to compare.
    if (from && to && *from > *to)
        return usage(u"起始年份%1晚于结束年份%2。"_s.arg(*from).arg(*to));

    DailyRainfallSeries series;
    QString error;
    // The command line is settled by now, so failures from here on return ExitBadData instead of a
    // usage error.
    if (!readDailyRainfall(positional[1], series, &error)) {
        err << error << Qt::endl;
        return ExitBadData;
    }
    if (parser.isSet(temperatureOption)) {
        DailyRainfallSeries temperatures;
        if (!readDailyRainfall(parser.value(temperatureOption), temperatures, &error, DailyFileKind::Temperature)) {
            err << error << Qt::endl;
            return ExitBadData;
        }
        // Has to come before the computation, which receives only series.
        mergeTemperatures(series, temperatures);
    }
    DesignRainfallTable table;
    if (!computeDesignRainfalls(series, rates, from, to, table, &error)) {
        err << QDir::toNativeSeparators(positional[1]) << u"："_s << error << Qt::endl;
        return ExitBadData;
    }
    QStringList rateTexts, rainfallTexts;
    // The two lists run in parallel, so rainfalls needs an entry for each rate. A rate of 80
    // becomes "80%", and its rainfall is written with one decimal.
    for (qsizetype i = 0; i < table.rates.size(); ++i) {
        rateTexts.append(formatGeneral(table.rates[i]) + u'%');
        rainfallTexts.append(formatFixed(table.rainfalls[i], 1));
    }
    // Called with an empty argument because just the two row headers are used.
    const ControlRateGridTexts headers = controlRateGridTexts({});
    out << headers.rateHeader << u'\t' << rateTexts.join(u'\t') << Qt::endl;
    out << headers.rainfallHeader << u'\t' << rainfallTexts.join(u'\t') << Qt::endl;
    err << table.summary() << Qt::endl;
    if (table.hasFewYears())
        err << table.warning() << Qt::endl;
    return ExitDone;
}

} // namespace drellow::cli
