// VectorBackendInterface: the rendering backend as a VectorContext sees it.
// The context tessellates and hands over geometry call by call; the backend
// records the calls during a frame and draws them all at flush().
#pragma once

#include "rt2/render2d/PathCache.h"
#include "rt2/render2d/VectorTypes.h"

#include <cstdint>
#include <memory>

namespace vorel {

class TextCmd;
struct ImageCmd;

enum VectorImageFlags : int32_t {
    ImageGenerateMipmaps = 1,
    ImageRepeatX = 2,
    ImageRepeatY = 4,
    ImageFlipY = 8,
    ImagePremultiplied = 16,
    ImageNearest = 32,
};

enum class VectorTextureType : int32_t { Alpha = 1, Rgba = 2 };

class VectorBackendInterface {
public:
    virtual ~VectorBackendInterface() = default;

    // Whether the context is to make anti-aliasing fringes.
    virtual bool edgeAntiAlias() const = 0;
    // Whether fill() draws ellipse quads (VectorPath::ellipse), working out
    // their coverage itself; a context flattens its circles for a backend that does not.
    virtual bool analyticEllipses() const { return false; }
    // Builds the backend's GL objects; false when that fails.
    virtual bool create() = 0;
    // A texture of `width` x `height` from `pixels` (may be null); its id, 0 on failure.
    virtual int32_t createTexture(
        VectorTextureType, int32_t width, int32_t height, int32_t imageFlags, const uint8_t* pixels)
        = 0;
    // False when no texture has `id`.
    virtual bool deleteTexture(int32_t id) = 0;
    virtual void viewport(float width, float height, float devicePixelRatio) = 0;
    virtual void flush(bool yDown) = 0;
    // The paths' fill and fringe vertices, covered within `bounds`; or one ellipse quad.
    virtual void fill(const VectorPaint&, const VectorCompositeOperation&, const VectorScissor&, float fringe,
        const PathBounds& bounds, const PathCache&)
        = 0;
    virtual void stroke(const VectorPaint&, const VectorCompositeOperation&, const VectorScissor&, float fringe,
        float strokeWidth, const PathCache&)
        = 0;
    // The union of the paths' clip vertices limits drawing until clipPop().
    virtual void clip(const VectorCompositeOperation&, const PathCache&) = 0;
    virtual void clipPop() = 0;
    // The whole target becomes `premultiplied`, covering what was recorded
    // before it. False, with nothing recorded, where the backend cannot
    // (a clip is in force): the caller then fills.
    virtual bool clearTarget(const VectorColor& premultiplied) = 0;
    // The backend takes the records.
    virtual void text(
        std::unique_ptr<TextCmd>, const VectorCompositeOperation&, const VectorPaint&, const VectorScissor&)
        = 0;
    virtual void image(
        std::unique_ptr<ImageCmd>, const VectorCompositeOperation&, const VectorPaint&, const VectorScissor&)
        = 0;
};

} // namespace vorel
