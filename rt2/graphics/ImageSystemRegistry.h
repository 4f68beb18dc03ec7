// ImageSystemRegistry: the runtime context's registry of live images by image
// id, through which the GL batch stream and the display list name images by
// number. It does not own the images.
// REQUIRES: main thread only.
#pragma once

#include "rt2/core/ImageSystem.h"

#include <cstdint>
#include <memory>
#include <unordered_map>

namespace vorel {

class Image;

class ImageSystemRegistry final : public ImageSystem {
public:
    ImageSystemRegistry();
    ~ImageSystemRegistry() override = default;

    bool init() override { return true; }

    // Inserts the image under its id unless the id is present (the first stays).
    void addImage(Image* image);
    // The image with `imageId`, or null.
    Image* findImage(uint32_t imageId) const;
    // Removes the image's id; false when it was not there.
    bool removeImage(const Image* image);
    size_t imageCount() const { return m_images.size(); }

    // Adds `image` to the current context's registry; nothing without an image,
    // a context or a registry.
    static void registerImage(Image* image);
    // Removes `image` from the current context's registry, logging an error when
    // it is not there.
    static void unregisterImage(Image* image);

private:
    std::unordered_map<uint32_t, Image*> m_images;
};

// The maker the runtime services hand to the context.
std::unique_ptr<ImageSystem> createImageSystemRegistry();

} // namespace vorel
