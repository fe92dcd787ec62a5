/*
 * Turns a daily weather file into a date-ordered series and derives design rainfalls from it. The
 * bytes are decoded, split into lines and parsed day by day; a missing value keeps its day, while
 * a bad date or an out-of-range value rejects the file. Temperatures from a second file can be
 * merged in before the computation, where they serve to leave out snowfall. The computation picks
 * the complete years, collects and sorts their rain depths, and finds for each rate the daily
 * depth that captures that share of the total. Merging and year selection rely on the order and
 * unique dates that parsing establishes.
 */
#include "daily_rainfall.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>
#include <vector>


#include <QStringDecoder>

#include "core/input_limits.h"
#include "core/numbers.h"
#include "core/textfile.h"

using namespace Qt::StringLiterals;

namespace drellow {

namespace {

// Lines named in the message about values that are no numbers; the rest are counted.
constexpr qsizetype MaxNonNumericNamed = 10;

// The result is false in each case, so a caller can report and leave in one statement; error may
// be null.
bool fail(QString *error, const QString &why)
{
    if (error)
        *error = why;
    return false;
}

QString lineMessage(int line, const QString &what)
{
    // The line number goes in first, so a "%1" inside the quoted file text is not taken for a
    // placeholder.
    return u"第%1行：%2"_s.arg(line).arg(what);
}

bool isBlank(QChar c)
{
    // Covers tabs and the other control characters as well as the space, but not the full-width
    // space (U+3000).
    return c.unicode() <= 32;
}

QStringView trimmedView(QStringView text)
{
    while (!text.isEmpty() && isBlank(text.front()))
        text = text.mid(1);
    while (!text.isEmpty() && isBlank(text.back()))
        text.chop(1);
    // Quotes are removed in pairs and the inside is trimmed again, so `" 12.5 "` gives 12.5. The
    // size check keeps a lone quote from counting as both ends.
    if (text.size() >= 2 && text.front() == u'"' && text.back() == u'"')
        return trimmedView(text.mid(1, text.size() - 2));
    return text;
}

// The first three fields of a line (views into it). Commas, then semicolons, keep empty fields
// (a blank precipitation is a missing day); a line without either is split on runs of blanks.
struct LineFields {
    // The views point into the line given to splitFields, which must outlive them. A field the
    // line does not have stays a null view and reads as blank.
    QStringView field[3];
    QStringView operator[](int i) const { return field[i]; }
};

LineFields splitFields(QStringView line)
{
    LineFields fields;
    // A null separator stands for splitting on blanks. A comma anywhere in the line wins over
    // semicolons.
    const QChar separator = line.contains(u',') ? u',' : line.contains(u';') ? u';' : QChar();
    int count = 0;
    qsizetype pos = 0;
    // pos may equal the line's size, so that a separator at the very end still yields an empty
    // field: "2020-01-01,,3.5" gives the date, an empty text and 3.5.
    while (count < 3 && pos <= line.size()) {
        if (separator.isNull()) {
            while (pos < line.size() && isBlank(line[pos]))
                ++pos;
            if (pos == line.size())
                break;
        }
        qsizetype end = pos;
        while (end < line.size() && (separator.isNull() ? !isBlank(line[end]) : line[end] != separator))
            ++end;
        fields.field[count++] = trimmedView(line.mid(pos, end - pos));
        pos = end + 1;
    }
    return fields;
}

// Reads up to maxDigits digits from text at pos (at least one).
std::optional<int> readDigits(QStringView text, qsizetype &pos, int minDigits, int maxDigits)
{
    int value = 0, count = 0;
    // Accepts ASCII digits only. pos moves past the digits read even when they are too few and the
    // result is empty.
    while (pos < text.size() && count < maxDigits && text[pos] >= u'0' && text[pos] <= u'9') {
        value = value * 10 + (text[pos].unicode() - u'0');
        ++pos;
        ++count;
    }
    return count >= minDigits ? std::optional<int>(value) : std::nullopt;
}

// YYYY-MM-DD or YYYY/MM/DD (month and day of one or two digits), or YYYYMMDD.
std::optional<QDate> parseDate(QStringView text)
{
    qsizetype pos = 0;
    std::optional<int> year, month, day;
    // "2020-1-5" also has eight characters, so the length alone does not tell the compact form.
    const bool compact = text.size() == 8
                         && std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    if (compact) {
        year = readDigits(text, pos, 4, 4);
        month = readDigits(text, pos, 2, 2);
        day = readDigits(text, pos, 2, 2);
    } else {
        year = readDigits(text, pos, 4, 4);
        const QChar separator = pos < text.size() ? text[pos] : QChar();
        if (separator != u'-' && separator != u'/')
            return std::nullopt;
        ++pos;
        month = readDigits(text, pos, 1, 2);
        // Both separators must be the same: 2020/1/5 is a date, 2020-1/5 is not.
        if (pos >= text.size() || text[pos] != separator)
            return std::nullopt;
        ++pos;
        day = readDigits(text, pos, 1, 2);
    }
    // Anything after the day, such as a time, makes the text no date.
    if (!year || !month || !day || pos != text.size())
        return std::nullopt;
    const QDate date(*year, *month, *day);
    // The digits may still name a day that does not exist, such as 2021-02-29.
    if (!date.isValid())
        return std::nullopt;
    return date;
}

// The largest daily depths measured are under 2,000 mm, daily means lie between -90 and 60 °C:
// anything beyond these bounds is a unit or typing error, and would overflow the sums.
constexpr double kMaximumDailyDepth = 3000.0;
constexpr double kLowestTemperature = -100.0;
constexpr double kHighestTemperature = 100.0;

bool startsWithDigit(const QString &text)
{
    // isDigit also accepts full-width digits, so a first line written with them is not skipped as
    // a header but reported by parseDate.
    return !text.isEmpty() && text.front().isDigit();
}

bool checkTemperature(std::optional<double> value, QStringView text, int line, QString *error)
{
    // A missing temperature passes, and both bounds are allowed values. NaN fails both comparisons
    // and is refused.
    if (!value || (*value >= kLowestTemperature && *value <= kHighestTemperature))
        return true;
    return fail(error, lineMessage(line, u"日平均气温“%1”超出合理范围（%2～%3℃）。"_s.arg(text.toString())
                                             .arg(kLowestTemperature).arg(kHighestTemperature)));
}

// The second occurrence of a date is the one reported.
bool sortAndCheckDates(QList<DailyRainfallDay> &days, QString *error)
{
    const auto earlier = [](const DailyRainfallDay &a, const DailyRainfallDay &b) { return a.date < b.date; };
    if (!std::is_sorted(days.begin(), days.end(), earlier))   // station files are usually in order
        std::stable_sort(days.begin(), days.end(), earlier);
    for (qsizetype i = 1; i < days.size(); ++i) {
        if (days[i].date == days[i - 1].date) {
            const int line = std::max(days[i].line, days[i - 1].line);
            return fail(error, lineMessage(line, u"日期%1重复。"_s.arg(days[i].date.toString(u"yyyy-MM-dd"_s))));
        }
    }
    return true;
}

} // namespace

bool DailyRainfallSeries::hasTemperature() const
{
    return std::any_of(days.begin(), days.end(),
                       [](const DailyRainfallDay &day) { return day.temperature.has_value(); });
}

bool parseDailyRainfall(const QStringList &lines, DailyRainfallSeries &out, QString *error,
                        DailyFileKind kind)
{
    // out's days are emptied at once and the new ones are built apart, so a failed parse leaves no
    // half-read days in out.
    out.days.clear();
    DailyRainfallSeries series;
    bool firstLine = true;
    bool anyValue = false;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // Counts blank and header lines too, so the number in a message is the line's place in the
        // file.
        const int lineNumber = int(i + 1);
        const QString line = trimText(lines[i]);
        if (line.isEmpty())
            continue;
        const LineFields fields = splitFields(line);
        const QString dateText = fields[0].toString();
        // Only the first non-blank line can be a header; a later line without a date is an error.
        const bool header = firstLine && !startsWithDigit(dateText);
        firstLine = false;
        if (header)
            continue;
        const std::optional<QDate> date = parseDate(dateText);
        if (!date)
            return fail(error, lineMessage(lineNumber, u"无法识别的日期“%1”（应为YYYY-MM-DD、YYYY/MM/DD或YYYYMMDD）。"_s.arg(dateText)));
        DailyRainfallDay day;
        day.date = *date;
        day.line = lineNumber;
        const QStringView valueText = fields[1].trimmed();
        // A blank value is an ordinary missing day and is not counted. A text such as "T" is noted
        // for nonNumericNotice, and its day is still added without a value.
        if (!valueText.isEmpty() && !parseNumber(valueText)) {
            if (series.firstNonNumeric.size() < MaxNonNumericNamed)
                series.firstNonNumeric.append({lineNumber, valueText.toString()});
            ++series.nonNumericCount;
        }
        if (kind == DailyFileKind::Precipitation) {
            day.precipitation = parseNumber(fields[1]);
            if (day.precipitation && *day.precipitation < 0)
                return fail(error, lineMessage(lineNumber, u"日降雨量“%1”为负数。"_s.arg(fields[1].toString())));
            if (day.precipitation && *day.precipitation > kMaximumDailyDepth)
                return fail(error, lineMessage(lineNumber, u"日降雨量“%1”超出合理范围（0～%2mm）。"_s
                                                               .arg(fields[1].toString()).arg(kMaximumDailyDepth)));
            day.temperature = parseNumber(fields[2]);
            if (!checkTemperature(day.temperature, fields[2], lineNumber, error))
                return false;
            anyValue = anyValue || day.precipitation.has_value();
        } else {
            day.temperature = parseNumber(fields[1]);
            if (!checkTemperature(day.temperature, fields[1], lineNumber, error))
                return false;
            anyValue = anyValue || day.temperature.has_value();
        }
        // Days without a value are kept too, because completeYears takes the period covered by the
        // file from the first and last day.
        series.days.append(day);
    }
    if (!anyValue)
        return fail(error, kind == DailyFileKind::Precipitation ? u"文件中没有可用的日降雨量数据。"_s
                                                                : u"文件中没有可用的日平均气温数据。"_s);
    // Done last because lines may come in any order; mergeTemperatures and completeYears depend on
    // it.
    if (!sortAndCheckDates(series.days, error))
        return false;
    out = std::move(series);
    return true;
}

