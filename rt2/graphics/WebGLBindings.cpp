// The WebGL script classes and the context's functions. Each function takes
// the context behind `this` (none: undefined), converts its arguments by their
// WebGL types, calls the context operation of the same name and converts the
// result. Validation belongs to the context.
#include "rt2/graphics/WebGLBindings.h"

#include "rt2/bindings/BindingArguments.h"
#include "rt2/bindings/BindingClasses.h"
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

JSValueRef undefined(JSContextRef ctx)
{
    return JSValueMakeUndefined(ctx);
}

// GLintptr and GLsizeiptr: the number truncated to a signed 64-bit integer.
// NaN reads as 0 and values beyond the range are clamped, so that the
// conversion is always defined.
int64_t int64At(const Arguments& args, size_t index)
{
    const double value = args.number(index);
    if (std::isnan(value))
        return 0;
    if (value >= 9223372036854775807.0)
        return INT64_MAX;
    if (value <= -9223372036854775808.0)
        return INT64_MIN;
    return int64_t(value);
}

// Scripts hold uniform locations as the GL location + 1, so that location 0
// is a true value; a missing or null location becomes -1, which GL ignores.
GLint locationAt(const Arguments& args, size_t index)
{
    return GLint(int64_t(args.int32(index)) - 1);
}

JSValueRef makeJSBoolean(JSContextRef ctx, bool value)
{
    return JSValueMakeBoolean(ctx, value);
}

JSValueRef makeActiveInfo(JSContextRef ctx, const GLActiveInfo& info)
{
    JSObjectRef object = makePlainJSObject(ctx);
    setJSPropertyByName(ctx, object, "name", makeJSStringValueFromStdString(ctx, info.name));
    setJSPropertyByName(ctx, object, "size", makeJSNumber(ctx, info.size));
    setJSPropertyByName(ctx, object, "type", makeJSNumber(ctx, info.type));
    return object;
}

JSValueRef makeJSStringArray(JSContextRef ctx, const std::vector<std::string>& texts)
{
    std::vector<JSValueRef> values;
    values.reserve(texts.size());
    for (const std::string& text : texts)
        values.push_back(makeJSStringValueFromStdString(ctx, text));
    return makeJSArray(ctx, values.size(), values.data());
}

} // namespace

// The first two steps of every context function; the body gets the context
// and the arguments.
#define WEBGL_FUNCTION(name)                                                                                           \
    static JSValueRef name##Call(JSContextRef ctx, WebGLRenderingContext& gl, const Arguments& args);                  \
    static JSValueRef name(                                                                                            \
        JSContextRef ctx, JSObjectRef, JSObjectRef self, size_t argc, const JSValueRef argv[], JSValueRef*)            \
    {                                                                                                                  \
        auto* gl = nativeOf<WebGLRenderingContext>(self);                                                              \
        if (!gl)                                                                                                       \
            return undefined(ctx);                                                                                     \
        return name##Call(ctx, *gl, Arguments(ctx, argc, argv));                                                       \
    }                                                                                                                  \
    static JSValueRef name##Call([[maybe_unused]] JSContextRef ctx, [[maybe_unused]] WebGLRenderingContext& gl,        \
        [[maybe_unused]] const Arguments& args)

WEBGL_FUNCTION(drawToDrawingBuffer)
{
    gl.drawToDrawingBuffer();
    return undefined(ctx);
}

WEBGL_FUNCTION(activeTexture)
{
    gl.activeTexture(args.uint32(0));
    return undefined(ctx);
}

WEBGL_FUNCTION(attachShader)
{
    gl.attachShader(args.native<WebGLProgram>(0), args.native<WebGLShader>(1));
    return undefined(ctx);
}

WEBGL_FUNCTION(bindAttribLocation)
{
    gl.bindAttribLocation(args.native<WebGLProgram>(0), args.uint32(1), args.string(2));
    return undefined(ctx);
}

WEBGL_FUNCTION(bindBuffer)
{
    gl.bindBuffer(args.uint32(0), args.native<WebGLBuffer>(1));
    return undefined(ctx);
}

WEBGL_FUNCTION(bindFramebuffer)
{
    gl.bindFramebuffer(args.uint32(0), args.native<WebGLFramebuffer>(1));
    return undefined(ctx);
}

WEBGL_FUNCTION(bindRenderbuffer)
{
    gl.bindRenderbuffer(args.uint32(0), args.native<WebGLRenderbuffer>(1));
    return undefined(ctx);
}

WEBGL_FUNCTION(bindTexture)
{
    gl.bindTexture(args.uint32(0), args.native<WebGLTexture>(1));
    return undefined(ctx);
}

WEBGL_FUNCTION(blendColor)
{
    gl.blendColor(args.float32(0), args.float32(1), args.float32(2), args.float32(3));
    return undefined(ctx);
}

WEBGL_FUNCTION(blendEquation)
{
    gl.blendEquation(args.uint32(0));
    return undefined(ctx);
}

WEBGL_FUNCTION(blendEquationSeparate)
{
    gl.blendEquationSeparate(args.uint32(0), args.uint32(1));
    return undefined(ctx);
}

WEBGL_FUNCTION(blendFunc)
{
    gl.blendFunc(args.uint32(0), args.uint32(1));
    return undefined(ctx);
}

WEBGL_FUNCTION(blendFuncSeparate)
{
    gl.blendFuncSeparate(args.uint32(0), args.uint32(1), args.uint32(2), args.uint32(3));
    return undefined(ctx);
}

