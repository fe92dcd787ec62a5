#pragma once
// Control-rate tables from a station's daily rainfall series: the series files, the complete
// years, and the design rainfall that captures a given share of the yearly rain volume.
#include <optional>
#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

namespace drellow {

// One day of a daily series. A day without a number for the precipitation is a missing day.
struct DailyRainfallDay {
    QDate date;
    std::optional<double> precipitation;   // mm
    std::optional<double> temperature;     // daily mean, °C
    int line = 0;                          // 1-based line of the file, for messages
};

// A daily series in date order, every date at most once.
struct DailyRainfallSeries {
    QList<DailyRainfallDay> days;
    // Values (the precipitation, or the temperature of a temperature file) that were text but
    // no number: taken as missing days, counted, the first few kept for the message.
    qsizetype nonNumericCount = 0;
    QList<std::pair<int, QString>> firstNonNumeric;   // line, text
    bool hasTemperature() const;
};

// What the second column of a file holds: precipitation (then an optional temperature column),
// or a temperature alone (a separate file of daily mean temperatures).
enum class DailyFileKind { Precipitation, Temperature };

// Parses the lines of a series file: a date (YYYY-MM-DD, YYYY/MM/DD or YYYYMMDD), then the
// values, separated by commas, semicolons, tabs or blanks. An optional header line comes first;
// blank lines are skipped. A blank value means no value; so does a non-numeric one, which is
// counted (nonNumericCount) so that the user hears of it (nonNumericNotice). False with a Chinese
// reason naming the first bad line for an unreadable date, a repeated date, a negative
// precipitation, or a file without any day that has a value.
bool parseDailyRainfall(const QStringList &lines, DailyRainfallSeries &out, QString *error = nullptr,
                        DailyFileKind kind = DailyFileKind::Precipitation);
// "第12行的日降雨量“abc”不是数值，已按缺测处理。", or for several lines their count and the first
// line numbers; empty when every value was a number or blank.
QString nonNumericNotice(const DailyRainfallSeries &series, DailyFileKind kind = DailyFileKind::Precipitation);

// The text of a series file's bytes: by byte-order mark (UTF-8, UTF-16), else UTF-8 when the
// bytes are valid UTF-8 (station files written by other programs rarely carry a mark), else GBK.
QString decodeDailyRainfallText(const QByteArray &bytes);
// The same for a file on disk, decoded by decodeDailyRainfallText (at most
// limits::MaxTextFileBytes and limits::MaxTextFileLines).
bool readDailyRainfall(const QString &path, DailyRainfallSeries &out, QString *error = nullptr,
                       DailyFileKind kind = DailyFileKind::Precipitation);

// Gives every day of series that has no temperature the temperature of the same date in
// temperatures (a series read as DailyFileKind::Temperature).
void mergeTemperatures(DailyRainfallSeries &series, const DailyRainfallSeries &temperatures);

// The calendar years the series covers from 1 January to 31 December with at most 5 % of their
// days missing (a day absent from the file counts as missing), ascending.
QList<int> completeYears(const DailyRainfallSeries &series);

// The rates filled in when the table has none: 50, 55, ..., 90 (%).
QList<double> defaultDesignRates();

// The depth D at which sum(min(x, D)) / sum(x) equals fraction (0..1) for the rain-day depths
// sortedDepths (ascending, all positive). The function is piecewise linear in D, so D is exact.
double depthCapturingFraction(const QList<double> &sortedDepths, double fraction);

// Depths at or below this (mm) are not counted as rain days.
inline constexpr double kMinimumRainDepth = 2.0;
// Fewer complete years than this make a table that may not represent the climate.
inline constexpr int kRecommendedYears = 30;

struct DesignRainfallTable {
    QList<int> years;               // the complete years used
    qsizetype rainDays = 0;         // days counted (more than 2 mm, not snow)
    QList<double> rates;            // %
    QList<double> rainfalls;        // mm, rounded to 0.1
    bool hasFewYears() const { return years.size() < kRecommendedYears; }
    // "使用N个完整年份（A—B年）、M个降雨日。"
    QString summary() const;
    // The warning for fewer than 30 complete years; empty otherwise.
    QString warning() const;
};

// The design rainfall for each rate (0 < rate <= 100) from the complete years of the series in
// [fromYear, toYear] (each bound optional): days over 2 mm count, except days with a mean
// temperature at or below 0 °C (snow); a day without a temperature counts. False with a Chinese
// reason when no complete year or no rain day is left, or a rate is out of range.
bool computeDesignRainfalls(const DailyRainfallSeries &series, const QList<double> &rates,
                            std::optional<int> fromYear, std::optional<int> toYear,
                            DesignRainfallTable &out, QString *error = nullptr);

} // namespace drellow
