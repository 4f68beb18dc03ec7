// Kept apart from the rest of the EAGL stand-in: it is the only file that
// knows SDL or a window system. The pixel path's GL state is the window's own
// context's, so nothing there touches the state records of the runtime's
// contexts; every GL call is made between a switch to the window's context
// and the switch back.
#include "platform/eagl/SDLWindowDrawable.h"

#include "platform/eagl/GLProgramBuild.h"
#include "rt2/base/Log.h"
#include "rt2/base/MainThread.h"

#include <EGL/eglext.h>
#include <GLES2/gl2.h>
#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>

namespace vorel {

namespace {

// Flips the image vertically: the window's top left corner p = (-1, 1) samples t = (0, 0), the
// first row uploaded, and the bottom right (1, -1) samples (1, 1). Rows given from the top down
// therefore appear upright.
constexpr const char* vertexSource
    = "attribute vec2 p; varying vec2 t; "
      "void main() { t = vec2(p.x + 1.0, 1.0 - p.y) * 0.5; gl_Position = vec4(p, 0.0, 1.0); }";
constexpr const char* fragmentSource = "precision mediump float; varying vec2 t; uniform sampler2D s; "
                                       "void main() { gl_FragColor = texture2D(s, t); }";
// Corners in triangle strip order: bottom left, bottom right, top left, top right. In clip space
// they fill the whole viewport.
constexpr GLfloat quad[] = { -1, -1, 1, -1, -1, 1, 1, 1 };

// Makes a context current for one scope and puts back whatever the thread had.
class ScopedEGLCurrent {
public:
    ScopedEGLCurrent(EGLDisplay display, EGLSurface surface, EGLContext context)
        : m_ownDisplay(display)
        , m_display(eglGetCurrentDisplay())
        , m_draw(eglGetCurrentSurface(EGL_DRAW))
        , m_read(eglGetCurrentSurface(EGL_READ))
        , m_context(eglGetCurrentContext())
        , m_isCurrent(eglMakeCurrent(display, surface, surface, context) == EGL_TRUE)
    {
    }
    // With no earlier context the saved display is EGL_NO_DISPLAY, so the release has to name the
    // display this scope switched to.
    ~ScopedEGLCurrent()
    {
        if (m_context != EGL_NO_CONTEXT)
            eglMakeCurrent(m_display, m_draw, m_read, m_context);
        else
            eglMakeCurrent(m_ownDisplay, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    }
    ScopedEGLCurrent(const ScopedEGLCurrent&) = delete;
    ScopedEGLCurrent& operator=(const ScopedEGLCurrent&) = delete;
    bool isCurrent() const { return m_isCurrent; }

private:
    EGLDisplay m_ownDisplay;
    EGLDisplay m_display;
    EGLSurface m_draw;
    EGLSurface m_read;
    EGLContext m_context;
    // Declared last because members initialise in declaration order: the switch must run after the
    // old display, surfaces and context have been read.
    bool m_isCurrent;
};

} // namespace

std::unique_ptr<SDLWindowDrawable> SDLWindowDrawable::open(const std::string& title, int width, int height)
{
    VOREL_ASSERT_MAIN_THREAD();
    // Only an X11 window can show frames: other drivers are not tried unless
    // the user names one (SDL_VIDEODRIVER wins over a default hint).
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "x11", SDL_HINT_DEFAULT);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        log(LogLevel::Error, "Window: SDL video does not start: %s", SDL_GetError());
        return nullptr;
    }
    // Made only once SDL video has started, since the destructor undoes that start. Each failure
    // below returns through the destructor, which copes with a partly built drawable.
    std::unique_ptr<SDLWindowDrawable> drawable(new SDLWindowDrawable);
    drawable->m_window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
        SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE);
    if (!drawable->m_window) {
        log(LogLevel::Error, "Window: cannot create a %dx%d window: %s", width, height, SDL_GetError());
        return nullptr;
    }
    if (!drawable->createEGL() || !drawable->createBlitter())
        return nullptr;
    return drawable;
}

// Asked of SDL on each call, so a resized window is noticed without any event handling here. The
// answer is in pixels, which on a scaled display can differ from the size given to open().
int SDLWindowDrawable::width() const
{
    VOREL_ASSERT_MAIN_THREAD();
    int width = 0;
    SDL_GetWindowSizeInPixels(m_window, &width, nullptr);
    return width;
}

int SDLWindowDrawable::height() const
{
    VOREL_ASSERT_MAIN_THREAD();
    int height = 0;
    SDL_GetWindowSizeInPixels(m_window, nullptr, &height);
    return height;
}

bool SDLWindowDrawable::createEGL()
{
    SDL_SysWMinfo info;
    // SDL fills the struct only when the caller has stated the version it was built against.
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(m_window, &info) || info.subsystem != SDL_SYSWM_X11) {
        log(LogLevel::Error, "Window: only X11 windows can show frames");
        return false;
    }
    m_connection = EGLDisplayConnection::openWindowSystem();
    if (!m_connection)
        return false;
    m_display = m_connection->display();
    const EGLint contextAttributes[] = { EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE };
    if (!eglBindAPI(EGL_OPENGL_ES_API)) {
        log(LogLevel::Error, "Window: no OpenGL ES (EGL error 0x%04x)", eglGetError());
        return false;
    }
    m_context = eglCreateContext(m_display, m_connection->config(), EGL_NO_CONTEXT, contextAttributes);
    // The platform variant takes a pointer to the X11 window id, not the id itself. Context and
    // surface use the same config, so that one can be made current with the other.
    m_surface = eglCreatePlatformWindowSurface(m_display, m_connection->config(), &info.info.x11.window, nullptr);
    if (m_context == EGL_NO_CONTEXT || m_surface == EGL_NO_SURFACE) {
        log(LogLevel::Error, "Window: no EGL context or window surface (EGL error 0x%04x)", eglGetError());
        return false;
    }
    // Comes last, so that shared() is redirected only after the window's own context and surface
    // exist.
    m_sharedConnection = std::make_unique<EGLDisplayConnection::SharedConnectionScope>(m_connection);
    return true;
}

