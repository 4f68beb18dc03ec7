// The compositor draws inside the runtime's own GL context, whose state the
// runtime's state cache tracks: every piece of state it touches is read first
// and put back after, so the cache never sees a change it did not make. The
// stores hold Cairo's premultiplied BGRA; they are uploaded as they are and
// swizzled in the shader, and blended as premultiplied colour.
#include "host/WindowCompositor.h"

#include "platform/eagl/GLProgramBuild.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIWindow.h"
#include "platform/uikit/UIWindowBackingStore.h"
#include "rt2/base/Log.h"
#include "rt2/base/MainThread.h"

#include <GLES3/gl3.h>
#include <algorithm>
#include <array>
#include <cstring>

namespace vorel {

namespace {

// Draws the application's windows over the game's frame in two steps. prepare() brings the texture
// of each shown window up to date, sorts its parts into plain colours and sampled pieces, and
// leaves a list of draws with their vertices; draw() then replays that list. Both need the same
// context, because the list refers to textures and programs that belong to it. Layers live from
// one frame to the next, keyed by window serial, so an unchanged window costs no upload, and
// hasChanges() compares those layers with the windows now shown.
constexpr const char* vertexShader = R"(attribute vec2 a_position;
attribute vec2 a_texCoord;
varying vec2 v_texCoord;
void main() {
    gl_Position = vec4(a_position, 0.0, 1.0);
    v_texCoord = a_texCoord;
})";

// The store's bytes run blue, green, red, alpha but are uploaded as GL_RGBA, so the sampled r
// holds blue. An opaque red pixel, bytes 0, 0, 255, 255, samples as (0, 0, 1, 1), and .bgra turns
// it into (1, 0, 0, 1).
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
    // Asking for GL_UNPACK_ROW_LENGTH is an error in an ES 2 context, so the caller says whether
    // the context knows it.
    explicit SavedDrawState(bool unpacksRows)
        : m_unpacksRows(unpacksRows)
    {
        glGetIntegerv(GL_CURRENT_PROGRAM, &m_program);
        glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &m_arrayBuffer);
        // The active unit is read before unit 0 is selected, because GL_TEXTURE_BINDING_2D reports
        // the binding of the active unit. Unit 0 then stays active for the whole composite, and
        // the uploads and draws rely on that.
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
            // glVertexAttribPointer records whichever buffer is bound at the call, so each
            // attribute's own buffer is bound first. The general array buffer binding can only be
            // put back after this loop.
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
        // Unit 0 is still active here, so its texture goes back before the saved unit is selected;
        // the other way round the texture would land on the wrong unit.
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
    // Entry i belongs to capabilities[i]; saving and restoring both walk the array in that order.
    std::array<GLboolean, capabilities.size()> m_enabled {};
    GLint m_blend[4] {};
    GLint m_blendEquation[2] {};
    std::array<GLboolean, 4> m_colorMask {};
    Attribute m_attributes[2];
};

// Failure is logged and comes back as an empty GLShader, which linkProgram() tests for before it
// links.
GLShader compileShader(GLenum kind, const char* source)
{
    Result<GLShader> shader = compileGLShader(kind, source);
    if (!shader) {
        // As much of the log as a 512-byte buffer held.
        log(LogLevel::Error, "WindowCompositor: a shader does not compile: %s",
            shader.status().message().substr(0, 511).c_str());
        return {};
    }
    return std::move(*shader);
}

// Returns 0 on failure. Otherwise the caller owns the bare program name, which releaseAll()
// deletes later.
GLuint linkProgram(const char* fragmentSource)
{
    const GLShader vertex = compileShader(GL_VERTEX_SHADER, vertexShader);
    const GLShader fragment = compileShader(GL_FRAGMENT_SHADER, fragmentSource);
    if (!vertex || !fragment)
        return 0;
    // The two attributes whose arrays SavedDrawState keeps.
    const GLAttributeBinding attributes[] = { { 0, "a_position" }, { 1, "a_texCoord" } };
    Result<GLProgram> program = linkGLProgram(vertex, fragment, attributes);
    if (!program) {
        log(LogLevel::Error, "WindowCompositor: a quad program does not link");
        return 0;
    }
    return program->release();
}

// Target pixels (rows top-down) to clip space; the same function for every
// edge, so that quads sharing an edge meet without a gap or an overlap.
float clipX(float x, int width)
{
    // For a width of 100, x = 0 gives -1, x = 25 gives -0.5 and x = 100 gives 1.
    return x / float(width) * 2 - 1;
}

float clipY(float y, int height)
{
    // Clip space grows upwards while rows count downwards, hence the flip: for a height of 100, y
    // = 0 gives 1 and y = 25 gives 0.5.
    return 1 - y / float(height) * 2;
}

} // namespace

