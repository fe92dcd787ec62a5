#pragma once
// A thin RAII layer over the SQLite (SQLCipher) C API: one connection, one statement at a time.
// Values always reach a statement as bound parameters, never pasted into its text.
#include <QByteArray>
#include <QString>

struct sqlite3;
struct sqlite3_stmt;

namespace drellow {

class SqliteConnection;

class SqliteStatement {
public:
    SqliteStatement() = default;
    SqliteStatement(const SqliteStatement &) = delete;
    SqliteStatement &operator=(const SqliteStatement &) = delete;
    SqliteStatement(SqliteStatement &&other) noexcept;
    SqliteStatement &operator=(SqliteStatement &&other) noexcept;
    ~SqliteStatement();

    bool isValid() const { return stmt_ != nullptr; }

    // Parameters are numbered from 1.
    bool bind(int index, const QString &value);
    bool bind(int index, qint64 value);

    // Advances to the next row: true while there is one. False at the end or on an error
    // (then error() is non-empty).
    bool next();
    QString error() const { return error_; }

    int columnCount() const;
    // Index of a column by name (case-insensitive), or -1.
    int columnIndex(const QString &name) const;
    QString text(int column) const;
    qint64 integer(int column) const;
    QString text(const QString &column) const;
    qint64 integer(const QString &column) const;

private:
    friend class SqliteConnection;
    SqliteStatement(sqlite3 *db, sqlite3_stmt *stmt) : db_(db), stmt_(stmt) {}
    sqlite3 *db_ = nullptr;
    sqlite3_stmt *stmt_ = nullptr;
    QString error_;
};

struct SqliteOpenSettings {
    QByteArray key;              // page-encryption key (passphrase or x'hex'); empty for a plain database
    int cacheSizePages = 100000;
    bool tempStoreInMemory = true;
    bool normalLocking = true;
    bool create = true;          // read-write, create if missing
};

class SqliteConnection {
public:
    SqliteConnection() = default;
    SqliteConnection(const SqliteConnection &) = delete;
    SqliteConnection &operator=(const SqliteConnection &) = delete;
    SqliteConnection(SqliteConnection &&other) noexcept;
    SqliteConnection &operator=(SqliteConnection &&other) noexcept;
    ~SqliteConnection();

    // Opens the file, applies the key first and then the other settings, and reads the schema
    // so that a wrong key or a damaged file fails here. False with SQLite's message in *error.
    bool open(const QString &path, const SqliteOpenSettings &settings, QString *error = nullptr);
    void close();
    bool isOpen() const { return db_ != nullptr; }

    // An invalid statement (with the reason in *error) when the text does not compile.
    SqliteStatement prepare(const QString &sql, QString *error = nullptr) const;
    // Runs a statement without results (DDL, PRAGMA, INSERT with bound values via prepare()).
    bool execute(const QString &sql, QString *error = nullptr) const;

    QString lastError() const;
    sqlite3 *handle() const { return db_; }

private:
    sqlite3 *db_ = nullptr;
};

} // namespace drellow
