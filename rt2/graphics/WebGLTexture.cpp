/*
 * Wraps a GL texture name and keeps the record of its last image. Both factories end in one
 * constructor: create() generates a name and passes it to adopt(), which takes one that exists
 * already. Uploads then fill the record through setImageInfo(), while the source path is set and
 * cleared separately.
 */
#include "rt2/graphics/WebGLTexture.h"

#include "rt2/base/MainThread.h"
#include "rt2/graphics/ImageCacheManager.h"
#include "rt2/graphics/WebGLBindings.h"

namespace vorel {

ObjectRef<WebGLTexture> WebGLTexture::create(std::shared_ptr<GLObjectHome> home)
{
    VOREL_ASSERT_MAIN_THREAD();
    GLuint name = 0;
    glGenTextures(1, &name);
    return adopt(std::move(home), name);
}

ObjectRef<WebGLTexture> WebGLTexture::adopt(std::shared_ptr<GLObjectHome> home, GLuint name)
{
    VOREL_ASSERT_MAIN_THREAD();
    return ObjectRef<WebGLTexture>(Adopt, new WebGLTexture(std::move(home), name));
}

// glDeleteTextures takes a count and an array, so the lambda turns it into a deleter for one name.
WebGLTexture::WebGLTexture(std::shared_ptr<GLObjectHome> home, GLuint name)
    : m_name(
        std::move(home), name, GLObjectHome::NameScope::ShareGroup, [](GLuint name) { glDeleteTextures(1, &name); })
{
}

WebGLTexture::~WebGLTexture()
{
    // This body runs before the members are destroyed, so m_name is still intact during
    // removeTexture().
    if (ImageCacheManager* cache = ImageCacheManager::current())
        cache->removeTexture(this);
}

void WebGLTexture::setImageInfo(GLenum target, GLint level, GLenum internalFormat, uint32_t width, uint32_t height,
    GLenum type, bool premultiplied, bool flipY)
{
    VOREL_ASSERT_MAIN_THREAD();
    m_target = target;
    m_level = level;
    m_internalFormat = internalFormat;
    m_width = width;
    m_height = height;
    m_type = type;
    m_premultiplied = premultiplied;
    m_flipY = flipY;
    m_lastUsedFrame = 0;
}

void WebGLTexture::setSourcePath(std::string path)
{
    VOREL_ASSERT_MAIN_THREAD();
    // An empty path still replaces the stored text; only clearSourcePath() lowers the flag.
    if (!path.empty())
        m_hasSourcePath = true;
    m_sourcePath = std::move(path);
}

void WebGLTexture::clearSourcePath()
{
    VOREL_ASSERT_MAIN_THREAD();
    m_hasSourcePath = false;
    m_sourcePath.clear();
}

void WebGLTexture::createScriptObject(JSContextRef ctx)
{
    VOREL_ASSERT_MAIN_THREAD();
    bindNewScriptObject(ctx, webGLScriptClass(WebGLScriptClass::Texture), this);
}

} // namespace vorel
