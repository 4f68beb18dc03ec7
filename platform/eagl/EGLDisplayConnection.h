// EGLDisplayConnection: the process's initialised EGL display on Mesa's
// surfaceless platform, with the config every context of the runtime uses.
#pragma once

#include <EGL/egl.h>
#include <memory>
#include <string_view>

namespace vorel {

class EGLDisplayConnection {
public:
    // The connection, opened on first use and kept initialised for the life
    // of the process (EGL hands out one display per platform per process, and
    // terminating it unloads the driver). Null, with a logged error, when EGL
    // cannot be initialised; the next call tries again. Any thread.
    static std::shared_ptr<EGLDisplayConnection> shared();

    EGLDisplayConnection(const EGLDisplayConnection&) = delete;
    EGLDisplayConnection& operator=(const EGLDisplayConnection&) = delete;

    EGLDisplay display() const { return m_display; }
    EGLConfig config() const { return m_config; }

private:
    EGLDisplayConnection(EGLDisplay display, EGLConfig config)
        : m_display(display)
        , m_config(config)
    {
    }
    static std::shared_ptr<EGLDisplayConnection> open();

    EGLDisplay m_display;
    EGLConfig m_config;
};

} // namespace vorel
