// The splash draws with direct GL calls between reading the screen context's
// state record and putting that state back, so the record never sees the
// splash's texture, buffer or program and the game finds GL as it left it.
// The GL objects are made on the first draw that shows the logo (the logo is
// decoded once then), not at construction: the option may never show it.
#include "rt2/graphics/VorelLogoSplash.h"

#include "rt2/base/Log.h"
#include "rt2/base/MainThread.h"
#include "rt2/base/RuntimeOptions.h"
#include "rt2/base/ScreenMetrics.h"
#include "rt2/graphics/DrawingBuffer.h"
#include "rt2/graphics/GLContext.h"
#include "rt2/graphics/GLStateCache.h"
#include "rt2/graphics/ImageCodec.h"
#include "rt2/graphics/ScopedPixelAlignment.h"
#include "rt2/graphics/TextureSampling.h"
#include "rt2/graphics/VorelLogoData.h"

#include <array>

namespace vorel {

namespace {

constexpr int showAtStart = 1;
constexpr int showAfterPause = 2;
constexpr float fadeInEnd = 1.0f;
constexpr float holdEnd = 2.0f;
// A re-show starts past the hold, so it fades out at once.
constexpr float reshowTime = 5.0f;
constexpr float logoScreenShare = 0.6f; // of the screen's shorter side
constexpr GLsizei vertexStride = 4 * sizeof(GLfloat);

// The drawing buffer's vertex shader.
constexpr const char* vertexShaderSource = "attribute vec4 a_position; attribute vec2 a_coord; varying vec2 v_coord; "
                                           "void main() { gl_Position = a_position; v_coord = a_coord; }";
constexpr const char* fragmentShaderSource
    = "precision mediump float; varying vec2 v_coord; uniform sampler2D texture; uniform float u_alpha; "
      "void main() { gl_FragColor = texture2D(texture, v_coord) * u_alpha; }";

struct SavedAttribute {
    GLint location { -1 };
    GLVertexAttribState record;
    GLint buffer { 0 }; // the buffer the attribute reads, which the record does not keep
};

// What the draw changes, as the record (and, for the attribute buffers, GL) had it.
struct SavedState {
    uint32_t activeUnit { 0 };
    GLuint arrayBuffer { 0 };
    GLuint framebuffer { 0 };
    GLuint program { 0 };
    GLuint unit0Texture { 0 };
    bool blend { false };
    bool cullFace { false };
    bool stencilTest { false };
    bool depthTest { false };
    std::array<GLint, 4> viewport {};
    std::array<GLfloat, 4> clearColor {};
    std::array<SavedAttribute, 2> attributes;
};

SavedAttribute saveAttribute(const GLStateRecord& record, GLint location)
{
    SavedAttribute saved;
    saved.location = location;
    if (location < 0)
        return saved;
    if (size_t(location) < record.vertexAttribs.size())
        saved.record = record.vertexAttribs[size_t(location)];
    glGetVertexAttribiv(GLuint(location), GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING, &saved.buffer);
    return saved;
}

// The recorded pointer is put back on the buffer it was set with, enabled or
// not: re-pointing it at the bound array buffer instead would move a game's
// attribute onto another buffer, and leaving a disabled one on the splash's
// buffer would draw the logo's vertices when the game enables it again.
// Pinned by VorelLogoSplashTest.LeavesTheGameStateInForce.
void restoreAttribute(const SavedAttribute& saved)
{
    if (saved.location < 0)
        return;
    const GLuint index = GLuint(saved.location);
    const GLVertexAttribState& record = saved.record;
    glBindBuffer(GL_ARRAY_BUFFER, GLuint(saved.buffer));
    glVertexAttribPointer(index, record.size, record.type, record.normalized, record.stride, record.pointer);
    if (record.enabled)
        glEnableVertexAttribArray(index);
    else
        glDisableVertexAttribArray(index);
}

SavedState saveState(const GLStateRecord& record)
{
    SavedState saved;
    saved.activeUnit = record.activeUnit;
    saved.arrayBuffer = record.arrayBuffer;
    saved.framebuffer = record.framebuffer;
    saved.program = record.program;
    saved.unit0Texture = GLStateCache::boundTexture(0, GL_TEXTURE_2D);
    saved.blend = record.enabled[size_t(GLCapability::Blend)];
    saved.cullFace = record.enabled[size_t(GLCapability::CullFace)];
    saved.stencilTest = record.enabled[size_t(GLCapability::StencilTest)];
    saved.depthTest = record.enabled[size_t(GLCapability::DepthTest)];
    saved.viewport = record.viewport;
    saved.clearColor = record.clearColor;
    return saved;
}

void restoreState(const SavedState& saved, bool startScreen)
{
    glUseProgram(saved.program);
    for (const SavedAttribute& attribute : saved.attributes)
        restoreAttribute(attribute);
    glBindBuffer(GL_ARRAY_BUFFER, saved.arrayBuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, saved.framebuffer);
    if (saved.viewport[2] >= 1 && saved.viewport[3] >= 1)
        glViewport(saved.viewport[0], saved.viewport[1], saved.viewport[2], saved.viewport[3]);
    glBindTexture(GL_TEXTURE_2D, saved.unit0Texture);
    if (startScreen)
        glClearColor(saved.clearColor[0], saved.clearColor[1], saved.clearColor[2], saved.clearColor[3]);
    if (saved.activeUnit != 0)
        glActiveTexture(GL_TEXTURE0 + saved.activeUnit);
    if (!saved.blend)
        glDisable(GL_BLEND);
    if (saved.cullFace)
        glEnable(GL_CULL_FACE);
    if (saved.stencilTest)
        glEnable(GL_STENCIL_TEST);
    if (saved.depthTest)
        glEnable(GL_DEPTH_TEST);
}

} // namespace

VorelLogoSplash::VorelLogoSplash(GLContext* screen)
    : m_screen(screen)
    , m_options(RuntimeOptions::getInt("vorel.logo", 0))
    , m_time((m_options & showAtStart) ? 0.0f : -1.0f)
{
    VOREL_ASSERT_MAIN_THREAD();
}

VorelLogoSplash::~VorelLogoSplash()
{
    releaseGL();
}

void VorelLogoSplash::pause()
{
    VOREL_ASSERT_MAIN_THREAD();
    m_paused = true;
}

void VorelLogoSplash::resume()
{
    VOREL_ASSERT_MAIN_THREAD();
    if (!(m_options & showAfterPause)) {
        releaseGL();
        return;
    }
    if (!m_paused)
        return;
    m_alpha = 1;
    m_time = reshowTime;
    m_startScreen = false;
    m_paused = false;
    m_quadX = -1;
    m_quadY = -1;
}

void VorelLogoSplash::showRunningStep()
{
    VOREL_ASSERT_MAIN_THREAD();
    m_alpha = 1;
    m_showing = true;
}

void VorelLogoSplash::releaseGL()
{
    VOREL_ASSERT_MAIN_THREAD();
    m_texture.reset();
    m_shaders.reset();
    m_vbo.reset();
}

bool VorelLogoSplash::holdsGLObjects() const
{
    VOREL_ASSERT_MAIN_THREAD();
    return m_texture || m_shaders.holdsNames() || m_vbo;
}

bool VorelLogoSplash::drawsOverNextFrame() const
{
    return m_options && !isOver() && m_screen;
}

void VorelLogoSplash::draw(float dt)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (!m_options) {
        releaseGL();
        return;
    }
    if (isOver()) {
        if (!(m_options & showAfterPause))
            releaseGL();
        return;
    }
    if (m_time >= holdEnd)
        m_alpha -= dt;
    m_time += dt;
    if (!m_screen)
        return;

