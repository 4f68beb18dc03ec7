// Rows 25-41 of vorel_native: the window and main-canvas layout kept by the
// screen metrics, canvases and their rendering contexts, runtime options and
// the frame rate.
#include "rt2/base/RuntimeOptions.h"
#include "rt2/base/ScreenMetrics.h"
#include "rt2/bindings/BindingArguments.h"
#include "rt2/core/HTMLCanvasElement.h"
#include "rt2/core/NativeContext.h"
#include "rt2/core/VorelNativeFunctions.h"

namespace vorel {

namespace {

// The script object of `object`, or JS null when there is none.
JSValueRef scriptObjectOrNull(JSContextRef ctx, CoreObject* object)
{
    // Two cases end as JS null: there is no object, or the conversion gave no value. A C++ null
    // must not be returned as if it were a script value.
    JSValueRef value = object ? coreObjectToJSValue(ctx, object) : nullptr;
    return value ? value : JSValueMakeNull(ctx);
}

VOREL_NATIVE_FUNCTION(getWindowInnerWidth)
{
    // The screen metrics are static, so this and the other metric functions need no context lookup
    // and also answer outside an engine.
    return makeJSNumber(ctx, ScreenMetrics::getWindowInnerWidth());
}

VOREL_NATIVE_FUNCTION(getWindowInnerHeight)
{
    return makeJSNumber(ctx, ScreenMetrics::getWindowInnerHeight());
}

VOREL_NATIVE_FUNCTION(setCanvasStyleLeft)
{
    // The four style setters convert to int32, so only whole numbers reach the metrics; the
    // transform below keeps floats. The temporary Arguments lives until the end of the statement,
    // long enough for the conversion.
    ScreenMetrics::setCanvasStyleLeft(Arguments(ctx, argc, argv).int32(0));
    return JSValueMakeUndefined(ctx);
}

VOREL_NATIVE_FUNCTION(setCanvasStyleTop)
{
    ScreenMetrics::setCanvasStyleTop(Arguments(ctx, argc, argv).int32(0));
    return JSValueMakeUndefined(ctx);
}

VOREL_NATIVE_FUNCTION(setCanvasStyleWidth)
{
    ScreenMetrics::setCanvasStyleWidth(Arguments(ctx, argc, argv).int32(0));
    return JSValueMakeUndefined(ctx);
}

VOREL_NATIVE_FUNCTION(setCanvasStyleHeight)
{
    ScreenMetrics::setCanvasStyleHeight(Arguments(ctx, argc, argv).int32(0));
    return JSValueMakeUndefined(ctx);
}

// The getters stand in the order top, left, while the setters stand as left, top. The table
// repeats this, so rows 31 and 32 are not parallel to rows 27 and 28.
VOREL_NATIVE_FUNCTION(getCanvasStyleTop)
{
    return makeJSNumber(ctx, ScreenMetrics::getCanvasStyleTop());
}

VOREL_NATIVE_FUNCTION(getCanvasStyleLeft)
{
    return makeJSNumber(ctx, ScreenMetrics::getCanvasStyleLeft());
}

VOREL_NATIVE_FUNCTION(getCanvasStyleWidth)
{
    return makeJSNumber(ctx, ScreenMetrics::getCanvasStyleWidth());
}

VOREL_NATIVE_FUNCTION(getCanvasStyleHeight)
{
    return makeJSNumber(ctx, ScreenMetrics::getCanvasStyleHeight());
}

VOREL_NATIVE_FUNCTION(setCanvasStyleTransform)
{
    Arguments args(ctx, argc, argv);
    // The six numbers are passed on in call order, with no check that they make a usable
    // transform.
    ScreenMetrics::setCanvasStyleTransform(
        args.float32(0), args.float32(1), args.float32(2), args.float32(3), args.float32(4), args.float32(5));
    return JSValueMakeUndefined(ctx);
}

VOREL_NATIVE_FUNCTION(getDevicePixelRatio)
{
    return makeJSNumber(ctx, ScreenMetrics::getDevicePixelRatio());
}

VOREL_NATIVE_FUNCTION(createCanvas)
{
    Arguments args(ctx, argc, argv);
    NativeContext* context = callingContext(ctx);
    if (!context)
        return JSValueMakeNull(ctx);
    // The local reference keeps the new canvas alive until its script object has been looked up; a
    // null canvas becomes JS null in the helper.
    ObjectRef<HTMLCanvasElement> canvas = context->createCanvas(args.boolean(0));
    return scriptObjectOrNull(ctx, canvas.get());
}

VOREL_NATIVE_FUNCTION(getContext)
{
    Arguments args(ctx, argc, argv);
    // Null when the first argument is not a canvas element, and the script then gets null. The
    // canvas does the work itself, so no engine lookup is needed.
    HTMLCanvasElement* canvas = args.native<HTMLCanvasElement>(0);
    if (!canvas)
        return JSValueMakeNull(ctx);
    ObjectRef<CoreObject> renderingContext = canvas->getContext(args.int32(1), args.uint32(2));
    return scriptObjectOrNull(ctx, renderingContext.get());
}

VOREL_NATIVE_FUNCTION(nrSetCanvasScaleFactor)
{
    // The first value is not used.
    Arguments args(ctx, argc, argv);
    // A script call (1, 2, 3) therefore sets the factors 2 and 3.
    ScreenMetrics::setCanvasScaleFactors(args.float32(1), args.float32(2));
    return JSValueMakeUndefined(ctx);
}

VOREL_NATIVE_FUNCTION(getOption)
{
    Arguments args(ctx, argc, argv);
    const std::string key = args.string(0);
    // Asking has() first keeps two cases apart: an option that is not set gives JS null, while one
    // set to the empty text gives "".
    if (!RuntimeOptions::has(key))
        return JSValueMakeNull(ctx);
    return makeScriptString(ctx, RuntimeOptions::get(key));
}

VOREL_NATIVE_FUNCTION(setFrameRate)
{
    Arguments args(ctx, argc, argv);
    // The rate is not checked here, so zero and negative numbers reach the context too.
    if (NativeContext* context = callingContext(ctx))
        context->setFrameRate(args.int32(0));
    return JSValueMakeUndefined(ctx);
}

// Positions are row numbers, from getWindowInnerWidth at 25 to setFrameRate at 41, so a new entry
// in the middle would renumber what follows.
const JSFunctionEntry screenFunctions[] = {
    { "getWindowInnerWidth", getWindowInnerWidth },
    { "getWindowInnerHeight", getWindowInnerHeight },
    { "setCanvasStyleLeft", setCanvasStyleLeft },
    { "setCanvasStyleTop", setCanvasStyleTop },
    { "setCanvasStyleWidth", setCanvasStyleWidth },
    { "setCanvasStyleHeight", setCanvasStyleHeight },
    { "getCanvasStyleTop", getCanvasStyleTop },
    { "getCanvasStyleLeft", getCanvasStyleLeft },
    { "getCanvasStyleWidth", getCanvasStyleWidth },
    { "getCanvasStyleHeight", getCanvasStyleHeight },
    { "setCanvasStyleTransform", setCanvasStyleTransform },
    { "getDevicePixelRatio", getDevicePixelRatio },
    { "createCanvas", createCanvas },
    { "getContext", getContext },
    { "nrSetCanvasScaleFactor", nrSetCanvasScaleFactor },
    { "getOption", getOption },
    { "setFrameRate", setFrameRate },
};
// 41 - 25 + 1 = 17 entries; the check covers the count and not the order.
static_assert(std::size(screenFunctions) == 17, "rows 25-41");

} // namespace

std::span<const JSFunctionEntry> vorelNativeScreenFunctions()
{
    return screenFunctions;
}

} // namespace vorel