QString decodeDailyRainfallText(const QByteArray &bytes)
{
    // Valid UTF-8 (with or without a mark) is UTF-8: GBK text of any length is almost never
    // valid UTF-8, while a UTF-8 file read as GBK turns every full-width digit into noise.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // Storing the result in a QString runs the conversion, so hasError has to be asked afterwards.
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    const auto other = QStringDecoder::encodingForData(bytes);   // a UTF-16 mark
    // The bytes of a UTF-16 mark are never valid UTF-8, so such a file gets this far. A file with
    // a UTF-8 mark but broken content falls through to GBK.
    if (other && *other != QStringDecoder::Utf8) {
        QStringDecoder marked(*other, QStringDecoder::Flag::Stateless);
        return marked.decode(bytes);
    }
    return decodeGbkText(bytes);
}

QString nonNumericNotice(const DailyRainfallSeries &series, DailyFileKind kind)
{
    if (series.nonNumericCount == 0 || series.firstNonNumeric.isEmpty())
        return QString();
    const QString what = kind == DailyFileKind::Precipitation ? u"日降雨量"_s : u"日平均气温"_s;
    if (series.nonNumericCount == 1) {
        const auto &[line, text] = series.firstNonNumeric.constFirst();
        return u"第%1行的%2“%3”不是数值，已按缺测处理。"_s.arg(line).arg(what, text);
    }
    QStringList lines;
    for (const auto &entry : series.firstNonNumeric)
        lines << QString::number(entry.first);
    // The count goes on after the list of named lines is full: with 12 such values ten line
    // numbers appear, followed by "等".
    const QString more = series.nonNumericCount > series.firstNonNumeric.size() ? u"等"_s : QString();
    return u"共%1行的%2不是数值，已按缺测处理：第%3行%4。"_s.arg(series.nonNumericCount)
        .arg(what, lines.join(u'、'), more);
}

