// The display list's process-wide holder and renderer and the nr back ends
// that make, size and read them. The holder goes before the renderer at
// teardown so that its last deferred deletions (render targets among them)
// still find the renderer's GL context.
#include "rt2/render2d/displaylist/NativeRenderFunctions.h"

#include "rt2/base/MainThread.h"
#include "rt2/base/NumericClamp.h"
#include "rt2/base/ScreenMetrics.h"
#include "rt2/core/NativeContext.h"
#include "rt2/render2d/displaylist/CustomFontMap.h"
#include "rt2/render2d/displaylist/DisplayListHolder.h"
#include "rt2/render2d/displaylist/FontTextMeasurer.h"
#include "rt2/render2d/displaylist/OpenGLRenderer.h"

#include <memory>
#include <optional>
#include <utility>

namespace vorel {

namespace {

std::unique_ptr<DisplayListHolder>& holderSlot()
{
    static std::unique_ptr<DisplayListHolder> holder;
    return holder;
}

std::unique_ptr<OpenGLRenderer>& rendererSlot()
{
    static std::unique_ptr<OpenGLRenderer> renderer;
    return renderer;
}

// Text fields measure through the font system while the display list lives.
struct TextMeasuring {
    FontTextMeasurer measurer;
    TextMeasurerScope scope { &measurer };
};

std::unique_ptr<TextMeasuring>& measuringSlot()
{
    static std::unique_ptr<TextMeasuring> measuring;
    return measuring;
}

// A size asked for before nrInit made the renderer: the renderer takes it
// when it is made, so a game that sizes its screen first does not draw into
// an empty one (pinned by DisplayListScriptTest.ASizeGivenBeforeInitSizesTheScreenItMakes).
struct ScreenSize {
    float width { 0 };
    float height { 0 };
};

std::optional<ScreenSize>& sizeBeforeInit()
{
    static std::optional<ScreenSize> size;
    return size;
}

void resizeRenderer(OpenGLRenderer& renderer, float width, float height)
{
    if (renderer.gl())
        renderer.resize(width, height);
    else
        renderer.setPendingResize(width, height);
}

} // namespace

DisplayListHolder* displayListHolder()
{
    VOREL_ASSERT_MAIN_THREAD();
    return holderSlot().get();
}

OpenGLRenderer* currentOpenGLRenderer()
{
    VOREL_ASSERT_MAIN_THREAD();
    return rendererSlot().get();
}

void nrInit(NativeContext& context)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (!holderSlot())
        holderSlot() = std::make_unique<DisplayListHolder>();
    if (!measuringSlot())
        measuringSlot() = std::make_unique<TextMeasuring>();
    if (!rendererSlot()) {
        const RenderingRuntime runtime { context.glContext.get(), context.runtimeMode };
        rendererSlot() = std::make_unique<OpenGLRenderer>(holderSlot().get(), runtime);
        if (const std::optional<ScreenSize> size = std::exchange(sizeBeforeInit(), std::nullopt))
            resizeRenderer(*rendererSlot(), size->width, size->height);
    }
    context.nativeRendererReady = true;
}

void nrResize(float width, float height)
{
    VOREL_ASSERT_MAIN_THREAD();
    const int32_t scaledWidth = clampToInteger<int32_t>(width * ScreenMetrics::getCanvasScaleFactorX());
    const int32_t scaledHeight = clampToInteger<int32_t>(height * ScreenMetrics::getCanvasScaleFactorY());
    ScreenMetrics::setCanvasWidth(scaledWidth);
    ScreenMetrics::setCanvasHeight(scaledHeight);
    if (OpenGLRenderer* renderer = currentOpenGLRenderer())
        resizeRenderer(*renderer, float(scaledWidth), float(scaledHeight));
    else
        sizeBeforeInit() = ScreenSize { float(scaledWidth), float(scaledHeight) };
}

void nrActiveBuffer(int32_t bufferId, int32_t width, int32_t height)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (OpenGLRenderer* renderer = currentOpenGLRenderer())
        renderer->activeBuffer(bufferId, width, height);
}

void nrGetPixels(int32_t x, int32_t y, int32_t width, int32_t height, MutableTypedArrayView& destination)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (OpenGLRenderer* renderer = currentOpenGLRenderer())
        renderer->getPixels(x, y, width, height, destination.data(), destination.byteLength());
}

void nrDestroy()
{
    VOREL_ASSERT_MAIN_THREAD();
    clearCustomFonts();
    sizeBeforeInit().reset();
    holderSlot().reset();
    rendererSlot().reset();
    measuringSlot().reset();
}

} // namespace vorel