WindowCompositor::WindowCompositor(std::function<const UIWindow*()> gameWindow)
    : m_gameWindow(std::move(gameWindow))
{
    VOREL_ASSERT_MAIN_THREAD();
}

WindowCompositor::~WindowCompositor()
{
    // The objects die with their context when it is not current any more.
    if (m_context != EGL_NO_CONTEXT && eglGetCurrentContext() == m_context)
        releaseAll();
}

// Needs m_context to be current, since the names mean nothing, or something else, in another
// context. m_context itself is kept, so a later prepare() in the same context can build everything
// again.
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
    // The names are forgotten without a delete call: in the new context the same numbers could
    // belong to the runtime's own objects. A zero program makes preparePrograms() link again and
    // fetch new uniform locations.
    m_colourProgram = m_storeProgram = 0;
    m_context = current;
    const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    constexpr const char prefix[] = "OpenGL ES ";
    // The prefix is 10 characters long, so the major version digit is at index 10: "OpenGL ES 3.0"
    // gives '3' and true, "OpenGL ES 2.0" gives '2' and false. A null string counts as false.
    m_unpacksRows = version && std::strncmp(version, prefix, sizeof(prefix) - 1) == 0
        && version[sizeof(prefix) - 1] >= '3' && version[sizeof(prefix) - 1] <= '9';
}

bool WindowCompositor::preparePrograms()
{
    // The store program alone tells that both are ready, because a failure of either one clears
    // both below. After a failure the next prepare() that gets this far tries again, and until
    // then draw() does nothing.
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

// Finds the window's layer by serial or makes one. The reference holds only until another layer is
// added, so prepare() finishes with it before it turns to the next window. A new layer has size 0
// by 0, which makes upload() send the whole store.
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
    // The default minifying filter expects mipmaps, which are not made here, and ES 2 samples
    // sizes that are not powers of two only with edge clamping. Without these settings the texture
    // would be incomplete and sample as black.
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
    UIWindowBackingStore& store = UIWindowBackingStore::of(window);
    const PixelBand band = store.update(window, scale);
    glBindTexture(GL_TEXTURE_2D, layer.texture);
    if (!store.pixels()) {
        layer.fill = {};
        layer.patches.clear();
        return;
    }
    // The runtime may have left another alignment. With 8, a store 3 pixels wide would be read in
    // steps of 16 bytes instead of its 12.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    const PixelBand drawn = store.drawnArea();
    if (layer.width != store.width() || layer.height != store.height()) {
        // A new store is drawn whole; ARGB32 rows hold no padding.
        glTexImage2D(
            GL_TEXTURE_2D, 0, GL_RGBA, store.width(), store.height(), 0, GL_RGBA, GL_UNSIGNED_BYTE, store.pixels());
        layer.width = store.width();
        layer.height = store.height();
        layer.fill = findStoreFill(store.pixels(), store.stride(), drawn);
        layer.patches.clear();
        cutStorePatches(store.pixels(), store.stride(), layer.fill.box, layer.patches);
        return;
    }
    // Nothing was redrawn, so the texture, the fill and the patches of the last upload still hold.
    if (band.isEmpty())
        return;
    // Pixels outside the band are as they were: only the band is searched,
    // unless the drawn area moved or the whole of it was drawn anew (its
    // colour may have changed).
    if (!sameBand(layer.fill.area, drawn) || bandHolds(band, drawn))
        layer.fill = findStoreFill(store.pixels(), store.stride(), drawn);
    else
        growStoreFill(layer.fill, store.pixels(), store.stride(), band);
    // The patches cover the fill's box, which may just have changed, so they are cut again from
    // the current pixels.
    layer.patches.clear();
    cutStorePatches(store.pixels(), store.stride(), layer.fill.box, layer.patches);
    if (m_unpacksRows) {
        // The row length counts pixels, the stride bytes. With a stride of 400 the row length is
        // 100, and a band starting at left 10, top 20 begins at byte 20 * 400 + 10 * 4 = 8040.
        glPixelStorei(GL_UNPACK_ROW_LENGTH, store.stride() / 4);
        glTexSubImage2D(GL_TEXTURE_2D, 0, band.left, band.top, band.right - band.left, band.bottom - band.top, GL_RGBA,
            GL_UNSIGNED_BYTE, store.pixels() + size_t(band.top) * size_t(store.stride()) + size_t(band.left) * 4);
        // Back to 0, so that a whole-store upload for a later window in the same prepare() does
        // not step by this store's row length.
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        return;
    }
    // Whole rows: ES 2 has no row length for a narrower part.
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, band.top, store.width(), band.bottom - band.top, GL_RGBA, GL_UNSIGNED_BYTE,
        store.pixels() + size_t(band.top) * size_t(store.stride()));
}

