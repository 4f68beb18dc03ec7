// UIScreen: the main screen's facts: its bounds in points in the current
// orientation, its native scale and its brightness. Headless they are what the
// host or a test sets; the window sets them from the SDL window.
// REQUIRES: main thread only.
#pragma once

#include "platform/uikit/CGGeometry.h"

namespace vorel {

class UIScreen {
public:
    static UIScreen& mainScreen();

    CGRect bounds() const { return m_bounds; }
    void setBounds(CGRect bounds) { m_bounds = bounds; }
    float nativeScale() const { return m_nativeScale; }
    void setNativeScale(float scale) { m_nativeScale = scale; }
    float brightness() const { return m_brightness; }
    void setBrightness(float brightness) { m_brightness = brightness; }

    // Back to a 375 x 667 point screen at scale 2 and full brightness.
    void reset();

private:
    CGRect m_bounds { 0, 0, 375, 667 };
    float m_nativeScale { 2 };
    float m_brightness { 1 };
};

} // namespace vorel
