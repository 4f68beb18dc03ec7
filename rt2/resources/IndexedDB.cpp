/*
 * Maps script database names to SQLite files, keeps the open connections in one shared list, and
 * answers requests with tasks posted to the main thread. An open checks the name, connects,
 * compares the stored version with the requested one, then wraps the connection in a handle passed
 * to the request's callbacks. List and handle share one connection record, so closing empties the
 * record's db instead of relying on the last reference to go.
 */
#include "rt2/resources/IndexedDB.h"

#include "rt2/base/AsyncTaskPool.h"
#include "rt2/base/MainThread.h"
#include "rt2/bindings/BindingCalls.h"
#include "rt2/bindings/ScriptValue.h"
#include "rt2/resources/FileUtils.h"
#include "rt2/resources/IndexedDBDatabase.h"
#include "rt2/resources/IndexedDBRowWriter.h"
#include "rt2/resources/SqlIdentifier.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace vorel {

namespace {

// Has no lock of its own; each function that reaches the list asserts the main thread first.
std::vector<std::shared_ptr<IndexedDBConnection>>& openConnections()
{
    static std::vector<std::shared_ptr<IndexedDBConnection>> connections;
    return connections;
}

std::string databasesFolder()
{
    // Joined without a separator, so the work directory must itself end in one; the trailing slash
    // here lets databasePath append the bare name.
    return FileUtils::getInstance().getWorkDirectory() + "databases/";
}

void postOpenError(ObjectRef<CoreObject> request)
{
    AsyncTaskPool::postToMainThread([request = std::move(request)] {
        ScriptValue failed = ScriptValue::boolean(false);
        callJSMethod(ScriptValueType::Undefined, request.get(), "onError", 1, &failed);
    });
}

void postHandle(ObjectRef<CoreObject> request, ObjectRef<IndexedDBDatabase> handle, const char* method)
{
    // The captured references keep request and handle alive until the task has run. The method
    // name is captured as a bare pointer, so pass a string literal or other text that outlives the
    // task.
    AsyncTaskPool::postToMainThread([request = std::move(request), handle = std::move(handle), method] {
        ScriptValue argument;
        argument.setObject(handle.get(), false);
        callJSMethod(ScriptValueType::Undefined, request.get(), method, 1, &argument);
    });
}

} // namespace

std::optional<std::string> IndexedDB::databasePath(const std::string& name)
{
    VOREL_ASSERT_MAIN_THREAD();
    // Only the exact names "." and ".." are refused, so "a..b" is still accepted.
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos
        || name.find('\0') != std::string::npos)
        return std::nullopt;
    return databasesFolder() + name;
}

void IndexedDB::open(const std::string& name, uint32_t version, ObjectRef<CoreObject> request)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (!request)
        return;
    FileUtils& files = FileUtils::getInstance();
    const std::string folder = databasesFolder();
    if (!files.isDirectoryExist(folder))
        files.createDirectory(folder);

    std::shared_ptr<IndexedDBConnection> connection;
    const std::optional<std::string> path = databasePath(name);
    if (!path || !openConnection(*path, connection)) {
        postOpenError(std::move(request));
        return;
    }
    // A new file has user_version 0, so asking for 1 upgrades it. With 3 stored, asking for 4
    // writes 4 and posts both callbacks; asking for 3 or 2 leaves the version alone and posts only
    // onSuccess.
    const bool upgrade = getUserVersion(connection->db.get()) < int64_t(version);
    if (upgrade)
        setUserVersion(connection->db.get(), version);

    // The move empties the local pointer, so the version work on connection->db has to come before
    // it.
    ObjectRef<IndexedDBDatabase> handle = IndexedDBDatabase::create(std::move(connection));
    if (upgrade)
        postHandle(request, handle, "onUpgradeNeeded");
    postHandle(std::move(request), std::move(handle), "onSuccess");
}

void IndexedDB::deleteDatabase(const std::string& name)
{
    VOREL_ASSERT_MAIN_THREAD();
    const std::optional<std::string> path = databasePath(name);
    FileUtils& files = FileUtils::getInstance();
    if (path && files.isFileExist(*path))
        files.removeFile(*path);
}

