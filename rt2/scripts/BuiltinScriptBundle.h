// The built-in scripts, inflated: the XML parser, the mini-game shim and the
// window/document shim, with the source names they are evaluated under.
// The launch inflates the bundle once, evaluates the scripts that
// builtinScriptsForMode() lists, and drops it.
#pragma once

#include "rt2/scripts/BuiltinScriptData.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vorel {

// Bundle order.
enum class BuiltinScriptId : uint8_t { XmlParser, MiniGameShim, WindowShim };

struct BuiltinScript {
    const char* sourceName; // "vorel://native/EXMLParser.js" and so on
    // The script's text; text.data()[text.size()] is its NUL, so the text can
    // go to C APIs as a C string. Valid as long as the bundle it came from.
    std::string_view text;
};

// Resizes `out` to the bundle's inflated size and inflates the packed stream
// into it with zlib's one-call uncompress; returns zlib's result code (Z_OK on
// success). `out` is meaningful only on Z_OK.
int inflateBuiltinScripts(std::string& out);
// The same for any packed data (tests hand in damaged copies).
int inflateBuiltinScripts(const BuiltinScriptData& data, std::string& out);

class BuiltinScriptBundle {
public:
    // Inflates the bundle built into this program. When it cannot (a zlib
    // error, or a text that does not match the bundle's table), logs why and
    // gives null: the launch then stops instead of running half a runtime.
    static std::optional<BuiltinScriptBundle> inflate();
    static std::optional<BuiltinScriptBundle> inflate(const BuiltinScriptData& data);

    BuiltinScript script(BuiltinScriptId id) const;
    // All three scripts with their NULs, as inflated.
    const std::string& text() const { return m_text; }

private:
    BuiltinScriptBundle(std::string text, const std::array<size_t, builtinScriptCount>& offsets)
        : m_text(std::move(text))
        , m_offsets(offsets)
    {
    }

    std::string m_text;
    std::array<size_t, builtinScriptCount> m_offsets;
};

} // namespace vorel
