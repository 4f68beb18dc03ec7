// The URL cache's disk store on SQLite. Rows carry a use counter rather than
// a time stamp, so a wall clock set back cannot reorder eviction. Every
// change runs in one transaction; when one fails half-way it is rolled back
// and the usage counted again from the table, so the bound always holds.
// A damaged file shows up when opening (quick_check) or as SQLITE_CORRUPT or
// SQLITE_NOTADB later; either way the file is replaced by an empty store,
// because a cache can always be filled again from the network.
#include "platform/urlsession/URLCacheDiskStore.h"

#include "rt2/base/Log.h"

#include <string_view>
#include <system_error>

namespace vorel::platform {

namespace {

// Safe to run at each open: an existing table and its rows are left as they are, which is why
// connect() checks the columns afterwards. The index on used lets evictOldest() find the lowest
// number without sorting the table.
constexpr const char* schema = "CREATE TABLE IF NOT EXISTS responses(key TEXT PRIMARY KEY, url TEXT NOT NULL,"
                               " status INTEGER NOT NULL, fields BLOB NOT NULL, vary BLOB NOT NULL,"
                               " stored_at REAL NOT NULL, body BLOB NOT NULL, cost INTEGER NOT NULL,"
                               " used INTEGER NOT NULL);"
                               "CREATE INDEX IF NOT EXISTS responses_by_use ON responses(used);";

// One "name:value\n" line per field. Names never hold ':' (the parser split
// there) and values never hold a line feed (lines end there).
std::string encodeFields(const HTTPHeaderFields& fields)
{
    std::string text;
    for (const auto& [name, value] : fields) {
        text += name;
        text += ':';
        text += value;
        text += '\n';
    }
    return text;
}

HTTPHeaderFields decodeFields(std::string_view text)
{
    HTTPHeaderFields fields;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        const size_t colon = line.find(':');
        if (colon != std::string_view::npos)
            fields.emplace_back(std::string(line.substr(0, colon)), std::string(line.substr(colon + 1)));
    }
    return fields;
}

// The view points into memory SQLite owns and is valid only until the statement is stepped, reset
// or finalised, so callers must copy what they keep. NULL and a zero-length value both give an
// empty view.
std::string_view columnBytes(sqlite3_stmt* statement, int column)
{
    const void* data = sqlite3_column_blob(statement, column);
    const int size = sqlite3_column_bytes(statement, column);
    return data && size > 0 ? std::string_view(static_cast<const char*>(data), size_t(size)) : std::string_view();
}

// An empty blob, not NULL, for zero bytes (a null pointer would bind NULL).
int bindBytes(sqlite3_stmt* statement, int index, const void* data, size_t size)
{
    if (size == 0)
        return sqlite3_bind_zeroblob(statement, index, 0);
    // SQLITE_STATIC makes no copy: the caller's buffer must stay alive and unchanged until the
    // statement has been stepped.
    return sqlite3_bind_blob64(statement, index, data, size, SQLITE_STATIC);
}

} // namespace

URLCacheDiskStore::URLCacheDiskStore(std::filesystem::path file, uint64_t capacity)
    : m_file(std::move(file))
    , m_capacity(capacity)
{
}

// Null means there is no usable disk store: the folder could not be made, or even a fresh file
// would not open. A file that fails connect() is deleted and replaced once by rebuild().
std::unique_ptr<URLCacheDiskStore> URLCacheDiskStore::open(const std::filesystem::path& folder, uint64_t capacity)
{
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) {
        log(LogLevel::Error, "URL cache: cannot make the folder %s: %s", folder.c_str(), error.message().c_str());
        return nullptr;
    }
    std::unique_ptr<URLCacheDiskStore> store(new URLCacheDiskStore(folder / fileName, capacity));
    if (!store->connect() && !store->rebuild("unreadable"))
        return nullptr;
    return store;
}

// Reports trouble only through its result and does not call failed(), so a rebuild() that runs it
// cannot set off another rebuild. On false m_db may still be open; rebuild() closes it.
bool URLCacheDiskStore::connect()
{
    m_db = openSqliteDatabase(m_file.string());
    if (!m_db)
        return false;
    // quick_check reads every page, so a damaged file is found now rather
    // than by some later read.
    auto check = prepare("PRAGMA quick_check");
    if (!check || sqlite3_step(check.get()) != SQLITE_ROW || columnBytes(check.get(), 0) != "ok")
        return false;
    check.reset();
    if (sqlite3_exec(m_db.get(), schema, nullptr, nullptr, nullptr) != SQLITE_OK)
        return false;
    // A foreign database may hold a "responses" table of other columns.
    if (!prepare("SELECT key, url, status, fields, vary, stored_at, body, cost, used FROM responses LIMIT 0"))
        return false;
    // Carries on from the rows already stored: if the highest used is 41, the next reply touched
    // gets 42.
    return recountUsage();
}

