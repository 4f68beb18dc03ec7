// Affine transform arithmetic for the vector renderer, in its own row order.
#include "rt2/render2d/VectorTransform.h"

namespace vorel {

VectorTransform multiplyTransform(const VectorTransform& t, const VectorTransform& s)
{
    return {
        t[0] * s[0] + t[1] * s[2],
        t[0] * s[1] + t[1] * s[3],
        t[2] * s[0] + t[3] * s[2],
        t[2] * s[1] + t[3] * s[3],
        t[4] * s[0] + t[5] * s[2] + s[4],
        t[4] * s[1] + t[5] * s[3] + s[5],
    };
}

bool inverseTransform(VectorTransform& inverse, const VectorTransform& t)
{
    const double det = double(t[0]) * t[3] - double(t[2]) * t[1];
    // NaN fails both comparisons below and would poison every coordinate.
    if (!(det <= -1e-6 || det >= 1e-6)) {
        inverse = identityTransform();
        return false;
    }
    const double invdet = 1.0 / det;
    inverse[0] = float(t[3] * invdet);
    inverse[2] = float(-t[2] * invdet);
    inverse[4] = float((double(t[2]) * t[5] - double(t[3]) * t[4]) * invdet);
    inverse[1] = float(-t[1] * invdet);
    inverse[3] = float(t[0] * invdet);
    inverse[5] = float((double(t[1]) * t[4] - double(t[0]) * t[5]) * invdet);
    return true;
}

} // namespace vorel
