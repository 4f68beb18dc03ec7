// vorel::Shared2dContext: the one offscreen GL context through which every 2D
// canvas of a runtime draws, a child of the screen context. Each 2D render
// target has its own framebuffer and colour texture and holds a counted
// reference to this object, so switching between canvases never switches
// platform contexts. Scripts never see it.
//
// REQUIRES: main thread only.
#pragma once

#include "platform/eagl/GLHandle.h"
#include "rt2/bindings/CoreObject.h"
#include "rt2/bindings/ObjectRef.h"
#include "rt2/graphics/GLContext.h"
#include "rt2/graphics/GLObjectHome.h"

#include <memory>

namespace vorel {

class CanvasRenderTarget;

class Shared2dContext final : public CoreObject {
public:
    // Takes `context` (the screen context's child with attributes alpha and
    // stencil) and completes its default framebuffer with a 4 x 4 colour
    // texture and stencil. Empty, with a logged error, when `context` is null.
    static ObjectRef<Shared2dContext> create(std::unique_ptr<GLContext> context);
    // Deletes the texture and the context with it current; the screen context
    // becomes current again when the shared one was.
    ~Shared2dContext() override;

    GLContext& context() const { return *m_context; }
    GLuint texture() const { return m_texture.get(); }
    // The home of the textures the 2D canvases hand out (copies, taken
    // textures); it outlives the context, deleting them on the screen
    // context once the shared one is gone.
    const std::shared_ptr<GLObjectHome>& objectHome() const { return m_objectHome; }

    // The render target that last made the context current, or null; not
    // counted: a target clears itself (setCurrentTarget(nullptr)) when it goes.
    CanvasRenderTarget* currentTarget() const { return m_currentTarget; }
    void setCurrentTarget(CanvasRenderTarget* target) { m_currentTarget = target; }

private:
    explicit Shared2dContext(std::unique_ptr<GLContext> context);

    std::unique_ptr<GLContext> m_context;
    std::shared_ptr<GLObjectHome> m_objectHome;
    CanvasRenderTarget* m_currentTarget { nullptr };
    GLTexture m_texture;
};

} // namespace vorel
