// MeshOperations: what the command buffer and an armature's bounds need of a
// mesh node. The mesh node class implements them; the executor finds them with
// a dynamic_cast, so mesh commands decode in full even before that class exists.
#pragma once

#include "rt2/render2d/displaylist/BitmapDataRecord.h"
#include "rt2/render2d/displaylist/TextureRegion.h"

#include <span>

namespace vorel {

class MeshOperations {
public:
    virtual void setVertices(std::span<const float> values) = 0;
    virtual void setUVs(std::span<const float> values) = 0;
    virtual void setIndices(std::span<const float> values) = 0;
    // `bitmapData` is empty for id 0 and for ids that do not resolve.
    virtual void setBitmapData(BitmapDataRefPtr bitmapData) = 0;
    virtual void setRegion(const TextureRegion& region) = 0;

    // Read by ArmatureDisplayNode when it measures its children.
    virtual std::span<const float> meshVertices() const = 0;
    virtual bool hasBitmapDataRecord() const = 0;

protected:
    ~MeshOperations() = default;
};

} // namespace vorel
