// EGLDisplayConnection: the process's initialised EGL display on Mesa's
// surfaceless platform, with the config every context of the runtime uses.
#pragma once

#include <EGL/egl.h>
#include <memory>
#include <string_view>

namespace vorel {

class EGLDisplayConnection {
public:
    // The connection, opened on first use and terminated when its last holder
    // lets go. EGL hands out one display per platform per process, and
    // eglTerminate() ends it for everybody, so the connection is shared rather
    // than opened per user. Null, with a logged error, when EGL cannot be
    // initialised. Any thread.
    static std::shared_ptr<EGLDisplayConnection> shared();

    ~EGLDisplayConnection();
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
