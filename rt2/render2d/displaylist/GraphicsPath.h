// GraphicsPath: one path of a graphics node's vector drawing, as a list of
// float records that the raster replays into a 2D context: [1, x, y] move to,
// [2, x, y] line to, [3, cx, cy, x, y] quadratic curve to and
// [4, c1x, c1y, c2x, c2y, x, y] cubic curve to. A path is filled with a
// colour, filled with a gradient, or stroked.
// REQUIRES: main thread only.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace vorel {

class GraphicsPath {
public:
    static constexpr uint32_t solidFill = 1;
    static constexpr uint32_t gradientFill = 2;
    static constexpr uint32_t stroke = 3;

    static constexpr float moveToCommand = 1;
    static constexpr float lineToCommand = 2;
    static constexpr float curveToCommand = 3;
    static constexpr float cubicCurveToCommand = 4;

    virtual ~GraphicsPath();
    GraphicsPath(const GraphicsPath&) = delete;
    GraphicsPath& operator=(const GraphicsPath&) = delete;

    void moveTo(float x, float y);
    void lineTo(float x, float y);
    void curveTo(float cx, float cy, float x, float y);
    void cubicCurveTo(float c1x, float c1y, float c2x, float c2y, float x, float y);

    // A closed rectangle, starting with a move to (x, y).
    void appendRect(float x, float y, float w, float h);
    // A rectangle whose corners are quarter ellipses of ew x eh (eh of -1:
    // circles of ew); when the corners meet in the middle of both sides the
    // shape is the full ellipse. Negative corner sizes give the plain
    // rectangle.
    void appendRoundRect(float x, float y, float w, float h, float ew, float eh);
    // An elliptic arc from angle `start` to `end` (radians) as cubic curves of
    // at most about a quarter turn each, and at most four of them, so an arc
    // longer than a full turn stops after four. The arc starts with a move to
    // its first point unless that is the pen (penX, penY).
    void appendArc(float cx, float cy, float rx, float ry, float start, float end, bool anticlockwise);

    uint32_t kind;
    // Where an arc continues from; set by the node's drawArc only.
    float penX { 0 };
    float penY { 0 };
    std::vector<float> commands;

protected:
    explicit GraphicsPath(uint32_t pathKind)
        : kind(pathKind)
    {
    }
};

class SolidFillPath final : public GraphicsPath {
public:
    explicit SolidFillPath(uint32_t fillRgba)
        : GraphicsPath(solidFill)
        , rgba(fillRgba)
    {
    }

    uint32_t rgba; // 0xRRGGBBAA
};

class GradientFillPath final : public GraphicsPath {
public:
    // `words`: six f32 (the gradient box a·819.2, b·819.2, c·819.2, d·819.2,
    // tx, ty), then per stop an f32 ratio (0..1) and a u32 0xRRGGBBAA colour.
    // REQUIRES: words.size() is 6 + 2 × the stop count.
    GradientFillPath(int32_t type, std::span<const uint32_t> words);

    int32_t gradientType; // 0 linear, 1 radial
    int32_t dataSize; // bytes: 24 + 8 × the stop count
    std::vector<uint32_t> data;

    size_t stopCount() const { return (data.size() - 6) / 2; }
    float matrixValue(size_t index) const;
    float stopRatio(size_t stop) const;
    uint32_t stopColor(size_t stop) const { return data[6 + 2 * stop + 1]; }
};

class StrokePath final : public GraphicsPath {
public:
    StrokePath(int32_t strokeThickness, uint32_t strokeRgba)
        : GraphicsPath(stroke)
        , thickness(strokeThickness)
        , rgba(strokeRgba)
    {
    }

    int32_t thickness;
    uint32_t rgba; // 0xRRGGBBAA
};

} // namespace vorel
