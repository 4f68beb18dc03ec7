// Bundle: a folder of read-only resources shipped with the program (the
// application bundle, or a resource bundle inside it), and the property lists
// in it, read with libplist (XML and binary forms) into the project's JSON
// value type. Any thread.
#pragma once

#include "rt2/base/Json.h"

#include <filesystem>
#include <optional>
#include <string_view>

namespace vorel {

class Bundle {
public:
    explicit Bundle(std::filesystem::path path)
        : m_path(std::move(path))
    {
    }

    const std::filesystem::path& bundlePath() const { return m_path; }

    // The path of the file or folder "<name>.<type>" (just "<name>" when
    // `type` is empty) at the top of the bundle, or nullopt when there is
    // none. Names holding "/" or ".." are refused: resources are looked up,
    // never walked to.
    std::optional<std::filesystem::path> pathForResourceOfType(std::string_view name, std::string_view type) const;

    // The dictionary of the property list "<name>.plist" of the bundle, or
    // nullopt when it is missing, unreadable or not a dictionary.
    std::optional<JsonDocument> dictionaryForPropertyList(std::string_view name) const;

private:
    std::filesystem::path m_path;
};

// The content of a property-list file as JSON: dictionaries become objects,
// arrays arrays, strings, integers, reals and booleans themselves, data its
// Base64 text and dates seconds since 1970. Nullopt (logged) when the file is
// missing, larger than 4 MB, not a property list or nested deeper than 64.
std::optional<JsonDocument> readPropertyList(const std::filesystem::path& file);
// The same for property-list bytes in memory (at most 4 MB); nullopt, not
// logged, when they are no readable property list.
std::optional<JsonDocument> parsePropertyList(std::string_view bytes);

} // namespace vorel
