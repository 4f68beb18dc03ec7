/*
 * Tests GL contexts from creation to teardown: which one is current, what they share, how viewport
 * and scissor are mapped to the screen, when buffers are resized and how draw calls are counted.
 * The checks compare GL's own answers with the state cache's record and with the frames the
 * drawable received. Some tests change state by raw GL calls the cache does not see, so that a
 * skipped or repeated cache call becomes visible. Creating a context makes it current, so the
 * order in which children are made, dropped and switched matters throughout. Owners are locals of
 * a test and are detached from the screen context before it returns.
 */
#include "rt2/graphics/GLContext.h"
#include "rt2/graphics/DrawingBuffer.h"
#include "rt2/graphics/GLObjectHome.h"
#include "rt2/graphics/WebGLObjectName.h"
#include "rt2/graphics/WebGLTexture.h"
#include "tests/rt2/graphics/ScreenContextFixture.h"

using namespace vorel;
using namespace vorel::test;

namespace {

class GLContextTest : public ScreenContextFixture { };

// Asks GL itself, not the cache. The query writes four integers starting at `x`, so GLBox must
// keep x, y, width and height next to each other in that order.
GLBox glViewportNow()
{
    GLBox box;
    glGetIntegerv(GL_VIEWPORT, &box.x);
    return box;
}

// Relies on the same four-integer layout of GLBox as the viewport query.
GLBox glScissorNow()
{
    GLBox box;
    glGetIntegerv(GL_SCISSOR_BOX, &box.x);
    return box;
}

// Reads the cache's record without asking GL, so a test can tell whether the two agree.
GLBox recordedViewport(const GLContext& context)
{
    const auto& v = context.stateCache().record().viewport;
    return { v[0], v[1], v[2], v[3] };
}

// Canvas 40 x 32 shown at 2.5 times its size, moved 10.5 pixels right, on the
// fixture's 100 x 80 screen.
void useScaledAndOffsetCanvas()
{
    ScreenMetrics::setCanvasWidth(40);
    ScreenMetrics::setCanvasHeight(32);
    ScreenMetrics::setCanvasStyleTransform(2.5f, 0, 0, 2.5f, 10.5f, 0);
    // A failed ASSERT returns from this helper only. The calling test carries on and reports its
    // own mismatches as well.
    ASSERT_FLOAT_EQ(ScreenMetrics::getScaleX(), 2.5f);
    ASSERT_FLOAT_EQ(ScreenMetrics::getScaleY(), 2.5f);
    ASSERT_NEAR(ScreenMetrics::getOffsetX(), 10.5f, 1e-4);
}

} // namespace

