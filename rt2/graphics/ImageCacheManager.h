// ImageCacheManager: the texture memory manager of the WebGL textures. It knows
// every texture the WebGL context made, which of them can be decoded again from
// a file and which were drawn; on the rising edge of a low-memory warning it
// replaces the images of textures not drawn lately by a 1 x 1 placeholder, and
// restores a shrunk texture from its file when it is next drawn. It also
// uploads images into textures, because an upload decides whether a texture
// can be restored.
// REQUIRES: main thread, with the runtime's GL context current.
#pragma once

#include "rt2/core/ImageCache.h"

#include <GLES2/gl2.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

namespace vorel {

class Image;
class WebGLTexture;

class ImageCacheManager final : public ImageCache {
public:
    // Wall-clock microseconds; only differences are used.
    using MicrosecondClock = std::function<int64_t()>;
    // A queue pass stops after the shrink or restore that takes it past this.
    static constexpr int64_t passBudgetMicroseconds = 15000;
    // A texture drawn within this many frames (updates) before a warning is
    // in use and is kept; one drawn before that is shrunk like one never drawn.
    static constexpr uint32_t inUseFrames = 60;

    explicit ImageCacheManager(MicrosecondClock clock = {});
    // The current runtime context's manager; null when there is no context or
    // it holds another kind of cache.
    static ImageCacheManager* current();
    // Drops the lists; the textures are not touched.
    ~ImageCacheManager() override = default;

    void setLowMemory(bool low) override { update(low); }

    void addTexture(WebGLTexture* texture);
    // Forgets the texture everywhere, also as the bound texture.
    void removeTexture(WebGLTexture* texture);
    void setBoundTexture(WebGLTexture* texture) { m_boundTexture = texture; }
    WebGLTexture* boundTexture() const { return m_boundTexture; }

    // texImage2D of an image into `texture`, the texture bound to `target` on
    // the active unit: records the upload, decodes the image's source and
    // uploads it. A file source makes the texture restorable, any other source
    // makes it not; an upload that runs out of GPU memory leaves the
    // placeholder. False when the source does not decode.
    bool uploadImage(WebGLTexture& texture, GLenum target, GLint level, GLenum format, GLenum type, Image& image,
        bool premultiply, bool flipY);
    // drawElements and drawArrays, marking the bound texture as drawn: a
    // shrunk one is restored from its file first (and queued for the next
    // pass when that fails), one about to be shrunk is kept.
    void drawElementsWithTexture(GLenum mode, GLsizei count, GLenum type, const void* offset);
    void drawArraysWithTexture(GLenum mode, GLint first, GLsizei count);
    // Once per frame: on a change of the low-memory flag to true, marks the
    // textures not drawn lately and runs a queue pass; then counts the frame.
    void update(bool lowMemory);
    void markUnused();
    void processQueue();

    uint32_t frame() const { return m_frame; }
    size_t queuedCount() const { return m_queue.size(); }
    size_t textureCount() const { return m_liveTextures.size(); }

private:
    void markBoundTextureDrawn();
    bool drawnLately(const WebGLTexture& texture) const;
    void enqueue(WebGLTexture* texture);
    void shrink(WebGLTexture& texture);
    // False when the source does not decode or GPU memory is still short.
    bool restore(WebGLTexture& texture);
    // Binds again on GL_TEXTURE_2D what the state cache records for the active unit.
    static void rebindRecordedTexture();

    MicrosecondClock m_clock;
    WebGLTexture* m_boundTexture { nullptr };
    std::vector<WebGLTexture*> m_liveTextures;
    std::deque<WebGLTexture*> m_queue;
    uint32_t m_frame { 1 };
    bool m_lowMemory { false };
    int64_t m_lastPass { 0 };
};

// The maker the runtime services hand to the context.
std::unique_ptr<ImageCache> createImageCacheManager();

} // namespace vorel
