// Attaching, screen mapping, object lifetimes and getParameter of the WebGL context.
#include "tests/rt2/graphics/WebGLTestScene.h"
#include "tests/support/LogCapture.h"

#include <cstring>

using namespace vorel;
using namespace vorel::test;

namespace {

// Adds no state of its own: what the tests share is the screen context m_screen from the fixture.
// A test that lets a context take the screen has to release it before another context can find the
// screen free.
class WebGLContextTest : public ScreenContextFixture { };

// glGetIntegerv writes four integers starting at box.x, so GLBox must hold x, y, width and height
// as consecutive 32-bit integers, and pname must be a query with four answers. It reads the GL
// context that is current, past any wrapper, so a call on the context under test has to come
// first.
GLBox glBoxNow(GLenum pname)
{
    GLBox box;
    glGetIntegerv(pname, &box.x);
    return box;
}

TEST_F(WebGLContextTest, ContextsTakeTheScreenWhenFreeElseAnOffscreenChild)
{
    // The last argument marks the main canvas, whose context attaches at creation, as the checks
    // on first show before any call is made on it.
    auto mainCanvas = TestCanvas::create(50, 40, true);
    auto first = WebGLRenderingContext::create({ m_screen.get(), 0 }, mainCanvas.get(), 7);
    EXPECT_EQ(first->glContext(), m_screen.get());
    EXPECT_EQ(m_screen->owner(), first.get());
    EXPECT_EQ(first->backingTexture(), nullptr);

    // Another canvas waits for its first call; its resize only records the size.
    auto other = TestCanvas::create(20, 10, false);
    auto second = WebGLRenderingContext::create({ m_screen.get(), 0 }, other.get(), 7);
    EXPECT_EQ(second->glContext(), nullptr);
    EXPECT_EQ(second->width(), 20u);
    // The first GL call attaches the context. The screen already belongs to first, so second gets
    // a child of the screen with a 20 x 10 texture of its own.
    second->clear(GL_COLOR_BUFFER_BIT);
    ASSERT_NE(second->glContext(), nullptr);
    EXPECT_EQ(second->glContext()->parent(), m_screen.get());
    EXPECT_EQ(second->backingTexture()->width(), 20u);
    EXPECT_EQ(second->backingTexture()->height(), 10u);
    // Ids run consecutively, so no other context may be created between these two or the
    // difference is no longer 1.
    EXPECT_EQ(second->id(), first->id() + 1);

    // Shown on the screen that another context draws on: the screen blits it.
    second->drawToDrawingBuffer();
    // Ownership follows who is shown, not who holds the screen's GL context: second still draws on
    // its child here.
    EXPECT_EQ(m_screen->owner(), second.get());
    EXPECT_TRUE(m_screen->isDrawingBufferInUse());

    // A context without a canvas (the display-list renderer's) draws on the screen.
    auto renderer = WebGLRenderingContext::create({ m_screen.get(), 1 }, nullptr, 11);
    // It gets the screen even though the mode is 1 and the screen has an owner, where a context
    // with a canvas would get a child.
    EXPECT_EQ(renderer->glContext(), m_screen.get());
    renderer = {};

    // Names the owner explicitly, so the next check does not depend on what the renderer's
    // creation and release left behind.
    m_screen->setOwner(second.get());
    // Dropping the last reference must clear the screen's owner, which would otherwise point at a
    // destroyed context, and must tell the canvas exactly once.
    second = {};
    EXPECT_EQ(m_screen->owner(), nullptr);
    EXPECT_EQ(other->destroyedCount, 1);
    first = {};
    EXPECT_EQ(mainCanvas->destroyedCount, 1);
}

TEST_F(WebGLContextTest, CanvasRectanglesAreMappedOntoTheScreen)
{
    ScreenMetrics::setCanvasWidth(50);
    ScreenMetrics::setCanvasHeight(40);
    ScreenMetrics::setCanvasStyleTransform(2, 0, 0, 2, 10, 20);
    // The offsets are read back instead of assumed, and must not be zero, or a mapping that
    // forgets them would pass unnoticed.
    const float sx = ScreenMetrics::getScaleX(), sy = ScreenMetrics::getScaleY();
    const float ox = ScreenMetrics::getOffsetX(), oy = ScreenMetrics::getOffsetY();
    ASSERT_FLOAT_EQ(sx, 2);
    ASSERT_FLOAT_EQ(sy, 2);
    ASSERT_NE(ox, 0);
    ASSERT_NE(oy, 0);

    auto canvas = TestCanvas::create(50, 40, true);
    auto gl = WebGLRenderingContext::create({ m_screen.get(), 0 }, canvas.get(), 7);
    // Mapping applies to the default framebuffer only, so it is bound before any box is set.
    gl->bindFramebuffer(GL_FRAMEBUFFER, nullptr);
    // A 100 x 100 box at the origin is scaled by 2 to 200 x 200 and moved by the offset, since 0 *
    // 2 + ox is ox.
    const GLBox mapped { int32_t(ox), int32_t(oy), 200, 200 };

    gl->scissor(0, 0, 100, 100);
    // The context keeps the box in canvas pixels while GL holds the mapped one. Keeping the
    // unmapped box is what lets it be mapped afresh when the framebuffer or the scale changes.
    EXPECT_EQ(gl->scissorBox(), (GLBox { 0, 0, 100, 100 }));
    EXPECT_EQ(glBoxNow(GL_SCISSOR_BOX), mapped);
    EXPECT_TRUE(m_screen->isScissorOnScreen());
    // Scripts get GL's mapped box from getParameter, not the canvas pixels they passed to scissor.
    ScriptValue scissor = gl->getParameter(GL_SCISSOR_BOX);
    ASSERT_EQ(scissor.type(), ScriptValueType::Int32);
    GLBox reported;
    // Copies 16 bytes, the four Int32 elements of the answer, so the type is asserted first.
    std::memcpy(&reported, scissor.dataValue(), sizeof(reported));
    EXPECT_EQ(reported, mapped);

    gl->viewport(0, 0, 100, 100);
    EXPECT_EQ(glBoxNow(GL_VIEWPORT), mapped);
    ScriptValue viewport = gl->getParameter(GL_VIEWPORT);
    std::memcpy(&reported, viewport.dataValue(), sizeof(reported));
    EXPECT_EQ(reported, mapped);

    // A framebuffer object takes canvas pixels unchanged, and the screen's
    // rectangles come back when the default framebuffer does.
    auto framebuffer = gl->createFramebuffer();
    gl->bindFramebuffer(GL_FRAMEBUFFER, framebuffer.get());
    gl->viewport(1, 2, 3, 4);
    EXPECT_EQ(glBoxNow(GL_VIEWPORT), (GLBox { 1, 2, 3, 4 }));
    // The scissor box was set for the screen and not touched since, yet binding the framebuffer
    // object must put its unmapped canvas pixels into GL.
    EXPECT_EQ(glBoxNow(GL_SCISSOR_BOX), (GLBox { 0, 0, 100, 100 }));
    EXPECT_FALSE(m_screen->isViewportOnScreen());
    gl->bindFramebuffer(GL_FRAMEBUFFER, nullptr);
    // The viewport given while the framebuffer object was bound is now mapped: 1 * 2 + ox, 2 * 2 +
    // oy, 3 * 2 and 4 * 2.
    EXPECT_EQ(glBoxNow(GL_VIEWPORT), (GLBox { int32_t(2 + ox), int32_t(4 + oy), 6, 8 }));
    EXPECT_EQ(glBoxNow(GL_SCISSOR_BOX), mapped);

    // What a scissored clear leaves on the presented screen.
    gl->viewport(0, 0, 50, 40);
    gl->clearColor(0, 0, 1, 1);
    // A clear obeys the scissor box but not the viewport, so the test has to be off for blue to
    // reach the pixels around the red square.
    gl->disable(GL_SCISSOR_TEST);
    gl->clear(GL_COLOR_BUFFER_BIT);
    // 5 x 5 canvas pixels become 10 x 10 screen pixels, which is why the checks below look at
    // offsets 9 and 10.
    gl->scissor(0, 0, 5, 5);
    gl->enable(GL_SCISSOR_TEST);
    gl->clearColor(1, 0, 0, 1);
    gl->clear(GL_COLOR_BUFFER_BIT);
    EXPECT_TRUE(m_screen->isDrawingBufferInUse());
    // presentedPixel looks at the presented image, so the swap must come after both clears.
    m_screen->swapBuffers();
    // The drawable's rows run from the top; GL's y from the bottom.
    const int top = screenHeight - 1;
    expectPixelNear(presentedPixel(int(ox), top - int(oy)), { 255, 0, 0, 255 });
    // Offset 9 is the last red pixel in both directions; the two checks after it take offset 10,
    // the first blue one, once along each axis.
    expectPixelNear(presentedPixel(int(ox) + 9, top - int(oy) - 9), { 255, 0, 0, 255 });
    expectPixelNear(presentedPixel(int(ox) + 10, top - int(oy)), { 0, 0, 255, 255 });
    expectPixelNear(presentedPixel(int(ox), top - int(oy) - 10), { 0, 0, 255, 255 });
}

// A context's first viewport and scissor box are its canvas's size wherever
// it draws; on the screen they are canvas pixels, mapped like any other box.
// Only a context without a canvas starts with the screen's size.
TEST_F(WebGLContextTest, TheFirstBoxesAreTheCanvasWhereverItDraws)
{
    // Each canvas pixel is two screen pixels, from (10, 20).
    ScreenMetrics::setCanvasWidth(30);
    ScreenMetrics::setCanvasHeight(20);
    ScreenMetrics::setCanvasStyleTransform(2, 0, 0, 2, 10, 20);
    ASSERT_FLOAT_EQ(ScreenMetrics::getScaleX(), 2);
    ASSERT_FLOAT_EQ(ScreenMetrics::getScaleY(), 2);
    ASSERT_FLOAT_EQ(ScreenMetrics::getOffsetX(), 10);
    ASSERT_FLOAT_EQ(ScreenMetrics::getOffsetY(), 20);
    // box is what the context reports in canvas pixels, inGL what GL must hold. On the screen 30 x
    // 20 becomes 60 x 40 at (10, 20), while offscreen the two are equal. Without a canvas the
    // screen-sized box is mapped as well, so it ends up twice the screen's size.
    const struct {
        const char* name;
        bool hasCanvas;
        bool main;
        int32_t mode;
        bool onScreen;
        GLBox box;
        GLBox inGL;
    } cases[] = {
        { "main canvas", true, true, 0, true, { 0, 0, 30, 20 }, { 10, 20, 60, 40 } },
        { "canvas drawn before any is shown", true, false, 0, true, { 0, 0, 30, 20 }, { 10, 20, 60, 40 } },
        { "offscreen canvas", true, false, 1, false, { 0, 0, 30, 20 }, { 0, 0, 30, 20 } },
        { "no canvas", false, false, 1, true, { 0, 0, screenWidth, screenHeight },
            { 10, 20, 2 * screenWidth, 2 * screenHeight } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Canvas and context live for one round only. The release at its end frees the screen;
        // otherwise the second case, which is not a main canvas, would be given an offscreen
        // child.
        auto canvas = c.hasCanvas ? TestCanvas::create(30, 20, c.main) : ObjectRef<TestCanvas>();
        auto gl = WebGLRenderingContext::create({ m_screen.get(), c.mode }, canvas.get(), 7);
        // Attaches a context that still waits for its first call, and makes sure glBoxNow reads
        // this context and not the one of an earlier round.
        gl->makeCurrent();
        ASSERT_NE(gl->glContext(), nullptr);
        EXPECT_EQ(gl->glContext() == m_screen.get(), c.onScreen);
        EXPECT_EQ(gl->viewportBox(), c.box);
        EXPECT_EQ(gl->scissorBox(), c.box);
        EXPECT_EQ(glBoxNow(GL_VIEWPORT), c.inGL);
        EXPECT_EQ(glBoxNow(GL_SCISSOR_BOX), c.inGL);
    }
}

// A context whose GL context attaches at its first call behaves as if it had
// attached when it was made: a canvas made 16 x 16 and resized to 32 x 32
// before the first call ends as the same resize after a first call leaves it,
// in its boxes, in GL's and in its drawing buffer, offscreen and on the
// screen alike.
TEST_F(WebGLContextTest, AResizeBeforeTheFirstCallIsTheResizeAfterIt)
{
    // Gathers all that the two orders could leave different, so one comparison covers it.
    // bufferWidth is 0 when there is no backing texture, as on the screen.
    struct State {
        GLBox viewport, scissor, viewportInGL, scissorInGL;
        uint32_t width, height, bufferWidth;
        bool operator==(const State&) const = default;
    };
    // Both runs are the same but for the makeCurrent before the resize. Canvas and context are
    // released on return, so in mode 0 the second run finds the screen free again.
    const auto resized = [&](int32_t mode, bool callFirst) {
        auto canvas = TestCanvas::create(16, 16, false);
        auto gl = WebGLRenderingContext::create({ m_screen.get(), mode }, canvas.get(), 7);
        // The canvas passes its size changes on through this pointer; without it setWidth and
        // setHeight would not reach the context.
        canvas->context = gl.get();
        if (callFirst)
            gl->makeCurrent();
        canvas->setWidth(32);
        canvas->setHeight(32);
        // In the late run this is the first call, the one that attaches; in the other it only
        // ensures that the GL boxes are read from this context.
        gl->makeCurrent();
        EXPECT_EQ(gl->glContext() == m_screen.get(), mode == 0);
        return State { gl->viewportBox(), gl->scissorBox(), glBoxNow(GL_VIEWPORT), glBoxNow(GL_SCISSOR_BOX),
            gl->width(), gl->height(), gl->backingTexture() ? gl->backingTexture()->width() : 0 };
    };
    for (const int32_t mode : { 0, 1 }) {
        SCOPED_TRACE(mode ? "offscreen" : "on the screen");
        const State late = resized(mode, false);
        // The boxes keep the size the canvas had at creation, 16 x 16, although the context's size
        // and its drawing buffer are already 32.
        EXPECT_EQ(late.scissor, (GLBox { 0, 0, 16, 16 }));
        EXPECT_EQ(late.viewport, (GLBox { 0, 0, 16, 16 }));
        EXPECT_EQ(late.width, 32u);
        EXPECT_EQ(late.bufferWidth, mode ? 32u : 0u);
        EXPECT_TRUE(late == resized(mode, true));
    }
}

// A main canvas of the window's size on a screen of two pixels per point
// fills the screen, not four times it.
TEST_F(WebGLContextTest, AWindowSizedCanvasFillsAScreenOfTwoPixelsAPoint)
{
    // The view is given in points with a ratio of 2, so the window measures half the screen's
    // pixels each way.
    ScreenMetrics::setViewSize(float(screenWidth) / 2, float(screenHeight) / 2, 2);
    const int32_t width = ScreenMetrics::getWindowInnerWidth(), height = ScreenMetrics::getWindowInnerHeight();
    // Fails early if the screen's width is odd, because halving would then lose a pixel and the
    // boxes below could not match.
    ASSERT_EQ(width * 2, screenWidth);
    ScreenMetrics::setCanvasWidth(width);
    ScreenMetrics::setCanvasHeight(height);
    auto canvas = TestCanvas::create(uint32_t(width), uint32_t(height), true);
    auto gl = WebGLRenderingContext::create({ m_screen.get(), 0 }, canvas.get(), 7);
    EXPECT_EQ(gl->viewportBox(), (GLBox { 0, 0, width, height }));
    // Only the ratio is applied here: width * 2 is screenWidth and the offset is 0. Applying it
    // twice would give a box of four times the area.
    EXPECT_EQ(glBoxNow(GL_VIEWPORT), (GLBox { 0, 0, screenWidth, screenHeight }));
    EXPECT_EQ(glBoxNow(GL_SCISSOR_BOX), (GLBox { 0, 0, screenWidth, screenHeight }));
}

// A size beyond the device's largest texture is cut to it, with a warning,
// also when it was recorded before the context had a GL context.
TEST_F(WebGLContextTest, ASizeRecordedBeforeTheGLContextMeetsItsLimit)
{
    const auto limit = uint32_t(m_screen->maxTextureSize());
    for (const bool main : { true, false }) {
        SCOPED_TRACE(main ? "main canvas" : "offscreen canvas");
        // A new capture for each round, so the search below cannot find the warning of the round
        // before.
        LogCapture log;
        // One more than the limit is the smallest width that must be cut. The height of 8 is
        // within it and must come through unchanged.
        auto canvas = TestCanvas::create(limit + 1, 8, main);
        auto gl = WebGLRenderingContext::create({ m_screen.get(), main ? 0 : 1 }, canvas.get(), 7);
        gl->makeCurrent();
        ASSERT_NE(gl->glContext(), nullptr);
        EXPECT_EQ(gl->width(), limit);
        EXPECT_EQ(gl->height(), 8u);
        EXPECT_EQ(gl->viewportBox(), (GLBox { 0, 0, GLsizei(limit), 8 }));
        // The text is matched letter for letter, the spelling of "limitted" included, so it can
        // only be changed together with the message itself.
        EXPECT_NE(log.text().find("CanvasResize(" + std::to_string(limit + 1) + ", 8) exceeds the limitted size("
                      + std::to_string(limit) + ")"),
            std::string::npos)
            << log.text();
    }
}

// A later resize of the main canvas leaves the boxes as they are. Its style
// size kept, the grown canvas is shown smaller, and GL's boxes follow that
// mapping at once: a draw right after the resize covers what the boxes say.
TEST_F(WebGLContextTest, AResizeKeepsTheBoxesAndGLFollowsTheirNewMapping)
{
    ScreenMetrics::setCanvasWidth(40);
    ScreenMetrics::setCanvasHeight(40);
    // Without a style transform a 40 pixel canvas is shown at 40 pixels, so the boxes start out
    // the same in canvas and in screen pixels.
    ASSERT_FLOAT_EQ(ScreenMetrics::getScaleX(), 1);
    auto canvas = TestCanvas::create(40, 40, true);
    auto gl = WebGLRenderingContext::create({ m_screen.get(), 0 }, canvas.get(), 7);
    canvas->context = gl.get();
    EXPECT_EQ(glBoxNow(GL_VIEWPORT), (GLBox { 0, 0, 40, 40 }));

    // As the canvas element does: the screen's record first, then the context.
    ScreenMetrics::setCanvasWidth(80);
    canvas->setWidth(80);
    ScreenMetrics::setCanvasHeight(80);
    canvas->setHeight(80);
    // The style size stays 40 while the canvas grows to 80, and 40 / 80 gives the scale of 0.5.
    ASSERT_FLOAT_EQ(ScreenMetrics::getScaleX(), 0.5f);
    ASSERT_FLOAT_EQ(ScreenMetrics::getScaleY(), 0.5f);
    EXPECT_EQ(gl->width(), 80u);
    EXPECT_EQ(gl->viewportBox(), (GLBox { 0, 0, 40, 40 }));
    EXPECT_EQ(gl->scissorBox(), (GLBox { 0, 0, 40, 40 }));
    // The kept box of 40 x 40 times 0.5 is 20 x 20. No call on the context comes between the
    // resize and the reads below, so the resize itself must have updated GL.
    const GLBox mapped { 0, 0, 20, 20 };
    EXPECT_EQ(glBoxNow(GL_VIEWPORT), mapped);
    EXPECT_EQ(glBoxNow(GL_SCISSOR_BOX), mapped);
    GLBox reported;
    ScriptValue viewport = gl->getParameter(GL_VIEWPORT);
    std::memcpy(&reported, viewport.dataValue(), sizeof(reported));
    EXPECT_EQ(reported, mapped);

    auto program = buildProgram(*gl, positionVertexShader, colorFragmentShader);
    gl->useProgram(program.get());
    gl->uniform4f(gl->uniformLocationOf(program.get(), "u_color"), 1, 0, 0, 1);
    // One triangle with corners at (-1, -1), (3, -1) and (-1, 3) contains the whole clip square,
    // so the draw fills exactly the viewport.
    std::vector<float> cover { -1, -1, 3, -1, -1, 3 };
    auto buffer = gl->createBuffer();
    gl->bindBuffer(GL_ARRAY_BUFFER, buffer.get());
    gl->bufferData(GL_ARRAY_BUFFER, floatData(cover), GL_STATIC_DRAW);
    gl->vertexAttribPointer(0, 2, GL_FLOAT, false, 0, 0);
    gl->enableVertexAttribArray(0);
    gl->clearColor(0, 0, 1, 1);
    gl->clear(GL_COLOR_BUFFER_BIT);
    gl->drawArrays(GL_TRIANGLES, 0, 3);
    // The viewport spans pixels 0 to 19, so (19, 19) is its last red pixel and (20, 20) keeps the
    // blue of the clear. With a stale 40 x 40 viewport both would be red.
    expectPixelNear(readPixel(19, 19), { 255, 0, 0, 255 });
    expectPixelNear(readPixel(20, 20), { 0, 0, 255, 255 });
}

TEST_F(WebGLContextTest, ObjectsAreDeletedOnTheContextThatMadeThem)
{
    // Framebuffer names belong to a single GL context while buffer names are shared in the group,
    // so the two kinds need different handling when the wrong context is current.
    auto a = makeOffscreenContext(*m_screen);
    auto b = makeOffscreenContext(*m_screen);
    auto framebufferA = a->createFramebuffer();
    auto framebufferB = b->createFramebuffer();
    // Saved before the release, since the wrapper is gone by the time GL is asked about the name.
    const GLuint nameA = framebufferA->name();

    b->bindFramebuffer(GL_FRAMEBUFFER, framebufferB.get());
    // Released while b is current. Both contexts may have given out the same number, so a delete
    // issued on b could destroy b's own framebuffer.
    framebufferA = {};
    EXPECT_EQ(GLContext::current(), b->glContext()) << "the delete left another context current";
    EXPECT_TRUE(b->isFramebuffer(framebufferB.get()));
    // glIsFramebuffer asks the current GL context, so a call on a has to come before it.
    a->flush();
    EXPECT_FALSE(glIsFramebuffer(nameA));

    // A buffer made and bound on a, deleted while b is current, leaves a's record.
    auto buffer = a->createBuffer();
    a->bindBuffer(GL_ARRAY_BUFFER, buffer.get());
    b->deleteBuffer(buffer.get());
    // The buffer's name is valid on b too, but the binding was recorded on a. If a's record kept
    // the deleted name, a later bind of a reused name could be skipped as redundant.
    EXPECT_EQ(a->glContext()->stateCache().record().arrayBuffer, 0u);

    // Binding a's framebuffer on b is refused: the name means another object there.
    auto foreign = a->createFramebuffer();
    // Started after the framebuffer is created, so that it holds only what the refused bind logs.
    LogCapture capture;
    b->bindFramebuffer(GL_FRAMEBUFFER, foreign.get());
    const std::string log = capture.take();
    EXPECT_NE(log.find("WebGL.bindFramebuffer: Error(GL_INVALID_OPERATION): framebuffer of another context"),
        std::string::npos)
        << log;

    // An object that outlives its offscreen context is deleted on the screen's share group.
    auto survivor = a->createBuffer();
    // A generated name becomes a buffer object only when first bound. Without this bind glIsBuffer
    // would be false at the end whether or not the buffer had been deleted.
    a->bindBuffer(GL_ARRAY_BUFFER, survivor.get());
    const GLuint survivorName = survivor->name();
    foreign = {};
    // The context goes first and the buffer after it, so the delete can no longer run on the
    // context that made the buffer.
    a = {};
    survivor = {};
    m_screen->makeCurrent();
    EXPECT_FALSE(glIsBuffer(survivorName));
}

TEST_F(WebGLContextTest, ReleasingADeletedObjectDeletesNothingMore)
{
    auto gl = makeOffscreenContext(*m_screen);
    // Static so that the deleter can reach it without capturing anything. It outlives the test
    // body, hence the clear before use, which matters when the test is repeated in one process.
    static std::vector<GLuint> s_deleted;
    s_deleted.clear();
    {
        // The 5 is not a GL object: the deleter only records the name it is given, so the deletes
        // can be counted without touching GL.
        WebGLObjectName name(GLObjectHome::create(*gl->glContext()), 5, GLObjectHome::NameScope::ShareGroup,
            [](GLuint deleted) { s_deleted.push_back(deleted); });
        // Deletes once and sets the name to 0. The end of the block then destroys the wrapper,
        // which must see the 0 and not call the deleter again.
        name.deleteName();
        EXPECT_EQ(name.get(), 0u);
    }
    EXPECT_EQ(s_deleted, std::vector<GLuint> { 5 }) << "deleted again when released";

    auto buffer = gl->createBuffer();
    gl->deleteBuffer(buffer.get());
    EXPECT_EQ(buffer->name(), 0u);
    EXPECT_FALSE(gl->isBuffer(buffer.get()));

    auto texture = gl->createTexture();
    // A texture that has had no image yet reports all bits set for both sizes, so code comparing
    // sizes must not expect 0 here.
    EXPECT_EQ(texture->width(), 0xFFFFFFFFu);
    EXPECT_EQ(texture->height(), 0xFFFFFFFFu);
    gl->bindTexture(GL_TEXTURE_2D, texture.get());
    gl->deleteTexture(texture.get());
    const GLStateRecord& record = gl->glContext()->stateCache().record();
    // GL unbinds a deleted texture from the current context by itself, so the cached record must
    // drop it too or it would no longer match GL.
    EXPECT_EQ(record.units[record.activeUnit].objects[0].get(), nullptr);
}

TEST_F(WebGLContextTest, DeletingTheBoundFramebufferBindsTheDefaultOne)
{
    auto gl = makeOffscreenContext(*m_screen);
    auto framebuffer = gl->createFramebuffer();
    gl->bindFramebuffer(GL_FRAMEBUFFER, framebuffer.get());
    gl->deleteFramebuffer(framebuffer.get());
    EXPECT_EQ(gl->boundFramebuffer(), nullptr);
    // Compared with defaultFramebuffer() and not with 0, because an offscreen context draws into a
    // backing texture of its own.
    EXPECT_EQ(gl->glContext()->stateCache().record().framebuffer, gl->glContext()->defaultFramebuffer());

    auto program = buildProgram(*gl, positionVertexShader, colorFragmentShader);
    gl->useProgram(program.get());
    // Read before the delete, as a deleted object's wrapper may report 0 afterwards.
    const GLuint name = program->name();
    // GL only marks a program for deletion while it is current. The wrapper's binding is cleared
    // at once, so the two differ until another program is used.
    gl->deleteProgram(program.get());
    EXPECT_EQ(gl->boundProgram(), nullptr);
    GLint current = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    EXPECT_EQ(GLuint(current), name) << "GL's current program stays until the next useProgram";
}

TEST_F(WebGLContextTest, GetParameterAnswersEachKind)
{
    auto gl = makeOffscreenContext(*m_screen);
    auto program = buildProgram(*gl, positionVertexShader, colorFragmentShader);
    gl->useProgram(program.get());
    auto texture = gl->createTexture();
    gl->bindTexture(GL_TEXTURE_2D, texture.get());
    // The state set here differs from GL's defaults, so an answer that ignores it fails below. The
    // colour parts are exact in binary, which allows comparing floats with ==.
    gl->clearColor(0.25f, 0.5f, 0.75f, 1);
    gl->colorMask(true, false, true, false);
    gl->enable(GL_BLEND);
    gl->stencilFunc(GL_ALWAYS, 3, 0xFF);
    gl->stencilMask(0xF0);
    gl->viewport(1, 2, 3, 4);

    // This helper and the two after it copy count() elements out of the answer's storage. They
    // cast without checking, so each may be used only on a value of the matching type.
    auto floats = [](const ScriptValue& v) {
        return std::vector<float>(static_cast<float*>(v.dataValue()), static_cast<float*>(v.dataValue()) + v.count());
    };
    auto ints = [](const ScriptValue& v) {
        return std::vector<int32_t>(
            static_cast<int32_t*>(v.dataValue()), static_cast<int32_t*>(v.dataValue()) + v.count());
    };
    auto bytes = [](const ScriptValue& v) {
        return std::vector<uint8_t>(
            static_cast<uint8_t*>(v.dataValue()), static_cast<uint8_t*>(v.dataValue()) + v.count());
    };

    // Pairs a query with the type a script must receive and a check of its content. The checks
    // capture by reference, so program, texture and the context must outlive the loop below.
    struct Case {
        GLenum pname;
        ScriptValueType type;
        std::function<void(const ScriptValue&)> check;
    } cases[] = {
        { GL_MAX_VIEWPORT_DIMS, ScriptValueType::Int32,
            [&](const ScriptValue& v) {
                EXPECT_EQ(v.count(), 2u);
                EXPECT_GT(ints(v)[0], 0);
            } },
        { GL_SCISSOR_BOX, ScriptValueType::Int32, [&](const ScriptValue& v) { EXPECT_EQ(v.count(), 4u); } },
        { GL_VIEWPORT, ScriptValueType::Int32,
            [&](const ScriptValue& v) {
                EXPECT_EQ(ints(v), (std::vector<int32_t> { 1, 2, 3, 4 }));
            } },
        { GL_DEPTH_RANGE, ScriptValueType::Float32,
            [&](const ScriptValue& v) {
                EXPECT_EQ(floats(v), (std::vector<float> { 0, 1 }));
            } },
        { GL_COLOR_CLEAR_VALUE, ScriptValueType::Float32,
            [&](const ScriptValue& v) {
                EXPECT_EQ(floats(v), (std::vector<float> { 0.25f, 0.5f, 0.75f, 1 }));
            } },
        { GL_COLOR_WRITEMASK, ScriptValueType::Uint8,
            [&](const ScriptValue& v) {
                // The mask true, false, true, false arrives as one byte per channel, not as
                // booleans.
                EXPECT_EQ(bytes(v), (std::vector<uint8_t> { 1, 0, 1, 0 }));
            } },
        { GL_COMPRESSED_TEXTURE_FORMATS, ScriptValueType::Uint32, [&](const ScriptValue&) {} },
        { GL_BLEND, ScriptValueType::Boolean, [&](const ScriptValue& v) { EXPECT_TRUE(v.booleanValue()); } },
        { 37440, ScriptValueType::Boolean, [&](const ScriptValue& v) { EXPECT_FALSE(v.booleanValue()); } },
        { GL_STENCIL_REF, ScriptValueType::Number, [&](const ScriptValue& v) { EXPECT_EQ(v.numberValue(), 3); } },
        { GL_STENCIL_WRITEMASK, ScriptValueType::Number,
            [&](const ScriptValue& v) { EXPECT_EQ(v.numberValue(), 0xF0); } },
        { GL_MAX_TEXTURE_SIZE, ScriptValueType::Number,
            [&](const ScriptValue& v) { EXPECT_EQ(v.numberValue(), gl->glContext()->maxTextureSize()); } },
        { GL_LINE_WIDTH, ScriptValueType::Number, [&](const ScriptValue& v) { EXPECT_EQ(v.numberValue(), 1); } },
        { GL_VENDOR, ScriptValueType::String,
            [&](const ScriptValue& v) { EXPECT_GT(std::strlen(v.stringValue()), 0u); } },
        { GL_VERSION, ScriptValueType::String,
            [&](const ScriptValue& v) { EXPECT_EQ(std::string(v.stringValue()).rfind("WebGL 1.0 (", 0), 0u); } },
        { GL_CURRENT_PROGRAM, ScriptValueType::Object,
            [&](const ScriptValue& v) { EXPECT_EQ(v.objectValue(), program.get()); } },
        { GL_ARRAY_BUFFER_BINDING, ScriptValueType::Object,
            [&](const ScriptValue& v) { EXPECT_EQ(v.objectValue(), nullptr); } },
        { GL_TEXTURE_BINDING_2D, ScriptValueType::Object,
            [&](const ScriptValue& v) { EXPECT_EQ(v.objectValue(), texture.get()); } },
        { 0x1234, ScriptValueType::Undefined, [&](const ScriptValue&) {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "pname " << c.pname);
        const ScriptValue value = gl->getParameter(c.pname);
        // Stops the test on a wrong type, because the check that follows would read the value's
        // storage through the wrong pointer type.
        ASSERT_EQ(value.type(), c.type);
        c.check(value);
    }
    // GL keeps an error until it is read, so this covers all the queries above, including the
    // unknown 0x1234, which must answer undefined without raising one.
    EXPECT_EQ(gl->getError(), GLenum(GL_NO_ERROR));
}

TEST_F(WebGLContextTest, UniformsAndAttributesTakeWholeElementsOnly)
{
    auto gl = makeOffscreenContext(*m_screen);
    // All three elements are used in the sum, since a linker may drop unused ones, and u_values[2]
    // would then have no location to read back.
    static constexpr const char* fragment
        = "precision mediump float;\n"
          "uniform vec3 u_values[3];\n"
          "void main() { gl_FragColor = vec4(u_values[0] + u_values[1] + u_values[2], 1.0); }\n";
    auto program = buildProgram(*gl, positionVertexShader, fragment);
    gl->useProgram(program.get());
    // A missing uniform gives an object value, not a number, so scripts can tell it from any real
    // location.
    EXPECT_EQ(gl->getUniformLocation(program.get(), "u_missing").type(), ScriptValueType::Object);
    const GLint location = gl->uniformLocationOf(program.get(), "u_values");
    // Scripts see the GL location plus one, so location 0 reaches them as 1. uniformLocationOf
    // returns the plain GL value that the uniform calls here take.
    EXPECT_EQ(gl->getUniformLocation(program.get(), "u_values").numberValue(), location + 1);

    const float seven[7] = { 1, 2, 3, 4, 5, 6, 7 };
    // The last argument counts floats, not vectors: 7 / 3 gives two whole vectors, so 1 to 6 are
    // stored and the 7 is dropped.
    gl->uniform3fv(location, seven, 7);
    float read[3] = {};
    glGetUniformfv(program->name(), gl->uniformLocationOf(program.get(), "u_values[1]"), read);
    // The second vector is 4, 5, 6, so its last part shows that both whole vectors arrived.
    EXPECT_EQ(read[2], 6);
    glGetUniformfv(program->name(), gl->uniformLocationOf(program.get(), "u_values[2]"), read);
    EXPECT_EQ(read[0], 0) << "the seventh value is not a whole vector";

    // Sets a value that the short array does not contain, so that a partial write by the next call
    // would show.
    gl->vertexAttrib4f(1, 9, 9, 9, 9);
    // Three floats are fewer than the four needed, so the call must leave the attribute at 9 and
    // raise no error.
    gl->vertexAttrib4fv(1, seven, 3);
    GLfloat attribute[4] = {};
    glGetVertexAttribfv(1, GL_CURRENT_VERTEX_ATTRIB, attribute);
    EXPECT_EQ(attribute[0], 9) << "three values are not a vec4";
    EXPECT_EQ(gl->getRenderbufferParameter(GL_RENDERBUFFER, 36011 /* RENDERBUFFER_SAMPLES */), -1);
    EXPECT_EQ(gl->getError(), GLenum(GL_NO_ERROR));
}

} // namespace
