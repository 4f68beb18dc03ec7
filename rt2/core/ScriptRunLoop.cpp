// The main thread's script run loop: one GLib main context for the process,
// since the engine keeps the run loop it made on the main thread, and the
// context with it, for the thread's life.
//
// The context is pushed as thread-default only while the engine's context is
// made, not for good: GLib libraries that start asynchronous work on the main
// thread (GIO, GTK's) take the thread-default context for their callbacks,
// and those belong to GTK's loop, not to the frame.
#include "rt2/core/ScriptRunLoop.h"

#include "rt2/base/MainThread.h"

#include <glib.h>
#include <memory>

// Exported by the engine's library, declared in none of its installed
// headers. It runs once a process: later calls (WebKit's) do nothing.
namespace WTF {
void initializeMainThread();
}

namespace vorel {

namespace {

// Dispatches per call at most. One dispatch runs all of the engine's ready
// deferred work; a few more let work that work scheduled run in the same frame.
constexpr int maxDispatchesPerCall = 16;

struct UnrefMainContext {
    void operator()(GMainContext* context) const { g_main_context_unref(context); }
};

GMainContext* scriptContext()
{
    static const std::unique_ptr<GMainContext, UnrefMainContext> context(g_main_context_new());
    return context.get();
}

} // namespace

ScriptRunLoop::Binding::Binding()
{
    VOREL_ASSERT_MAIN_THREAD();
    g_main_context_push_thread_default(scriptContext());
    WTF::initializeMainThread();
}

ScriptRunLoop::Binding::~Binding()
{
    g_main_context_pop_thread_default(scriptContext());
}

void ScriptRunLoop::runReadyWork()
{
    VOREL_ASSERT_MAIN_THREAD();
    GMainContext* context = scriptContext();
    for (int i = 0; i < maxDispatchesPerCall && g_main_context_iteration(context, FALSE); ++i) { }
}

} // namespace vorel
