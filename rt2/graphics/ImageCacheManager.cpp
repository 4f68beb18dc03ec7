#include "rt2/graphics/ImageCacheManager.h"

#include "rt2/base/Log.h"
#include "rt2/base/MainThread.h"
#include "rt2/base/TimeOfDay.h"
#include "rt2/core/NativeContext.h"
#include "rt2/graphics/GLContext.h"
#include "rt2/graphics/GLStateCache.h"
#include "rt2/graphics/Image.h"
#include "rt2/graphics/ImageCodec.h"
#include "rt2/graphics/ImageTextureUpload.h"
#include "rt2/graphics/WebGLTexture.h"

#include <algorithm>

namespace vorel {

namespace {

int64_t wallClockMicroseconds()
{
    TimeOfDay now = currentTimeOfDay();
    return now.seconds * 1000000 + now.microseconds;
}

// Uploads never decode more than a texture can hold.
int32_t textureLimit()
{
    GLContext* context = GLContext::current();
    return context ? context->maxTextureSize() : 0;
}

ImagePixelBlock decodeImageSource(
    const Image& image, int32_t& width, int32_t& height, GLenum type, GLenum format, bool premultiply, bool flipY)
{
    int32_t channels = bytesPerPixelForFormat(format);
    if (image.sourceType() == Image::FileSource)
        return decodeImageFile(
            image.sourcePath().c_str(), width, height, type, channels, premultiply, flipY, textureLimit());
    return decodeImageData(
        image.data(), image.dataSize(), width, height, type, channels, premultiply, flipY, textureLimit());
}

} // namespace

ImageCacheManager::ImageCacheManager(MicrosecondClock clock)
    : m_clock(clock ? std::move(clock) : MicrosecondClock(wallClockMicroseconds))
    , m_lastPass(m_clock())
{
    VOREL_ASSERT_MAIN_THREAD();
}

void ImageCacheManager::addTexture(WebGLTexture* texture)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (texture)
        m_liveTextures.push_back(texture);
}

void ImageCacheManager::removeTexture(WebGLTexture* texture)
{
    VOREL_ASSERT_MAIN_THREAD();
    std::erase(m_liveTextures, texture);
    std::erase(m_queue, texture);
    if (m_boundTexture == texture)
        m_boundTexture = nullptr;
}

ImageCacheManager* ImageCacheManager::current()
{
    VOREL_ASSERT_MAIN_THREAD();
    if (!currentNativeContext)
        return nullptr;
    return dynamic_cast<ImageCacheManager*>(currentNativeContext->imageCache.get());
}

// Before: the upload went into the texture last bound through bindTexture on
// any unit or target, which need not be the one GL writes (another unit, a
// cube map), so the wrong texture was recorded and later "restored" with this
// image. Now the caller names the texture bound to the target on the active
// unit. Pinned by WebGLTextureTest.ImageUploadRecordsTheTextureOfItsTarget.
bool ImageCacheManager::uploadImage(WebGLTexture& texture, GLenum target, GLint level, GLenum format, GLenum type,
    Image& image, bool premultiply, bool flipY)
{
    VOREL_ASSERT_MAIN_THREAD();
    texture.setImageInfo(target, level, format, static_cast<uint32_t>(std::max(image.width(), 0)),
        static_cast<uint32_t>(std::max(image.height(), 0)), type, premultiply, flipY);
    bool fromFile = image.sourceType() == Image::FileSource;
    // A texture that held a file's image before keeps no stale path: a restore
    // would bring back the old image in place of this one.
    if (fromFile)
        texture.setSourcePath(image.sourcePath());
    else
        texture.clearSourcePath();
    int32_t width = 0;
    int32_t height = 0;
    ImagePixelBlock pixels = decodeImageSource(image, width, height, type, format, premultiply, flipY);
    if (!pixels)
        return false;
    uploadTexImage2D(nullptr, target, level, format, width, height, 0, format, type, pixels.get());
    if (fromFile && glGetError() == GL_OUT_OF_MEMORY) {
        uploadPlaceholderTexture(format, type);
        texture.setLastUsedFrame(m_frame);
        texture.setEvictWanted(false);
        texture.setEvicted(true);
    }
    return true;
}

void ImageCacheManager::drawElementsWithTexture(GLenum mode, GLsizei count, GLenum type, const void* offset)
{
    VOREL_ASSERT_MAIN_THREAD();
    markBoundTextureDrawn();
    GLStateCache::drawElements(mode, count, type, offset);
}

// drawArrays marks as well: a page that draws only with drawArrays would
// otherwise see its textures replaced by the placeholder at a memory warning,
// and never get them back.
void ImageCacheManager::drawArraysWithTexture(GLenum mode, GLint first, GLsizei count)
{
    VOREL_ASSERT_MAIN_THREAD();
    markBoundTextureDrawn();
    GLStateCache::drawArrays(mode, first, count);
}

