// The text compositor: each glyph's coverage (filled, or stroked with round
// caps and joins) in the text's colour, or a colour glyph (an emoji) in its
// own colours, is laid over the bitmap in premultiplied RGBA with the
// source-over rule, so that overlapping glyphs (marks, tight kerning) blend
// as a platform text engine draws them.
#include "rt2/render2d/TextBitmap.h"

#include "platform/coretext/CTFontFace.h"
#include "platform/coretext/CTLine.h"
#include "rt2/base/MainThread.h"
#include "rt2/render2d/FontFace.h"
#include "rt2/render2d/TextMeasure.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace vorel {

namespace {

// Lays the glyph's own premultiplied colours over the bitmap.
void compositeColorGlyph(TextBitmap& bitmap, const CTGlyphBitmap& glyph, int left, int top)
{
    // The glyph's box is cut to the bitmap: with left = -3 and a width of 10, x runs from 0 to 6
    // and each row is read from its fourth texel on.
    const int x0 = std::max(left, 0);
    const int y0 = std::max(top, 0);
    const int x1 = std::min(left + glyph.width, bitmap.width);
    const int y1 = std::min(top + glyph.height, bitmap.height);
    for (int y = y0; y < y1; ++y) {
        const uint8_t* in = glyph.color.data() + (size_t(y - top) * size_t(glyph.width) + size_t(x0 - left)) * 4;
        uint8_t* out = bitmap.pixels.get() + (size_t(y) * size_t(bitmap.width) + size_t(x0)) * 4;
        for (int x = x0; x < x1; ++x, in += 4, out += 4) {
            // These colours already carry their alpha, so only the texel below is scaled; adding
            // 127 rounds the division to nearest. The cap at 255 keeps a sum from wrapping round
            // in the byte.
            const unsigned keep = 255u - in[3];
            for (int c = 0; c < 4; ++c)
                out[c] = uint8_t(std::min(255u, in[c] + (out[c] * keep + 127) / 255));
        }
    }
}

void compositeGlyph(TextBitmap& bitmap, const CTGlyphBitmap& glyph, int left, int top, const uint8_t rgb[3])
{
    if (glyph.isColor()) {
        compositeColorGlyph(bitmap, glyph, left, top);
        return;
    }
    const int x0 = std::max(left, 0);
    const int y0 = std::max(top, 0);
    const int x1 = std::min(left + glyph.width, bitmap.width);
    const int y1 = std::min(top + glyph.height, bitmap.height);
    for (int y = y0; y < y1; ++y) {
        const uint8_t* coverage = glyph.coverage.data() + size_t(y - top) * size_t(glyph.width) + size_t(x0 - left);
        uint8_t* out = bitmap.pixels.get() + (size_t(y) * size_t(bitmap.width) + size_t(x0)) * 4;
        for (int x = x0; x < x1; ++x, ++coverage, out += 4) {
            const unsigned alpha = *coverage;
            if (!alpha)
                continue;
            // The text colour is not premultiplied, so coverage scales it here: a channel of 255
            // at coverage 64 over an empty texel gives (255 * 64 + 127) / 255 = 64, equal to the
            // alpha written below.
            const unsigned keep = 255 - alpha;
            for (int c = 0; c < 3; ++c)
                out[c] = uint8_t((rgb[c] * alpha + out[c] * keep + 127) / 255);
            out[3] = uint8_t(alpha + (out[3] * keep + 127) / 255);
        }
    }
}

} // namespace

// Growing drops the old texels and nothing is cleared, so a caller that blends must zero the
// bitmap first. A size of 0 x 0 only marks it empty and keeps the buffer.
bool TextBitmap::resize(int64_t newWidth, int64_t newHeight)
{
    VOREL_ASSERT_MAIN_THREAD();
    const int64_t limit = std::max<int32_t>(maxDimension, 0);
    newWidth = std::clamp<int64_t>(newWidth, 0, limit);
    newHeight = std::clamp<int64_t>(newHeight, 0, limit);
    // At most limit^2 x 4 bytes: no overflow for any GL texture size.
    const uint64_t bytes = uint64_t(newWidth) * uint64_t(newHeight) * 4;
    if (bytes > capacity) {
        std::unique_ptr<uint8_t[]> grown(new (std::nothrow) uint8_t[bytes]);
        if (!grown) {
            width = height = 0;
            hasPixels = false;
            return false;
        }
        pixels = std::move(grown);
        capacity = bytes;
    }
    width = int32_t(newWidth);
    height = int32_t(newHeight);
    hasPixels = bytes > 0;
    return true;
}

void rasterizeText(const FontFace& face, std::string_view text, uint32_t color, bool stroke, TextBitmap& bitmap)
{
    // Emptied first, so that each early return leaves hasPixels false and the previous text is not
    // drawn again.
    bitmap.resize(0, 0);
    if (text.empty())
        return;
    const CTLine line = layoutTextLine(face, text);
    if (line.runs().empty())
        return;

    const float strokeWidth = face.strokeWidth();
    // With ascent 12, descent 4 and stroke width 2, originY is -4, top is 12, the height is 12 + 4
    // + 2 = 18 and the baseline lies 12 + 1 = 13 rows down. Filled text gets the stroke's margin
    // too.
    const float originY = -line.descent();
    const float top = std::max(originY + line.ascent() + line.descent(), 0.0f);
    const double width = std::ceil(double(line.advanceWidth()) + double(strokeWidth));
    const double height = std::ceil(double(top) - double(originY) + double(strokeWidth));
    // The negated test also turns away NaN, and the cap at 1e9 keeps the conversion to int64_t in
    // range before resize() cuts the size.
    if (!(width >= 1 && height >= 1) || !bitmap.resize(int64_t(std::min(width, 1e9)), int64_t(std::min(height, 1e9))))
        return;
    bitmap.baselineKnown = true;
    bitmap.baseline = top + strokeWidth / 2;
    // Compositing reads what lies below each glyph, so the reused buffer must start transparent.
    std::memset(bitmap.pixels.get(), 0, size_t(bitmap.width) * size_t(bitmap.height) * 4);

    const uint8_t rgb[3] = { uint8_t(color >> 16), uint8_t(color >> 8), uint8_t(color) };
    const float penX = strokeWidth / 2;
    const float glyphStroke = stroke ? strokeWidth : 0;
    for (const CTRun& run : line.runs()) {
        for (const CTGlyph& glyph : run.glyphs) {
            // Glyph indices belong to the run's own face, which can differ from `face`.
            const CTGlyphBitmap& ink = run.face->rasterizeGlyph(glyph.index, glyphStroke);
            if (!ink.isComplete())
                continue;
            const int left = int(std::lround(penX + glyph.x)) + ink.left;
            // Rows count downwards while glyph.y counts upwards: baseline 13, glyph.y 0 and
            // ink.top 9 put the glyph's first row at 4.
            const int topRow = int(std::lround(bitmap.baseline - glyph.y)) - ink.top;
            compositeGlyph(bitmap, ink, left, topRow, rgb);
        }
    }
}

} // namespace vorel
