// The WebGL script classes and the context's functions. Each function takes
// the context behind `this` (none: undefined), converts its arguments by their
// WebGL types, calls the context operation of the same name and converts the
// result. Validation belongs to the context.
#include "rt2/graphics/WebGLBindings.h"

#include "rt2/base/MainThread.h"
#include "rt2/bindings/BindingArguments.h"
#include "rt2/bindings/BindingClasses.h"
#include "rt2/bindings/BindingFunction.h"
#include "rt2/bindings/BindingProperties.h"
#include "rt2/bindings/ScriptValueConversion.h"
#include "rt2/graphics/GLBatchBindings.h"
#include "rt2/graphics/Image.h"
#include "rt2/graphics/WebGLExtension.h"
#include "rt2/graphics/WebGLRenderingContext.h"

#include <array>
#include <cmath>
#include <optional>
#include <vector>

namespace vorel {

namespace {

// Ends every function that has no result, so a script calling it reads undefined, as WebGL
// specifies for calls that return nothing. It gives back a real undefined value, not a null
// JSValueRef.
JSValueRef undefined(JSContextRef ctx)
{
    return JSValueMakeUndefined(ctx);
}

// GLintptr and GLsizeiptr: the number truncated to a signed 64-bit integer.
// NaN reads as 0 and values beyond the range are clamped, so that the
// conversion is always defined.
int64_t int64At(const Arguments& args, size_t index)
{
    // Reads the script number as a double, which holds each integer exactly up to 2^53, so offsets
    // of that size lose nothing before the steps below. A 32-bit read would cut an offset of
    // 4294967296 down to 0.
    const double value = args.number(index);
    // Has to come before the comparisons. NaN compares false with everything, so it would fall
    // through both clamps and reach the cast, which is undefined behaviour in C++ for a value with
    // no integer counterpart.
    if (std::isnan(value))
        return 0;
    // No double equals INT64_MAX; the literal rounds up to 2^63, the first value that does not
    // fit. Hence >= and not >: with >, an input of exactly 2^63 would reach the cast. The largest
    // double below it, 2^63 - 1024, passes on and converts exactly.
    if (value >= 9223372036854775807.0)
        return INT64_MAX;
    // Here the bound is exact: -2^63 is both a double and INT64_MIN, so an input equal to it gives
    // the same result by the clamp as by the cast. Negative infinity ends here too, as positive
    // infinity does above.
    if (value <= -9223372036854775808.0)
        return INT64_MIN;
    // Within range now, so the cast is defined. It drops the fraction towards zero: 7.9 gives 7
    // and -7.9 gives -7, not -8.
    return int64_t(value);
}

// Scripts hold uniform locations as the GL location + 1, so that location 0
// is a true value; a missing or null location becomes -1, which GL ignores.
GLint locationAt(const Arguments& args, size_t index)
{
    // Undoes the offset: script value 1 is GL location 0, 5 is 4, and 0 is -1. The subtraction
    // runs in 64 bits because INT32_MIN - 1 would overflow a 32-bit int. Every uniform function
    // below must read its location through here; a plain int32(0) would set the next uniform's
    // slot.
    return GLint(int64_t(args.int32(index)) - 1);
}

// Used by the is* queries, so that scripts get true or false and a test such as `=== true` works,
// which it would not with the numbers 1 and 0.
JSValueRef makeJSBoolean(JSContextRef ctx, bool value)
{
    return JSValueMakeBoolean(ctx, value);
}

// Converts the names one by one in their order, so element i of the script array is texts[i]. An
// empty list passes a count of 0. getSupportedExtensions is its user.
JSValueRef makeJSStringArray(JSContextRef ctx, const std::vector<std::string>& texts)
{
    std::vector<JSValueRef> values;
    values.reserve(texts.size());
    for (const std::string& text : texts)
        values.push_back(makeJSStringValueFromStdString(ctx, text));
    return makeJSArray(ctx, values.size(), values.data());
}

} // namespace

// Not part of WebGL but an extra operation of this context. It shows the shape that
// bindingFunction takes as its template argument: script context, WebGL context, arguments. These
// functions share their names with the context's methods, so the `gl.` in front is what makes the
// call reach the method and not the function itself.
static JSValueRef drawToDrawingBuffer(JSContextRef ctx, WebGLRenderingContext& gl, const Arguments&)
{
    gl.drawToDrawingBuffer();
    return undefined(ctx);
}

// The argument is the GL enum of the unit, TEXTURE0 + i, not the bare index i: for unit 2 a script
// passes gl.TEXTURE2.
static JSValueRef activeTexture(JSContextRef ctx, WebGLRenderingContext& gl, const Arguments& args)
{
    gl.activeTexture(args.uint32(0));
    return undefined(ctx);
}

// The program comes first and the shader second, as in WebGL. Each argument is unwrapped to its
// own native type, so swapping the indexes would ask for a WebGLShader where the script passed a
// program.
static JSValueRef attachShader(JSContextRef ctx, WebGLRenderingContext& gl, const Arguments& args)
{
    gl.attachShader(args.native<WebGLProgram>(0), args.native<WebGLShader>(1));
    return undefined(ctx);
}

// Argument 1 is a plain attribute index, not a uniform location, so it is not shifted by one as
// locationAt does. In GL the binding takes effect at the next linkProgram, so scripts call this
// before linking.
static JSValueRef bindAttribLocation(JSContextRef ctx, WebGLRenderingContext& gl, const Arguments& args)
{
    gl.bindAttribLocation(args.native<WebGLProgram>(0), args.uint32(1), args.string(2));
    return undefined(ctx);
}

// The target enum picks the binding point, such as ARRAY_BUFFER or ELEMENT_ARRAY_BUFFER. In WebGL
// a script unbinds by passing null in place of the buffer.
static JSValueRef bindBuffer(JSContextRef ctx, WebGLRenderingContext& gl, const Arguments& args)
{
    gl.bindBuffer(args.uint32(0), args.native<WebGLBuffer>(1));
    return undefined(ctx);
}

// In WebGL, null in place of the framebuffer means the context's own drawing buffer. That need not
// be GL framebuffer 0, so the choice is left to the context and not made here.
static JSValueRef bindFramebuffer(JSContextRef ctx, WebGLRenderingContext& gl, const Arguments& args)
{
    gl.bindFramebuffer(args.uint32(0), args.native<WebGLFramebuffer>(1));
    return undefined(ctx);
}

static JSValueRef bindRenderbuffer(JSContextRef ctx, WebGLRenderingContext& gl, const Arguments& args)
{
    gl.bindRenderbuffer(args.uint32(0), args.native<WebGLRenderbuffer>(1));
    return undefined(ctx);
}

static JSValueRef bindTexture(JSContextRef ctx, WebGLRenderingContext& gl, const Arguments& args)
{
    gl.bindTexture(args.uint32(0), args.native<WebGLTexture>(1));
    return undefined(ctx);
}

// Red, green, blue and alpha in that order, read as 32-bit floats because that is what GL takes; a
// script's 0.1 therefore arrives as the nearest float, not the nearest double.
static JSValueRef blendColor(JSContextRef ctx, WebGLRenderingContext& gl, const Arguments& args)
{
    gl.blendColor(args.float32(0), args.float32(1), args.float32(2), args.float32(3));
    return undefined(ctx);
}

static JSValueRef blendEquation(JSContextRef ctx, WebGLRenderingContext& gl, const Arguments& args)
{
    gl.blendEquation(args.uint32(0));
    return undefined(ctx);
}

static JSValueRef blendEquationSeparate(JSContextRef ctx, WebGLRenderingContext& gl, const Arguments& args)
{
    gl.blendEquationSeparate(args.uint32(0), args.uint32(1));
    return undefined(ctx);
}

static JSValueRef blendFunc(JSContextRef ctx, WebGLRenderingContext& gl, const Arguments& args)
{
    gl.blendFunc(args.uint32(0), args.uint32(1));
    return undefined(ctx);
}

// The order is source RGB, destination RGB, source alpha, destination alpha. All four are enums of
// the same integer type, so the compiler would not notice two of them exchanged.
static JSValueRef blendFuncSeparate(JSContextRef ctx, WebGLRenderingContext& gl, const Arguments& args)
{
    gl.blendFuncSeparate(args.uint32(0), args.uint32(1), args.uint32(2), args.uint32(3));
    return undefined(ctx);
}

// Argument 1 goes on as a general script value because WebGL overloads it: a number is a size in
// bytes to allocate, while an array or buffer is the data to upload. The context tells the two
// apart; this function only keeps the kind of value intact.
static JSValueRef bufferData(JSContextRef ctx, WebGLRenderingContext& gl, const Arguments& args)
{
    gl.bufferData(args.uint32(0), jsValueToScriptValue(ctx, args.value(1)), args.uint32(2));
    return undefined(ctx);
}

static JSValueRef bufferSubData(JSContextRef ctx, WebGLRenderingContext& gl, const Arguments& args)
{
    // The view is held in a local because data() and byteLength() must describe the same array,
    // and the pointer has to hold for the whole call. The length passed on is in bytes, not
    // elements: a Float32Array of 6 values gives 24.
    const TypedArrayView data = args.view(2);
    // The offset, argument 1, is also in bytes and is a GLintptr, hence int64At and not int32. To
    // overwrite from the third float of a buffer on, a script passes 8.
    gl.bufferSubData(args.uint32(0), int64At(args, 1), data.data(), data.byteLength());
    return undefined(ctx);
}

// The status goes back as the GL enum number, so scripts compare it with gl.FRAMEBUFFER_COMPLETE
// and must not test it for truth: an incomplete status is a nonzero number as well.
static JSValueRef checkFramebufferStatus(JSContextRef ctx, WebGLRenderingContext& gl, const Arguments& args)
{
    return makeJSNumber(ctx, gl.checkFramebufferStatus(args.uint32(0)));
}

// The argument is a bit mask, so one call can clear several buffers: COLOR_BUFFER_BIT |
// DEPTH_BUFFER_BIT is 0x4000 | 0x100, which is 0x4100.
static JSValueRef clear(JSContextRef ctx, WebGLRenderingContext& gl, const Arguments& args)
{
    gl.clear(args.uint32(0));
    return undefined(ctx);
}

static JSValueRef clearColor(JSContextRef ctx, WebGLRenderingContext& gl, const Arguments& args)
{
    gl.clearColor(args.float32(0), args.float32(1), args.float32(2), args.float32(3));
    return undefined(ctx);
}

static JSValueRef clearDepth(JSContextRef ctx, WebGLRenderingContext& gl, const Arguments& args)
{
    gl.clearDepth(args.float32(0));
    return undefined(ctx);
}

// Read as signed because GL declares the stencil clear value as GLint, unlike the masks of
// stencilMask and stencilFunc, which are unsigned bit patterns.
static JSValueRef clearStencil(JSContextRef ctx, WebGLRenderingContext& gl, const Arguments& args)
{
    gl.clearStencil(args.int32(0));
    return undefined(ctx);
}

// One switch for each of red, green, blue and alpha. The values are read as booleans, so scripts
// may pass true and false and need not know GL's own type for them.
static JSValueRef colorMask(JSContextRef ctx, WebGLRenderingContext& gl, const Arguments& args)
{
    gl.colorMask(args.boolean(0), args.boolean(1), args.boolean(2), args.boolean(3));
    return undefined(ctx);
}

static JSValueRef compileShader(JSContextRef ctx, WebGLRenderingContext& gl, const Arguments& args)
{
    gl.compileShader(args.native<WebGLShader>(0));
    return undefined(ctx);
}

// Arguments: target, level, internal format, width, height, border, data. The data is at index 6,
// since compressed formats have no separate format and type arguments.
static JSValueRef compressedTexImage2D(JSContextRef ctx, WebGLRenderingContext& gl, const Arguments& args)
{
    const TypedArrayView data = args.view(6);
    // The byte length travels with the pointer because for compressed data it is an argument of GL
    // itself: GL checks it against the size that the format and dimensions call for.
    gl.compressedTexImage2D(args.uint32(0), args.int32(1), args.uint32(2), args.int32(3), args.int32(4), args.int32(5),
        data.data(), data.byteLength());
    return undefined(ctx);
}

// Arguments: target, level, x offset, y offset, width, height, format, data. There are two offsets
// but no border, so the data moves to index 7 and the format to index 6, against 6 and 2 in
// compressedTexImage2D.
static JSValueRef compressedTexSubImage2D(JSContextRef ctx, WebGLRenderingContext& gl, const Arguments& args)
{
    const TypedArrayView data = args.view(7);
    gl.compressedTexSubImage2D(args.uint32(0), args.int32(1), args.int32(2), args.int32(3), args.int32(4),
        args.int32(5), args.uint32(6), data.data(), data.byteLength());
    return undefined(ctx);
}

// The pixels come from the framebuffer, so no array is read. After the internal format come x, y,
// width and height of the source rectangle, then the border.
static JSValueRef copyTexImage2D(JSContextRef ctx, WebGLRenderingContext& gl, const Arguments& args)
{
    gl.copyTexImage2D(args.uint32(0), args.int32(1), args.uint32(2), args.int32(3), args.int32(4), args.int32(5),
        args.int32(6), args.int32(7));
    return undefined(ctx);
}

// Two pairs of coordinates stand side by side: arguments 2 and 3 are the place in the texture, 4
// and 5 the lower-left corner in the framebuffer. Width and height follow at 6 and 7.
static JSValueRef copyTexSubImage2D(JSContextRef ctx, WebGLRenderingContext& gl, const Arguments& args)
{
    gl.copyTexSubImage2D(args.uint32(0), args.int32(1), args.int32(2), args.int32(3), args.int32(4), args.int32(5),
        args.int32(6), args.int32(7));
    return undefined(ctx);
}

// The handle returned by createBuffer is a temporary that lives to the end of the full expression,
// so the object is still held while coreObjectToJSValue makes its script value. Storing the bare
// get() pointer first and wrapping it on a later line would lose that. The other create functions
// rely on the same thing.
static JSValueRef createBuffer(JSContextRef ctx, WebGLRenderingContext& gl, const Arguments&)
{
    return coreObjectToJSValue(ctx, gl.createBuffer().get());
}

static JSValueRef createFramebuffer(JSContextRef ctx, WebGLRenderingContext& gl, const Arguments&)
{
    return coreObjectToJSValue(ctx, gl.createFramebuffer().get());
}

static JSValueRef createProgram(JSContextRef ctx, WebGLRenderingContext& gl, const Arguments&)
{
    return coreObjectToJSValue(ctx, gl.createProgram().get());
}

static JSValueRef createRenderbuffer(JSContextRef ctx, WebGLRenderingContext& gl, const Arguments&)
{
    return coreObjectToJSValue(ctx, gl.createRenderbuffer().get());
}

// Alone among the create functions it takes an argument, the shader type: VERTEX_SHADER or
// FRAGMENT_SHADER.
static JSValueRef createShader(JSContextRef ctx, WebGLRenderingContext& gl, const Arguments& args)
{
    return coreObjectToJSValue(ctx, gl.createShader(args.uint32(0)).get());
}

static JSValueRef createTexture(JSContextRef ctx, WebGLRenderingContext& gl, const Arguments&)
{
    return coreObjectToJSValue(ctx, gl.createTexture().get());
}

static JSValueRef cullFace(JSContextRef ctx, WebGLRenderingContext& gl, const Arguments& args)
{
    gl.cullFace(args.uint32(0));
    return undefined(ctx);
}

static JSValueRef deleteBuffer(JSContextRef ctx, WebGLRenderingContext& gl, const Arguments& args)
{
    gl.deleteBuffer(args.native<WebGLBuffer>(0));
    return undefined(ctx);
}

static JSValueRef deleteFramebuffer(JSContextRef ctx, WebGLRenderingContext& gl, const Arguments& args)
{
    gl.deleteFramebuffer(args.native<WebGLFramebuffer>(0));
    return undefined(ctx);
}

static JSValueRef deleteProgram(JSContextRef ctx, WebGLRenderingContext& gl, const Arguments& args)
{
    gl.deleteProgram(args.native<WebGLProgram>(0));
    return undefined(ctx);
}

static JSValueRef deleteRenderbuffer(JSContextRef ctx, WebGLRenderingContext& gl, const Arguments& args)
{
    gl.deleteRenderbuffer(args.native<WebGLRenderbuffer>(0));
    return undefined(ctx);
}

static JSValueRef deleteShader(JSContextRef ctx, WebGLRenderingContext& gl, const Arguments& args)
{
    gl.deleteShader(args.native<WebGLShader>(0));
    return undefined(ctx);
}

static JSValueRef deleteTexture(JSContextRef ctx, WebGLRenderingContext& gl, const Arguments& args)
{
    gl.deleteTexture(args.native<WebGLTexture>(0));
    return undefined(ctx);
}

static JSValueRef depthFunc(JSContextRef ctx, WebGLRenderingContext& gl, const Arguments& args)
{
    gl.depthFunc(args.uint32(0));
    return undefined(ctx);
}

static JSValueRef depthMask(JSContextRef ctx, WebGLRenderingContext& gl, const Arguments& args)
{
    gl.depthMask(args.boolean(0));
    return undefined(ctx);
}

// Near comes first, then far. WebGL gives both as floats in the range 0 to 1, and they map depth
// to window coordinates; they are not the distances of a projection.
static JSValueRef depthRange(JSContextRef ctx, WebGLRenderingContext& gl, const Arguments& args)
{
    gl.depthRange(args.float32(0), args.float32(1));
    return undefined(ctx);
}

static JSValueRef detachShader(JSContextRef ctx, WebGLRenderingContext& gl, const Arguments& args)
{
    gl.detachShader(args.native<WebGLProgram>(0), args.native<WebGLShader>(1));
    return undefined(ctx);
}

static JSValueRef disable(JSContextRef ctx, WebGLRenderingContext& gl, const Arguments& args)
{
    gl.disable(args.uint32(0));
    return undefined(ctx);
}

static JSValueRef disableVertexAttribArray(JSContextRef ctx, WebGLRenderingContext& gl, const Arguments& args)
{
    gl.disableVertexAttribArray(args.uint32(0));
    return undefined(ctx);
}

// Arguments 1 and 2 are the first vertex and the number of vertices, not of primitives: two
// separate triangles from the start of the buffer are first 0 and count 6.
static JSValueRef drawArrays(JSContextRef ctx, WebGLRenderingContext& gl, const Arguments& args)
{
    gl.drawArrays(args.uint32(0), args.int32(1), args.int32(2));
    return undefined(ctx);
}

// Argument 3 is a byte offset into the bound element buffer, not an index number. To start at the
// seventh index with UNSIGNED_SHORT a script passes 12, that is 6 indices of 2 bytes. It is a
// GLintptr, so it is read with int64At.
static JSValueRef drawElements(JSContextRef ctx, WebGLRenderingContext& gl, const Arguments& args)
{
    gl.drawElements(args.uint32(0), args.int32(1), args.uint32(2), int64At(args, 3));
    return undefined(ctx);
}

static JSValueRef enable(JSContextRef ctx, WebGLRenderingContext& gl, const Arguments& args)
{
    gl.enable(args.uint32(0));
    return undefined(ctx);
}

static JSValueRef enableVertexAttribArray(JSContextRef ctx, WebGLRenderingContext& gl, const Arguments& args)
{
    gl.enableVertexAttribArray(args.uint32(0));
    return undefined(ctx);
}

static JSValueRef finish(JSContextRef ctx, WebGLRenderingContext& gl, const Arguments&)
{
    gl.finish();
    return undefined(ctx);
}

static JSValueRef flush(JSContextRef ctx, WebGLRenderingContext& gl, const Arguments&)
{
    gl.flush();
    return undefined(ctx);
}

// Arguments: target, attachment point, renderbuffer target, renderbuffer. In WebGL, null for the
// last one detaches what is attached there.
static JSValueRef framebufferRenderbuffer(JSContextRef ctx, WebGLRenderingContext& gl, const Arguments& args)
{
    gl.framebufferRenderbuffer(args.uint32(0), args.uint32(1), args.uint32(2), args.native<WebGLRenderbuffer>(3));
    return undefined(ctx);
}

// Argument 2 is the texture target, which for a cube map names one face, so it can differ from the
// target the texture was bound to. The mipmap level comes last, after the texture.
static JSValueRef framebufferTexture2D(JSContextRef ctx, WebGLRenderingContext& gl, const Arguments& args)
{
    gl.framebufferTexture2D(
        args.uint32(0), args.uint32(1), args.uint32(2), args.native<WebGLTexture>(3), args.int32(4));
    return undefined(ctx);
}

static JSValueRef frontFace(JSContextRef ctx, WebGLRenderingContext& gl, const Arguments& args)
{
    gl.frontFace(args.uint32(0));
    return undefined(ctx);
}

static JSValueRef generateMipmap(JSContextRef ctx, WebGLRenderingContext& gl, const Arguments& args)
{
    gl.generateMipmap(args.uint32(0));
    return undefined(ctx);
}

// Index 1 counts the program's active attributes from 0; it is not the attribute's location.
// Scripts ask for the name in the info and pass that to getAttribLocation. makeActiveInfo turns
// the result into a script value here and in getActiveUniform.
static JSValueRef getActiveAttrib(JSContextRef ctx, WebGLRenderingContext& gl, const Arguments& args)
{
    return makeActiveInfo(ctx, gl.getActiveAttrib(args.native<WebGLProgram>(0), args.uint32(1)));
}

static JSValueRef getActiveUniform(JSContextRef ctx, WebGLRenderingContext& gl, const Arguments& args)
{
    return makeActiveInfo(ctx, gl.getActiveUniform(args.native<WebGLProgram>(0), args.uint32(1)));
}

static JSValueRef getAttachedShaders(JSContextRef ctx, WebGLRenderingContext&, const Arguments&)
{
    return undefined(ctx);
}

// Returned as GL gives it, without the + 1 used for uniform locations, because the vertexAttrib
// functions take the index unshifted. Location 0 is valid and -1 means not found, so a script has
// to compare with -1 and not test for truth.
static JSValueRef getAttribLocation(JSContextRef ctx, WebGLRenderingContext& gl, const Arguments& args)
{
    return makeJSNumber(ctx, gl.getAttribLocation(args.native<WebGLProgram>(0), args.string(1)));
}

static JSValueRef getBufferParameter(JSContextRef ctx, WebGLRenderingContext& gl, const Arguments& args)
{
    return makeJSNumber(ctx, gl.getBufferParameter(args.uint32(0), args.uint32(1)));
}

static JSValueRef getContextAttributes(JSContextRef ctx, WebGLRenderingContext& gl, const Arguments&)
{
    return makeJSNumber(ctx, gl.getContextAttributes());
}

static JSValueRef getError(JSContextRef ctx, WebGLRenderingContext& gl, const Arguments&)
{
    return makeJSNumber(ctx, gl.getError());
}

// The result is a general script value, so the context decides whether the script sees an
// extension object or a value for none. Extension objects get their script functions from the
// WebGLExtension class and its children in classShapes.
static JSValueRef getExtension(JSContextRef ctx, WebGLRenderingContext& gl, const Arguments& args)
{
    return scriptValueToJSValue(ctx, gl.getExtension(args.string(0)));
}

static JSValueRef getFramebufferAttachmentParameter(JSContextRef ctx, WebGLRenderingContext&, const Arguments&)
{
    return undefined(ctx);
}

// Goes through a general script value because the type of the answer depends on the parameter
// asked for: in WebGL it can be a number, a string, a boolean, an array or an object. makeJSNumber
// would fit only part of them.
static JSValueRef getParameter(JSContextRef ctx, WebGLRenderingContext& gl, const Arguments& args)
{
    return scriptValueToJSValue(ctx, gl.getParameter(args.uint32(0)));
}

// The log is made into a script string, so a script can print it directly; scripts commonly read
// it after linkProgram to learn why linking failed.
static JSValueRef getProgramInfoLog(JSContextRef ctx, WebGLRenderingContext& gl, const Arguments& args)
{
    return makeJSStringValueFromStdString(ctx, gl.getProgramInfoLog(args.native<WebGLProgram>(0)));
}

static JSValueRef getProgramParameter(JSContextRef ctx, WebGLRenderingContext& gl, const Arguments& args)
{
    return makeJSNumber(ctx, gl.getProgramParameter(args.native<WebGLProgram>(0), args.uint32(1)));
}

static JSValueRef getRenderbufferParameter(JSContextRef ctx, WebGLRenderingContext& gl, const Arguments& args)
{
    return makeJSNumber(ctx, gl.getRenderbufferParameter(args.uint32(0), args.uint32(1)));
}

static JSValueRef getShaderInfoLog(JSContextRef ctx, WebGLRenderingContext& gl, const Arguments& args)
{
    return makeJSStringValueFromStdString(ctx, gl.getShaderInfoLog(args.native<WebGLShader>(0)));
}

static JSValueRef getShaderParameter(JSContextRef ctx, WebGLRenderingContext& gl, const Arguments& args)
{
    return makeJSNumber(ctx, gl.getShaderParameter(args.native<WebGLShader>(0), args.uint32(1)));
}

// Arguments are the shader type and the precision enum, such as FRAGMENT_SHADER and HIGH_FLOAT.
// The three figures come back together, so they are copied into one script object.
static JSValueRef getShaderPrecisionFormat(JSContextRef ctx, WebGLRenderingContext& gl, const Arguments& args)
{
    const WebGLShaderPrecisionFormat format = gl.getShaderPrecisionFormat(args.uint32(0), args.uint32(1));
    // A plain object, because classShapes has no class for precision formats. Scripts read its
    // three properties by name. A 32-bit IEEE float would show as rangeMin 127, rangeMax 127 and
    // precision 23; the ranges are base 2 logarithms.
    JSObjectRef object = makePlainJSObject(ctx);
    setJSPropertyByName(ctx, object, "rangeMin", makeJSNumber(ctx, format.rangeMin));
    setJSPropertyByName(ctx, object, "rangeMax", makeJSNumber(ctx, format.rangeMax));
    setJSPropertyByName(ctx, object, "precision", makeJSNumber(ctx, format.precision));
    return object;
}

static JSValueRef getShaderSource(JSContextRef ctx, WebGLRenderingContext& gl, const Arguments& args)
{
    return makeJSStringValueFromStdString(ctx, gl.getShaderSource(args.native<WebGLShader>(0)));
}

// The names returned here are what scripts pass to getExtension, so they go out unchanged and in
// the context's order.
static JSValueRef getSupportedExtensions(JSContextRef ctx, WebGLRenderingContext& gl, const Arguments&)
{
    return makeJSStringArray(ctx, gl.getSupportedExtensions());
}

static JSValueRef getTexParameter(JSContextRef ctx, WebGLRenderingContext& gl, const Arguments& args)
{
    return makeJSNumber(ctx, gl.getTexParameter(args.uint32(0), args.uint32(1)));
}

static JSValueRef getUniform(JSContextRef ctx, WebGLRenderingContext&, const Arguments&)
{
    return undefined(ctx);
}

// The counterpart of locationAt. Nothing is added to the value here, so what the context returns
// must already be the GL location + 1 that locationAt later takes down again. Going through a
// script value also leaves room for a result that is not a number, as WebGL has null for a uniform
// that is not found.
static JSValueRef getUniformLocation(JSContextRef ctx, WebGLRenderingContext& gl, const Arguments& args)
{
    return scriptValueToJSValue(ctx, gl.getUniformLocation(args.native<WebGLProgram>(0), args.string(1)));
}

static JSValueRef getVertexAttrib(JSContextRef ctx, WebGLRenderingContext&, const Arguments&)
{
    return undefined(ctx);
}

// Script numbers are doubles, so the 64-bit offset is cast explicitly. It stays exact up to 2^53,
// far above any real buffer offset.
static JSValueRef getVertexAttribOffset(JSContextRef ctx, WebGLRenderingContext& gl, const Arguments& args)
{
    return makeJSNumber(ctx, double(gl.getVertexAttribOffset(args.uint32(0), args.uint32(1))));
}

static JSValueRef hint(JSContextRef ctx, WebGLRenderingContext& gl, const Arguments& args)
{
    gl.hint(args.uint32(0), args.uint32(1));
    return undefined(ctx);
}

static JSValueRef isBuffer(JSContextRef ctx, WebGLRenderingContext& gl, const Arguments& args)
{
    return makeJSBoolean(ctx, gl.isBuffer(args.native<WebGLBuffer>(0)));
}

static JSValueRef isContextLost(JSContextRef ctx, WebGLRenderingContext& gl, const Arguments&)
{
    return makeJSBoolean(ctx, gl.isContextLost());
}

// Takes a capability enum such as BLEND, the same values that enable and disable take, whereas the
// other is* queries with an argument take an object.
static JSValueRef isEnabled(JSContextRef ctx, WebGLRenderingContext& gl, const Arguments& args)
{
    return makeJSBoolean(ctx, gl.isEnabled(args.uint32(0)));
}

static JSValueRef isFramebuffer(JSContextRef ctx, WebGLRenderingContext& gl, const Arguments& args)
{
    return makeJSBoolean(ctx, gl.isFramebuffer(args.native<WebGLFramebuffer>(0)));
}

static JSValueRef isProgram(JSContextRef ctx, WebGLRenderingContext& gl, const Arguments& args)
{
    return makeJSBoolean(ctx, gl.isProgram(args.native<WebGLProgram>(0)));
}

static JSValueRef isRenderbuffer(JSContextRef ctx, WebGLRenderingContext& gl, const Arguments& args)
{
    return makeJSBoolean(ctx, gl.isRenderbuffer(args.native<WebGLRenderbuffer>(0)));
}

static JSValueRef isShader(JSContextRef ctx, WebGLRenderingContext& gl, const Arguments& args)
{
    return makeJSBoolean(ctx, gl.isShader(args.native<WebGLShader>(0)));
}

static JSValueRef isTexture(JSContextRef ctx, WebGLRenderingContext& gl, const Arguments& args)
{
    return makeJSBoolean(ctx, gl.isTexture(args.native<WebGLTexture>(0)));
}

static JSValueRef lineWidth(JSContextRef ctx, WebGLRenderingContext& gl, const Arguments& args)
{
    gl.lineWidth(args.float32(0));
    return undefined(ctx);
}

static JSValueRef linkProgram(JSContextRef ctx, WebGLRenderingContext& gl, const Arguments& args)
{
    gl.linkProgram(args.native<WebGLProgram>(0));
    return undefined(ctx);
}

// The value is read as a signed integer, GL's type for it. Settings such as UNPACK_ALIGNMENT stay
// in force for later uploads until they are set again, so they must be set before the texImage2D
// call they are meant for.
static JSValueRef pixelStorei(JSContextRef ctx, WebGLRenderingContext& gl, const Arguments& args)
{
    gl.pixelStorei(args.uint32(0), args.int32(1));
    return undefined(ctx);
}

static JSValueRef polygonOffset(JSContextRef ctx, WebGLRenderingContext& gl, const Arguments& args)
{
    gl.polygonOffset(args.float32(0), args.float32(1));
    return undefined(ctx);
}

static JSValueRef readPixels(JSContextRef ctx, WebGLRenderingContext& gl, const Arguments& args)
{
    // Not const, and a mutable view, unlike the uploads: GL writes into the script's own array
    // through this pointer, which is how the pixels come back. The function itself returns
    // undefined.
    MutableTypedArrayView destination = args.mutableView(6);
    // The byte length and element type of the array go along so that the context can compare them
    // with the rectangle, format and type. For example, 2 x 2 pixels of RGBA and UNSIGNED_BYTE
    // need 2 * 2 * 4 = 16 bytes.
    gl.readPixels(args.int32(0), args.int32(1), args.int32(2), args.int32(3), args.uint32(4), args.uint32(5),
        destination.data(), destination.byteLength(), destination.type());
    return undefined(ctx);
}

static JSValueRef renderbufferStorage(JSContextRef ctx, WebGLRenderingContext& gl, const Arguments& args)
{
    gl.renderbufferStorage(args.uint32(0), args.uint32(1), args.int32(2), args.int32(3));
    return undefined(ctx);
}

static JSValueRef sampleCoverage(JSContextRef ctx, WebGLRenderingContext& gl, const Arguments& args)
{
    gl.sampleCoverage(args.float32(0), args.boolean(1));
    return undefined(ctx);
}

static JSValueRef scissor(JSContextRef ctx, WebGLRenderingContext& gl, const Arguments& args)
{
    gl.scissor(args.int32(0), args.int32(1), args.int32(2), args.int32(3));
    return undefined(ctx);
}

// Replaces the shader's whole source with the one string given. It has no effect on drawing until
// compileShader and linkProgram have run.
static JSValueRef shaderSource(JSContextRef ctx, WebGLRenderingContext& gl, const Arguments& args)
{
    gl.shaderSource(args.native<WebGLShader>(0), args.string(1));
    return undefined(ctx);
}

// The reference value is signed and the mask unsigned, as in GL. The mask is a bit pattern:
// 0xFFFFFFFF, all bits set, does not fit a signed 32-bit integer.
static JSValueRef stencilFunc(JSContextRef ctx, WebGLRenderingContext& gl, const Arguments& args)
{
    gl.stencilFunc(args.uint32(0), args.int32(1), args.uint32(2));
    return undefined(ctx);
}

// The face comes first, which moves every other argument up by one from stencilFunc: the reference
// value is at index 2 and the mask at index 3.
static JSValueRef stencilFuncSeparate(JSContextRef ctx, WebGLRenderingContext& gl, const Arguments& args)
{
    gl.stencilFuncSeparate(args.uint32(0), args.uint32(1), args.int32(2), args.uint32(3));
    return undefined(ctx);
}

static JSValueRef stencilMask(JSContextRef ctx, WebGLRenderingContext& gl, const Arguments& args)
{
    gl.stencilMask(args.uint32(0));
    return undefined(ctx);
}

static JSValueRef stencilMaskSeparate(JSContextRef ctx, WebGLRenderingContext& gl, const Arguments& args)
{
    gl.stencilMaskSeparate(args.uint32(0), args.uint32(1));
    return undefined(ctx);
}

// The order is stencil fail, depth fail, both pass. The three are enums of one type, so an
// exchange would compile and only show in the picture.
static JSValueRef stencilOp(JSContextRef ctx, WebGLRenderingContext& gl, const Arguments& args)
{
    gl.stencilOp(args.uint32(0), args.uint32(1), args.uint32(2));
    return undefined(ctx);
}

static JSValueRef stencilOpSeparate(JSContextRef ctx, WebGLRenderingContext& gl, const Arguments& args)
{
    gl.stencilOpSeparate(args.uint32(0), args.uint32(1), args.uint32(2), args.uint32(3));
    return undefined(ctx);
}

// The page scripts pick the form by argument count: 9 the typed array, 6 the image.
static JSValueRef texImage2D(JSContextRef ctx, WebGLRenderingContext& gl, const Arguments& args)
{
    // The view is taken inside the branch because only this form has pixels at index 8. Its
    // arguments are target, level, internal format, width, height, border, format, type, pixels.
    if (args.count() == 9) {
        const TypedArrayView pixels = args.view(8);
        gl.texImage2D(args.uint32(0), args.int32(1), args.int32(2), args.int32(3), args.int32(4), args.int32(5),
            args.uint32(6), args.uint32(7), pixels.data(), pixels.byteLength());
    } else if (args.count() == 6) {
        // An image knows its own size, so width, height and border are missing and format and type
        // move from 6 and 7 to 3 and 4. With any count other than 9 or 6 neither branch runs:
        // nothing is uploaded, no exception is raised and the script gets undefined.
        gl.texImage2DImage(
            args.uint32(0), args.int32(1), args.int32(2), args.uint32(3), args.uint32(4), args.native<Image>(5));
    }
    return undefined(ctx);
}

// Has the same argument order as the image form of texImage2D but reads index 5 as a
// RenderingCanvas. It is a function of its own under its own script name because the argument
// count, 6 in both cases, could not tell a canvas from an image.
static JSValueRef texImage2D_canvas(JSContextRef ctx, WebGLRenderingContext& gl, const Arguments& args)
{
    gl.texImage2D_canvas(
        args.uint32(0), args.int32(1), args.int32(2), args.uint32(3), args.uint32(4), args.native<RenderingCanvas>(5));
    return undefined(ctx);
}

static JSValueRef texParameterf(JSContextRef ctx, WebGLRenderingContext& gl, const Arguments& args)
{
    gl.texParameterf(args.uint32(0), args.uint32(1), args.float32(2));
    return undefined(ctx);
}

// Most texture parameters are enums, such as LINEAR for TEXTURE_MIN_FILTER, and are passed here as
// integers. texParameterf differs only in reading the value as a float.
static JSValueRef texParameteri(JSContextRef ctx, WebGLRenderingContext& gl, const Arguments& args)
{
    gl.texParameteri(args.uint32(0), args.uint32(1), args.int32(2));
    return undefined(ctx);
}

// 9 arguments: the typed array form; 7: the image form.
static JSValueRef texSubImage2D(JSContextRef ctx, WebGLRenderingContext& gl, const Arguments& args)
{
    // Also 9 arguments, but laid out differently from texImage2D: x and y offset stand where
    // internal format and width do there, and there is no border. Format, type and pixels are at
    // 6, 7 and 8 in both.
    if (args.count() == 9) {
        const TypedArrayView pixels = args.view(8);
        gl.texSubImage2D(args.uint32(0), args.int32(1), args.int32(2), args.int32(3), args.int32(4), args.int32(5),
            args.uint32(6), args.uint32(7), pixels.data(), pixels.byteLength());
    } else if (args.count() == 7) {
        // The offsets stay at 2 and 3; width and height drop out because the image supplies them,
        // so format and type are at 4 and 5. This form has 7 arguments where texImage2D has 6,
        // since it takes two offsets in place of one internal format. Other counts do nothing.
        gl.texSubImage2DImage(args.uint32(0), args.int32(1), args.int32(2), args.int32(3), args.uint32(4),
            args.uint32(5), args.native<Image>(6));
    }
    return undefined(ctx);
}

// The canvas twin of the 7-argument form above, with the RenderingCanvas at index 6. The offsets
// mean that the texture's storage must exist already: in GL, a sub-image call only replaces part
// of a level.
static JSValueRef texSubImage2D_canvas(JSContextRef ctx, WebGLRenderingContext& gl, const Arguments& args)
{
    gl.texSubImage2D_canvas(args.uint32(0), args.int32(1), args.int32(2), args.int32(3), args.uint32(4), args.uint32(5),
        args.native<RenderingCanvas>(6));
    return undefined(ctx);
}

// Not part of WebGL. It takes six integers, a boolean and a float, and unlike most of the
// functions near it hands back a string, the path. The result is kept in a local before it is
// converted to a script string.
static JSValueRef toTempFilePathSync(JSContextRef ctx, WebGLRenderingContext& gl, const Arguments& args)
{
    const std::string path = gl.toTempFilePathSync(args.int32(0), args.int32(1), args.int32(2), args.int32(3),
        args.int32(4), args.int32(5), args.boolean(6), args.float32(7));
    return makeJSStringValueFromStdString(ctx, path);
}

static JSValueRef uniform1f(JSContextRef ctx, WebGLRenderingContext& gl, const Arguments& args)
{
    gl.uniform1f(locationAt(args, 0), args.float32(1));
    return undefined(ctx);
}

// The array forms build a typed view from the raw argument, so that the elements have the type GL
// reads: floats here, 32-bit integers in the iv functions. The view stays in a local for the
// length of the call, because the pointer passed on comes from it.
static JSValueRef uniform1fv(JSContextRef ctx, WebGLRenderingContext& gl, const Arguments& args)
{
    const Float32ArrayView values(ctx, args.value(1));
    // Four bytes to a float, so this is the number of values: a Float32Array of 3 has 12 bytes and
    // gives 3.
    gl.uniform1fv(locationAt(args, 0), values.dataAs<GLfloat>(), values.byteLength() / 4);
    return undefined(ctx);
}

static JSValueRef uniform1i(JSContextRef ctx, WebGLRenderingContext& gl, const Arguments& args)
{
    gl.uniform1i(locationAt(args, 0), args.int32(1));
    return undefined(ctx);
}

// The integer form, also used for samplers, whose values are texture unit numbers: 0 for TEXTURE0,
// not the enum.
static JSValueRef uniform1iv(JSContextRef ctx, WebGLRenderingContext& gl, const Arguments& args)
{
    const Int32ArrayView values(ctx, args.value(1));
    gl.uniform1iv(locationAt(args, 0), values.dataAs<GLint>(), values.byteLength() / 4);
    return undefined(ctx);
}

static JSValueRef uniform2f(JSContextRef ctx, WebGLRenderingContext& gl, const Arguments& args)
{
    gl.uniform2f(locationAt(args, 0), args.float32(1), args.float32(2));
    return undefined(ctx);
}

static JSValueRef uniform2fv(JSContextRef ctx, WebGLRenderingContext& gl, const Arguments& args)
{
    const Float32ArrayView values(ctx, args.value(1));
    // The count is of single floats, not of vectors: an array of two vec2 has 16 bytes and gives
    // 4. GL's own glUniform2fv counts vectors, here 2, so this number must not be taken for that
    // one. The 3 and 4 component forms and the matrices below follow the same rule.
    gl.uniform2fv(locationAt(args, 0), values.dataAs<GLfloat>(), values.byteLength() / 4);
    return undefined(ctx);
}

static JSValueRef uniform2i(JSContextRef ctx, WebGLRenderingContext& gl, const Arguments& args)
{
    gl.uniform2i(locationAt(args, 0), args.int32(1), args.int32(2));
    return undefined(ctx);
}

static JSValueRef uniform2iv(JSContextRef ctx, WebGLRenderingContext& gl, const Arguments& args)
{
    const Int32ArrayView values(ctx, args.value(1));
    gl.uniform2iv(locationAt(args, 0), values.dataAs<GLint>(), values.byteLength() / 4);
    return undefined(ctx);
}

static JSValueRef uniform3f(JSContextRef ctx, WebGLRenderingContext& gl, const Arguments& args)
{
    gl.uniform3f(locationAt(args, 0), args.float32(1), args.float32(2), args.float32(3));
    return undefined(ctx);
}

static JSValueRef uniform3fv(JSContextRef ctx, WebGLRenderingContext& gl, const Arguments& args)
{
    const Float32ArrayView values(ctx, args.value(1));
    gl.uniform3fv(locationAt(args, 0), values.dataAs<GLfloat>(), values.byteLength() / 4);
    return undefined(ctx);
}

static JSValueRef uniform3i(JSContextRef ctx, WebGLRenderingContext& gl, const Arguments& args)
{
    gl.uniform3i(locationAt(args, 0), args.int32(1), args.int32(2), args.int32(3));
    return undefined(ctx);
}

static JSValueRef uniform3iv(JSContextRef ctx, WebGLRenderingContext& gl, const Arguments& args)
{
    const Int32ArrayView values(ctx, args.value(1));
    // Again counted in integers: two ivec3 are 24 bytes and give 6.
    gl.uniform3iv(locationAt(args, 0), values.dataAs<GLint>(), values.byteLength() / 4);
    return undefined(ctx);
}

static JSValueRef uniform4f(JSContextRef ctx, WebGLRenderingContext& gl, const Arguments& args)
{
    gl.uniform4f(locationAt(args, 0), args.float32(1), args.float32(2), args.float32(3), args.float32(4));
    return undefined(ctx);
}

static JSValueRef uniform4fv(JSContextRef ctx, WebGLRenderingContext& gl, const Arguments& args)
{
    const Float32ArrayView values(ctx, args.value(1));
    gl.uniform4fv(locationAt(args, 0), values.dataAs<GLfloat>(), values.byteLength() / 4);
    return undefined(ctx);
}

static JSValueRef uniform4i(JSContextRef ctx, WebGLRenderingContext& gl, const Arguments& args)
{
    gl.uniform4i(locationAt(args, 0), args.int32(1), args.int32(2), args.int32(3), args.int32(4));
    return undefined(ctx);
}

static JSValueRef uniform4iv(JSContextRef ctx, WebGLRenderingContext& gl, const Arguments& args)
{
    const Int32ArrayView values(ctx, args.value(1));
    gl.uniform4iv(locationAt(args, 0), values.dataAs<GLint>(), values.byteLength() / 4);
    return undefined(ctx);
}

// Argument 1 is the transpose flag, so the values are at index 2 and not 1. WebGL 1 allows only
// false for the flag; matrices are given column by column.
static JSValueRef uniformMatrix2fv(JSContextRef ctx, WebGLRenderingContext& gl, const Arguments& args)
{
    const Float32ArrayView values(ctx, args.value(2));
    // The length is in floats, 4 for one 2 x 2 matrix. It is 9 for each matrix in uniformMatrix3fv
    // and 16 in uniformMatrix4fv.
    gl.uniformMatrix2fv(locationAt(args, 0), args.boolean(1), values.dataAs<GLfloat>(), values.byteLength() / 4);
    return undefined(ctx);
}

static JSValueRef uniformMatrix3fv(JSContextRef ctx, WebGLRenderingContext& gl, const Arguments& args)
{
    const Float32ArrayView values(ctx, args.value(2));
    gl.uniformMatrix3fv(locationAt(args, 0), args.boolean(1), values.dataAs<GLfloat>(), values.byteLength() / 4);
    return undefined(ctx);
}

static JSValueRef uniformMatrix4fv(JSContextRef ctx, WebGLRenderingContext& gl, const Arguments& args)
{
    const Float32ArrayView values(ctx, args.value(2));
    gl.uniformMatrix4fv(locationAt(args, 0), args.boolean(1), values.dataAs<GLfloat>(), values.byteLength() / 4);
    return undefined(ctx);
}

// The uniform functions have no program argument: in GL they set the uniforms of the program made
// current here, so a script calls this before them.
static JSValueRef useProgram(JSContextRef ctx, WebGLRenderingContext& gl, const Arguments& args)
{
    gl.useProgram(args.native<WebGLProgram>(0));
    return undefined(ctx);
}

static JSValueRef validateProgram(JSContextRef ctx, WebGLRenderingContext& gl, const Arguments& args)
{
    gl.validateProgram(args.native<WebGLProgram>(0));
    return undefined(ctx);
}

// Sets the constant value an attribute has while its array is disabled. Argument 0 is an attribute
// index as getAttribLocation returned it, so it is read directly; locationAt would shift it by
// one.
static JSValueRef vertexAttrib1f(JSContextRef ctx, WebGLRenderingContext& gl, const Arguments& args)
{
    gl.vertexAttrib1f(args.uint32(0), args.float32(1));
    return undefined(ctx);
}

static JSValueRef vertexAttrib1fv(JSContextRef ctx, WebGLRenderingContext& gl, const Arguments& args)
{
    const Float32ArrayView values(ctx, args.value(1));
    // As with the uniform arrays, the length is a number of floats: 4 bytes of data give 1. It
    // tells the context how many values the pointer has behind it.
    gl.vertexAttrib1fv(args.uint32(0), values.dataAs<GLfloat>(), values.byteLength() / 4);
    return undefined(ctx);
}

static JSValueRef vertexAttrib2f(JSContextRef ctx, WebGLRenderingContext& gl, const Arguments& args)
{
    gl.vertexAttrib2f(args.uint32(0), args.float32(1), args.float32(2));
    return undefined(ctx);
}

static JSValueRef vertexAttrib2fv(JSContextRef ctx, WebGLRenderingContext& gl, const Arguments& args)
{
    const Float32ArrayView values(ctx, args.value(1));
    gl.vertexAttrib2fv(args.uint32(0), values.dataAs<GLfloat>(), values.byteLength() / 4);
    return undefined(ctx);
}

static JSValueRef vertexAttrib3f(JSContextRef ctx, WebGLRenderingContext& gl, const Arguments& args)
{
    gl.vertexAttrib3f(args.uint32(0), args.float32(1), args.float32(2), args.float32(3));
    return undefined(ctx);
}

static JSValueRef vertexAttrib3fv(JSContextRef ctx, WebGLRenderingContext& gl, const Arguments& args)
{
    const Float32ArrayView values(ctx, args.value(1));
    gl.vertexAttrib3fv(args.uint32(0), values.dataAs<GLfloat>(), values.byteLength() / 4);
    return undefined(ctx);
}

static JSValueRef vertexAttrib4f(JSContextRef ctx, WebGLRenderingContext& gl, const Arguments& args)
{
    gl.vertexAttrib4f(args.uint32(0), args.float32(1), args.float32(2), args.float32(3), args.float32(4));
    return undefined(ctx);
}

// Reads four floats, 16 bytes, for the one attribute. Unlike uniform4fv, it cannot set several
// vectors in one call: GL's vertexAttrib functions have no count.
static JSValueRef vertexAttrib4fv(JSContextRef ctx, WebGLRenderingContext& gl, const Arguments& args)
{
    const Float32ArrayView values(ctx, args.value(1));
    gl.vertexAttrib4fv(args.uint32(0), values.dataAs<GLfloat>(), values.byteLength() / 4);
    return undefined(ctx);
}

// Arguments: index, components per vertex, type, normalised, stride, offset. Stride and offset are
// in bytes: with a position of 2 floats followed by a coordinate of 2 floats, the stride is 16 and
// the coordinate's offset is 8. GL remembers the buffer bound to ARRAY_BUFFER at this moment, so
// bindBuffer has to come first.
static JSValueRef vertexAttribPointer(JSContextRef ctx, WebGLRenderingContext& gl, const Arguments& args)
{
    gl.vertexAttribPointer(
        args.uint32(0), args.int32(1), args.uint32(2), args.boolean(3), args.int32(4), int64At(args, 5));
    return undefined(ctx);
}

// x and y name the lower-left corner, as GL counts rows from the bottom; width and height follow.
// The scissor function has the same order.
static JSValueRef viewport(JSContextRef ctx, WebGLRenderingContext& gl, const Arguments& args)
{
    gl.viewport(args.int32(0), args.int32(1), args.int32(2), args.int32(3));
    return undefined(ctx);
}

namespace {

// Written directly as a JavaScriptCore callback and not through bindingFunction, because `this` is
// an extension here and not a rendering context. It is inherited by the extension classes that
// name WebGLExtension as their parent.
JSValueRef getExtensionName(JSContextRef ctx, JSObjectRef, JSObjectRef self, size_t, const JSValueRef[], JSValueRef*)
{
    auto* extension = nativeOf<WebGLExtension>(self);
    // Functions in JavaScript can be called with any `this`, so the native object may be absent;
    // the answer is then undefined, the same as for the context's functions.
    if (!extension)
        return undefined(ctx);
    const char* name = extension->getExtensionName();
    // A missing name becomes null, which a script can tell from the undefined above. The check
    // also keeps a null pointer from being read as a C string.
    return name ? makeJSStringValue(ctx, name) : JSValueMakeNull(ctx);
}

// Joins each script name to its function; a function above that is not listed here cannot be
// called from scripts, so a new operation needs both. The attributes are none, which leaves the
// properties writable, so scripts may replace them. JavaScriptCore finds the end by the entry with
// a null name, so that one must stay last.
const JSStaticFunction contextFunctions[] = {
    { "drawToDrawingBuffer", bindingFunction<drawToDrawingBuffer>, kJSPropertyAttributeNone },
    { "activeTexture", bindingFunction<activeTexture>, kJSPropertyAttributeNone },
    { "attachShader", bindingFunction<attachShader>, kJSPropertyAttributeNone },
    { "bindAttribLocation", bindingFunction<bindAttribLocation>, kJSPropertyAttributeNone },
    { "bindBuffer", bindingFunction<bindBuffer>, kJSPropertyAttributeNone },
    { "bindFramebuffer", bindingFunction<bindFramebuffer>, kJSPropertyAttributeNone },
    { "bindRenderbuffer", bindingFunction<bindRenderbuffer>, kJSPropertyAttributeNone },
    { "bindTexture", bindingFunction<bindTexture>, kJSPropertyAttributeNone },
    { "blendColor", bindingFunction<blendColor>, kJSPropertyAttributeNone },
    { "blendEquation", bindingFunction<blendEquation>, kJSPropertyAttributeNone },
    { "blendEquationSeparate", bindingFunction<blendEquationSeparate>, kJSPropertyAttributeNone },
    { "blendFunc", bindingFunction<blendFunc>, kJSPropertyAttributeNone },
    { "blendFuncSeparate", bindingFunction<blendFuncSeparate>, kJSPropertyAttributeNone },
    { "bufferData", bindingFunction<bufferData>, kJSPropertyAttributeNone },
    { "bufferSubData", bindingFunction<bufferSubData>, kJSPropertyAttributeNone },
    { "checkFramebufferStatus", bindingFunction<checkFramebufferStatus>, kJSPropertyAttributeNone },
    { "clear", bindingFunction<clear>, kJSPropertyAttributeNone },
    { "clearColor", bindingFunction<clearColor>, kJSPropertyAttributeNone },
    { "clearDepth", bindingFunction<clearDepth>, kJSPropertyAttributeNone },
    { "clearStencil", bindingFunction<clearStencil>, kJSPropertyAttributeNone },
    { "colorMask", bindingFunction<colorMask>, kJSPropertyAttributeNone },
    { "compileShader", bindingFunction<compileShader>, kJSPropertyAttributeNone },
    { "compressedTexImage2D", bindingFunction<compressedTexImage2D>, kJSPropertyAttributeNone },
    { "compressedTexSubImage2D", bindingFunction<compressedTexSubImage2D>, kJSPropertyAttributeNone },
    { "copyTexImage2D", bindingFunction<copyTexImage2D>, kJSPropertyAttributeNone },
    { "copyTexSubImage2D", bindingFunction<copyTexSubImage2D>, kJSPropertyAttributeNone },
    { "createBuffer", bindingFunction<createBuffer>, kJSPropertyAttributeNone },
    { "createFramebuffer", bindingFunction<createFramebuffer>, kJSPropertyAttributeNone },
    { "createProgram", bindingFunction<createProgram>, kJSPropertyAttributeNone },
    { "createRenderbuffer", bindingFunction<createRenderbuffer>, kJSPropertyAttributeNone },
    { "createShader", bindingFunction<createShader>, kJSPropertyAttributeNone },
    { "createTexture", bindingFunction<createTexture>, kJSPropertyAttributeNone },
    { "cullFace", bindingFunction<cullFace>, kJSPropertyAttributeNone },
    { "deleteBuffer", bindingFunction<deleteBuffer>, kJSPropertyAttributeNone },
    { "deleteFramebuffer", bindingFunction<deleteFramebuffer>, kJSPropertyAttributeNone },
    { "deleteProgram", bindingFunction<deleteProgram>, kJSPropertyAttributeNone },
    { "deleteRenderbuffer", bindingFunction<deleteRenderbuffer>, kJSPropertyAttributeNone },
    { "deleteShader", bindingFunction<deleteShader>, kJSPropertyAttributeNone },
    { "deleteTexture", bindingFunction<deleteTexture>, kJSPropertyAttributeNone },
    { "depthFunc", bindingFunction<depthFunc>, kJSPropertyAttributeNone },
    { "depthMask", bindingFunction<depthMask>, kJSPropertyAttributeNone },
    { "depthRange", bindingFunction<depthRange>, kJSPropertyAttributeNone },
    { "detachShader", bindingFunction<detachShader>, kJSPropertyAttributeNone },
    { "disable", bindingFunction<disable>, kJSPropertyAttributeNone },
    { "disableVertexAttribArray", bindingFunction<disableVertexAttribArray>, kJSPropertyAttributeNone },
    { "drawArrays", bindingFunction<drawArrays>, kJSPropertyAttributeNone },
    { "drawElements", bindingFunction<drawElements>, kJSPropertyAttributeNone },
    { "enable", bindingFunction<enable>, kJSPropertyAttributeNone },
    { "enableVertexAttribArray", bindingFunction<enableVertexAttribArray>, kJSPropertyAttributeNone },
    { "finish", bindingFunction<finish>, kJSPropertyAttributeNone },
    { "flush", bindingFunction<flush>, kJSPropertyAttributeNone },
    { "framebufferRenderbuffer", bindingFunction<framebufferRenderbuffer>, kJSPropertyAttributeNone },
    { "framebufferTexture2D", bindingFunction<framebufferTexture2D>, kJSPropertyAttributeNone },
    { "frontFace", bindingFunction<frontFace>, kJSPropertyAttributeNone },
    { "generateMipmap", bindingFunction<generateMipmap>, kJSPropertyAttributeNone },
    { "getActiveAttrib", bindingFunction<getActiveAttrib>, kJSPropertyAttributeNone },
    { "getActiveUniform", bindingFunction<getActiveUniform>, kJSPropertyAttributeNone },
    { "getAttachedShaders", bindingFunction<getAttachedShaders>, kJSPropertyAttributeNone },
    { "getAttribLocation", bindingFunction<getAttribLocation>, kJSPropertyAttributeNone },
    { "getBufferParameter", bindingFunction<getBufferParameter>, kJSPropertyAttributeNone },
    { "getContextAttributes", bindingFunction<getContextAttributes>, kJSPropertyAttributeNone },
    { "getError", bindingFunction<getError>, kJSPropertyAttributeNone },
    { "getExtension", bindingFunction<getExtension>, kJSPropertyAttributeNone },
    { "getFramebufferAttachmentParameter", bindingFunction<getFramebufferAttachmentParameter>,
        kJSPropertyAttributeNone },
    { "getParameter", bindingFunction<getParameter>, kJSPropertyAttributeNone },
    { "getProgramInfoLog", bindingFunction<getProgramInfoLog>, kJSPropertyAttributeNone },
    { "getProgramParameter", bindingFunction<getProgramParameter>, kJSPropertyAttributeNone },
    { "getRenderbufferParameter", bindingFunction<getRenderbufferParameter>, kJSPropertyAttributeNone },
    { "getShaderInfoLog", bindingFunction<getShaderInfoLog>, kJSPropertyAttributeNone },
    { "getShaderParameter", bindingFunction<getShaderParameter>, kJSPropertyAttributeNone },
    { "getShaderPrecisionFormat", bindingFunction<getShaderPrecisionFormat>, kJSPropertyAttributeNone },
    { "getShaderSource", bindingFunction<getShaderSource>, kJSPropertyAttributeNone },
    { "getSupportedExtensions", bindingFunction<getSupportedExtensions>, kJSPropertyAttributeNone },
    { "getTexParameter", bindingFunction<getTexParameter>, kJSPropertyAttributeNone },
    { "getUniform", bindingFunction<getUniform>, kJSPropertyAttributeNone },
    { "getUniformLocation", bindingFunction<getUniformLocation>, kJSPropertyAttributeNone },
    { "getVertexAttrib", bindingFunction<getVertexAttrib>, kJSPropertyAttributeNone },
    { "getVertexAttribOffset", bindingFunction<getVertexAttribOffset>, kJSPropertyAttributeNone },
    { "hint", bindingFunction<hint>, kJSPropertyAttributeNone },
    { "isBuffer", bindingFunction<isBuffer>, kJSPropertyAttributeNone },
    { "isContextLost", bindingFunction<isContextLost>, kJSPropertyAttributeNone },
    { "isEnabled", bindingFunction<isEnabled>, kJSPropertyAttributeNone },
    { "isFramebuffer", bindingFunction<isFramebuffer>, kJSPropertyAttributeNone },
    { "isProgram", bindingFunction<isProgram>, kJSPropertyAttributeNone },
    { "isRenderbuffer", bindingFunction<isRenderbuffer>, kJSPropertyAttributeNone },
    { "isShader", bindingFunction<isShader>, kJSPropertyAttributeNone },
    { "isTexture", bindingFunction<isTexture>, kJSPropertyAttributeNone },
    { "lineWidth", bindingFunction<lineWidth>, kJSPropertyAttributeNone },
    { "linkProgram", bindingFunction<linkProgram>, kJSPropertyAttributeNone },
    { "pixelStorei", bindingFunction<pixelStorei>, kJSPropertyAttributeNone },
    { "polygonOffset", bindingFunction<polygonOffset>, kJSPropertyAttributeNone },
    { "readPixels", bindingFunction<readPixels>, kJSPropertyAttributeNone },
    { "renderbufferStorage", bindingFunction<renderbufferStorage>, kJSPropertyAttributeNone },
    { "sampleCoverage", bindingFunction<sampleCoverage>, kJSPropertyAttributeNone },
    { "scissor", bindingFunction<scissor>, kJSPropertyAttributeNone },
    { "shaderSource", bindingFunction<shaderSource>, kJSPropertyAttributeNone },
    { "stencilFunc", bindingFunction<stencilFunc>, kJSPropertyAttributeNone },
    { "stencilFuncSeparate", bindingFunction<stencilFuncSeparate>, kJSPropertyAttributeNone },
    { "stencilMask", bindingFunction<stencilMask>, kJSPropertyAttributeNone },
    { "stencilMaskSeparate", bindingFunction<stencilMaskSeparate>, kJSPropertyAttributeNone },
    { "stencilOp", bindingFunction<stencilOp>, kJSPropertyAttributeNone },
    { "stencilOpSeparate", bindingFunction<stencilOpSeparate>, kJSPropertyAttributeNone },
    { "texImage2D", bindingFunction<texImage2D>, kJSPropertyAttributeNone },
    { "texImage2D_canvas", bindingFunction<texImage2D_canvas>, kJSPropertyAttributeNone },
    { "texParameterf", bindingFunction<texParameterf>, kJSPropertyAttributeNone },
    { "texParameteri", bindingFunction<texParameteri>, kJSPropertyAttributeNone },
    { "texSubImage2D", bindingFunction<texSubImage2D>, kJSPropertyAttributeNone },
    { "texSubImage2D_canvas", bindingFunction<texSubImage2D_canvas>, kJSPropertyAttributeNone },
    { "uniform1f", bindingFunction<uniform1f>, kJSPropertyAttributeNone },
    { "uniform1fv", bindingFunction<uniform1fv>, kJSPropertyAttributeNone },
    { "uniform1i", bindingFunction<uniform1i>, kJSPropertyAttributeNone },
    { "uniform1iv", bindingFunction<uniform1iv>, kJSPropertyAttributeNone },
    { "uniform2f", bindingFunction<uniform2f>, kJSPropertyAttributeNone },
    { "uniform2fv", bindingFunction<uniform2fv>, kJSPropertyAttributeNone },
    { "uniform2i", bindingFunction<uniform2i>, kJSPropertyAttributeNone },
    { "uniform2iv", bindingFunction<uniform2iv>, kJSPropertyAttributeNone },
    { "uniform3f", bindingFunction<uniform3f>, kJSPropertyAttributeNone },
    { "uniform3fv", bindingFunction<uniform3fv>, kJSPropertyAttributeNone },
    { "uniform3i", bindingFunction<uniform3i>, kJSPropertyAttributeNone },
    { "uniform3iv", bindingFunction<uniform3iv>, kJSPropertyAttributeNone },
    { "uniform4f", bindingFunction<uniform4f>, kJSPropertyAttributeNone },
    { "uniform4fv", bindingFunction<uniform4fv>, kJSPropertyAttributeNone },
    { "uniform4i", bindingFunction<uniform4i>, kJSPropertyAttributeNone },
    { "uniform4iv", bindingFunction<uniform4iv>, kJSPropertyAttributeNone },
    { "uniformMatrix2fv", bindingFunction<uniformMatrix2fv>, kJSPropertyAttributeNone },
    { "uniformMatrix3fv", bindingFunction<uniformMatrix3fv>, kJSPropertyAttributeNone },
    { "uniformMatrix4fv", bindingFunction<uniformMatrix4fv>, kJSPropertyAttributeNone },
    { "useProgram", bindingFunction<useProgram>, kJSPropertyAttributeNone },
    { "validateProgram", bindingFunction<validateProgram>, kJSPropertyAttributeNone },
    { "vertexAttrib1f", bindingFunction<vertexAttrib1f>, kJSPropertyAttributeNone },
    { "vertexAttrib1fv", bindingFunction<vertexAttrib1fv>, kJSPropertyAttributeNone },
    { "vertexAttrib2f", bindingFunction<vertexAttrib2f>, kJSPropertyAttributeNone },
    { "vertexAttrib2fv", bindingFunction<vertexAttrib2fv>, kJSPropertyAttributeNone },
    { "vertexAttrib3f", bindingFunction<vertexAttrib3f>, kJSPropertyAttributeNone },
    { "vertexAttrib3fv", bindingFunction<vertexAttrib3fv>, kJSPropertyAttributeNone },
    { "vertexAttrib4f", bindingFunction<vertexAttrib4f>, kJSPropertyAttributeNone },
    { "vertexAttrib4fv", bindingFunction<vertexAttrib4fv>, kJSPropertyAttributeNone },
    { "vertexAttribPointer", bindingFunction<vertexAttribPointer>, kJSPropertyAttributeNone },
    { "viewport", bindingFunction<viewport>, kJSPropertyAttributeNone },
    { "toTempFilePathSync", bindingFunction<toTempFilePathSync>, kJSPropertyAttributeNone },
    { nullptr, nullptr, 0 },
};

// Given only to the WebGLExtension class; its children list no functions of their own and find
// this one through the parent. It ends with a null entry for the same reason as contextFunctions.
const JSStaticFunction extensionFunctions[] = {
    { "getExtensionName", getExtensionName, kJSPropertyAttributeNone },
    { nullptr, nullptr, 0 },
};

// One row of the table from which scriptClasses makes the JavaScriptCore classes and
// registerWebGLBindings their constructors.
struct ClassShape {
    // Serves both as the class name and as the name under which the constructor is installed on
    // the target object.
    const char* name;
    // Empty for a class without a parent. Otherwise the enumerator is used as an index into the
    // table, so it works only while enum and table have the same order.
    std::optional<WebGLScriptClass> parent;
    // Null for a class that adds no functions of its own; otherwise an array ending with a null
    // name.
    const JSStaticFunction* functions;
};

// In WebGLScriptClass order, which is also the order of registration; a parent
// comes before its children.
constexpr ClassShape classShapes[] = {
    { "WebGLObject", std::nullopt, nullptr },
    { "WebGLBuffer", WebGLScriptClass::Object, nullptr },
    { "WebGLFramebuffer", WebGLScriptClass::Object, nullptr },
    { "WebGLProgram", WebGLScriptClass::Object, nullptr },
    { "WebGLRenderbuffer", WebGLScriptClass::Object, nullptr },
    { "WebGLShader", WebGLScriptClass::Object, nullptr },
    { "WebGLTexture", WebGLScriptClass::Object, nullptr },
    { "WebGLExtension", std::nullopt, extensionFunctions },
    { "WebGLCompressedTextureETC1", WebGLScriptClass::Extension, nullptr },
    { "WebGLCompressedTexturePVRTC", WebGLScriptClass::Extension, nullptr },
    { "OES_texture_float", WebGLScriptClass::Extension, nullptr },
    { "OES_standard_derivatives", WebGLScriptClass::Extension, nullptr },
    { "WebGLRenderingContext", std::nullopt, contextFunctions },
};

// Taken from the table so that the array of classes grows along with it. A constant expression, as
// it is a template argument of std::array.
constexpr size_t classCount = std::size(classShapes);

// Makes the classes at the first call and returns the same array ever after. Both webGLScriptClass
// and registerWebGLBindings go through it, so the objects and the constructors share one
// JSClassRef for each kind; JavaScriptCore compares these references, not the names, when it
// checks an object's class.
const std::array<JSClassRef, classCount>& scriptClasses()
{
    // A local static is initialised once. JSClassCreate needs no script context, so the classes
    // belong to none and serve every context that is registered. The references it returns are
    // owned here and kept for the life of the process.
    static const std::array<JSClassRef, classCount> classes = [] {
        // The braces set every entry to null. A parent placed after its child in the table would
        // therefore be read as null below, and the child would silently have no parent.
        std::array<JSClassRef, classCount> made {};
        for (size_t i = 0; i < classCount; ++i) {
            // Starts from the empty definition so that every callback not set below is null; an
            // uninitialised structure would leave JavaScriptCore calling stray pointers.
            JSClassDefinition definition = kJSClassDefinitionEmpty;
            definition.className = classShapes[i].name;
            // The parent's class was made in an earlier turn of the loop. WebGLTexture, at index
            // 6, has the parent Object, index 0, so it takes made[0]. Without a parent the field
            // stays null from the empty definition.
            if (classShapes[i].parent)
                definition.parentClass = made[size_t(*classShapes[i].parent)];
            definition.staticFunctions = classShapes[i].functions;
            // Set on each class, children and parents alike. JavaScriptCore runs the finalizer of
            // the most derived class first and then those of its parents, so for a WebGLBuffer
            // object this callback is called twice and has to allow for that.
            definition.finalize = finalizeScriptObject;
            made[i] = JSClassCreate(&definition);
        }
        return made;
    }();
    return classes;
}

} // namespace

// Lets other code make script objects of a class in the table. The reference stays owned by the
// static array, so a caller must not release it without retaining it first. The enumerator is the
// index, unchecked, so each one needs its row in classShapes.
JSClassRef webGLScriptClass(WebGLScriptClass kind)
{
    VOREL_ASSERT_MAIN_THREAD();
    return scriptClasses()[size_t(kind)];
}

// Puts the class names on `target` for one script context. It can run for several contexts: the
// classes are made only the first time, while the constructors are installed at each call.
void registerWebGLBindings(JSContextRef ctx, JSObjectRef target)
{
    VOREL_ASSERT_MAIN_THREAD();
    const auto& classes = scriptClasses();
    for (size_t i = 0; i < classCount; ++i) {
        // The same index picks the class and its name, which holds because scriptClasses fills its
        // array in table order. throwNotConstructor stands in as the constructor: scripts can see
        // the names but get their objects from the context, through calls such as createBuffer.
        installJSConstructor(ctx, target, classes[i], classShapes[i].name, throwNotConstructor);
    }
    // The batch functions are installed on the same target as the last step, after all the WebGL
    // classes are in place.
    registerGLBatchBindings(ctx, target);
}

} // namespace vorel
