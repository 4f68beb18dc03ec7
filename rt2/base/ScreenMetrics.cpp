// One static record, because the GL viewport mapping, the touch conversion, the
// splash and the display list all read it without being handed a context.
// Everything a script or the view can feed in is converted to integers through
// clampToInteger, and the derived values never divide by a zero window size, so
// neither NaN nor infinity reaches the GL integers computed from them.
#include "rt2/base/ScreenMetrics.h"

#include "rt2/base/AsyncTaskPool.h"
#include "rt2/base/NumericClamp.h"

#include <cmath>
#include <cstdlib>

namespace vorel {

namespace {

struct Record {
    int32_t windowInnerWidth { 0 };
    int32_t windowInnerHeight { 0 };
    int32_t screenWidth { 0 };
    int32_t screenHeight { 0 };
    int32_t canvasWidth { 1 };
    int32_t canvasHeight { 1 };
    int32_t styleLeft { 0 };
    int32_t styleTop { 0 };
    int32_t styleWidth { 0 };
    int32_t styleHeight { 0 };
    float a { 1 };
    float b { 0 };
    float c { 0 };
    float d { 1 };
    float tx { 0 };
    float ty { 0 };
    float contentScale { 1 };
    float canvasScaleFactorX { 1 };
    float canvasScaleFactorY { 1 };
    float scaleX { 1 };
    float scaleY { 1 };
    float offsetX { 0 };
    float offsetY { 0 };
    bool valid { false };
    bool hasTransform { false };
    ScreenMetricsOwner* owner { nullptr };
};

Record s_metrics;

int32_t absoluteValue(int32_t value)
{
    // std::abs(INT32_MIN) overflows.
    return clampToInteger<int32_t>(std::abs(double(value)));
}

float finiteOr(float value, float fallback)
{
    return std::isfinite(value) ? value : fallback;
}

} // namespace

void ScreenMetrics::reset(ScreenMetricsOwner* owner)
{
    s_metrics = Record {};
    s_metrics.owner = owner;
}

void ScreenMetrics::setViewSize(float widthPoints, float heightPoints, float contentScale)
{
    s_metrics.screenWidth = clampToInteger<int32_t>(contentScale * widthPoints);
    s_metrics.screenHeight = clampToInteger<int32_t>(contentScale * heightPoints);
    s_metrics.windowInnerWidth = clampToInteger<int32_t>(float(s_metrics.screenWidth) / contentScale);
    s_metrics.windowInnerHeight = clampToInteger<int32_t>(float(s_metrics.screenHeight) / contentScale);
    s_metrics.contentScale = contentScale;
    recompute();
}

void ScreenMetrics::setCanvasWidth(int32_t width)
{
    Record& m = s_metrics;
    m.canvasWidth = width;
    if (m.hasTransform)
        m.styleWidth = clampToInteger<int32_t>(m.a * float(width) + m.b * float(m.canvasHeight));
    else if (!m.styleWidth)
        m.styleWidth = width;
    s_metrics.valid = true;
    recompute();
}

void ScreenMetrics::setCanvasHeight(int32_t height)
{
    Record& m = s_metrics;
    m.canvasHeight = height;
    if (m.hasTransform)
        m.styleHeight = clampToInteger<int32_t>(m.c * float(m.canvasWidth) + m.d * float(height));
    else if (!m.styleHeight)
        m.styleHeight = height;
    s_metrics.valid = true;
    recompute();
}

void ScreenMetrics::setCanvasStyleLeft(int32_t x)
{
    s_metrics.styleLeft = x;
    s_metrics.valid = true;
    recompute();
}

void ScreenMetrics::setCanvasStyleTop(int32_t y)
{
    s_metrics.styleTop = y;
    s_metrics.valid = true;
    recompute();
}

void ScreenMetrics::setCanvasStyleWidth(int32_t width)
{
    s_metrics.styleWidth = absoluteValue(width);
    s_metrics.valid = true;
    recompute();
}

void ScreenMetrics::setCanvasStyleHeight(int32_t height)
{
    s_metrics.styleHeight = absoluteValue(height);
    s_metrics.valid = true;
    recompute();
}

void ScreenMetrics::setCanvasStyleTransform(float a, float b, float c, float d, float tx, float ty)
{
    Record& m = s_metrics;
    if (b != 0 || c != 0) {
        // A rotation or skew cannot be expressed as a scale and offset: the host
        // view is framed with the swapped aspect ratio instead, on the next tick.
        AsyncTaskPool::postToMainThread([width = m.windowInnerWidth, height = m.windowInnerHeight] {
            if (s_metrics.owner)
                s_metrics.owner->adjustViewFrame(width, height);
        });
        return;
    }
    m.a = a;
    m.b = b;
    m.c = c;
    m.d = d;
    m.tx = tx;
    m.ty = ty;
    m.styleWidth = clampToInteger<int32_t>(float(m.canvasWidth) * a + float(m.canvasHeight) * b);
    m.styleHeight = clampToInteger<int32_t>(float(m.canvasWidth) * c + float(m.canvasHeight) * d);
    m.hasTransform = true;
    s_metrics.valid = true;
    recompute();
}

void ScreenMetrics::setCanvasScaleFactors(float x, float y)
{
    s_metrics.canvasScaleFactorX = x;
    s_metrics.canvasScaleFactorY = y;
}

void ScreenMetrics::recompute()
{
    Record& m = s_metrics;
    if (!m.valid)
        return;
    // Before the view is sized, or for a zero-sized view, the window size is 0:
    // that axis keeps the neutral scale 1 and offset 0 instead of dividing by it.
    const bool hasCanvas = m.canvasWidth && m.canvasHeight;
    m.scaleX = 1;
    m.scaleY = 1;
    m.offsetX = 0;
    m.offsetY = 0;
    if (m.windowInnerWidth) {
        const float innerWidth = float(m.windowInnerWidth);
        if (hasCanvas)
            m.scaleX = (float(m.screenWidth) / float(m.canvasWidth)) * float(m.styleWidth) / innerWidth;
        m.offsetX = (m.tx + float(m.styleLeft)) / innerWidth * float(m.screenWidth);
    }
    if (m.windowInnerHeight) {
        const float innerHeight = float(m.windowInnerHeight);
        if (hasCanvas)
            m.scaleY = (float(m.screenHeight) / float(m.canvasHeight)) * float(m.styleHeight) / innerHeight;
        m.offsetY = (m.ty + float(m.styleTop)) / innerHeight * float(m.screenHeight);
    }
    // A non-finite or overflowing transform from a script must not get through either.
    m.scaleX = finiteOr(m.scaleX, 1);
    m.scaleY = finiteOr(m.scaleY, 1);
    m.offsetX = finiteOr(m.offsetX, 0);
    m.offsetY = finiteOr(m.offsetY, 0);
}

float ScreenMetrics::getCanvasStyleLeft()
{
    return float(s_metrics.styleLeft);
}
float ScreenMetrics::getCanvasStyleTop()
{
    return float(s_metrics.styleTop);
}
float ScreenMetrics::getCanvasStyleWidth()
{
    return float(s_metrics.styleWidth);
}
float ScreenMetrics::getCanvasStyleHeight()
{
    return float(s_metrics.styleHeight);
}
int32_t ScreenMetrics::getWindowInnerWidth()
{
    return s_metrics.windowInnerWidth;
}
int32_t ScreenMetrics::getWindowInnerHeight()
{
    return s_metrics.windowInnerHeight;
}
int32_t ScreenMetrics::getScreenWidth()
{
    return s_metrics.screenWidth;
}
int32_t ScreenMetrics::getScreenHeight()
{
    return s_metrics.screenHeight;
}
float ScreenMetrics::getDevicePixelRatio()
{
    return s_metrics.contentScale;
}
float ScreenMetrics::getCanvasScaleFactorX()
{
    return s_metrics.canvasScaleFactorX;
}
float ScreenMetrics::getCanvasScaleFactorY()
{
    return s_metrics.canvasScaleFactorY;
}
float ScreenMetrics::getScaleX()
{
    return s_metrics.scaleX;
}
float ScreenMetrics::getScaleY()
{
    return s_metrics.scaleY;
}
float ScreenMetrics::getOffsetX()
{
    return s_metrics.offsetX;
}
float ScreenMetrics::getOffsetY()
{
    return s_metrics.offsetY;
}

} // namespace vorel
