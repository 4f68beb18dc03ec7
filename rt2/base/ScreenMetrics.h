// ScreenMetrics: the process-wide record of how the main canvas sits on the
// screen: window size in points, framebuffer size in pixels, canvas backing
// size, the canvas's style box and transform, and the scale and offset derived
// from them that map canvas pixels to screen pixels.
// REQUIRES: everything here runs on the main thread.
#pragma once

#include <cstdint>

namespace vorel {

// Whoever frames the host view: receives the request to frame it anew when a
// rotating or skewing style transform is set (the runtime context).
class ScreenMetricsOwner {
public:
    virtual ~ScreenMetricsOwner() = default;
    virtual void adjustViewFrame(int32_t innerWidth, int32_t innerHeight) = 0;
};

class ScreenMetrics {
public:
    ScreenMetrics() = delete;

    // Every field back to its initial value; `owner` (may be null) is borrowed
    // and must stay valid until the next reset().
    static void reset(ScreenMetricsOwner* owner);

    // The GL view's size in points and its content scale (start and resize).
    static void setViewSize(float widthPoints, float heightPoints, float contentScale);

    static void setCanvasWidth(int32_t width);
    static void setCanvasHeight(int32_t height);
    static void setCanvasStyleLeft(int32_t x);
    static void setCanvasStyleTop(int32_t y);
    // Stored as absolute values.
    static void setCanvasStyleWidth(int32_t width);
    static void setCanvasStyleHeight(int32_t height);
    // A scale-only transform (b = c = 0) is stored; any other asks the owner,
    // from the main-thread task list, to frame the host view anew.
    static void setCanvasStyleTransform(float a, float b, float c, float d, float tx, float ty);
    static void setCanvasScaleFactors(float x, float y);

    static float getCanvasStyleLeft();
    static float getCanvasStyleTop();
    static float getCanvasStyleWidth();
    static float getCanvasStyleHeight();
    static int32_t getWindowInnerWidth();
    static int32_t getWindowInnerHeight();
    static int32_t getScreenWidth();
    static int32_t getScreenHeight();
    static float getDevicePixelRatio();
    static float getCanvasScaleFactorX();
    static float getCanvasScaleFactorY();
    static float getScaleX();
    static float getScaleY();
    static float getOffsetX();
    static float getOffsetY();

private:
    static void recompute();
};

} // namespace vorel
