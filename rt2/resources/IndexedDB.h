// IndexedDB: the process-wide side of the script's indexedDB: each database is
// an SQLite file in the work directory's "databases/" folder, its version the
// file's user_version. Every open makes a new connection, kept in one set
// until the script closes it or the runtime resets (closeAll). Answers reach
// the request object's "onUpgradeNeeded", "onSuccess" and "onError" through
// the main-thread list, in the order they were posted.
// REQUIRES: main thread only.
#pragma once

#include "rt2/base/SqliteHandle.h"
#include "rt2/bindings/CoreObject.h"
#include "rt2/bindings/ObjectRef.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace vorel {

// One open database connection. Closing keeps the record, without its
// connection, so that a handle that outlives the close finds none.
struct IndexedDBConnection {
    SqliteDatabase db;
};

class IndexedDB {
public:
    IndexedDB() = delete;

    // Opens the database `name` (created when missing); raises its version to
    // `version` when that is higher, answering "onUpgradeNeeded"(handle) first;
    // then "onSuccess"(handle), or "onError"(false) when it cannot be opened.
    // A name that is not a plain file name is refused as a failed open.
    static void open(const std::string& name, uint32_t version, ObjectRef<CoreObject> request);
    // Removes the database file `name` when it exists; open connections stay.
    static void deleteDatabase(const std::string& name);
    // -1, 0 or 1: the texts compared as unsigned bytes, a prefix first.
    static int compareKeys(std::string_view a, std::string_view b);

    // The file of database `name`, or nullopt for a name that is empty, ".",
    // "..", or holds '/' or NUL (it would leave the folder or cut the path).
    static std::optional<std::string> databasePath(const std::string& name);
    // Opens (and creates) the file at `path` and adds the connection to the set.
    static bool openConnection(const std::string& path, std::shared_ptr<IndexedDBConnection>& connection);
    // Takes `connection` out of the set and closes it.
    static void closeConnection(IndexedDBConnection& connection);
    static void closeAll();
    static size_t openConnectionCount();

    static int64_t getUserVersion(sqlite3* db);
    // Nothing for versions below 1.
    static void setUserVersion(sqlite3* db, int64_t version);
    // The last column of `table` whose "pk" field is non-zero; "id" when there
    // is none or no such table.
    static std::string getPrimaryKeyColumn(sqlite3* db, const std::string& table);
    // The current row of `statement` as a JSON object text: one member per
    // column in order; numbers as numbers (non-finite ones as null), text as
    // strings; columns holding SQL NULL are left out.
    static std::string rowToJson(sqlite3_stmt* statement);
};

} // namespace vorel
