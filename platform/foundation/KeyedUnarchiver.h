// KeyedUnarchiver: reads a keyed archive, the property list (XML or binary)
// that a keyed archiver writes: "$archiver", the table "$objects" and the
// root reference in "$top", where every object refers to others by their
// index in the table. Dictionaries, arrays, strings and numbers come back as
// the project's JSON value; a value of another class (data, a date, a null)
// is left out of the dictionary or array that holds it, and one warning
// names how many were. The archive is outside input: a reference outside
// the table or to "$null", a cycle, an instance without a class, a
// dictionary key that is no string, a value of the wrong kind, or a root of
// another class makes the whole archive unreadable; it never crashes.
// Any thread.
#pragma once

#include "rt2/base/Json.h"

#include <optional>
#include <string_view>

namespace vorel {

struct KeyedUnarchiver {
    static constexpr size_t maxArchiveBytes = 4 << 20;
    static constexpr unsigned maxDepth = 64;
    // Objects met more than once are copied each time; this bounds the copies.
    static constexpr size_t maxValues = 1 << 16;

    // The root object of the archive in `bytes`; nullopt (not logged) when
    // they hold no readable keyed archive.
    static std::optional<JsonDocument> unarchiveObjectWithData(std::string_view bytes);
};

} // namespace vorel
