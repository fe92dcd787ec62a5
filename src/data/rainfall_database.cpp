#include "data/rainfall_database.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include "core/temporary_files.h"
#include "data/program_version.h"
#include "raindata_password.h"

using namespace Qt::StringLiterals;

namespace drellow {

namespace {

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

// Writes bytes to a new unique file "tmpdrellow-<pid>-XXXXXX" in the temporary folder; it is
// removed when the database closes, or by a later start when this process dies first.
QString writeTemporaryCopy(const QByteArray &bytes)
{
    const QString folder = QFileInfo(QDir::tempPath()).canonicalFilePath();
    QTemporaryFile file(QDir(folder.isEmpty() ? QDir::tempPath() : folder).filePath(temporaryNamePrefix() + u"XXXXXX"_s));
    file.setAutoRemove(false);
    if (!file.open())
        return {};
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        file.remove();
        return {};
    }
    return file.fileName();
}

} // namespace

RainfallOpenResult RainfallDatabase::openCopyOf(const QByteArray &bytes, const QByteArray &key)
{
    if (!connection_.isOpen()) {
        const QString path = writeTemporaryCopy(bytes);
        if (path.isEmpty() || !QFileInfo::exists(path))
            return {RainfallOpenStatus::CopyMissing, u"无法写入雨量数据库的临时副本"_s};
        copyPath_ = path;
        QString error;
        if (!connection_.open(path, connectionSettings(key), &error)) {
            QFile::remove(path);   // useless without its key; the program ends anyway
            copyPath_.clear();
            return {RainfallOpenStatus::OpenFailed, u"错误："_s + error};
        }
    }
    return check();
}

RainfallOpenResult RainfallDatabase::openFile(const QString &path, const QByteArray &key)
{
    if (!connection_.isOpen()) {
        QString error;
        if (!connection_.open(path, connectionSettings(key), &error))
            return {RainfallOpenStatus::OpenFailed, u"错误："_s + error};
    }
    return check();
}

RainfallOpenResult RainfallDatabase::check()
{
    if (!connection_.isOpen())
        return {RainfallOpenStatus::OpenFailed, u"错误：database is not open"_s};
    QString error;
    SqliteStatement q1 = connection_.prepare(u"SELECT * FROM T_Options"_s, &error);
    if (!q1.isValid())
        return {RainfallOpenStatus::OpenFailed, u"错误："_s + error};
    if (!q1.next()) {
        if (!q1.error().isEmpty())
            return {RainfallOpenStatus::OpenFailed, u"错误："_s + q1.error()};
        return {RainfallOpenStatus::WrongVersion, u"雨量数据库没有数据版本"_s};
    }
    const QString version = q1.text(u"value"_s);
    if (version != programVersion())
        return {RainfallOpenStatus::WrongVersion,
                u"雨量数据库的数据版本为“%1”，程序需要“%2”"_s.arg(version, programVersion())};

    cityCount_ = countCities();
    provinceCount_ = countProvinces();
    RainfallOpenResult result;
    result.cityCount = cityCount_;
    result.provinceCount = provinceCount_;
    return result;
}

void RainfallDatabase::close()
{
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

std::optional<QString> RainfallDatabase::dataVersion() const
{
    SqliteStatement q = connection_.prepare(u"SELECT * FROM T_Options"_s);
    if (!q.next())
        return std::nullopt;
    return q.text(u"value"_s);
}

namespace {

int firstInteger(const SqliteConnection &connection, const QString &sql)
{
    SqliteStatement q = connection.prepare(sql);
    return q.next() ? int(q.integer(0)) : 0;
}

QStringList names(SqliteStatement &q)
{
    QStringList out;
    const int column = q.columnIndex(u"name"_s);
    while (q.next())
        out << q.text(column);
    return out;
}

} // namespace

int RainfallDatabase::countCities() const
{
    return firstInteger(connection_, u"SELECT count(*) From T_City WHERE Parent_id>0 AND Show=1"_s);
}

int RainfallDatabase::countProvinces() const
{
    return firstInteger(connection_, u"SELECT count(*) From T_City WHERE Parent_id=0 AND Show=1"_s);
}

QStringList RainfallDatabase::provinceNames() const
{
    SqliteStatement q = connection_.prepare(
        u"SELECT id,name FROM T_City WHERE Parent_id=0 AND Show=1 ORDER BY Sort"_s);
    return names(q);
}

std::optional<qint64> RainfallDatabase::regionIdByName(const QString &name) const
{
    SqliteStatement q = connection_.prepare(u"SELECT id FROM T_City WHERE name=?1"_s);
    q.bind(1, name);
    if (!q.next())
        return std::nullopt;
    return q.integer(0);
}

QStringList RainfallDatabase::cityNames(qint64 parentId) const
{
    SqliteStatement q = connection_.prepare(
        u"SELECT id,name FROM T_City WHERE Parent_id=?1 AND Show=1 ORDER BY Sort,id"_s);
    q.bind(1, parentId);
    return names(q);
}

std::optional<qint64> RainfallDatabase::cityIdByName(const QString &name) const
{
    SqliteStatement q = connection_.prepare(u"SELECT id FROM T_City WHERE name=?1 AND Parent_id<>0"_s);
    q.bind(1, name);
    if (!q.next())
        return std::nullopt;
    return q.integer(0);
}

std::optional<ControlRateRecord> RainfallDatabase::controlRateData(qint64 cityId) const
{
    SqliteStatement q = connection_.prepare(u"SELECT * FROM T_Data WHERE Cityid=?1"_s);
    q.bind(1, cityId);
    if (!q.next())
        return std::nullopt;
    return ControlRateRecord{q.text(u"Data1"_s), q.text(u"Source"_s)};
}

QList<RegionRow> RainfallDatabase::shownRegionsNamed(const QString &name) const
{
    SqliteStatement q = connection_.prepare(u"SELECT * FROM T_City WHERE name=?1 AND Show=1"_s);
    q.bind(1, name);
    QList<RegionRow> rows;
    const int parent = q.columnIndex(u"Parent_id"_s);
    const int nameColumn = q.columnIndex(u"name"_s);
    while (q.next())
        rows.append({q.integer(parent), q.text(nameColumn)});
    return rows;
}

std::optional<QString> RainfallDatabase::regionName(qint64 id) const
{
    SqliteStatement q = connection_.prepare(u"SELECT id,name FROM T_City WHERE id=?1"_s);
    q.bind(1, id);
    if (!q.next())
        return std::nullopt;
    return q.text(1);
}

QByteArray rainfallDatabasePassword()
{
    return QByteArrayLiteral(DRELLOW_RAINDATA_PASSWORD);
}

QByteArray embeddedRainfallData()
{
    QFile resource(u":/RAINDATA"_s);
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
        const QString copy = db.copyPath();
        db.close();
        if (!copy.isEmpty())
            QFile::remove(copy);
    }
};

} // namespace

RainfallDatabase &sharedRainfallDatabase()
{
    static SharedDatabase shared;
    return shared.db;
}

RainfallOpenResult openRainfallDatabase()
{
    RainfallDatabase &db = sharedRainfallDatabase();
    if (db.isOpen())
        return db.check();   // no second copy: only the version check and the counts
    const QByteArray bytes = embeddedRainfallData();
    if (bytes.isEmpty())
        return {RainfallOpenStatus::CopyMissing, u"程序中没有雨量数据库"_s};
    return db.openCopyOf(bytes, rainfallDatabasePassword());
}

} // namespace drellow
