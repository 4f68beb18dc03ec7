// The compositor draws inside the runtime's own GL context, whose state the
// runtime's state cache tracks: every piece of state it touches is read first
// and put back after, so the cache never sees a change it did not make. The
// stores hold Cairo's premultiplied BGRA; they are uploaded as they are and
// swizzled in the shader, and blended as premultiplied colour.
#include "host/WindowCompositor.h"

#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIWindow.h"
#include "platform/uikit/UIWindowBackingStore.h"
#include "rt2/base/Log.h"

#include <GLES3/gl3.h>
#include <algorithm>
#include <array>
#include <cstring>

namespace vorel {

namespace {

constexpr const char* vertexShader = R"(attribute vec2 a_position;
attribute vec2 a_texCoord;
varying vec2 v_texCoord;
void main() {
    gl_Position = vec4(a_position, 0.0, 1.0);
    v_texCoord = a_texCoord;
})";

constexpr const char* fragmentShader = R"(precision mediump float;
varying vec2 v_texCoord;
uniform sampler2D u_store;
void main() {
    gl_FragColor = texture2D(u_store, v_texCoord).bgra;
})";

// The state a quad draw changes, saved and restored around the composite.
class SavedDrawState {
public:
    explicit SavedDrawState(bool unpacksRows)
        : m_unpacksRows(unpacksRows)
    {
        glGetIntegerv(GL_CURRENT_PROGRAM, &m_program);
        glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &m_arrayBuffer);
        glGetIntegerv(GL_ACTIVE_TEXTURE, &m_activeTexture);
        glActiveTexture(GL_TEXTURE0);
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &m_texture);
        glGetIntegerv(GL_UNPACK_ALIGNMENT, &m_unpackAlignment);
        if (m_unpacksRows)
            glGetIntegerv(GL_UNPACK_ROW_LENGTH, &m_unpackRowLength);
        for (size_t i = 0; i < capabilities.size(); ++i)
            m_enabled[i] = glIsEnabled(capabilities[i]);
        glGetIntegerv(GL_BLEND_SRC_RGB, &m_blend[0]);
        glGetIntegerv(GL_BLEND_DST_RGB, &m_blend[1]);
        glGetIntegerv(GL_BLEND_SRC_ALPHA, &m_blend[2]);
        glGetIntegerv(GL_BLEND_DST_ALPHA, &m_blend[3]);
        glGetIntegerv(GL_BLEND_EQUATION_RGB, &m_blendEquation[0]);
        glGetIntegerv(GL_BLEND_EQUATION_ALPHA, &m_blendEquation[1]);
        glGetBooleanv(GL_COLOR_WRITEMASK, m_colorMask.data());
        for (GLuint index = 0; index < 2; ++index) {
            Attribute& a = m_attributes[index];
            glGetVertexAttribiv(index, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &a.enabled);
            glGetVertexAttribiv(index, GL_VERTEX_ATTRIB_ARRAY_SIZE, &a.size);
            glGetVertexAttribiv(index, GL_VERTEX_ATTRIB_ARRAY_TYPE, &a.type);
            glGetVertexAttribiv(index, GL_VERTEX_ATTRIB_ARRAY_NORMALIZED, &a.normalized);
            glGetVertexAttribiv(index, GL_VERTEX_ATTRIB_ARRAY_STRIDE, &a.stride);
            glGetVertexAttribiv(index, GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING, &a.buffer);
            glGetVertexAttribPointerv(index, GL_VERTEX_ATTRIB_ARRAY_POINTER, &a.pointer);
        }
    }
    ~SavedDrawState()
    {
        for (GLuint index = 0; index < 2; ++index) {
            const Attribute& a = m_attributes[index];
            glBindBuffer(GL_ARRAY_BUFFER, GLuint(a.buffer));
            glVertexAttribPointer(index, a.size, GLenum(a.type), GLboolean(a.normalized), a.stride, a.pointer);
            if (a.enabled)
                glEnableVertexAttribArray(index);
            else
                glDisableVertexAttribArray(index);
        }
        glBindBuffer(GL_ARRAY_BUFFER, GLuint(m_arrayBuffer));
        glColorMask(m_colorMask[0], m_colorMask[1], m_colorMask[2], m_colorMask[3]);
        glBlendEquationSeparate(GLenum(m_blendEquation[0]), GLenum(m_blendEquation[1]));
        glBlendFuncSeparate(GLenum(m_blend[0]), GLenum(m_blend[1]), GLenum(m_blend[2]), GLenum(m_blend[3]));
        for (size_t i = 0; i < capabilities.size(); ++i) {
            if (m_enabled[i])
                glEnable(capabilities[i]);
            else
                glDisable(capabilities[i]);
        }
        glPixelStorei(GL_UNPACK_ALIGNMENT, m_unpackAlignment);
        if (m_unpacksRows)
            glPixelStorei(GL_UNPACK_ROW_LENGTH, m_unpackRowLength);
        glBindTexture(GL_TEXTURE_2D, GLuint(m_texture));
        glActiveTexture(GLenum(m_activeTexture));
        glUseProgram(GLuint(m_program));
    }
    SavedDrawState(const SavedDrawState&) = delete;
    SavedDrawState& operator=(const SavedDrawState&) = delete;

    static constexpr std::array<GLenum, 6> capabilities { GL_BLEND, GL_SCISSOR_TEST, GL_DEPTH_TEST, GL_STENCIL_TEST,
        GL_CULL_FACE, GL_DITHER };

