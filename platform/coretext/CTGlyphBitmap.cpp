// Box filtering: every output pixel averages the source pixels under it,
// weighted by how much of each it covers. Emoji come as bitmaps several times
// the size text asks for, and a box filter keeps their thin lines and edges
// where point sampling would drop them.
#include "platform/coretext/CTGlyphBitmap.h"

#include <algorithm>
#include <cmath>

namespace vorel {

namespace {

struct Tap {
    int source;
    float weight;
};

// The source pixels under each output pixel of one axis.
struct AxisTaps {
    int size { 0 };
    std::vector<Tap> taps;
    std::vector<size_t> firsts; // output pixel i reads taps[firsts[i] .. firsts[i + 1])
};

AxisTaps axisTaps(int sourceSize, double scale)
{
    AxisTaps axis;
    // A size that is a whole number but for rounding gains no empty pixel.
    axis.size = std::max(1, int(std::ceil(double(sourceSize) * scale - 1e-3)));
    for (int out = 0; out < axis.size; ++out) {
        axis.firsts.push_back(axis.taps.size());
        const double from = out / scale;
        const double to = std::min((out + 1) / scale, double(sourceSize));
        for (int in = int(std::floor(from)); in < sourceSize && in < to; ++in) {
            const double overlap = std::min(to, in + 1.0) - std::max(from, double(in));
            if (overlap > 0)
                axis.taps.push_back({ in, float(overlap * scale) });
        }
    }
    axis.firsts.push_back(axis.taps.size());
    return axis;
}

// Scales `pixels` (width x height, `channels` bytes a pixel) to the axes'
// sizes: rows first into floats, then columns.
std::vector<uint8_t> resample(
    const std::vector<uint8_t>& pixels, int width, int height, int channels, const AxisTaps& xs, const AxisTaps& ys)
{
    const size_t rowFloats = size_t(xs.size) * size_t(channels);
    std::vector<float> rows(size_t(height) * rowFloats, 0.0f);
    for (int y = 0; y < height; ++y) {
        const uint8_t* in = pixels.data() + size_t(y) * size_t(width) * size_t(channels);
        float* out = rows.data() + size_t(y) * rowFloats;
        for (int x = 0; x < xs.size; ++x) {
            for (size_t t = xs.firsts[size_t(x)]; t < xs.firsts[size_t(x) + 1]; ++t) {
                const uint8_t* pixel = in + size_t(xs.taps[t].source) * size_t(channels);
                for (int c = 0; c < channels; ++c)
                    out[size_t(x) * size_t(channels) + size_t(c)] += xs.taps[t].weight * pixel[c];
            }
        }
    }
    std::vector<uint8_t> scaled(size_t(ys.size) * rowFloats);
    std::vector<float> sum(rowFloats);
    for (int y = 0; y < ys.size; ++y) {
        std::fill(sum.begin(), sum.end(), 0.0f);
        for (size_t t = ys.firsts[size_t(y)]; t < ys.firsts[size_t(y) + 1]; ++t) {
            const float* row = rows.data() + size_t(ys.taps[t].source) * rowFloats;
            for (size_t i = 0; i < rowFloats; ++i)
                sum[i] += ys.taps[t].weight * row[i];
        }
        uint8_t* out = scaled.data() + size_t(y) * rowFloats;
        for (size_t i = 0; i < rowFloats; ++i)
            out[i] = uint8_t(std::clamp(std::lround(sum[i]), 0L, 255L));
    }
    return scaled;
}

} // namespace

CTGlyphBitmap scaleGlyphBitmap(const CTGlyphBitmap& bitmap, float scale)
{
    if (!bitmap.isComplete() || !(scale > 0) || !std::isfinite(scale))
        return {};
    const AxisTaps xs = axisTaps(bitmap.width, scale);
    const AxisTaps ys = axisTaps(bitmap.height, scale);
    CTGlyphBitmap scaled;
    scaled.left = int(std::lround(bitmap.left * double(scale)));
    scaled.top = int(std::lround(bitmap.top * double(scale)));
    scaled.width = xs.size;
    scaled.height = ys.size;
    if (bitmap.isColor())
        scaled.color = resample(bitmap.color, bitmap.width, bitmap.height, 4, xs, ys);
    else
        scaled.coverage = resample(bitmap.coverage, bitmap.width, bitmap.height, 1, xs, ys);
    return scaled;
}

} // namespace vorel
