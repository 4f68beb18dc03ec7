/*
 * Picks one of three fixed script lists by runtime mode; modes other than 0 and 1 share the
 * combined list.
 */
#include "rt2/scripts/BuiltinScriptOrder.h"

namespace vorel {

std::span<const BuiltinScriptId> builtinScriptsForMode(int runtimeMode)
{
    // Static, because the returned span only points at the array.
    static constexpr BuiltinScriptId page[] = { BuiltinScriptId::XmlParser, BuiltinScriptId::WindowShim };
    static constexpr BuiltinScriptId miniGame[] = { BuiltinScriptId::MiniGameShim };
    static constexpr BuiltinScriptId both[]
        = { BuiltinScriptId::XmlParser, BuiltinScriptId::WindowShim, BuiltinScriptId::MiniGameShim };
    if (runtimeMode == 0)
        return page;
    if (runtimeMode == 1)
        return miniGame;
    return both;
}

} // namespace vorel