bool readDailyRainfall(const QString &path, DailyRainfallSeries &out, QString *error, DailyFileKind kind)
{
    QByteArray bytes;
    QString why;
    if (!readWholeFile(path, limits::MaxTextFileBytes, bytes, &why))
        return fail(error, why);
    QStringList lines;
    // The exchange hands over the raw bytes as a temporary, so they are released before parsing
    // starts instead of being held beside the decoded text.
    if (!splitBoundedTextLines(decodeDailyRainfallText(std::exchange(bytes, {})), path, lines, &why))
        return fail(error, why);
    if (!parseDailyRainfall(lines, out, &why, kind))
        return fail(error, u"%1：%2"_s.arg(path, why));
    return true;
}

void mergeTemperatures(DailyRainfallSeries &series, const DailyRainfallSeries &temperatures)
{
    // Both are in date order: one pass.
    qsizetype t = 0;
    for (DailyRainfallDay &day : series.days) {
        while (t < temperatures.days.size() && temperatures.days[t].date < day.date)
            ++t;
        // A temperature the series already has takes precedence over the one from the other file.
        if (t < temperatures.days.size() && temperatures.days[t].date == day.date && !day.temperature)
            day.temperature = temperatures.days[t].temperature;
    }
}

// A year counts when the file spans it from 1 January to 31 December and at most 5% of its days
// lack a precipitation. The result is ascending, because the map is ordered by year.
QList<int> completeYears(const DailyRainfallSeries &series)
{
    QList<int> years;
    if (series.days.isEmpty())
        return years;
    const QDate first = series.days.front().date;
    const QDate last = series.days.back().date;
    std::map<int, int> daysWithValue;
    for (const DailyRainfallDay &day : series.days) {
        if (day.precipitation)
            ++daysWithValue[day.date.year()];
    }
    for (const auto &[year, valid] : daysWithValue) {
        if (first > QDate(year, 1, 1) || last < QDate(year, 12, 31))
            continue;
        const int daysInYear = QDate(year, 1, 1).daysInYear();
        // Days without a line count as missing just like blank values, since only valid days were
        // counted. For 365 days the limit is 1825: 18 missing days give 1800 and pass, 19 give
        // 1900 and do not.
        if ((daysInYear - valid) * 100 <= 5 * daysInYear)
            years.append(year);
    }
    return years;
}

