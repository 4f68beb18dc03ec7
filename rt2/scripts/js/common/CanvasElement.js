"use strict";
// The canvas element's script side: getContext with the context-attribute
// bits, the temporary-file export, and which canvas is the main one.
var native = require("./Native");

var contextKinds = { webgl: 1, "experimental-webgl": 1, "2d": 0 };
var mainCanvas = null;
// Each canvas's context, once it has one.
var contexts = new WeakMap();
// Set by the canvas installer: gives a new context its batch id when the GL
// command batch is on.
var onContextMade = null;

// Bit 0 alpha, bit 1 antialias, bit 2 depth (each unless false), bit 3
// stencil (only when true); 7 without attributes.
function attributeBits(attributes) {
    if (attributes === null || typeof attributes !== "object")
        return 7;
    var bits = 0;
    if (attributes.alpha !== false)
        bits |= 1;
    if (attributes.antialias !== false)
        bits |= 2;
    if (attributes.depth !== false)
        bits |= 4;
    if (attributes.stencil === true)
        bits |= 8;
    return bits;
}

function contextClass(kind) {
    return kind === 1 ? native.WebGLRenderingContext : native.CanvasRenderingContext2D;
}

function getContext(type, attributes) {
    if (!Object.prototype.hasOwnProperty.call(contextKinds, type))
        return null;
    var kind = contextKinds[type];
    var made = contexts.get(this);
    if (made) {
        var expected = contextClass(kind);
        return expected && made instanceof expected ? made : null;
    }
    var context = native.getContext(this, kind, attributeBits(attributes));
    if (!context)
        return null;
    contexts.set(this, context);
    context.canvas = this;
    if (onContextMade !== null)
        onContextMade(context);
    return context;
}

// The options' region and size, "jpg" for JPEG, and a quality in (0, 1].
function toTempFilePathSync(options) {
    var o = options || {};
    var x = o.x === undefined ? 0 : o.x;
    var y = o.y === undefined ? 0 : o.y;
    var width = o.width === undefined ? this.width : o.width;
    var height = o.height === undefined ? this.height : o.height;
    var destWidth = o.destWidth === undefined ? width : o.destWidth;
    var destHeight = o.destHeight === undefined ? height : o.destHeight;
    var quality = o.quality === undefined ? 1 : Number(o.quality);
    if (!(quality > 0 && quality <= 1))
        quality = 1;
    var context = contexts.get(this);
    if (!context || typeof context.toTempFilePathSync !== "function")
        return undefined;
    return context.toTempFilePathSync(x, y, width, height, destWidth, destHeight, o.fileType === "jpg", quality);
}

function markMainCanvas(canvas) {
    if (mainCanvas !== null)
        return false;
    mainCanvas = canvas;
    return true;
}

// `contextMade` gives a new context its batch id and `beforeReadBack` flushes
// pending drawing, when the GL command batch is on; both null otherwise.
function install(contextMade, beforeReadBack) {
    onContextMade = contextMade;
    var createCanvas = native.createCanvas;
    if (typeof createCanvas === "function") {
        native.createCanvas = function (isMain) {
            var canvas = createCanvas.apply(native, arguments);
            if (isMain && canvas && mainCanvas === null)
                mainCanvas = canvas;
            return canvas;
        };
    }
    native.markMainCanvas = markMainCanvas;
    var canvasClass = native.HTMLCanvasElement;
    if (!canvasClass)
        return;
    var proto = canvasClass.prototype;
    Object.defineProperty(proto, "clientWidth", {
        get: function () {
            return this.width;
        },
        configurable: true
    });
    Object.defineProperty(proto, "clientHeight", {
        get: function () {
            return this.height;
        },
        configurable: true
    });
    Object.defineProperty(proto, "nativeTypeMarker", { value: 1, configurable: true });
    proto.getContext = getContext;
    proto.toTempFilePathSync = toTempFilePathSync;
    var toDataURL = proto.toDataURL;
    if (beforeReadBack !== null && typeof toDataURL === "function") {
        proto.toDataURL = function () {
            beforeReadBack();
            return toDataURL.apply(this, arguments);
        };
    }
}

exports.install = install;
exports.attributeBits = attributeBits;
// The context the canvas has, or null; makes none.
exports.contextOf = function (canvas) {
    var context = contexts.get(canvas);
    return context === undefined ? null : context;
};
