/*
 * Puts canvas textures on a small screen and checks the presented pixels, the recorded viewport
 * and the GL state left behind. A typical test sets ScreenMetrics, makes a texture, gives the
 * screen context an owner and calls presentFrame, which clears, draws and swaps as one frame. A
 * picture gets there as a shaded quad or, when it is unscaled and the GL state allows it, as a
 * direct copy of texels. Both ways are held to the same pixels and must leave the state of other
 * users of the context alone. An owner that was set has to be taken back before the test ends.
 */
#include "rt2/graphics/DrawingBuffer.h"
#include "platform/eagl/GLProgramBuild.h"
#include "rt2/graphics/DrawingBufferProgram.h"
#include "rt2/graphics/GLContext.h"
#include "rt2/graphics/GLStateCache.h"
#include "tests/rt2/graphics/ScreenContextFixture.h"

#include <array>
#include <functional>
#include <vector>

using namespace vorel;
using namespace vorel::test;

namespace {

// Adds textures with known texels and a one-call frame to the screen, metrics and drawable that
// come from ScreenContextFixture.
class DrawingBufferTest : public ScreenContextFixture {
protected:
    // A 2 x 2 texture with one colour per texel, texel row 0 first.
    GLTexture makeQuadrantTexture()
    {
        const uint8_t texels[] = {
            255, 0, 0, 255, /**/ 0, 255, 0, 255, // row 0
            0, 0, 255, 255, /**/ 255, 255, 255, 255, // row 1
        };
        GLTexture texture = GLTexture::generate();
        // Bound through the cache, not with plain GL calls, so that the state record keeps
        // matching GL.
        GLStateCache::bindTexture(GL_TEXTURE_2D, texture.get());
        // Nearest sampling keeps the four texels solid blocks when they are stretched; with linear
        // sampling, pixels beside a border, such as (49, 39), would be mixtures. The default
        // minifying filter would also want mipmaps, which this texture does not have.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
        GLStateCache::bindTexture(GL_TEXTURE_2D, 0);
        return texture;
    }

    // The viewport as the state record has it, without asking GL; OffsetPastTheMiddleDrawsNothing
    // compares the two.
    GLBox recordedViewport() const
    {
        const auto& v = m_screen->stateCache().record().viewport;
        return { v[0], v[1], v[2], v[3] };
    }

    // A width x height texture of distinct texels: red and green from x and
    // y, blue from both, alpha opaque.
    GLTexture makePatternTexture(int width, int height)
    {
        std::vector<uint8_t> texels(size_t(width) * size_t(height) * 4);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                uint8_t* texel = &texels[(size_t(y) * size_t(width) + size_t(x)) * 4];
                // Red and green do not wrap at the sizes used here: on the 100 x 80 screen they
                // end at 99 * 2 = 198 and 79 * 3 = 237. A pixel's red thus tells its column and
                // its green its row. Blue does wrap.
                texel[0] = uint8_t(x * 2);
                texel[1] = uint8_t(y * 3);
                texel[2] = uint8_t((x * 7 + y * 11) % 256);
                texel[3] = 255;
            }
        }
        GLTexture texture = GLTexture::generate();
        GLStateCache::bindTexture(GL_TEXTURE_2D, texture.get());
        // At a scale of one each pixel centre falls on a texel centre, where linear filtering
        // returns the texel itself. That is why the quad can match a copy byte for byte.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
        GLStateCache::bindTexture(GL_TEXTURE_2D, 0);
        return texture;
    }

    // As the frame loop does: the screen's storage is not retained, so each
    // frame after a present starts from a clear of the whole colour buffer.
    void presentFrame(GLuint texture, bool flipped, GLsizei width = 2, GLsizei height = 2)
    {
        // The order matters: drawingBuffer() has to know the texture, its size and its orientation
        // before present() puts it on the screen, and the tests read their pixels from the frame
        // that swapBuffers() hands over.
        m_screen->clearScreenColor();
        m_screen->setDrawingBufferInUse(false);
        m_screen->drawingBuffer(texture, width, height, flipped);
        m_screen->present();
        m_screen->swapBuffers();
    }

    // Members of this class are destroyed before those of the base fixture, so no pointer to the
    // owner may stay behind in the screen context. Each test that sets it calls setOwner(nullptr)
    // at its end.
    TestOwner m_owner;
};

