// DrawTarget: the drawing state of the screen or of one offscreen target while
// the display list is walked: its size, the transform and colour applied to
// every quad, and the clip and mask state the traversal keeps for it.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

namespace vorel {

class FilterRecord;
class RenderTarget;

// Six floats a, b, c, d, tx, ty mapping (x, y) to (a x + c y + tx, b x + d y + ty).
struct DrawMatrix {
    float a { 1 };
    float b { 0 };
    float c { 0 };
    float d { 1 };
    float tx { 0 };
    float ty { 0 };
};

struct DrawTarget {
    float width { 3.0f };
    float height { 3.0f };
    DrawMatrix matrix;
    float alpha { 1.0f };
    // Red in the low byte.
    uint32_t tint { 0xFFFFFF };
    bool scissorInUse { false };
    int32_t stencilDepth { 0 };
    // While set, draws carry this filter. Borrowed from FilterTable.
    FilterRecord* filter { nullptr };
    // Null for the screen.
    RenderTarget* target { nullptr };
    uint32_t targetId { 0 };
    float pendingOffsetX { 0 };
    float pendingOffsetY { 0 };
    bool stencilOn { false };
    bool scissorOn { false };
    // x, y, width, height of the active scissor rectangle.
    std::optional<std::array<float, 4>> scissorRect;

    // The matrix M becomes M · (a, b, c, d, tx, ty); a pure translation only
    // moves M's translation.
    void transform(float a, float b, float c, float d, float tx, float ty);
    // Multiplies the pending offset in as a translation and zeroes it.
    void applyPendingOffset();
    // Turns the scissor on with this rectangle; while it is on, the first
    // rectangle stays.
    void enableScissor(float x, float y, float width, float height);
};

} // namespace vorel