bool WindowCompositor::shows(const UIWindow& window, const UIWindow* game) const
{
    // With a null `game` the first test holds for every window, so none is left out.
    return &window != game && !window.isHidden() && window.frame().width > 0 && window.frame().height > 0;
}

bool WindowCompositor::hasChanges() const
{
    VOREL_ASSERT_MAIN_THREAD();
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
    // Each shown window has a layer by now, so a different count means a layer is left from a
    // window that closed or was hidden: one window shown against two layers gives true.
    return shown != m_layers.size();
}

bool WindowCompositor::prepare(int width, int height)
{
    VOREL_ASSERT_MAIN_THREAD();
    ++m_compositeCount;
    // Cleared before any early return, so that a prepare() that fails leaves draw() an empty list
    // and not the last frame's.
    m_draws.clear();
    m_positions.clear();
    m_texCoords.clear();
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
    // Must come before the state is saved: it settles m_unpacksRows for this context, which
    // SavedDrawState takes.
    noteContext();
    SavedDrawState saved(m_unpacksRows);
    if (!preparePrograms())
        return false;

    for (Layer& layer : m_layers)
        layer.used = false;
    // A 1920-pixel frame on a screen 960 wide gives 2, so a window at x = 100 starts at pixel 200.
    const float scaleX = float(width) / screen.width;
    const float scaleY = float(height) / screen.height;
    bool lowest = true;
    for (UIWindow* window : windows) {
        if (!shows(*window, game))
            continue;
        Layer& layer = layerFor(*window);
        // Marked before the empty-store test below: a shown window with nothing drawn keeps its
        // layer, and hasChanges() goes on counting it as known.
        layer.used = true;
        upload(layer, *window, scaleX);
        const PixelBand drawn = layer.fill.area;
        if (layer.width < 1 || layer.height < 1 || drawn.isEmpty())
            continue;
        // The store in its place: screen pixels, rows top-down.
        const CGRect frame = window->frame();
        const float x = frame.x * scaleX;
        const float y = frame.y * scaleY;
        // The lowest window goes with the frame: a fill over the whole frame
        // is drawn over the frame around the box.
        const bool coversFrame = x + float(drawn.left) <= 0 && y + float(drawn.top) <= 0
            && x + float(drawn.right) >= float(width) && y + float(drawn.bottom) >= float(height);
        addLayer(layer, x, y, lowest && coversFrame, width, height);
        // Cleared only by a window that reached addLayer(), so windows with nothing drawn do not
        // take the lowest place.
        lowest = false;
    }
    // A Layer does not own its texture, so the name is deleted here before the layer leaves the
    // list. A hidden window loses its layer too and is uploaded whole when it is shown again.
    std::erase_if(m_layers, [](const Layer& layer) {
        if (layer.used)
            return false;
        glDeleteTextures(1, &layer.texture);
        return true;
    });
    return !m_draws.empty();
}

void WindowCompositor::addLayer(const Layer& layer, float x, float y, bool floorsFrame, int width, int height)
{
    const auto rectOf = [&](PixelBand part) {
        return Rect { x + float(part.left), y + float(part.top), x + float(part.right), y + float(part.bottom),
            float(part.left) / float(layer.width), float(part.top) / float(layer.height),
            float(part.right) / float(layer.width), float(part.bottom) / float(layer.height) };
    };
    // beginDraw() opens the entry that addRect() adds to, and endDraw() closes it, so every
    // rectangle must be added between the two.
    beginDraw(layer.texture, 0);
    for (const StorePatch& patch : layer.patches) {
        if (patch.sampled)
            addRect(rectOf(patch.area), width, height);
    }
    endDraw();
    // The fill's colour first, then the patches' colours, one draw each.
    const auto drawColour = [&](uint32_t colour) {
        beginDraw(0, colour);
        if (colour == layer.fill.colour) {
            // The fill's colour covers the area around the box only; the patches supply what is
            // inside it.
            const Rect box = rectOf(layer.fill.box);
            if (floorsFrame)
                addBands({ 0, 0, float(width), float(height) }, box, width, height);
            else
                addBands(rectOf(layer.fill.area), box, width, height);
        }
        for (const StorePatch& patch : layer.patches) {
            if (!patch.sampled && patch.colour == colour)
                addRect(rectOf(patch.area), width, height);
        }
        endDraw();
    };
    // Colour 0 is fully transparent, and premultiplied it would add nothing to the frame. Patches
    // of colour 0 are then skipped as well, since the loop below takes the fill's colour as
    // already drawn.
    if (layer.fill.colour != 0)
        drawColour(layer.fill.colour);
    // drawColour() gathers all patches of one colour, so a colour is drawn only at its first
    // unsampled patch. Patches coloured A, B, A give two draws, the first with both A rectangles.
    for (auto patch = layer.patches.begin(); patch != layer.patches.end(); ++patch) {
        const uint32_t colour = patch->colour;
        const bool isDrawn = colour == layer.fill.colour
            || std::any_of(layer.patches.begin(), patch,
                [&](const StorePatch& earlier) { return !earlier.sampled && earlier.colour == colour; });
        if (!patch->sampled && !isDrawn)
            drawColour(colour);
    }
}

