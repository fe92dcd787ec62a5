/*
 * Unpacks the embedded regional rainfall data into a temporary file, opens it through an SQLite
 * connection and answers lookups on it. A shared instance, created on first use, holds the
 * connection, the copy's path and the last counts. Opening goes from resource bytes to temporary
 * file to connection, and ends in the version check and the counts; later calls repeat that last
 * part only. Lookups need an open connection: each compiles its own statement, binds its values,
 * steps through the rows and returns a Result that carries a query failure as an error.
 */
#include "data/rainfall_database.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include "core/temporary_files.h"
#include "data/program_version.h"
#include "raindata_key.h"

using namespace Qt::StringLiterals;

namespace drellow {

namespace {

// Both ways of opening start from these settings; openFile then turns create off.
SqliteOpenSettings connectionSettings(const QByteArray &key)
{
    SqliteOpenSettings settings;
    settings.key = key;
    settings.cacheSizePages = 100000;
    settings.tempStoreInMemory = true;
    settings.normalLocking = true;
    settings.create = true;
    return settings;
}

// Writes bytes to a new unique file in this process's private temporary folder; it is removed
// when the database closes, or by a later start when this process dies first.
QString writeTemporaryCopy(const QByteArray &bytes)
{
    QTemporaryFile file(temporaryNameTemplate());
    // The QTemporaryFile object dies at the end of this function; with automatic removal on, the
    // file would go with it before SQLite could open it.
    file.setAutoRemove(false);
    if (!file.open())
        return {};
    // A short write, as on a full disk, or a failed flush removes the partial file. The empty path
    // returned tells openCopyOf that there is no copy.
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        file.remove();
        return {};
    }
    return file.fileName();
}

} // namespace

RainfallOpenResult RainfallDatabase::openCopyOf(const QByteArray &bytes, const QByteArray &key)
{
    // With a connection already open, bytes and key are ignored and only the checks run.
    if (!connection_.isOpen()) {
        const QString path = writeTemporaryCopy(bytes);
        if (path.isEmpty() || !QFileInfo::exists(path))
            return RainfallOpenResult::failure(ErrorCode::FileWriteFailed, u"无法写入雨量数据库的临时副本"_s);
        copyPath_ = path;
        QString error;
        if (!connection_.open(path, connectionSettings(key), &error)) {
            QFile::remove(path);   // useless without its key; the program ends anyway
            copyPath_.clear();
            return RainfallOpenResult::failure(ErrorCode::Database, error);
        }
    }
    // A failed check leaves the connection open and the copy in place until close().
    return check();
}

RainfallOpenResult RainfallDatabase::openFile(const QString &path, const QByteArray &key)
{
    // copyPath_ is not set here, so close() leaves the caller's file on disk.
    if (!connection_.isOpen()) {
        // An existing file only: a wrong path must not leave an empty database behind.
        SqliteOpenSettings settings = connectionSettings(key);
        settings.create = false;
        QString error;
        if (!connection_.open(path, settings, &error))
            return RainfallOpenResult::failure(ErrorCode::Database, error);
    }
    return check();
}

RainfallOpenResult RainfallDatabase::check()
{
    const Result<std::optional<QString>> version = dataVersion();
    if (!version)
        return version.error();
    if (!version->has_value())
        return RainfallOpenResult::failure(ErrorCode::BadContent, u"雨量数据库没有数据版本"_s);
    // The texts must match exactly: "2.1" and "2.1.0" would count as different versions.
    if (**version != programVersion())
        return RainfallOpenResult::failure(
            ErrorCode::BadContent,
            u"雨量数据库的数据版本为“%1”，程序需要“%2”"_s.arg(**version, programVersion()));

    const Result<int> cities = countCities();
    if (!cities)
        return cities.error();
    const Result<int> provinces = countProvinces();
    if (!provinces)
        return provinces.error();
    // Stored only once both queries have succeeded, so a failed check keeps the previous counts.
    cityCount_ = *cities;
    provinceCount_ = *provinces;
    return RainfallCounts{cityCount_, provinceCount_};
}

void RainfallDatabase::close()
{
    // The connection goes first, because Windows refuses to delete a file that is still open.
    // Clearing the path afterwards makes a second close(), such as the destructor's, harmless.
    connection_.close();
    if (!copyPath_.isEmpty()) {
        QFile::remove(copyPath_);
        copyPath_.clear();
    }
}

