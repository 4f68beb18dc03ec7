/*
 * Maps image ids to live images, and lets images enter and leave the map of whichever context is
 * current. The static calls look that registry up each time, then use the same add and remove
 * methods as direct callers. The entries are bare pointers, so an image must be removed before it
 * is destroyed, or findImage would return a dangling pointer.
 */
#include "rt2/graphics/ImageSystemRegistry.h"

#include "rt2/base/Log.h"
#include "rt2/base/MainThread.h"
#include "rt2/core/NativeContext.h"
#include "rt2/graphics/Image.h"

namespace vorel {

namespace {

ImageSystemRegistry* currentRegistry()
{
    if (!currentNativeContext || !currentNativeContext->imageSystem)
        return nullptr;
    // Gives null when the context holds another kind of ImageSystem, which callers treat like
    // having no registry.
    return dynamic_cast<ImageSystemRegistry*>(currentNativeContext->imageSystem.get());
}

} // namespace

ImageSystemRegistry::ImageSystemRegistry()
{
    VOREL_ASSERT_MAIN_THREAD();
    m_images.max_load_factor(1.0f);
}

void ImageSystemRegistry::addImage(Image* image)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (image)
        m_images.try_emplace(image->imageId(), image);
}

Image* ImageSystemRegistry::findImage(uint32_t imageId) const
{
    VOREL_ASSERT_MAIN_THREAD();
    auto found = m_images.find(imageId);
    return found == m_images.end() ? nullptr : found->second;
}

bool ImageSystemRegistry::removeImage(const Image* image)
{
    VOREL_ASSERT_MAIN_THREAD();
    auto found = m_images.find(image->imageId());
    // An image whose id was already taken was never inserted, so comparing pointers keeps its
    // removal from dropping the first image's entry.
    if (found == m_images.end() || found->second != image)
        return false;
    m_images.erase(found);
    return true;
}

void ImageSystemRegistry::registerImage(Image* image)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (ImageSystemRegistry* registry = currentRegistry(); registry && image)
        registry->addImage(image);
}

void ImageSystemRegistry::unregisterImage(Image* image)
{
    VOREL_ASSERT_MAIN_THREAD();
    ImageSystemRegistry* registry = currentRegistry();
    if (!registry || !image)
        return;
    if (!registry->removeImage(image))
        log(LogLevel::Error, "Deleting image FAILED! Image object img is not in the cache. img:%p",
            static_cast<void*>(image));
}

std::unique_ptr<ImageSystem> createImageSystemRegistry()
{
    return std::make_unique<ImageSystemRegistry>();
}

} // namespace vorel
