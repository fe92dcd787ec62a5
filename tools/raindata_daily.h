#pragma once
// Build step helper of make_raindata: the daily series of the stations the control-rate tables
// were computed from, stored one row per city in T_DailyRain.
#include <map>
#include <string>
#include <utility>
#include <vector>
#include <sqlcipher/sqlite3.h>

using CityIds = std::map<std::pair<std::string, std::string>, sqlite3_int64>;

// The rows of the index (header first: province,city,station,file,first_year,last_year,source;
// files relative to folder): checks every file holds each day of its window once and in order,
// and writes T_DailyRain. False with a message on stderr.
bool addDailySeries(sqlite3 *db, const std::vector<std::vector<std::string>> &index,
                    const std::string &folder, const CityIds &cities);
