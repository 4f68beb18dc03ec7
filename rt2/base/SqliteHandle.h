// Owning wrappers of SQLite's C handles, so that every connection and
// statement is closed or finalized on every path. A connection serves one
// thread at a time; its owner keeps it so.
#pragma once

#include <memory>
#include <sqlite3.h>
#include <string>

namespace vorel {

struct CloseSqliteDatabase {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using SqliteDatabase = std::unique_ptr<sqlite3, CloseSqliteDatabase>;

struct FinalizeSqliteStatement {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using SqliteStatement = std::unique_ptr<sqlite3_stmt, FinalizeSqliteStatement>;

// Opens (and creates) the database file at `path`, with double-quoted texts
// read as identifiers only; null when it cannot be opened.
SqliteDatabase openSqliteDatabase(const std::string& path);
// The compiled statement, or null when `sql` does not compile on `db` (the
// reason stays in sqlite3_errmsg(db)).
SqliteStatement prepareSqliteStatement(sqlite3* db, const std::string& sql);
// Binds UTF-8 text, copied by SQLite.
int bindSqliteText(sqlite3_stmt* statement, int index, const std::string& text);

} // namespace vorel
