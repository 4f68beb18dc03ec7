"use strict";
// The browser-style face of the 2D context over its native methods: styles
// and fonts parsed here into colours, codes and font files, gradients and
// image data, and drawImage's dispatch. Each context's state lives in a weak
// map, so a collected context takes it along.
var native = require("./Native");
var colors = require("./ColorParser");
var gradients = require("./CanvasGradient");
var fonts = require("./CanvasFont");

var compositeCodes = {
    "source-over": 1,
    "source-in": 2,
    "source-out": 3,
    "source-atop": 4,
    "destination-over": 5,
    "destination-in": 6,
    "destination-out": 7,
    "destination-atop": 8,
    lighter: 9,
    copy: 10,
    xor: 11
};

var states = new WeakMap();

function stateOf(context) {
    var state = states.get(context);
    if (state === undefined) {
        state = {
            fillStyle: "#fff",
            strokeStyle: "#000",
            font: "10px sans-serif",
            fontFamily: "",
            globalAlpha: 1,
            globalCompositeOperation: "source-over",
            lineCap: "butt",
            lineWidth: 1,
            textAlign: "left",
            textBaseline: "alphabetic",
            imageSmoothingEnabled: true
        };
        states.set(context, state);
    }
    return state;
}

function integer(value) {
    var number = Math.trunc(Number(value));
    return isFinite(number) ? number : 0;
}

function setStyle(context, value, setter) {
    if (value instanceof gradients.CanvasGradient) {
        if (value.kind !== gradients.linear && value.kind !== gradients.radial) {
            native.log(2, "unsupport gradient type");
            return false;
        }
        context[setter](value.kind, value.serialize());
        return true;
    }
    var color = colors.parseColor(value);
    if (color === undefined)
        return false;
    context[setter](color);
    return true;
}

function accessor(proto, name, set) {
    Object.defineProperty(proto, name, {
        get: function () {
            return stateOf(this)[name];
        },
        set: set,
        configurable: true
    });
}

function installProperties(proto) {
    accessor(proto, "fillStyle", function (value) {
        if (setStyle(this, value, "nativeSetFillStyle"))
            stateOf(this).fillStyle = value;
    });
    accessor(proto, "strokeStyle", function (value) {
        if (setStyle(this, value, "nativeSetStrokeStyle"))
            stateOf(this).strokeStyle = value;
    });
    accessor(proto, "lineWidth", function (value) {
        var width = value;
        if (Array.isArray(width))
            width = width[0];
        if (typeof width === "string")
            width = Number(width);
        if (typeof width !== "number" || !(width > 0))
            return;
        stateOf(this).lineWidth = width;
        this.nativeSetLineWidth(width);
    });
    accessor(proto, "lineCap", function (value) {
        stateOf(this).lineCap = value;
        this.nativeSetLineCap(colors.lineCapCode(value));
    });
    accessor(proto, "font", function (value) {
        var state = stateOf(this);
        state.font = value;
        var font = fonts.parseFont(value);
        if (!font.family)
            return;
        if (font.family !== state.fontFamily) {
            state.fontFamily = font.family;
            this.nativeSetFontPath(fonts.fontPath(font.family));
        }
        this.nativeSetFontInfo(font.size, font.bold, font.italic);
    });
    accessor(proto, "textBaseline", function (value) {
        var state = stateOf(this);
        if (state.textBaseline === value)
            return;
        state.textBaseline = value;
        this.nativeSetTextBaseline(value);
    });
    accessor(proto, "textAlign", function (value) {
        var state = stateOf(this);
        if (state.textAlign === value)
            return;
        state.textAlign = value;
        this.nativeSetTextAlign(value);
    });
    accessor(proto, "globalAlpha", function (value) {
        var state = stateOf(this);
        if (state.globalAlpha === value)
            return;
        state.globalAlpha = value;
        this.nativeSetGlobalAlpha(value);
    });
    accessor(proto, "globalCompositeOperation", function (value) {
        if (!Object.prototype.hasOwnProperty.call(compositeCodes, value))
            return;
        stateOf(this).globalCompositeOperation = value;
        this.nativeSetComposite(compositeCodes[value]);
    });
    accessor(proto, "imageSmoothingEnabled", function (value) {
        stateOf(this).imageSmoothingEnabled = value;
    });
}

// The script-visible properties that save() and restore() keep, as a
// browser's drawing state does.
var savedProperties = ["fillStyle", "strokeStyle", "font", "globalAlpha", "globalCompositeOperation", "lineCap",
    "lineWidth", "textAlign", "textBaseline", "imageSmoothingEnabled"];
