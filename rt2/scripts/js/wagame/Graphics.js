"use strict";
// Canvases, images, fonts and the frame rate of wx: the first canvas is the
// screen's, images wrap the runtime's native images and share one load per
// source, fonts are registered in the font mapping the canvas text reads.
var native = require("../common/Native");
var callbacks = require("./Callbacks");
var canvasFont = require("../common/CanvasFont");

var mainCanvasMade = false;

function toTempFilePath(options) {
    var path = this.toTempFilePathSync(options);
    callbacks.deferredSuccess(options, { errMsg: "canvasToTempFilePath:ok", tempFilePath: path });
}

function createCanvas() {
    var canvas;
    if (!mainCanvasMade) {
        mainCanvasMade = true;
        canvas = native.createCanvas(true);
        var width = native.getWindowInnerWidth();
        var height = native.getWindowInnerHeight();
        canvas.width = width;
        canvas.height = height;
        native.setCanvasStyleWidth(width);
        native.setCanvasStyleHeight(height);
    } else {
        canvas = native.createCanvas(false);
    }
    canvas.toTempFilePath = toTempFilePath;
    return canvas;
}

// Images waiting for the local file of a source, by source (no prototype: a
// source named like an Object method is a source like any other).
var waitingForSource = Object.create(null);

function loadFromSource(image, source) {
    var waiting = waitingForSource[source];
    if (waiting !== undefined) {
        waiting.push(image);
        return;
    }
    waitingForSource[source] = [image];
    native.fs.loadFileWithSrc(source, {
        onSuccess: function (path) {
            var images = waitingForSource[source];
            delete waitingForSource[source];
            images.forEach(function (each) {
                if (each.source === source)
                    each.nativeImage.loadByPath(path);
            });
        },
        onError: function (error) {
            var images = waitingForSource[source];
            delete waitingForSource[source];
            console.error("Downloading " + source + " FAILED. error: " + error);
            setTimeout(function () {
                images.forEach(function (each) {
                    if (each.source === source)
                        each.fire("error");
                });
            }, 0);
        }
    }, false);
}

function WxImage() {
    var self = this;
    var image = new native.Image();
    this.nativeImage = image;
    this.nativeId = image.imageId;
    this.complete = false;
    this.onload = null;
    this.onerror = null;
    this.source = "";
    this.listeners = { load: [], error: [] };
    image.onload = function () {
        self.complete = true;
        self.fire("load");
    };
    image.onerror = function () {
        self.fire("error");
    };
}

WxImage.prototype.fire = function (type) {
    var event = { type: type, target: this };
    var handler = this["on" + type];
    if (typeof handler === "function")
        handler.call(this, event);
    var list = this.listeners[type].slice();
    for (var i = 0; i < list.length; ++i)
        list[i].call(this, event);
};

WxImage.prototype.addEventListener = function (type, fn) {
    var list = this.listeners[type];
    if (list !== undefined && typeof fn === "function" && list.indexOf(fn) < 0)
        list.push(fn);
};

WxImage.prototype.removeEventListener = function (type, fn) {
    var list = this.listeners[type];
    var at = list === undefined ? -1 : list.indexOf(fn);
    if (at >= 0)
        list.splice(at, 1);
};

Object.defineProperties(WxImage.prototype, {
    src: {
        get: function () {
            return this.source;
        },
        set: function (value) {
            var source = String(value);
            this.source = source;
            this.complete = false;
            if (source.indexOf("base64,") >= 0)
                this.nativeImage.loadByBase64(source);
            else
                loadFromSource(this, source);
        },
        enumerable: true
    },
    // The size is the picture's; games that assign it change nothing.
    width: {
        get: function () {
            return this.nativeImage.width;
        },
        set: function () {},
        enumerable: true
    },
    height: {
        get: function () {
            return this.nativeImage.height;
        },
        set: function () {},
        enumerable: true
    }
});

function createImage() {
    return new WxImage();
}

// The family name of the font file at `path`, or null when it cannot be loaded.
function loadFont(path) {
    var font;
    try {
        font = JSON.parse(native.gameLoadFont(path));
    } catch (e) {
        return null;
    }
    if (font === null || typeof font !== "object" || !font.name)
        return null;
    if (!native.fontMapping)
        native.fontMapping = {};
    native.fontMapping[font.name] = font.path;
    return font.name;
}

function getTextLineHeight(options) {
    if (options === null || typeof options !== "object" || !options.text)
        return 0;
    var family = options.fontFamily === undefined ? "Arial" : String(options.fontFamily);
    var size = options.fontSize === undefined ? 19 : Number(options.fontSize);
    return native.getTextHeight(canvasFont.fontPath(family), String(options.text), size,
        options.fontWeight === "bold", options.fontStyle === "italic");
}

function setPreferredFramesPerSecond(fps) {
    native.setFrameRate(fps);
}

exports.createCanvas = createCanvas;
exports.createImage = createImage;
exports.loadFont = loadFont;
exports.getTextLineHeight = getTextLineHeight;
exports.setPreferredFramesPerSecond = setPreferredFramesPerSecond;