constexpr Rgba red { 255, 0, 0, 255 };
constexpr Rgba green { 0, 255, 0, 255 };
constexpr Rgba blue { 0, 0, 255, 255 };
constexpr Rgba white { 255, 255, 255, 255 };
// What a cleared screen shows. Only the alpha of 0 tells it from an opaque black texel, such as
// the first one of the pattern texture.
constexpr Rgba letterbox { 0, 0, 0, 0 };

} // namespace

TEST_F(DrawingBufferTest, BlitsTheTextureInsideTheLetterbox)
{
    // A 40 x 35 canvas shown at twice its size, 10 pixels from the left and 5
    // from the top of the 100 x 80 screen: the blit covers (10, 5, 80, 70).
    ScreenMetrics::setCanvasWidth(40);
    ScreenMetrics::setCanvasHeight(35);
    ScreenMetrics::setCanvasStyleWidth(80);
    ScreenMetrics::setCanvasStyleHeight(70);
    ScreenMetrics::setCanvasStyleLeft(10);
    ScreenMetrics::setCanvasStyleTop(5);
    // The scale is the style size over the canvas size, 80 / 40 = 2. Checking the metrics first
    // keeps an error in them from showing up as a wrong pixel later.
    ASSERT_FLOAT_EQ(ScreenMetrics::getScaleX(), 2);
    ASSERT_FLOAT_EQ(ScreenMetrics::getOffsetX(), 10);
    ASSERT_FLOAT_EQ(ScreenMetrics::getOffsetY(), 5);

    struct {
        bool flipped;
        Rgba topLeft, topRight, bottomLeft, bottomRight;
    } cases[] = {
        // A 2D canvas's row 0 is the top of the image; a WebGL texture's is the bottom.
        { true, red, green, blue, white },
        { false, blue, white, red, green },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flipped ? "flipped" : "not flipped");
        // The orientation is fixed per context: each case gets a new screen.
        m_screen = iOSGLContext::create();
        // A new context has no storage yet, so it needs the drawable attached before it can
        // present.
        ASSERT_TRUE(m_screen && m_screen->attachDrawableStorage(m_drawable));
        m_screen->setOwner(&m_owner);
        GLTexture texture = makeQuadrantTexture();
        // Taken before the frame, so that the frame's total can be checked to be exactly one draw
        // higher.
        const uint32_t drawsBefore = GLStateCache::drawCallCount();
        presentFrame(texture.get(), c.flipped);
        EXPECT_EQ(GLStateCache::lastFrameDrawCallCount(), drawsBefore + 1);
        // The box ends at column 10 + 80 = 90 and row 5 + 70 = 75. The vertical margins are equal,
        // so y is 5 whether it is counted from the top or from the bottom.
        EXPECT_EQ(recordedViewport(), (GLBox { 10, 5, 80, 70 }));

        // Each texel fills a block of 40 x 35 pixels: columns 10 to 49 and 50 to 89, rows 5 to 39
        // and 40 to 74. The samples sit on the edges of these blocks and just outside the box, so
        // a shift by one pixel is noticed.
        struct {
            int x, y;
            Rgba expected;
        } pixels[] = {
            { 0, 0, letterbox },
            { 9, 40, letterbox },
            { 90, 40, letterbox },
            { 50, 4, letterbox },
            { 50, 75, letterbox },
            { 10, 5, c.topLeft },
            { 49, 39, c.topLeft },
            { 50, 5, c.topRight },
            { 89, 39, c.topRight },
            { 10, 40, c.bottomLeft },
            { 49, 74, c.bottomLeft },
            { 89, 74, c.bottomRight },
        };
        for (const auto& p : pixels) {
            SCOPED_TRACE(testing::Message() << "pixel " << p.x << "," << p.y);
            EXPECT_EQ(presentedPixel(p.x, p.y), p.expected);
        }
        m_screen->setOwner(nullptr);
    }
}

