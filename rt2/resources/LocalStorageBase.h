// LocalStorageBase: the key/value store behind a game's localStorage. Keys and
// values are UTF-8 texts. Main thread only.
#pragma once

#include "rt2/base/Status.h"

#include <string>

namespace vorel {

class LocalStorageBase {
public:
    LocalStorageBase() = default;
    virtual ~LocalStorageBase() = default;
    LocalStorageBase(const LocalStorageBase&) = delete;
    LocalStorageBase& operator=(const LocalStorageBase&) = delete;

    // The store's description of its keys (each store says what it lists).
    virtual std::string getItemKeyList() = 0;
    // Stores `value` under `key`, replacing an earlier value.
    virtual void setItem(const std::string& key, const std::string& value) = 0;
    // The value of `key`: NotFound when there is none; a store that cannot
    // answer says why (FailedPrecondition: not open; IOError: its file failed).
    [[nodiscard]] virtual Result<std::string> getItem(const std::string& key) = 0;
    virtual void removeItem(const std::string& key) = 0;
    virtual void clear() = 0;
};

} // namespace vorel
