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

#include <cstdint>
#include <string>

namespace vorel {

// Picks the storage identifier of the game at `gameUrl`, makes its session
// table current (keeping its earlier content) and opens its local store.
void initStorage(const std::string& gameUrl, int32_t runtimeMode);
// Forgets the current session table (its content stays for a later start)
// and closes the local store.
void resetStorage();

// The folder under the work directory that holds the user-defaults suites.
inline constexpr const char* userDefaultsFolderName = "UserDefaults";

std::string localStorageGetItemKeyList();
void localStorageSetItem(const std::string& key, const std::string& value);
std::string localStorageGetItem(const std::string& key, bool& notFound);
void localStorageRemoveItem(const std::string& key);
void localStorageClear();

void sessionStorageSetItem(const std::string& key, const std::string& value);
std::string sessionStorageGetItem(const std::string& key, bool& notFound);
void sessionStorageRemoveItem(const std::string& key);
void sessionStorageClear();

} // namespace vorel
