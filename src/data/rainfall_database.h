#pragma once
// The rainfall database: regions and their control-rate tables, carried inside the program as
// the encrypted resource RAINDATA and opened from a temporary copy.
#include <optional>
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include "core/result.h"
#include "data/sqlite_connection.h"

namespace drellow {

// What a successful open found: the shown regions of each level.
struct RainfallCounts {
    int cityCount = 0;
    int provinceCount = 0;
};

// The open and its checks. Failures by code:
//   FileWriteFailed / Unavailable — the temporary copy could not be written, or the program
//                                   carries no database: the window ends without a message;
//   Database                      — wrong key, damaged file, a check's query failed: the
//                                   window shows "错误：" + detail (SQLite's own message);
//   BadContent                    — the data version is not programVersion(): the window ends
//                                   without a message.
// The detail is never worded for a box; the command line prints it after its own sentence.
using RainfallOpenResult = Result<RainfallCounts>;

// One row of query Q9: a shown region with a given name.
struct RegionRow {
    qint64 parentId = 0;
    QString name;
};

// The control-rate text of one city (query Q8) and where its figures come from.
struct ControlRateRecord {
    QString data1;    // "rate=rain|rate=rain|..."
    QString source;   // the Source column: the origin of the figures, for users
};

// The daily series a city's table was computed from (T_DailyRain; see simulation_series.h).
struct StoredDailySeries {
    QString station;
    QString firstDay;   // YYYY-MM-DD
    QString days;       // one entry a day: rain in 0.1 mm, 'd' or 's' when the method drops it
    QString source;
};

class RainfallDatabase {
public:
    RainfallDatabase() = default;
    ~RainfallDatabase();   // closes, which removes the temporary copy
    RainfallDatabase(const RainfallDatabase &) = delete;
    RainfallDatabase &operator=(const RainfallDatabase &) = delete;

    // Writes bytes to a new unique file (prefix "tmp") in the private temporary folder and opens it
    // with key; close() removes it.
    // Does nothing but the checks when already open. Then checks the data version and counts
    // the shown regions.
    RainfallOpenResult openCopyOf(const QByteArray &bytes, const QByteArray &key);
    // Opens an existing file in place (tests, tools, drellow-cli's DRELLOW_RAINFALL_DATABASE);
    // same checks. A missing file fails; none is created.
    RainfallOpenResult openFile(const QString &path, const QByteArray &key);
    // The checks alone on an open connection: data version, then the two counts.
    RainfallOpenResult check();
    bool isOpen() const { return connection_.isOpen(); }
    void close();
    // The temporary copy this object wrote (empty when none).
    QString copyPath() const { return copyPath_; }

    // Every query below fails with ErrorCode::Database and SQLite's message when the statement
    // cannot be compiled or a step fails (a damaged page, a missing table): a broken database
    // is never mistaken for one without rows. "No row" is an empty optional or an empty list.

    // Q1: `value` of the first row of T_Options.
    Result<std::optional<QString>> dataVersion() const;
    // Q2 / Q3.
    Result<int> countCities() const;
    Result<int> countProvinces() const;
    int cityCount() const { return cityCount_; }
    int provinceCount() const { return provinceCount_; }

    // Q4: names of the shown top-level regions ordered by Sort (untrimmed, as stored).
    Result<QStringList> provinceNames() const;
    // Q5: id of the first region of that name (any level, shown or not).
    Result<std::optional<qint64>> regionIdByName(const QString &name) const;
    // Q6: names of the shown regions under that parent, ordered by Sort, then id.
    Result<QStringList> cityNames(qint64 parentId) const;
    // Q7: id of the first non-top-level region of that name (shown or not).
    Result<std::optional<qint64>> cityIdByName(const QString &name) const;
    // Q8: the first T_Data row of that city.
    Result<std::optional<ControlRateRecord>> controlRateData(qint64 cityId) const;
    // Q9: the shown regions of that name, in stored order.
    Result<QList<RegionRow>> shownRegionsNamed(const QString &name) const;
    // Q10: the name of the region with that id.
    Result<std::optional<QString>> regionName(qint64 id) const;
    // The first T_DailyRain row of that city (none in a database built without series).
    Result<std::optional<StoredDailySeries>> dailySeries(qint64 cityId) const;

    const SqliteConnection &connection() const { return connection_; }

private:
    SqliteConnection connection_;
    QString copyPath_;
    int cityCount_ = 0;
    int provinceCount_ = 0;
};

// The key the build encrypted RAINDATA with: SQLCipher's raw form x'<64 hex digits>' (no key
// derivation), from the build setting DRELLOW_RAINDATA_KEY.
QByteArray rainfallDatabaseKey();
// The bytes of the embedded RAINDATA resource (empty when it is missing).
QByteArray embeddedRainfallData();

// The program's one connection, shared by the main window, the custom-rate editor and the
// command-line program.
RainfallDatabase &sharedRainfallDatabase();

// The database step of project initialisation: the first call writes RAINDATA to a temporary
// copy and opens it; every call checks the data version and refreshes cityCount/provinceCount.
RainfallOpenResult openRainfallDatabase();

} // namespace drellow
