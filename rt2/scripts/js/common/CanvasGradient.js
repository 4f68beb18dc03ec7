"use strict";
// Gradients of the 2D context and their buffers for the native fill and
// stroke paints: the 4 (linear) or 6 (radial) coordinates as f32, then per
// stop its offset (f32) and colour (u32 RGBA).
var colors = require("./ColorParser");

var linear = 0;
var radial = 1;

function CanvasGradient(kind, coordinates) {
    this.kind = kind;
    this.coordinates = coordinates;
    this.stops = [];
}

CanvasGradient.prototype.addColorStop = function (offset, color) {
    this.stops.push({ offset: Number(offset), rgba: colors.parseColorString(color) });
};

// The words as a Float32Array over one buffer.
CanvasGradient.prototype.serialize = function () {
    var count = this.coordinates.length;
    var buffer = new ArrayBuffer((count + 2 * this.stops.length) * 4);
    var floats = new Float32Array(buffer);
    var words = new Uint32Array(buffer);
    for (var i = 0; i < count; ++i)
        floats[i] = this.coordinates[i];
    for (var s = 0; s < this.stops.length; ++s) {
        floats[count + 2 * s] = this.stops[s].offset;
        words[count + 2 * s + 1] = this.stops[s].rgba;
    }
    return floats;
};

function createLinearGradient(x0, y0, x1, y1) {
    return new CanvasGradient(linear, [x0, y0, x1, y1].map(Number));
}

function createRadialGradient(x0, y0, r0, x1, y1, r1) {
    return new CanvasGradient(radial, [x0, y0, r0, x1, y1, r1].map(Number));
}

exports.CanvasGradient = CanvasGradient;
exports.createLinearGradient = createLinearGradient;
exports.createRadialGradient = createRadialGradient;
exports.linear = linear;
exports.radial = radial;
