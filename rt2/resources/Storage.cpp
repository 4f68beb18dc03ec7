/*
 * Routes the storage calls of the running game to one local store and one in-memory session table,
 * both held in a single state object. initStorage selects them, and later calls use that selection
 * until it is reset or replaced. Each public call asserts the main thread, because the state has
 * no lock. With nothing selected, changes do nothing and item reads fail with FailedPrecondition.
 */
#include "rt2/resources/Storage.h"

#include "rt2/base/MainThread.h"
#include "rt2/base/RuntimeOptions.h"
#include "rt2/base/Url.h"
#include "rt2/resources/FileUtils.h"
#include "rt2/resources/LocalStorage.h"
#include "rt2/resources/SqliteStorage.h"

#include <memory>
#include <unordered_map>

namespace vorel {

namespace {

using SessionTable = std::unordered_map<std::string, std::string>;

struct StorageState {
    std::unique_ptr<LocalStorageBase> localStore;
    // Tables are never removed, so pointers into the map stay valid.
    std::unordered_map<std::string, SessionTable> sessionTables;
    // Points into sessionTables; null until initStorage and again after a reset or discard.
    SessionTable* sessionTable { nullptr };
};

StorageState& state()
{
    static StorageState storage;
    return storage;
}

std::string storageIdentifier(const std::string& gameUrl, int32_t runtimeMode)
{
    if (runtimeMode != 0)
        return RuntimeOptions::get("wx.identification");
    const Url url(gameUrl);
    // URLs for which host() is null all get the same identifier and so share one session table.
    const char* host = url.host();
    return host ? host : "";
}

std::unique_ptr<LocalStorageBase> makeLocalStore(const std::string& identifier)
{
    FileUtils& files = FileUtils::getInstance();
    if (!RuntimeOptions::has("localStorageDb"))
        return std::make_unique<LocalStorage>(files.getWorkDirectory() + userDefaultsFolderName, identifier);
    std::string path = RuntimeOptions::get("localStorageDb");
    // The empty test must come first, as front() needs a character. A relative value is joined
    // without a separator, so the work directory has to end in '/': "/w/" and "db/a.sqlite" give
    // "/w/db/a.sqlite".
    if (path.empty() || path.front() != '/')
        path = files.getWorkDirectory() + path;
    files.createParentDirectory(path);
    return std::make_unique<SqliteStorage>(path);
}

} // namespace

void initStorage(const std::string& gameUrl, int32_t runtimeMode)
{
    VOREL_ASSERT_MAIN_THREAD();
    StorageState& storage = state();
    const std::string identifier = storageIdentifier(gameUrl, runtimeMode);
    // operator[] adds an empty table for a new identifier and finds the filled one when the same
    // game starts again.
    storage.sessionTable = &storage.sessionTables[identifier];
    // The old store closes its database before the new one opens the same file.
    storage.localStore.reset();
    storage.localStore = makeLocalStore(identifier);
}

void resetStorage()
{
    VOREL_ASSERT_MAIN_THREAD();
    StorageState& storage = state();
    storage.sessionTable = nullptr;
    storage.localStore.reset();
}

void discardSessionStorage()
{
    VOREL_ASSERT_MAIN_THREAD();
    StorageState& storage = state();
    // The pointer goes first, since clear() destroys the table it refers to. Session calls then
    // find no table until the next initStorage, while the local store stays open.
    storage.sessionTable = nullptr;
    storage.sessionTables.clear();
}

std::string localStorageGetItemKeyList()
{
    VOREL_ASSERT_MAIN_THREAD();
    LocalStorageBase* store = state().localStore.get();
    // Without a store this is an empty string, not a JSON object with an empty key array, so a
    // caller that parses it must expect both.
    return store ? store->getItemKeyList() : std::string();
}

void localStorageSetItem(const std::string& key, const std::string& value)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (LocalStorageBase* store = state().localStore.get())
        store->setItem(key, value);
}

Result<std::string> localStorageGetItem(const std::string& key)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (LocalStorageBase* store = state().localStore.get())
        return store->getItem(key);
    return Status::failedPrecondition("no localStorage before a game starts");
}

void localStorageRemoveItem(const std::string& key)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (LocalStorageBase* store = state().localStore.get())
        store->removeItem(key);
}

void localStorageClear()
{
    VOREL_ASSERT_MAIN_THREAD();
    if (LocalStorageBase* store = state().localStore.get())
        store->clear();
}

void sessionStorageSetItem(const std::string& key, const std::string& value)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (SessionTable* table = state().sessionTable)
        (*table)[key] = value;
}

Result<std::string> sessionStorageGetItem(const std::string& key)
{
    VOREL_ASSERT_MAIN_THREAD();
    SessionTable* table = state().sessionTable;
    // A missing table and a missing key give different failures, so a caller can tell "no game
    // started" from "no such key".
    if (!table)
        return Status::failedPrecondition("no sessionStorage before a game starts");
    auto found = table->find(key);
    if (found == table->end())
        return Status::notFound(key);
    return found->second;
}

void sessionStorageRemoveItem(const std::string& key)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (SessionTable* table = state().sessionTable)
        table->erase(key);
}

void sessionStorageClear()
{
    VOREL_ASSERT_MAIN_THREAD();
    if (SessionTable* table = state().sessionTable)
        table->clear();
}

} // namespace vorel
