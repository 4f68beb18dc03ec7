// BuiltinScriptSource: where the launch takes the built-in scripts from (the
// XML parser, the mini-game shim and the window/document shim). The packed
// bundle is the real source (`BundledScriptSource`); tests hand the launch
// small scripts of their own.
// REQUIRES: main thread only.
#pragma once

#include "rt2/scripts/BuiltinScriptBundle.h"

#include <memory>

namespace vorel {

class BuiltinScriptSource {
public:
    virtual ~BuiltinScriptSource() = default;
    // Makes the scripts available (inflates the bundle). False, logged, when
    // that fails: the launch then runs no built-in script.
    virtual bool inflate() = 0;
    // The text and source name of `id`; valid while this source lives.
    virtual BuiltinScript script(BuiltinScriptId id) const = 0;

    // The scripts packed into this program.
    static std::unique_ptr<BuiltinScriptSource> createBundled();
};

} // namespace vorel
