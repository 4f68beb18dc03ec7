// What the indexedDB natives store: the number, boolean and text properties of
// a script object, in enumeration order, and the key of a lookup.
#pragma once

#include <string>
#include <variant>
#include <vector>

namespace vorel {

// A stored value: a number, a boolean (stored as 1 or 0) or a text.
using IndexedDBValue = std::variant<double, bool, std::string>;

struct IndexedDBField {
    std::string name;
    IndexedDBValue value;
};

struct IndexedDBRecord {
    std::vector<IndexedDBField> fields; // the storable properties only
    bool hadProperties { false }; // the object had any property at all
};

} // namespace vorel
