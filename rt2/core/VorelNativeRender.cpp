// Rows 63-84 of vorel_native: the native display list, PNG data URLs and the
// photo album, game fonts and text heights.
#include "rt2/bindings/BindingArguments.h"
#include "rt2/core/CanvasServices.h"
#include "rt2/core/DisplayListServices.h"
#include "rt2/core/NativeContext.h"
#include "rt2/core/RuntimeServices.h"
#include "rt2/core/VorelNativeFunctions.h"

namespace vorel {

namespace {

VOREL_NATIVE_FUNCTION(nrInit)
{
    // The pattern of this part: look up the services of the calling script context, and outside an
    // engine skip the call and still return undefined.
    if (RuntimeServices* services = callingServices(ctx))
        services->displayListServices().nrInit();
    return JSValueMakeUndefined(ctx);
}

VOREL_NATIVE_FUNCTION(nrSetRenderMode)
{
    Arguments args(ctx, argc, argv);
    if (RuntimeServices* services = callingServices(ctx))
        services->displayListServices().nrSetRenderMode(args.int32(0));
    return JSValueMakeUndefined(ctx);
}

VOREL_NATIVE_FUNCTION(nrResize)
{
    Arguments args(ctx, argc, argv);
    // Both sizes stay floats and are not rounded or checked here, so fractions and zero reach the
    // display list as converted.
    if (RuntimeServices* services = callingServices(ctx))
        services->displayListServices().nrResize(args.float32(0), args.float32(1));
    return JSValueMakeUndefined(ctx);
}

VOREL_NATIVE_FUNCTION(nrUpdate)
{
    Arguments args(ctx, argc, argv);
    // The view borrows the script's typed data for this call only. A display list that needs the
    // contents later has to copy them before it returns.
    if (RuntimeServices* services = callingServices(ctx))
        services->displayListServices().nrUpdate(args.view(0));
    return JSValueMakeUndefined(ctx);
}

VOREL_NATIVE_FUNCTION(nrUpdateCallbackList)
{
    Arguments args(ctx, argc, argv);
    if (RuntimeServices* services = callingServices(ctx))
        services->displayListServices().nrUpdateCallbackList(args.float32(0));
    return JSValueMakeUndefined(ctx);
}

VOREL_NATIVE_FUNCTION(nrRender)
{
    if (RuntimeServices* services = callingServices(ctx))
        services->displayListServices().nrRender();
    return JSValueMakeUndefined(ctx);
}

VOREL_NATIVE_FUNCTION(nrRenderDisplayObject)
{
    // (id, float, bool, float, float, float, float): the floats go on in call
    // order, the bool right after the id.
    Arguments args(ctx, argc, argv);
    // Index 2 is left out because it holds the boolean. A call (7, 1.5, true, 2, 3, 4, 5) gives
    // the values 1.5, 2, 3, 4, 5, and passes 7 and true separately.
    const float values[5] = { args.float32(1), args.float32(3), args.float32(4), args.float32(5), args.float32(6) };
    if (RuntimeServices* services = callingServices(ctx))
        services->displayListServices().nrRenderDisplayObject(args.int32(0), args.boolean(2), values);
    return JSValueMakeUndefined(ctx);
}

VOREL_NATIVE_FUNCTION(nrRenderDisplayObject2)
{
    Arguments args(ctx, argc, argv);
    // Here the boolean comes last in the script call too, so the arguments go on in their own
    // order and need no array.
    if (RuntimeServices* services = callingServices(ctx))
        services->displayListServices().nrRenderDisplayObject2(
            args.int32(0), args.float32(1), args.float32(2), args.boolean(3));
    return JSValueMakeUndefined(ctx);
}

VOREL_NATIVE_FUNCTION(nrSendTextFieldData)
{
    Arguments args(ctx, argc, argv);
    if (RuntimeServices* services = callingServices(ctx))
        services->displayListServices().nrSendTextFieldData(args.int32(0), args.string(1));
    return JSValueMakeUndefined(ctx);
}

VOREL_NATIVE_FUNCTION(nrLocalToGlobal)
{
    Arguments args(ctx, argc, argv);
    RuntimeServices* services = callingServices(ctx);
    // The point comes back as one text, whose format the display list decides. Outside an engine
    // it is the empty text, so script code that parses the result has to allow for that.
    return makeScriptString(ctx,
        services ? services->displayListServices().nrLocalToGlobal(args.int32(0), args.float32(1), args.float32(2))
                 : std::string());
}

VOREL_NATIVE_FUNCTION(nrGlobalToLocal)
{
    Arguments args(ctx, argc, argv);
    RuntimeServices* services = callingServices(ctx);
    // The counterpart of nrLocalToGlobal, with the same arguments (an id and two floats) and the
    // same empty text outside an engine.
    return makeScriptString(ctx,
        services ? services->displayListServices().nrGlobalToLocal(args.int32(0), args.float32(1), args.float32(2))
                 : std::string());
}

VOREL_NATIVE_FUNCTION(nrGetPixels)
{
    Arguments args(ctx, argc, argv);
    // The pixels go back through the script's own array, the fifth argument, and not through the
    // return value. The view is a named local because a temporary could not bind to a non-const
    // reference, which is how VorelNativeServices declares this parameter.
    MutableTypedArrayView destination = args.mutableView(4);
    // Outside an engine the script's array is left as it was, and the undefined result does not
    // show it.
    if (RuntimeServices* services = callingServices(ctx))
        services->displayListServices().nrGetPixels(
            args.int32(0), args.int32(1), args.int32(2), args.int32(3), destination);
    return JSValueMakeUndefined(ctx);
}

VOREL_NATIVE_FUNCTION(nrActiveBuffer)
{
    Arguments args(ctx, argc, argv);
    if (RuntimeServices* services = callingServices(ctx))
        services->displayListServices().nrActiveBuffer(args.int32(0), args.int32(1), args.int32(2));
    return JSValueMakeUndefined(ctx);
}

VOREL_NATIVE_FUNCTION(nrSetCustomFont)
{
    Arguments args(ctx, argc, argv);
    // Two texts go on in call order; whether the font could be used is not reported to the script.
    if (RuntimeServices* services = callingServices(ctx))
        services->displayListServices().nrSetCustomFont(args.string(0), args.string(1));
    return JSValueMakeUndefined(ctx);
}

// The four text-field measures: one node id in, one number out.
template <double (DisplayListServices::*measure)(int32_t)> VOREL_NATIVE_FUNCTION(nrMeasure)
{
    Arguments args(ctx, argc, argv);
    RuntimeServices* services = callingServices(ctx);
    // The method is a template argument, so each measure becomes a function of its own with the
    // plain callback signature, which has no room for an extra pointer. The parentheses are needed
    // because .* binds more loosely than the call.
    return makeJSNumber(ctx, services ? (services->displayListServices().*measure)(args.int32(0)) : 0);
}

VOREL_NATIVE_FUNCTION(toDataUrl)
{
    Arguments args(ctx, argc, argv);
    // The view does not own the pixels; it refers to the script's data, which has to stay
    // unchanged until the data URL is made.
    TypedArrayView pixels = args.view(0);
    RuntimeServices* services = callingServices(ctx);
    return makeScriptString(
        ctx, services ? services->canvasServices().toDataUrl(pixels, args.int32(1), args.int32(2)) : std::string());
}

VOREL_NATIVE_FUNCTION(saveToFile)
{
    Arguments args(ctx, argc, argv);
    // Nothing comes back from the save, so a script cannot learn from this call whether it worked.
    if (RuntimeServices* services = callingServices(ctx))
        services->canvasServices().saveToFile(args.string(0), args.string(1));
    return JSValueMakeUndefined(ctx);
}

VOREL_NATIVE_FUNCTION(gameLoadFont)
{
    Arguments args(ctx, argc, argv);
    // Fonts are loaded through the context and not through the canvas services, although the text
    // measuring below uses those.
    NativeContext* context = callingContext(ctx);
    return makeScriptString(ctx, context ? context->gameLoadFont(args.string(0)) : std::string());
}

VOREL_NATIVE_FUNCTION(getTextHeight)
{
    Arguments args(ctx, argc, argv);
    RuntimeServices* services = callingServices(ctx);
    // Takes two texts, a float and two booleans, with no display list node involved. That sets it
    // apart from nrGetTextHeight, which measures the node with the given id.
    return makeJSNumber(ctx,
        services ? services->canvasServices().getTextHeight(
            args.string(0), args.string(1), args.float32(2), args.boolean(3), args.boolean(4))
                 : 0);
}

// The order is the row order, from nrInit at 63 to getTextHeight at 84. The four nrMeasure
// instances are rows 77 to 80; each name has to stay paired with the method of the same name,
// since their equal signatures let a mix-up compile.
const JSFunctionEntry renderFunctions[] = {
    { "nrInit", nrInit },
    { "nrSetRenderMode", nrSetRenderMode },
    { "nrResize", nrResize },
    { "nrUpdate", nrUpdate },
    { "nrUpdateCallbackList", nrUpdateCallbackList },
    { "nrRender", nrRender },
    { "nrRenderDisplayObject", nrRenderDisplayObject },
    { "nrRenderDisplayObject2", nrRenderDisplayObject2 },
    { "nrSendTextFieldData", nrSendTextFieldData },
    { "nrLocalToGlobal", nrLocalToGlobal },
    { "nrGlobalToLocal", nrGlobalToLocal },
    { "nrGetPixels", nrGetPixels },
    { "nrActiveBuffer", nrActiveBuffer },
    { "nrSetCustomFont", nrSetCustomFont },
    { "nrGetTextFieldWidth", nrMeasure<&DisplayListServices::nrGetTextFieldWidth> },
    { "nrGetTextFieldHeight", nrMeasure<&DisplayListServices::nrGetTextFieldHeight> },
    { "nrGetTextWidth", nrMeasure<&DisplayListServices::nrGetTextWidth> },
    { "nrGetTextHeight", nrMeasure<&DisplayListServices::nrGetTextHeight> },
    { "toDataUrl", toDataUrl },
    { "saveToFile", saveToFile },
    { "gameLoadFont", gameLoadFont },
    { "getTextHeight", getTextHeight },
};
// Rows 63 to 84 include both ends, so 84 - 63 + 1 = 22 entries.
static_assert(std::size(renderFunctions) == 22, "rows 63-84");

} // namespace

std::span<const JSFunctionEntry> vorelNativeRenderFunctions()
{
    // Converts the static array to a span with its length; the entries are shared and not copied.
    return renderFunctions;
}

} // namespace vorel
