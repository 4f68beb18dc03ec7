// Keychain: an application's generic-password items (service, account,
// secret) kept out of its ordinary settings: one JSON file readable by the
// user alone (0600) in a folder of its own (0700), replaced atomically at each
// change. Nothing here logs a secret. Any thread; each call is atomic.
#pragma once

#include "rt2/base/Status.h"

#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace vorel {

class Keychain {
public:
    // The items kept in `folder` (made with mode 0700 at the first write).
    explicit Keychain(std::filesystem::path folder);
    Keychain(const Keychain&) = delete;
    Keychain& operator=(const Keychain&) = delete;

    // The file the items live in.
    std::filesystem::path file() const { return m_folder / "keychain.json"; }

    // The secret of the item, or nullopt when there is none (or the file
    // cannot be read, which is logged without its content).
    std::optional<std::string> genericPassword(std::string_view service, std::string_view account) const;
    // Adds the item or replaces its secret.
    Status setGenericPassword(std::string_view password, std::string_view service, std::string_view account);
    // Removes the item; ok when there was none.
    Status deleteGenericPassword(std::string_view service, std::string_view account);

private:
    Status update(std::string_view service, std::string_view account, const std::string* password);

    const std::filesystem::path m_folder;
    mutable std::mutex m_lock;
};

} // namespace vorel