TEST_F(GLContextTest, ClearIsPresentedToTheDrawable)
{
    GLStateCache::bindFramebuffer(GL_FRAMEBUFFER, m_screen->defaultFramebuffer());
    GLStateCache::viewport(0, 0, screenWidth, screenHeight);
    GLStateCache::clearColor(1, 0.5f, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // glClear obeys the scissor box, so the second clear recolours only the 10 x 10 corner and
    // leaves the first colour elsewhere.
    GLStateCache::enable(GL_SCISSOR_TEST);
    GLStateCache::scissor(0, 0, 10, 10); // the bottom-left corner
    GLStateCache::clearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    m_screen->swapBuffers();

    ASSERT_EQ(m_drawable.presentedFrameCount(), 1u);
    ASSERT_EQ(m_drawable.lastPresentedFrame().width, screenWidth);
    ASSERT_EQ(m_drawable.lastPresentedFrame().height, screenHeight);
    // Presented rows count from the top while GL rows count from the bottom, so GL row r is
    // presented row 79 - r. The blue corner therefore covers columns 0 to 9 and rows 70 to 79: (9,
    // 70) is its last pixel diagonally, (10, 79) lies just to its right and row 69 just above it.
    struct {
        int x, y;
        Rgba expected;
    } cases[] = {
        { 0, 0, { 255, 128, 0, 255 } },
        { 99, 79 - 10, { 255, 128, 0, 255 } },
        { 0, 79, { 0, 0, 255, 255 } },
        { 9, 70, { 0, 0, 255, 255 } },
        { 10, 79, { 255, 128, 0, 255 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "pixel " << c.x << "," << c.y);
        Rgba pixel = presentedPixel(c.x, c.y);
        // A clear value of 0.5 is 127.5 in eight bits and may be stored as 127 or 128, hence the
        // tolerance of one.
        for (size_t i = 0; i < 4; ++i)
            EXPECT_NEAR(pixel[i], c.expected[i], 1) << "channel " << i;
    }
}

TEST_F(GLContextTest, MakeCurrentSwitchesPlatformContextAndRecordOnly)
{
    // No makeCurrent() follows: creation alone must leave the child and its state cache current.
    auto child = GLContext::create(m_screen.get(), GLContext::Alpha | GLContext::Stencil);
    ASSERT_TRUE(child);
    EXPECT_EQ(GLContext::current(), child.get());
    EXPECT_EQ(GLStateCache::current(), &child->stateCache());
    EXPECT_EQ(child->maxTextureSize(), m_screen->maxTextureSize());
    EXPECT_EQ(child->hasPackedDepthStencil(), m_screen->hasPackedDepthStencil());
    EXPECT_GT(m_screen->maxTextureSize(), 0);

    m_screen->makeCurrent();
    EXPECT_EQ(EAGLContext::currentContext(), &m_screen->platformContext());
    EXPECT_EQ(GLStateCache::current(), &m_screen->stateCache());

    // Making the current context current again calls nothing on the platform:
    // the platform context someone else made current stays.
    EAGLContext::setCurrentContext(nullptr);
    m_screen->makeCurrent();
    EXPECT_EQ(EAGLContext::currentContext(), nullptr);
    // The child is not the current context here, so this is a real switch and sets the platform
    // context again, even though it was cleared behind the class's back.
    child->makeCurrent();
    EXPECT_EQ(EAGLContext::currentContext(), &child->platformContext());

    // A child that goes while current hands over to its parent; the root leaves none.
    child = nullptr;
    EXPECT_EQ(GLContext::current(), m_screen.get());
    EXPECT_EQ(EAGLContext::currentContext(), &m_screen->platformContext());
    EXPECT_EQ(GLStateCache::current(), &m_screen->stateCache());
    m_screen = nullptr;
    EXPECT_EQ(GLContext::current(), nullptr);
    EXPECT_EQ(GLStateCache::current(), nullptr);
    EXPECT_EQ(EAGLContext::currentContext(), nullptr);
}

TEST_F(GLContextTest, ChildSeesTheParentsTextures)
{
    const Rgba texel { 10, 200, 30, 255 };
    GLTexture texture = GLTexture::generate();
    // A generated name becomes a texture only when first bound; before that glIsTexture would
    // return false for it.
    GLStateCache::bindTexture(GL_TEXTURE_2D, texture.get());
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, texel.data());
    GLStateCache::bindTexture(GL_TEXTURE_2D, 0);

    auto child = GLContext::create(m_screen.get(), GLContext::Alpha);
    ASSERT_TRUE(child);
    ASSERT_TRUE(glIsTexture(texture.get()));
    // The child reads it back through its own default framebuffer.
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture.get(), 0);
    // The attachment went to whatever framebuffer was bound, so this relies on creation having
    // left the child's own framebuffer bound.
    ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
    Rgba read {};
    glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, read.data());
    EXPECT_EQ(read, texel);

    // A null parent makes a new root instead of a child.
    auto stranger = GLContext::create(nullptr, GLContext::Alpha);
    ASSERT_TRUE(stranger);
    EXPECT_FALSE(glIsTexture(texture.get())) << "another root shares nothing";
    stranger = nullptr;
    child = nullptr;
    // Dropping the stranger, a current root, left no context current. The screen is made current
    // again before `texture` goes out of scope.
    m_screen->makeCurrent();
}

