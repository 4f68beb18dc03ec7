// ImageCache: the texture memory manager, as the runtime context and the frame
// loop use it. The manager comes with the graphics core; until then the context
// holds one that does nothing.
// REQUIRES: main thread only.
#pragma once

namespace vorel {

class ImageCache {
public:
    virtual ~ImageCache() = default;
    // Told once per frame whether memory is low; unused textures shrink when it
    // becomes low.
    virtual void setLowMemory(bool low) = 0;
};

} // namespace vorel
