"use strict";
// The GL command batch writer, installed when vorel_native.nativeGLBatch is
// set: WebGL and 2D calls become commands in one shared buffer of 80,000
// words, handed to the native GLBatch in one call when the buffer is full,
// before every call that needs an answer or native data, and at the end of
// every tick. Command ids and lengths come from GLBatchCommands.
//
// One writer serves every context; a command for another context than the
// last one is preceded by the select-context command with its batch id (nid).
// The buffer and its views are made once, so writing a command allocates
// nothing.
var native = require("./Native");
var utf8 = require("./Utf8");
var table = require("./GLBatchCommands");

var ids = table.ids;
var lengths = table.lengths;
var bufferWords = 80000;
var poolRefill = 50;
var selectContext = ids.selectContext;

var batch = null;
var u32 = null;
var f32 = null;
var u8 = null;
var position = 0;
var current = -1;
var pool = [];
// A buffer was created or a draw written since the last flush: bufferData
// must flush first so that the draws see the old contents.
var bufferDataNeedsFlush = false;

function start() {
    batch = new native.GLBatch();
    var buffer = new ArrayBuffer(bufferWords * 4);
    u32 = new Uint32Array(buffer);
    f32 = new Float32Array(buffer);
    u8 = new Uint8Array(buffer);
}

function flush() {
    if (position > 0)
        batch.nativeFlushCmd(u32, position);
    position = 0;
    current = -1;
    bufferDataNeedsFlush = false;
}

// Whether a command of `words` words fits in an empty buffer with its select command.
function fits(words) {
    return words + 2 <= bufferWords;
}

// The batch id of `context`. Reading a property of a native object is slow,
// and most calls in a row address one context: its id is kept at hand.
var lastContext = null;
var lastNid = -1;

function nidOf(context) {
    if (context !== lastContext) {
        lastContext = context;
        lastNid = context.nid;
    }
    return lastNid;
}

// Makes room for a command of `words` words for `context` and gives the word
// it starts at. REQUIRES: fits(words).
function reserve(context, words) {
    var nid = nidOf(context);
    if (nid !== current) {
        if (position + words + 2 > bufferWords)
            flush();
        u32[position] = selectContext;
        u32[position + 1] = nid;
        position += 2;
        current = nid;
    } else if (position + words > bufferWords) {
        flush();
        u32[0] = selectContext;
        u32[1] = nid;
        position = 2;
        current = nid;
    }
    var at = position;
    position += words;
    return at;
}

// Words of `text` as a stream string: its UTF-8 bytes and a NUL.
function stringWords(byteLength) {
    return (byteLength + 4) >> 2;
}

function writeString(at, text, byteLength) {
    var offset = at * 4;
    utf8.encode(text, u8, offset);
    u8[offset + byteLength] = 0;
}

// A WebGL object made through the batch: its id in the stream and the
// native BatchObject that the create command fills.
function BatchHandle(nativeObject, batchId) {
    this.nativeObject = nativeObject;
    this.batchId = batchId;
}

function UniformLocation(id) {
    this.id = id;
}

function take() {
    if (pool.length === 0)
        pool = batch.nativeCreateBatchObj(poolRefill);
    var batchId = pool.pop();
    var nativeObject = pool.pop();
    return new BatchHandle(nativeObject, batchId);
}

function idOf(object) {
    return object instanceof BatchHandle ? object.batchId : 0;
}

function nativeOf(object) {
    return object instanceof BatchHandle ? object.nativeObject : null;
}

function locationOf(location) {
    return location instanceof UniformLocation ? location.id : -1;
}

// Letters of a shape, one per operand word (repeat counts expanded).
function expand(shape) {
    var letters = [];
    var repeat = 0;
    for (var i = 0; i < shape.length; ++i) {
        var c = shape.charAt(i);
        if (c >= "0" && c <= "9") {
            repeat = repeat * 10 + (c.charCodeAt(0) - 48);
            continue;
        }
        for (var k = 0; k < (repeat || 1); ++k)
            letters.push(c);
        repeat = 0;
    }
    return letters;
}

