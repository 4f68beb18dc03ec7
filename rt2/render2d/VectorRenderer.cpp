// Creation of the renderer on its one backend.
#include "rt2/render2d/VectorRenderer.h"

#include "rt2/base/MainThread.h"
#include "rt2/render2d/VectorGLBackend.h"

namespace vorel {

// Gives the new backend to a VectorContext and the context to the renderer, so destroying the
// renderer releases the whole chain. A null context ends creation with null.
std::unique_ptr<VectorRenderer> VectorRenderer::create(bool yDownMode, GLuint framebuffer, GLuint stencilRenderbuffer)
{
    VOREL_ASSERT_MAIN_THREAD();
    auto backend = std::make_unique<VectorGLBackend>(backendFlags, yDownMode, framebuffer, stencilRenderbuffer);
    std::unique_ptr<VectorContext> context = VectorContext::create(std::move(backend));
    if (!context)
        return nullptr;
    // std::make_unique cannot reach the private constructor.
    return std::unique_ptr<VectorRenderer>(new VectorRenderer(std::move(context)));
}

} // namespace vorel
