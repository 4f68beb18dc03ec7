// Bakes gradient stops into texels. Each span between consecutive stops is
// written on its own, so a stop list out of order leaves the texels of its
// backward spans untouched (transparent), as the renderer has always drawn it.
#include "rt2/render2d/GradientBake.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace vorel {

namespace {

int32_t texelIndex(float offset)
{
    if (offset < 0)
        return 0;
    return int32_t(std::min(offset, 1.0f) * float(gradientTextureWidth));
}

void bakeSpan(const GradientStop& s, const GradientStop& t, std::array<uint8_t, gradientTextureBytes>& texels)
{
    const int32_t i0 = texelIndex(s.offset);
    const int32_t i1 = texelIndex(t.offset);
    for (int32_t i = i0; i < i1; i++) {
        float f = (float(i) * (1.0f / float(gradientTextureWidth)) - s.offset) / (t.offset - s.offset);
        f = std::clamp(f, 0.0f, 1.0f);
        const float channels[4] = {
            s.color.r * (1 - f) + t.color.r * f,
            s.color.g * (1 - f) + t.color.g * f,
            s.color.b * (1 - f) + t.color.b * f,
            s.color.a * (1 - f) + t.color.a * f,
        };
        for (int c = 0; c < 4; c++)
            texels[size_t(i) * 4 + size_t(c)] = uint8_t(std::clamp(channels[c], 0.0f, 1.0f) * 255.0f);
    }
}

} // namespace

std::optional<GradientHeader> readGradientHeader(int32_t type, const void* buffer, size_t byteLength)
{
    if (type != 0 && type != 1)
        return std::nullopt;
    GradientHeader header;
    header.type = VectorGradientType(type);
    const size_t headerFloats = type == 0 ? 4 : 6;
    const size_t headerBytes = headerFloats * sizeof(float);
    // A buffer shorter than its header sets no paint rather than being read past its end.
    if (!buffer || byteLength < headerBytes)
        return std::nullopt;
    std::memcpy(header.values.data(), buffer, headerBytes);
    header.stopCount = (byteLength - headerBytes) / 8;
    return header;
}

GradientStop readGradientStop(const GradientHeader& header, const void* buffer, size_t index)
{
    const size_t headerBytes = (header.type == VectorGradientType::Linear ? 4 : 6) * sizeof(float);
    const auto* at = static_cast<const uint8_t*>(buffer) + headerBytes + index * 8;
    float offset = 0;
    uint32_t packed = 0;
    std::memcpy(&offset, at, 4);
    std::memcpy(&packed, at + 4, 4);
    // A NaN offset would index outside the texels; it counts as 0.
    if (std::isnan(offset))
        offset = 0;
    return { offset, unpackColor(packed) };
}

void bakeGradient(std::span<const GradientStop> stops, std::array<uint8_t, gradientTextureBytes>& texels)
{
    texels.fill(0);
    if (stops.empty())
        return;
    const GradientStop start { 0, stops.front().color };
    const GradientStop end { 1, stops.back().color };
    bakeSpan(start, stops.front(), texels);
    for (size_t i = 0; i + 1 < stops.size(); i++)
        bakeSpan(stops[i], stops[i + 1], texels);
    bakeSpan(stops.back(), end, texels);
}

} // namespace vorel
