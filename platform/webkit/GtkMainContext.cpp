// One GTK per process, started lazily; one pump timer shared by every web
// view, made with the first token and invalidated with the last.
#include "platform/webkit/GtkMainContext.h"

#include "platform/foundation/RunLoop.h"
#include "rt2/base/Log.h"

#include <EGL/egl.h>
#include <cstdlib>
#include <gtk/gtk.h>

namespace vorel {

namespace {

// About twice a frame at 60 Hz: WebKit's painting and input stay within a frame.
constexpr double pumpInterval = 1.0 / 120;
// Dispatches per pump at most, so that a busy page cannot starve our loop.
constexpr int maxDispatchesPerPump = 64;

std::weak_ptr<RunLoop::Timer> s_pump;

} // namespace

bool GtkMainContext::hasDisplay()
{
    static const bool started = [] {
        const char* display = std::getenv("DISPLAY");
        if (!display || !*display)
            return false;
        // WebKit draws in software here. Its DMA-BUF renderer would open EGL
        // in this process and end the EGL display the game's context lives on
        // when headless Mesa gives both the same one.
        setenv("WEBKIT_DISABLE_DMABUF_RENDERER", "1", 0);
        if (!gtk_init_check(nullptr, nullptr)) {
            log(LogLevel::Warning, "GtkMainContext: GTK cannot open display %s; web views show addresses", display);
            return false;
        }
        return true;
    }();
    return started;
}

std::shared_ptr<void> GtkMainContext::keepIterating()
{
    if (auto pump = s_pump.lock())
        return pump;
    std::shared_ptr<RunLoop::Timer> pump = RunLoop::main().scheduleTimer(0, pumpInterval, [] { iterate(); });
    s_pump = pump;
    return pump;
}

void GtkMainContext::iterate()
{
    // GTK may make a GL context of its own current while it works; the
    // game's context must be current again when our loop goes on.
    const EGLDisplay display = eglGetCurrentDisplay();
    const EGLContext context = eglGetCurrentContext();
    const EGLSurface draw = eglGetCurrentSurface(EGL_DRAW);
    const EGLSurface read = eglGetCurrentSurface(EGL_READ);
    for (int i = 0; i < maxDispatchesPerPump && g_main_context_iteration(nullptr, FALSE); ++i) { }
    if (context != EGL_NO_CONTEXT && eglGetCurrentContext() != context)
        eglMakeCurrent(display, draw, read, context);
}

} // namespace vorel