WEBGL_FUNCTION(bufferData)
{
    gl.bufferData(args.uint32(0), jsValueToScriptValue(ctx, args.value(1)), args.uint32(2));
    return undefined(ctx);
}

WEBGL_FUNCTION(bufferSubData)
{
    const TypedArrayView data = args.view(2);
    gl.bufferSubData(args.uint32(0), int64At(args, 1), data.data(), data.byteLength());
    return undefined(ctx);
}

WEBGL_FUNCTION(checkFramebufferStatus)
{
    return makeJSNumber(ctx, gl.checkFramebufferStatus(args.uint32(0)));
}

WEBGL_FUNCTION(clear)
{
    gl.clear(args.uint32(0));
    return undefined(ctx);
}

WEBGL_FUNCTION(clearColor)
{
    gl.clearColor(args.float32(0), args.float32(1), args.float32(2), args.float32(3));
    return undefined(ctx);
}

WEBGL_FUNCTION(clearDepth)
{
    gl.clearDepth(args.float32(0));
    return undefined(ctx);
}

WEBGL_FUNCTION(clearStencil)
{
    gl.clearStencil(args.int32(0));
    return undefined(ctx);
}

WEBGL_FUNCTION(colorMask)
{
    gl.colorMask(args.boolean(0), args.boolean(1), args.boolean(2), args.boolean(3));
    return undefined(ctx);
}

WEBGL_FUNCTION(compileShader)
{
    gl.compileShader(args.native<WebGLShader>(0));
    return undefined(ctx);
}

WEBGL_FUNCTION(compressedTexImage2D)
{
    const TypedArrayView data = args.view(6);
    gl.compressedTexImage2D(args.uint32(0), args.int32(1), args.uint32(2), args.int32(3), args.int32(4), args.int32(5),
        data.data(), data.byteLength());
    return undefined(ctx);
}

WEBGL_FUNCTION(compressedTexSubImage2D)
{
    const TypedArrayView data = args.view(7);
    gl.compressedTexSubImage2D(args.uint32(0), args.int32(1), args.int32(2), args.int32(3), args.int32(4),
        args.int32(5), args.uint32(6), data.data(), data.byteLength());
    return undefined(ctx);
}

WEBGL_FUNCTION(copyTexImage2D)
{
    gl.copyTexImage2D(args.uint32(0), args.int32(1), args.uint32(2), args.int32(3), args.int32(4), args.int32(5),
        args.int32(6), args.int32(7));
    return undefined(ctx);
}

WEBGL_FUNCTION(copyTexSubImage2D)
{
    gl.copyTexSubImage2D(args.uint32(0), args.int32(1), args.int32(2), args.int32(3), args.int32(4), args.int32(5),
        args.int32(6), args.int32(7));
    return undefined(ctx);
}

WEBGL_FUNCTION(createBuffer)
{
    return coreObjectToJSValue(ctx, gl.createBuffer().get());
}

WEBGL_FUNCTION(createFramebuffer)
{
    return coreObjectToJSValue(ctx, gl.createFramebuffer().get());
}

WEBGL_FUNCTION(createProgram)
{
    return coreObjectToJSValue(ctx, gl.createProgram().get());
}

WEBGL_FUNCTION(createRenderbuffer)
{
    return coreObjectToJSValue(ctx, gl.createRenderbuffer().get());
}

WEBGL_FUNCTION(createShader)
{
    return coreObjectToJSValue(ctx, gl.createShader(args.uint32(0)).get());
}

WEBGL_FUNCTION(createTexture)
{
    return coreObjectToJSValue(ctx, gl.createTexture().get());
}

WEBGL_FUNCTION(cullFace)
{
    gl.cullFace(args.uint32(0));
    return undefined(ctx);
}

WEBGL_FUNCTION(deleteBuffer)
{
    gl.deleteBuffer(args.native<WebGLBuffer>(0));
    return undefined(ctx);
}

WEBGL_FUNCTION(deleteFramebuffer)
{
    gl.deleteFramebuffer(args.native<WebGLFramebuffer>(0));
    return undefined(ctx);
}

WEBGL_FUNCTION(deleteProgram)
{
    gl.deleteProgram(args.native<WebGLProgram>(0));
    return undefined(ctx);
}

WEBGL_FUNCTION(deleteRenderbuffer)
{
    gl.deleteRenderbuffer(args.native<WebGLRenderbuffer>(0));
    return undefined(ctx);
}

WEBGL_FUNCTION(deleteShader)
{
    gl.deleteShader(args.native<WebGLShader>(0));
    return undefined(ctx);
}

WEBGL_FUNCTION(deleteTexture)
{
    gl.deleteTexture(args.native<WebGLTexture>(0));
    return undefined(ctx);
}

WEBGL_FUNCTION(depthFunc)
{
    gl.depthFunc(args.uint32(0));
    return undefined(ctx);
}

WEBGL_FUNCTION(depthMask)
{
    gl.depthMask(args.boolean(0));
    return undefined(ctx);
}

WEBGL_FUNCTION(depthRange)
{
    gl.depthRange(args.float32(0), args.float32(1));
    return undefined(ctx);
}

WEBGL_FUNCTION(detachShader)
{
    gl.detachShader(args.native<WebGLProgram>(0), args.native<WebGLShader>(1));
    return undefined(ctx);
}

WEBGL_FUNCTION(disable)
{
    gl.disable(args.uint32(0));
    return undefined(ctx);
}

WEBGL_FUNCTION(disableVertexAttribArray)
{
    gl.disableVertexAttribArray(args.uint32(0));
    return undefined(ctx);
}

