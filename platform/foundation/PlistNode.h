// PlistNode: what the readers of libplist nodes share: owning handles for a
// node tree and for the texts the library hands out, and the conversion of
// one leaf (string, boolean, integer, real) into the project's JSON value.
// Any thread.
#pragma once

#include "rt2/base/Json.h"

#include <cstdlib>
#include <memory>
#include <plist/plist.h>

namespace vorel {

struct PlistFree {
    void operator()(void* node) const { plist_free(static_cast<plist_t>(node)); }
};
using PlistHandle = std::unique_ptr<void, PlistFree>;

struct PlistTextFree {
    void operator()(char* text) const { std::free(text); }
};
using PlistText = std::unique_ptr<char, PlistTextFree>;

// Sets `out` to the leaf `node`; false when the node is no string, key,
// boolean, integer or real.
bool convertPlistLeaf(plist_t node, JsonValue& out, JsonDocument::AllocatorType& allocator);

} // namespace vorel
