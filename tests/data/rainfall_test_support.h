/*
 * Builds small encrypted SQLite databases from row lists given in code, and writes, reads and
 * encodes the plain files that go with them. makeDatabase creates the three tables and fills them;
 * writeDamagedDatabase calls it, asks SQLite where T_Data lies, then changes the file's raw bytes
 * through readFile and writeFile. Failure comes back as false or an empty array and not as a test
 * assertion, so the calling test has to check the result.
 */
#pragma once
// Helpers for the rainfall tests: real files in temporary folders and small SQLCipher databases
// built with the same schema as the shipped one.
#include <initializer_list>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringEncoder>
#include <QStringList>
#include "data/program_version.h"
#include "data/rainfall_database.h"
#include "data/sqlite_connection.h"

namespace drellow::rainfall_testing {

inline bool writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

inline QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Lines with CR LF, encoded by name ("GBK", "UTF-8", "UTF-16LE", "UTF-16BE"), BOM on request.
inline QByteArray encoded(const QStringList &lines, const char *encoding, bool bom)
{
    QString text;
    for (const QString &line : lines)
        text += line + QStringLiteral("\r\n");
    QStringEncoder encoder(encoding, bom ? QStringEncoder::Flag::WriteBom : QStringEncoder::Flag::Default);
    return encoder.encode(text);
}

// The name points at a u"" literal that must end in a zero, since fromUtf16 gets no length. A
// province has parent 0 and a city has its province's id, as with 武汉 (parent 1) under 湖北 (id 1).
struct CityRow {
    qint64 id;
    const char16_t *name;
    qint64 parent;
    int show;
    int sort;
};

struct DataRow {
    qint64 cityId;
    const char16_t *data1;
};

// A small encrypted database with the shipped schema.
inline bool makeDatabase(const QString &path, const QByteArray &key, const QString &version,
                         std::initializer_list<CityRow> cities, std::initializer_list<DataRow> data)
{
    // Tables left by an earlier call would make CREATE TABLE fail.
    QFile::remove(path);
    SqliteConnection db;
    SqliteOpenSettings settings;
    settings.key = key;
    if (!db.open(path, settings))
        return false;
    if (!db.execute(QStringLiteral("CREATE TABLE T_City (id INTEGER PRIMARY KEY, name TEXT, "
                                   "Parent_id INTEGER, Show INTEGER, Sort INTEGER)"))
        || !db.execute(QStringLiteral("CREATE TABLE T_Data (Cityid INTEGER, Data1 TEXT, Source TEXT)"))
        || !db.execute(QStringLiteral("CREATE TABLE T_Options (name TEXT, value TEXT)")))
        return false;
    SqliteStatement option = db.prepare(QStringLiteral("INSERT INTO T_Options VALUES ('DataVersion', ?1)"));
    option.bind(1, version);
    option.next();
    for (const CityRow &c : cities) {
        SqliteStatement s = db.prepare(QStringLiteral("INSERT INTO T_City VALUES (?1, ?2, ?3, ?4, ?5)"));
        s.bind(1, c.id);
        s.bind(2, QString::fromUtf16(c.name));
        s.bind(3, c.parent);
        s.bind(4, qint64(c.show));
        s.bind(5, qint64(c.sort));
        // next() runs the insert. An INSERT yields no row, so success is read from error().
        s.next();
        if (!s.error().isEmpty())
            return false;
    }
    for (const DataRow &d : data) {
        SqliteStatement s = db.prepare(QStringLiteral("INSERT INTO T_Data VALUES (?1, ?2, 'fixture')"));
        s.bind(1, d.cityId);
        s.bind(2, QString::fromUtf16(d.data1));
        s.next();
        if (!s.error().isEmpty())
            return false;
    }
    return true;
}

enum class Damage { DataPageFlipped, TruncatedAfterCities };

// A database of one city, 湖北-武汉, with the program's key and version (the tables are created
// T_City, T_Data, T_Options: pages 2, 3, 4), then damaged as asked.
inline bool writeDamagedDatabase(const QString &path, Damage damage)
{
    if (!makeDatabase(path, rainfallDatabaseKey(), programVersion(),
                      {{1, u"湖北", 0, 1, 1}, {2, u"武汉", 1, 1, 1}},
                      {{2, u"80=33.6|85=43.5|90=58.2"}}))
        return false;
    qint64 dataPage = 0;
    qint64 pageCount = 0;
    {
        // This scope ends the statements and the connection before the bytes are read and
        // rewritten as a plain file.
        SqliteConnection db;
        SqliteOpenSettings settings;
        settings.key = rainfallDatabaseKey();
        settings.create = false;
        if (!db.open(path, settings))
            return false;
        SqliteStatement root = db.prepare(QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name='T_Data'"));
        SqliteStatement count = db.prepare(QStringLiteral("PRAGMA page_count"));
        if (!root.next() || !count.next())
            return false;
        dataPage = root.integer(0);
        pageCount = count.integer(0);
    }
    QByteArray bytes = readFile(path);
    // Both kinds of damage count on T_Data starting at page 3, behind the schema on page 1 and
    // T_City on page 2. Another layout would damage the wrong table, so it counts as failure.
    if (pageCount < 4 || dataPage != 3 || bytes.size() % pageCount != 0)
        return false;
    const qint64 pageSize = bytes.size() / pageCount;
    if (damage == Damage::DataPageFlipped) {
        // Pages count from 1, so page 3 starts after two pages: with 4096-byte pages the bytes
        // 8292 to 8491 change. The file keeps its size and its other pages.
        for (qint64 i = (dataPage - 1) * pageSize + 100; i < (dataPage - 1) * pageSize + 300; ++i)
            bytes[i] = char(bytes[i] ^ 0x5A);
    } else {
        // The schema and T_City remain, so the schema still names a T_Data whose page is gone.
        bytes.truncate(2 * pageSize);
    }
    return writeFile(path, bytes);
}

} // namespace drellow::rainfall_testing
