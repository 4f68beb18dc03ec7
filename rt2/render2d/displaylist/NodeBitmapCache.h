// NodeBitmapCache: the offscreen copy that the render traversal keeps of a
// node drawn with cacheAsBitmap. The node owns it; the renderer's concrete
// cache queues its render target for deletion when it is destroyed, so that
// render commands already written never point to a freed target.
#pragma once

namespace vorel {

class NodeBitmapCache {
public:
    virtual ~NodeBitmapCache() = default;
};

} // namespace vorel
