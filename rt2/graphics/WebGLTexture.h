// WebGLTexture: a WebGL texture object around one GL texture name, and the
// record that the texture memory manager, 2D render targets and the
// display-list renderer keep of the texture's last image.
//
// REQUIRES: main thread only.
#pragma once

#include "rt2/bindings/ObjectRef.h"
#include "rt2/graphics/GLTextureObject.h"
#include "rt2/graphics/WebGLObjectName.h"

#include <string>

namespace vorel {

class WebGLTexture final : public GLTextureObject {
public:
    void createScriptObject(JSContextRef ctx) override;
    // A new texture (glGenTextures) on the current context, which is `home`'s.
    static ObjectRef<WebGLTexture> create(std::shared_ptr<GLObjectHome> home);
    // Takes over `name`, a texture the caller generated on `home`'s context;
    // no GL call.
    static ObjectRef<WebGLTexture> adopt(std::shared_ptr<GLObjectHome> home, GLuint name);
    // Leaves the current runtime's texture memory manager, if it knew the texture.
    ~WebGLTexture() override;

    GLuint textureName() const override { return m_name.get(); }
    GLuint name() const { return m_name.get(); }
    // Deletes the GL texture on its home context; the name becomes 0.
    void deleteObject() { m_name.deleteName(); }

    // The last image upload; resets the last used frame to 0.
    void setImageInfo(GLenum target, GLint level, GLenum internalFormat, uint32_t width, uint32_t height, GLenum type,
        bool premultiplied, bool flipY);
    GLenum target() const { return m_target; }
    GLenum internalFormat() const { return m_internalFormat; }
    GLint level() const { return m_level; }
    GLenum type() const { return m_type; }
    bool isFlipY() const { return m_flipY; }
    bool isPremultiplied() const { return m_premultiplied; }
    // 0xFFFFFFFF each until an upload records the size.
    uint32_t width() const { return m_width; }
    uint32_t height() const { return m_height; }

    uint32_t lastUsedFrame() const { return m_lastUsedFrame; }
    void setLastUsedFrame(uint32_t frame) { m_lastUsedFrame = frame; }
    bool isQueued() const { return m_queued; }
    void setQueued(bool queued) { m_queued = queued; }
    bool isEvictWanted() const { return m_evictWanted; }
    void setEvictWanted(bool wanted) { m_evictWanted = wanted; }
    bool isEvicted() const { return m_evicted; }
    void setEvicted(bool evicted) { m_evicted = evicted; }
    bool isSmoothing() const { return m_smoothing; }
    void setSmoothing(bool smoothing) { m_smoothing = smoothing; }

    // Stores the path the image can be decoded from again; an empty text keeps
    // whether one was set.
    void setSourcePath(std::string path);
    bool hasSourcePath() const { return m_hasSourcePath; }
    // The texture now holds an image no file gives back (pixels, a canvas, a
    // copy): it can no longer be shrunk and restored.
    void clearSourcePath();
    const std::string& sourcePath() const { return m_sourcePath; }
    // The object the texture shows, kept alive with it (null clears it).
    void setSource(CoreObject* source) { m_source = ObjectRef<CoreObject>(source); }
    CoreObject* source() const { return m_source.get(); }

private:
    WebGLTexture(std::shared_ptr<GLObjectHome> home, GLuint name);

    WebGLObjectName m_name;
    GLenum m_target { 0 };
    GLenum m_internalFormat { 0 };
    GLint m_level { 0 };
    GLenum m_type { 0 };
    bool m_flipY { false };
    bool m_premultiplied { false };
    uint32_t m_width { 0xFFFFFFFF };
    uint32_t m_height { 0xFFFFFFFF };
    uint32_t m_lastUsedFrame { 0 };
    bool m_queued { false };
    bool m_evictWanted { false };
    bool m_evicted { false };
    bool m_hasSourcePath { false };
    std::string m_sourcePath;
    bool m_smoothing { true };
    ObjectRef<CoreObject> m_source;
};

} // namespace vorel
