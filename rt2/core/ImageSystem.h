// ImageSystem: the registry of live images, as the runtime context creates,
// initialises and deletes it. The registry comes with the image support; until
// then the context holds one that does nothing.
// REQUIRES: main thread only.
#pragma once

namespace vorel {

class ImageSystem {
public:
    // Empties the registry; the images themselves are not touched.
    virtual ~ImageSystem() = default;
    virtual bool init() = 0;
};

} // namespace vorel
