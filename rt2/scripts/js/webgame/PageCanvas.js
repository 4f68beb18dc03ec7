"use strict";
// The canvas element on the page: the first one added to the document is the
// screen, whose style is the runtime's canvas placement; canvases that listen
// for touches and clicks get them from the touch dispatcher.
var native = require("../common/Native");
var events = require("./EventTarget");
var style = require("./Style");
var fpsDisplay = require("./FpsDisplay");
var touchDispatcher = require("./TouchDispatcher");
var canvasElement = require("../common/CanvasElement");

function numbers(text) {
    var open = text.indexOf("(");
    var close = text.lastIndexOf(")");
    if (open < 0 || close < open)
        return [];
    return text.substring(open + 1, close).split(",").map(function (part) {
        return parseFloat(part);
    });
}

function onMainTransformChanged(text) {
    if (text.indexOf("rotate(") === 0) {
        var degrees = numbers(text)[0];
        if (!isFinite(degrees))
            return;
        if (degrees < 0)
            degrees += 360;
        if (degrees % 180 !== 0)
            native.setCanvasStyleTransform(0, 1, -1, 0, 0, 0);
    } else if (text.indexOf("matrix") === 0) {
        var m = numbers(text);
        if (m.length >= 6 && m.slice(0, 6).every(isFinite))
            native.setCanvasStyleTransform(m[0], m[1], m[2], m[3], m[4], m[5]);
    }
}

function becomeScreen(canvas) {
    canvas.getStyleWidth = function () {
        return native.getCanvasStyleWidth();
    };
    canvas.getStyleHeight = function () {
        return native.getCanvasStyleHeight();
    };
    canvas.onWidthChanged = function (n) {
        native.setCanvasStyleWidth(n);
    };
    canvas.onHeightChanged = function (n) {
        native.setCanvasStyleHeight(n);
    };
    canvas.onTopChanged = function (n) {
        native.setCanvasStyleTop(n);
    };
    canvas.onLeftChanged = function (n) {
        native.setCanvasStyleLeft(n);
    };
    canvas.onTransformChanged = onMainTransformChanged;
}

function install(window) {
    var canvasClass = native.HTMLCanvasElement;
    if (!canvasClass)
        return;
    var proto = canvasClass.prototype;
    proto.nativeDomInit = function () {
        fpsDisplay.installOnce(window);
        var s = style.styleOf(this);
        s.width = window.innerWidth;
        s.height = window.innerHeight;
    };
    proto.getBoundingClientRect = function () {
        var left = native.getCanvasStyleLeft();
        var top = native.getCanvasStyleTop();
        return {
            x: left,
            y: top,
            width: native.getCanvasStyleWidth(),
            height: native.getCanvasStyleHeight(),
            top: top,
            left: left,
            bottom: 0,
            right: 0
        };
    };
    proto.onAddToDocument = function () {
        if (!native.markMainCanvas(this))
            return;
        becomeScreen(this);
        var context = canvasElement.contextOf(this);
        if (context && typeof context.drawToDrawingBuffer === "function")
            context.drawToDrawingBuffer();
        var parent = this.parentNode;
        this.parentElement = parent;
        if (parent && typeof parent.getBoundingClientRect === "function") {
            var rect = parent.getBoundingClientRect();
            parent.clientWidth = rect.width;
            parent.clientHeight = rect.height;
        }
    };
    proto.focus = function () {};
    proto.addEventListener = function (type, listener) {
        events.addEventListener.call(this, type, listener);
        if (listener !== null)
            touchDispatcher.register(this, type);
    };
    proto.removeEventListener = function (type, listener) {
        events.removeEventListener.call(this, type, listener);
        touchDispatcher.unregister(this, type);
    };
}

exports.install = install;
