"use strict";
// CSS colour texts to 32-bit 0xRRGGBBAA for the native drawing calls, and the
// line-cap codes. What cannot be parsed is logged; parseColor then gives
// undefined (a 2D style keeps its previous colour, as in a browser) and
// parseColorString opaque white.
var native = require("./Native");

var white = 0xffffffff;

var namedColors = {
    aqua: 0x00ffffff,
    black: 0x000000ff,
    blue: 0x0000ffff,
    fuchsia: 0xff00ffff,
    gray: 0x808080ff,
    green: 0x008000ff,
    lime: 0x00ff00ff,
    maroon: 0x800000ff,
    navy: 0x000080ff,
    olive: 0x808000ff,
    orange: 0xffa500ff,
    purple: 0x800080ff,
    red: 0xff0000ff,
    silver: 0xc0c0c0ff,
    teal: 0x008080ff,
    white: 0xffffffff,
    yellow: 0xffff00ff,
    magenta: 0xff00ffff,
    transparent: 0x00000000
};

function clamp(value, low, high) {
    return value < low ? low : value > high ? high : value;
}

function pack(red, green, blue, alpha) {
    return ((red << 24) | (green << 16) | (blue << 8) | alpha) >>> 0;
}

function parseHex(text) {
    if (!/^#([0-9a-f]{3}|[0-9a-f]{4}|[0-9a-f]{6}|[0-9a-f]{8})$/.test(text))
        return undefined;
    var digits = text.slice(1);
    if (digits.length <= 4)
        digits = digits.replace(/./g, "$&$&");
    if (digits.length === 6)
        digits += "ff";
    return parseInt(digits, 16) >>> 0;
}

// The numbers inside "name(...)"; throws "wrong format" unless there are
// `minimum` to 4 of them.
function functionValues(text, minimum) {
    var open = text.indexOf("(");
    if (text.charAt(text.length - 1) !== ")")
        throw "wrong format";
    var values = text.slice(open + 1, -1).split(",");
    if (values.length < minimum || values.length > 4)
        throw "wrong format";
    return values;
}

function number(text) {
    if (!/^[-+]?(\d+\.?\d*|\.\d+)([eE][-+]?\d+)?$/.test(text))
        throw "wrong format";
    return parseFloat(text);
}

function alphaByte(values) {
    return values.length === 4 ? Math.floor(clamp(number(values[3]), 0, 1) * 255) : 255;
}

function parseRgb(text) {
    var values = functionValues(text, 3);
    return pack(clamp(number(values[0]), 0, 255) | 0, clamp(number(values[1]), 0, 255) | 0,
        clamp(number(values[2]), 0, 255) | 0, alphaByte(values));
}

function percent(text) {
    if (text.charAt(text.length - 1) !== "%")
        throw "wrong format";
    return clamp(number(text.slice(0, -1)), 0, 100) / 100;
}

function parseHsl(text) {
    var values = functionValues(text, 3);
    var hue = clamp(number(values[0]), 0, 360) / 60;
    var saturation = percent(values[1]);
    var lightness = percent(values[2]);
    var chroma = (1 - Math.abs(2 * lightness - 1)) * saturation;
    var second = chroma * (1 - Math.abs((hue % 2) - 1));
    var rgb = hue < 1 ? [chroma, second, 0]
        : hue < 2 ? [second, chroma, 0]
        : hue < 3 ? [0, chroma, second]
        : hue < 4 ? [0, second, chroma]
        : hue < 5 ? [second, 0, chroma]
        : [chroma, 0, second];
    var base = lightness - chroma / 2;
    function channel(value) {
        return Math.round((value + base) * 255);
    }
    return pack(channel(rgb[0]), channel(rgb[1]), channel(rgb[2]), alphaByte(values));
}

function parseText(text) {
    if (text.charAt(0) === "#")
        return parseHex(text);
    var compact = text.replace(/ /g, "");
    if (/^rgba?\(/.test(compact))
        return parseRgb(compact);
    if (/^hsla?\(/.test(compact))
        return parseHsl(compact);
    return Object.prototype.hasOwnProperty.call(namedColors, text) ? namedColors[text] : undefined;
}

function parseColor(value) {
    if (typeof value === "string") {
        var text = value.toLowerCase();
        try {
            var color = parseText(text);
            if (color !== undefined)
                return color;
        } catch (error) {
            native.log(3, "parseColorString error: " + value + " " + (error && error.message !== undefined ? error.message : error));
        }
    }
    native.log(2, "parseColorString failed: (" + String(value) + ")");
    return undefined;
}

function parseColorString(value) {
    var color = parseColor(value);
    return color === undefined ? white : color;
}

function lineCapCode(name) {
    return name === "round" ? 1 : name === "square" ? 2 : 0;
}

exports.parseColor = parseColor;
exports.parseColorString = parseColorString;
exports.lineCapCode = lineCapCode;