QList<double> defaultDesignRates()
{
    QList<double> rates;
    for (int rate = 50; rate <= 90; rate += 5)
        rates.append(rate);
    return rates;
}

// Finds the depth D for which the sum of min(x, D) over all days equals fraction times the total.
// The depths must be ascending. For 5, 10, 25 and 0.75 the target is 30: the sums at D = 5 and D =
// 10 are 15 and 25, so D lies in the last interval and is (30 - 15) / 1 = 15, and 5 + 10 + 15 is
// 30.
double depthCapturingFraction(const QList<double> &sortedDepths, double fraction)
{
    if (sortedDepths.isEmpty() || fraction <= 0)
        return 0;
    if (fraction >= 1)
        return sortedDepths.back();
    double total = 0;
    for (double x : sortedDepths)
        total += x;
    const double target = fraction * total;
    // Between consecutive depths x[i-1] and x[i], sum(min(x, D)) = below + D * (n - i).
    const qsizetype n = sortedDepths.size();
    double below = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const double remaining = double(n - i);
        // The sum grows with D, so the first depth that reaches the target closes the interval
        // holding the answer, and the linear formula is solved for D there.
        if (below + sortedDepths[i] * remaining >= target)
            return (target - below) / remaining;
        below += sortedDepths[i];
    }
    return sortedDepths.back();
}