// A writer for a command whose operands are all numbers (u, i, b, t or f),
// taken from the call's arguments in order.
function numeric(name) {
    var id = ids[name];
    var words = lengths[name];
    var letters = expand(table.commands[name][1]);
    var isFloat = letters.map(function (letter) {
        return letter === "f";
    });
    var count = letters.length;
    switch (count) {
    case 0:
        return function () {
            u32[reserve(this, words)] = id;
        };
    case 1:
        if (isFloat[0]) {
            return function (a) {
                var at = reserve(this, words);
                u32[at] = id;
                f32[at + 1] = a;
            };
        }
        return function (a) {
            var at = reserve(this, words);
            u32[at] = id;
            u32[at + 1] = a;
        };
    default:
        return function () {
            var at = reserve(this, words);
            u32[at] = id;
            for (var k = 0; k < count; ++k) {
                if (isFloat[k])
                    f32[at + 1 + k] = arguments[k];
                else
                    u32[at + 1 + k] = arguments[k];
            }
        };
    }
}

// The functions among the own values of `proto` (accessors are not read).
function methodsOf(proto) {
    var methods = {};
    Object.getOwnPropertyNames(proto).forEach(function (name) {
        var descriptor = Object.getOwnPropertyDescriptor(proto, name);
        if (name !== "constructor" && descriptor && typeof descriptor.value === "function")
            methods[name] = descriptor.value;
    });
    return methods;
}

// Flushes, then runs the native method `method` of the context.
function flushed(method) {
    return function () {
        flush();
        return method.apply(this, arguments);
    };
}

