/*
 * Checks on real contexts that the current context is kept per thread, that scopes nest and
 * restore what was current before them, and that textures are visible inside a sharegroup and not
 * outside it. The tests of the current context compare currentContext() with
 * eglGetCurrentContext(), so the wrapper's record and EGL's state must agree. The sharing test
 * uploads one texel, looks its name up in two other contexts and reads it back in the one that
 * shares. A test must leave no context current, since the first one expects to start with none.
 */
#include "platform/eagl/EAGLContext.h"
#include "platform/eagl/GLHandle.h"
#include "platform/eagl/OffscreenFramebuffer.h"
#include "platform/eagl/ScopedCurrentContext.h"

#include <array>
#include <gtest/gtest.h>
#include <thread>

using namespace vorel;

namespace {

// Without a sharegroup the new context gets one of its own. ASSERT_TRUE needs a function returning
// void, so this only records the failure and callers must check for null themselves.
std::unique_ptr<EAGLContext> makeContext(std::shared_ptr<EAGLSharegroup> sharegroup = nullptr)
{
    auto context = EAGLContext::create(EAGLRenderingAPI::OpenGLES2, std::move(sharegroup));
    EXPECT_TRUE(context) << "no OpenGL ES 2 context: is Mesa (libegl-mesa0, libgl1-mesa-dri) installed?";
    return context;
}

} // namespace

TEST(EAGLContext, MakesContextsCurrentPerThread)
{
    auto context = makeContext();
    ASSERT_TRUE(context);
    EXPECT_EQ(EAGLContext::currentContext(), nullptr);
    ASSERT_TRUE(EAGLContext::setCurrentContext(context.get()));
    EXPECT_EQ(EAGLContext::currentContext(), context.get());
    EXPECT_EQ(eglGetCurrentContext(), context->handle());

    // Another thread starts with no current context of its own.
    EAGLContext* onOtherThread = context.get();
    // The variable starts out non-null, so a null afterwards was written by the thread. The join
    // comes before the read, so the two don't race.
    std::thread([&] { onOtherThread = EAGLContext::currentContext(); }).join();
    EXPECT_EQ(onOtherThread, nullptr);

    ASSERT_TRUE(EAGLContext::setCurrentContext(nullptr));
    EXPECT_EQ(EAGLContext::currentContext(), nullptr);
    EXPECT_EQ(eglGetCurrentContext(), EGL_NO_CONTEXT);
}

TEST(EAGLContext, DestroyingTheCurrentContextLeavesNoneCurrent)
{
    auto context = makeContext();
    ASSERT_TRUE(context);
    ASSERT_TRUE(EAGLContext::setCurrentContext(context.get()));
    // The context is still current here, so its destruction has to clear both the wrapper's record
    // and EGL's binding.
    context = nullptr;
    EXPECT_EQ(EAGLContext::currentContext(), nullptr);
    EXPECT_EQ(eglGetCurrentContext(), EGL_NO_CONTEXT);
}

TEST(EAGLContext, ScopeRestoresThePreviousContext)
{
    auto host = makeContext();
    auto runtime = makeContext();
    ASSERT_TRUE(host && runtime);
    {
        // A null scope makes no context current, and isCurrent() then reports that this switch
        // worked.
        ScopedCurrentContext outer(nullptr);
        EXPECT_TRUE(outer.isCurrent());
        {
            ScopedCurrentContext scope(host.get());
            EXPECT_EQ(EAGLContext::currentContext(), host.get());
            {
                ScopedCurrentContext inner(runtime.get());
                EXPECT_TRUE(inner.isCurrent());
                EXPECT_EQ(EAGLContext::currentContext(), runtime.get());
                EXPECT_EQ(eglGetCurrentContext(), runtime->handle());
            }
            EXPECT_EQ(EAGLContext::currentContext(), host.get());
            EXPECT_EQ(eglGetCurrentContext(), host->handle());
            {
                ScopedCurrentContext none(nullptr);
                EXPECT_EQ(EAGLContext::currentContext(), nullptr);
            }
            EXPECT_EQ(EAGLContext::currentContext(), host.get());
        }
        EXPECT_EQ(EAGLContext::currentContext(), nullptr);
    }
    EXPECT_EQ(eglGetCurrentContext(), EGL_NO_CONTEXT);
}

TEST(EAGLContext, ContextsOfOneSharegroupShareTextures)
{
    // Four different values, so swapped channels would show.
    constexpr std::array<uint8_t, 4> texel { 10, 200, 30, 255 };
    auto first = makeContext();
    ASSERT_TRUE(first);
    GLuint name = 0;
    // Declared outside the scope below, because the texture must outlive it for the other contexts
    // to look at.
    GLTexture texture;
    {
        ScopedCurrentContext current(first.get());
        texture = GLTexture::generate();
        name = texture.get();
        glBindTexture(GL_TEXTURE_2D, name);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, texel.data());
        glFinish(); // complete before another context reads it
    }

    auto second = makeContext(first->sharegroup());
    auto stranger = makeContext();
    ASSERT_TRUE(second && stranger);
    EXPECT_EQ(second->sharegroup(), first->sharegroup());
    EXPECT_NE(stranger->sharegroup(), first->sharegroup());
    {
        ScopedCurrentContext current(stranger.get());
        EXPECT_FALSE(glIsTexture(name)) << "a context of another group does not see the texture";
    }
    {
        ScopedCurrentContext current(second.get());
        // A generated name counts as a texture only once it has been bound, which the first
        // context did before its upload.
        ASSERT_TRUE(glIsTexture(name));
        // Read the texture back through a framebuffer of the second context.
        GLFramebuffer framebuffer = GLFramebuffer::generate();
        // OpenGL ES 2 has no call that reads a texture directly. Framebuffers are not shared
        // between contexts, so this one is made and released while the second context is current.
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer.get());
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, name, 0);
        ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
        std::array<uint8_t, 4> read {};
        glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, read.data());
        EXPECT_EQ(read, texel);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
    // The first context lets the texture go while the group is still alive.
    ScopedCurrentContext current(first.get());
    // Left to its destructor, the texture would go after this scope had ended, with no context
    // current to delete it in.
    texture = GLTexture();
}
