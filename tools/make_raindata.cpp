// Build step: turns the rainfall sources (resources/rainfall/*.csv) into the encrypted SQLite
// database that the program carries as RAINDATA.
//
//   make_raindata REGIONS_CSV CONTROL_RATES_CSV OUTPUT_DB KEY DATA_VERSION [DAILY_SERIES_CSV]
//
// KEY as SQLCipher takes it: a passphrase, or x'<64 hex digits>' for a raw key (the build uses one).
//
// T_City holds every province (Parent_id 0) and city; a city is shown when it has a control-rate
// table, a province when one of its cities is shown. T_Data holds one row per table with the
// origin of its figures in Source. T_Options holds the data version. T_DailyRain holds the daily
// series the tables were computed from (raindata_daily.h).
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>
#include <sqlcipher/sqlite3.h>
#include "raindata_daily.h"

namespace {

using Row = std::vector<std::string>;

// RFC 4180 records: quoted fields may hold commas, quotes (doubled) and line breaks.
bool readCsv(const std::string &path, std::vector<Row> &rows)
{
    // Binary mode leaves the line ends as they are in the file; the loop below handles them
    // itself.
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::stringstream buffer;
    buffer << in.rdbuf();
    const std::string text = buffer.str();
    Row row;
    std::string field;
    bool quoted = false;
    // Tells a record that has begun from a blank line. A line holding only "" becomes a row with
    // one empty field, while a blank line adds no row.
    bool any = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            // The doubled quote has to be tested before the closing one: "a""b" in the file yields
            // a"b.
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
                field += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == '"') {
            quoted = true;
            any = true;
        } else if (c == ',') {
            row.push_back(field);
            field.clear();
            any = true;
        } else if (c == '\n' || c == '\r') {
            // A CR LF pair counts as one line end; a lone CR or LF ends the record as well.
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            if (any || !field.empty()) {
                row.push_back(field);
                rows.push_back(row);
            }
            row.clear();
            field.clear();
            any = false;
        } else {
            field += c;
            any = true;
        }
    }
    // The last record may lack a line end and is added here.
    if (any || !field.empty()) {
        row.push_back(field);
        rows.push_back(row);
    }
    return true;
}

// Owns the connection. sqlite3_close refuses while statements are still open, so each Statement
// has to be declared after the Database and is then destroyed before it. Closing a null handle
// does nothing.
struct Database {
    sqlite3 *db = nullptr;
    ~Database() { sqlite3_close(db); }
    bool exec(const char *sql)
    {
        char *message = nullptr;
        if (sqlite3_exec(db, sql, nullptr, nullptr, &message) == SQLITE_OK)
            return true;
        // The message is allocated by SQLite and has to go back through sqlite3_free.
        std::fprintf(stderr, "make_raindata: %s\n  in: %s\n", message ? message : "?", sql);
        sqlite3_free(message);
        return false;
    }
};

// Owns one prepared statement. Finalizing null is allowed, so a failed prepare needs no special
// case.
struct Statement {
    sqlite3_stmt *stmt = nullptr;
    ~Statement() { sqlite3_finalize(stmt); }
};

// A number as the program reads table texts: digits with at most one '.'.
bool parseDecimal(const std::string &text, double &value)
{
    // "5" and "12.5" pass; "", ".5", "5.", "-1" and "1.2.3" are refused.
    if (text.empty() || text.find_first_not_of("0123456789.") != std::string::npos
        || text.find('.') != text.rfind('.') || text.front() == '.' || text.back() == '.')
        return false;
    value = std::stod(text);
    return true;
}

// "rate=rain|rate=rain|...": at least two pairs, rates and rainfalls both ascending, rates
// within 0..100. The estimator and the interpolation rely on that order.
bool validTable(const std::string &text)
{
    std::stringstream pairs(text);
    std::string pair;
    // Starting below zero lets a first pair of 0=0 pass the comparisons.
    double lastRate = -1, lastRain = -1;
    int count = 0;
    while (std::getline(pairs, pair, '|')) {
        const size_t eq = pair.find('=');
        double rate = 0, rain = 0;
        // Rates have to rise strictly, while rainfall may stay level: "60=12|70=12" passes,
        // "60=12|60=15" does not. The text is split at the first '=', so a second one fails as
        // part of the rainfall.
        if (eq == std::string::npos || !parseDecimal(pair.substr(0, eq), rate)
            || !parseDecimal(pair.substr(eq + 1), rain) || rate > 100 || rate <= lastRate
            || rain < lastRain)
            return false;
        lastRate = rate;
        lastRain = rain;
        ++count;
    }
    return count >= 2;
}