TEST_F(GLContextTest, ScreenViewportIsMappedOnlyOnTheScreensDefaultFramebuffer)
{
    useScaledAndOffsetCanvas();
    TestOwner owner;
    owner.viewport = { 0, 0, 100, 50 };
    owner.scissor = { 4, 8, 12, 16 };
    m_screen->setOwner(&owner);
    GLStateCache::bindFramebuffer(GL_FRAMEBUFFER, m_screen->defaultFramebuffer());

    m_screen->setScreenViewport(false);
    // Positions are scaled and then offset, sizes only scaled. The viewport gives x = 0 * 2.5 +
    // 10.5 = 10.5, which comes out as 10, and 100 x 50 becomes 250 x 125. The scissor gives x = 4
    // * 2.5 + 10.5 = 20.5, which comes out as 20, y = 8 * 2.5 = 20, and 12 x 16 becomes 30 x 40.
    EXPECT_EQ(glViewportNow(), (GLBox { 10, 0, 250, 125 }));
    EXPECT_EQ(glScissorNow(), (GLBox { 20, 20, 30, 40 }));
    EXPECT_TRUE(m_screen->isViewportOnScreen());
    EXPECT_TRUE(m_screen->isScissorOnScreen());

    // Already in screen form: without force nothing is issued again.
    glViewport(1, 2, 3, 4);
    glScissor(5, 6, 7, 8);
    m_screen->setScreenViewport(false);
    EXPECT_EQ(glViewportNow(), (GLBox { 1, 2, 3, 4 }));
    EXPECT_EQ(glScissorNow(), (GLBox { 5, 6, 7, 8 }));
    m_screen->setScreenViewport(true);
    EXPECT_EQ(glViewportNow(), (GLBox { 10, 0, 250, 125 }));
    EXPECT_EQ(glScissorNow(), (GLBox { 20, 20, 30, 40 }));
    // The forced call must go through the cache, so the record holds the mapped box too, not the
    // owner's.
    EXPECT_EQ(recordedViewport(*m_screen), glViewportNow());

    // Another framebuffer takes the boxes unchanged.
    GLFramebuffer other = GLFramebuffer::generate();
    GLStateCache::bindFramebuffer(GL_FRAMEBUFFER, other.get());
    // Force is not needed here: the boxes were last issued in screen form, and the change of form
    // alone makes them go out again.
    m_screen->setScreenViewport(false);
    EXPECT_EQ(glViewportNow(), owner.viewport);
    EXPECT_EQ(glScissorNow(), owner.scissor);
    EXPECT_FALSE(m_screen->isViewportOnScreen());
    EXPECT_FALSE(m_screen->isScissorOnScreen());

    // A child is never on the screen; without an owner nothing happens.
    auto child = GLContext::create(m_screen.get(), GLContext::Alpha);
    ASSERT_TRUE(child);
    child->setOwner(&owner);
    child->setScreenViewport(true);
    EXPECT_EQ(glViewportNow(), owner.viewport);
    child->setOwner(nullptr);
    // A marker value: if the forced call did anything without an owner, the viewport would no
    // longer be 1 x 1.
    GLStateCache::viewport(0, 0, 1, 1);
    child->setScreenViewport(true);
    EXPECT_EQ(glViewportNow(), (GLBox { 0, 0, 1, 1 }));
    child = nullptr;
    // The screen context outlives this test's local owner, so it must not keep the pointer.
    m_screen->setOwner(nullptr);
}

TEST_F(GLContextTest, DefaultFramebufferScopePutsTheRecordedBindingBack)
{
    useScaledAndOffsetCanvas();
    TestOwner owner;
    owner.viewport = { 0, 0, 100, 50 };
    m_screen->setOwner(&owner);
    GLStateCache::bindFramebuffer(GL_FRAMEBUFFER, m_screen->defaultFramebuffer());
    m_screen->setScreenViewport(false);
    {
        // The raw calls inside the scope leave the cache's record alone. It still names the
        // default framebuffer and the mapped viewport, which is what the end of the scope has to
        // bring back.
        DefaultFramebufferScope scope(*m_screen);
        // The frame loop clears the screen with GL calls of its own.
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, 1, 1);
    }
    // Starts at -1 so that a query that writes nothing cannot pass for a match.
    GLint bound = -1;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    EXPECT_EQ(GLuint(bound), m_screen->defaultFramebuffer());
    EXPECT_EQ(glViewportNow(), (GLBox { 10, 0, 250, 125 }));
    m_screen->setOwner(nullptr);
}

