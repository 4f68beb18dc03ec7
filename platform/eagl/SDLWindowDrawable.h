// SDLWindowDrawable: a drawable shown in an SDL2 window, on an EGL window
// surface of the X11 display (EGLDisplayConnection::openWindowSystem()).
// While the window is open, that display is the one new contexts of the
// runtime live on, so the context that presents draws its frames straight
// into the window's surface (windowSurface()). Frames handed over as pixels
// (from contexts made before the window, or drawn over by the host) are
// uploaded to a texture of the window's own context and drawn over the
// surface, then swapped.
//
// The window can be resized: its size in pixels is the drawable's, so storage
// taken after a resize has the new size.
//
// REQUIRES: main thread only (SDL's video functions). Only X11 windows are
// supported; elsewhere open() fails with a logged error.
#pragma once

#include "platform/eagl/EAGLDrawable.h"
#include "platform/eagl/EGLDisplayConnection.h"
#include "platform/eagl/GLHandle.h"

#include <EGL/egl.h>
#include <memory>
#include <string>

struct SDL_Window;

namespace vorel {

class SDLWindowDrawable final : public EAGLDrawable {
public:
    // A window of `width` x `height` pixels titled `title`. Null, with a
    // logged error, when SDL, the window, its EGL display, context or surface
    // cannot be made.
    static std::unique_ptr<SDLWindowDrawable> open(const std::string& title, int width, int height);
    ~SDLWindowDrawable() override;
    SDLWindowDrawable(const SDLWindowDrawable&) = delete;
    SDLWindowDrawable& operator=(const SDLWindowDrawable&) = delete;

    // The window's current size in pixels.
    int width() const override;
    int height() const override;
    // The SDL window, for what belongs to it (message boxes, its events).
    SDL_Window* window() const { return m_window; }

    // Draws the frame over the window and swaps; the calling thread's current
    // EGL context and surfaces are put back afterwards.
    bool presentFrame(std::span<const uint8_t> pixels, int width, int height) override;
    // The window's surface, when `display` is the window's.
    EGLSurface windowSurface(EGLDisplay display) override;

private:
    SDLWindowDrawable() = default;
    bool createEGL();
    bool createBlitter();

    SDL_Window* m_window { nullptr };
    std::shared_ptr<EGLDisplayConnection> m_connection;
    std::unique_ptr<EGLDisplayConnection::SharedConnectionScope> m_sharedConnection;
    EGLDisplay m_display { EGL_NO_DISPLAY };
    EGLContext m_context { EGL_NO_CONTEXT };
    EGLSurface m_surface { EGL_NO_SURFACE };
    GLProgram m_program;
    GLTexture m_texture;
    GLBuffer m_quad;
};

} // namespace vorel
