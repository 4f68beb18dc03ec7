// The process-wide localStorage and sessionStorage of the running game,
// partitioned by a storage identifier chosen at start: the host of the game
// URL in runtime mode 0, the option "wx.identification" otherwise.
// localStorage lives in the identifier's user-defaults suite (LocalStorage),
// or in the one SQLite file named by the option "localStorageDb"
// (SqliteStorage, shared by every identifier). sessionStorage is a table in
// memory per identifier, kept for the life of the process.
//
// Before initStorage and after resetStorage there is no store: reads answer
// "not found" and changes are ignored.
// REQUIRES: main thread only.
#pragma once

#include "rt2/base/Status.h"

#include <cstdint>
#include <string>

namespace vorel {

// Picks the storage identifier of the game at `gameUrl`, makes its session
// table current (keeping its earlier content) and opens its local store.
void initStorage(const std::string& gameUrl, int32_t runtimeMode);
// Forgets the current session table (its content stays for a later start)
// and closes the local store.
void resetStorage();
// Drops every identifier's session table, as a new process starts without
// them. For tests that start the same games again in one process.
void discardSessionStorage();

// The folder under the work directory that holds the user-defaults suites.
inline constexpr const char* userDefaultsFolderName = "UserDefaults";

std::string localStorageGetItemKeyList();
void localStorageSetItem(const std::string& key, const std::string& value);
// NotFound when the key is absent; FailedPrecondition when there is no store;
// else the store's failure.
[[nodiscard]] Result<std::string> localStorageGetItem(const std::string& key);
void localStorageRemoveItem(const std::string& key);
void localStorageClear();

void sessionStorageSetItem(const std::string& key, const std::string& value);
// NotFound when the key is absent; FailedPrecondition when there is no table.
[[nodiscard]] Result<std::string> sessionStorageGetItem(const std::string& key);
void sessionStorageRemoveItem(const std::string& key);
void sessionStorageClear();

} // namespace vorel