    m_screen->makeCurrent();
    const GLStateRecord& record = m_screen->stateCache().record();
    SavedState saved = saveState(record);

    // From here on GL is called directly: the record keeps the game's state.
    if (saved.activeUnit != 0)
        glActiveTexture(GL_TEXTURE0);
    if (!m_texture) {
        setUp();
        if (!m_startScreen) {
            m_quadX = -1;
            m_quadY = -1;
        }
    } else {
        glBindTexture(GL_TEXTURE_2D, m_texture.get());
    }
    // The locations are known only after the set-up.
    saved.attributes = { saveAttribute(record, m_positionLocation), saveAttribute(record, m_coordLocation) };

    const GLsizei screenWidth = ScreenMetrics::getScreenWidth();
    const GLsizei screenHeight = ScreenMetrics::getScreenHeight();
    glBindFramebuffer(GL_FRAMEBUFFER, m_screen->defaultFramebuffer());
    glViewport(0, 0, screenWidth, screenHeight);
    if (m_startScreen) {
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    if (!saved.blend)
        glEnable(GL_BLEND);
    if (saved.stencilTest)
        glDisable(GL_STENCIL_TEST);
    if (saved.depthTest)
        glDisable(GL_DEPTH_TEST);
    // The quad winds clockwise and the drawing buffer culls back faces: with
    // culling left on, the logo vanished as soon as the game drew its first
    // frame. Culling is now off for the logo and back on after it.
    // Pinned by VorelLogoSplashTest.ReshowsInTheCornerOverTheGameFrame.
    if (saved.cullFace)
        glDisable(GL_CULL_FACE);

    if (m_shaders.program && m_vbo)
        drawQuad();

    restoreState(saved, m_startScreen);
}

void VorelLogoSplash::drawQuad()
{
    const float x0 = m_quadX;
    const float y0 = m_quadY;
    const float x1 = x0 + m_quadWidth;
    const float y1 = y0 + m_quadHeight;
    const GLfloat strip[16] = { x0, y0, 0, 1, x0, y1, 0, 0, x1, y0, 1, 1, x1, y1, 1, 0 };
    glBindBuffer(GL_ARRAY_BUFFER, m_vbo.get());
    glBufferData(GL_ARRAY_BUFFER, sizeof(strip), strip, GL_DYNAMIC_DRAW);
    glBindTexture(GL_TEXTURE_2D, m_texture.get());
    glUseProgram(m_shaders.program.get());
    if (m_positionLocation >= 0) {
        glEnableVertexAttribArray(GLuint(m_positionLocation));
        glVertexAttribPointer(GLuint(m_positionLocation), 2, GL_FLOAT, GL_FALSE, vertexStride, nullptr);
    }
    if (m_coordLocation >= 0) {
        glEnableVertexAttribArray(GLuint(m_coordLocation));
        glVertexAttribPointer(GLuint(m_coordLocation), 2, GL_FLOAT, GL_FALSE, vertexStride,
            reinterpret_cast<const void*>(2 * sizeof(GLfloat)));
    }
    const float alpha = m_time <= fadeInEnd ? m_time : m_time <= holdEnd ? 1.0f : m_alpha;
    glUniform1f(m_alphaLocation, alpha);
    // Not counted: the splash is none of the game's draw calls.
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
}

void VorelLogoSplash::setUp()
{
    setUpTexture();
    if (!setUpProgram())
        return;
    m_vbo = GLBuffer::generate();
    m_positionLocation = glGetAttribLocation(m_shaders.program.get(), "a_position");
    m_coordLocation = glGetAttribLocation(m_shaders.program.get(), "a_coord");
    m_alphaLocation = glGetUniformLocation(m_shaders.program.get(), "u_alpha");
    placeCentred();
}

void VorelLogoSplash::setUpTexture()
{
    m_texture = GLTexture::generate();
    glBindTexture(GL_TEXTURE_2D, m_texture.get());
    const std::span<const uint8_t> png = vorelLogoPng();
    int32_t width = 0;
    int32_t height = 0;
    ImagePixelBlock pixels = decodeImageData(png.data(), png.size(), width, height, GL_UNSIGNED_BYTE, 4, true, false);
    if (pixels) {
        // The rows are tightly packed; a game may have left a larger alignment.
        ScopedPixelAlignment alignment(GL_UNPACK_ALIGNMENT, 4);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.get());
        m_logoWidth = width;
        m_logoHeight = height;
    } else {
        log(LogLevel::Error, "VorelSplash decode logo failed");
    }
    setLinearClampedSampling();
}

bool VorelLogoSplash::setUpProgram()
{
    return m_shaders.build("VorelSplash", vertexShaderSource, fragmentShaderSource);
}

void VorelLogoSplash::placeCentred()
{
    const float width = float(ScreenMetrics::getScreenWidth());
    const float height = float(ScreenMetrics::getScreenHeight());
    // An unsized screen or an undecoded logo has no size to keep: no quad.
    if (width < 1 || height < 1 || m_logoWidth < 1) {
        m_quadWidth = 0;
        m_quadHeight = 0;
    } else {
        m_quadWidth = width < height ? logoScreenShare : logoScreenShare * height / width;
        // The logo keeps its aspect ratio on the screen.
        m_quadHeight = (float(m_logoHeight) * m_quadWidth / float(m_logoWidth)) * width / height;
    }
    m_quadX = -m_quadWidth / 2;
    m_quadY = -m_quadHeight / 2;
}

} // namespace vorel
