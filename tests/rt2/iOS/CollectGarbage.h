// Collects a context's garbage at once, for tests that watch a script object
// go. Two things outside the page may still hold an object it dropped:
// - the engine's optimizing compiler: a compilation it queued keeps the values
//   its function was entered with (a canvas passed to getContext or drawImage)
//   until the compiled code is installed, and the engine installs it only when
//   script next reaches a tier-up check, which a loaded machine's late compile
//   thread leaves for many frames later. The compilations are finished first.
// - the stack, which the collector scans conservatively: the dead slots below
//   the caller are wiped. A stale register may still keep an object for a
//   round, which is why callers collect in a short loop until it is gone.
#pragma once

#include "ClobberStack.h"

#include <JavaScriptCore/JavaScript.h>

// Exported by JavaScriptCore but declared in none of its installed headers.
extern "C" {
void JSSynchronousGarbageCollectForDebugging(JSContextRef);
void JSLock(JSContextRef);
void JSUnlock(JSContextRef);
}

namespace JSC {
// A context group is the engine's VM. Of it, only the call that waits for
// every queued compilation, installs what they made and then drops all the
// compiled code: the engine offers the wait only with the drop.
enum DeleteAllCodeEffort { PreventCollectionAndDeleteAllCode, DeleteAllCodeIfNotCollecting };
class VM {
public:
    void deleteAllLinkedCode(DeleteAllCodeEffort);
};
} // namespace JSC

namespace vorel::test {

// Waits for the compilations the engine queued for `ctx`'s group and lets go
// of what they kept. Code is compiled again as scripts run.
// REQUIRES: no script of the group is running (a test's own call).
inline void finishCompilations(JSContextRef ctx)
{
    struct EngineLock {
        explicit EngineLock(JSContextRef ctx)
            : ctx(ctx)
        {
            JSLock(ctx);
        }
        ~EngineLock() { JSUnlock(ctx); }
        JSContextRef ctx;
    } lock(ctx);
    reinterpret_cast<JSC::VM*>(const_cast<OpaqueJSContextGroup*>(JSContextGetGroup(ctx)))
        ->deleteAllLinkedCode(JSC::PreventCollectionAndDeleteAllCode);
}

// Inlined, so that no frame of its own sits between the caller and the wipe.
__attribute__((always_inline)) inline void collectGarbage(JSContextRef ctx)
{
    finishCompilations(ctx);
    clobberStack();
    JSGarbageCollect(ctx);
    JSSynchronousGarbageCollectForDebugging(ctx);
}

} // namespace vorel::test
