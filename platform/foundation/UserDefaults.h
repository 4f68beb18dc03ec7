// UserDefaults: an application's small typed settings (texts, integers,
// numbers, switches) kept in one JSON file under Library/Preferences. The file
// is read once when the defaults are made and replaced atomically on
// synchronize(), so a crash never leaves half a file. Secrets do not belong
// here: the file is as readable as the rest of the data folder (use Keychain).
// Any thread; each call is atomic.
#pragma once

#include "platform/foundation/ApplicationPaths.h"
#include "rt2/base/Json.h"
#include "rt2/base/Status.h"

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace vorel {

class UserDefaults {
public:
    // The defaults kept in `file`; what it holds is read now (a missing file
    // is empty defaults; one that is not a JSON object is logged and ignored,
    // and replaced by the next synchronize()).
    explicit UserDefaults(std::filesystem::path file);
    UserDefaults(const UserDefaults&) = delete;
    UserDefaults& operator=(const UserDefaults&) = delete;

    // The file of an application's standard defaults:
    // Library/Preferences/standard.json of its data folder.
    static std::filesystem::path standardFile(const ApplicationPaths& paths);

    const std::filesystem::path& file() const { return m_file; }

    // Each getter gives nullopt when the key is absent or holds another type;
    // a switch also reads a stored integer (non-zero is on) and an integer a
    // stored switch, as the platform's defaults do.
    std::optional<std::string> stringForKey(std::string_view key) const;
    std::optional<int64_t> integerForKey(std::string_view key) const;
    std::optional<double> doubleForKey(std::string_view key) const;
    std::optional<bool> boolForKey(std::string_view key) const;
    bool hasKey(std::string_view key) const;

    void setStringForKey(std::string_view value, std::string_view key);
    void setIntegerForKey(int64_t value, std::string_view key);
    void setDoubleForKey(double value, std::string_view key);
    void setBoolForKey(bool value, std::string_view key);
    void removeObjectForKey(std::string_view key);

    // Writes every value to the file (creating its folder), replacing it
    // atomically and flushing it to the disk.
    Status synchronize();

private:
    void setValue(std::string_view key, JsonValue&& value);
    const JsonValue* find(std::string_view key) const;

    const std::filesystem::path m_file;
    mutable std::mutex m_lock;
    JsonDocument m_values;
};

} // namespace vorel
