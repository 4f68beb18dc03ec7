// The 4 x 4 texture only makes the default framebuffer complete before any
// canvas exists; each render target attaches its own texture when it draws.
#include "rt2/graphics/Shared2dContext.h"

#include "rt2/base/Log.h"
#include "rt2/base/MainThread.h"
#include "rt2/graphics/GLStateCache.h"
#include "rt2/graphics/TextureSampling.h"

namespace vorel {

namespace {

constexpr int placeholderSize = 4;

} // namespace

ObjectRef<Shared2dContext> Shared2dContext::create(std::unique_ptr<GLContext> context)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (!context) {
        log(LogLevel::Error, "Shared2dContext: no GL context for the 2D canvases");
        return {};
    }
    return ObjectRef<Shared2dContext>(Adopt, new Shared2dContext(std::move(context)));
}

Shared2dContext::Shared2dContext(std::unique_ptr<GLContext> context)
    : m_context(std::move(context))
    , m_objectHome(GLObjectHome::create(*m_context))
{
    // The GL calls below act on whichever context is current, so this comes before the texture is
    // generated.
    m_context->makeCurrent();
    m_texture = GLTexture::generate();
    GLStateCache::activeTexture(GL_TEXTURE0);
    GLStateCache::bindTexture(GL_TEXTURE_2D, m_texture.get());
    setLinearClampedSampling();
    // Null pixels reserve the 4 x 4 storage and leave its contents undefined.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, placeholderSize, placeholderSize, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    GLStateCache::bindTexture(GL_TEXTURE_2D, 0);
    // The attachment goes by texture name, so the unbinding above does not undo it; it lands on
    // the framebuffer bound at this point.
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_texture.get(), 0);
    m_context->setSize(placeholderSize, placeholderSize);
    m_context->resizeBuffers(placeholderSize, placeholderSize);
}

Shared2dContext::~Shared2dContext()
{
    m_context->makeCurrent();
    // Reset by hand because the body destroys the context before any member destructor runs: left
    // to its own destructor, the texture would be deleted after its context was gone.
    m_texture.reset();
    m_objectHome->contextDestroyed();
    m_context = nullptr;
}

} // namespace vorel