// Returns false, so that callers can report and leave in one statement.
bool fail(const std::string &what)
{
    std::fprintf(stderr, "make_raindata: %s\n", what.c_str());
    return false;
}

// Checks the regions and control rates before it touches the output, then fills the database in a
// single transaction. On false the transaction has not been committed, and main removes the file.
bool build(const std::string &regionsPath, const std::string &ratesPath,
           const std::string &output, const std::string &key, const std::string &version,
           const std::string &dailyPath)
{
    std::vector<Row> regions, rates;
    // The first row is the header, so fewer than two rows means that there are no regions.
    if (!readCsv(regionsPath, regions) || regions.size() < 2)
        return fail("cannot read " + regionsPath);
    if (!readCsv(ratesPath, rates) || rates.empty())
        return fail("cannot read " + ratesPath);

    // Maps province and city to the table text and its source. A later row for the same pair
    // replaces the earlier one.
    std::map<std::pair<std::string, std::string>, std::pair<std::string, std::string>> tables;
    for (size_t i = 1; i < rates.size(); ++i) {
        const Row &r = rates[i];
        // Row numbers in the messages start at 1 with the header, hence i + 1.
        if (r.size() != 4)
            return fail("control rates: row " + std::to_string(i + 1) + " has not 4 fields");
        if (!validTable(r[2]))
            return fail("control rates: row " + std::to_string(i + 1) + " (" + r[0] + "-" + r[1]
                        + ") is not an ascending list of rate=rain pairs");
        tables[{r[0], r[1]}] = {r[2], r[3]};
    }
    // Gathered in a pass of its own, because a province is inserted at its first city, when it is
    // not yet known whether a later city has a table.
    std::set<std::string> shownProvinces;
    for (size_t i = 1; i < regions.size(); ++i) {
        if (regions[i].size() != 4)
            return fail("regions: row " + std::to_string(i + 1) + " has not 4 fields");
        if (tables.count({regions[i][0], regions[i][1]}))
            shownProvinces.insert(regions[i][0]);
    }

    // An old file would be opened instead of created, and its tables would collide with the CREATE
    // TABLE statements. A file that does not exist is no error here.
    std::remove(output.c_str());
    Database d;
    if (sqlite3_open_v2(output.c_str(), &d.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                        nullptr) != SQLITE_OK)
        return fail("cannot create " + output);
    // SQLCipher needs the key before the first statement that reads or writes the database.
    if (sqlite3_key(d.db, key.data(), int(key.size())) != SQLITE_OK)
        return fail("cannot set the key");
    // The encoding can only be chosen while the database is still empty, so it comes before the
    // tables. BEGIN comes last and puts all the inserts below into one transaction.
    if (!d.exec("PRAGMA encoding = 'UTF-8'")
        || !d.exec("CREATE TABLE T_City (id INTEGER PRIMARY KEY, name TEXT NOT NULL, "
                   "Parent_id INTEGER NOT NULL, Show INTEGER NOT NULL, Sort INTEGER NOT NULL)")
        || !d.exec("CREATE TABLE T_Data (Cityid INTEGER NOT NULL, Data1 TEXT NOT NULL, "
                   "Source TEXT NOT NULL DEFAULT '')")
        || !d.exec("CREATE TABLE T_Options (name TEXT NOT NULL, value TEXT NOT NULL)")
        || !d.exec("BEGIN"))
        return false;

    Statement city, data, option;
    sqlite3_prepare_v2(d.db, "INSERT INTO T_City (id, name, Parent_id, Show, Sort) "
                             "VALUES (?1, ?2, ?3, ?4, ?5)", -1, &city.stmt, nullptr);
    sqlite3_prepare_v2(d.db, "INSERT INTO T_Data (Cityid, Data1, Source) VALUES (?1, ?2, ?3)",
                       -1, &data.stmt, nullptr);
    sqlite3_prepare_v2(d.db, "INSERT INTO T_Options (name, value) VALUES ('DataVersion', ?1)",
                       -1, &option.stmt, nullptr);
    // The results of the prepare calls are not looked at; a failed one leaves its statement null.
    if (!city.stmt || !data.stmt || !option.stmt)
        return fail(sqlite3_errmsg(d.db));

    auto insertCity = [&](sqlite3_int64 id, const std::string &name, sqlite3_int64 parent,
                          int show, int sort) {
        // A statement that has been stepped has to be reset before it takes new values.
        sqlite3_reset(city.stmt);
        sqlite3_bind_int64(city.stmt, 1, id);
        sqlite3_bind_text(city.stmt, 2, name.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int64(city.stmt, 3, parent);
        sqlite3_bind_int(city.stmt, 4, show);
        sqlite3_bind_int(city.stmt, 5, sort);
        return sqlite3_step(city.stmt) == SQLITE_DONE;
    };

    // Receives only the cities with a control-rate table, so the daily series can refer to no
    // others.
    CityIds cityIds;
    std::map<std::string, sqlite3_int64> provinceIds;
    // Provinces and cities share one counter. A province with two cities gets 1 and its cities 2
    // and 3; the next province gets 4. Counting from 1 keeps 0 free as the parent of provinces.
    sqlite3_int64 nextId = 1;
    size_t used = 0;
    for (size_t i = 1; i < regions.size(); ++i) {
        const Row &r = regions[i];
        const std::string &province = r[0], &name = r[1];
        auto found = provinceIds.find(province);
        // The first row of a province creates its entry and sets its sort number; the number in
        // its later rows is not used. The rows of a province need not be adjacent.
        if (found == provinceIds.end()) {
            const sqlite3_int64 id = nextId++;
            found = provinceIds.emplace(province, id).first;
            if (!insertCity(id, province, 0, shownProvinces.count(province) ? 1 : 0,
                            std::stoi(r[2])))
                return fail(sqlite3_errmsg(d.db));
        }
        const sqlite3_int64 id = nextId++;
        const auto table = tables.find({province, name});
        const bool shown = table != tables.end();
        if (!insertCity(id, name, found->second, shown ? 1 : 0, std::stoi(r[3])))
            return fail(sqlite3_errmsg(d.db));
        if (shown) {
            ++used;
            cityIds[{province, name}] = id;
            sqlite3_reset(data.stmt);
            sqlite3_bind_int64(data.stmt, 1, id);
            sqlite3_bind_text(data.stmt, 2, table->second.first.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(data.stmt, 3, table->second.second.c_str(), -1, SQLITE_TRANSIENT);
            if (sqlite3_step(data.stmt) != SQLITE_DONE)
                return fail(sqlite3_errmsg(d.db));
        }
    }
    // Every table should have met its city in the loop above. With three tables and only two of
    // them matched, the build stops here.
    if (used != tables.size())
        return fail("a control-rate table names a region that regions.csv lacks");
    if (!dailyPath.empty()) {
        std::vector<Row> daily;
        // Series files are named relative to the folder of this CSV: "a/b/index.csv" gives "a/b/",
        // and a bare "index.csv" gives an empty prefix.
        const size_t slash = dailyPath.find_last_of('/');
        if (!readCsv(dailyPath, daily) || daily.empty())
            return fail("cannot read " + dailyPath);
        // Uses the same connection, so its table and rows belong to the open transaction. It
        // prints its own reason on failure.
        if (!addDailySeries(d.db, daily, slash == std::string::npos ? "" : dailyPath.substr(0, slash + 1),
                            cityIds))
            return false;
    }
    sqlite3_bind_text(option.stmt, 1, version.c_str(), -1, SQLITE_TRANSIENT);
    if (sqlite3_step(option.stmt) != SQLITE_DONE)
        return fail(sqlite3_errmsg(d.db));
    return d.exec("COMMIT");
}

} // namespace

// Exit code 2 stands for wrong arguments and 1 for a failed build. An omitted daily series is
// passed on as an empty path.
int main(int argc, char **argv)
{
    if (argc != 6 && argc != 7) {
        std::fprintf(stderr, "usage: make_raindata REGIONS_CSV CONTROL_RATES_CSV OUTPUT_DB "
                             "KEY DATA_VERSION [DAILY_SERIES_CSV]\n");
        return 2;
    }
    if (!build(argv[1], argv[2], argv[3], argv[4], argv[5], argc == 7 ? argv[6] : "")) {
        // The connection was closed when build returned, so the file can go. This also removes an
        // earlier output when the sources were refused before the new one was opened.
        std::remove(argv[3]);
        return 1;
    }
    return 0;
}