function installWebGL(proto) {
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
        bufferDataNeedsFlush = true;
    };
    var drawElements = ids.drawElements;
    batched.drawElements = function (mode, count, type, offset) {
        var at = reserve(this, 5);
        u32[at] = drawElements;
        u32[at + 1] = mode;
        u32[at + 2] = count;
        u32[at + 3] = type;
        u32[at + 4] = offset;
        bufferDataNeedsFlush = true;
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
    function create(name, withType) {
        var id = ids[name];
        var words = lengths[name];
        return function (type) {
            var handle = take();
            var at = reserve(this, words);
            u32[at] = id;
            u32[at + 1] = handle.batchId;
            if (withType)
                u32[at + 2] = type;
            if (name === "createBuffer")
                bufferDataNeedsFlush = true;
            return handle;
        };
    }
    batched.createBuffer = create("createBuffer", false);
    batched.createFramebuffer = create("createFramebuffer", false);
    batched.createProgram = create("createProgram", false);
    batched.createRenderbuffer = create("createRenderbuffer", false);
    batched.createShader = create("createShader", true);
    batched.createTexture = create("createTexture", false);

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
        "deleteTexture", "linkProgram", "useProgram", "validateProgram"].forEach(function (name) {
        batched[name] = objectCommand(name);
    });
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

    // The buffer last bound to each target, per context, for bufferData.
    function bindCommand(name) {
        var id = ids[name];
        return function (target, object) {
            var at = reserve(this, 3);
            u32[at] = id;
            u32[at + 1] = target;
            u32[at + 2] = idOf(object);
            if (name === "bindBuffer") {
                if (this.boundBuffers === undefined)
                    this.boundBuffers = {};
                this.boundBuffers[target] = object;
            }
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

    // Uniforms: locations are {id} objects from getUniformLocation.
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
        if (arguments.length === 7 && source && source.nativeTypeMarker === 1)
            return direct.texSubImage2D_canvas.call(this, target, level, xoffset, yoffset, format, type, source);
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

    // bufferData and bufferSubData run directly on the buffer last bound to
    // the target, after a flush when pending draws could still read it.
    function bufferUpload(name) {
        return function (target) {
            var bound = this.boundBuffers !== undefined ? this.boundBuffers[target] : undefined;
            if (bufferDataNeedsFlush)
                flush();
            else
                batch.bindBuffer(nidOf(this), target, nativeOf(bound));
            return direct[name].apply(this, arguments);
        };
    }
    batched.bufferData = bufferUpload("bufferData");
    batched.bufferSubData = bufferUpload("bufferSubData");

    // Queries on objects go to the BatchObject after a flush.
    function objectQuery(name, resultOfNull) {
        return function (object, a, b) {
            flush();
            if (resultOfNull !== undefined && !(object instanceof BatchHandle))
                return resultOfNull;
            return batch[name](nativeOf(object), a, b);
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
    batched.getUniformLocation = function (program, name) {
        flush();
        var id = batch.getUniformLocation(nativeOf(program), name);
        return id === -1 || id === undefined ? null : new UniformLocation(id);
    };

    Object.keys(batched).forEach(function (name) {
        proto[name] = batched[name];
    });
}

function install2D(proto) {
    var direct = methodsOf(proto);
    var batched = {};
    ["nativeGetTextWidth", "nativeGetImageData", "nativePutImageData", "nativeSetComposite", "nativeDrawCanvas",
        "toTempFilePathSync"].forEach(function (name) {
        if (direct[name])
            batched[name] = flushed(direct[name]);
    });
    var plain = {
        rotate: "rotate", scale: "scale", translate: "translate", transform: "transform",
        setTransform: "setTransform", save: "save", restore: "restore", beginPath: "beginPath",
        closePath: "closePath", moveTo: "moveTo", lineTo: "lineTo", fill: "fill", stroke: "stroke",
        bezierCurveTo: "bezierCurveTo", quadraticCurveTo: "quadraticCurveTo", nativeArc: "arc",
        nativeSetGlobalAlpha: "setGlobalAlpha", nativeSetLineWidth: "setLineWidth", nativeSetLineCap: "setLineCap",
        nativeSetFontInfo: "setFontInfo", clearRect: "clearRect", clip: "clip", fillRect: "fillRect", rect: "rect",
        setWidth: "setWidth", setHeight: "setHeight"
    };
    Object.keys(plain).forEach(function (method) {
        batched[method] = numeric(plain[method]);
    });
    // A plain colour is batched; a gradient needs its buffer read at once.
    function style(method, command) {
        var id = ids[command];
        return function (rgba, buffer) {
            if (arguments.length === 1) {
                var at = reserve(this, 2);
                u32[at] = id;
                u32[at + 1] = rgba;
                return;
            }
            flush();
            return direct[method].apply(this, arguments);
        };
    }
    batched.nativeSetFillStyle = style("nativeSetFillStyle", "setFillColor");
    batched.nativeSetStrokeStyle = style("nativeSetStrokeStyle", "setStrokeColor");

    // Texts: a command too large for an empty buffer goes to the native method.
    function text(method, command, withPosition) {
        var id = ids[command];
        var fixed = lengths[command];
        return function (value, x, y) {
            var string = String(value);
            var byteLength = utf8.byteLength(string);
            var words = fixed + stringWords(byteLength);
            if (!fits(words)) {
                flush();
                return direct[method].apply(this, arguments);
            }
            var at = reserve(this, words);
            u32[at] = id;
            if (withPosition) {
                f32[at + 1] = x;
                f32[at + 2] = y;
            }
            writeString(at + fixed, string, byteLength);
        };
    }
    batched.fillText = text("fillText", "fillText", true);
    batched.strokeText = text("strokeText", "strokeText", true);
    batched.nativeSetFontPath = text("nativeSetFontPath", "setFontPath", false);
    batched.nativeSetTextBaseline = text("nativeSetTextBaseline", "setTextBaseline", false);
    batched.nativeSetTextAlign = text("nativeSetTextAlign", "setTextAlign", false);

    var drawImage = ids.drawImage;
    batched.nativeDrawImage = function (image) {
        var count = arguments.length;
        if (count !== 3 && count !== 5 && count !== 9)
            return;
        var at = reserve(this, 2 + count);
        u32[at] = drawImage;
        u32[at + 1] = count;
        u32[at + 2] = image ? image.imageId : 0;
        for (var k = 1; k < count; ++k)
            f32[at + 2 + k] = arguments[k];
    };

    Object.keys(batched).forEach(function (name) {
        proto[name] = batched[name];
    });
}

// Installs the writer on the context classes that exist.
function install() {
    start();
    if (native.WebGLRenderingContext)
        installWebGL(native.WebGLRenderingContext.prototype);
    if (native.CanvasRenderingContext2D)
        install2D(native.CanvasRenderingContext2D.prototype);
}

function contextBatchId(context) {
    return batch.getContextBatchId(context);
}

exports.install = install;
exports.flush = flush;
exports.contextBatchId = contextBatchId;
