// One GTK per process, started lazily.
#include "platform/webkit/gtk/GtkMainContext.h"

#include "rt2/base/MainThread.h"

#include <EGL/egl.h>
#include <cstdlib>
#include <gtk/gtk.h>

namespace vorel {

namespace {

// Dispatches per pump at most, so that a busy page cannot starve the program's loop.
constexpr int maxDispatchesPerPump = 64;

} // namespace

bool GtkMainContext::start()
{
    VOREL_ASSERT_MAIN_THREAD();
    static const bool started = [] {
        const char* display = std::getenv("DISPLAY");
        if (!display || !*display)
            return false;
        // WebKit draws in software here. Its DMA-BUF renderer would open EGL
        // in this process and end the EGL display the game's context lives on
        // when headless Mesa gives both the same one.
        setenv("WEBKIT_DISABLE_DMABUF_RENDERER", "1", 0);
        return bool(gtk_init_check(nullptr, nullptr));
    }();
    return started;
}

void GtkMainContext::iterate()
{
    VOREL_ASSERT_MAIN_THREAD();
    // GTK may make a GL context of its own current while it works; the
    // game's context must be current again when the program's loop goes on.
    const EGLDisplay display = eglGetCurrentDisplay();
    const EGLContext context = eglGetCurrentContext();
    const EGLSurface draw = eglGetCurrentSurface(EGL_DRAW);
    const EGLSurface read = eglGetCurrentSurface(EGL_READ);
    for (int i = 0; i < maxDispatchesPerPump && g_main_context_iteration(nullptr, FALSE); ++i) { }
    if (context != EGL_NO_CONTEXT && eglGetCurrentContext() != context)
        eglMakeCurrent(display, draw, read, context);
}

} // namespace vorel