TEST_F(DrawingBufferTest, ViewportTruncatesTheOffset)
{
    ScreenMetrics::setViewSize(1000, 800, 1);
    ScreenMetrics::setCanvasWidth(1000);
    ScreenMetrics::setCanvasHeight(800);
    ScreenMetrics::setCanvasStyleTransform(1, 0, 0, 1, 10.7f, 0);
    m_screen->setOwner(&m_owner);
    GLTexture texture = makeQuadrantTexture();
    presentFrame(texture.get(), true);
    // The offset is cut to 10 before the width is worked out: 1000 - 2 * 10 = 980. With the full
    // 10.7 on both sides the width would come to 978.
    EXPECT_EQ(recordedViewport(), (GLBox { 10, 0, 980, 800 }));
    m_screen->setOwner(nullptr);
}

TEST_F(DrawingBufferTest, OffsetPastTheMiddleDrawsNothing)
{
    // 60 pixels on each side of a 100-pixel screen leave 100 - 120 = -20, which must become a
    // width of 0. glViewport rejects a negative width with GL_INVALID_VALUE and keeps its old box,
    // and the record would then no longer describe GL.
    ScreenMetrics::setCanvasStyleLeft(60);
    m_screen->setOwner(&m_owner);
    GLTexture texture = makeQuadrantTexture();
    presentFrame(texture.get(), true);
    EXPECT_EQ(recordedViewport(), (GLBox { 60, 0, 0, 80 }));
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 0) << "the record and GL agree";
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    // With an empty viewport even the middle of the screen keeps the clear colour.
    EXPECT_EQ(presentedPixel(50, 40), letterbox);
    m_screen->setOwner(nullptr);
}

TEST_F(DrawingBufferTest, EveryContextOfTheTreeSharesTheRootsProgram)
{
    DrawingBufferProgram& program = m_screen->drawingBufferProgram();
    EXPECT_TRUE(program.program);
    // GL reports the location -1 for an attribute that a linked program does not have.
    EXPECT_GE(program.positionLocation, 0);
    EXPECT_GE(program.coordLocation, 0);
    auto child = GLContext::create(m_screen.get(), GLContext::Alpha);
    ASSERT_TRUE(child);
    // No texture and no size: the call is only there to make the child set up its drawing buffer,
    // so that it asks for the program.
    child->drawingBuffer(0, 0, 0, false);
    EXPECT_EQ(&child->drawingBufferProgram(), &program);
    EXPECT_EQ(m_screen->drawingBufferProgram().program.get(), program.program.get());
    child = nullptr;
    // The program goes with the root only.
    EXPECT_TRUE(glIsProgram(program.program.get()));
}

TEST_F(DrawingBufferTest, BlendingSetByAnotherUserAppliesToTheBlit)
{
    // The canvas fills the whole 100 x 80 screen, so pixel (10, 10) lies in the block of the
    // top-left texel.
    ScreenMetrics::setCanvasWidth(100);
    ScreenMetrics::setCanvasHeight(80);
    m_screen->setOwner(&m_owner);
    GLTexture texture = makeQuadrantTexture();
    presentFrame(texture.get(), true);
    EXPECT_EQ(presentedPixel(10, 10), red);

    // Keep the destination, which the blit has just cleared.
    GLStateCache::enable(GL_BLEND);
    GLStateCache::blendFunc(GL_ZERO, GL_ONE);
    presentFrame(texture.get(), true);
    // Red here would mean that the blit had switched blending off for itself.
    EXPECT_EQ(presentedPixel(10, 10), letterbox);
    m_screen->setOwner(nullptr);
}

