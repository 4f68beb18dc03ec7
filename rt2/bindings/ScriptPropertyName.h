// ScriptPropertyName: the 23 property names that hot paths use, made once per
// process and never released, and addressed by id instead of being made for
// every access. Engine strings belong to no context, so they serve every one.
#pragma once

#include <JavaScriptCore/JavaScript.h>
#include <cstdint>

namespace vorel {

enum class ScriptPropertyNameId : int32_t {
    Empty = 0,
    Name = 1,
    Prototype = 2,
    Length = 3,
    Type = 4,
    Size = 5,
    Index = 6,
    X = 7,
    Y = 8,
    Width = 9,
    Height = 10,
    Left = 11,
    Right = 12,
    Top = 13,
    Bottom = 14,
    RangeMin = 15,
    RangeMax = 16,
    Precision = 17,
    OnOpen = 18,
    OnSuccess = 19,
    OnError = 20,
    OnMsg = 21,
    OnClose = 22,
};

class ScriptPropertyName {
public:
    static constexpr int32_t count = 23;

    ScriptPropertyName() = delete;

    // Makes the strings; the first engine set-up calls it, later calls do nothing.
    static void createAll();
    static bool exist();
    // The string of `id`, made on first use; null for an id outside 0 to 22.
    // The string lives for the process: callers never release it.
    static JSStringRef get(int32_t id);
    static JSStringRef get(ScriptPropertyNameId id) { return get(int32_t(id)); }
};

} // namespace vorel
