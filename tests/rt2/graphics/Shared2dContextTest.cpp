/*
 * Creates a shared 2D context as a child of the fixture's screen context and asks GL what its
 * framebuffer is made of. The context must come out current, bound and complete, and give way to
 * the screen when the last reference goes.
 */
#include "rt2/graphics/Shared2dContext.h"
#include "tests/rt2/graphics/ScreenContextFixture.h"

using namespace vorel;
using namespace vorel::test;

namespace {

class Shared2dContextTest : public ScreenContextFixture { };

} // namespace

TEST_F(Shared2dContextTest, DefaultFramebufferIsCompleteRightAway)
{
    auto shared = Shared2dContext::create(GLContext::create(m_screen.get(), GLContext::Alpha | GLContext::Stencil));
    ASSERT_TRUE(shared);
    EXPECT_EQ(shared->refCount(), 1);
    EXPECT_EQ(GLContext::current(), &shared->context());
    EXPECT_EQ(shared->context().parent(), m_screen.get());
    EXPECT_EQ(shared->context().stateCache().record().framebuffer, shared->context().defaultFramebuffer());
    EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));

    GLint colorName = 0;
    glGetFramebufferAttachmentParameteriv(
        GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME, &colorName);
    EXPECT_EQ(GLuint(colorName), shared->texture());
    GLint stencilName = 0;
    glGetFramebufferAttachmentParameteriv(
        GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME, &stencilName);
    // Asking for the stencil buffer again must return the one already attached. The size queries
    // below read whichever renderbuffer is bound at this point.
    EXPECT_EQ(GLuint(stencilName), shared->context().createStencilBuffer());
    GLint width = 0;
    GLint height = 0;
    glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_WIDTH, &width);
    glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_HEIGHT, &height);
    EXPECT_EQ(width, 4);
    EXPECT_EQ(height, 4);
    EXPECT_EQ(GLStateCache::boundTexture(0, GL_TEXTURE_2D), 0u) << "unbound again through the cache";

    // The screen shares the texture; it goes with the shared context.
    const GLuint texture = shared->texture();
    // This was the only reference, so the context goes too. glIsTexture then runs in the screen
    // context, which would still know the name if the texture had survived.
    shared = {};
    EXPECT_EQ(GLContext::current(), m_screen.get());
    EXPECT_FALSE(glIsTexture(texture));
}

TEST_F(Shared2dContextTest, NoContextGivesNoSharedContext)
{
    // A failed GLContext::create may be passed straight in: null gives null.
    EXPECT_FALSE(Shared2dContext::create(nullptr));
}
