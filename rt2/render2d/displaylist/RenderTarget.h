// RenderTarget: one offscreen target of the display-list renderer (a colour
// texture with its framebuffer and, once a mask needs it, a depth-stencil
// renderbuffer), named by a 1-based id in the process-wide RenderTargetTable.
// Render commands and bitmap data of the render-target kind name targets by
// that id; 0 names the screen.
// REQUIRES: main thread only.
#pragma once

#include "rt2/bindings/ObjectRef.h"
#include "rt2/graphics/WebGLFramebuffer.h"
#include "rt2/graphics/WebGLRenderbuffer.h"
#include "rt2/graphics/WebGLRenderingContext.h"
#include "rt2/graphics/WebGLTexture.h"

#include <cstdint>

namespace vorel {

class HandleTable;

// WebGL's UNPACK_PREMULTIPLY_ALPHA_WEBGL: display-list textures hold premultiplied colours.
inline constexpr GLenum unpackPremultiplyAlphaWebGL = 0x9241;

// What made a target (a script's render buffer); told when the target is
// deleted, so that it stops pointing at it.
class RenderTargetOwner {
public:
    virtual void renderTargetDeleted() = 0;

protected:
    ~RenderTargetOwner() = default;
};

class RenderTarget {
public:
    // Registers the target in RenderTargetTable; no GL object yet. `context`
    // is borrowed: the renderer's context outlives its targets, which
    // destroyAllRenderTargets deletes when the renderer goes.
    explicit RenderTarget(WebGLRenderingContext& context);
    // Deletes texture, framebuffer and renderbuffer through the context and
    // leaves the table.
    ~RenderTarget();
    RenderTarget(const RenderTarget&) = delete;
    RenderTarget& operator=(const RenderTarget&) = delete;

    // A size of 0 becomes 3; a size above the context's MAX_TEXTURE_SIZE is
    // clamped to it (logged). The first call makes the texture and the
    // framebuffer (left bound); later calls reallocate the texture when the
    // size changed, dropping the stencil renderbuffer. Contents of a resized
    // target are undefined.
    void resize(int32_t width, int32_t height);
    // A texture of the target's size: LINEAR, CLAMP_TO_EDGE, no data.
    void createTexture();
    // A DEPTH24_STENCIL8 renderbuffer of the target's size attached to its
    // framebuffer (left bound), made once; nothing before the first resize.
    void ensureStencil();

    uint32_t id() const { return m_id; }
    int32_t width() const { return m_width; }
    int32_t height() const { return m_height; }
    WebGLTexture* texture() const { return m_texture.get(); }
    WebGLFramebuffer* framebuffer() const { return m_framebuffer.get(); }
    WebGLRenderbuffer* stencil() const { return m_stencil.get(); }
    RenderTargetOwner* owner() const { return m_owner; }
    // The owner is told (renderTargetDeleted) when deleteRenderTarget deletes
    // the target; null for targets of the renderer itself.
    void setOwner(RenderTargetOwner* owner) { m_owner = owner; }

private:
    uint32_t m_id { 0 };
    int32_t m_width { 0 };
    int32_t m_height { 0 };
    RenderTargetOwner* m_owner { nullptr };
    ObjectRef<WebGLTexture> m_texture;
    ObjectRef<WebGLFramebuffer> m_framebuffer;
    ObjectRef<WebGLRenderbuffer> m_stencil;
    WebGLRenderingContext& m_context;
};

// The process-wide table of live targets by id.
HandleTable& renderTargetTable();
// The target of `id`, or null for 0, ids past the table's end and freed ids.
RenderTarget* findRenderTarget(uint32_t id);
// Deletion by id, as the display list's deferred deletions do it: the owner
// is told, then the target is destroyed. Ids that do not resolve do nothing.
void deleteRenderTarget(uint32_t id);
// Deletes every live target in id order, then empties the table (ids start
// again at 1).
void destroyAllRenderTargets();

} // namespace vorel
