#include "rt2/base/SqliteHandle.h"

namespace vorel {

SqliteDatabase openSqliteDatabase(const std::string& path)
{
    sqlite3* db = nullptr;
    const int result = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    // SQLite hands out a connection even when the open fails; it must be closed too.
    SqliteDatabase database(db);
    if (result != SQLITE_OK)
        return nullptr;
    // Without this, a double-quoted name that is no column silently becomes a
    // string literal, so a lookup by a wrong column would match nothing (or
    // everything) instead of failing.
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
    return database;
}

SqliteStatement prepareSqliteStatement(sqlite3* db, const std::string& sql)
{
    sqlite3_stmt* statement = nullptr;
    if (!db || sqlite3_prepare_v2(db, sql.c_str(), int(sql.size()), &statement, nullptr) != SQLITE_OK)
        return nullptr;
    return SqliteStatement(statement);
}

int bindSqliteText(sqlite3_stmt* statement, int index, const std::string& text)
{
    return sqlite3_bind_text64(statement, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
}

} // namespace vorel