WEBGL_FUNCTION(drawArrays)
{
    gl.drawArrays(args.uint32(0), args.int32(1), args.int32(2));
    return undefined(ctx);
}

WEBGL_FUNCTION(drawElements)
{
    gl.drawElements(args.uint32(0), args.int32(1), args.uint32(2), int64At(args, 3));
    return undefined(ctx);
}

WEBGL_FUNCTION(enable)
{
    gl.enable(args.uint32(0));
    return undefined(ctx);
}

WEBGL_FUNCTION(enableVertexAttribArray)
{
    gl.enableVertexAttribArray(args.uint32(0));
    return undefined(ctx);
}

WEBGL_FUNCTION(finish)
{
    gl.finish();
    return undefined(ctx);
}

WEBGL_FUNCTION(flush)
{
    gl.flush();
    return undefined(ctx);
}

WEBGL_FUNCTION(framebufferRenderbuffer)
{
    gl.framebufferRenderbuffer(args.uint32(0), args.uint32(1), args.uint32(2), args.native<WebGLRenderbuffer>(3));
    return undefined(ctx);
}

WEBGL_FUNCTION(framebufferTexture2D)
{
    gl.framebufferTexture2D(
        args.uint32(0), args.uint32(1), args.uint32(2), args.native<WebGLTexture>(3), args.int32(4));
    return undefined(ctx);
}

WEBGL_FUNCTION(frontFace)
{
    gl.frontFace(args.uint32(0));
    return undefined(ctx);
}

WEBGL_FUNCTION(generateMipmap)
{
    gl.generateMipmap(args.uint32(0));
    return undefined(ctx);
}

WEBGL_FUNCTION(getActiveAttrib)
{
    return makeActiveInfo(ctx, gl.getActiveAttrib(args.native<WebGLProgram>(0), args.uint32(1)));
}

WEBGL_FUNCTION(getActiveUniform)
{
    return makeActiveInfo(ctx, gl.getActiveUniform(args.native<WebGLProgram>(0), args.uint32(1)));
}

WEBGL_FUNCTION(getAttachedShaders)
{
    return undefined(ctx);
}

WEBGL_FUNCTION(getAttribLocation)
{
    return makeJSNumber(ctx, gl.getAttribLocation(args.native<WebGLProgram>(0), args.string(1)));
}

WEBGL_FUNCTION(getBufferParameter)
{
    return makeJSNumber(ctx, gl.getBufferParameter(args.uint32(0), args.uint32(1)));
}

WEBGL_FUNCTION(getContextAttributes)
{
    return makeJSNumber(ctx, gl.getContextAttributes());
}

WEBGL_FUNCTION(getError)
{
    return makeJSNumber(ctx, gl.getError());
}

WEBGL_FUNCTION(getExtension)
{
    return scriptValueToJSValue(ctx, gl.getExtension(args.string(0)));
}

WEBGL_FUNCTION(getFramebufferAttachmentParameter)
{
    return undefined(ctx);
}

WEBGL_FUNCTION(getParameter)
{
    return scriptValueToJSValue(ctx, gl.getParameter(args.uint32(0)));
}

WEBGL_FUNCTION(getProgramInfoLog)
{
    return makeJSStringValueFromStdString(ctx, gl.getProgramInfoLog(args.native<WebGLProgram>(0)));
}

WEBGL_FUNCTION(getProgramParameter)
{
    return makeJSNumber(ctx, gl.getProgramParameter(args.native<WebGLProgram>(0), args.uint32(1)));
}

WEBGL_FUNCTION(getRenderbufferParameter)
{
    return makeJSNumber(ctx, gl.getRenderbufferParameter(args.uint32(0), args.uint32(1)));
}

WEBGL_FUNCTION(getShaderInfoLog)
{
    return makeJSStringValueFromStdString(ctx, gl.getShaderInfoLog(args.native<WebGLShader>(0)));
}

WEBGL_FUNCTION(getShaderParameter)
{
    return makeJSNumber(ctx, gl.getShaderParameter(args.native<WebGLShader>(0), args.uint32(1)));
}

WEBGL_FUNCTION(getShaderPrecisionFormat)
{
    const WebGLShaderPrecisionFormat format = gl.getShaderPrecisionFormat(args.uint32(0), args.uint32(1));
    JSObjectRef object = makePlainJSObject(ctx);
    setJSPropertyByName(ctx, object, "rangeMin", makeJSNumber(ctx, format.rangeMin));
    setJSPropertyByName(ctx, object, "rangeMax", makeJSNumber(ctx, format.rangeMax));
    setJSPropertyByName(ctx, object, "precision", makeJSNumber(ctx, format.precision));
    return object;
}

WEBGL_FUNCTION(getShaderSource)
{
    return makeJSStringValueFromStdString(ctx, gl.getShaderSource(args.native<WebGLShader>(0)));
}

WEBGL_FUNCTION(getSupportedExtensions)
{
    return makeJSStringArray(ctx, gl.getSupportedExtensions());
}

WEBGL_FUNCTION(getTexParameter)
{
    return makeJSNumber(ctx, gl.getTexParameter(args.uint32(0), args.uint32(1)));
}

WEBGL_FUNCTION(getUniform)
{
    return undefined(ctx);
}

WEBGL_FUNCTION(getUniformLocation)
{
    return scriptValueToJSValue(ctx, gl.getUniformLocation(args.native<WebGLProgram>(0), args.string(1)));
}

WEBGL_FUNCTION(getVertexAttrib)
{
    return undefined(ctx);
}

