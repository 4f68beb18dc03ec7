// ScriptRunLoop: the GLib main context on which the script engine runs the
// work it defers past the script call that asked for it: the settling of the
// promises of WebAssembly.compile and WebAssembly.instantiate,
// FinalizationRegistry callbacks and its collector's timers.
//
// JavaScriptCore schedules that work on its VM's run loop. Its GLib port makes
// one run loop a thread, when the thread first asks for it, on the
// thread-default main context of that moment; with none pushed it takes a new
// context of its own that nothing runs. A Binding around the creation of the
// engine's first context on the main thread puts that run loop on our
// context, and the frame runs what is ready there with runReadyWork().
//
// The Binding also makes WTF's main thread and main run loop, as WebKit's
// start-up does: the engine alone never makes them, yet its collector's timers
// reach code that needs the main run loop (the memory-pressure handler), and
// without it they crash. WebKit started later finds them made and keeps them,
// so its main-thread work runs at the same point of the frame.
//
// REQUIRES: main thread only. The engine's first context on the main thread is
// made inside a Binding (ScriptEngine::init makes it so), before WebKit
// starts: a run loop made before stays on a context runReadyWork() does not run.
#pragma once

namespace vorel {

class ScriptRunLoop {
public:
    // While it lives, our context is the main thread's thread-default one,
    // and the main run loop is made on it (once a process).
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
