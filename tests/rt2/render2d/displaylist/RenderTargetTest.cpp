// Render targets on Mesa: sizes, the stencil attachment, the id table and
// deletion by id.
#include "tests/rt2/render2d/displaylist/RendererFixture.h"

#include "rt2/base/HandleTable.h"
#include "tests/support/LogCapture.h"

#include <GLES2/gl2ext.h>

using namespace vorel;
using namespace vorel::test;

namespace {

// Exercises render targets on the fixture's live GL context, from the size asked for, through the
// objects made for it, to lookup and deletion by id. The size and stencil tests keep their target
// on the stack and let scope end it. The table test allocates with new instead, because deletion
// by id is what ends those targets, and it counts owner callbacks to show that each one ended
// once.
class RenderTargetTest : public RendererFixture { };

struct CountingOwner final : RenderTargetOwner {
    void renderTargetDeleted() override { ++deletions; }
    int deletions { 0 };
};

TEST_F(RenderTargetTest, ResizeRules)
{
    RenderTarget target(*renderer->gl());
    EXPECT_FALSE(target.texture()) << "no GL object before the first resize";
    // An empty request is raised to 3 x 3, so texture and framebuffer exist even for a size of
    // zero.
    target.resize(0, 0);
    EXPECT_EQ(target.width(), 3);
    EXPECT_EQ(target.height(), 3);
    ASSERT_TRUE(target.texture());
    ASSERT_TRUE(target.framebuffer());

    target.resize(16, 8);
    target.ensureStencil();
    WebGLRenderbuffer* stencil = target.stencil();
    ASSERT_TRUE(stencil);
    target.resize(16, 8);
    EXPECT_EQ(target.stencil(), stencil) << "the same size keeps the stencil";
    target.resize(20, 8);
    EXPECT_FALSE(target.stencil()) << "a new size drops it; the next use makes one of the new size";
    target.ensureStencil();
    EXPECT_TRUE(target.stencil());
}

TEST_F(RenderTargetTest, ResizeClampsToTheTextureLimit)
{
    LogCapture capture;
    const int limit = renderer->gl()->glContext()->maxTextureSize();
    ASSERT_GT(limit, 0);
    RenderTarget target(*renderer->gl());
    // Only the width exceeds the limit; the height of 4 has to survive, since each side is clamped
    // by itself.
    target.resize(limit + 1, 4);
    EXPECT_EQ(target.width(), limit);
    EXPECT_EQ(target.height(), 4);
    EXPECT_NE(capture.text().find("clamped to the texture limit"), std::string::npos);
    // An unclamped width would have made the texture upload raise GL_INVALID_VALUE.
    EXPECT_EQ(renderer->gl()->getError(), GLenum(GL_NO_ERROR));
}

TEST_F(RenderTargetTest, StencilIsAttachedAtDepthAndStencil)
{
    RenderTarget target(*renderer->gl());
    target.ensureStencil();
    EXPECT_FALSE(target.stencil()) << "nothing before the first resize";
    target.resize(8, 8);
    target.ensureStencil();
    ASSERT_TRUE(target.stencil());
    // The raw gl calls below act on the thread's current context and on whichever framebuffer is
    // bound there, so the target's own must still be bound.
    renderer->gl()->makeCurrent();
    // One renderbuffer serves both attachment points, hence the same name is expected twice.
    for (GLenum attachment : { GL_DEPTH_ATTACHMENT, GL_STENCIL_ATTACHMENT }) {
        SCOPED_TRACE(attachment);
        GLint name = 0;
        glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, attachment, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME, &name);
        EXPECT_EQ(GLuint(name), target.stencil()->name());
    }
    EXPECT_EQ(renderer->gl()->checkFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
}

TEST_F(RenderTargetTest, TableLookupsAndDeletion)
{
    CountingOwner owner;
    auto* first = new RenderTarget(*renderer->gl());
    auto* second = new RenderTarget(*renderer->gl());
    first->setOwner(&owner);
    const uint32_t firstId = first->id();
    const uint32_t secondId = second->id();
    EXPECT_EQ(findRenderTarget(firstId), first);
    EXPECT_EQ(findRenderTarget(secondId), second);
    EXPECT_EQ(findRenderTarget(0), nullptr);
    EXPECT_EQ(findRenderTarget(secondId + 100), nullptr);

    deleteRenderTarget(firstId);
    EXPECT_EQ(owner.deletions, 1);
    EXPECT_EQ(findRenderTarget(firstId), nullptr) << "a freed id";
    deleteRenderTarget(firstId); // nothing: it does not resolve
    EXPECT_EQ(owner.deletions, 1);

    // Set only now, so the step from 1 to 2 can come from nothing but destroyAllRenderTargets.
    second->setOwner(&owner);
    destroyAllRenderTargets();
    EXPECT_EQ(owner.deletions, 2);
    EXPECT_EQ(findRenderTarget(secondId), nullptr);
    // Ids are handed out from 1 again, so an id kept across destroyAllRenderTargets may name a
    // different target.
    RenderTarget fresh(*renderer->gl());
    EXPECT_EQ(fresh.id(), 1u) << "the table starts again";
}

} // namespace