TEST_F(DrawingBufferTest, UnscaledTextureIsCopiedWithTheQuadsPixels)
{
    // In both layouts the texture is as large as the area it covers, so nothing is scaled: margins
    // of 20 and 15 on both sides leave 100 - 40 = 60 by 80 - 30 = 50.
    struct {
        const char* name;
        int canvasWidth, canvasHeight, left, top;
    } layouts[] = {
        { "the whole screen", screenWidth, screenHeight, 0, 0 },
        { "letterboxed", 60, 50, 20, 15 },
    };
    for (const auto& layout : layouts) {
        for (bool flipped : { true, false }) {
            SCOPED_TRACE(testing::Message() << layout.name << (flipped ? ", flipped" : ", not flipped"));
            ScreenMetrics::setCanvasWidth(float(layout.canvasWidth));
            ScreenMetrics::setCanvasHeight(float(layout.canvasHeight));
            ScreenMetrics::setCanvasStyleWidth(float(layout.canvasWidth));
            ScreenMetrics::setCanvasStyleHeight(float(layout.canvasHeight));
            ScreenMetrics::setCanvasStyleLeft(float(layout.left));
            ScreenMetrics::setCanvasStyleTop(float(layout.top));
            // A fresh context for every combination, since the orientation stays fixed for the
            // life of a context.
            m_screen = iOSGLContext::create();
            ASSERT_TRUE(m_screen && m_screen->attachDrawableStorage(m_drawable));
            // The direct copy needs the framebuffer blit. Without it every frame would go through
            // the quad, and the comparison below would prove nothing.
            ASSERT_TRUE(m_screen->hasFramebufferBlit()) << "Mesa gives OpenGL ES 3 contexts";
            m_screen->setOwner(&m_owner);
            GLTexture texture = makePatternTexture(layout.canvasWidth, layout.canvasHeight);
            // The first frame makes the drawing buffer, which sets the state it relies on.
            presentFrame(texture.get(), flipped, layout.canvasWidth, layout.canvasHeight);

            // Blending that keeps the source sends the frame through the quad.
            GLStateCache::enable(GL_BLEND);
            GLStateCache::blendFunc(GL_ONE, GL_ZERO);
            // The pointer is asked again after another presentFrame, so the context has to keep
            // the same buffer object for the same arguments.
            const DrawingBuffer* buffer
                = m_screen->drawingBuffer(texture.get(), layout.canvasWidth, layout.canvasHeight, flipped);
            EXPECT_FALSE(buffer->copiesTexels()) << "shaded";
            presentFrame(texture.get(), flipped, layout.canvasWidth, layout.canvasHeight);
            // A copy of the pixels, because the next present replaces the last frame.
            const std::vector<uint8_t> shaded = m_drawable.lastPresentedFrame().pixels;

            GLStateCache::disable(GL_BLEND);
            // Nothing but the blending has changed: the answer follows the GL state of the moment
            // and is not fixed when the buffer is made.
            EXPECT_TRUE(buffer->copiesTexels()) << "copied, not shaded";
            const uint32_t drawsBefore = GLStateCache::drawCallCount();
            presentFrame(texture.get(), flipped, layout.canvasWidth, layout.canvasHeight);
            EXPECT_EQ(GLStateCache::lastFrameDrawCallCount(), drawsBefore + 1) << "the copy counts as the quad";
            EXPECT_EQ(m_drawable.lastPresentedFrame().pixels, shaded);

            // The corner texels, to pin the orientation and the placement.
            const int right = layout.left + layout.canvasWidth - 1;
            const int bottom = layout.top + layout.canvasHeight - 1;
            // The green of the texture's last row: 79 * 3 = 237 for the whole screen, 49 * 3 = 147
            // for the letterboxed layout.
            const uint8_t lastRow = uint8_t((layout.canvasHeight - 1) * 3);
            // A flipped texture has its row 0 at the top, so green starts at 0 there and grows
            // downward; unflipped it runs the other way. Red grows to the right in both.
            EXPECT_EQ(presentedPixel(layout.left, layout.top)[1], flipped ? 0 : lastRow);
            EXPECT_EQ(presentedPixel(right, bottom)[1], flipped ? lastRow : 0);
            EXPECT_EQ(presentedPixel(right, bottom)[0], uint8_t((layout.canvasWidth - 1) * 2));
            // The whole-screen layout has no column to the left of the picture.
            if (layout.left > 0) {
                EXPECT_EQ(presentedPixel(layout.left - 1, layout.top), letterbox);
            }
            m_screen->setOwner(nullptr);
        }
    }
}

