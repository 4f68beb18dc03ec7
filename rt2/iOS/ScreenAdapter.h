// ScreenAdapter: the rectangle of the window the game may use: the main
// screen's bounds less the cut-out side's safe-area inset (unless the game may
// draw into the cut-out). Also records, once, the screen's portrait size and,
// when a cut-out is used, its height: the screen facts scripts see.
// REQUIRES: main thread only.
#pragma once

#include "platform/uikit/CGGeometry.h"

namespace vorel {

// The process-wide screen facts the root view publishes.
struct RootViewScreenFacts {
    float physicalScreenWidth { 0 }; // points, portrait; 0: not yet laid out
    float physicalScreenHeight { 0 };
    bool hasCutout { false };
    float cutoutHeight { 0 };
    // Always 0: the platform reports no cut-out width.
    float cutoutWidth() const { return 0; }

    static RootViewScreenFacts& shared();
};

class ScreenAdapter {
public:
    // Starts as the main screen's bounds.
    ScreenAdapter();

    // Recomputes the safe rectangle; true when it changed.
    bool update(bool useCutout);
    // The part of `rect` inside the safe rectangle; `rect` when they do not meet.
    CGRect containerFrame(CGRect rect) const;
    CGRect safeRect() const { return m_safeRect; }

private:
    CGRect m_safeRect;
};

} // namespace vorel
