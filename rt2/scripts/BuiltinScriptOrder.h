// Which built-in scripts the launch evaluates for a runtime mode, in order.
#pragma once

#include "rt2/scripts/BuiltinScriptBundle.h"

#include <span>

namespace vorel {

// Mode 0 (web-page game): the XML parser, then the window/document shim.
// Mode 1 (mini-game package): the mini-game shim.
// Mode 2 (both): the XML parser, the window/document shim, the mini-game shim.
// Any other mode is treated by the same two rules: every mode but 1 gets the
// XML parser and the window/document shim, every mode but 0 the mini-game shim.
// In every mode but 0 the plug-in script follows the list; the launch then
// calls vorel_native.launch() (mode 1) or marks the document ready (others).
std::span<const BuiltinScriptId> builtinScriptsForMode(int runtimeMode);

} // namespace vorel
