// Daily rainfall series on arbitrary bytes: decoding, both file kinds, the complete years and
// the design rainfalls. The first byte chooses the years the table is computed over.
#include <cmath>
#include <cstdint>
#include <optional>

#include <QByteArray>
#include <QStringList>

#include "core/textfile.h"
#include "data/daily_rainfall.h"
#include "fuzz_support.h"

using namespace drellow;

namespace {

void checkTable(const DailyRainfallSeries &series, std::optional<int> from, std::optional<int> to)
{
    // The rates also fix the order of the table: rainfalls[i] answers rates[i].
    const QList<double> rates = defaultDesignRates();
    DesignRainfallTable table;
    QString error;
    if (!computeDesignRainfalls(series, rates, from, to, table, &error)) {
        // A refused range is a valid outcome, but it must come with a reason.
        FUZZ_CHECK(!error.isEmpty());
        return;
    }
    FUZZ_CHECK(table.rainfalls.size() == rates.size());
    FUZZ_CHECK(!table.years.isEmpty() && table.rainDays > 0);
    double largest = 0;
    for (const DailyRainfallDay &day : series.days) {
        // A day may have no precipitation value; such days are passed over, and largest stays 0
        // when no day has one.
        if (day.precipitation)
            largest = std::max(largest, *day.precipitation);
    }
    // A higher rate never needs less rain, and no rate needs more than the wettest day.
    for (qsizetype i = 0; i < table.rainfalls.size(); ++i) {
        FUZZ_CHECK(std::isfinite(table.rainfalls[i]));
        // The slack of 0.05 is the most that rounding to one decimal can add: with a wettest day
        // of 12.36, a result of 12.4 passes and 12.5 fails.
        FUZZ_CHECK(table.rainfalls[i] >= 0 && table.rainfalls[i] <= largest + 0.05);
        // Neighbours are compared by index, so this holds only while the rates are listed in
        // ascending order.
        if (i > 0)
            FUZZ_CHECK(table.rainfalls[i] >= table.rainfalls[i - 1]);
    }
    FUZZ_CHECK(!table.summary().isEmpty());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const uint8_t mode = data[0];
    // The mode byte is left out; an input of one byte gives an empty text.
    const QByteArray bytes(reinterpret_cast<const char *>(data + 1), static_cast<qsizetype>(size - 1));
    const QStringList lines = splitTextLines(decodeDailyRainfallText(bytes));

    DailyRainfallSeries series;
    QString error;
    if (!parseDailyRainfall(lines, series, &error)) {
        FUZZ_CHECK(!error.isEmpty());
        FUZZ_CHECK(series.days.isEmpty());
        return 0;
    }
    // Dates rise strictly, without duplicates, so front() and back() below are the first and last
    // day.
    for (qsizetype i = 1; i < series.days.size(); ++i)
        FUZZ_CHECK(series.days[i - 1].date < series.days[i].date);

    DailyRainfallSeries temperatures;
    // The same lines are read again as temperatures, and merged only when they parse as that kind
    // too.
    if (parseDailyRainfall(lines, temperatures, nullptr, DailyFileKind::Temperature))
        mergeTemperatures(series, temperatures);
    for (int year : completeYears(series))
        FUZZ_CHECK(series.days.front().date.year() <= year && year <= series.days.back().date.year());

    const int first = series.days.front().date.year();
    const std::optional<int> from = (mode & 1) ? std::optional<int>(first + (mode >> 4)) : std::nullopt;
    // Bits 0 and 1 switch the two limits on; an absent one is passed as nullopt. Mode 0x27 on a
    // series starting in 2000 asks for 2002 to 2001, so reversed ranges are tried as well.
    const std::optional<int> to = (mode & 2) ? std::optional<int>(first + ((mode >> 2) & 3)) : std::nullopt;
    checkTable(series, from, to);
    return 0;
}
