"use strict";
// The 2D context methods of the GL command batch writer: drawing calls and
// state setters become commands; answers, gradients, image data and the
// composite operation run after a flush.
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

// Replaces the methods of the 2D context's prototype. REQUIRES: writer.start().
function install(proto) {
    var view = writer.views();
    var u32 = view.u32;
    var f32 = view.f32;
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

exports.install = install;
