// StorageServices: the game's two stores behind vorel_native's localStorage*
// and sessionStorage* functions (set up by RuntimeServices::initStorage).
// RuntimeServices::storageServices() hands it out.
// REQUIRES: main thread only, inside a script call.
#pragma once

#include <optional>
#include <string>

namespace vorel {

class StorageServices {
public:
    StorageServices() = default;
    virtual ~StorageServices() = default;
    StorageServices(const StorageServices&) = delete;
    StorageServices& operator=(const StorageServices&) = delete;

    // The keys of the local store as JSON text.
    virtual std::string localStorageGetItemKeyList() = 0;
    virtual void localStorageSetItem(const std::string& key, const std::string& value) = 0;
    // No value when the key is absent.
    virtual std::optional<std::string> localStorageGetItem(const std::string& key) = 0;
    virtual void localStorageRemoveItem(const std::string& key) = 0;
    virtual void localStorageClear() = 0;
    virtual void sessionStorageSetItem(const std::string& key, const std::string& value) = 0;
    virtual std::optional<std::string> sessionStorageGetItem(const std::string& key) = 0;
    virtual void sessionStorageRemoveItem(const std::string& key) = 0;
    virtual void sessionStorageClear() = 0;
};

} // namespace vorel