TEST_F(DrawingBufferTest, StateACopyWouldSkipKeepsTheQuad)
{
    ScreenMetrics::setCanvasWidth(screenWidth);
    ScreenMetrics::setCanvasHeight(screenHeight);
    m_screen->setOwner(&m_owner);
    GLTexture texture = makePatternTexture(screenWidth, screenHeight);
    // A plain frame first, so that the drawing buffer exists before the cases change the state.
    presentFrame(texture.get(), true, screenWidth, screenHeight);
    // A framebuffer blit passes by blending and face culling, so a frame copied under such state
    // would show the picture where the quad shows something else. Each case therefore expects the
    // result of the quad, and resets its state so that the next one starts clean.
    struct {
        const char* name;
        std::function<void()> set;
        std::function<void()> reset;
        Rgba expected; // at the top-left pixel, whose texel is (0, 0, 0, 255)
    } cases[] = {
        { "blending that keeps the destination",
            [] {
                GLStateCache::enable(GL_BLEND);
                GLStateCache::blendFunc(GL_ZERO, GL_ONE);
            },
            [] { GLStateCache::disable(GL_BLEND); }, letterbox },
        { "the alpha channel masked", [] { GLStateCache::colorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE); },
            [] { GLStateCache::colorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE); }, Rgba { 0, 0, 0, 0 } },
        { "front faces culled",
            [] {
                // The quad faces the front, so culling front faces removes it and leaves the
                // cleared screen.
                GLStateCache::enable(GL_CULL_FACE);
                GLStateCache::cullFace(GL_FRONT);
            },
            [] {
                GLStateCache::cullFace(GL_BACK);
                GLStateCache::disable(GL_CULL_FACE);
            },
            letterbox },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.set();
        presentFrame(texture.get(), true, screenWidth, screenHeight);
        c.reset();
        EXPECT_EQ(presentedPixel(0, 0), c.expected);
        // Only alpha is compared here: with alpha masked the colours of this pixel still arrive,
        // while its alpha stays at the cleared 0.
        EXPECT_EQ(presentedPixel(50, 40)[3], c.expected[3]);
    }
    // With all state reset the picture is back. Its first texel is black, so the alpha of 255 is
    // what proves it.
    presentFrame(texture.get(), true, screenWidth, screenHeight);
    EXPECT_EQ(presentedPixel(0, 0), (Rgba { 0, 0, 0, 255 }));
    m_screen->setOwner(nullptr);
}

// The screen's metrics may say less than the storage has (the view was made
// smaller and the storage follows later): what the copy leaves is cleared,
// whatever the screen held.
TEST_F(DrawingBufferTest, ACopySmallerThanTheStorageLeavesTheRestClear)
{
    // The metrics now say 60 x 50 while the storage attached earlier keeps its 100 x 80.
    ScreenMetrics::setViewSize(60, 50, 1);
    ScreenMetrics::setCanvasWidth(60);
    ScreenMetrics::setCanvasHeight(50);
    m_screen->setOwner(&m_owner);
    GLTexture part = makePatternTexture(60, 50);
    const GLStateRecord& record = m_screen->stateCache().record();
    // Paints the whole storage red with plain GL calls, behind the cache's back, so that any part
    // the copy fails to clear shows up. The clear colour and the framebuffer are then put back
    // from the record, which keeps the record true.
    glBindFramebuffer(GL_FRAMEBUFFER, m_screen->defaultFramebuffer());
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glClearColor(record.clearColor[0], record.clearColor[1], record.clearColor[2], record.clearColor[3]);
    glBindFramebuffer(GL_FRAMEBUFFER, record.framebuffer);
    // The steps of presentFrame without its clearScreenColor(), which would hide whether the copy
    // clears the rest itself.
    m_screen->setDrawingBufferInUse(false);
    m_screen->drawingBuffer(part.get(), 60, 50, true);
    m_screen->present();
    m_screen->swapBuffers();

    // GL's rows from the bottom: the copy is at the storage's bottom left.
    const int copyTop = screenHeight - 50;
    EXPECT_EQ(presentedPixel(59, copyTop)[0], uint8_t(59 * 2)) << "copied unscaled";
    EXPECT_EQ(presentedPixel(60, screenHeight - 1), letterbox);
    EXPECT_EQ(presentedPixel(0, copyTop - 1), letterbox);
    EXPECT_EQ(presentedPixel(screenWidth - 1, 0), letterbox);
    m_screen->setOwner(nullptr);
}

