/*
 * Opens plain or encrypted SQLite databases and runs SQL on them, with destructors freeing the
 * handles. A connection is opened first; prepare() then returns a statement that owns its compiled
 * SQL, takes its parameters through bind() and is stepped by next(), after which the column
 * readers see the current row. Failures come back as false or as an invalid statement, with
 * SQLite's message as text.
 */
#include "data/sqlite_connection.h"

#include <utility>
#include <QDir>
#include <sqlcipher/sqlite3.h>

namespace drellow {

namespace {

// sqlite3_open_v2 leaves a null handle when it cannot allocate the connection, hence the fixed
// text. The message is copied because later calls on the connection may overwrite SQLite's buffer.
QString messageOf(sqlite3 *db)
{
    return db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("out of memory");
}

} // namespace

// The source is left with null handles, so the compiled statement is finalized once and the source
// answers isValid() with false.
SqliteStatement::SqliteStatement(SqliteStatement &&other) noexcept
    : db_(std::exchange(other.db_, nullptr)), stmt_(std::exchange(other.stmt_, nullptr)),
      error_(std::move(other.error_))
{
}

SqliteStatement &SqliteStatement::operator=(SqliteStatement &&other) noexcept
{
    if (this != &other) {
        // The statement held so far must be released before its pointer is overwritten.
        sqlite3_finalize(stmt_);
        db_ = std::exchange(other.db_, nullptr);
        stmt_ = std::exchange(other.stmt_, nullptr);
        error_ = std::move(other.error_);
    }
    return *this;
}

SqliteStatement::~SqliteStatement()
{
    // sqlite3_finalize ignores null, so default-constructed and moved-from statements need no
    // check.
    sqlite3_finalize(stmt_);
}

bool SqliteStatement::bind(int index, const QString &value)
{
    if (!stmt_)
        return false;
    const QByteArray utf8 = value.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes; utf8 is gone when this method returns, before
    // next() reads the parameter.
    return sqlite3_bind_text(stmt_, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT)
           == SQLITE_OK;
}

bool SqliteStatement::bind(int index, qint64 value)
{
    return stmt_ && sqlite3_bind_int64(stmt_, index, value) == SQLITE_OK;
}

bool SqliteStatement::next()
{
    if (!stmt_)
        return false;
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW)
        return true;
    // Anything but a row or the normal end is an error. The text is fetched at once, before
    // another call on the connection replaces it.
    if (rc != SQLITE_DONE)
        error_ = messageOf(db_);
    return false;
}

int SqliteStatement::columnCount() const
{
    return stmt_ ? sqlite3_column_count(stmt_) : 0;
}