TEST_F(GLContextTest, SetSizeMarksResizesAndResizeBuffersAppliesThem)
{
    auto child = GLContext::create(m_screen.get(), GLContext::Alpha | GLContext::Stencil);
    ASSERT_TRUE(child);
    // setSize() only marks the resize. resizeBuffers() gives the storage and clears the mark, and
    // it sets the viewport to the full size only if the mark was there.
    child->setSize(16, 8);
    EXPECT_TRUE(child->isResizePending());
    child->resizeBuffers(16, 8);
    EXPECT_FALSE(child->isResizePending());
    EXPECT_EQ(recordedViewport(*child), (GLBox { 0, 0, 16, 8 }));

    child->setSize(16, 8);
    EXPECT_FALSE(child->isResizePending()) << "the same size is no resize";
    // A marker viewport, to show whether the next resizeBuffers() touches it.
    GLStateCache::viewport(1, 1, 2, 2);
    child->resizeBuffers(32, 24);
    EXPECT_EQ(recordedViewport(*child), (GLBox { 1, 1, 2, 2 })) << "no viewport without a pending resize";
    GLint width = 0;
    GLint stencilBits = 0;
    // These queries answer for the bound renderbuffer, so they depend on resizeBuffers() leaving
    // the stencil buffer bound, which the record check below confirms.
    glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_WIDTH, &width);
    glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_STENCIL_SIZE, &stencilBits);
    EXPECT_EQ(width, 32) << "the storage is still given";
    EXPECT_EQ(stencilBits, 8);
    // createStencilBuffer() has to return the buffer that already exists. A new name from either
    // call would match neither the bound nor the attached one.
    EXPECT_EQ(child->stateCache().record().renderbuffer, child->createStencilBuffer());
    GLint attached = 0;
    glGetFramebufferAttachmentParameteriv(
        GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME, &attached);
    EXPECT_EQ(GLuint(attached), child->createStencilBuffer());
}

