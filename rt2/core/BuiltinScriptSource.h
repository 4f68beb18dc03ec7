// BuiltinScriptSource: where the launch takes the built-in scripts from (the
// XML parser, the mini-game shim and the window/document shim), each with the
// source URL the engine reports it under. The packed bundle and its unpacker
// implement it; tests hand the launch small scripts of their own.
// REQUIRES: main thread only.
#pragma once

#include <string_view>

namespace vorel {

enum class BuiltinScriptId {
    XmlParser, // "vorel://native/VorelXMLParser.js"
    MiniGameShim, // "vorel://native/WAGame.js"
    WindowDocumentShim, // "vorel://native/WebGame.js"
};

struct BuiltinScript {
    std::string_view source; // empty when the source has no such script
    std::string_view url;
};

class BuiltinScriptSource {
public:
    virtual ~BuiltinScriptSource() = default;
    // Makes the scripts available (inflates the bundle). False, logged, when
    // that fails; script() then gives empty texts.
    virtual bool inflate() = 0;
    // The text and source URL of `id`; valid while this source lives.
    virtual BuiltinScript script(BuiltinScriptId id) const = 0;
};

} // namespace vorel