WEBGL_FUNCTION(getVertexAttribOffset)
{
    return makeJSNumber(ctx, double(gl.getVertexAttribOffset(args.uint32(0), args.uint32(1))));
}

WEBGL_FUNCTION(hint)
{
    gl.hint(args.uint32(0), args.uint32(1));
    return undefined(ctx);
}

WEBGL_FUNCTION(isBuffer)
{
    return makeJSBoolean(ctx, gl.isBuffer(args.native<WebGLBuffer>(0)));
}

WEBGL_FUNCTION(isContextLost)
{
    return makeJSBoolean(ctx, gl.isContextLost());
}

WEBGL_FUNCTION(isEnabled)
{
    return makeJSBoolean(ctx, gl.isEnabled(args.uint32(0)));
}

WEBGL_FUNCTION(isFramebuffer)
{
    return makeJSBoolean(ctx, gl.isFramebuffer(args.native<WebGLFramebuffer>(0)));
}

WEBGL_FUNCTION(isProgram)
{
    return makeJSBoolean(ctx, gl.isProgram(args.native<WebGLProgram>(0)));
}

WEBGL_FUNCTION(isRenderbuffer)
{
    return makeJSBoolean(ctx, gl.isRenderbuffer(args.native<WebGLRenderbuffer>(0)));
}

WEBGL_FUNCTION(isShader)
{
    return makeJSBoolean(ctx, gl.isShader(args.native<WebGLShader>(0)));
}

WEBGL_FUNCTION(isTexture)
{
    return makeJSBoolean(ctx, gl.isTexture(args.native<WebGLTexture>(0)));
}

WEBGL_FUNCTION(lineWidth)
{
    gl.lineWidth(args.float32(0));
    return undefined(ctx);
}

WEBGL_FUNCTION(linkProgram)
{
    gl.linkProgram(args.native<WebGLProgram>(0));
    return undefined(ctx);
}

WEBGL_FUNCTION(pixelStorei)
{
    gl.pixelStorei(args.uint32(0), args.int32(1));
    return undefined(ctx);
}

WEBGL_FUNCTION(polygonOffset)
{
    gl.polygonOffset(args.float32(0), args.float32(1));
    return undefined(ctx);
}

WEBGL_FUNCTION(readPixels)
{
    MutableTypedArrayView destination = args.mutableView(6);
    gl.readPixels(args.int32(0), args.int32(1), args.int32(2), args.int32(3), args.uint32(4), args.uint32(5),
        destination.data(), destination.byteLength(), destination.type());
    return undefined(ctx);
}

WEBGL_FUNCTION(renderbufferStorage)
{
    gl.renderbufferStorage(args.uint32(0), args.uint32(1), args.int32(2), args.int32(3));
    return undefined(ctx);
}

WEBGL_FUNCTION(sampleCoverage)
{
    gl.sampleCoverage(args.float32(0), args.boolean(1));
    return undefined(ctx);
}

WEBGL_FUNCTION(scissor)
{
    gl.scissor(args.int32(0), args.int32(1), args.int32(2), args.int32(3));
    return undefined(ctx);
}

WEBGL_FUNCTION(shaderSource)
{
    gl.shaderSource(args.native<WebGLShader>(0), args.string(1));
    return undefined(ctx);
}

WEBGL_FUNCTION(stencilFunc)
{
    gl.stencilFunc(args.uint32(0), args.int32(1), args.uint32(2));
    return undefined(ctx);
}

WEBGL_FUNCTION(stencilFuncSeparate)
{
    gl.stencilFuncSeparate(args.uint32(0), args.uint32(1), args.int32(2), args.uint32(3));
    return undefined(ctx);
}

WEBGL_FUNCTION(stencilMask)
{
    gl.stencilMask(args.uint32(0));
    return undefined(ctx);
}

WEBGL_FUNCTION(stencilMaskSeparate)
{
    gl.stencilMaskSeparate(args.uint32(0), args.uint32(1));
    return undefined(ctx);
}

WEBGL_FUNCTION(stencilOp)
{
    gl.stencilOp(args.uint32(0), args.uint32(1), args.uint32(2));
    return undefined(ctx);
}

WEBGL_FUNCTION(stencilOpSeparate)
{
    gl.stencilOpSeparate(args.uint32(0), args.uint32(1), args.uint32(2), args.uint32(3));
    return undefined(ctx);
}

// The page scripts pick the form by argument count: 9 the typed array, 6 the image.
WEBGL_FUNCTION(texImage2D)
{
    if (args.count() == 9) {
        const TypedArrayView pixels = args.view(8);
        gl.texImage2D(args.uint32(0), args.int32(1), args.int32(2), args.int32(3), args.int32(4), args.int32(5),
            args.uint32(6), args.uint32(7), pixels.data(), pixels.byteLength());
    } else if (args.count() == 6) {
        gl.texImage2DImage(
            args.uint32(0), args.int32(1), args.int32(2), args.uint32(3), args.uint32(4), args.native<Image>(5));
    }
    return undefined(ctx);
}

WEBGL_FUNCTION(texImage2D_canvas)
{
    gl.texImage2D_canvas(
        args.uint32(0), args.int32(1), args.int32(2), args.uint32(3), args.uint32(4), args.native<RenderingCanvas>(5));
    return undefined(ctx);
}

WEBGL_FUNCTION(texParameterf)
{
    gl.texParameterf(args.uint32(0), args.uint32(1), args.float32(2));
    return undefined(ctx);
}

WEBGL_FUNCTION(texParameteri)
{
    gl.texParameteri(args.uint32(0), args.uint32(1), args.int32(2));
    return undefined(ctx);
}