// A surface is valid only on the display that made it, so a caller on another display gets
// EGL_NO_SURFACE.
EGLSurface SDLWindowDrawable::windowSurface(EGLDisplay display)
{
    VOREL_ASSERT_MAIN_THREAD();
    return display == m_display ? m_surface : EGL_NO_SURFACE;
}

bool SDLWindowDrawable::createBlitter()
{
    // Declared before the shader handles and so destroyed after them: their deletes need this
    // context current.
    ScopedEGLCurrent current(m_display, m_surface, m_context);
    if (!current.isCurrent())
        return false;
    const Result<GLShader> vertex = compileGLShader(GL_VERTEX_SHADER, vertexSource);
    const Result<GLShader> fragment = compileGLShader(GL_FRAGMENT_SHADER, fragmentSource);
    if (!vertex || !fragment) {
        // (Xlib's headers define Status as a macro, so the type goes unnamed here.)
        const std::string failure = (vertex ? fragment.status() : vertex.status()).toString();
        log(LogLevel::Error, "Window: the blit program does not build: %s", failure.c_str());
        return false;
    }
    // Pins p to index 0, the index the vertex array setup below uses.
    const GLAttributeBinding attributes[] = { { 0, "p" } };
    Result<GLProgram> program = linkGLProgram(*vertex, *fragment, attributes);
    if (!program) {
        log(LogLevel::Error, "Window: the blit program does not build: %s", program.status().toString().c_str());
        return false;
    }
    m_program = std::move(*program);
    m_texture = GLTexture::generate();
    glBindTexture(GL_TEXTURE_2D, m_texture.get());
    // The default minifying filter expects mipmaps, and this texture has only level 0. Clamping is
    // needed too, because OpenGL ES 2 does not sample textures with sides that are not powers of
    // two under the default repeat mode.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    m_quad = GLBuffer::generate();
    glBindBuffer(GL_ARRAY_BUFFER, m_quad.get());
    glBufferData(GL_ARRAY_BUFFER, sizeof(quad), quad, GL_STATIC_DRAW);
    // The context draws nothing else, so its state is set once here.
    glUseProgram(m_program.get());
    glEnableVertexAttribArray(0);
    // The null pointer is an offset of 0 into the buffer bound above. The sampler is never set
    // because uniforms start at 0, which is the texture unit in use.
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    return true;
}

// Takes things down in dependency order: GL objects while their context exists, then surface and
// context while the display is held, then the connection, and the window only after its surface.
SDLWindowDrawable::~SDLWindowDrawable()
{
    m_sharedConnection = nullptr;
    if (m_context != EGL_NO_CONTEXT) {
        // Resets the handles by hand because their own destructors run after the context is gone;
        // by then they hold 0 and make no GL call. The inner block restores the caller's context
        // before this one is destroyed.
        ScopedEGLCurrent current(m_display, m_surface, m_context);
        m_program.reset();
        m_texture.reset();
        m_quad.reset();
    }
    if (m_display != EGL_NO_DISPLAY) {
        if (m_surface != EGL_NO_SURFACE)
            eglDestroySurface(m_display, m_surface);
        if (m_context != EGL_NO_CONTEXT)
            eglDestroyContext(m_display, m_context);
    }
    m_connection = nullptr;
    if (m_window)
        SDL_DestroyWindow(m_window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool SDLWindowDrawable::presentFrame(std::span<const uint8_t> pixels, int width, int height)
{
    VOREL_ASSERT_MAIN_THREAD();
    // A 2x2 frame needs 16 bytes; a longer span is accepted and its tail ignored. Widening to
    // size_t before multiplying keeps the product from overflowing int.
    if (width < 1 || height < 1 || pixels.size() < size_t(width) * size_t(height) * 4)
        return false;
    ScopedEGLCurrent current(m_display, m_surface, m_context);
    if (!current.isCurrent()) {
        log(LogLevel::Error, "Window: the window's context cannot be made current (EGL error 0x%04x)", eglGetError());
        return false;
    }
    // The viewport takes the window's size, not the frame's: a 320x480 frame in a 640x960 window
    // is scaled up by two, and differing proportions stretch it.
    glViewport(0, 0, this->width(), this->height());
    // Storage is specified anew for each frame, so the frame size may change from one call to the
    // next.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    // The back buffer's content is undefined after a swap by default, which does no harm because
    // the quad covers every pixel of the next frame.
    if (!eglSwapBuffers(m_display, m_surface)) {
        log(LogLevel::Error, "Window: eglSwapBuffers failed (EGL error 0x%04x)", eglGetError());
        return false;
    }
    return true;
}

} // namespace vorel
