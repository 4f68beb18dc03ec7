// The value types the vector path renderer and its backend share: transforms,
// paints, composite operations, scissors and the drawing state.
//
// Paints, composite operations and scissors are plain 32-bit fields with no
// padding, so the backend can compare two of them byte for byte when it
// decides whether consecutive draws merge.
#pragma once

#include <array>
#include <cstdint>

namespace vorel {

// Six floats (a, b, c, d, e, f) mapping (x, y) to (a x + c y + e, b x + d y + f).
using VectorTransform = std::array<float, 6>;

struct VectorColor {
    float r { 0 };
    float g { 0 };
    float b { 0 };
    float a { 0 };
};

// Blend factor codes of a composite operation, one bit each.
enum VectorBlendFactor : int32_t {
    BlendZero = 1,
    BlendOne = 2,
    BlendSrcColor = 4,
    BlendOneMinusSrcColor = 8,
    BlendDstColor = 16,
    BlendOneMinusDstColor = 32,
    BlendSrcAlpha = 64,
    BlendOneMinusSrcAlpha = 128,
    BlendDstAlpha = 256,
    BlendOneMinusDstAlpha = 512,
    BlendSrcAlphaSaturate = 1024,
};

struct VectorCompositeOperation {
    int32_t srcRGB { BlendOne };
    int32_t dstRGB { BlendOneMinusSrcAlpha };
    int32_t srcAlpha { BlendOne };
    int32_t dstAlpha { BlendOneMinusSrcAlpha };
};

// The factors of a 2D composite index (code - 1, 0 to 10); ONE / ZERO for any other.
VectorCompositeOperation compositeOperationForIndex(int32_t index);

enum class VectorGradientType : int32_t { Linear = 0, Radial = 1 };

struct VectorPaint {
    VectorTransform transform {}; // paint space to path space
    float extent[2] {};
    float radius { 0 };
    float feather { 0 };
    VectorColor innerColor; // not premultiplied
    VectorColor outerColor;
    int32_t image { 0 }; // backend texture id; 0 for a solid colour
    VectorGradientType gradientType { VectorGradientType::Linear };

    static VectorPaint solid(const VectorColor&);
};

struct VectorScissor {
    VectorTransform transform {};
    float extent[2] { -1, -1 }; // below -0.5: no scissor
};

static_assert(sizeof(VectorPaint) == 80, "compared byte for byte: no padding");
static_assert(sizeof(VectorCompositeOperation) == 16 && sizeof(VectorScissor) == 32);

enum class VectorLineCap : int32_t { Butt = 0, Round = 1, Square = 2 };
enum class VectorLineJoin : int32_t { Round = 1, Bevel = 3, Miter = 4 };

struct VectorState {
    VectorCompositeOperation compositeOperation;
    VectorPaint fill;
    VectorPaint stroke;
    float strokeWidth { 1 };
    float miterLimit { 10 };
    VectorLineJoin lineJoin { VectorLineJoin::Miter };
    VectorLineCap lineCap { VectorLineCap::Butt };
    float alpha { 1 };
    VectorTransform transform {};
    VectorScissor scissor;
    bool clip { false };

    // The defaults: source-over, white fill, black stroke, width 1, miter 10, butt, identity.
    static VectorState reset();
};

// A 32-bit packed 0xRRGGBBAA colour as four channels in [0, 1].
VectorColor unpackColor(uint32_t rgba);

} // namespace vorel