// The native restore brings back alpha, composite, styles and line; the text
// settings are not in its state and are sent again when they differ.
var resentProperties = ["font", "textAlign", "textBaseline"];

// Wraps the context's save and restore (native or batched) so that the kept
// properties follow the state stack: without it a property changed between
// save and restore would read wrong afterwards, and the change checks would
// skip a setter the native side needs.
function installStateStack(proto) {
    var save = proto.save;
    var restore = proto.restore;
    proto.save = function () {
        var state = stateOf(this);
        var copy = {};
        savedProperties.forEach(function (name) {
            copy[name] = state[name];
        });
        if (!state.saved)
            state.saved = [];
        state.saved.push(copy);
        return save.apply(this, arguments);
    };
    proto.restore = function () {
        var state = stateOf(this);
        var copy = state.saved ? state.saved.pop() : undefined;
        var result = restore.apply(this, arguments);
        if (copy === undefined)
            return result;
        resentProperties.forEach(function (name) {
            if (state[name] !== copy[name])
                this[name] = copy[name];
        }, this);
        savedProperties.forEach(function (name) {
            state[name] = copy[name];
        });
        return result;
    };
}

// Sizes are taken as their absolute values, as browsers do: before, a
// negative width or height came back as a negative size (pinned by
// Canvas2DPageShim.NegativeImageDataSizesAreTheirAbsoluteValues).
function createImageData(width, height) {
    if (width !== null && typeof width === "object") {
        height = width.height;
        width = width.width;
    }
    var w = width === undefined ? 1 : Math.abs(integer(width));
    var h = height === undefined ? 1 : Math.abs(integer(height));
    return { width: w, height: h, data: new Uint8ClampedArray(w * h * 4) };
}

// A negative width or height reads the rectangle that reaches that far to
// the left of x (or above y).
function getImageData(x, y, width, height) {
    var left = integer(x);
    var top = integer(y);
    var w = integer(width);
    var h = integer(height);
    if (w < 0) {
        left += w;
        w = -w;
    }
    if (h < 0) {
        top += h;
        h = -h;
    }
    var data = new Uint8ClampedArray(w * h * 4);
    this.nativeGetImageData(left, top, w, h, data);
    return { width: w, height: h, data: data };
}

function putImageData(image, dx, dy, dirtyX, dirtyY, dirtyWidth, dirtyHeight) {
    if (!image || !image.data)
        return;
    this.nativePutImageData(image.data, integer(image.width), integer(image.height), integer(dx), integer(dy),
        dirtyX === undefined ? 0 : integer(dirtyX), dirtyY === undefined ? 0 : integer(dirtyY),
        dirtyWidth === undefined ? integer(image.width) : integer(dirtyWidth),
        dirtyHeight === undefined ? integer(image.height) : integer(dirtyHeight));
}

function drawImage(source) {
    if (source === undefined || source === null)
        throw new Error("INVALID_STATE_ERR");
    var count = arguments.length;
    if (count !== 3 && count !== 5 && count !== 9)
        throw new Error("ARGUMENTS_NUMBER_ERR");
    var args = Array.prototype.slice.call(arguments);
    if (source.nativeTypeMarker === 1)
        return this.nativeDrawCanvas.apply(this, args);
    if (source.nativeImage !== undefined) {
        args[0] = source.nativeImage;
        return this.nativeDrawImage.apply(this, args);
    }
}

function installMethods(proto) {
    proto.setLineDash = function () {};
    proto.arc = function (x, y, radius, startAngle, endAngle, anticlockwise) {
        this.nativeArc(x, y, radius, startAngle, endAngle, anticlockwise === undefined ? false : anticlockwise);
    };
    proto.measureText = function (text) {
        return { width: this.nativeGetTextWidth(text) };
    };
    proto.getContextAttributes = function () {
        return { alpha: true };
    };
    proto.createLinearGradient = gradients.createLinearGradient;
    proto.createRadialGradient = gradients.createRadialGradient;
    proto.createImageData = createImageData;
    proto.getImageData = getImageData;
    proto.putImageData = putImageData;
    proto.drawImage = drawImage;
}

function install(target) {
    var contextClass = native.CanvasRenderingContext2D;
    if (!contextClass)
        return;
    installProperties(contextClass.prototype);
    installMethods(contextClass.prototype);
    installStateStack(contextClass.prototype);
    target.CanvasRenderingContext2D = contextClass;
    target.CanvasGradient = gradients.CanvasGradient;
}

exports.install = install;
