#pragma once
// The rainfall database: regions and their control-rate tables, carried inside the program as
// the encrypted resource RAINDATA and opened from a temporary copy.
#include <optional>
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include "data/sqlite_connection.h"

namespace drellow {

enum class RainfallOpenStatus {
    Ok,
    CopyMissing,    // the temporary copy could not be written: the program ends without a message
    OpenFailed,     // wrong password, damaged file: message "错误：%S"
    WrongVersion,   // data version is not programVersion(): the program ends without a message
};

struct RainfallOpenResult {
    RainfallOpenStatus status = RainfallOpenStatus::Ok;
    // For OpenFailed the text to show in the "错误" box ("错误：" + the failure's message);
    // for the silent failures a short diagnostic (for the command line), never shown by the GUI.
    QString message;
    int cityCount = 0;
    int provinceCount = 0;
    bool ok() const { return status == RainfallOpenStatus::Ok; }
};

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

class RainfallDatabase {
public:
    RainfallDatabase() = default;
    ~RainfallDatabase();   // closes, which removes the temporary copy
    RainfallDatabase(const RainfallDatabase &) = delete;
    RainfallDatabase &operator=(const RainfallDatabase &) = delete;

    // Writes bytes to a new unique temporary file (prefix "tmpdrellow-<pid>-") and opens it
    // with key; close() removes it.
    // Does nothing but the checks when already open. Then checks the data version and counts
    // the shown regions.
    RainfallOpenResult openCopyOf(const QByteArray &bytes, const QByteArray &key);
    // Opens an existing file in place (tests, tools); same checks.
    RainfallOpenResult openFile(const QString &path, const QByteArray &key);
    // The checks alone on an open connection: data version, then the two counts.
    RainfallOpenResult check();
    bool isOpen() const { return connection_.isOpen(); }
    void close();
    // The temporary copy this object wrote (empty when none).
    QString copyPath() const { return copyPath_; }

    // Q1: `value` of the first row of T_Options; nothing when the query fails or has no row.
    std::optional<QString> dataVersion() const;
    // Q2 / Q3.
    int countCities() const;
    int countProvinces() const;
    int cityCount() const { return cityCount_; }
    int provinceCount() const { return provinceCount_; }

    // Q4: names of the shown top-level regions ordered by Sort (untrimmed, as stored).
    QStringList provinceNames() const;
    // Q5: id of the first region of that name (any level, shown or not).
    std::optional<qint64> regionIdByName(const QString &name) const;
    // Q6: names of the shown regions under that parent, ordered by Sort, then id.
    QStringList cityNames(qint64 parentId) const;
    // Q7: id of the first non-top-level region of that name (shown or not).
    std::optional<qint64> cityIdByName(const QString &name) const;
    // Q8: the first T_Data row of that city.
    std::optional<ControlRateRecord> controlRateData(qint64 cityId) const;
    // Q9: the shown regions of that name, in stored order.
    QList<RegionRow> shownRegionsNamed(const QString &name) const;
    // Q10: the name of the region with that id.
    std::optional<QString> regionName(qint64 id) const;

    const SqliteConnection &connection() const { return connection_; }

private:
    SqliteConnection connection_;
    QString copyPath_;
    int cityCount_ = 0;
    int provinceCount_ = 0;
};

// The password the build encrypted RAINDATA with.
QByteArray rainfallDatabasePassword();
// The bytes of the embedded RAINDATA resource (empty when it is missing).
QByteArray embeddedRainfallData();

// The program's one connection, shared by the main window, the custom-rate editor and the
// command-line program.
RainfallDatabase &sharedRainfallDatabase();

// The database step of project initialisation: the first call writes RAINDATA to a temporary
// copy and opens it; every call checks the data version and refreshes cityCount/provinceCount.
RainfallOpenResult openRainfallDatabase();

} // namespace drellow