RainfallDatabase::~RainfallDatabase()
{
    close();
}

namespace {

// One statement and why it failed, if it did: compiling (prepare) or a step (next).
class Query {
public:
    Query(const SqliteConnection &connection, const QString &sql)
        : statement_(connection.prepare(sql, &prepareError_))
    {
    }
    SqliteStatement &statement() { return statement_; }
    bool failed() const { return !statement_.isValid() || !statement_.error().isEmpty(); }
    Error error() const
    {
        // A statement that never compiled has no error of its own, so the text saved by prepare is
        // used; if that is empty too, a fixed text keeps the detail from being blank.
        const QString detail = statement_.isValid() ? statement_.error() : prepareError_;
        return {ErrorCode::Database, detail.isEmpty() ? u"database is not open"_s : detail};
    }

private:
    // Must stay declared before statement_: members are built in declaration order, and prepare
    // writes into this string while statement_ is being initialised.
    QString prepareError_;
    SqliteStatement statement_;
};

// The first row's column through read, nothing without a row, or the query's error.
template <typename T, typename Read>
Result<std::optional<T>> firstRow(Query &q, Read read)
{
    if (q.statement().next())
        return std::optional<T>(read(q.statement()));
    // next() returns false both at the end of the rows and on an error, so failed() has to be
    // asked before "no row" can be reported.
    if (q.failed())
        return q.error();
    return std::optional<T>();
}

Result<int> countOf(const SqliteConnection &connection, const QString &sql)
{
    Query q(connection, sql);
    const auto count = firstRow<int>(q, [](SqliteStatement &s) { return int(s.integer(0)); });
    if (!count)
        return count.error();
    // count(*) yields one row even for an empty table, so the 0 is only a fallback.
    return count->value_or(0);
}

Result<QStringList> names(Query &q)
{
    QStringList out;
    const int column = q.statement().columnIndex(u"name"_s);
    while (q.statement().next())
        out << q.statement().text(column);
    // An error partway drops the names read so far, so a shortened list is not taken for a
    // complete one.
    if (q.failed())
        return q.error();
    return out;
}

Result<std::optional<qint64>> firstId(Query &q)
{
    return firstRow<qint64>(q, [](SqliteStatement &s) { return s.integer(0); });
}

} // namespace

Result<std::optional<QString>> RainfallDatabase::dataVersion() const
{
    Query q(connection_, u"SELECT * FROM T_Options"_s);
    return firstRow<QString>(q, [](SqliteStatement &s) { return s.text(u"value"_s); });
}

Result<int> RainfallDatabase::countCities() const
{
    // The parent id tells the levels apart: a shown row with Parent_id 3 counts here, one with
    // Parent_id 0 counts in countProvinces().
    return countOf(connection_, u"SELECT count(*) From T_City WHERE Parent_id>0 AND Show=1"_s);
}

Result<int> RainfallDatabase::countProvinces() const
{
    return countOf(connection_, u"SELECT count(*) From T_City WHERE Parent_id=0 AND Show=1"_s);
}

Result<QStringList> RainfallDatabase::provinceNames() const
{
    Query q(connection_, u"SELECT id,name FROM T_City WHERE Parent_id=0 AND Show=1 ORDER BY Sort"_s);
    return names(q);
}

Result<std::optional<qint64>> RainfallDatabase::regionIdByName(const QString &name) const
{
    Query q(connection_, u"SELECT id FROM T_City WHERE name=?1"_s);
    // Binding keeps a quote in a name from being read as SQL. Parameters are numbered from 1,
    // result columns from 0.
    q.statement().bind(1, name);
    return firstId(q);
}

Result<QStringList> RainfallDatabase::cityNames(qint64 parentId) const
{
    Query q(connection_, u"SELECT id,name FROM T_City WHERE Parent_id=?1 AND Show=1 ORDER BY Sort,id"_s);
    q.statement().bind(1, parentId);
    return names(q);
}

Result<std::optional<qint64>> RainfallDatabase::cityIdByName(const QString &name) const
{
    // Where a province and a city share a name, the Parent_id condition skips the province's row,
    // which regionIdByName() could return.
    Query q(connection_, u"SELECT id FROM T_City WHERE name=?1 AND Parent_id<>0"_s);
    q.statement().bind(1, name);
    return firstId(q);
}

