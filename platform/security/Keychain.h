// Keychain: an application's generic-password items (service, account,
// secret) kept out of its ordinary settings: one JSON file readable by the
// user alone (0600) in a folder of its own (0700), replaced atomically at each
// change. Nothing here logs a secret. Any thread; each call is atomic.
//
// The file never grows past what it reads back: an item larger than
// maxItemBytes, or a change that would make the file larger than
// maxFileBytes, is refused and nothing is written. A file found damaged (too
// large, not JSON, not the shape written here) is moved aside, logged and
// kept at 0600, and the items start afresh, so one bad write or a damaged
// disk cannot lock every later sign-in out.
#pragma once

#include "rt2/base/Status.h"

#include <cstddef>
#include <filesystem>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace vorel {

class Keychain {
public:
    // The largest service, account or secret an item may have, and the
    // largest file read.
    static constexpr size_t maxItemBytes = 16 << 10;
    static constexpr size_t maxFileBytes = 1 << 20;

    struct Item {
        std::string_view service;
        std::string_view account;
        std::string_view password;
    };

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
    // Adds or replaces every item in one change: all of them or none.
    Status setGenericPasswords(std::span<const Item> items);
    // Removes the item; ok when there was none.
    Status deleteGenericPassword(std::string_view service, std::string_view account);

private:
    struct Change {
        std::string_view service;
        std::string_view account;
        // nullopt: remove the item.
        std::optional<std::string_view> password;
    };

    Status update(std::span<const Change> changes);

    const std::filesystem::path m_folder;
    mutable std::mutex m_lock;
};

} // namespace vorel
