// The 38 functions of the 2D context's script class, each in the binding
// frame's four steps. The argument count picks the form of drawImage,
// drawCanvas and the two style setters; any other count does nothing.
#include "rt2/render2d/Canvas2DBindings.h"

#include "rt2/base/MainThread.h"
#include "rt2/bindings/BindingArguments.h"
#include "rt2/bindings/BindingClasses.h"
#include "rt2/bindings/BindingFunction.h"
#include "rt2/bindings/BindingProperties.h"
#include "rt2/graphics/Image.h"
#include "rt2/graphics/ImageBinding.h"
#include "rt2/render2d/CanvasRenderingContext2D.h"

#include <span>

namespace vorel {

namespace {

using Context = CanvasRenderingContext2D;

// The result of the functions here that only act on the context; just nativeGetTextWidth and
// toTempFilePathSync return something else.
JSValueRef undefined(JSContextRef ctx)
{
    return JSValueMakeUndefined(ctx);
}

// Shorthand for the coordinate arguments. Script numbers are doubles, so a value is rounded to the
// nearest float: 0.1 does not survive exactly.
float f(const Arguments& args, size_t index)
{
    return args.float32(index);
}

JSValueRef scale(JSContextRef ctx, Context& c, const Arguments& args)
{
    c.scale(f(args, 0), f(args, 1));
    return undefined(ctx);
}

JSValueRef rotate(JSContextRef ctx, Context& c, const Arguments& args)
{
    c.rotate(f(args, 0));
    return undefined(ctx);
}

JSValueRef translate(JSContextRef ctx, Context& c, const Arguments& args)
{
    c.translate(f(args, 0), f(args, 1));
    return undefined(ctx);
}

// Passes the six numbers on in script order. In the canvas order a, b, c, d, e, f, the call (2, 0,
// 0, 2, 10, 20) scales by 2 and moves by (10, 20).
JSValueRef transform(JSContextRef ctx, Context& c, const Arguments& args)
{
    c.transform(f(args, 0), f(args, 1), f(args, 2), f(args, 3), f(args, 4), f(args, 5));
    return undefined(ctx);
}

JSValueRef setTransform(JSContextRef ctx, Context& c, const Arguments& args)
{
    c.setTransform(f(args, 0), f(args, 1), f(args, 2), f(args, 3), f(args, 4), f(args, 5));
    return undefined(ctx);
}

// The unnamed parameter keeps the signature that bindingFunction is given for every entry of the
// table; arguments a script passes here are ignored.
JSValueRef save(JSContextRef ctx, Context& c, const Arguments&)
{
    c.save();
    return undefined(ctx);
}

JSValueRef restore(JSContextRef ctx, Context& c, const Arguments&)
{
    c.restore();
    return undefined(ctx);
}

JSValueRef nativeDrawImage(JSContextRef ctx, Context& c, const Arguments& args)
{
    Image* image = args.native<Image>(0);
    // The count includes the image itself, so a script call with an image and a position arrives
    // as 3, one with a size added as 5, and one with source and destination rectangles as 9.
    switch (args.count()) {
    case 3:
        c.drawImage(image, f(args, 1), f(args, 2));
        break;
    case 5:
        c.drawImage(image, f(args, 1), f(args, 2), f(args, 3), f(args, 4));
        break;
    case 9:
        c.drawImage(
            image, f(args, 1), f(args, 2), f(args, 3), f(args, 4), f(args, 5), f(args, 6), f(args, 7), f(args, 8));
        break;
    default:
        break;
    }
    return undefined(ctx);
}

JSValueRef nativeDrawCanvas(JSContextRef ctx, Context& c, const Arguments& args)
{
    RenderingCanvas* canvas = args.native<RenderingCanvas>(0);
    // The same three forms as nativeDrawImage, but argument 0 must be a canvas: the two native
    // types are unwrapped differently, which is why scripts need two functions.
    switch (args.count()) {
    case 3:
        c.drawCanvas(canvas, f(args, 1), f(args, 2));
        break;
    case 5:
        c.drawCanvas(canvas, f(args, 1), f(args, 2), f(args, 3), f(args, 4));
        break;
    case 9:
        c.drawCanvas(
            canvas, f(args, 1), f(args, 2), f(args, 3), f(args, 4), f(args, 5), f(args, 6), f(args, 7), f(args, 8));
        break;
    default:
        break;
    }
    return undefined(ctx);
}

// The operation arrives as an integer code, not as the canvas standard's name, and is passed on
// without a range check here.
JSValueRef nativeSetComposite(JSContextRef ctx, Context& c, const Arguments& args)
{
    c.setCompositeOperation(args.int32(0));
    return undefined(ctx);
}

JSValueRef nativeSetGlobalAlpha(JSContextRef ctx, Context& c, const Arguments& args)
{
    c.setGlobalAlpha(f(args, 0));
    return undefined(ctx);
}

// One argument is a plain colour, two are a paint kind and its gradient data. With any other count
// the current fill style stays as it was.
JSValueRef nativeSetFillStyle(JSContextRef ctx, Context& c, const Arguments& args)
{
    // Read unsigned because a packed colour uses all 32 bits: 0xFF0000FF is 4278190335, above the
    // int32 maximum of 2147483647.
    if (args.count() == 1)
        c.setFillColor(args.uint32(0));
    else if (args.count() == 2) {
        // One view gives both the pointer and the length, so the two describe the same array. The
        // length is in bytes, not elements: a Float32Array of 6 numbers gives 24.
        const TypedArrayView gradient = args.view(1);
        c.setFillPaint(args.int32(0), gradient.data(), gradient.byteLength());
    }
    return undefined(ctx);
}

// Mirrors nativeSetFillStyle for strokes; a change to the argument forms of one belongs in the
// other too, since scripts pass both the same way.
JSValueRef nativeSetStrokeStyle(JSContextRef ctx, Context& c, const Arguments& args)
{
    if (args.count() == 1)
        c.setStrokeColor(args.uint32(0));
    else if (args.count() == 2) {
        const TypedArrayView gradient = args.view(1);
        c.setStrokePaint(args.int32(0), gradient.data(), gradient.byteLength());
    }
    return undefined(ctx);
}

JSValueRef nativeSetLineWidth(JSContextRef ctx, Context& c, const Arguments& args)
{
    c.setLineWidth(f(args, 0));
    return undefined(ctx);
}

JSValueRef nativeSetLineCap(JSContextRef ctx, Context& c, const Arguments& args)
{
    c.setLineCap(args.int32(0));
    return undefined(ctx);
}

JSValueRef nativeSetFontInfo(JSContextRef ctx, Context& c, const Arguments& args)
{
    c.setFontInfo(f(args, 0), args.boolean(1), args.boolean(2));
    return undefined(ctx);
}

JSValueRef clearRect(JSContextRef ctx, Context& c, const Arguments& args)
{
    c.clearRect(args.int32(0), args.int32(1), args.int32(2), args.int32(3));
    return undefined(ctx);
}

JSValueRef beginPath(JSContextRef ctx, Context& c, const Arguments&)
{
    c.beginPath();
    return undefined(ctx);
}

JSValueRef closePath(JSContextRef ctx, Context& c, const Arguments&)
{
    c.closePath();
    return undefined(ctx);
}

JSValueRef clip(JSContextRef ctx, Context& c, const Arguments&)
{
    c.clip();
    return undefined(ctx);
}

JSValueRef fill(JSContextRef ctx, Context& c, const Arguments&)
{
    c.fill();
    return undefined(ctx);
}

JSValueRef stroke(JSContextRef ctx, Context& c, const Arguments&)
{
    c.stroke();
    return undefined(ctx);
}

JSValueRef fillRect(JSContextRef ctx, Context& c, const Arguments& args)
{
    c.fillRect(f(args, 0), f(args, 1), f(args, 2), f(args, 3));
    return undefined(ctx);
}

JSValueRef rect(JSContextRef ctx, Context& c, const Arguments& args)
{
    c.rect(f(args, 0), f(args, 1), f(args, 2), f(args, 3));
    return undefined(ctx);
}

JSValueRef moveTo(JSContextRef ctx, Context& c, const Arguments& args)
{
    c.moveTo(f(args, 0), f(args, 1));
    return undefined(ctx);
}

JSValueRef lineTo(JSContextRef ctx, Context& c, const Arguments& args)
{
    c.lineTo(f(args, 0), f(args, 1));
    return undefined(ctx);
}

JSValueRef quadraticCurveTo(JSContextRef ctx, Context& c, const Arguments& args)
{
    c.quadraticCurveTo(f(args, 0), f(args, 1), f(args, 2), f(args, 3));
    return undefined(ctx);
}

JSValueRef bezierCurveTo(JSContextRef ctx, Context& c, const Arguments& args)
{
    c.bezierCurveTo(f(args, 0), f(args, 1), f(args, 2), f(args, 3), f(args, 4), f(args, 5));
    return undefined(ctx);
}

// The flag is last in the script call but first in the native one: (50, 60, 20, 0, 3, true)
// becomes arc(true, 50, 60, 20, 0, 3). Keep the indices when touching the order.
JSValueRef nativeArc(JSContextRef ctx, Context& c, const Arguments& args)
{
    c.arc(args.boolean(5), f(args, 0), f(args, 1), f(args, 2), f(args, 3), f(args, 4));
    return undefined(ctx);
}

JSValueRef nativeSetFontPath(JSContextRef ctx, Context& c, const Arguments& args)
{
    c.setFontPath(args.string(0));
    return undefined(ctx);
}

// The width goes back as a plain number, not as the metrics object that measureText returns in the
// canvas standard.
JSValueRef nativeGetTextWidth(JSContextRef ctx, Context& c, const Arguments& args)
{
    return JSValueMakeNumber(ctx, c.measureText(args.string(0)));
}

// Baseline and alignment are passed as texts, whereas the composite operation and line cap are
// passed as integer codes.
JSValueRef nativeSetTextBaseline(JSContextRef ctx, Context& c, const Arguments& args)
{
    c.setTextBaseline(args.string(0));
    return undefined(ctx);
}

JSValueRef nativeSetTextAlign(JSContextRef ctx, Context& c, const Arguments& args)
{
    c.setTextAlign(args.string(0));
    return undefined(ctx);
}

// Text first, then the position. The canvas standard's optional fourth argument, a maximum width,
// is not read; the same holds for fillText.
JSValueRef strokeText(JSContextRef ctx, Context& c, const Arguments& args)
{
    c.strokeText(args.string(0), f(args, 1), f(args, 2));
    return undefined(ctx);
}

JSValueRef fillText(JSContextRef ctx, Context& c, const Arguments& args)
{
    c.fillText(args.string(0), f(args, 1), f(args, 2));
    return undefined(ctx);
}

// Arguments 0 to 3 are the four integers of the request and argument 4 is the array to fill. The
// pixels reach the script only through that array; the native call's own result is dropped.
JSValueRef nativeGetImageData(JSContextRef ctx, Context& c, const Arguments& args)
{
    // The view writes its bytes back when it ends, for destinations that are
    // not native byte arrays.
    Uint8ArrayView destination(args.context(), args.value(4));
    (void)c.getImageData(args.int32(0), args.int32(1), args.int32(2), args.int32(3),
        std::span<uint8_t>(destination.dataAs<uint8_t>(), destination.byteLength()));
    // The view ends as this function returns, so any write-back is done before the script runs on.
    // It must therefore stay a local that outlives the getImageData call.
    return undefined(ctx);
}

// The pixel array comes first here, with eight integers after it, while nativeGetImageData takes
// its array last.
JSValueRef nativePutImageData(JSContextRef ctx, Context& c, const Arguments& args)
{
    // Held in a local because the span below only borrows its bytes for the length of the call.
    const TypedArrayView pixels = args.view(0);
    c.putImageData(std::span<const uint8_t>(pixels.dataAs<const uint8_t>(), pixels.byteLength()), args.int32(1),
        args.int32(2), args.int32(3), args.int32(4), args.int32(5), args.int32(6), args.int32(7), args.int32(8));
    return undefined(ctx);
}

// Six integers, then a flag at index 6 and a float at index 7. The call is synchronous: the
// returned path is the script's result, converted to a script string.
JSValueRef toTempFilePathSync(JSContextRef ctx, Context& c, const Arguments& args)
{
    return makeJSStringValueFromStdString(ctx,
        c.toTempFilePathSync(args.int32(0), args.int32(1), args.int32(2), args.int32(3), args.int32(4), args.int32(5),
            args.boolean(6), f(args, 7)));
}

// No attribute is set, so the functions are neither read-only nor protected from deletion, and
// they show up when a script enumerates them.
constexpr JSPropertyAttributes none = kJSPropertyAttributeNone;

// Maps each script name to its function. The function is a template argument, so the binding frame
// is compiled once per entry and needs no lookup at call time. JavaScriptCore reads the table up
// to the entry with the null name, which must stay last.
const JSStaticFunction functions[] = {
    { "scale", bindingFunction<scale>, none },
    { "rotate", bindingFunction<rotate>, none },
    { "translate", bindingFunction<translate>, none },
    { "transform", bindingFunction<transform>, none },
    { "setTransform", bindingFunction<setTransform>, none },
    { "save", bindingFunction<save>, none },
    { "restore", bindingFunction<restore>, none },
    { "nativeDrawImage", bindingFunction<nativeDrawImage>, none },
    { "nativeDrawCanvas", bindingFunction<nativeDrawCanvas>, none },
    { "nativeSetComposite", bindingFunction<nativeSetComposite>, none },
    { "nativeSetGlobalAlpha", bindingFunction<nativeSetGlobalAlpha>, none },
    { "nativeSetFillStyle", bindingFunction<nativeSetFillStyle>, none },
    { "nativeSetLineWidth", bindingFunction<nativeSetLineWidth>, none },
    { "nativeSetLineCap", bindingFunction<nativeSetLineCap>, none },
    { "nativeSetStrokeStyle", bindingFunction<nativeSetStrokeStyle>, none },
    { "nativeSetFontInfo", bindingFunction<nativeSetFontInfo>, none },
    { "clearRect", bindingFunction<clearRect>, none },
    { "beginPath", bindingFunction<beginPath>, none },
    { "closePath", bindingFunction<closePath>, none },
    { "clip", bindingFunction<clip>, none },
    { "fill", bindingFunction<fill>, none },
    { "stroke", bindingFunction<stroke>, none },
    { "fillRect", bindingFunction<fillRect>, none },
    { "rect", bindingFunction<rect>, none },
    { "moveTo", bindingFunction<moveTo>, none },
    { "lineTo", bindingFunction<lineTo>, none },
    { "quadraticCurveTo", bindingFunction<quadraticCurveTo>, none },
    { "bezierCurveTo", bindingFunction<bezierCurveTo>, none },
    { "nativeArc", bindingFunction<nativeArc>, none },
    { "nativeSetFontPath", bindingFunction<nativeSetFontPath>, none },
    { "nativeGetTextWidth", bindingFunction<nativeGetTextWidth>, none },
    { "nativeSetTextBaseline", bindingFunction<nativeSetTextBaseline>, none },
    { "nativeSetTextAlign", bindingFunction<nativeSetTextAlign>, none },
    { "strokeText", bindingFunction<strokeText>, none },
    { "fillText", bindingFunction<fillText>, none },
    { "nativeGetImageData", bindingFunction<nativeGetImageData>, none },
    { "nativePutImageData", bindingFunction<nativePutImageData>, none },
    { "toTempFilePathSync", bindingFunction<toTempFilePathSync>, none },
    { nullptr, nullptr, 0 },
};
// 38 functions plus the null entry. Adding or removing a row without changing this number fails to
// compile; a function written above but left out of the table is not caught here.
static_assert(std::size(functions) == 38 + 1);

} // namespace

JSClassRef canvasRenderingContext2DClass()
{
    VOREL_ASSERT_MAIN_THREAD();
    // The lambda runs on the first call only. The reference JSClassCreate returns is kept in the
    // static and not released, so the class lasts as long as the process.
    static JSClassRef jsClass = [] {
        JSClassDefinition definition = kJSClassDefinitionEmpty;
        definition.className = "CanvasRenderingContext2D";
        // The empty definition leaves the class attributes at their default, with which
        // JavaScriptCore puts these functions on a prototype shared by the objects of the class.
        definition.staticFunctions = functions;
        // JavaScriptCore calls this when a script object of the class is garbage collected.
        definition.finalize = finalizeScriptObject;
        return JSClassCreate(&definition);
    }();
    return jsClass;
}

void registerCanvas2DBindings(JSContextRef ctx, JSObjectRef target)
{
    VOREL_ASSERT_MAIN_THREAD();
    registerImageBinding(ctx, target);
    // Uses the same class object that canvasRenderingContext2DClass hands out elsewhere, making it
    // now if nothing asked for it before. A script's attempt to construct one ends in
    // throwNotConstructor.
    installJSConstructor(ctx, target, canvasRenderingContext2DClass(), "CanvasRenderingContext2D", throwNotConstructor);
}

} // namespace vorel