private:
    struct Attribute {
        GLint enabled { 0 };
        GLint size { 4 };
        GLint type { GL_FLOAT };
        GLint normalized { 0 };
        GLint stride { 0 };
        GLint buffer { 0 };
        void* pointer { nullptr };
    };

    GLint m_program { 0 };
    GLint m_arrayBuffer { 0 };
    GLint m_activeTexture { GL_TEXTURE0 };
    GLint m_texture { 0 };
    GLint m_unpackAlignment { 4 };
    bool m_unpacksRows;
    GLint m_unpackRowLength { 0 };
    std::array<GLboolean, capabilities.size()> m_enabled {};
    GLint m_blend[4] {};
    GLint m_blendEquation[2] {};
    std::array<GLboolean, 4> m_colorMask {};
    Attribute m_attributes[2];
};

GLuint compileShader(GLenum kind, const char* source)
{
    const GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint compiled = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if (!compiled) {
        std::array<char, 512> message {};
        glGetShaderInfoLog(shader, GLsizei(message.size()), nullptr, message.data());
        log(LogLevel::Error, "WindowCompositor: a shader does not compile: %s", message.data());
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

} // namespace

WindowCompositor::WindowCompositor(std::function<const UIWindow*()> gameWindow)
    : m_gameWindow(std::move(gameWindow))
{
}

WindowCompositor::~WindowCompositor()
{
    // The objects die with their context when it is not current any more.
    if (m_context != EGL_NO_CONTEXT && eglGetCurrentContext() == m_context)
        releaseAll();
}

void WindowCompositor::releaseAll()
{
    for (const Layer& layer : m_layers)
        glDeleteTextures(1, &layer.texture);
    m_layers.clear();
    if (m_program)
        glDeleteProgram(m_program);
    m_program = 0;
    glDeleteFramebuffers(1, &m_gameFrameTarget);
    glDeleteTextures(1, &m_gameFrame);
    m_gameFrame = m_gameFrameTarget = 0;
    m_gameFrameKept = false;
}

void WindowCompositor::noteContext()
{
    const EGLContext current = eglGetCurrentContext();
    if (current == m_context)
        return;
    // Another context (the runtime restarted): the old objects went with the old one.
    m_layers.clear();
    m_program = 0;
    m_gameFrame = m_gameFrameTarget = 0;
    m_gameFrameKept = false;
    m_context = current;
    const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    constexpr const char prefix[] = "OpenGL ES ";
    m_unpacksRows = version && std::strncmp(version, prefix, sizeof(prefix) - 1) == 0
        && version[sizeof(prefix) - 1] >= '3' && version[sizeof(prefix) - 1] <= '9';
}

bool WindowCompositor::prepare()
{
    if (m_program)
        return true;
    const GLuint vertex = compileShader(GL_VERTEX_SHADER, vertexShader);
    const GLuint fragment = compileShader(GL_FRAGMENT_SHADER, fragmentShader);
    if (!vertex || !fragment) {
        glDeleteShader(vertex);
        glDeleteShader(fragment);
        return false;
    }
    m_program = glCreateProgram();
    glAttachShader(m_program, vertex);
    glAttachShader(m_program, fragment);
    // The two attributes whose arrays SavedDrawState keeps.
    glBindAttribLocation(m_program, 0, "a_position");
    glBindAttribLocation(m_program, 1, "a_texCoord");
    glLinkProgram(m_program);
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    GLint linked = 0;
    glGetProgramiv(m_program, GL_LINK_STATUS, &linked);
    if (!linked) {
        log(LogLevel::Error, "WindowCompositor: the quad program does not link");
        glDeleteProgram(m_program);
        m_program = 0;
        return false;
    }
    m_positionLocation = glGetAttribLocation(m_program, "a_position");
    m_texCoordLocation = glGetAttribLocation(m_program, "a_texCoord");
    m_samplerLocation = glGetUniformLocation(m_program, "u_store");
    return true;
}

WindowCompositor::Layer& WindowCompositor::layerFor(const UIWindow& window)
{
    for (Layer& layer : m_layers) {
        if (layer.serial == window.serial())
            return layer;
    }
    Layer layer;
    layer.serial = window.serial();
    glGenTextures(1, &layer.texture);
    glBindTexture(GL_TEXTURE_2D, layer.texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    m_layers.push_back(layer);
    return m_layers.back();
}

void WindowCompositor::upload(Layer& layer, UIWindow& window, float scale)
{
    UIWindowBackingStore& store = window.backingStore();
    const PixelBand band = store.update(window, scale);
    glBindTexture(GL_TEXTURE_2D, layer.texture);
    if (!store.pixels())
        return;
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    if (layer.width != store.width() || layer.height != store.height()) {
        // A new store is drawn whole; ARGB32 rows hold no padding.
        glTexImage2D(
            GL_TEXTURE_2D, 0, GL_RGBA, store.width(), store.height(), 0, GL_RGBA, GL_UNSIGNED_BYTE, store.pixels());
        layer.width = store.width();
        layer.height = store.height();
        return;
    }
    if (band.isEmpty())
        return;
    if (m_unpacksRows) {
        glPixelStorei(GL_UNPACK_ROW_LENGTH, store.stride() / 4);
        glTexSubImage2D(GL_TEXTURE_2D, 0, band.left, band.top, band.right - band.left, band.bottom - band.top, GL_RGBA,
            GL_UNSIGNED_BYTE, store.pixels() + size_t(band.top) * size_t(store.stride()) + size_t(band.left) * 4);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        return;
    }
    // Whole rows: ES 2 has no row length for a narrower part.
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, band.top, store.width(), band.bottom - band.top, GL_RGBA, GL_UNSIGNED_BYTE,
        store.pixels() + size_t(band.top) * size_t(store.stride()));
}

bool WindowCompositor::shows(const UIWindow& window, const UIWindow* game) const
{
    return &window != game && !window.isHidden() && window.frame().width > 0 && window.frame().height > 0;
}

bool WindowCompositor::hasChanges() const
{
    const UIWindow* game = m_gameWindow ? m_gameWindow() : nullptr;
    size_t shown = 0;
    for (UIWindow* window : UIApplication::sharedApplication().windows()) {
        if (!shows(*window, game))
            continue;
        ++shown;
        const CGRect dirty = window->dirtyRect();
        if (dirty.width > 0 && dirty.height > 0)
            return true;
        if (std::none_of(
                m_layers.begin(), m_layers.end(), [&](const Layer& layer) { return layer.serial == window->serial(); }))
            return true;
    }
    return shown != m_layers.size();
}

// Copies run on the GPU: the frame into the kept texture (while windows are
// shown, one copy a frame), or the kept texture back by a blit.
void WindowCompositor::keepOrRestoreGameFrame(int width, int height)
{
    if (!m_unpacksRows)
        return;
    GLint frameTarget = 0;
    GLint texture = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &frameTarget);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture);
    if (m_presentingAgain && m_gameFrameKept) {
        if (m_gameFrameWidth == width && m_gameFrameHeight == height) {
            glBindFramebuffer(GL_READ_FRAMEBUFFER, m_gameFrameTarget);
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(frameTarget));
            glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
            glBindFramebuffer(GL_FRAMEBUFFER, GLuint(frameTarget));
        }
        return;
    }
    if (!m_gameFrame || m_gameFrameWidth != width || m_gameFrameHeight != height) {
        if (!m_gameFrame) {
            glGenTextures(1, &m_gameFrame);
            glGenFramebuffers(1, &m_gameFrameTarget);
        }
        glBindTexture(GL_TEXTURE_2D, m_gameFrame);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glBindFramebuffer(GL_FRAMEBUFFER, m_gameFrameTarget);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_gameFrame, 0);
        glBindFramebuffer(GL_FRAMEBUFFER, GLuint(frameTarget));
        m_gameFrameWidth = width;
        m_gameFrameHeight = height;
    }
    glBindTexture(GL_TEXTURE_2D, m_gameFrame);
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, width, height);
    glBindTexture(GL_TEXTURE_2D, GLuint(texture));
    m_gameFrameKept = true;
}