int IndexedDB::compareKeys(std::string_view a, std::string_view b)
{
    VOREL_ASSERT_MAIN_THREAD();
    // Only the common length is compared here; the sizes decide ties. "ab" against "abc" ties on
    // two bytes, then 2 < 3 gives -1, while "b" against "abc" gives 1 at the first byte.
    const int order = std::memcmp(a.data(), b.data(), std::min(a.size(), b.size()));
    if (order)
        return order < 0 ? -1 : 1;
    if (a.size() == b.size())
        return 0;
    return a.size() < b.size() ? -1 : 1;
}

bool IndexedDB::openConnection(const std::string& path, std::shared_ptr<IndexedDBConnection>& connection)
{
    VOREL_ASSERT_MAIN_THREAD();
    SqliteDatabase db = openSqliteDatabase(path);
    if (!db)
        return false;
    connection = std::make_shared<IndexedDBConnection>(IndexedDBConnection { std::move(db) });
    // This second reference keeps the connection open even when the script drops its handle
    // without closing it.
    openConnections().push_back(connection);
    return true;
}

void IndexedDB::closeConnection(IndexedDBConnection& connection)
{
    VOREL_ASSERT_MAIN_THREAD();
    auto& connections = openConnections();
    // This drops the list's reference, so the caller must hold its own: the record is still used
    // on the next line.
    std::erase_if(connections, [&](const auto& open) { return open.get() == &connection; });
    connection.db.reset();
}

void IndexedDB::closeAll()
{
    VOREL_ASSERT_MAIN_THREAD();
    // The list is emptied before any connection closes, and each record is then reset explicitly
    // because handles may still share it.
    auto connections = std::move(openConnections());
    openConnections().clear();
    for (const auto& connection : connections)
        connection->db.reset();
}

size_t IndexedDB::openConnectionCount()
{
    VOREL_ASSERT_MAIN_THREAD();
    return openConnections().size();
}

int64_t IndexedDB::getUserVersion(sqlite3* db)
{
    VOREL_ASSERT_MAIN_THREAD();
    SqliteStatement statement = prepareSqliteStatement(db, "PRAGMA user_version");
    // A failed read gives 0, the same as a new database, so open then treats any version from 1 up
    // as an upgrade.
    if (!statement || sqlite3_step(statement.get()) != SQLITE_ROW)
        return 0;
    return sqlite3_column_int64(statement.get(), 0);
}

void IndexedDB::setUserVersion(sqlite3* db, int64_t version)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (version < 1)
        return;
    // A pragma takes no parameters; the number is ours, not the script's text.
    SqliteStatement statement = prepareSqliteStatement(db, "PRAGMA user_version = " + std::to_string(version));
    if (statement)
        sqlite3_step(statement.get());
}

std::string IndexedDB::getPrimaryKeyColumn(sqlite3* db, const std::string& table)
{
    VOREL_ASSERT_MAIN_THREAD();
    std::string column = "id";
    const std::optional<std::string> quoted = quoteSqlIdentifier(table);
    if (!quoted)
        return column;
    SqliteStatement statement = prepareSqliteStatement(db, "PRAGMA table_info(" + *quoted + ")");
    // A failed prepare skips the loop and leaves "id". There is no early exit, so with a key over
    // columns a and b, in table order, the result is "b".
    while (statement && sqlite3_step(statement.get()) == SQLITE_ROW) {
        // Columns of table_info: cid, name, type, notnull, dflt_value, pk.
        if (sqlite3_column_int64(statement.get(), 5) != 0) {
            const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(statement.get(), 1));
            // The byte count is asked for after the text, so it is the length of the UTF-8 form.
            column.assign(name ? name : "", size_t(sqlite3_column_bytes(statement.get(), 1)));
        }
    }
    return column;
}

std::string IndexedDB::rowToJson(sqlite3_stmt* statement)
{
    VOREL_ASSERT_MAIN_THREAD();
    IndexedDBRowWriter writer;
    writer.writeRow(statement);
    return writer.text();
}

} // namespace vorel
