// Paint to uniform conversion for the vector program.
#include "rt2/render2d/FragUniforms.h"

#include "rt2/render2d/VectorTransform.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace vorel {

namespace {

// Three columns of vec4 (xyz used) from a six-float transform.
void setMatrix(float* at, const VectorTransform& t)
{
    // Each column is padded to four floats, so the translation t[4], t[5] lands at offsets 8 and
    // 9, with the constant 1 at offset 10.
    const float columns[12] = { t[0], t[1], 0, 0, t[2], t[3], 0, 0, t[4], t[5], 1, 0 };
    std::copy(std::begin(columns), std::end(columns), at);
}

void setColor(float* at, const VectorColor& c)
{
    // Premultiplies: (1, 0.5, 0) with alpha 0.5 is stored as 0.5, 0.25, 0, 0.5.
    at[0] = c.r * c.a;
    at[1] = c.g * c.a;
    at[2] = c.b * c.a;
    at[3] = c.a;
}

} // namespace

void FragUniforms::setScissorMatrix(const VectorTransform& t)
{
    setMatrix(&values[0], t);
}

void FragUniforms::setPaintMatrix(const VectorTransform& t)
{
    setMatrix(&values[12], t);
}

void FragUniforms::setInnerColor(const VectorColor& c)
{
    setColor(&values[24], c);
}

void FragUniforms::setOuterColor(const VectorColor& c)
{
    setColor(&values[28], c);
}

bool FragUniforms::hasScissor() const
{
    // setMatrix writes a 1 at index 10 whatever the transform, so one call of setScissorMatrix is
    // enough to make this true.
    return std::any_of(values.begin(), values.begin() + 12, [](float value) { return value != 0; });
}

bool FragUniforms::isSolidColor() const
{
    return std::equal(values.begin() + 24, values.begin() + 28, values.begin() + 28);
}

FragUniforms FragUniforms::stencil()
{
    FragUniforms block;
    block.setStrokeThreshold(-1);
    block.setShaderType(VectorShaderType::StencilFill);
    return block;
}

void convertPaint(FragUniforms& out, const VectorPaint& paint, const VectorScissor& scissor, float width, float fringe,
    float strokeThreshold, const PaintTexture& texture)
{
    // The reset matters when `out` is reused: the branch without a scissor relies on the matrix
    // being zero, and the gradient branch does not write a texel type.
    out = FragUniforms();
    out.setInnerColor(paint.innerColor);
    out.setOuterColor(paint.outerColor);
    // A negative extent means no scissor. The matrix stays zero, and the extent and scale of 1 are
    // neutral values.
    if (scissor.extent[0] < -0.5f || scissor.extent[1] < -0.5f) {
        out.setScissorExtent(1, 1);
        out.setScissorScale(1, 1);
    } else {
        VectorTransform inverse;
        inverseTransform(inverse, scissor.transform);
        out.setScissorMatrix(inverse);
        out.setScissorExtent(scissor.extent[0], scissor.extent[1]);
        const VectorTransform& t = scissor.transform;
        // The lengths of the transform's x and y rows, in fringe widths: a plain scale by 2 with a
        // fringe of 0.5 gives 4.
        out.setScissorScale(
            std::sqrt(t[0] * t[0] + t[2] * t[2]) / fringe, std::sqrt(t[1] * t[1] + t[3] * t[3]) / fringe);
    }
    out.setExtent(paint.extent[0], paint.extent[1]);
    // Half the width plus half a fringe, counted in fringes: width 3 and fringe 1 give 2.
    out.setStrokeMultiplier((width * 0.5f + fringe * 0.5f) / fringe);
    out.setStrokeThreshold(strokeThreshold);

    VectorTransform inverse;
    inverseTransform(inverse, paint.transform);
    out.setPaintMatrix(inverse);
    // An image whose texture was not found falls through to the gradient branch and is painted
    // with the paint's two colours.
    if (paint.image != 0 && texture.found) {
        if (paint.gradientType == VectorGradientType::Radial) {
            out.setShaderType(VectorShaderType::GradientStops);
            out.setRadius(paint.radius);
            out.setFeather(paint.feather);
        } else {
            out.setShaderType(VectorShaderType::FillImage);
        }
        out.setTexelType(!texture.rgba  ? VectorTexelType::SingleChannel
                : texture.premultiplied ? VectorTexelType::Premultiplied
                                        : VectorTexelType::Straight);
    } else {
        out.setShaderType(VectorShaderType::FillGradient);
        out.setRadius(paint.radius);
        out.setFeather(paint.feather);
    }
}

} // namespace vorel