namespace {

// The GL state a page's WebGL context sets and reads, asked of GL.
struct QueriedState {
    // The names bound at the moment of reading. Units 0 and 2 are the ones the test binds textures
    // on.
    GLint program, arrayBuffer, elementArrayBuffer, framebuffer, activeTexture, unit0Texture, unit2Texture;
    std::array<GLint, 4> viewport, scissorBox;
    std::array<GLfloat, 4> clearColor;
    std::array<GLint, 2> attribEnabled, attribBuffer;
    GLboolean cullFace;

    // Asks GL directly, so it also finds changes that went past the state cache. Equal values
    // before and after a frame mean the frame put everything back.
    static QueriedState read()
    {
        QueriedState state {};
        glGetIntegerv(GL_CURRENT_PROGRAM, &state.program);
        glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &state.arrayBuffer);
        glGetIntegerv(GL_ELEMENT_ARRAY_BUFFER_BINDING, &state.elementArrayBuffer);
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &state.framebuffer);
        glGetIntegerv(GL_ACTIVE_TEXTURE, &state.activeTexture);
        // A texture binding can only be read for the active unit, so the loop switches units with
        // plain GL calls. The unit that was active is restored right after it, or the reading
        // itself would change the state it compares.
        for (auto [unit, name] : { std::pair { 0, &state.unit0Texture }, { 2, &state.unit2Texture } }) {
            glActiveTexture(GL_TEXTURE0 + GLenum(unit));
            glGetIntegerv(GL_TEXTURE_BINDING_2D, name);
        }
        glActiveTexture(GLenum(state.activeTexture));
        glGetIntegerv(GL_VIEWPORT, state.viewport.data());
        glGetIntegerv(GL_SCISSOR_BOX, state.scissorBox.data());
        glGetFloatv(GL_COLOR_CLEAR_VALUE, state.clearColor.data());
        // The test sets up attribute 0 only. Attribute 1 is read as well because the blit's
        // program has two attributes of its own and could leave one enabled.
        for (GLuint index : { 0u, 1u }) {
            glGetVertexAttribiv(index, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &state.attribEnabled[index]);
            glGetVertexAttribiv(index, GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING, &state.attribBuffer[index]);
        }
        state.cullFace = glIsEnabled(GL_CULL_FACE);
        return state;
    }
    // The defaulted comparison covers every member, so a member added later is compared without
    // further code.
    friend bool operator==(const QueriedState&, const QueriedState&) = default;
};

} // namespace

