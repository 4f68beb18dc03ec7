// Inflates the packed built-in scripts and hands them out by id.
//
// The launch used to inflate without looking at zlib's answer, so a damaged
// stream evaluated whatever the buffer held. Now a zlib error, or an inflated
// text whose NULs are not where the packer put them, is logged and gives no
// bundle, and the launch stops cleanly. Pinned by
// BuiltinScriptBundle.DamagedStreamIsReportedAndGivesNoBundle.
#include "rt2/scripts/BuiltinScriptBundle.h"

#include "rt2/base/Log.h"

#include <cstring>
#include <zlib.h>

namespace vorel {

static const char* const sourceNames[builtinScriptCount] = {
    "vorel://native/EXMLParser.js",
    "vorel://native/WAGame.js",
    "vorel://native/WebGame.js",
};

int inflateBuiltinScripts(std::string& out)
{
    return inflateBuiltinScripts(builtinScriptData, out);
}

int inflateBuiltinScripts(const BuiltinScriptData& data, std::string& out)
{
    out.resize(data.inflatedSize);
    uLongf size = data.inflatedSize;
    const int code = uncompress(reinterpret_cast<Bytef*>(out.data()), &size, data.stream, data.streamSize);
    if (code == Z_OK)
        out.resize(size);
    return code;
}

// Whether every script starts at its offset and runs to a NUL just before the
// next one, the last NUL being the last byte.
static bool matchesTable(const std::string& text, const std::array<size_t, builtinScriptCount>& offsets)
{
    for (size_t i = 0; i < builtinScriptCount; ++i) {
        const size_t end = i + 1 < builtinScriptCount ? offsets[i + 1] : text.size();
        if (offsets[i] >= end || end > text.size())
            return false;
        const void* nul = std::memchr(text.data() + offsets[i], '\0', end - offsets[i]);
        if (nul != text.data() + end - 1)
            return false;
    }
    return true;
}

std::optional<BuiltinScriptBundle> BuiltinScriptBundle::inflate()
{
    return inflate(builtinScriptData);
}

std::optional<BuiltinScriptBundle> BuiltinScriptBundle::inflate(const BuiltinScriptData& data)
{
    std::string text;
    const int code = inflateBuiltinScripts(data, text);
    if (code != Z_OK) {
        log(LogLevel::Error, "inflating the built-in scripts failed: zlib error %d (%s)", code, zError(code));
        return std::nullopt;
    }
    if (text.size() != data.inflatedSize || !matchesTable(text, data.offsets)) {
        log(LogLevel::Error, "inflating the built-in scripts failed: %zu bytes that do not match the bundle's table",
            text.size());
        return std::nullopt;
    }
    return BuiltinScriptBundle(std::move(text), data.offsets);
}

BuiltinScript BuiltinScriptBundle::script(BuiltinScriptId id) const
{
    const size_t index = static_cast<size_t>(id);
    const size_t start = m_offsets[index];
    const size_t end = index + 1 < builtinScriptCount ? m_offsets[index + 1] : m_text.size();
    return { sourceNames[index], std::string_view(m_text).substr(start, end - 1 - start) };
}

} // namespace vorel