bool WindowCompositor::composite(int width, int height)
{
    ++m_compositeCount;
    const CGRect screen = UIScreen::mainScreen().bounds();
    if (width < 1 || height < 1 || !(screen.width > 0) || !(screen.height > 0))
        return false;
    const UIWindow* game = m_gameWindow ? m_gameWindow() : nullptr;
    const auto& windows = UIApplication::sharedApplication().windows();
    const bool any
        = std::any_of(windows.begin(), windows.end(), [&](UIWindow* window) { return shows(*window, game); });
    // A game frame with no window over it makes the kept one stale.
    if (!any && !m_presentingAgain)
        m_gameFrameKept = false;
    // Layers of windows that are gone are dropped even on frames with none left.
    if (!any && m_layers.empty())
        return false;
    noteContext();
    SavedDrawState saved(m_unpacksRows);
    if (!prepare())
        return false;

    for (Layer& layer : m_layers)
        layer.used = false;
    const float scaleX = float(width) / screen.width;
    const float scaleY = float(height) / screen.height;
    glUseProgram(m_program);
    glUniform1i(m_samplerLocation, 0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glEnable(GL_BLEND);
    glBlendEquationSeparate(GL_FUNC_ADD, GL_FUNC_ADD);
    glBlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    for (GLenum capability : { GL_SCISSOR_TEST, GL_DEPTH_TEST, GL_STENCIL_TEST, GL_CULL_FACE })
        glDisable(capability);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    if (any || m_presentingAgain)
        keepOrRestoreGameFrame(width, height);
    bool drew = false;
    for (UIWindow* window : windows) {
        if (!shows(*window, game))
            continue;
        Layer& layer = layerFor(*window);
        layer.used = true;
        upload(layer, *window, scaleX);
        const PixelBand drawn = window->backingStore().drawnArea();
        if (layer.width < 1 || layer.height < 1 || drawn.isEmpty())
            continue;
        // The drawn part of the store only: screen pixels to clip space, y up;
        // texture rows run top-down.
        const CGRect frame = window->frame();
        const float x0 = frame.x * scaleX + float(drawn.left);
        const float x1 = frame.x * scaleX + float(drawn.right);
        const float y0 = frame.y * scaleY + float(drawn.top);
        const float y1 = frame.y * scaleY + float(drawn.bottom);
        const float left = x0 / float(width) * 2 - 1;
        const float right = x1 / float(width) * 2 - 1;
        const float top = 1 - y0 / float(height) * 2;
        const float bottom = 1 - y1 / float(height) * 2;
        const float s0 = float(drawn.left) / float(layer.width);
        const float s1 = float(drawn.right) / float(layer.width);
        const float t0 = float(drawn.top) / float(layer.height);
        const float t1 = float(drawn.bottom) / float(layer.height);
        const GLfloat positions[] = { left, top, right, top, left, bottom, right, bottom };
        const GLfloat texCoords[] = { s0, t0, s1, t0, s0, t1, s1, t1 };
        glVertexAttribPointer(GLuint(m_positionLocation), 2, GL_FLOAT, GL_FALSE, 0, positions);
        glVertexAttribPointer(GLuint(m_texCoordLocation), 2, GL_FLOAT, GL_FALSE, 0, texCoords);
        glEnableVertexAttribArray(GLuint(m_positionLocation));
        glEnableVertexAttribArray(GLuint(m_texCoordLocation));
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        drew = true;
    }
    std::erase_if(m_layers, [](const Layer& layer) {
        if (layer.used)
            return false;
        glDeleteTextures(1, &layer.texture);
        return true;
    });
    return drew;
}

} // namespace vorel
