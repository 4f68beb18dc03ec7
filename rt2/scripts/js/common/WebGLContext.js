"use strict";
// The browser-style face of the WebGL context: the WebGL 1.0 constants, the
// drawing-buffer size, the context attributes as an object, and, without the
// GL command batch, texImage2D and texSubImage2D choosing the native upload
// for their source.
var native = require("./Native");
var glConstants = require("./WebGLConstants");

var extensionClasses = ["WebGLExtension", "WebGLCompressedTextureETC1", "WebGLCompressedTexturePVRTC",
    "OES_texture_float", "OES_standard_derivatives"];

function isCanvas(source) {
    return source !== null && typeof source === "object" && source.nativeTypeMarker === 1;
}

function installUploads(proto) {
    var texImage2D = proto.texImage2D;
    var texSubImage2D = proto.texSubImage2D;
    var texImage2DCanvas = proto.texImage2D_canvas;
    var texSubImage2DCanvas = proto.texSubImage2D_canvas;
    proto.texImage2D = function (target, level, internalformat, format, type, source) {
        if (arguments.length === 9)
            return texImage2D.apply(this, arguments);
        if (arguments.length !== 6) {
            native.log(3, "texImage2D numargs = " + arguments.length);
            return;
        }
        if (isCanvas(source))
            return texImage2DCanvas.call(this, target, level, internalformat, format, type, source);
        return texImage2D.call(this, target, level, internalformat, format, type,
            source ? source.nativeImage || source : source);
    };
    proto.texSubImage2D = function (target, level, xoffset, yoffset, format, type, source) {
        if (arguments.length === 9)
            return texSubImage2D.apply(this, arguments);
        if (arguments.length !== 7) {
            native.log(3, "texSubImage2D numargs = " + arguments.length);
            return;
        }
        if (isCanvas(source))
            return texSubImage2DCanvas.call(this, target, level, xoffset, yoffset, format, type, source);
        return texSubImage2D.call(this, target, level, xoffset, yoffset, format, type,
            source ? source.nativeImage || source : source);
    };
}

function install(target, batched) {
    var contextClass = native.WebGLRenderingContext;
    if (!contextClass)
        return;
    var proto = contextClass.prototype;
    glConstants.define(proto, glConstants.constants);
    glConstants.define(contextClass, glConstants.constants);
    extensionClasses.forEach(function (name) {
        if (native[name])
            glConstants.define(native[name].prototype, glConstants.extensionConstants);
    });
    Object.defineProperty(proto, "drawingBufferWidth", {
        get: function () {
            return this.canvas ? this.canvas.width : 0;
        },
        configurable: true
    });
    Object.defineProperty(proto, "drawingBufferHeight", {
        get: function () {
            return this.canvas ? this.canvas.height : 0;
        },
        configurable: true
    });
    var nativeAttributes = proto.getContextAttributes;
    proto.getContextAttributes = function () {
        var bits = nativeAttributes.call(this);
        return {
            alpha: true,
            antialias: true,
            depth: (bits & 4) !== 0,
            failIfMajorPerformanceCaveat: false,
            powerPreference: "default",
            premultipliedAlpha: true,
            preserveDrawingBuffer: false,
            stencil: (bits & 8) !== 0,
            desynchronized: false
        };
    };
    if (!batched)
        installUploads(proto);
    target.WebGLRenderingContext = contextClass;
}

exports.install = install;
