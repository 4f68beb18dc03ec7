// The copy leaves the GL context as it found it: a page's WebGL context may
// draw in the same one (one that took the screen before another canvas became
// the main canvas), and must find its bindings, attributes and program as it
// left them. Enable flags and the blend state are not set by the copy: a
// later user's change to them (blending on the screen, say) applies to it.
//
// Unscaled, the quad samples every texel at its centre, so a framebuffer blit
// gives the same pixels; on Mesa's software rasteriser it is a plain copy of
// rows, several times cheaper than shading the quad.
#include "rt2/graphics/DrawingBuffer.h"

#include "platform/eagl/GLProgramBuild.h"
#include "rt2/base/Log.h"
#include "rt2/base/NumericClamp.h"
#include "rt2/base/ScreenMetrics.h"
#include "rt2/graphics/DrawingBufferProgram.h"
#include "rt2/graphics/GLContext.h"
#include "rt2/graphics/GLStateCache.h"
#include "rt2/graphics/GLStateRestorer.h"

#include <GLES3/gl3.h>
#include <algorithm>
#include <string>

namespace vorel {

namespace {

// x, y, u, v per vertex, a triangle strip; both orientations wind counter-clockwise.
constexpr GLfloat flippedQuad[16] = { -1, 1, 0, 0, -1, -1, 0, 1, 1, 1, 1, 0, 1, -1, 1, 1 };
constexpr GLfloat uprightQuad[16] = { -1, 1, 0, 1, -1, -1, 0, 0, 1, 1, 1, 1, 1, -1, 1, 0 };
constexpr GLsizei vertexStride = 4 * sizeof(GLfloat);
constexpr size_t maximumInfoLogBytes = 200;

} // namespace

DrawingBuffer::DrawingBuffer(GLContext& context, bool flipped)
    : m_context(context)
    , m_flipped(flipped)
{
    init();
}

void DrawingBuffer::init()
{
    m_context.makeCurrent();
    GLStateRestorer restorer(m_savedState);
    m_context.drawingBufferProgram();
    m_vbo = GLBuffer::generate();
    GLStateCache::bindBuffer(GL_ARRAY_BUFFER, m_vbo.get());
    glBufferData(GL_ARRAY_BUFFER, sizeof(flippedQuad), m_flipped ? flippedQuad : uprightQuad, GL_STATIC_DRAW);
}

DrawingBuffer::Viewport DrawingBuffer::viewport()
{
    const int32_t offsetX = clampToInteger<int32_t>(ScreenMetrics::getOffsetX());
    const int32_t offsetY = clampToInteger<int32_t>(ScreenMetrics::getOffsetY());
    // In 64 bits: an offset from a script's style can be as large as int32
    // allows. An offset past the middle used to give a negative size, which GL
    // refuses while the record kept it; it is now an empty viewport, so that the
    // record stays equal to GL (DrawingBuffer.OffsetPastTheMiddleDrawsNothing).
    const int64_t width = std::max<int64_t>(0, int64_t(ScreenMetrics::getScreenWidth()) - 2 * int64_t(offsetX));
    const int64_t height = std::max<int64_t>(0, int64_t(ScreenMetrics::getScreenHeight()) - 2 * int64_t(offsetY));
    return { offsetX, offsetY, clampToInteger<GLsizei>(double(width)), clampToInteger<GLsizei>(double(height)) };
}

bool DrawingBuffer::coversTheScreen(const Viewport& viewport) const
{
    return viewport.x == 0 && viewport.y == 0 && viewport.width == m_context.colorStorageWidth()
        && viewport.height == m_context.colorStorageHeight();
}

bool DrawingBuffer::isTheScreenAsIs() const
{
    const Viewport box = viewport();
    return m_flipped && coversTheScreen(box) && blitGivesTheQuadsPixels(box.width, box.height);
}

bool DrawingBuffer::copiesTexels() const
{
    const Viewport box = viewport();
    return blitGivesTheQuadsPixels(box.width, box.height);
}

void DrawingBuffer::draw()
{
    m_context.makeCurrent();
    GLStateRestorer restorer(m_savedState);
    GLStateCache::bindFramebuffer(GL_FRAMEBUFFER, m_context.defaultFramebuffer());
    const Viewport box = viewport();
    const auto [offsetX, offsetY, viewportWidth, viewportHeight] = box;
    GLStateCache::viewport(offsetX, offsetY, viewportWidth, viewportHeight);
    // The letterbox is clear, whatever colour a page clears its own drawing with.
    GLStateCache::clearColor(0, 0, 0, 0);
    if (blitGivesTheQuadsPixels(viewportWidth, viewportHeight)) {
        // A blit over the whole screen leaves no letterbox: clearing first
        // would cost a pass over the frame for nothing.
        if (!coversTheScreen(box))
            glClear(GL_COLOR_BUFFER_BIT);
        blit(offsetX, offsetY, viewportWidth, viewportHeight);
        return;
    }
    // The letterbox stays clear.
    glClear(GL_COLOR_BUFFER_BIT);

    const DrawingBufferProgram& program = m_context.drawingBufferProgram();
    GLStateCache::activeTexture(GL_TEXTURE0);
    GLStateCache::bindTexture(GL_TEXTURE_2D, m_texture);
    GLStateCache::bindBuffer(GL_ARRAY_BUFFER, m_vbo.get());
    GLStateCache::useProgram(program.program.get());
    // A program that failed has no locations; GL would refuse index -1 anyway.
    if (program.positionLocation >= 0) {
        GLStateCache::enableVertexAttribArray(GLuint(program.positionLocation));
        GLStateCache::vertexAttribPointer(
            GLuint(program.positionLocation), 2, GL_FLOAT, GL_FALSE, vertexStride, nullptr);
    }
    if (program.coordLocation >= 0) {
        GLStateCache::enableVertexAttribArray(GLuint(program.coordLocation));
        GLStateCache::vertexAttribPointer(GLuint(program.coordLocation), 2, GL_FLOAT, GL_FALSE, vertexStride,
            reinterpret_cast<const void*>(2 * sizeof(GLfloat)));
    }
    GLStateCache::drawArrays(GL_TRIANGLE_STRIP, 0, 4);
}

// A blit skips blending, the depth, stencil and coverage tests and culling;
// the scissor test applies to both.
bool DrawingBuffer::blitGivesTheQuadsPixels(GLsizei viewportWidth, GLsizei viewportHeight) const
{
    if (!m_context.hasFramebufferBlit() || !m_texture || viewportWidth < 1 || viewportWidth != m_textureWidth
        || viewportHeight != m_textureHeight)
        return false;
    const GLStateRecord& record = m_context.stateCache().record();
    const auto enabled = [&](GLCapability capability) { return record.enabled[size_t(capability)]; };
    if (enabled(GLCapability::Blend) || enabled(GLCapability::DepthTest) || enabled(GLCapability::StencilTest)
        || enabled(GLCapability::SampleAlphaToCoverage) || enabled(GLCapability::SampleCoverage))
        return false;
    if (record.colorMask != std::array<bool, 4> { true, true, true, true })
        return false;
    // Both quads wind counter-clockwise.
    return !enabled(GLCapability::CullFace) || (record.cullFaceMode == GL_BACK && record.frontFace == GL_CCW);
}

void DrawingBuffer::blit(GLint x, GLint y, GLsizei width, GLsizei height)
{
    if (!m_blitSource)
        m_blitSource = GLFramebuffer::generate();
    // Attached every frame: the texture may have been made again under the same name.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, m_blitSource.get());
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_texture, 0);
    // A flipped texture's row 0 is the top of the image, at the viewport's highest row.
    const GLint top = y + height;
    glBlitFramebuffer(
        0, 0, width, height, x, m_flipped ? top : y, x + width, m_flipped ? y : top, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    // It stands for the quad in the frame's draw calls.
    GLStateCache::countDrawCall();
    // The record holds one framebuffer for both targets.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, m_context.stateCache().record().framebuffer);
}

GLShader DrawingBuffer::createShader(GLenum type, std::string_view source)
{
    Result<GLShader> shader = compileGLShader(type, source);
    if (shader)
        return std::move(*shader);
    // Only a shader that does not compile is logged, not a missing context.
    if (shader.status().code() != StatusCode::InvalidArgument)
        return {};
    // The log is cut where a buffer of maximumInfoLogBytes (its NUL included) cut it.
    const std::string info = shader.status().message().substr(0, maximumInfoLogBytes - 1);
    log(LogLevel::Warning, "DrawingBuffer::createShader fail: %s", info.c_str());
    return {};
}

} // namespace vorel