Result<std::optional<ControlRateRecord>> RainfallDatabase::controlRateData(qint64 cityId) const
{
    Query q(connection_, u"SELECT * FROM T_Data WHERE Cityid=?1"_s);
    q.statement().bind(1, cityId);
    // SELECT * leaves the column order to the table, so the values are fetched by column name.
    return firstRow<ControlRateRecord>(q, [](SqliteStatement &s) {
        return ControlRateRecord{s.text(u"Data1"_s), s.text(u"Source"_s)};
    });
}

Result<QList<RegionRow>> RainfallDatabase::shownRegionsNamed(const QString &name) const
{
    Query q(connection_, u"SELECT * FROM T_City WHERE name=?1 AND Show=1"_s);
    q.statement().bind(1, name);
    QList<RegionRow> rows;
    const int parent = q.statement().columnIndex(u"Parent_id"_s);
    const int nameColumn = q.statement().columnIndex(u"name"_s);
    while (q.statement().next())
        rows.append({q.statement().integer(parent), q.statement().text(nameColumn)});
    if (q.failed())
        return q.error();
    return rows;
}

Result<std::optional<QString>> RainfallDatabase::regionName(qint64 id) const
{
    Query q(connection_, u"SELECT id,name FROM T_City WHERE id=?1"_s);
    q.statement().bind(1, id);
    // Column 1 is the name; column 0 is the id.
    return firstRow<QString>(q, [](SqliteStatement &s) { return s.text(1); });
}

Result<std::optional<StoredDailySeries>> RainfallDatabase::dailySeries(qint64 cityId) const
{
    // Selecting from a table that does not exist fails to compile. Asking sqlite_master first
    // turns a database without daily series into an empty result instead of an error.
    Query exists(connection_, u"SELECT count(*) FROM sqlite_master WHERE type='table' AND name='T_DailyRain'"_s);
    const auto tables = firstRow<qint64>(exists, [](SqliteStatement &s) { return s.integer(0); });
    if (!tables)
        return tables.error();
    if (tables->value_or(0) == 0)
        return std::optional<StoredDailySeries>();
    Query q(connection_, u"SELECT Station, FirstDay, Days, Source FROM T_DailyRain WHERE Cityid=?1"_s);
    q.statement().bind(1, cityId);
    return firstRow<StoredDailySeries>(q, [](SqliteStatement &s) {
        // The positions follow the SELECT list, which is in the order of the struct's fields;
        // change both together.
        return StoredDailySeries{s.text(0), s.text(1), s.text(2), s.text(3)};
    });
}

QByteArray rainfallDatabaseKey()
{
    return QByteArrayLiteral(DRELLOW_RAINDATA_KEY);
}

QByteArray embeddedRainfallData()
{
    QFile resource(u":/RAINDATA"_s);
    // A missing resource and an empty one look the same to the caller: openRainfallDatabase()
    // reports both as Unavailable.
    if (!resource.open(QIODevice::ReadOnly))
        return {};
    return resource.readAll();
}

namespace {

// Closes the connection and removes the temporary copy when the program ends.
struct SharedDatabase {
    RainfallDatabase db;
    ~SharedDatabase()
    {
        // Read before close(), which clears the path even when its own removal failed; the remove
        // below is then a second try, and does nothing if the file is already gone.
        const QString copy = db.copyPath();
        db.close();
        if (!copy.isEmpty())
            QFile::remove(copy);
    }
};

} // namespace

RainfallDatabase &sharedRainfallDatabase()
{
    // A local static is built on the first call and destroyed at normal program exit, which is
    // when the copy is deleted.
    static SharedDatabase shared;
    return shared.db;
}

RainfallOpenResult openRainfallDatabase()
{
    RainfallDatabase &db = sharedRainfallDatabase();
    // After a failed open the connection is still closed, so the next call goes on below and
    // writes a fresh copy.
    if (db.isOpen())
        return db.check();   // no second copy: only the version check and the counts
    const QByteArray bytes = embeddedRainfallData();
    if (bytes.isEmpty())
        return RainfallOpenResult::failure(ErrorCode::Unavailable, u"程序中没有雨量数据库"_s);
    return db.openCopyOf(bytes, rainfallDatabaseKey());
}

} // namespace drellow
