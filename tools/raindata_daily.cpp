// T_DailyRain (Cityid, Station, FirstDay, Days, Source): Days holds one entry a day from
// FirstDay on, joined by ',': the rainfall in 0.1 mm, followed by 'd' when the design method
// drops the day as 2 mm or less, by 's' when it drops it as snowfall (daily mean temperature at
// or below 0 °C); an empty entry is a missing day.
#include "raindata_daily.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

namespace {

bool fail(const std::string &what)
{
    std::fprintf(stderr, "make_raindata: %s\n", what.c_str());
    return false;
}

// Splits plain fields without quoting. There is always at least one field, and "2001-01-01,,"
// gives three, the last two empty. Dropping CR keeps it out of the last field of files with CR LF
// line ends.
std::vector<std::string> splitComma(const std::string &line)
{
    std::vector<std::string> fields;
    std::string field;
    for (char c : line) {
        if (c == ',') {
            fields.push_back(field);
            field.clear();
        } else if (c != '\r') {
            field += c;
        }
    }
    fields.push_back(field);
    return fields;
}

// "12.3", "0", "7.0": the value in tenths, exactly (at most one decimal).
bool parseTenths(const std::string &text, long &tenths)
{
    const size_t dot = text.find('.');
    const std::string whole = text.substr(0, dot);
    const std::string fraction = dot == std::string::npos ? std::string() : text.substr(dot + 1);
    // "12.3" becomes 123 and "7" becomes 70; ".5", "-1" and "12.34" are refused. Five digits at
    // most keep the result at or below 999999, which fits a long everywhere.
    if (whole.empty() || whole.size() > 5 || fraction.size() > 1
        || whole.find_first_not_of("0123456789") != std::string::npos
        || fraction.find_first_not_of("0123456789") != std::string::npos)
        return false;
    tenths = std::stol(whole) * 10 + (fraction.empty() ? 0 : fraction[0] - '0');
    return true;
}

// 2004 and 2000 are leap years, 1900 is not.
bool isLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// The dates of [firstYear, lastYear] as YYYY-MM-DD, in order.
std::vector<std::string> calendar(int firstYear, int lastYear)
{
    static const int lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    std::vector<std::string> dates;
    for (int y = firstYear; y <= lastYear; ++y) {
        for (int m = 1; m <= 12; ++m) {
            const int days = lengths[m - 1] + (m == 2 && isLeap(y) ? 1 : 0);
            for (int d = 1; d <= days; ++d) {
                char text[32];
                std::snprintf(text, sizeof text, "%04d-%02d-%02d", y, m, d);
                dates.emplace_back(text);
            }
        }
    }
    return dates;
}

// The Days text of one series file, or false.
bool readSeries(const std::string &path, int firstYear, int lastYear, std::string &days)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return fail("cannot read " + path);
    // The file has to match this list day by day. index counts the days accepted so far and so
    // points to the next one expected.
    const std::vector<std::string> dates = calendar(firstYear, lastYear);
    std::string line;
    std::getline(in, line);   // header
    size_t index = 0;
    std::ostringstream out;
    while (std::getline(in, line)) {
        if (line.empty() || line == "\r")
            continue;
        const std::vector<std::string> f = splitComma(line);
        const std::string where = path + ": " + (f.empty() ? std::string() : f[0]);
        // The bound is tested before dates[index] is read. A skipped, repeated or misplaced day
        // fails here; a day without a measurement still needs its line, with an empty second
        // field.
        if (f.size() != 3 || index >= dates.size() || f[0] != dates[index])
            return fail(where + ": expected the day " + (index < dates.size() ? dates[index] : "after the window")
                        + " as date,precip_mm,tmean_c");
        // The comma is written before the test for a missing day, so such a day keeps its place:
        // 12.0 mm, missing, 1.5 mm gives "120,,15d".
        if (index > 0)
            out << ',';
        ++index;
        if (f[1].empty())
            continue;   // missing day
        long tenths = 0;
        if (!parseTenths(f[1], tenths))
            return fail(where + ": precipitation is not a number of 0.1 mm");
        // A missing temperature counts as above freezing, so the day is not marked as snowfall.
        double temperature = 1;
        if (!f[2].empty()) {
            char *end = nullptr;
            temperature = std::strtod(f[2].c_str(), &end);
            // The number has to fill the whole field: "3x" stops early, and a field without digits
            // leaves end at the start.
            if (end == f[2].c_str() || *end != '\0')
                return fail(where + ": temperature is not a number");
        }
        out << tenths;
        // The small amount is tested first: 2.0 mm gives "20d" even in frost, while 2.1 mm gives
        // "21s" at -3 °C and "21" at 5 °C.
        if (tenths <= 20)
            out << 'd';
        else if (temperature <= 0)
            out << 's';
    }
    // Too few days are caught here, too many in the loop. dates is not empty, because the caller
    // has refused a first year after the last.
    if (index != dates.size())
        return fail(path + ": the window ends before " + dates.back());
    days = out.str();
    return true;
}

} // namespace

// Creates the table and adds one row per record of the index, whose first row is the header. It
// neither begins nor commits a transaction; that is left to the caller.
bool addDailySeries(sqlite3 *db, const std::vector<std::vector<std::string>> &index,
                    const std::string &folder, const CityIds &cities)
{
    char *message = nullptr;
    if (sqlite3_exec(db, "CREATE TABLE T_DailyRain (Cityid INTEGER NOT NULL, Station TEXT NOT NULL, "
                         "FirstDay TEXT NOT NULL, Days TEXT NOT NULL, Source TEXT NOT NULL)",
                     nullptr, nullptr, &message) != SQLITE_OK) {
        // The text is copied before SQLite's buffer is freed.
        const std::string why = message ? message : "?";
        sqlite3_free(message);
        return fail(why);
    }
    sqlite3_stmt *insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO T_DailyRain (Cityid, Station, FirstDay, Days, Source) "
                           "VALUES (?1, ?2, ?3, ?4, ?5)", -1, &insert, nullptr);
    if (!insert)
        return fail(sqlite3_errmsg(db));
    // From here on errors clear ok instead of returning, so that the statement is finalized at the
    // end. Left open, it would keep the caller's sqlite3_close from closing the connection.
    bool ok = true;
    for (size_t row = 1; ok && row < index.size(); ++row) {
        const std::vector<std::string> &f = index[row];
        if (f.size() != 7) {
            ok = fail("daily series: row " + std::to_string(row + 1) + " has not 7 fields");
            break;
        }
        const auto city = cities.find({f[0], f[1]});
        if (city == cities.end()) {
            ok = fail("daily series: no control-rate table for " + f[0] + "-" + f[1]);
            break;
        }
        const int first = std::stoi(f[4]), last = std::stoi(f[5]);
        std::string days;
        // The years are compared first, since readSeries needs at least one day in its window.
        if (first > last || !readSeries(folder + f[3], first, last, days)) {
            ok = fail("daily series: the series of " + f[1] + " is unusable");
            break;
        }
        // The window starts on 1 January of the first year, the same day with which calendar
        // begins.
        const std::string firstDay = std::to_string(first) + "-01-01";
        sqlite3_reset(insert);
        sqlite3_bind_int64(insert, 1, city->second);
        sqlite3_bind_text(insert, 2, f[2].c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 3, firstDay.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 4, days.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 5, f[6].c_str(), -1, SQLITE_TRANSIENT);
        if (sqlite3_step(insert) != SQLITE_DONE)
            ok = fail(sqlite3_errmsg(db));
    }
    sqlite3_finalize(insert);
    return ok;
}
