"use strict";
// The WebGL methods of the GL command batch writer: calls that change state
// or draw become commands; calls that answer run after a flush; object
// creation takes BatchObjects from the writer's pool.
var utf8 = require("./Utf8");
var table = require("./GLBatchCommands");
var writer = require("./GLBatchWriter");

var ids = table.ids;
var lengths = table.lengths;
var reserve = writer.reserve;
var fits = writer.fits;
var flush = writer.flush;
var flushed = writer.flushed;
var numeric = writer.numeric;
var methodsOf = writer.methodsOf;
var stringWords = writer.stringWords;
var writeString = writer.writeString;
var take = writer.take;
var idOf = writer.idOf;
var nativeOf = writer.nativeOf;
var locationOf = writer.locationOf;
var BatchHandle = writer.BatchHandle;
var handleOf = writer.handleOf;
var nidOf = writer.nidOf;

// Replaces the methods of the WebGL context's prototype. REQUIRES: writer.start().
function install(proto) {
    var view = writer.views();
    var u32 = view.u32;
    var f32 = view.f32;
    var batch = writer.nativeBatch();
    var direct = methodsOf(proto);
    var batched = {};

    // Every native method not written below needs an answer or native data:
    // it runs after a flush.
    Object.keys(direct).forEach(function (name) {
        batched[name] = flushed(direct[name]);
    });

    [
        "activeTexture", "blendColor", "blendEquation", "blendEquationSeparate", "blendFunc", "blendFuncSeparate",
        "clear", "clearColor", "clearDepth", "clearStencil", "colorMask", "copyTexImage2D", "copyTexSubImage2D",
        "cullFace", "depthFunc", "depthMask", "depthRange", "disable", "disableVertexAttribArray", "enable",
        "enableVertexAttribArray", "frontFace", "generateMipmap", "hint", "lineWidth", "pixelStorei", "polygonOffset",
        "renderbufferStorage", "sampleCoverage", "stencilFunc", "stencilFuncSeparate", "stencilMask",
        "stencilMaskSeparate", "stencilOp", "stencilOpSeparate", "texParameterf", "texParameteri",
        "vertexAttrib1f", "vertexAttrib2f", "vertexAttrib3f", "vertexAttrib4f", "vertexAttribPointer", "viewport",
        "drawToDrawingBuffer", "setCanvasWidth", "setCanvasHeight", "copyTexImage2DToCurrentTexture"
    ].forEach(function (name) {
        batched[name] = numeric(name);
    });

    var drawArrays = ids.drawArrays;
    batched.drawArrays = function (mode, first, count) {
        var at = reserve(this, 4);
        u32[at] = drawArrays;
        u32[at + 1] = mode;
        u32[at + 2] = first;
        u32[at + 3] = count;
    };
    var drawElements = ids.drawElements;
    batched.drawElements = function (mode, count, type, offset) {
        var at = reserve(this, 5);
        u32[at] = drawElements;
        u32[at + 1] = mode;
        u32[at + 2] = count;
        u32[at + 3] = type;
        u32[at + 4] = offset;
    };
    var scissor = ids.scissor;
    batched.scissor = function (x, y, width, height) {
        var at = reserve(this, 5);
        u32[at] = scissor;
        u32[at + 1] = x;
        u32[at + 2] = y;
        u32[at + 3] = width === undefined ? 0 : width;
        u32[at + 4] = height === undefined ? 0 : height;
    };

    // Objects: made from the pool, named by their batch ids.
    function create(name, className, withType) {
        var id = ids[name];
        var words = lengths[name];
        return function (type) {
            var handle = take(className);
            var at = reserve(this, words);
            u32[at] = id;
            u32[at + 1] = handle.batchId;
            if (withType)
                u32[at + 2] = type;
            return handle;
        };
    }
    batched.createBuffer = create("createBuffer", "WebGLBuffer", false);
    batched.createFramebuffer = create("createFramebuffer", "WebGLFramebuffer", false);
    batched.createProgram = create("createProgram", "WebGLProgram", false);
    batched.createRenderbuffer = create("createRenderbuffer", "WebGLRenderbuffer", false);
    batched.createShader = create("createShader", "WebGLShader", true);
    batched.createTexture = create("createTexture", "WebGLTexture", false);

    // The bindings getParameter answers are WebGL objects: the page gets its own.
    var objectParameters = {};
    [0x8B8D /* CURRENT_PROGRAM */, 0x8894 /* ARRAY_BUFFER_BINDING */, 0x8895 /* ELEMENT_ARRAY_BUFFER_BINDING */,
        0x8CA6 /* FRAMEBUFFER_BINDING */, 0x8CA7 /* RENDERBUFFER_BINDING */, 0x8069 /* TEXTURE_BINDING_2D */,
        0x8514 /* TEXTURE_BINDING_CUBE_MAP */].forEach(function (pname) {
        objectParameters[pname] = true;
    });
    batched.getParameter = function (pname) {
        flush();
        var value = direct.getParameter.apply(this, arguments);
        return objectParameters[pname] === true ? handleOf(value) : value;
    };

    function objectCommand(name) {
        var id = ids[name];
        var words = lengths[name];
        return function (object) {
            var at = reserve(this, words);
            u32[at] = id;
            u32[at + 1] = idOf(object);
        };
    }
    ["compileShader", "deleteBuffer", "deleteFramebuffer", "deleteProgram", "deleteRenderbuffer", "deleteShader",
        "deleteTexture", "linkProgram", "validateProgram"].forEach(function (name) {
        batched[name] = objectCommand(name);
    });
    // The stream has no id for "no program" (0 is refused), so leaving the
    // program runs directly after what is pending.
    var useProgram = objectCommand("useProgram");
    batched.useProgram = function (program) {
        if (program instanceof BatchHandle)
            return useProgram.call(this, program);
        flush();
        return direct.useProgram.call(this, null);
    };
    function pairCommand(name) {
        var id = ids[name];
        return function (program, shader) {
            var at = reserve(this, 3);
            u32[at] = id;
            u32[at + 1] = idOf(program);
            u32[at + 2] = idOf(shader);
        };
    }
    batched.attachShader = pairCommand("attachShader");
    batched.detachShader = pairCommand("detachShader");

    function bindCommand(name) {
        var id = ids[name];
        return function (target, object) {
            var at = reserve(this, 3);
            u32[at] = id;
            u32[at + 1] = target;
            u32[at + 2] = idOf(object);
        };
    }
    batched.bindBuffer = bindCommand("bindBuffer");
    batched.bindFramebuffer = bindCommand("bindFramebuffer");
    batched.bindRenderbuffer = bindCommand("bindRenderbuffer");
    batched.bindTexture = bindCommand("bindTexture");

    var framebufferRenderbuffer = ids.framebufferRenderbuffer;
    batched.framebufferRenderbuffer = function (target, attachment, renderbufferTarget, renderbuffer) {
        var at = reserve(this, 5);
        u32[at] = framebufferRenderbuffer;
        u32[at + 1] = target;
        u32[at + 2] = attachment;
        u32[at + 3] = renderbufferTarget;
        u32[at + 4] = idOf(renderbuffer);
    };
    var framebufferTexture2D = ids.framebufferTexture2D;
    batched.framebufferTexture2D = function (target, attachment, textarget, texture, level) {
        var at = reserve(this, 6);
        u32[at] = framebufferTexture2D;
        u32[at + 1] = target;
        u32[at + 2] = attachment;
        u32[at + 3] = textarget;
        u32[at + 4] = idOf(texture);
        u32[at + 5] = level;
    };

    var bindAttribLocation = ids.bindAttribLocation;
    batched.bindAttribLocation = function (program, index, name) {
        var text = String(name);
        var byteLength = utf8.byteLength(text);
        var words = lengths.bindAttribLocation + stringWords(byteLength);
        if (!fits(words)) {
            flush();
            direct.bindAttribLocation.call(this, nativeOf(program), index, text);
            return;
        }
        var at = reserve(this, words);
        u32[at] = bindAttribLocation;
        u32[at + 1] = idOf(program);
        u32[at + 2] = index;
        writeString(at + 3, text, byteLength);
    };

    // Uniforms: locations are the numbers getUniformLocation answers.
    var uniformNames = ["uniform1f", "uniform1i", "uniform2f", "uniform2i", "uniform3f", "uniform3i", "uniform4f",
        "uniform4i"];
    uniformNames.forEach(function (name) {
        var id = ids[name];
        var words = lengths[name];
        if (name.charAt(name.length - 1) === "f") {
            batched[name] = function (location, x, y, z, w) {
                var at = reserve(this, words);
                u32[at] = id;
                u32[at + 1] = locationOf(location);
                f32[at + 2] = x;
                if (words > 3)
                    f32[at + 3] = y;
                if (words > 4)
                    f32[at + 4] = z;
                if (words > 5)
                    f32[at + 5] = w;
            };
        } else {
            batched[name] = function (location, x, y, z, w) {
                var at = reserve(this, words);
                u32[at] = id;
                u32[at + 1] = locationOf(location);
                u32[at + 2] = x;
                if (words > 3)
                    u32[at + 3] = y;
                if (words > 4)
                    u32[at + 4] = z;
                if (words > 5)
                    u32[at + 5] = w;
            };
        }
    });
    // The array forms batch the elements they need; a shorter array writes nothing.
    function vectorCommand(name, withLocation, withTranspose) {
        var id = ids[name];
        var words = lengths[name];
        var first = withTranspose ? 3 : 2;
        var count = words - first;
        var floats = name.charAt(name.length - 2) === "f";
        return function (target, a, b) {
            var values = withTranspose ? b : a;
            if (values === null || values === undefined || !(values.length >= count))
                return;
            var at = reserve(this, words);
            u32[at] = id;
            u32[at + 1] = withLocation ? locationOf(target) : target;
            if (withTranspose)
                u32[at + 2] = a;
            var view = floats ? f32 : u32;
            for (var k = 0; k < count; ++k)
                view[at + first + k] = values[k];
        };
    }
    ["uniform1fv", "uniform1iv", "uniform2fv", "uniform2iv", "uniform3fv", "uniform3iv", "uniform4fv",
        "uniform4iv"].forEach(function (name) {
        batched[name] = vectorCommand(name, true, false);
    });
    ["uniformMatrix2fv", "uniformMatrix3fv", "uniformMatrix4fv"].forEach(function (name) {
        batched[name] = vectorCommand(name, true, true);
    });
    ["vertexAttrib1fv", "vertexAttrib2fv", "vertexAttrib3fv", "vertexAttrib4fv"].forEach(function (name) {
        batched[name] = vectorCommand(name, false, false);
    });

    // Images are written by their registry ids; canvases upload directly.
    var texImage2DImage = ids.texImage2DImage;
    batched.texImage2D = function (target, level, internalformat, format, type, source) {
        if (arguments.length === 6 && source && source.nativeTypeMarker !== 1) {
            var image = source.nativeImage || source;
            var at = reserve(this, 7);
            u32[at] = texImage2DImage;
            u32[at + 1] = target;
            u32[at + 2] = level;
            u32[at + 3] = internalformat;
            u32[at + 4] = format;
            u32[at + 5] = type;
            u32[at + 6] = image.imageId;
            return;
        }
        flush();
        if (arguments.length === 6 && source)
            return direct.texImage2D_canvas.call(this, target, level, internalformat, format, type, source);
        return direct.texImage2D.apply(this, arguments);
    };
    var texSubImage2DImage = ids.texSubImage2DImage;
    batched.texSubImage2D = function (target, level, xoffset, yoffset, format, type, source) {
        if (arguments.length === 7 && source && source.nativeTypeMarker === 1) {
            // The upload goes to the texture the pending commands bind.
            flush();
            return direct.texSubImage2D_canvas.call(this, target, level, xoffset, yoffset, format, type, source);
        }
        if (arguments.length === 7 && source) {
            var image = source.nativeImage || source;
            var at = reserve(this, 8);
            u32[at] = texSubImage2DImage;
            u32[at + 1] = target;
            u32[at + 2] = level;
            u32[at + 3] = xoffset;
            u32[at + 4] = yoffset;
            u32[at + 5] = format;
            u32[at + 6] = type;
            u32[at + 7] = image.imageId;
            return;
        }
        flush();
        return direct.texSubImage2D.apply(this, arguments);
    };

    // bufferData and bufferSubData run directly on the buffer the pending
    // commands bind; running them first also lets a pending draw read the old
    // contents and a pending vertexAttribPointer take the buffer bound before.
    batched.bufferData = flushed(direct.bufferData);
    batched.bufferSubData = flushed(direct.bufferSubData);

    // Queries on objects go to the BatchObject after a flush, on this context.
    function objectQuery(name, resultOfNull) {
        return function (object, a, b) {
            flush();
            if (resultOfNull !== undefined && !(object instanceof BatchHandle))
                return resultOfNull;
            return batch[name](nidOf(this), nativeOf(object), a, b);
        };
    }
    ["getActiveAttrib", "getActiveUniform", "getAttachedShaders", "getAttribLocation", "getProgramInfoLog",
        "getProgramParameter", "getShaderInfoLog", "getShaderParameter", "getShaderSource", "shaderSource"
    ].forEach(function (name) {
        batched[name] = objectQuery(name);
    });
    ["isBuffer", "isFramebuffer", "isProgram", "isRenderbuffer", "isShader", "isTexture"].forEach(function (name) {
        batched[name] = objectQuery(name, false);
    });
    batched.getUniform = function (program, location) {
        flush();
        return batch.getUniform(nativeOf(program), locationOf(location));
    };
    // The direct answer: the GL location plus 1, or null.
    batched.getUniformLocation = function (program, name) {
        flush();
        var location = batch.getUniformLocation(nidOf(this), nativeOf(program), name);
        return location === -1 || location === undefined ? null : location + 1;
    };

    Object.keys(batched).forEach(function (name) {
        proto[name] = batched[name];
    });
}

exports.install = install;