// 9 arguments: the typed array form; 7: the image form.
WEBGL_FUNCTION(texSubImage2D)
{
    if (args.count() == 9) {
        const TypedArrayView pixels = args.view(8);
        gl.texSubImage2D(args.uint32(0), args.int32(1), args.int32(2), args.int32(3), args.int32(4), args.int32(5),
            args.uint32(6), args.uint32(7), pixels.data(), pixels.byteLength());
    } else if (args.count() == 7) {
        gl.texSubImage2DImage(args.uint32(0), args.int32(1), args.int32(2), args.int32(3), args.uint32(4),
            args.uint32(5), args.native<Image>(6));
    }
    return undefined(ctx);
}

WEBGL_FUNCTION(texSubImage2D_canvas)
{
    gl.texSubImage2D_canvas(args.uint32(0), args.int32(1), args.int32(2), args.int32(3), args.uint32(4), args.uint32(5),
        args.native<RenderingCanvas>(6));
    return undefined(ctx);
}

WEBGL_FUNCTION(toTempFilePathSync)
{
    const std::string path = gl.toTempFilePathSync(args.int32(0), args.int32(1), args.int32(2), args.int32(3),
        args.int32(4), args.int32(5), args.boolean(6), args.float32(7));
    return makeJSStringValueFromStdString(ctx, path);
}

WEBGL_FUNCTION(uniform1f)
{
    gl.uniform1f(locationAt(args, 0), args.float32(1));
    return undefined(ctx);
}

WEBGL_FUNCTION(uniform1fv)
{
    const Float32ArrayView values(ctx, args.value(1));
    gl.uniform1fv(locationAt(args, 0), values.dataAs<GLfloat>(), values.byteLength() / 4);
    return undefined(ctx);
}

WEBGL_FUNCTION(uniform1i)
{
    gl.uniform1i(locationAt(args, 0), args.int32(1));
    return undefined(ctx);
}

WEBGL_FUNCTION(uniform1iv)
{
    const Int32ArrayView values(ctx, args.value(1));
    gl.uniform1iv(locationAt(args, 0), values.dataAs<GLint>(), values.byteLength() / 4);
    return undefined(ctx);
}

WEBGL_FUNCTION(uniform2f)
{
    gl.uniform2f(locationAt(args, 0), args.float32(1), args.float32(2));
    return undefined(ctx);
}

WEBGL_FUNCTION(uniform2fv)
{
    const Float32ArrayView values(ctx, args.value(1));
    gl.uniform2fv(locationAt(args, 0), values.dataAs<GLfloat>(), values.byteLength() / 4);
    return undefined(ctx);
}

WEBGL_FUNCTION(uniform2i)
{
    gl.uniform2i(locationAt(args, 0), args.int32(1), args.int32(2));
    return undefined(ctx);
}

WEBGL_FUNCTION(uniform2iv)
{
    const Int32ArrayView values(ctx, args.value(1));
    gl.uniform2iv(locationAt(args, 0), values.dataAs<GLint>(), values.byteLength() / 4);
    return undefined(ctx);
}

WEBGL_FUNCTION(uniform3f)
{
    gl.uniform3f(locationAt(args, 0), args.float32(1), args.float32(2), args.float32(3));
    return undefined(ctx);
}

WEBGL_FUNCTION(uniform3fv)
{
    const Float32ArrayView values(ctx, args.value(1));
    gl.uniform3fv(locationAt(args, 0), values.dataAs<GLfloat>(), values.byteLength() / 4);
    return undefined(ctx);
}

WEBGL_FUNCTION(uniform3i)
{
    gl.uniform3i(locationAt(args, 0), args.int32(1), args.int32(2), args.int32(3));
    return undefined(ctx);
}

WEBGL_FUNCTION(uniform3iv)
{
    const Int32ArrayView values(ctx, args.value(1));
    gl.uniform3iv(locationAt(args, 0), values.dataAs<GLint>(), values.byteLength() / 4);
    return undefined(ctx);
}

WEBGL_FUNCTION(uniform4f)
{
    gl.uniform4f(locationAt(args, 0), args.float32(1), args.float32(2), args.float32(3), args.float32(4));
    return undefined(ctx);
}

WEBGL_FUNCTION(uniform4fv)
{
    const Float32ArrayView values(ctx, args.value(1));
    gl.uniform4fv(locationAt(args, 0), values.dataAs<GLfloat>(), values.byteLength() / 4);
    return undefined(ctx);
}

WEBGL_FUNCTION(uniform4i)
{
    gl.uniform4i(locationAt(args, 0), args.int32(1), args.int32(2), args.int32(3), args.int32(4));
    return undefined(ctx);
}

WEBGL_FUNCTION(uniform4iv)
{
    const Int32ArrayView values(ctx, args.value(1));
    gl.uniform4iv(locationAt(args, 0), values.dataAs<GLint>(), values.byteLength() / 4);
    return undefined(ctx);
}

WEBGL_FUNCTION(uniformMatrix2fv)
{
    const Float32ArrayView values(ctx, args.value(2));
    gl.uniformMatrix2fv(locationAt(args, 0), args.boolean(1), values.dataAs<GLfloat>(), values.byteLength() / 4);
    return undefined(ctx);
}

WEBGL_FUNCTION(uniformMatrix3fv)
{
    const Float32ArrayView values(ctx, args.value(2));
    gl.uniformMatrix3fv(locationAt(args, 0), args.boolean(1), values.dataAs<GLfloat>(), values.byteLength() / 4);
    return undefined(ctx);
}

