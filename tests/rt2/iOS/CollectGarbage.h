// Collects a context's garbage at once, for tests that watch a script object
// go. The collector scans the stack conservatively, so the dead slots below
// the caller are wiped first; a stale register may still keep an object for a
// round, which is why callers collect in a short loop until it is gone.
#pragma once

#include "ClobberStack.h"

#include <JavaScriptCore/JavaScript.h>

extern "C" void JSSynchronousGarbageCollectForDebugging(JSContextRef);

namespace vorel::test {

// Inlined, so that no frame of its own sits between the caller and the wipe.
__attribute__((always_inline)) inline void collectGarbage(JSContextRef ctx)
{
    clobberStack();
    JSGarbageCollect(ctx);
    JSSynchronousGarbageCollectForDebugging(ctx);
}

} // namespace vorel::test