QString DesignRainfallTable::summary() const
{
    if (years.isEmpty())
        return u"没有使用任何完整年份。"_s;
    // The years shown are the first and last used; years between them may have been left out,
    // which the count reveals.
    return u"使用%1个完整年份（%2—%3年）、%4个降雨日（日降雨量大于2mm）。"_s.arg(years.size())
        .arg(years.front())
        .arg(years.back())
        .arg(rainDays);
}

QString DesignRainfallTable::warning() const
{
    if (!hasFewYears())
        return QString();
    return u"警告：只有%1个完整年份，少于%2年，计算结果的代表性不足，请谨慎使用。"_s.arg(years.size())
        .arg(kRecommendedYears);
}

// The year limits are inclusive and either may be absent. out is filled along the way, so on false
// it can hold the years or part of the table; only on true does each rate have its rainfall at the
// same index.
bool computeDesignRainfalls(const DailyRainfallSeries &series, const QList<double> &rates,
                            std::optional<int> fromYear, std::optional<int> toYear,
                            DesignRainfallTable &out, QString *error)
{
    out = DesignRainfallTable();
    for (double rate : rates) {
        // Written as a negation so that NaN, for which both comparisons are false, is refused too.
        if (!(rate > 0 && rate <= 100))
            return fail(error, u"年径流总量控制率%1超出范围（应大于0且不大于100）。"_s.arg(formatGeneral(rate)));
    }
    if (fromYear && toYear && *fromYear > *toYear)
        return fail(error, u"起始年份%1晚于结束年份%2。"_s.arg(*fromYear).arg(*toYear));
    for (int year : completeYears(series)) {
        if ((!fromYear || year >= *fromYear) && (!toYear || year <= *toYear))
            out.years.append(year);
    }
    if (out.years.isEmpty())
        return fail(error, u"所选时段内没有完整年份（缺测不超过5%且全年都在文件中的年份）。"_s);

    const int firstYear = out.years.front();
    // A flag per calendar year from the first to the last used year, so each day is tested by
    // index: 2001 and 2003 give 1, 0, 1. The size is valid because the years are ascending and not
    // empty.
    std::vector<char> used(size_t(out.years.back() - firstYear + 1), 0);
    for (int year : out.years)
        used[size_t(year - firstYear)] = 1;
    QList<double> depths;
    for (const DailyRainfallDay &day : series.days) {
        const int year = day.date.year();
        // The range tests must come before the lookup, since the series can have days outside the
        // flagged years.
        if (year < firstYear || year > out.years.back() || !used[size_t(year - firstYear)] || !day.precipitation)
            continue;
        if (*day.precipitation <= kMinimumRainDepth)
            continue;
        // A day at exactly 0 °C counts as snow. A day without a temperature is kept as rain.
        if (day.temperature && *day.temperature <= 0)
            continue;   // snowfall
        depths.append(*day.precipitation);
    }
    if (depths.isEmpty())
        return fail(error, u"所选年份中没有日降雨量大于2mm的降雨日。"_s);
    // depthCapturingFraction needs ascending depths; sorting once serves all the rates.
    std::sort(depths.begin(), depths.end());
    out.rainDays = depths.size();
    out.rates = rates;
    for (double rate : rates) {
        // Rates are percentages, so 80 becomes the fraction 0.8, and 100 yields the largest depth.
        // The result is rounded to one decimal.
        const double rainfall = roundHalfUp(depthCapturingFraction(depths, rate / 100), 1);
        if (!std::isfinite(rainfall))
            return fail(error, u"年径流总量控制率%1对应的设计降雨量无法计算（数值溢出）。"_s.arg(formatGeneral(rate)));
        out.rainfalls.append(rainfall);
    }
    return true;
}

} // namespace drellow