WEBGL_FUNCTION(uniformMatrix4fv)
{
    const Float32ArrayView values(ctx, args.value(2));
    gl.uniformMatrix4fv(locationAt(args, 0), args.boolean(1), values.dataAs<GLfloat>(), values.byteLength() / 4);
    return undefined(ctx);
}

WEBGL_FUNCTION(useProgram)
{
    gl.useProgram(args.native<WebGLProgram>(0));
    return undefined(ctx);
}

WEBGL_FUNCTION(validateProgram)
{
    gl.validateProgram(args.native<WebGLProgram>(0));
    return undefined(ctx);
}

WEBGL_FUNCTION(vertexAttrib1f)
{
    gl.vertexAttrib1f(args.uint32(0), args.float32(1));
    return undefined(ctx);
}

WEBGL_FUNCTION(vertexAttrib1fv)
{
    const Float32ArrayView values(ctx, args.value(1));
    gl.vertexAttrib1fv(args.uint32(0), values.dataAs<GLfloat>(), values.byteLength() / 4);
    return undefined(ctx);
}

WEBGL_FUNCTION(vertexAttrib2f)
{
    gl.vertexAttrib2f(args.uint32(0), args.float32(1), args.float32(2));
    return undefined(ctx);
}

WEBGL_FUNCTION(vertexAttrib2fv)
{
    const Float32ArrayView values(ctx, args.value(1));
    gl.vertexAttrib2fv(args.uint32(0), values.dataAs<GLfloat>(), values.byteLength() / 4);
    return undefined(ctx);
}

WEBGL_FUNCTION(vertexAttrib3f)
{
    gl.vertexAttrib3f(args.uint32(0), args.float32(1), args.float32(2), args.float32(3));
    return undefined(ctx);
}

WEBGL_FUNCTION(vertexAttrib3fv)
{
    const Float32ArrayView values(ctx, args.value(1));
    gl.vertexAttrib3fv(args.uint32(0), values.dataAs<GLfloat>(), values.byteLength() / 4);
    return undefined(ctx);
}

WEBGL_FUNCTION(vertexAttrib4f)
{
    gl.vertexAttrib4f(args.uint32(0), args.float32(1), args.float32(2), args.float32(3), args.float32(4));
    return undefined(ctx);
}

WEBGL_FUNCTION(vertexAttrib4fv)
{
    const Float32ArrayView values(ctx, args.value(1));
    gl.vertexAttrib4fv(args.uint32(0), values.dataAs<GLfloat>(), values.byteLength() / 4);
    return undefined(ctx);
}

WEBGL_FUNCTION(vertexAttribPointer)
{
    gl.vertexAttribPointer(
        args.uint32(0), args.int32(1), args.uint32(2), args.boolean(3), args.int32(4), int64At(args, 5));
    return undefined(ctx);
}

WEBGL_FUNCTION(viewport)
{
    gl.viewport(args.int32(0), args.int32(1), args.int32(2), args.int32(3));
    return undefined(ctx);
}

#undef WEBGL_FUNCTION