// Before, a drawn texture that had been shrunk was only queued, and showed its
// empty placeholder until the next memory warning's pass restored it. Now it
// is restored before the draw; only a restore that fails waits for a pass.
// Pinned by WebGLTextureTest.MemoryWarningShrinksAndDrawBringsBack.
void ImageCacheManager::markBoundTextureDrawn()
{
    WebGLTexture* texture = m_boundTexture;
    if (!texture)
        return;
    if (texture->isEvicted() && !texture->isQueued()) {
        texture->setEvictWanted(false);
        const bool restored = restore(*texture);
        rebindRecordedTexture();
        if (!restored)
            enqueue(texture);
    } else if (texture->isEvictWanted() || texture->isEvicted()) {
        texture->setEvictWanted(false);
        enqueue(texture);
    }
    texture->setLastUsedFrame(m_frame);
}

// Before, the frame number never moved, so a texture drawn once was never
// shrunk again. Now every update counts a frame, and a warning shrinks what
// was not drawn within the last inUseFrames frames. Pinned by
// ImageCacheTest.ATextureLeftUndrawnIsShrunkAgainAtALaterWarning.
void ImageCacheManager::update(bool lowMemory)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (lowMemory != m_lowMemory) {
        m_lowMemory = lowMemory;
        if (lowMemory) {
            markUnused();
            processQueue();
        }
    }
    // 0 stays "never drawn since the upload".
    if (++m_frame == 0)
        m_frame = 1;
}

bool ImageCacheManager::drawnLately(const WebGLTexture& texture) const
{
    return texture.lastUsedFrame() != 0 && m_frame - texture.lastUsedFrame() < inUseFrames;
}

void ImageCacheManager::markUnused()
{
    VOREL_ASSERT_MAIN_THREAD();
    for (WebGLTexture* texture : m_liveTextures) {
        if (!texture->hasSourcePath())
            continue;
        if (!texture->isEvictWanted() && !drawnLately(*texture)) {
            texture->setEvictWanted(true);
            enqueue(texture);
        } else if (texture->isEvicted() && drawnLately(*texture)) {
            enqueue(texture);
        }
    }
}

void ImageCacheManager::processQueue()
{
    VOREL_ASSERT_MAIN_THREAD();
    while (!m_queue.empty()) {
        WebGLTexture* texture = m_queue.front();
        m_queue.pop_front();
        texture->setQueued(false);
        if (texture->isEvictWanted() == texture->isEvicted())
            continue;
        if (texture->isEvictWanted())
            shrink(*texture);
        else
            restore(*texture);
        if (m_clock() - m_lastPass > passBudgetMicroseconds)
            break;
    }
    rebindRecordedTexture();
    m_lastPass = m_clock();
}

// Shrinks and restores bind textures behind the state cache's back.
void ImageCacheManager::rebindRecordedTexture()
{
    if (GLStateCache* cache = GLStateCache::current())
        glBindTexture(GL_TEXTURE_2D, GLStateCache::boundTexture(cache->record().activeUnit, GL_TEXTURE_2D));
}

void ImageCacheManager::enqueue(WebGLTexture* texture)
{
    if (texture->isQueued())
        return;
    texture->setQueued(true);
    m_queue.push_back(texture);
}

void ImageCacheManager::shrink(WebGLTexture& texture)
{
    glBindTexture(GL_TEXTURE_2D, texture.name());
    uploadPlaceholderTexture(texture.internalFormat(), texture.type());
    texture.setEvicted(true);
}

bool ImageCacheManager::restore(WebGLTexture& texture)
{
    int32_t width = 0;
    int32_t height = 0;
    ImagePixelBlock pixels = decodeImageFile(texture.sourcePath().c_str(), width, height, texture.type(),
        bytesPerPixelForFormat(texture.internalFormat()), texture.isPremultiplied(), texture.isFlipY(), textureLimit());
    if (!pixels)
        return false;
    glBindTexture(GL_TEXTURE_2D, texture.name());
    uploadTexImage2D(nullptr, GL_TEXTURE_2D, texture.level(), texture.internalFormat(), width, height, 0,
        texture.internalFormat(), texture.type(), pixels.get());
    if (glGetError() == GL_OUT_OF_MEMORY) {
        log(LogLevel::Warning, "restore  still out of memory %s", texture.sourcePath().c_str());
        uploadPlaceholderTexture(texture.internalFormat(), texture.type());
        texture.setEvictWanted(false);
        return false;
    }
    texture.setEvicted(false);
    return true;
}

std::unique_ptr<ImageCache> createImageCacheManager()
{
    return std::make_unique<ImageCacheManager>();
}

} // namespace vorel