bool URLCacheDiskStore::rebuild(const char* reason)
{
    log(LogLevel::Error, "URL cache: the store %s is %s; starting an empty one", m_file.c_str(), reason);
    // The database has to be closed before its files are removed, so callers finalise their
    // statements before they reach this through failed().
    m_db.reset();
    m_usage = 0;
    m_lastUse = 0;
    // Counted even if connect() fails below, so that store() can tell that the database its
    // transaction began on is gone.
    m_rebuilds++;
    std::error_code ignored;
    // The side files go too, since a journal left behind could be applied to the new database.
    // Errors are ignored because some of these files usually don't exist; connect() decides
    // whether the result is usable.
    for (const char* suffix : { "", "-journal", "-wal", "-shm" })
        std::filesystem::remove(m_file.string() + suffix, ignored);
    if (connect())
        return true;
    log(LogLevel::Error, "URL cache: cannot make a store at %s; replies stay in memory only", m_file.c_str());
    m_db.reset();
    return false;
}

SqliteStatement URLCacheDiskStore::prepare(const char* sql)
{
    return prepareSqliteStatement(m_db.get(), sql);
}

// A failure has already been reported through failed() when this returns false, and m_db may by
// then be a new database or null.
bool URLCacheDiskStore::execute(const char* sql)
{
    if (!m_db)
        return false;
    const int result = sqlite3_exec(m_db.get(), sql, nullptr, nullptr, nullptr);
    if (result != SQLITE_OK)
        failed(result, sql);
    return result == SQLITE_OK;
}

void URLCacheDiskStore::failed(int result, const char* what)
{
    // The low byte of an extended result code is its primary code: SQLITE_CORRUPT_INDEX is 779,
    // and 779 & 0xff is 11, SQLITE_CORRUPT. Other errors, such as a full disk, keep the file and
    // are only logged.
    const int primary = result & 0xff;
    if (primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB) {
        rebuild("damaged");
        return;
    }
    log(LogLevel::Warning, "URL cache: %s failed: %s", what, m_db ? sqlite3_errmsg(m_db.get()) : "no store");
}

// Inside a transaction this sees the changes not yet committed. m_lastUse may fall when the newest
// row is gone, but it stays at least as high as every row left. On failure both figures keep their
// old values.
bool URLCacheDiskStore::recountUsage()
{
    auto count = prepare("SELECT COALESCE(SUM(cost), 0), COALESCE(MAX(used), 0) FROM responses");
    if (!count || sqlite3_step(count.get()) != SQLITE_ROW)
        return false;
    m_usage = uint64_t(std::max<sqlite3_int64>(0, sqlite3_column_int64(count.get(), 0)));
    m_lastUse = sqlite3_column_int64(count.get(), 1);
    return true;
}

std::optional<CachedURLResponse> URLCacheDiskStore::find(const std::string& key)
{
    if (!m_db)
        return std::nullopt;
    CachedURLResponse found;
    {
        // Everything is copied out within this block, so the select is finalised before the update
        // below writes to the same table.
        auto select = prepare("SELECT url, status, fields, vary, stored_at, body FROM responses WHERE key = ?");
        int result = select ? bindSqliteText(select.get(), 1, key) : sqlite3_errcode(m_db.get());
        if (result == SQLITE_OK)
            result = sqlite3_step(select.get());
        if (result == SQLITE_DONE)
            return std::nullopt;
        if (result != SQLITE_ROW) {
            select.reset();
            failed(result, "reading a reply");
            return std::nullopt;
        }
        sqlite3_stmt* row = select.get();
        found.response = HTTPURLResponse(
            std::string(columnBytes(row, 0)), int32_t(sqlite3_column_int(row, 1)), decodeFields(columnBytes(row, 2)));
        found.varyingRequestFields = decodeFields(columnBytes(row, 3));
        found.storedAt = sqlite3_column_double(row, 4);
        const std::string_view body = columnBytes(row, 5);
        found.data.assign(body.begin(), body.end());
    }
    // Moves the reply to the back of the eviction order: with rows used at 1, 2 and 3, reading the
    // first makes it 4 and the second is now the oldest. If this fails the reply is still
    // returned, as it has been copied already.
    auto touch = prepare("UPDATE responses SET used = ? WHERE key = ?");
    int result = touch ? sqlite3_bind_int64(touch.get(), 1, ++m_lastUse) : sqlite3_errcode(m_db.get());
    if (result == SQLITE_OK)
        result = bindSqliteText(touch.get(), 2, key);
    if (result == SQLITE_OK)
        result = sqlite3_step(touch.get());
    touch.reset();
    if (result != SQLITE_DONE)
        failed(result, "marking a reply used");
    return found;
}

// Runs inside store()'s transaction, so a rollback brings the evicted rows back. On false the
// failure may have replaced the database.
bool URLCacheDiskStore::evictOldest()
{
    auto evict = prepare("DELETE FROM responses WHERE key = (SELECT key FROM responses ORDER BY used LIMIT 1)");
    const int result = evict ? sqlite3_step(evict.get()) : sqlite3_errcode(m_db.get());
    evict.reset();
    if (result != SQLITE_DONE) {
        failed(result, "evicting a reply");
        return false;
    }
    return recountUsage();
}