namespace {

JSValueRef getExtensionName(JSContextRef ctx, JSObjectRef, JSObjectRef self, size_t, const JSValueRef[], JSValueRef*)
{
    auto* extension = nativeOf<WebGLExtension>(self);
    if (!extension)
        return undefined(ctx);
    const char* name = extension->getExtensionName();
    return name ? makeJSStringValue(ctx, name) : JSValueMakeNull(ctx);
}

const JSStaticFunction contextFunctions[] = {
    { "drawToDrawingBuffer", drawToDrawingBuffer, kJSPropertyAttributeNone },
    { "activeTexture", activeTexture, kJSPropertyAttributeNone },
    { "attachShader", attachShader, kJSPropertyAttributeNone },
    { "bindAttribLocation", bindAttribLocation, kJSPropertyAttributeNone },
    { "bindBuffer", bindBuffer, kJSPropertyAttributeNone },
    { "bindFramebuffer", bindFramebuffer, kJSPropertyAttributeNone },
    { "bindRenderbuffer", bindRenderbuffer, kJSPropertyAttributeNone },
    { "bindTexture", bindTexture, kJSPropertyAttributeNone },
    { "blendColor", blendColor, kJSPropertyAttributeNone },
    { "blendEquation", blendEquation, kJSPropertyAttributeNone },
    { "blendEquationSeparate", blendEquationSeparate, kJSPropertyAttributeNone },
    { "blendFunc", blendFunc, kJSPropertyAttributeNone },
    { "blendFuncSeparate", blendFuncSeparate, kJSPropertyAttributeNone },
    { "bufferData", bufferData, kJSPropertyAttributeNone },
    { "bufferSubData", bufferSubData, kJSPropertyAttributeNone },
    { "checkFramebufferStatus", checkFramebufferStatus, kJSPropertyAttributeNone },
    { "clear", clear, kJSPropertyAttributeNone },
    { "clearColor", clearColor, kJSPropertyAttributeNone },
    { "clearDepth", clearDepth, kJSPropertyAttributeNone },
    { "clearStencil", clearStencil, kJSPropertyAttributeNone },
    { "colorMask", colorMask, kJSPropertyAttributeNone },
    { "compileShader", compileShader, kJSPropertyAttributeNone },
    { "compressedTexImage2D", compressedTexImage2D, kJSPropertyAttributeNone },
    { "compressedTexSubImage2D", compressedTexSubImage2D, kJSPropertyAttributeNone },
    { "copyTexImage2D", copyTexImage2D, kJSPropertyAttributeNone },
    { "copyTexSubImage2D", copyTexSubImage2D, kJSPropertyAttributeNone },
    { "createBuffer", createBuffer, kJSPropertyAttributeNone },
    { "createFramebuffer", createFramebuffer, kJSPropertyAttributeNone },
    { "createProgram", createProgram, kJSPropertyAttributeNone },
    { "createRenderbuffer", createRenderbuffer, kJSPropertyAttributeNone },
    { "createShader", createShader, kJSPropertyAttributeNone },
    { "createTexture", createTexture, kJSPropertyAttributeNone },
    { "cullFace", cullFace, kJSPropertyAttributeNone },
    { "deleteBuffer", deleteBuffer, kJSPropertyAttributeNone },
    { "deleteFramebuffer", deleteFramebuffer, kJSPropertyAttributeNone },
    { "deleteProgram", deleteProgram, kJSPropertyAttributeNone },
    { "deleteRenderbuffer", deleteRenderbuffer, kJSPropertyAttributeNone },
    { "deleteShader", deleteShader, kJSPropertyAttributeNone },
    { "deleteTexture", deleteTexture, kJSPropertyAttributeNone },
    { "depthFunc", depthFunc, kJSPropertyAttributeNone },
    { "depthMask", depthMask, kJSPropertyAttributeNone },
    { "depthRange", depthRange, kJSPropertyAttributeNone },
    { "detachShader", detachShader, kJSPropertyAttributeNone },
    { "disable", disable, kJSPropertyAttributeNone },
    { "disableVertexAttribArray", disableVertexAttribArray, kJSPropertyAttributeNone },
    { "drawArrays", drawArrays, kJSPropertyAttributeNone },
    { "drawElements", drawElements, kJSPropertyAttributeNone },
    { "enable", enable, kJSPropertyAttributeNone },
    { "enableVertexAttribArray", enableVertexAttribArray, kJSPropertyAttributeNone },
    { "finish", finish, kJSPropertyAttributeNone },
    { "flush", flush, kJSPropertyAttributeNone },
    { "framebufferRenderbuffer", framebufferRenderbuffer, kJSPropertyAttributeNone },
    { "framebufferTexture2D", framebufferTexture2D, kJSPropertyAttributeNone },
    { "frontFace", frontFace, kJSPropertyAttributeNone },
    { "generateMipmap", generateMipmap, kJSPropertyAttributeNone },
    { "getActiveAttrib", getActiveAttrib, kJSPropertyAttributeNone },
    { "getActiveUniform", getActiveUniform, kJSPropertyAttributeNone },
    { "getAttachedShaders", getAttachedShaders, kJSPropertyAttributeNone },
    { "getAttribLocation", getAttribLocation, kJSPropertyAttributeNone },
    { "getBufferParameter", getBufferParameter, kJSPropertyAttributeNone },
    { "getContextAttributes", getContextAttributes, kJSPropertyAttributeNone },
    { "getError", getError, kJSPropertyAttributeNone },
    { "getExtension", getExtension, kJSPropertyAttributeNone },
    { "getFramebufferAttachmentParameter", getFramebufferAttachmentParameter, kJSPropertyAttributeNone },
    { "getParameter", getParameter, kJSPropertyAttributeNone },
    { "getProgramInfoLog", getProgramInfoLog, kJSPropertyAttributeNone },
    { "getProgramParameter", getProgramParameter, kJSPropertyAttributeNone },
    { "getRenderbufferParameter", getRenderbufferParameter, kJSPropertyAttributeNone },
    { "getShaderInfoLog", getShaderInfoLog, kJSPropertyAttributeNone },
    { "getShaderParameter", getShaderParameter, kJSPropertyAttributeNone },
    { "getShaderPrecisionFormat", getShaderPrecisionFormat, kJSPropertyAttributeNone },
    { "getShaderSource", getShaderSource, kJSPropertyAttributeNone },
    { "getSupportedExtensions", getSupportedExtensions, kJSPropertyAttributeNone },
    { "getTexParameter", getTexParameter, kJSPropertyAttributeNone },
    { "getUniform", getUniform, kJSPropertyAttributeNone },
    { "getUniformLocation", getUniformLocation, kJSPropertyAttributeNone },
    { "getVertexAttrib", getVertexAttrib, kJSPropertyAttributeNone },
    { "getVertexAttribOffset", getVertexAttribOffset, kJSPropertyAttributeNone },
    { "hint", hint, kJSPropertyAttributeNone },
    { "isBuffer", isBuffer, kJSPropertyAttributeNone },
    { "isContextLost", isContextLost, kJSPropertyAttributeNone },
    { "isEnabled", isEnabled, kJSPropertyAttributeNone },
    { "isFramebuffer", isFramebuffer, kJSPropertyAttributeNone },
    { "isProgram", isProgram, kJSPropertyAttributeNone },
    { "isRenderbuffer", isRenderbuffer, kJSPropertyAttributeNone },
    { "isShader", isShader, kJSPropertyAttributeNone },
    { "isTexture", isTexture, kJSPropertyAttributeNone },
    { "lineWidth", lineWidth, kJSPropertyAttributeNone },
    { "linkProgram", linkProgram, kJSPropertyAttributeNone },
    { "pixelStorei", pixelStorei, kJSPropertyAttributeNone },
    { "polygonOffset", polygonOffset, kJSPropertyAttributeNone },
    { "readPixels", readPixels, kJSPropertyAttributeNone },
    { "renderbufferStorage", renderbufferStorage, kJSPropertyAttributeNone },
    { "sampleCoverage", sampleCoverage, kJSPropertyAttributeNone },
    { "scissor", scissor, kJSPropertyAttributeNone },
    { "shaderSource", shaderSource, kJSPropertyAttributeNone },
    { "stencilFunc", stencilFunc, kJSPropertyAttributeNone },
    { "stencilFuncSeparate", stencilFuncSeparate, kJSPropertyAttributeNone },
    { "stencilMask", stencilMask, kJSPropertyAttributeNone },
    { "stencilMaskSeparate", stencilMaskSeparate, kJSPropertyAttributeNone },
    { "stencilOp", stencilOp, kJSPropertyAttributeNone },
    { "stencilOpSeparate", stencilOpSeparate, kJSPropertyAttributeNone },
    { "texImage2D", texImage2D, kJSPropertyAttributeNone },
    { "texImage2D_canvas", texImage2D_canvas, kJSPropertyAttributeNone },
    { "texParameterf", texParameterf, kJSPropertyAttributeNone },
    { "texParameteri", texParameteri, kJSPropertyAttributeNone },
    { "texSubImage2D", texSubImage2D, kJSPropertyAttributeNone },
    { "texSubImage2D_canvas", texSubImage2D_canvas, kJSPropertyAttributeNone },
    { "uniform1f", uniform1f, kJSPropertyAttributeNone },
    { "uniform1fv", uniform1fv, kJSPropertyAttributeNone },
    { "uniform1i", uniform1i, kJSPropertyAttributeNone },
    { "uniform1iv", uniform1iv, kJSPropertyAttributeNone },
    { "uniform2f", uniform2f, kJSPropertyAttributeNone },
    { "uniform2fv", uniform2fv, kJSPropertyAttributeNone },
    { "uniform2i", uniform2i, kJSPropertyAttributeNone },
    { "uniform2iv", uniform2iv, kJSPropertyAttributeNone },
    { "uniform3f", uniform3f, kJSPropertyAttributeNone },
    { "uniform3fv", uniform3fv, kJSPropertyAttributeNone },
    { "uniform3i", uniform3i, kJSPropertyAttributeNone },
    { "uniform3iv", uniform3iv, kJSPropertyAttributeNone },
    { "uniform4f", uniform4f, kJSPropertyAttributeNone },
    { "uniform4fv", uniform4fv, kJSPropertyAttributeNone },
    { "uniform4i", uniform4i, kJSPropertyAttributeNone },
    { "uniform4iv", uniform4iv, kJSPropertyAttributeNone },
    { "uniformMatrix2fv", uniformMatrix2fv, kJSPropertyAttributeNone },
    { "uniformMatrix3fv", uniformMatrix3fv, kJSPropertyAttributeNone },
    { "uniformMatrix4fv", uniformMatrix4fv, kJSPropertyAttributeNone },
    { "useProgram", useProgram, kJSPropertyAttributeNone },
    { "validateProgram", validateProgram, kJSPropertyAttributeNone },
    { "vertexAttrib1f", vertexAttrib1f, kJSPropertyAttributeNone },
    { "vertexAttrib1fv", vertexAttrib1fv, kJSPropertyAttributeNone },
    { "vertexAttrib2f", vertexAttrib2f, kJSPropertyAttributeNone },
    { "vertexAttrib2fv", vertexAttrib2fv, kJSPropertyAttributeNone },
    { "vertexAttrib3f", vertexAttrib3f, kJSPropertyAttributeNone },
    { "vertexAttrib3fv", vertexAttrib3fv, kJSPropertyAttributeNone },
    { "vertexAttrib4f", vertexAttrib4f, kJSPropertyAttributeNone },
    { "vertexAttrib4fv", vertexAttrib4fv, kJSPropertyAttributeNone },
    { "vertexAttribPointer", vertexAttribPointer, kJSPropertyAttributeNone },
    { "viewport", viewport, kJSPropertyAttributeNone },
    { "toTempFilePathSync", toTempFilePathSync, kJSPropertyAttributeNone },
    { nullptr, nullptr, 0 },
};

const JSStaticFunction extensionFunctions[] = {
    { "getExtensionName", getExtensionName, kJSPropertyAttributeNone },
    { nullptr, nullptr, 0 },
};

struct ClassShape {
    const char* name;
    std::optional<WebGLScriptClass> parent;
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

constexpr size_t classCount = std::size(classShapes);

const std::array<JSClassRef, classCount>& scriptClasses()
{
    static const std::array<JSClassRef, classCount> classes = [] {
        std::array<JSClassRef, classCount> made {};
        for (size_t i = 0; i < classCount; ++i) {
            JSClassDefinition definition = kJSClassDefinitionEmpty;
            definition.className = classShapes[i].name;
            if (classShapes[i].parent)
                definition.parentClass = made[size_t(*classShapes[i].parent)];
            definition.staticFunctions = classShapes[i].functions;
            definition.finalize = finalizeScriptObject;
            made[i] = JSClassCreate(&definition);
        }
        return made;
    }();
    return classes;
}

} // namespace

JSClassRef webGLScriptClass(WebGLScriptClass kind)
{
    return scriptClasses()[size_t(kind)];
}

void registerWebGLBindings(JSContextRef ctx, JSObjectRef target)
{
    const auto& classes = scriptClasses();
    for (size_t i = 0; i < classCount; ++i) {
        installJSConstructor(ctx, target, classes[i], classShapes[i].name, throwNotConstructor);
    }
    registerGLBatchBindings(ctx, target);
}

} // namespace vorel
