// ParticleOperations: what the command buffer does to a particle-system node.
// The particle node class implements them; the executor finds them with a
// dynamic_cast, so particle commands decode in full even before it exists.
#pragma once

#include "rt2/render2d/displaylist/BitmapDataRecord.h"
#include "rt2/render2d/displaylist/TextureRegion.h"

#include <span>

namespace vorel {

class ParticleOperations {
public:
    // Pairs of (property index, value), as sent.
    virtual void setParticleConfig(std::span<const float> values) = 0;
    virtual void startParticles() = 0;
    virtual void stopParticles(bool clear) = 0;
    // `bitmapData` is empty for id 0 and for ids that do not resolve.
    virtual void setBitmapData(BitmapDataRefPtr bitmapData) = 0;
    virtual void setRegion(const TextureRegion& region) = 0;

protected:
    ~ParticleOperations() = default;
};

} // namespace vorel