void URLCacheDiskStore::store(const std::string& key, const CachedURLResponse& response)
{
    if (!m_db)
        return;
    const uint64_t cost = response.cost();
    const uint64_t rebuilds = m_rebuilds;
    // Takes the write lock at once, so a database locked by another writer is refused before
    // anything has changed.
    if (!execute("BEGIN IMMEDIATE"))
        return;
    // Returns SQLITE_DONE for success. Its statements are finalised on return, so the commit,
    // rollback or rebuild that follows finds none open.
    auto change = [&] {
        // The old reply goes first, so its cost is not counted against the new one.
        auto drop = prepare("DELETE FROM responses WHERE key = ?");
        int result = drop ? bindSqliteText(drop.get(), 1, key) : sqlite3_errcode(m_db.get());
        if (result == SQLITE_OK)
            result = sqlite3_step(drop.get());
        drop.reset();
        if (result != SQLITE_DONE || !recountUsage())
            return result == SQLITE_DONE ? SQLITE_ERROR : result;
        // Too large to keep, yet still a success: the removal of the old reply is committed and
        // nothing is inserted.
        if (cost > m_capacity)
            return SQLITE_DONE;
        // With a capacity of 1000, a usage of 900 and a cost of 150, the sum 1050 is too much;
        // evicting a reply of 200 leaves 700, and 850 fits.
        while (m_usage > 0 && m_usage + cost > m_capacity) {
            if (!evictOldest())
                return SQLITE_ERROR;
        }
        auto insert = prepare("INSERT INTO responses(key, url, status, fields, vary, stored_at, body, cost, used)"
                              " VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?)");
        if (!insert)
            return sqlite3_errcode(m_db.get());
        // Named locals because bindBytes() does not copy: both must outlive the step below.
        const std::string fields = encodeFields(response.response.allHeaderFields());
        const std::string vary = encodeFields(response.varyingRequestFields);
        sqlite3_stmt* row = insert.get();
        result = bindSqliteText(row, 1, key);
        if (result == SQLITE_OK)
            result = bindSqliteText(row, 2, response.response.url());
        if (result == SQLITE_OK)
            result = sqlite3_bind_int(row, 3, response.response.statusCode());
        if (result == SQLITE_OK)
            result = bindBytes(row, 4, fields.data(), fields.size());
        if (result == SQLITE_OK)
            result = bindBytes(row, 5, vary.data(), vary.size());
        if (result == SQLITE_OK)
            result = sqlite3_bind_double(row, 6, response.storedAt);
        if (result == SQLITE_OK)
            result = bindBytes(row, 7, response.data.data(), response.data.size());
        if (result == SQLITE_OK)
            result = sqlite3_bind_int64(row, 8, sqlite3_int64(cost));
        if (result == SQLITE_OK)
            result = sqlite3_bind_int64(row, 9, ++m_lastUse);
        if (result == SQLITE_OK)
            result = sqlite3_step(row);
        return result;
    };
    const int result = change();
    // A store found damaged on the way was thrown away (and the reply with
    // it): the new one has no transaction to end.
    if (!m_db || m_rebuilds != rebuilds)
        return;
    if (result == SQLITE_DONE && execute("COMMIT")) {
        // The last recount came before the insert, so the new cost is added here, and nothing when
        // the reply was too large to insert.
        m_usage += cost <= m_capacity ? cost : 0;
        return;
    }
    // A failed COMMIT was already reported by execute(). This comes before the rollback, which
    // would overwrite SQLite's error message.
    if (result != SQLITE_DONE)
        failed(result, "storing a reply");
    // failed() may have left no database. Otherwise the rollback restores the dropped and evicted
    // rows, and the recount brings m_usage back in line with them.
    if (m_db) {
        sqlite3_exec(m_db.get(), "ROLLBACK", nullptr, nullptr, nullptr);
        recountUsage();
    }
}

// A key that isn't stored also ends in SQLITE_DONE, so removing it is no error. The recount is
// needed because the deleted row's cost is not known here.
void URLCacheDiskStore::remove(const std::string& key)
{
    if (!m_db)
        return;
    auto drop = prepare("DELETE FROM responses WHERE key = ?");
    int result = drop ? bindSqliteText(drop.get(), 1, key) : sqlite3_errcode(m_db.get());
    if (result == SQLITE_OK)
        result = sqlite3_step(drop.get());
    drop.reset();
    if (result != SQLITE_DONE)
        failed(result, "removing a reply");
    else
        recountUsage();
}

// If the delete finds the file damaged, the rebuild has already emptied the store.
void URLCacheDiskStore::removeAll()
{
    if (execute("DELETE FROM responses"))
        recountUsage();
}

} // namespace vorel::platform
