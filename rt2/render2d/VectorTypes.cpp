// Defaults and conversions of the renderer's value types.
#include "rt2/render2d/VectorTypes.h"

#include "rt2/render2d/VectorTransform.h"

namespace vorel {

// Converts compact codes into the values the drawing state holds, and builds the starting paint
// and state. These functions share no data and can be called in any order.
VectorCompositeOperation compositeOperationForIndex(int32_t index)
{
    struct Pair {
        int32_t source;
        int32_t destination;
    };
    static constexpr Pair pairs[] = {
        { BlendOne, BlendOneMinusSrcAlpha }, // source-over
        { BlendDstAlpha, BlendZero }, // source-in
        { BlendOneMinusDstAlpha, BlendZero }, // source-out
        { BlendDstAlpha, BlendOneMinusSrcAlpha }, // source-atop
        { BlendOneMinusDstAlpha, BlendOne }, // destination-over
        { BlendZero, BlendSrcAlpha }, // destination-in
        { BlendZero, BlendOneMinusSrcAlpha }, // destination-out
        { BlendOneMinusDstAlpha, BlendSrcAlpha }, // destination-atop
        { BlendOne, BlendOne }, // lighter
        { BlendOne, BlendZero }, // copy
        { BlendOneMinusDstAlpha, BlendOneMinusSrcAlpha }, // xor
    };
    // An index of -1 or 11 gets the same factors as copy, without reading outside the table.
    const Pair pair = index >= 0 && index < int32_t(std::size(pairs)) ? pairs[index] : Pair { BlendOne, BlendZero };
    return { pair.source, pair.destination, pair.source, pair.destination };
}

VectorPaint VectorPaint::solid(const VectorColor& color)
{
    VectorPaint paint;
    paint.transform = identityTransform();
    // The shader's gradient divides by the feather, whose default is 0.
    paint.feather = 1;
    paint.innerColor = color;
    paint.outerColor = color;
    return paint;
}

VectorState VectorState::reset()
{
    // Fields not set below keep their in-class defaults, such as the scissor extent of -1 that
    // means no scissor.
    VectorState state;
    state.fill = VectorPaint::solid({ 1, 1, 1, 1 });
    state.stroke = VectorPaint::solid({ 0, 0, 0, 1 });
    state.transform = identityTransform();
    return state;
}

VectorColor unpackColor(uint32_t rgba)
{
    // 0xFF800040 gives r = 1, g = 128 / 255 (about 0.502), b = 0 and a = 64 / 255 (about 0.251).
    return { float((rgba >> 24) & 0xff) / 255.0f, float((rgba >> 16) & 0xff) / 255.0f,
        float((rgba >> 8) & 0xff) / 255.0f, float(rgba & 0xff) / 255.0f };
}

} // namespace vorel