void WindowCompositor::beginDraw(GLuint texture, uint32_t colour)
{
    Draw draw;
    draw.texture = texture;
    // An index in vertices, not floats: two rectangles before this one are 24 floats, so the draw
    // starts at vertex 12.
    draw.first = GLint(m_positions.size() / 2);
    if (!texture) {
        storeColourComponents(colour, draw.colour);
        // Opaque: the colour replaces the frame's, which blending would read first.
        draw.blends = draw.colour[3] < 1;
    }
    m_draws.push_back(draw);
}

void WindowCompositor::addRect(const Rect& rect, int width, int height)
{
    // Empty rectangles are dropped here, and addBands() counts on it for sides where the box
    // touches the outer edge.
    if (rect.right <= rect.left || rect.bottom <= rect.top)
        return;
    const float l = clipX(rect.left, width);
    const float r = clipX(rect.right, width);
    const float t = clipY(rect.top, height);
    const float b = clipY(rect.bottom, height);
    // Two triangles of one winding sharing a diagonal: a software renderer
    // takes such a pair as one rectangle.
    m_positions.insert(m_positions.end(), { l, t, r, t, l, b, r, t, r, b, l, b });
    m_texCoords.insert(m_texCoords.end(),
        { rect.s0, rect.t0, rect.s1, rect.t0, rect.s0, rect.t1, rect.s1, rect.t0, rect.s1, rect.t1, rect.s0, rect.t1 });
    m_draws.back().count += 6;
}

void WindowCompositor::addBands(Rect outer, Rect box, int width, int height)
{
    if (box.right <= box.left || box.bottom <= box.top) {
        addRect(outer, width, height);
        return;
    }
    // Clamping keeps the bands inside `outer`. For an outer square of 0 to 100 and a box from (20,
    // 30) to (60, 70), the top band is rows 0 to 30 and the bottom one rows 70 to 100, both at
    // full width; between them lie columns 0 to 20 and 60 to 100.
    const float left = std::clamp(box.left, outer.left, outer.right);
    const float right = std::clamp(box.right, outer.left, outer.right);
    const float top = std::clamp(box.top, outer.top, outer.bottom);
    const float bottom = std::clamp(box.bottom, outer.top, outer.bottom);
    addRect({ outer.left, outer.top, outer.right, top }, width, height);
    addRect({ outer.left, bottom, outer.right, outer.bottom }, width, height);
    addRect({ outer.left, top, left, bottom }, width, height);
    addRect({ right, top, outer.right, bottom }, width, height);
}

void WindowCompositor::endDraw()
{
    // An entry without rectangles added no vertices either, so it can go without moving later
    // offsets. It also lets prepare() report false when nothing is left to draw.
    if (m_draws.back().count == 0)
        m_draws.pop_back();
}

void WindowCompositor::draw(int width, int height)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (width < 1 || height < 1 || eglGetCurrentContext() != m_context || !m_storeProgram || m_draws.empty())
        return;
    SavedDrawState saved(m_unpacksRows);
    // With no buffer bound, the attribute pointers below are addresses in m_positions and
    // m_texCoords, so neither vector may change until the last draw call.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    for (GLenum capability : { GL_SCISSOR_TEST, GL_DEPTH_TEST, GL_STENCIL_TEST, GL_CULL_FACE })
        glDisable(capability);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glBlendEquationSeparate(GL_FUNC_ADD, GL_FUNC_ADD);
    // The source is already multiplied by its alpha, hence GL_ONE. A black cover of alpha 0.5 adds
    // 0 and keeps half of the frame, so 0.8 becomes 0.4.
    glBlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, m_positions.data());
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 0, m_texCoords.data());
    glUseProgram(m_storeProgram);
    glUniform1i(m_samplerLocation, 0);
    // The list order is the stacking order, because depth testing is off and later draws land on
    // top.
    for (const Draw& draw : m_draws) {
        if (draw.texture) {
            glUseProgram(m_storeProgram);
            glBindTexture(GL_TEXTURE_2D, draw.texture);
            glEnableVertexAttribArray(1);
        } else {
            glUseProgram(m_colourProgram);
            glUniform4fv(m_colourLocation, 1, draw.colour);
            // The colour program reads no texture coordinates, so their array is switched off
            // until the next sampled draw enables it again.
            glDisableVertexAttribArray(1);
        }
        if (draw.blends)
            glEnable(GL_BLEND);
        else
            glDisable(GL_BLEND);
        glDrawArrays(GL_TRIANGLES, draw.first, draw.count);
    }
}

} // namespace vorel
