// EGLDisplayConnection: an initialised EGL display with the config every
// context on it uses. The runtime's contexts live on the surfaceless platform
// display, which needs no window system; while a window that shares its
// display is open, contexts made from then on live on the window's X11
// display instead, so that their frames reach the window without leaving the
// GPU.
#pragma once

#include <EGL/egl.h>
#include <memory>
#include <string_view>

namespace vorel {

class EGLDisplayConnection {
public:
    // The connection new share groups use: the one a SharedConnectionScope
    // names while it lives, else the surfaceless one, opened on first use and
    // kept initialised for the life of the process (EGL hands out one display
    // per platform per process, and terminating it unloads the driver). Null,
    // with a logged error, when EGL cannot be initialised; the next call tries
    // again. Any thread.
    static std::shared_ptr<EGLDisplayConnection> shared();

    // A connection to the X11 display that DISPLAY names, whose config serves
    // both window surfaces and contexts without a surface. One connection
    // lasts while anyone holds it (asking again meanwhile returns it); the
    // display is terminated when the last holder lets go. Null, with a logged
    // error, when EGL has no X11 platform, the display lacks
    // EGL_KHR_surfaceless_context or no such config exists. Any thread.
    static std::shared_ptr<EGLDisplayConnection> openWindowSystem();

    ~EGLDisplayConnection();
    EGLDisplayConnection(const EGLDisplayConnection&) = delete;
    EGLDisplayConnection& operator=(const EGLDisplayConnection&) = delete;

    EGLDisplay display() const { return m_display; }
    EGLConfig config() const { return m_config; }

    // While it lives, shared() answers `connection`; the previous answer
    // comes back when it ends. Scopes end in the reverse order of their start.
    class SharedConnectionScope {
    public:
        explicit SharedConnectionScope(std::shared_ptr<EGLDisplayConnection> connection);
        ~SharedConnectionScope();
        SharedConnectionScope(const SharedConnectionScope&) = delete;
        SharedConnectionScope& operator=(const SharedConnectionScope&) = delete;

    private:
        std::shared_ptr<EGLDisplayConnection> m_previous;
    };

private:
    EGLDisplayConnection(EGLDisplay display, bool terminatesAtEnd)
        : m_display(display)
        , m_terminatesAtEnd(terminatesAtEnd)
    {
    }
    static std::shared_ptr<EGLDisplayConnection> openSurfaceless();
    // Initialises `display` and picks a config with `surfaceType`; null,
    // with a logged error, on failure.
    static std::shared_ptr<EGLDisplayConnection> initialise(
        EGLDisplay display, EGLint surfaceType, bool terminatesAtEnd);

    EGLDisplay m_display;
    EGLConfig m_config { nullptr };
    bool m_terminatesAtEnd;
};

} // namespace vorel
