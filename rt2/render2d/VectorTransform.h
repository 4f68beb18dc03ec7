// Operations on the renderer's six-float affine transforms.
#pragma once

#include "rt2/render2d/VectorTypes.h"

namespace vorel {

constexpr VectorTransform identityTransform()
{
    return { 1, 0, 0, 1, 0, 0 };
}
// T followed by S: the point goes through `t` first, then `s`.
VectorTransform multiplyTransform(const VectorTransform& t, const VectorTransform& s);
// The inverse; identity (and false) when the determinant, taken in double
// precision, lies within 1e-6 of zero.
bool inverseTransform(VectorTransform& inverse, const VectorTransform& t);
inline void transformPoint(float& outX, float& outY, const VectorTransform& t, float x, float y)
{
    outX = x * t[0] + y * t[2] + t[4];
    outY = x * t[1] + y * t[3] + t[5];
}

} // namespace vorel
