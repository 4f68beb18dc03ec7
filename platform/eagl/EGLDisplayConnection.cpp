// Opening prefers the surfaceless platform display, which needs no window
// system. Only when that entry point is missing does it fall back to the
// default display with EGL_PLATFORM=surfaceless, and it sets that variable only
// when the user set nothing: the variable would also steer a window's display
// later, so it is left alone whenever the explicit route works.
//
// The display is never terminated. It used to be terminated when the last
// context went, but eglTerminate() makes Mesa unload its driver, so every
// later context paid for loading it again, and the driver's caches were then
// reported as leaked by LeakSanitizer (they are reachable only from the
// unloaded driver). Pinned by the sanitizer build of
// OffscreenFramebufferTest.ClearsAndReadsBackTopRowFirst.
#include "platform/eagl/EGLDisplayConnection.h"

#include "platform/eagl/ExtensionList.h"
#include "rt2/base/Log.h"

#include <EGL/eglext.h>
#include <cstdlib>
#include <mutex>

namespace vorel {

namespace {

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
    static std::mutex lock;
    static std::shared_ptr<EGLDisplayConnection> connection;
    std::lock_guard guard(lock);
    if (!connection)
        connection = open();
    return connection;
}

std::shared_ptr<EGLDisplayConnection> EGLDisplayConnection::open()
{
    EGLDisplay display = surfacelessDisplay();
    if (display == EGL_NO_DISPLAY) {
        log(LogLevel::Error, "EGL: no display (EGL error 0x%04x)", eglGetError());
        return nullptr;
    }
    EGLint major = 0;
    EGLint minor = 0;
    if (!eglInitialize(display, &major, &minor)) {
        log(LogLevel::Error, "EGL: eglInitialize failed (EGL error 0x%04x)", eglGetError());
        return nullptr;
    }
    std::shared_ptr<EGLDisplayConnection> connection(new EGLDisplayConnection(display, nullptr));
    if (!hasExtension(eglQueryString(display, EGL_EXTENSIONS), "EGL_KHR_surfaceless_context")) {
        log(LogLevel::Error, "EGL: the display lacks EGL_KHR_surfaceless_context");
        return nullptr;
    }
    // Contexts draw into framebuffer objects, so any surface type will do.
    const EGLint attributes[] = { EGL_RENDERABLE_TYPE, EGL_OPENGL_ES2_BIT, EGL_SURFACE_TYPE, 0, EGL_NONE };
    EGLint count = 0;
    if (!eglChooseConfig(display, attributes, &connection->m_config, 1, &count) || count < 1) {
        log(LogLevel::Error, "EGL: no OpenGL ES 2 config (EGL error 0x%04x)", eglGetError());
        return nullptr;
    }
    log(LogLevel::Debug, "EGL %d.%d on %s", major, minor, eglQueryString(display, EGL_VENDOR));
    return connection;
}

} // namespace vorel
