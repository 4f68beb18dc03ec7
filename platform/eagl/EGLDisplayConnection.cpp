// Opening the surfaceless connection prefers the surfaceless platform
// display, which needs no window system. Only when that entry point is missing
// does it fall back to the default display with EGL_PLATFORM=surfaceless, and
// it sets that variable only when the user set nothing: the variable would
// also steer a window's display later, so it is left alone whenever the
// explicit route works.
//
// The surfaceless display is never terminated. It used to be terminated when
// the last context went, but eglTerminate() makes Mesa unload its driver, so
// every later context paid for loading it again, and the driver's caches were
// then reported as leaked by LeakSanitizer (they are reachable only from the
// unloaded driver). Pinned by the sanitizer build of
// OffscreenFramebufferTest.ClearsAndReadsBackTopRowFirst.
//
// The X11 display is opened on EGL_DEFAULT_DISPLAY, so that EGL makes its own
// connection to the X server: contexts made on it may outlive the window (and
// SDL's connection, which closes with the video subsystem). It is terminated
// with its last holder, because the next window may be on another server.
#include "platform/eagl/EGLDisplayConnection.h"

#include "platform/eagl/ExtensionList.h"
#include "rt2/base/Log.h"

#include <EGL/eglext.h>
#include <cstdlib>
#include <mutex>
#include <utility>

namespace vorel {

namespace {

struct Connections {
    std::mutex lock;
    std::shared_ptr<EGLDisplayConnection> surfaceless;
    std::shared_ptr<EGLDisplayConnection> scoped;
    std::weak_ptr<EGLDisplayConnection> windowSystem;
};

Connections& connections()
{
    static Connections instance;
    return instance;
}

EGLDisplay surfacelessDisplay()
{
    const char* clientExtensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    if (hasExtension(clientExtensions, "EGL_EXT_platform_base")
        && hasExtension(clientExtensions, "EGL_MESA_platform_surfaceless")) {
        auto getPlatformDisplay
            = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
        if (getPlatformDisplay) {
            EGLDisplay display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
            if (display != EGL_NO_DISPLAY)
                return display;
        }
    }
    setenv("EGL_PLATFORM", "surfaceless", /*overwrite=*/0);
    return eglGetDisplay(EGL_DEFAULT_DISPLAY);
}

} // namespace

std::shared_ptr<EGLDisplayConnection> EGLDisplayConnection::shared()
{
    Connections& all = connections();
    std::lock_guard guard(all.lock);
    if (all.scoped)
        return all.scoped;
    if (!all.surfaceless)
        all.surfaceless = openSurfaceless();
    return all.surfaceless;
}

std::shared_ptr<EGLDisplayConnection> EGLDisplayConnection::openWindowSystem()
{
    Connections& all = connections();
    std::lock_guard guard(all.lock);
    if (auto open = all.windowSystem.lock())
        return open;
    if (!hasExtension(eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS), "EGL_KHR_platform_x11")) {
        log(LogLevel::Error, "EGL: no X11 platform");
        return nullptr;
    }
    EGLDisplay display = eglGetPlatformDisplay(EGL_PLATFORM_X11_KHR, EGL_DEFAULT_DISPLAY, nullptr);
    if (display == EGL_NO_DISPLAY) {
        log(LogLevel::Error, "EGL: no X11 display (EGL error 0x%04x)", eglGetError());
        return nullptr;
    }
    auto connection = initialise(display, EGL_WINDOW_BIT, /*terminatesAtEnd=*/true);
    all.windowSystem = connection;
    return connection;
}

std::shared_ptr<EGLDisplayConnection> EGLDisplayConnection::openSurfaceless()
{
    EGLDisplay display = surfacelessDisplay();
    if (display == EGL_NO_DISPLAY) {
        log(LogLevel::Error, "EGL: no display (EGL error 0x%04x)", eglGetError());
        return nullptr;
    }
    // Contexts draw into framebuffer objects, so any surface type will do.
    return initialise(display, 0, /*terminatesAtEnd=*/false);
}

std::shared_ptr<EGLDisplayConnection> EGLDisplayConnection::initialise(
    EGLDisplay display, EGLint surfaceType, bool terminatesAtEnd)
{
    EGLint major = 0;
    EGLint minor = 0;
    if (!eglInitialize(display, &major, &minor)) {
        log(LogLevel::Error, "EGL: eglInitialize failed (EGL error 0x%04x)", eglGetError());
        return nullptr;
    }
    std::shared_ptr<EGLDisplayConnection> connection(new EGLDisplayConnection(display, terminatesAtEnd));
    if (!hasExtension(eglQueryString(display, EGL_EXTENSIONS), "EGL_KHR_surfaceless_context")) {
        log(LogLevel::Error, "EGL: the display lacks EGL_KHR_surfaceless_context");
        return nullptr;
    }
    // Colour sizes matter only to window surfaces, which show 8 bits a channel.
    const EGLint colourBits = surfaceType ? 8 : 0;
    const EGLint attributes[] = { EGL_RENDERABLE_TYPE, EGL_OPENGL_ES2_BIT, EGL_SURFACE_TYPE, surfaceType, EGL_RED_SIZE,
        colourBits, EGL_GREEN_SIZE, colourBits, EGL_BLUE_SIZE, colourBits, EGL_NONE };
    EGLint count = 0;
    if (!eglChooseConfig(display, attributes, &connection->m_config, 1, &count) || count < 1) {
        log(LogLevel::Error, "EGL: no OpenGL ES 2 config (EGL error 0x%04x)", eglGetError());
        return nullptr;
    }
    log(LogLevel::Debug, "EGL %d.%d on %s", major, minor, eglQueryString(display, EGL_VENDOR));
    return connection;
}

EGLDisplayConnection::~EGLDisplayConnection()
{
    if (m_terminatesAtEnd)
        eglTerminate(m_display);
}

EGLDisplayConnection::SharedConnectionScope::SharedConnectionScope(std::shared_ptr<EGLDisplayConnection> connection)
{
    Connections& all = connections();
    std::lock_guard guard(all.lock);
    m_previous = std::exchange(all.scoped, std::move(connection));
}

EGLDisplayConnection::SharedConnectionScope::~SharedConnectionScope()
{
    Connections& all = connections();
    // The connection is let go outside the lock: its end may terminate a display.
    std::shared_ptr<EGLDisplayConnection> ended;
    std::lock_guard guard(all.lock);
    ended = std::exchange(all.scoped, std::move(m_previous));
}

} // namespace vorel
