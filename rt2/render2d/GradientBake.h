// Gradient stops and their bake into the 1024 x 1 RGBA texture that gradient
// paints sample.
#pragma once

#include "rt2/render2d/VectorTypes.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace vorel {

constexpr int32_t gradientTextureWidth = 1024;
constexpr size_t gradientTextureBytes = gradientTextureWidth * 4;

struct GradientStop {
    float offset { 0 };
    VectorColor color;
};

// The geometry of a gradient buffer: 4 floats for a linear one (x0, y0, x1,
// y1), 6 for a radial one (x0, y0, r0, x1, y1, r1); then (offset as float,
// 0xRRGGBBAA colour as 32-bit unsigned) per stop.
struct GradientHeader {
    VectorGradientType type { VectorGradientType::Linear };
    std::array<float, 6> values {};
    size_t stopCount { 0 };
};

// Null when `type` is neither 0 nor 1 or the buffer is shorter than its
// header. `buffer` is read as raw bytes; `byteLength` bounds every read.
std::optional<GradientHeader> readGradientHeader(int32_t type, const void* buffer, size_t byteLength);
// Stop `index` of the buffer; a NaN offset counts as 0.
// REQUIRES: index < the header's stop count.
GradientStop readGradientStop(const GradientHeader&, const void* buffer, size_t index);

// Fills `texels` (zeroed first) from the stops in their given order, with a
// virtual stop at offset 0 carrying the first colour and one at offset 1
// carrying the last. Nothing but the zeroing without stops.
void bakeGradient(std::span<const GradientStop> stops, std::array<uint8_t, gradientTextureBytes>& texels);

} // namespace vorel