TEST_F(GLContextTest, PresentMovesAndZeroesTheDrawCallCount)
{
    TestOwner owner;
    GLTexture texture = GLTexture::generate();
    // The first call moves any earlier count into the last-frame count and the second moves the
    // resulting zero, so both counts start at 0.
    GLStateCache::finishFrameDrawCalls();
    GLStateCache::finishFrameDrawCalls();
    // The rows build on each other and must stay in order. Without an owner or a drawing buffer
    // present() leaves the count running: 3, then 3 + 2 = 5. The third row reaches 5 + 1 = 6, and
    // present() adds one draw of its own before moving the total, giving 7 and a running count of
    // 0. The last row starts afresh: 4 + 1 = 5.
    struct {
        const char* name;
        bool hasOwner;
        bool usesDrawingBuffer;
        uint32_t drawsBefore;
        uint32_t lastFrame; // after present
        uint32_t running; // after present
    } cases[] = {
        { "no owner", false, true, 3, 0, 3 },
        { "no drawing buffer this frame", true, false, 2, 0, 5 },
        { "owner and drawing buffer", true, true, 1, 6 + 1, 0 },
        { "next frame", true, true, 4, 4 + 1, 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_screen->setOwner(c.hasOwner ? &owner : nullptr);
        // Clears the mark left by an earlier row; asking for the drawing buffer below sets it
        // again.
        m_screen->setDrawingBufferInUse(false);
        for (uint32_t i = 0; i < c.drawsBefore; ++i)
            GLStateCache::countDrawCall();
        if (c.usesDrawingBuffer)
            m_screen->drawingBuffer(texture.get(), 0, 0, true);
        m_screen->present();
        EXPECT_EQ(GLStateCache::lastFrameDrawCallCount(), c.lastFrame);
        EXPECT_EQ(GLStateCache::drawCallCount(), c.running);
    }
    m_screen->setOwner(nullptr);
}

TEST_F(GLContextTest, FirstDrawingBufferCallFixesTheOrientation)
{
    DrawingBuffer* buffer = m_screen->drawingBuffer(7, 1, 1, false);
    ASSERT_TRUE(buffer);
    EXPECT_TRUE(m_screen->isDrawingBufferInUse());
    EXPECT_FALSE(buffer->isFlipped());
    // The later call asks for the flipped orientation but gets the same buffer, still unflipped.
    // Only the texture follows the newest call, going from 7 to 9.
    EXPECT_EQ(m_screen->drawingBuffer(9, 1, 1, true), buffer);
    EXPECT_FALSE(buffer->isFlipped());
    EXPECT_EQ(buffer->texture(), 9u);
}

// Before: the bound texture was deleted from the dying context's state cache
// after the context had stopped being current; the deletion made it current
// again through its null cache (a crash) and could leave the current-context
// pointer at freed memory. Runs on every reload and exit with a bound texture.
TEST_F(GLContextTest, ContextWithABoundTextureIsDestroyedCleanly)
{
    struct {
        const char* name;
        bool child;
    } cases[] = { { "screen context", false }, { "offscreen child", true } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The screen case destroys the fixture's context, so the next case needs a new one to be
        // the child's parent.
        if (!m_screen) {
            m_screen = iOSGLContext::create();
            ASSERT_TRUE(m_screen);
        }
        std::unique_ptr<GLContext> child = c.child ? GLContext::create(m_screen.get(), 0) : nullptr;
        GLContext& dying = child ? *child : *m_screen;
        dying.makeCurrent();
        {
            ObjectRef<WebGLTexture> texture = WebGLTexture::create(GLObjectHome::create(dying));
            // Binds on unit 1 rather than the default unit 0, so teardown has to handle more than
            // the first unit.
            GLStateCache::activeTexture(GL_TEXTURE0 + 1);
            GLStateCache::bindTextureObject(GL_TEXTURE_2D, texture.get());
        } // the record holds the last reference
        if (child) {
            child = nullptr;
            EXPECT_EQ(m_screen.get(), GLContext::current()) << "the parent takes over";
            EXPECT_EQ(&m_screen->stateCache(), GLStateCache::current());
        } else {
            // `dying` refers to a destroyed context from here on and must not be used again.
            m_screen = nullptr;
            EXPECT_EQ(nullptr, GLContext::current());
            EXPECT_EQ(nullptr, GLStateCache::current());
        }
    }
}

// A framebuffer name still alive when its offscreen context goes is deleted
// on that context first, since a driver may keep framebuffers with the share
// group, which outlives the context; once, and not again when its object goes
// later. A name deleted before its context goes is not deleted with it.
TEST_F(GLContextTest, AFramebufferIsDeletedOnItsContextBeforeTheContextGoes)
{
    // Static so that the lambda, which captures nothing, can still reach it. It outlives a run of
    // the test, hence the clear() that follows.
    static std::vector<std::pair<GLuint, GLContext*>> deleted;
    deleted.clear();
    const GLObjectHome::DeleteFunction record = [](GLuint name) {
        deleted.emplace_back(name, GLContext::current());
        glDeleteFramebuffers(1, &name);
    };
    std::unique_ptr<GLContext> child = GLContext::create(m_screen.get(), 0);
    ASSERT_TRUE(child);
    // Kept only to compare addresses.
    GLContext* home = child.get();
    child->makeCurrent();
    GLuint names[2] = { 0, 0 };
    glGenFramebuffers(2, names);
    std::shared_ptr<GLObjectHome> objectHome = GLObjectHome::create(*child);
    auto kept = std::make_unique<WebGLObjectName>(objectHome, names[0], GLObjectHome::NameScope::Context, record);
    WebGLObjectName early(objectHome, names[1], GLObjectHome::NameScope::Context, record);
    // With the screen current, deleting a name on its own context needs a real switch to the child
    // and back.
    m_screen->makeCurrent();
    early.deleteName();
    ASSERT_EQ(1u, deleted.size());
    EXPECT_EQ(names[1], deleted[0].first);

    // Called directly while the child still exists, so the deletion and the restored current
    // context can be checked apart from the child's own teardown.
    objectHome->contextDestroyed();
    ASSERT_EQ(2u, deleted.size());
    EXPECT_EQ(names[0], deleted[1].first);
    EXPECT_EQ(home, deleted[1].second) << "deleted on its own context";
    EXPECT_EQ(m_screen.get(), GLContext::current()) << "the current context is put back";
    child = nullptr;
    kept = nullptr;
    // Neither the child's teardown nor the end of `kept` may call the delete function again. GL
    // could have given the same name to another object by then.
    EXPECT_EQ(2u, deleted.size());
}
