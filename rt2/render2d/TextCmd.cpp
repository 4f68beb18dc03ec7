// Text placement: the line's bitmap is as wide as its advance (plus the
// stroke), with the baseline `bitmap.baseline` rows down; the face's ascent
// and descent move it for the other baselines.
#include "rt2/render2d/TextCmd.h"

#include "rt2/render2d/FontFace.h"
#include "rt2/render2d/TextBitmap.h"

namespace vorel {

TextQuad TextCmd::placeBitmap(const TextBitmap& bitmap) const
{
    const double quadWidth = bitmap.width / double(scale);
    const double quadHeight = bitmap.height / double(scale);
    double x0 = x;
    if (align == 2)
        x0 -= quadWidth;
    else if (align == 1)
        x0 -= quadWidth / 2;
    const double baselineDown = bitmap.baseline / double(scale);
    const double ascent = face->ascent() / double(scale);
    const double descent = face->descent() / double(scale);
    double top = y - baselineDown;
    switch (baseline) {
    case 1: // top
    case 2: // hanging
        top = y - (baselineDown - ascent);
        break;
    case 3: // middle
        top = y - (baselineDown + (descent - ascent) / 2);
        break;
    case 4: // ideographic
    case 5: // bottom
        top = y - (descent + baselineDown);
        break;
    default: // alphabetic
        break;
    }

    const VectorTransform& t = transform;
    const double corners[4][2]
        = { { x0, top + quadHeight }, { x0, top }, { x0 + quadWidth, top + quadHeight }, { x0 + quadWidth, top } };
    TextQuad quad;
    for (size_t i = 0; i < 4; ++i) {
        const double cx = corners[i][0];
        const double cy = corners[i][1];
        quad[i * 2] = float(double(t[0]) * cx + double(t[2]) * cy + double(t[4]));
        quad[i * 2 + 1] = float(double(t[1]) * cx + double(t[3]) * cy + double(t[5]));
    }
    return quad;
}

} // namespace vorel
