"use strict";
// The page's Blob: its parts joined into one ArrayBuffer, `data`.
var utf8 = require("../common/Utf8");

// The bytes of one part, or null for a value that is skipped. A view gives
// only the bytes it covers, not its whole buffer.
function bytesOf(part) {
    if (part instanceof ArrayBuffer)
        return new Uint8Array(part);
    if (ArrayBuffer.isView(part))
        return new Uint8Array(part.buffer, part.byteOffset, part.byteLength);
    if (part instanceof Blob)
        return new Uint8Array(part.data);
    if (typeof part === "string" || part instanceof String) {
        var text = String(part);
        var bytes = new Uint8Array(utf8.byteLength(text));
        utf8.encode(text, bytes, 0);
        return bytes;
    }
    return null;
}

function Blob(parts, options) {
    this.type = options !== null && typeof options === "object" && options.type !== undefined ? String(options.type) : "";
    var pieces = [];
    var size = 0;
    (Array.isArray(parts) ? parts : []).forEach(function (part) {
        var bytes = bytesOf(part);
        if (bytes !== null) {
            pieces.push(bytes);
            size += bytes.length;
        }
    });
    var data = new Uint8Array(size);
    var offset = 0;
    pieces.forEach(function (bytes) {
        data.set(bytes, offset);
        offset += bytes.length;
    });
    this.data = data.buffer;
    this.size = size;
}

function install(window) {
    window.Blob = Blob;
}

exports.Blob = Blob;
exports.install = install;
