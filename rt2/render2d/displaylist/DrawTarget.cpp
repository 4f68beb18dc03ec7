// The DrawTarget operations the scene traversal uses to move the drawing
// state down the tree.
#include "rt2/render2d/displaylist/DrawTarget.h"

namespace vorel {

void DrawTarget::transform(float a, float b, float c, float d, float tx, float ty)
{
    DrawMatrix& m = matrix;
    // Uses the old a to d, so it must run before they change: with a = 2, c = 0 and tx = 10,
    // moving by 5 gives 20.
    const float newTx = m.a * tx + m.c * ty + m.tx;
    const float newTy = m.b * tx + m.d * ty + m.ty;
    if (a != 1 || b != 0 || c != 0 || d != 1) {
        // m refers to the member itself, and the c and d lines still need the a and b overwritten
        // before them.
        const DrawMatrix old = m;
        m.a = a * old.a + b * old.c;
        m.b = a * old.b + b * old.d;
        m.c = c * old.a + d * old.c;
        m.d = c * old.b + d * old.d;
    }
    m.tx = newTx;
    m.ty = newTy;
}

void DrawTarget::applyPendingOffset()
{
    if (pendingOffsetX == 0 && pendingOffsetY == 0)
        return;
    matrix.tx += matrix.a * pendingOffsetX + matrix.c * pendingOffsetY;
    matrix.ty += matrix.b * pendingOffsetX + matrix.d * pendingOffsetY;
    // Zeroed so that a second call does not shift the matrix again.
    pendingOffsetX = 0;
    pendingOffsetY = 0;
}

void DrawTarget::enableScissor(float x, float y, float width, float height)
{
    // A nested rectangle is dropped, not intersected with the active one.
    if (scissorOn)
        return;
    scissorOn = true;
    scissorRect = std::array<float, 4> { x, y, width, height };
}

} // namespace vorel
