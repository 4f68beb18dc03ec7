/*
 * Copies one property list leaf into a JSON value by its node type; for other types it returns
 * false and leaves the output untouched.
 */
#include "platform/foundation/PlistNode.h"

namespace vorel {

bool convertPlistLeaf(plist_t node, JsonValue& out, JsonDocument::AllocatorType& allocator)
{
    switch (plist_get_node_type(node)) {
    case PLIST_STRING:
    case PLIST_KEY: {
        char* raw = nullptr;
        plist_get_string_val(node, &raw);
        PlistText text(raw);
        // Copies the text into the allocator, because PlistText frees the original on return.
        out.SetString(text ? text.get() : "", allocator);
        return true;
    }
    case PLIST_BOOLEAN: {
        uint8_t value = 0;
        plist_get_bool_val(node, &value);
        out.SetBool(value != 0);
        return true;
    }
    // A stored 18446744073709551615 comes out as -1.
    case PLIST_UINT: {
        uint64_t value = 0;
        plist_get_uint_val(node, &value);
        // The library keeps negative integers as their two's complement.
        out.SetInt64(int64_t(value));
        return true;
    }
    case PLIST_REAL: {
        double value = 0;
        plist_get_real_val(node, &value);
        out.SetDouble(value);
        return true;
    }
    default:
        return false;
    }
}

} // namespace vorel