// A page's WebGL context may draw in the screen's GL context: the copy of the
// shown canvas, its first one (which makes the copy's buffer) and the later
// ones, copied as they are or drawn as a quad, leave GL and the record with
// the state the page set.
TEST_F(DrawingBufferTest, TheCopyLeavesTheContextsStateAsItFound)
{
    // The 2 x 2 canvas has to be stretched over the screen and takes the quad; the one of the
    // screen's size can be copied texel by texel.
    const struct {
        const char* name;
        int canvasWidth, canvasHeight;
    } paths[] = { { "scaled: a quad", 2, 2 }, { "unscaled: copied", screenWidth, screenHeight } };
    for (const auto& path : paths) {
        SCOPED_TRACE(path.name);
        m_screen = iOSGLContext::create();
        ASSERT_TRUE(m_screen && m_screen->attachDrawableStorage(m_drawable));
        ScreenMetrics::setCanvasWidth(float(path.canvasWidth));
        ScreenMetrics::setCanvasHeight(float(path.canvasHeight));
        GLTexture shown = path.canvasWidth == 2 ? makeQuadrantTexture() : makePatternTexture(screenWidth, screenHeight);

        // The page's state: a program, an attribute from one buffer while
        // another is bound, an index buffer, textures on two units, a
        // framebuffer of its own, boxes and a clear colour.
        Result<GLShader> vertex = compileGLShader(GL_VERTEX_SHADER,
            "attribute vec2 p; attribute vec2 q; void main() { gl_Position = vec4(p + q, 0.0, 1.0); }");
        Result<GLShader> fragment
            = compileGLShader(GL_FRAGMENT_SHADER, "precision mediump float; void main() { gl_FragColor = vec4(1.0); }");
        ASSERT_TRUE(vertex && fragment);
        Result<GLProgram> program = linkGLProgram(*vertex, *fragment);
        ASSERT_TRUE(program);
        GLBuffer attribBuffer = GLBuffer::generate(), otherBuffer = GLBuffer::generate(),
                 indexBuffer = GLBuffer::generate();
        GLTexture unit0 = makeQuadrantTexture(), unit2 = makeQuadrantTexture();
        GLFramebuffer framebuffer = GLFramebuffer::generate();
        // All of this goes through the cache, so the record and GL agree before the first frame.
        GLStateCache::useProgram(program->get());
        GLStateCache::bindBuffer(GL_ARRAY_BUFFER, attribBuffer.get());
        GLStateCache::vertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 8, nullptr);
        GLStateCache::enableVertexAttribArray(0);
        // Attribute 0 has already captured attribBuffer in the pointer call. Binding another
        // buffer now makes the two differ, so a blit that restored the binding but not the
        // attribute's own buffer would be noticed.
        GLStateCache::bindBuffer(GL_ARRAY_BUFFER, otherBuffer.get());
        GLStateCache::bindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer.get());
        GLStateCache::bindTexture(GL_TEXTURE_2D, unit0.get());
        GLStateCache::activeTexture(GL_TEXTURE2);
        GLStateCache::bindTexture(GL_TEXTURE_2D, unit2.get());
        GLStateCache::bindFramebuffer(GL_FRAMEBUFFER, framebuffer.get());
        GLStateCache::viewport(1, 2, 30, 20);
        GLStateCache::scissor(3, 4, 5, 6);
        GLStateCache::clearColor(1, 0, 0, 1);
        // A copy by value: the record changes while a frame is drawn, and `after` below refers to
        // the live one.
        const GLStateRecord before = m_screen->stateCache().record();
        const QueriedState queried = QueriedState::read();

        m_screen->setOwner(&m_owner);
        for (int frame = 1; frame <= 2; ++frame) {
            SCOPED_TRACE(frame);
            presentFrame(shown.get(), true, path.canvasWidth, path.canvasHeight);
            EXPECT_EQ(presentedPixel(1, 1)[3], 255) << "the canvas was copied";
            // GL and the record are checked separately. If only one of them came back, the record
            // would no longer describe GL, and later calls through the cache would build on wrong
            // values.
            EXPECT_EQ(QueriedState::read(), queried);
            const GLStateRecord& after = m_screen->stateCache().record();
            EXPECT_EQ(after.program, before.program);
            EXPECT_EQ(after.arrayBuffer, before.arrayBuffer);
            EXPECT_EQ(after.elementArrayBuffer, before.elementArrayBuffer);
            EXPECT_EQ(after.framebuffer, before.framebuffer);
            EXPECT_EQ(after.activeUnit, before.activeUnit);
            EXPECT_EQ(after.units[0].names, before.units[0].names);
            EXPECT_EQ(after.units[2].names, before.units[2].names);
            EXPECT_EQ(after.enabled, before.enabled);
            EXPECT_EQ(after.viewport, before.viewport);
            EXPECT_EQ(after.scissorBox, before.scissorBox);
            EXPECT_EQ(after.clearColor, before.clearColor);
            EXPECT_EQ(after.cullFaceMode, before.cullFaceMode);
            for (size_t index : { size_t(0), size_t(1) }) {
                SCOPED_TRACE(index);
                EXPECT_EQ(after.vertexAttribs[index].enabled, before.vertexAttribs[index].enabled);
                EXPECT_EQ(after.vertexAttribs[index].buffer, before.vertexAttribs[index].buffer);
                EXPECT_EQ(after.vertexAttribs[index].pointer, before.vertexAttribs[index].pointer);
                EXPECT_EQ(after.vertexAttribs[index].stride, before.vertexAttribs[index].stride);
            }
        }
        m_screen->setOwner(nullptr);
        // The page's framebuffer object is deleted at the end of this round. Deleting a bound
        // framebuffer makes GL fall back to binding 0 while the record would keep the dead name,
        // so the screen's own is bound first.
        GLStateCache::bindFramebuffer(GL_FRAMEBUFFER, m_screen->defaultFramebuffer());
    }
}
