"use strict";
// UTF-8 for the writers that put text into shared buffers (the GL command
// batch, the display list, Blob). A NUL character ends the text; a surrogate
// pair becomes 4 bytes, a lone surrogate 3, like any other unit of U+0800 and up.

function isHighSurrogate(unit) {
    return unit >= 0xd800 && unit <= 0xdbff;
}

function isLowSurrogate(unit) {
    return unit >= 0xdc00 && unit <= 0xdfff;
}

// The number of bytes encode() writes for `text`.
function byteLength(text) {
    var length = 0;
    for (var i = 0; i < text.length; ++i) {
        var unit = text.charCodeAt(i);
        if (unit === 0)
            break;
        if (unit < 0x80)
            length += 1;
        else if (unit < 0x800)
            length += 2;
        else if (isHighSurrogate(unit) && i + 1 < text.length && isLowSurrogate(text.charCodeAt(i + 1))) {
            length += 4;
            ++i;
        } else
            length += 3;
    }
    return length;
}

// Writes `text` into the byte array `bytes` from `offset` on and gives the
// number of bytes written. Bytes that would fall past the array's end are not
// written (typed arrays ignore them); callers size the array with byteLength().
function encode(text, bytes, offset) {
    var position = offset;
    for (var i = 0; i < text.length; ++i) {
        var unit = text.charCodeAt(i);
        if (unit === 0)
            break;
        if (unit < 0x80) {
            bytes[position++] = unit;
        } else if (unit < 0x800) {
            bytes[position++] = 0xc0 | (unit >> 6);
            bytes[position++] = 0x80 | (unit & 0x3f);
        } else if (isHighSurrogate(unit) && i + 1 < text.length && isLowSurrogate(text.charCodeAt(i + 1))) {
            var codePoint = 0x10000 + ((unit - 0xd800) << 10) + (text.charCodeAt(++i) - 0xdc00);
            bytes[position++] = 0xf0 | (codePoint >> 18);
            bytes[position++] = 0x80 | ((codePoint >> 12) & 0x3f);
            bytes[position++] = 0x80 | ((codePoint >> 6) & 0x3f);
            bytes[position++] = 0x80 | (codePoint & 0x3f);
        } else {
            bytes[position++] = 0xe0 | (unit >> 12);
            bytes[position++] = 0x80 | ((unit >> 6) & 0x3f);
            bytes[position++] = 0x80 | (unit & 0x3f);
        }
    }
    return position - offset;
}

exports.byteLength = byteLength;
exports.encode = encode;
