// The heights of the bars screens size themselves by: a device whose key
// window has a bottom safe-area inset (a phone without a home button) has a
// top bar area of 88 points, a tab bar of 83 and a bottom gap of 34; any
// other 64, 49 and 0.
// REQUIRES: main thread only.
#pragma once

namespace vorel {

struct UIBarMetrics {
    float topBarHeight { 64 };
    float tabBarHeight { 49 };
    float bottomGap { 0 };

    // The metrics of the device now (UIApplication's window safe-area insets).
    static UIBarMetrics current();
};

} // namespace vorel
