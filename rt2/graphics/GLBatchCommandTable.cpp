// The rows of the GL batch command table. Each row names its command, gives
// its operands in word order and, for the commands this build runs, the
// handler that calls the WebGL context with them. Ids 1 to 89 are the WebGL
// 1.0 methods in alphabetical order, 90 to 98 the operations with special
// operands, 3001 to 3042 the 2D canvas operations and 4001 to 4005 the
// commands about contexts and presentation; the ids missing below (finish and
// flush, which the writer runs directly, and the gaps in the 2D range) are
// unknown commands.
//
// Dispatch is a dense index from id to row, built at compile time from the
// rows, so a command costs a range check, an index read and one call.
#include "rt2/graphics/GLBatchCommandTable.h"

#include "rt2/graphics/Canvas2DContextBase.h"
#include "rt2/graphics/GLBatchOperands.h"

#include <array>

namespace vorel {

namespace {

using Target = GLBatchTarget;
using Ops = const GLBatchOperands&;

// A shape string lists the operand words after the id in word 0, so operands count from 1. A
// number in front of a letter repeats it: "ib9f" is one i, one b and nine f. An s stands for a
// string that adds no fixed word. When a shape changes, the indices in its handler must change
// with it. A null handler marks a command that is known, and so has a length, but has nothing to
// run here. Rows must stay in rising id order, which is checked below the table.
constexpr GLBatchCommand commands[] = {
    { 1, "activeTexture", "u", Target::WebGL, [](Ops c) { c.gl().activeTexture(c.u(1)); } },
    { 2, "attachShader", "oo", Target::WebGL,
        [](Ops c) {
            // Both objects are required. The program is resolved first, and when that gives null
            // the shader is not looked up and the command does nothing.
            if (WebGLProgram* program = c.resolve<WebGLProgram>(1))
                if (WebGLShader* shader = c.resolve<WebGLShader>(2))
                    c.gl().attachShader(program, shader);
        } },
    { 3, "bindBuffer", "uo", Target::WebGL,
        [](Ops c) {
            // resolveOptional reports success apart from the pointer it fills in. Only the success
            // is tested, so a null buffer can still reach bindBuffer, which in WebGL clears the
            // binding. Testing the pointer instead would lose the unbind.
            if (WebGLBuffer * buffer; c.resolveOptional(2, buffer))
                c.gl().bindBuffer(c.u(1), buffer);
        } },
    { 4, "bindFramebuffer", "uo", Target::WebGL,
        [](Ops c) {
            // Null has to get through here as well: in WebGL, binding a null framebuffer returns
            // drawing to the default one.
            if (WebGLFramebuffer * framebuffer; c.resolveOptional(2, framebuffer))
                c.gl().bindFramebuffer(c.u(1), framebuffer);
        } },
    { 5, "bindRenderbuffer", "uo", Target::WebGL,
        [](Ops c) {
            // Same rule as bindBuffer: a failed lookup skips the call, a null renderbuffer
            // doesn't.
            if (WebGLRenderbuffer * renderbuffer; c.resolveOptional(2, renderbuffer))
                c.gl().bindRenderbuffer(c.u(1), renderbuffer);
        } },
    { 6, "bindTexture", "uo", Target::WebGL,
        [](Ops c) {
            // A null texture is passed on and, in WebGL, unbinds the target named in word 1.
            if (WebGLTexture * texture; c.resolveOptional(2, texture))
                c.gl().bindTexture(c.u(1), texture);
        } },
    { 7, "blendColor", "4f", Target::WebGL, [](Ops c) { c.gl().blendColor(c.f(1), c.f(2), c.f(3), c.f(4)); } },
    { 8, "blendEquation", "u", Target::WebGL, [](Ops c) { c.gl().blendEquation(c.u(1)); } },
    { 9, "blendEquationSeparate", "uu", Target::WebGL, [](Ops c) { c.gl().blendEquationSeparate(c.u(1), c.u(2)); } },
    { 10, "blendFunc", "uu", Target::WebGL, [](Ops c) { c.gl().blendFunc(c.u(1), c.u(2)); } },
    { 11, "blendFuncSeparate", "4u", Target::WebGL,
        [](Ops c) { c.gl().blendFuncSeparate(c.u(1), c.u(2), c.u(3), c.u(4)); } },
    { 12, "clear", "u", Target::WebGL, [](Ops c) { c.gl().clear(c.u(1)); } },
    { 13, "clearColor", "4f", Target::WebGL, [](Ops c) { c.gl().clearColor(c.f(1), c.f(2), c.f(3), c.f(4)); } },
    { 14, "clearDepth", "f", Target::WebGL, [](Ops c) { c.gl().clearDepth(c.f(1)); } },
    { 15, "clearStencil", "i", Target::WebGL, [](Ops c) { c.gl().clearStencil(c.i(1)); } },
    { 16, "colorMask", "4u", Target::WebGL, [](Ops c) { c.gl().colorMask(c.u(1), c.u(2), c.u(3), c.u(4)); } },
    { 17, "compileShader", "o", Target::WebGL,
        [](Ops c) {
            // A plain resolve is enough, since compiling has no use for a null shader; the command
            // is dropped when none is found.
            if (WebGLShader* shader = c.resolve<WebGLShader>(1))
                c.gl().compileShader(shader);
        } },
    { 18, "copyTexImage2D", "uiu5i", Target::WebGL,
        [](Ops c) { c.gl().copyTexImage2D(c.u(1), c.i(2), c.u(3), c.i(4), c.i(5), c.i(6), c.i(7), c.i(8)); } },
    { 19, "copyTexSubImage2D", "u7i", Target::WebGL,
        [](Ops c) { c.gl().copyTexSubImage2D(c.u(1), c.i(2), c.i(3), c.i(4), c.i(5), c.i(6), c.i(7), c.i(8)); } },
    { 20, "cullFace", "u", Target::WebGL, [](Ops c) { c.gl().cullFace(c.u(1)); } },
    { 21, "deleteBuffer", "o", Target::WebGL,
        [](Ops c) {
            // As with the optional binds, the flag decides whether the call is made, not the
            // pointer. A null may therefore reach deleteBuffer, and WebGL's delete calls ignore
            // null. deleteShader below is stricter and tests the pointer too.
            if (WebGLBuffer * buffer; c.resolveForDelete(1, buffer))
                c.gl().deleteBuffer(buffer);
        } },
    { 22, "deleteFramebuffer", "o", Target::WebGL,
        [](Ops c) {
            if (WebGLFramebuffer * framebuffer; c.resolveForDelete(1, framebuffer))
                c.gl().deleteFramebuffer(framebuffer);
        } },
    { 23, "deleteProgram", "o", Target::WebGL,
        [](Ops c) {
            // The declaration inside the if keeps the pointer local to this one command, and
            // resolveForDelete sets it before it is used.
            if (WebGLProgram * program; c.resolveForDelete(1, program))
                c.gl().deleteProgram(program);
        } },
    { 24, "deleteRenderbuffer", "o", Target::WebGL,
        [](Ops c) {
            if (WebGLRenderbuffer * renderbuffer; c.resolveForDelete(1, renderbuffer))
                c.gl().deleteRenderbuffer(renderbuffer);
        } },
    { 25, "deleteShader", "o", Target::WebGL,
        [](Ops c) {
            // Only a shader is deleted; any other object is left alone.
            if (WebGLShader * shader; c.resolveForDelete(1, shader) && shader)
                c.gl().deleteShader(shader);
        } },
    { 26, "deleteTexture", "o", Target::WebGL,
        [](Ops c) {
            if (WebGLTexture * texture; c.resolveForDelete(1, texture))
                c.gl().deleteTexture(texture);
        } },
    { 27, "depthFunc", "u", Target::WebGL, [](Ops c) { c.gl().depthFunc(c.u(1)); } },
    { 28, "depthMask", "b", Target::WebGL, [](Ops c) { c.gl().depthMask(c.b(1)); } },
    { 29, "depthRange", "ff", Target::WebGL, [](Ops c) { c.gl().depthRange(c.f(1), c.f(2)); } },
    { 30, "detachShader", "oo", Target::WebGL,
        [](Ops c) {
            // Mirrors attachShader: both objects must resolve, program first, or nothing is
            // detached.
            if (WebGLProgram* program = c.resolve<WebGLProgram>(1))
                if (WebGLShader* shader = c.resolve<WebGLShader>(2))
                    c.gl().detachShader(program, shader);
        } },
    { 31, "disable", "u", Target::WebGL, [](Ops c) { c.gl().disable(c.u(1)); } },
    { 32, "disableVertexAttribArray", "u", Target::WebGL, [](Ops c) { c.gl().disableVertexAttribArray(c.u(1)); } },
    { 33, "drawArrays", "uii", Target::WebGL, [](Ops c) { c.gl().drawArrays(c.u(1), c.i(2), c.i(3)); } },
    { 34, "drawElements", "uiui", Target::WebGL, [](Ops c) { c.gl().drawElements(c.u(1), c.i(2), c.u(3), c.i(4)); } },
    { 35, "enable", "u", Target::WebGL, [](Ops c) { c.gl().enable(c.u(1)); } },
    { 36, "enableVertexAttribArray", "u", Target::WebGL, [](Ops c) { c.gl().enableVertexAttribArray(c.u(1)); } },
    { 39, "framebufferRenderbuffer", "uuuo", Target::WebGL,
        [](Ops c) {
            // The renderbuffer is required here, unlike in bindRenderbuffer. When it doesn't
            // resolve, the call is skipped and the attachment stays as it was.
            if (WebGLRenderbuffer* renderbuffer = c.resolve<WebGLRenderbuffer>(4))
                c.gl().framebufferRenderbuffer(c.u(1), c.u(2), c.u(3), renderbuffer);
        } },
    { 40, "framebufferTexture2D", "uuuoi", Target::WebGL,
        [](Ops c) {
            // The texture sits in word 4, between the three enums and the mipmap level in word 5.
            // Without a texture the whole command is skipped.
            if (WebGLTexture* texture = c.resolve<WebGLTexture>(4))
                c.gl().framebufferTexture2D(c.u(1), c.u(2), c.u(3), texture, c.i(5));
        } },
    { 41, "frontFace", "u", Target::WebGL, [](Ops c) { c.gl().frontFace(c.u(1)); } },
    { 42, "generateMipmap", "u", Target::WebGL, [](Ops c) { c.gl().generateMipmap(c.u(1)); } },
    { 43, "hint", "uu", Target::WebGL, [](Ops c) { c.gl().hint(c.u(1), c.u(2)); } },
    { 44, "lineWidth", "f", Target::WebGL, [](Ops c) { c.gl().lineWidth(c.f(1)); } },
    { 45, "linkProgram", "o", Target::WebGL,
        [](Ops c) {
            // Linking needs a real program; a word that doesn't resolve to one makes this a no-op.
            if (WebGLProgram* program = c.resolve<WebGLProgram>(1))
                c.gl().linkProgram(program);
        } },
    { 46, "pixelStorei", "ui", Target::WebGL, [](Ops c) { c.gl().pixelStorei(c.u(1), c.i(2)); } },
    { 47, "polygonOffset", "ff", Target::WebGL, [](Ops c) { c.gl().polygonOffset(c.f(1), c.f(2)); } },
    { 48, "renderbufferStorage", "uuii", Target::WebGL,
        [](Ops c) {
            // The context is made current before the target is looked at, so that happens even
            // when the target is wrong and no storage is allocated.
            c.gl().makeCurrent();
            // Any target other than GL_RENDERBUFFER is dropped here and never reaches the
            // context's method.
            if (c.u(1) == GL_RENDERBUFFER)
                c.gl().renderbufferStorage(c.u(1), c.u(2), c.i(3), c.i(4));
        } },
    { 49, "sampleCoverage", "fb", Target::WebGL, [](Ops c) { c.gl().sampleCoverage(c.f(1), c.b(2)); } },
    { 50, "scissor", "4i", Target::WebGL, [](Ops c) { c.gl().scissor(c.i(1), c.i(2), c.i(3), c.i(4)); } },
    { 51, "stencilFunc", "uiu", Target::WebGL, [](Ops c) { c.gl().stencilFunc(c.u(1), c.i(2), c.u(3)); } },
    { 52, "stencilFuncSeparate", "uuiu", Target::WebGL,
        [](Ops c) { c.gl().stencilFuncSeparate(c.u(1), c.u(2), c.i(3), c.u(4)); } },
    { 53, "stencilMask", "u", Target::WebGL, [](Ops c) { c.gl().stencilMask(c.u(1)); } },
    { 54, "stencilMaskSeparate", "uu", Target::WebGL, [](Ops c) { c.gl().stencilMaskSeparate(c.u(1), c.u(2)); } },
    { 55, "stencilOp", "3u", Target::WebGL, [](Ops c) { c.gl().stencilOp(c.u(1), c.u(2), c.u(3)); } },
    { 56, "stencilOpSeparate", "4u", Target::WebGL,
        [](Ops c) { c.gl().stencilOpSeparate(c.u(1), c.u(2), c.u(3), c.u(4)); } },
    { 57, "texParameterf", "uuf", Target::WebGL, [](Ops c) { c.gl().texParameterf(c.u(1), c.u(2), c.f(3)); } },
    { 58, "texParameteri", "uui", Target::WebGL, [](Ops c) { c.gl().texParameteri(c.u(1), c.u(2), c.i(3)); } },
    // Uniform locations are GL locations, read signed; the vector forms carry
    // one element.
    { 59, "uniform1f", "if", Target::WebGL, [](Ops c) { c.gl().uniform1f(c.i(1), c.f(2)); } },
    { 60, "uniform1fv", "if", Target::WebGL, [](Ops c) { c.gl().uniform1fv(c.i(1), c.floats<1>(2).data(), 1); } },
    { 61, "uniform1i", "ii", Target::WebGL, [](Ops c) { c.gl().uniform1i(c.i(1), c.i(2)); } },
    { 62, "uniform1iv", "ii", Target::WebGL, [](Ops c) { c.gl().uniform1iv(c.i(1), c.ints<1>(2).data(), 1); } },
    { 63, "uniform2f", "iff", Target::WebGL, [](Ops c) { c.gl().uniform2f(c.i(1), c.f(2), c.f(3)); } },
    { 64, "uniform2fv", "i2f", Target::WebGL, [](Ops c) { c.gl().uniform2fv(c.i(1), c.floats<2>(2).data(), 2); } },
    { 65, "uniform2i", "iii", Target::WebGL, [](Ops c) { c.gl().uniform2i(c.i(1), c.i(2), c.i(3)); } },
    { 66, "uniform2iv", "i2i", Target::WebGL, [](Ops c) { c.gl().uniform2iv(c.i(1), c.ints<2>(2).data(), 2); } },
    { 67, "uniform3f", "i3f", Target::WebGL, [](Ops c) { c.gl().uniform3f(c.i(1), c.f(2), c.f(3), c.f(4)); } },
    { 68, "uniform3fv", "i3f", Target::WebGL, [](Ops c) { c.gl().uniform3fv(c.i(1), c.floats<3>(2).data(), 3); } },
    { 69, "uniform3i", "i3i", Target::WebGL, [](Ops c) { c.gl().uniform3i(c.i(1), c.i(2), c.i(3), c.i(4)); } },
    { 70, "uniform3iv", "i3i", Target::WebGL, [](Ops c) { c.gl().uniform3iv(c.i(1), c.ints<3>(2).data(), 3); } },
    { 71, "uniform4f", "i4f", Target::WebGL, [](Ops c) { c.gl().uniform4f(c.i(1), c.f(2), c.f(3), c.f(4), c.f(5)); } },
    { 72, "uniform4fv", "i4f", Target::WebGL, [](Ops c) { c.gl().uniform4fv(c.i(1), c.floats<4>(2).data(), 4); } },
    { 73, "uniform4i", "i4i", Target::WebGL, [](Ops c) { c.gl().uniform4i(c.i(1), c.i(2), c.i(3), c.i(4), c.i(5)); } },
    { 74, "uniform4iv", "i4i", Target::WebGL, [](Ops c) { c.gl().uniform4iv(c.i(1), c.ints<4>(2).data(), 4); } },
    { 75, "uniformMatrix2fv", "ib4f", Target::WebGL,
        [](Ops c) { c.gl().uniformMatrix2fv(c.i(1), c.b(2), c.floats<4>(3).data(), 4); } },
    { 76, "uniformMatrix3fv", "ib9f", Target::WebGL,
        [](Ops c) { c.gl().uniformMatrix3fv(c.i(1), c.b(2), c.floats<9>(3).data(), 9); } },
    { 77, "uniformMatrix4fv", "ib16f", Target::WebGL,
        [](Ops c) { c.gl().uniformMatrix4fv(c.i(1), c.b(2), c.floats<16>(3).data(), 16); } },
    { 78, "useProgram", "o", Target::WebGL,
        [](Ops c) {
            // The lookup must succeed; another kind of object unbinds the program.
            if (BatchObject* object = c.lookup(1))
                c.gl().useProgram(object->as<WebGLProgram>());
        } },
    { 79, "validateProgram", "o", Target::WebGL,
        [](Ops c) {
            // Skipped without a program. This differs from useProgram above, which passes null on
            // when the holder carries another kind of object.
            if (WebGLProgram* program = c.resolve<WebGLProgram>(1))
                c.gl().validateProgram(program);
        } },
    { 80, "vertexAttrib1f", "uf", Target::WebGL, [](Ops c) { c.gl().vertexAttrib1f(c.u(1), c.f(2)); } },
    { 81, "vertexAttrib1fv", "uf", Target::WebGL,
        [](Ops c) { c.gl().vertexAttrib1fv(c.u(1), c.floats<1>(2).data(), 1); } },
    { 82, "vertexAttrib2f", "uff", Target::WebGL, [](Ops c) { c.gl().vertexAttrib2f(c.u(1), c.f(2), c.f(3)); } },
    { 83, "vertexAttrib2fv", "u2f", Target::WebGL,
        [](Ops c) { c.gl().vertexAttrib2fv(c.u(1), c.floats<2>(2).data(), 2); } },
    { 84, "vertexAttrib3f", "u3f", Target::WebGL,
        [](Ops c) { c.gl().vertexAttrib3f(c.u(1), c.f(2), c.f(3), c.f(4)); } },
    { 85, "vertexAttrib3fv", "u3f", Target::WebGL,
        [](Ops c) { c.gl().vertexAttrib3fv(c.u(1), c.floats<3>(2).data(), 3); } },
    { 86, "vertexAttrib4f", "u4f", Target::WebGL,
        [](Ops c) { c.gl().vertexAttrib4f(c.u(1), c.f(2), c.f(3), c.f(4), c.f(5)); } },
    { 87, "vertexAttrib4fv", "u4f", Target::WebGL,
        [](Ops c) { c.gl().vertexAttrib4fv(c.u(1), c.floats<4>(2).data(), 4); } },
    { 88, "vertexAttribPointer", "uiubii", Target::WebGL,
        [](Ops c) { c.gl().vertexAttribPointer(c.u(1), c.i(2), c.u(3), c.b(4), c.i(5), c.i(6)); } },
    { 89, "viewport", "4i", Target::WebGL, [](Ops c) { c.gl().viewport(c.i(1), c.i(2), c.i(3), c.i(4)); } },
    // The create commands fill the BatchObject named first; only its lookup
    // can fail, its kind is not checked.
    { 90, "createBuffer", "o", Target::WebGL,
        [](Ops c) {
            // The holder is looked up before the buffer is created, so a failed lookup creates
            // nothing that would be left without a holder. The other create commands keep this
            // order. In a stream, a create command has to come before the commands that use the
            // object it makes.
            if (BatchObject* target = c.lookup(1))
                target->setObject(c.gl().createBuffer());
        } },
    { 91, "createFramebuffer", "o", Target::WebGL,
        [](Ops c) {
            if (BatchObject* target = c.lookup(1))
                target->setObject(c.gl().createFramebuffer());
        } },
    { 92, "createProgram", "o", Target::WebGL,
        [](Ops c) {
            // Whatever the holder carried before is replaced through setObject; this handler
            // doesn't ask whether it was empty.
            if (BatchObject* target = c.lookup(1))
                target->setObject(c.gl().createProgram());
        } },
    { 93, "createRenderbuffer", "o", Target::WebGL,
        [](Ops c) {
            if (BatchObject* target = c.lookup(1))
                target->setObject(c.gl().createRenderbuffer());
        } },
    { 94, "createShader", "ou", Target::WebGL,
        [](Ops c) {
            // The one create command with a second operand: word 2 is the shader type, passed on
            // unchecked.
            if (BatchObject* target = c.lookup(1))
                target->setObject(c.gl().createShader(c.u(2)));
        } },
    { 95, "createTexture", "o", Target::WebGL,
        [](Ops c) {
            if (BatchObject* target = c.lookup(1))
                target->setObject(c.gl().createTexture());
        } },
    { 96, "texImage2DImage", "uiiuum", Target::WebGL,
        [](Ops c) { c.gl().texImage2DImage(c.u(1), c.i(2), c.i(3), c.u(4), c.u(5), c.image(6)); } },
    { 97, "texSubImage2DImage", "uiiiuum", Target::WebGL,
        [](Ops c) { c.gl().texSubImage2DImage(c.u(1), c.i(2), c.i(3), c.i(4), c.u(5), c.u(6), c.image(7)); } },
    { 98, "bindAttribLocation", "ous", Target::WebGL,
        [](Ops c) {
            // The name is read with text(), which takes no index because the string lies outside
            // the numbered operand words. The program and the attribute index are words 1 and 2.
            if (WebGLProgram* program = c.resolve<WebGLProgram>(1))
                c.gl().bindAttribLocation(program, c.u(2), c.text());
        } },

    // 2D canvas operations on the run's 2D context.
    { 3001, "rotate", "f", Target::Canvas2D, [](Ops c) { c.canvas().rotate(c.f(1)); } },
    { 3002, "scale", "ff", Target::Canvas2D, [](Ops c) { c.canvas().scale(c.f(1), c.f(2)); } },
    { 3003, "translate", "ff", Target::Canvas2D, [](Ops c) { c.canvas().translate(c.f(1), c.f(2)); } },
    { 3004, "transform", "6f", Target::Canvas2D,
        [](Ops c) { c.canvas().transform(c.f(1), c.f(2), c.f(3), c.f(4), c.f(5), c.f(6)); } },
    { 3005, "setTransform", "6f", Target::Canvas2D,
        [](Ops c) { c.canvas().setTransform(c.f(1), c.f(2), c.f(3), c.f(4), c.f(5), c.f(6)); } },
    { 3006, "save", "", Target::Canvas2D, [](Ops c) { c.canvas().save(); } },
    { 3007, "restore", "", Target::Canvas2D, [](Ops c) { c.canvas().restore(); } },
    // Written by the 2D context's own copies into the current texture: nothing to run.
    { 3009, "copyToCurrentTexture", "3u", Target::Canvas2D, nullptr },
    { 3010, "copyToPartOfCurrentTexture", "4u", Target::Canvas2D, nullptr },
    { 3011, "beginPath", "", Target::Canvas2D, [](Ops c) { c.canvas().beginPath(); } },
    { 3012, "closePath", "", Target::Canvas2D, [](Ops c) { c.canvas().closePath(); } },
    { 3013, "moveTo", "ff", Target::Canvas2D, [](Ops c) { c.canvas().moveTo(c.f(1), c.f(2)); } },
    { 3014, "lineTo", "ff", Target::Canvas2D, [](Ops c) { c.canvas().lineTo(c.f(1), c.f(2)); } },
    { 3015, "fill", "", Target::Canvas2D, [](Ops c) { c.canvas().fill(); } },
    { 3017, "stroke", "", Target::Canvas2D, [](Ops c) { c.canvas().stroke(); } },
    { 3018, "bezierCurveTo", "6f", Target::Canvas2D,
        [](Ops c) { c.canvas().bezierCurveTo(c.f(1), c.f(2), c.f(3), c.f(4), c.f(5), c.f(6)); } },
    { 3019, "quadraticCurveTo", "4f", Target::Canvas2D,
        [](Ops c) { c.canvas().quadraticCurveTo(c.f(1), c.f(2), c.f(3), c.f(4)); } },
    { 3020, "arc", "5ft", Target::Canvas2D,
        [](Ops c) { c.canvas().arc(c.t(6), c.f(1), c.f(2), c.f(3), c.f(4), c.f(5)); } },
    { 3022, "setFontPath", "s", Target::Canvas2D, [](Ops c) { c.canvas().setFontPath(c.text()); } },
    { 3024, "setTextBaseline", "s", Target::Canvas2D, [](Ops c) { c.canvas().setTextBaseline(c.text()); } },
    { 3025, "setTextAlign", "s", Target::Canvas2D, [](Ops c) { c.canvas().setTextAlign(c.text()); } },
    // The count n, then the image and n - 1 floats: (dx, dy), (dx, dy, dw, dh)
    // or (sx, sy, sw, sh, dx, dy, dw, dh). Any other n draws nothing.
    { GLBatchCommandId::drawImage2D, "drawImage", "n", Target::Canvas2D,
        [](Ops c) {
            // The count covers the image and its floats but not itself or the id, so the last
            // operand is word n + 1. With n = 9, the image is word 2 and the eight floats are
            // words 3 to 10. The row's fixed length stops at the count, because the rest depends
            // on it.
            switch (c.u(1)) {
            // One image and two floats: the destination position alone, in words 3 and 4.
            case 3:
                c.canvas().drawImage(c.image(2), c.f(3), c.f(4));
                break;
            // One image and four floats: destination position and size, in words 3 to 6.
            case 5:
                c.canvas().drawImage(c.image(2), c.f(3), c.f(4), c.f(5), c.f(6));
                break;
            // Source rectangle in words 3 to 6, destination rectangle in words 7 to 10.
            case 9:
                c.canvas().drawImage(c.image(2), c.f(3), c.f(4), c.f(5), c.f(6), c.f(7), c.f(8), c.f(9), c.f(10));
                break;
            default:
                break;
            }
        } },
    { 3028, "setGlobalAlpha", "f", Target::Canvas2D, [](Ops c) { c.canvas().setGlobalAlpha(c.f(1)); } },
    { 3029, "setFillColor", "u", Target::Canvas2D, [](Ops c) { c.canvas().setFillColor(c.u(1)); } },
    // The writer stores the width through the unsigned view.
    { 3030, "setLineWidth", "u", Target::Canvas2D, [](Ops c) { c.canvas().setLineWidth(float(c.u(1))); } },
    { 3031, "setLineCap", "u", Target::Canvas2D, [](Ops c) { c.canvas().setLineCap(c.i(1)); } },
    { 3032, "setStrokeColor", "u", Target::Canvas2D, [](Ops c) { c.canvas().setStrokeColor(c.u(1)); } },
    { 3033, "setFontInfo", "ftt", Target::Canvas2D, [](Ops c) { c.canvas().setFontInfo(c.f(1), c.t(2), c.t(3)); } },
    { 3034, "clearRect", "4i", Target::Canvas2D, [](Ops c) { c.canvas().clearRect(c.i(1), c.i(2), c.i(3), c.i(4)); } },
    { 3035, "clip", "", Target::Canvas2D, [](Ops c) { c.canvas().clip(); } },
    { 3036, "fillRect", "4f", Target::Canvas2D, [](Ops c) { c.canvas().fillRect(c.f(1), c.f(2), c.f(3), c.f(4)); } },
    { 3037, "rect", "4f", Target::Canvas2D, [](Ops c) { c.canvas().rect(c.f(1), c.f(2), c.f(3), c.f(4)); } },
    { 3038, "strokeText", "ffs", Target::Canvas2D, [](Ops c) { c.canvas().strokeText(c.text(), c.f(1), c.f(2)); } },
    { 3039, "fillText", "ffs", Target::Canvas2D, [](Ops c) { c.canvas().fillText(c.text(), c.f(1), c.f(2)); } },
    { 3041, "setWidth", "u", Target::Canvas2D, [](Ops c) { c.canvas().setWidth(c.u(1)); } },
    { 3042, "setHeight", "u", Target::Canvas2D, [](Ops c) { c.canvas().setHeight(c.u(1)); } },

    // Contexts and presentation.
    { GLBatchCommandId::selectContext, "selectContext", "u", Target::Selection, nullptr },
    // Written by the WebGL context's own copy into the current texture.
    { 4002, "copyTexImage2DToCurrentTexture", "3u", Target::WebGL, nullptr },
    { 4003, "drawToDrawingBuffer", "", Target::WebGL, [](Ops c) { c.gl().drawToDrawingBuffer(); } },
    { 4004, "setCanvasWidth", "u", Target::WebGL, [](Ops c) { c.gl().setCanvasWidth(c.u(1)); } },
    { 4005, "setCanvasHeight", "u", Target::WebGL, [](Ops c) { c.gl().setCanvasHeight(c.u(1)); } },
};

// The id ranges the dense index covers, in order.
struct IdRange {
    // Both ends belong to the range, so { 4001, 4005 } holds five ids.
    uint32_t first;
    uint32_t last;
};
// Slots are handed out range after range: ids 1 to 98 take slots 0 to 97, 3001 to 3042 take 98 to
// 139, and 4001 to 4005 take 140 to 144. Ranges must not overlap, since slotOf stops at the first
// match. A row with an id outside them needs a range widened or added first.
constexpr IdRange idRanges[] = { { 1, 98 }, { 3001, 3042 }, { 4001, 4005 } };

// Gives 98 + 42 + 5 = 145 slots. It is constexpr because it sets the size of the index array.
constexpr size_t slotCount()
{
    size_t count = 0;
    for (const IdRange& range : idRanges)
        count += range.last - range.first + 1;
    return count;
}

// The index slot of `id`, or slotCount() when it lies outside every range.
constexpr size_t slotOf(uint32_t id)
{
    // Counts the slots used by the ranges already passed. For id 3003 the first range adds 98, and
    // the offset 3003 - 3001 = 2 gives slot 100.
    size_t base = 0;
    for (const IdRange& range : idRanges) {
        // Both bounds are tested before the subtraction; the ids are unsigned, so an id below
        // `first` would wrap to a huge offset.
        if (id >= range.first && id <= range.last)
            return base + (id - range.first);
        // Must add the same amount per range as slotCount does, or slots would collide or run past
        // the array.
        base += range.last - range.first + 1;
    }
    // This value is one past the last slot, so callers must compare against it before they index.
    return slotCount();
}

// Marks a slot whose id has no row, such as 37 or 3008. It is the largest byte value, which leaves
// the smaller ones for row numbers.
constexpr uint8_t noRow = 0xff;
// The strict comparison keeps noRow from ever being a real row number. A table that grows to 255
// rows stops the build here and needs a wider index type.
static_assert(std::size(commands) < noRow, "the index stores row numbers in a byte");

// Inverts the table: rows know their ids, and the index gives the row for an id's slot.
constexpr std::array<uint8_t, slotCount()> buildIndex()
{
    std::array<uint8_t, slotCount()> index {};
    // Needed because a slot left at 0 would mean row 0, so an unknown id would run activeTexture.
    index.fill(noRow);
    // An id outside the ranges would write past the end of the array, which isn't allowed in
    // constant evaluation, so the build fails instead. A repeated id would overwrite the earlier
    // row; the order check below rules that out.
    for (size_t row = 0; row < std::size(commands); ++row)
        index[slotOf(commands[row].id)] = uint8_t(row);
    return index;
}
// Computed by the compiler, so there is no start-up cost and no question of initialization order.
constexpr std::array<uint8_t, slotCount()> commandIndex = buildIndex();

// Checks the whole table at compile time, so a mistake in a new row shows up as a build error and
// not as a misread stream.
constexpr bool rowsAreWellFormed()
{
    for (size_t row = 0; row < std::size(commands); ++row) {
        const GLBatchCommand& command = commands[row];
        // A good row has at least one fixed word, the id itself, even when its shape is empty as
        // for save. Zero can therefore stand for a shape that could not be read.
        if (!command.fixedWords || slotOf(command.id) == slotCount())
            return false;
        // Requires strictly rising ids, which also catches duplicates. Testing `row` first keeps
        // the first pass from reading before the table.
        if (row && commands[row - 1].id >= command.id)
            return false;
    }
    return true;
}
static_assert(rowsAreWellFormed(), "a row has a bad shape, an id outside the ranges or is out of order");

// A few lengths as the stream documents them.
constexpr size_t lengthOf(uint32_t id)
{
    // Does not test for noRow. For an id without a row, the index 255 lies outside the table, so
    // an assertion that used it would not compile.
    return commands[commandIndex[slotOf(id)]].fixedWords;
}
// The id word counts too. Command 18, "uiu5i", is 1 + 3 + 5 = 9; 76, "ib9f", is 1 + 2 + 9 = 12;
// 77, "ib16f", is 1 + 2 + 16 = 19; and 97 has seven operands, its image taking one word, which
// makes 8.
static_assert(lengthOf(18) == 9 && lengthOf(76) == 12 && lengthOf(77) == 19 && lengthOf(97) == 8);
// Id, program and attribute index make 3; the string is flagged by hasString instead of being
// counted.
static_assert(lengthOf(98) == 3 && commands[commandIndex[slotOf(98)]].hasString);
// drawImage fixes only the id and the count. strokeText has the id and two floats, with its string
// left out, and arc has the id, five floats and one t word.
static_assert(lengthOf(GLBatchCommandId::drawImage2D) == 2 && lengthOf(3038) == 3 && lengthOf(3020) == 7);
// The empty shape of 4003 gives the smallest length there is, the id alone.
static_assert(lengthOf(GLBatchCommandId::selectContext) == 2 && lengthOf(4002) == 4 && lengthOf(4003) == 1);

} // namespace

// The whole table in rising id order, including the rows with a null handler. The span points at
// static storage, so it stays valid after the call.
std::span<const GLBatchCommand> glBatchCommands()
{
    return commands;
}

// Returns the row for an id, or null for an unknown command. A row that is found may still have a
// null handler, as for 3009 or 4002, so the caller must test that separately. Id 3003 goes to slot
// 100 and on to translate's row.
const GLBatchCommand* findGLBatchCommand(uint32_t id)
{
    const size_t slot = slotOf(id);
    // Has to come before the index read: an id such as 5000 gets slot 145, one past the end.
    if (slot == slotCount())
        return nullptr;
    const uint8_t row = commandIndex[slot];
    // Ids inside a range can still lack a row. Id 37 has slot 36, which holds noRow, so the answer
    // is null.
    return row == noRow ? nullptr : &commands[row];
}

} // namespace vorel
