/*
 * Keeps key-value text in one SQLite table through a connection opened in the constructor and held
 * for the object's life. Changes go through execSql, which prepares, binds and steps one
 * statement; setItem, removeItem and clear drop its result, so a failed change shows only in the
 * log. Reads step their own statements because they need the rows. The connection is tested before
 * each use, since logFailure takes its error text from it.
 */
#include "rt2/resources/SqliteStorage.h"

#include "rt2/base/Log.h"

#include <filesystem>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

namespace vorel {

static constexpr int64_t limitSizeKiB = 10240;
// Reported when the file's size cannot be read.
static constexpr int64_t unknownSizeKiB = 2;

SqliteStorage::SqliteStorage(std::string path)
    : m_path(std::move(path))
    , m_db(openSqliteDatabase(m_path))
{
    if (!m_db) {
        log(LogLevel::Error, "sqlite3_open fail,dbName:%s", m_path.c_str());
        return;
    }
    // Keeps an existing table and its rows. A failure here is only logged and leaves the store
    // open, so later statements report their own errors.
    execSql("CREATE TABLE IF NOT EXISTS data(key TEXT PRIMARY KEY, value TEXT);", {});
}

void SqliteStorage::logFailure(const std::string& sql)
{
    log(LogLevel::Error, "SqliteStorage::execSql fail,errCode:%d, errMsg:%s, sql:%s", sqlite3_errcode(m_db.get()),
        sqlite3_errmsg(m_db.get()), sql.c_str());
}

bool SqliteStorage::execSql(const std::string& sql, std::initializer_list<const std::string*> parameters)
{
    if (!m_db)
        return false;
    SqliteStatement statement = prepareSqliteStatement(m_db.get(), sql);
    bool ok = bool(statement);
    int index = 1;
    for (const std::string* parameter : parameters) {
        if (!ok)
            break;
        ok = bindSqliteText(statement.get(), index++, *parameter) == SQLITE_OK;
    }
    // The statements run here yield no rows, so one step must take them to SQLITE_DONE; a SELECT
    // that found a row would give SQLITE_ROW and count as failed.
    if (ok)
        ok = sqlite3_step(statement.get()) == SQLITE_DONE;
    if (!ok)
        logFailure(sql);
    return ok;
}

std::string SqliteStorage::getItemKeyList()
{
    if (!m_db)
        return {};
    std::error_code error;
    const uintmax_t bytes = std::filesystem::file_size(m_path, error);
    // Whole KiB, rounded down: 20479 bytes report 19.
    const int64_t sizeKiB = error ? unknownSizeKiB : int64_t(bytes / 1024);

    rapidjson::StringBuffer text;
    rapidjson::Writer<rapidjson::StringBuffer> writer(text);
    writer.StartObject();
    writer.Key("limitSize");
    writer.Int64(limitSizeKiB);
    writer.Key("currentSize");
    writer.Int64(sizeKiB);
    writer.Key("keys");
    writer.StartArray();
    const std::string sql = "SELECT key FROM data";
    SqliteStatement statement = prepareSqliteStatement(m_db.get(), sql);
    int result = statement ? sqlite3_step(statement.get()) : SQLITE_ERROR;
    for (; result == SQLITE_ROW; result = sqlite3_step(statement.get())) {
        // The text is fetched before its byte count, so that the count measures this UTF-8 form;
        // passing the count keeps a key that contains a NUL whole.
        const auto* key = reinterpret_cast<const char*>(sqlite3_column_text(statement.get(), 0));
        writer.String(key ? key : "", rapidjson::SizeType(sqlite3_column_bytes(statement.get(), 0)));
    }
    // An error midway is logged, and the caller still gets well-formed JSON with the keys read so
    // far.
    if (result != SQLITE_DONE)
        logFailure(sql);
    writer.EndArray();
    writer.EndObject();
    return std::string(text.GetString(), text.GetSize());
}

void SqliteStorage::setItem(const std::string& key, const std::string& value)
{
    execSql("INSERT OR REPLACE INTO data(key, value) VALUES(?, ?)", { &key, &value });
}

Result<std::string> SqliteStorage::getItem(const std::string& key)
{
    if (!m_db)
        return Status::failedPrecondition("localStorage database " + m_path + " is not open");
    const std::string sql = "SELECT value FROM data WHERE key = ?";
    SqliteStatement statement = prepareSqliteStatement(m_db.get(), sql);
    if (!statement || bindSqliteText(statement.get(), 1, key) != SQLITE_OK) {
        logFailure(sql);
        return Status::ioError(sql + ": " + sqlite3_errmsg(m_db.get()));
    }
    const int result = sqlite3_step(statement.get());
    // The key is the primary key, so one step decides: no row means the key is absent, and a row
    // holds its only value.
    if (result == SQLITE_DONE)
        return Status::notFound(key);
    if (result != SQLITE_ROW) {
        logFailure(sql);
        return Status::ioError(sql + ": " + sqlite3_errmsg(m_db.get()));
    }
    const auto* value = reinterpret_cast<const char*>(sqlite3_column_text(statement.get(), 0));
    // A row whose value is NULL reads as a successful empty string, distinct from NotFound.
    return value ? std::string(value, size_t(sqlite3_column_bytes(statement.get(), 0))) : std::string();
}

void SqliteStorage::removeItem(const std::string& key)
{
    execSql("DELETE FROM data WHERE key = ?", { &key });
}

void SqliteStorage::clear()
{
    execSql("DELETE FROM data", {});
}

} // namespace vorel
