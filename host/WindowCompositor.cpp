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

constexpr const char* storeShader = R"(precision mediump float;
varying vec2 v_texCoord;
uniform sampler2D u_store;
void main() {
    gl_FragColor = texture2D(u_store, v_texCoord).bgra;
})";

// A store's one colour, blended like the store: no texture is read, which
// a software renderer draws several times faster.
constexpr const char* colourShader = R"(precision mediump float;
uniform vec4 u_colour;
void main() {
    gl_FragColor = u_colour;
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

GLuint linkProgram(const char* fragmentSource)
{
    const GLuint vertex = compileShader(GL_VERTEX_SHADER, vertexShader);
    const GLuint fragment = compileShader(GL_FRAGMENT_SHADER, fragmentSource);
    if (!vertex || !fragment) {
        glDeleteShader(vertex);
        glDeleteShader(fragment);
        return 0;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    // The two attributes whose arrays SavedDrawState keeps.
    glBindAttribLocation(program, 0, "a_position");
    glBindAttribLocation(program, 1, "a_texCoord");
    glLinkProgram(program);
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    GLint linked = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (!linked) {
        log(LogLevel::Error, "WindowCompositor: a quad program does not link");
        glDeleteProgram(program);
        return 0;
    }
    return program;
}

// Target pixels (rows top-down) to clip space; the same function for every
// edge, so that quads sharing an edge meet without a gap or an overlap.
float clipX(float x, int width)
{
    return x / float(width) * 2 - 1;
}

float clipY(float y, int height)
{
    return 1 - y / float(height) * 2;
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
    for (GLuint* program : { &m_colourProgram, &m_storeProgram }) {
        if (*program)
            glDeleteProgram(*program);
        *program = 0;
    }
}

void WindowCompositor::noteContext()
{
    const EGLContext current = eglGetCurrentContext();
    if (current == m_context)
        return;
    // Another context (the runtime restarted): the old objects went with the old one.
    m_layers.clear();
    m_colourProgram = m_storeProgram = 0;
    m_context = current;
    const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    constexpr const char prefix[] = "OpenGL ES ";
    m_unpacksRows = version && std::strncmp(version, prefix, sizeof(prefix) - 1) == 0
        && version[sizeof(prefix) - 1] >= '3' && version[sizeof(prefix) - 1] <= '9';
}

bool WindowCompositor::preparePrograms()
{
    if (m_storeProgram)
        return true;
    m_colourProgram = linkProgram(colourShader);
    m_storeProgram = linkProgram(storeShader);
    if (!m_colourProgram || !m_storeProgram) {
        releaseAll();
        return false;
    }
    m_colourLocation = glGetUniformLocation(m_colourProgram, "u_colour");
    m_samplerLocation = glGetUniformLocation(m_storeProgram, "u_store");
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

namespace {

bool sameBand(PixelBand a, PixelBand b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

bool bandHolds(PixelBand outer, PixelBand inner)
{
    return outer.left <= inner.left && outer.top <= inner.top && outer.right >= inner.right
        && outer.bottom >= inner.bottom;
}

} // namespace

void WindowCompositor::upload(Layer& layer, UIWindow& window, float scale)
{
    UIWindowBackingStore& store = window.backingStore();
    const PixelBand band = store.update(window, scale);
    glBindTexture(GL_TEXTURE_2D, layer.texture);
    if (!store.pixels()) {
        layer.fill = {};
        return;
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    const PixelBand drawn = store.drawnArea();
    if (layer.width != store.width() || layer.height != store.height()) {
        // A new store is drawn whole; ARGB32 rows hold no padding.
        glTexImage2D(
            GL_TEXTURE_2D, 0, GL_RGBA, store.width(), store.height(), 0, GL_RGBA, GL_UNSIGNED_BYTE, store.pixels());
        layer.width = store.width();
        layer.height = store.height();
        layer.fill = findStoreFill(store.pixels(), store.stride(), drawn);
        return;
    }
    if (band.isEmpty())
        return;
    // Pixels outside the band are as they were: only the band is searched,
    // unless the drawn area moved or the whole of it was drawn anew (its
    // colour may have changed).
    if (!sameBand(layer.fill.area, drawn) || bandHolds(band, drawn))
        layer.fill = findStoreFill(store.pixels(), store.stride(), drawn);
    else
        growStoreFill(layer.fill, store.pixels(), store.stride(), band);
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

bool WindowCompositor::prepare(int width, int height)
{
    ++m_compositeCount;
    m_quads.clear();
    m_base = {};
    std::fill(std::begin(m_floor), std::end(m_floor), 0.0f);
    const CGRect screen = UIScreen::mainScreen().bounds();
    if (width < 1 || height < 1 || !(screen.width > 0) || !(screen.height > 0))
        return false;
    const UIWindow* game = m_gameWindow ? m_gameWindow() : nullptr;
    const auto& windows = UIApplication::sharedApplication().windows();
    const bool any
        = std::any_of(windows.begin(), windows.end(), [&](UIWindow* window) { return shows(*window, game); });
    // Layers of windows that are gone are dropped even on frames with none left.
    if (!any && m_layers.empty())
        return false;
    noteContext();
    SavedDrawState saved(m_unpacksRows);
    if (!preparePrograms())
        return false;

    for (Layer& layer : m_layers)
        layer.used = false;
    const float scaleX = float(width) / screen.width;
    const float scaleY = float(height) / screen.height;
    bool drawsAny = false;
    for (UIWindow* window : windows) {
        if (!shows(*window, game))
            continue;
        Layer& layer = layerFor(*window);
        layer.used = true;
        upload(layer, *window, scaleX);
        const PixelBand drawn = window->backingStore().drawnArea();
        if (layer.width < 1 || layer.height < 1 || drawn.isEmpty())
            continue;
        // A part of the store in its place: screen pixels, rows top-down.
        const CGRect frame = window->frame();
        const auto quadOf = [&](PixelBand part) {
            return Quad { layer.texture, frame.x * scaleX + float(part.left), frame.y * scaleY + float(part.top),
                frame.x * scaleX + float(part.right), frame.y * scaleY + float(part.bottom),
                float(part.left) / float(layer.width), float(part.top) / float(layer.height),
                float(part.right) / float(layer.width), float(part.bottom) / float(layer.height) };
        };
        const Quad whole = quadOf(drawn);
        const bool filled = sameBand(layer.fill.area, drawn);
        if (!drawsAny) {
            // The lowest window goes with the frame: a fill over the whole
            // frame is its constant, and only the rest is read from the store.
            const bool coversFrame
                = whole.left <= 0 && whole.top <= 0 && whole.right >= float(width) && whole.bottom >= float(height);
            if (coversFrame && filled) {
                layer.fill.components(m_floor);
                if (!layer.fill.box.isEmpty())
                    m_base = quadOf(layer.fill.box);
            } else {
                m_base = whole;
            }
        } else if (filled && layer.fill.colour == 0) {
            // Clear around its box: only the box changes the frame.
            if (!layer.fill.box.isEmpty())
                m_quads.push_back(quadOf(layer.fill.box));
        } else {
            m_quads.push_back(whole);
        }
        drawsAny = true;
    }
    std::erase_if(m_layers, [](const Layer& layer) {
        if (layer.used)
            return false;
        glDeleteTextures(1, &layer.texture);
        return true;
    });
    return drawsAny;
}

void WindowCompositor::drawQuad(const Quad& quad, int width, int height) const
{
    const float left = clipX(quad.left, width);
    const float right = clipX(quad.right, width);
    const float top = clipY(quad.top, height);
    const float bottom = clipY(quad.bottom, height);
    const GLfloat positions[] = { left, top, right, top, left, bottom, right, bottom };
    const GLfloat texCoords[] = { quad.s0, quad.t0, quad.s1, quad.t0, quad.s0, quad.t1, quad.s1, quad.t1 };
    glBindTexture(GL_TEXTURE_2D, quad.texture);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, positions);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 0, texCoords);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
}

void WindowCompositor::draw(int width, int height)
{
    if (width < 1 || height < 1 || eglGetCurrentContext() != m_context || !m_storeProgram)
        return;
    SavedDrawState saved(m_unpacksRows);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    for (GLenum capability : { GL_SCISSOR_TEST, GL_DEPTH_TEST, GL_STENCIL_TEST, GL_CULL_FACE })
        glDisable(capability);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glEnable(GL_BLEND);
    glBlendEquationSeparate(GL_FUNC_ADD, GL_FUNC_ADD);
    glBlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);

    // The floor colour around the base quad, in up to four bands whose
    // edges are the quad's own; a clear floor changes nothing.
    const bool hasFloor = std::any_of(std::begin(m_floor), std::end(m_floor), [](float c) { return c > 0; });
    const float w = float(width);
    const float h = float(height);
    std::vector<GLfloat>& bands = m_bandVertices;
    bands.clear();
    const auto addBand = [&](float left, float top, float right, float bottom) {
        if (right <= left || bottom <= top)
            return;
        const float l = clipX(left, width);
        const float r = clipX(right, width);
        const float t = clipY(top, height);
        const float b = clipY(bottom, height);
        bands.insert(bands.end(), { l, t, r, t, l, b, r, t, r, b, l, b });
    };
    if (hasFloor && !m_base.texture) {
        addBand(0, 0, w, h);
    } else if (hasFloor) {
        const float left = std::clamp(m_base.left, 0.0f, w);
        const float right = std::clamp(m_base.right, 0.0f, w);
        const float top = std::clamp(m_base.top, 0.0f, h);
        const float bottom = std::clamp(m_base.bottom, 0.0f, h);
        addBand(0, 0, w, top);
        addBand(0, bottom, w, h);
        addBand(0, top, left, bottom);
        addBand(right, top, w, bottom);
    }
    if (!bands.empty()) {
        glUseProgram(m_colourProgram);
        glUniform4fv(m_colourLocation, 1, m_floor);
        glDisableVertexAttribArray(1);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, bands.data());
        glDrawArrays(GL_TRIANGLES, 0, GLsizei(bands.size() / 2));
        glEnableVertexAttribArray(1);
    }
    glUseProgram(m_storeProgram);
    glUniform1i(m_samplerLocation, 0);
    if (m_base.texture)
        drawQuad(m_base, width, height);
    for (const Quad& quad : m_quads)
        drawQuad(quad, width, height);
}

} // namespace vorel
