// ScriptRunLoop: the GLib main context on which the script engine runs the
// work it defers past the script call that asked for it: the settling of the
// promises of WebAssembly.compile and WebAssembly.instantiate,
// FinalizationRegistry callbacks and its collector's timers.
//
// JavaScriptCore schedules that work on its VM's run loop. Its GLib port makes
// one run loop a thread, when the thread's first VM is made, on the
// thread-default main context of that moment. Before, none was pushed: the
// run loop took a new context of its own that nothing ran, so those promises
// never settled and finalization callbacks never ran. Now a Binding around
// the creation of the engine's first context on the main thread puts the run
// loop on our context, and the frame runs what is ready there with
// runReadyWork(). Pinned by the ScriptDeferredWork and HostScriptDeferredWork
// tests.
//
// WebKit shares that run loop: a web view's WebKit started after the engine
// dispatches its main-thread work there too, so that work runs at the same
// point of the frame.
//
// REQUIRES: main thread only. The engine's first context on the main thread is
// made inside a Binding (ScriptEngine::init makes it so): a context made
// before leaves the run loop on a context that runReadyWork() does not run.
#pragma once

namespace vorel {

class ScriptRunLoop {
public:
    // While it lives, our context is the main thread's thread-default one.
    class Binding {
    public:
        Binding();
        ~Binding();
        Binding(const Binding&) = delete;
        Binding& operator=(const Binding&) = delete;
    };

    // Runs the deferred work that is ready now, the scripts it settles and
    // their promise callbacks included; a bounded number of dispatches, so
    // that work which keeps itself ready cannot hold the frame.
    // REQUIRES: no script is running (a point where timers may run).
    static void runReadyWork();
};

} // namespace vorel
