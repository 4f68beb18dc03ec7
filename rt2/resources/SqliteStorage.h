// SqliteStorage: a localStorage kept in one SQLite file, in the table
// "data(key TEXT PRIMARY KEY, value TEXT)". Keys and values are always bound
// parameters. A store whose database could not be opened answers every read
// with FailedPrecondition and an empty key list, and ignores changes. Main thread only.
#pragma once

#include "rt2/base/SqliteHandle.h"
#include "rt2/resources/LocalStorageBase.h"

#include <string>

namespace vorel {

class SqliteStorage final : public LocalStorageBase {
public:
    // Opens (and creates) the database at `path` and its table; logs a failed open.
    explicit SqliteStorage(std::string path);

    bool isOpen() const { return bool(m_db); }

    // {"limitSize":10240,"currentSize":<file size in KiB, 2 when unknown>,"keys":[...]}
    std::string getItemKeyList() override;
    void setItem(const std::string& key, const std::string& value) override;
    Result<std::string> getItem(const std::string& key) override;
    void removeItem(const std::string& key) override;
    void clear() override;

private:
    // Runs `sql` with the texts bound in order; logs a failure.
    bool execSql(const std::string& sql, std::initializer_list<const std::string*> parameters);
    void logFailure(const std::string& sql);

    std::string m_path;
    SqliteDatabase m_db;
};

} // namespace vorel
