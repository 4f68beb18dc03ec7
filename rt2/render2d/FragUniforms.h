// FragUniforms: the 11 vec4 the vector program's fragment shader reads for
// one draw, and the conversion of a paint into them.
#pragma once

#include "rt2/render2d/VectorTypes.h"

#include <array>
#include <cstdint>

namespace vorel {

enum class VectorShaderType : int32_t {
    FillGradient = 0, // colour and box gradient
    FillImage = 1,
    StencilFill = 2,
    Triangles = 3,
    GradientStops = 4,
    Text = 5,
    ImageRecord = 6,
    ImageQuads = 7, // image records: texel times the vertex's alpha
};

enum class VectorTexelType : int32_t { Premultiplied = 0, Straight = 1, SingleChannel = 2 };

struct FragUniforms {
    static constexpr int vec4Count = 11;

    std::array<float, vec4Count * 4> values {};

    void setScissorMatrix(const VectorTransform&);
    void setPaintMatrix(const VectorTransform&);
    void setInnerColor(const VectorColor&); // premultiplies
    void setOuterColor(const VectorColor&);
    void setScissorExtent(float x, float y) { values[32] = x, values[33] = y; }
    void setScissorScale(float x, float y) { values[34] = x, values[35] = y; }
    void setExtent(float x, float y) { values[36] = x, values[37] = y; }
    void setRadius(float radius) { values[38] = radius; }
    void setFeather(float feather) { values[39] = feather; }
    void setStrokeMultiplier(float multiplier) { values[40] = multiplier; }
    void setStrokeThreshold(float threshold) { values[41] = threshold; }
    void setTexelType(VectorTexelType type) { values[42] = float(int32_t(type)); }
    void setShaderType(VectorShaderType type) { values[43] = float(int32_t(type)); }

    // Whether a clip's scissor applies: its inverse matrix is set (a block
    // without one leaves it zero, which makes the mask exactly 1).
    bool hasScissor() const;
    // Whether the inner and outer colours are the same: the box gradient is one colour.
    bool isSolidColor() const;

    // A stencil-only block: all zero, threshold -1, shader type 2.
    static FragUniforms stencil();
};

// The texture a paint names, as the conversion needs it.
struct PaintTexture {
    bool found { false };
    bool rgba { true };
    bool premultiplied { false };
};

// Fills `out` for `paint`: colours premultiplied, scissor, stroke fade from
// `width` and `fringe`, and the paint's shader type. `texture` describes the
// paint's image when it has one.
void convertPaint(FragUniforms& out, const VectorPaint& paint, const VectorScissor& scissor, float width, float fringe,
    float strokeThreshold, const PaintTexture& texture);

} // namespace vorel