int SqliteStatement::columnIndex(const QString &name) const
{
    for (int i = 0; i < columnCount(); ++i) {
        // With duplicate names the leftmost column wins. An invalid statement has no columns, so
        // the loop ends at once and the result is -1.
        if (QString::fromUtf8(sqlite3_column_name(stmt_, i)).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QString SqliteStatement::text(int column) const
{
    if (!stmt_ || column < 0 || column >= columnCount())
        return {};
    // The text must be fetched before its length: the call may convert the value to UTF-8, and
    // sqlite3_column_bytes then counts the converted bytes. An SQL NULL gives a null pointer and
    // length 0, hence an empty string.
    const auto *data = reinterpret_cast<const char *>(sqlite3_column_text(stmt_, column));
    return QString::fromUtf8(data, sqlite3_column_bytes(stmt_, column));
}

qint64 SqliteStatement::integer(int column) const
{
    if (!stmt_ || column < 0 || column >= columnCount())
        return 0;
    return sqlite3_column_int64(stmt_, column);
}

QString SqliteStatement::text(const QString &column) const
{
    // An unknown name becomes index -1, which the overload by number answers with an empty text;
    // integer() gives 0 the same way.
    return text(columnIndex(column));
}

qint64 SqliteStatement::integer(const QString &column) const
{
    return integer(columnIndex(column));
}

SqliteConnection::SqliteConnection(SqliteConnection &&other) noexcept
    : db_(std::exchange(other.db_, nullptr))
{
}

SqliteConnection &SqliteConnection::operator=(SqliteConnection &&other) noexcept
{
    if (this != &other) {
        close();
        db_ = std::exchange(other.db_, nullptr);
    }
    return *this;
}

SqliteConnection::~SqliteConnection()
{
    close();
}

void SqliteConnection::close()
{
    if (db_) {
        // The v2 form may be called while statements are still open: SQLite keeps the connection
        // until the last of them is finalized.
        sqlite3_close_v2(db_);
        db_ = nullptr;
    }
}

bool SqliteConnection::open(const QString &path, const SqliteOpenSettings &settings, QString *error)
{
    close();
    // Callers pass the message as an argument, so it is read from the handle before close() gives
    // that handle up. The connection ends up closed after every failure.
    auto fail = [&](const QString &message) {
        if (error)
            *error = message;
        close();
        return false;
    };

    // Without the create flag a missing file is an error instead of a new empty database.
    int flags = SQLITE_OPEN_READWRITE;
    if (settings.create)
        flags |= SQLITE_OPEN_CREATE;
    // SQLite takes UTF-8 file names on every system (on Windows it converts them to UTF-16
    // itself); the local 8-bit encoding would lose a Chinese folder name there.
    const QByteArray name = QDir::toNativeSeparators(path).toUtf8();
    if (sqlite3_open_v2(name.constData(), &db_, flags, nullptr) != SQLITE_OK)
        return fail(messageOf(db_));

    // The key must come before anything touches the file.
    if (!settings.key.isEmpty()
        && sqlite3_key(db_, settings.key.constData(), int(settings.key.size())) != SQLITE_OK)
        return fail(messageOf(db_));

    QString message;
    if (!execute(QStringLiteral("PRAGMA cache_size = %1").arg(settings.cacheSizePages), &message))
        return fail(message);
    if (settings.tempStoreInMemory && !execute(QStringLiteral("PRAGMA temp_store = MEMORY"), &message))
        return fail(message);
    if (settings.normalLocking && !execute(QStringLiteral("PRAGMA locking_mode = NORMAL"), &message))
        return fail(message);
    // SQLite fixes the text encoding when a database is first written, so this affects a new file
    // and leaves an existing one as it is.
    if (settings.create && !execute(QStringLiteral("PRAGMA encoding = 'UTF-8'"), &message))
        return fail(message);

    // Reading the schema decrypts the first page: a wrong key or a damaged header fails here.
    SqliteStatement probe = prepare(QStringLiteral("SELECT count(*) FROM sqlite_master"), &message);
    if (!probe.isValid())
        return fail(message);
    // A false result alone is not a failure; the error text decides. When fail() closes the
    // connection here, probe is still open and is finalized on return.
    if (!probe.next() && !probe.error().isEmpty())
        return fail(probe.error());
    return true;
}

SqliteStatement SqliteConnection::prepare(const QString &sql, QString *error) const
{
    if (!db_) {
        if (error)
            *error = QStringLiteral("database is not open");
        return {};
    }
    sqlite3_stmt *stmt = nullptr;
    const QByteArray utf8 = sql.toUtf8();
    // No tail pointer is requested, so just the first statement of the text is compiled and
    // anything after it is ignored.
    if (sqlite3_prepare_v2(db_, utf8.constData(), int(utf8.size()), &stmt, nullptr) != SQLITE_OK) {
        if (error)
            *error = messageOf(db_);
        sqlite3_finalize(stmt);
        return {};
    }
    return SqliteStatement(db_, stmt);
}

bool SqliteConnection::execute(const QString &sql, QString *error) const
{
    SqliteStatement statement = prepare(sql, error);
    if (!statement.isValid())
        return false;
    while (statement.next()) {
    }
    if (!statement.error().isEmpty()) {
        if (error)
            *error = statement.error();
        return false;
    }
    return true;
}

QString SqliteConnection::lastError() const
{
    return messageOf(db_);
}

} // namespace drellow
