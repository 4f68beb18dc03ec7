"use strict";
// The display-list command buffer of native rendering: one ArrayBuffer of
// 800,000 little-endian words, seen at once as i32, f32, f64 and bytes. Word 0
// is the number of commands, word 1 the number of words used (the header
// included); commands follow from word 2 back to back. Every command is made
// room for as a whole before it is written: when it does not fit, the buffer
// is flushed to vorel_native.nrUpdate first, so the native side always gets
// whole commands in call order. The views are made once; writing a command
// allocates nothing.
var native = require("../common/Native");
var utf8 = require("../common/Utf8");

var bufferWords = 800000;
var headerWords = 2;

var buffer = null;
var i32 = null;
var f32 = null;
var u8 = null;
// The views for the command writers of other modules; filled by allocate().
var views = { i32: null, f32: null, f64: null, u8: null };
var position = headerWords;
var commandCount = 0;
// Runs before the first command: native rendering must be active (nrInit)
// before the native side sees any command. Set by the native-render module.
var activate = null;

function allocate() {
    buffer = new ArrayBuffer(bufferWords * 4);
    i32 = views.i32 = new Int32Array(buffer);
    f32 = views.f32 = new Float32Array(buffer);
    u8 = views.u8 = new Uint8Array(buffer);
    views.f64 = new Float64Array(buffer);
    writeHeader();
}

function writeHeader() {
    i32[0] = commandCount;
    i32[1] = position;
}

// Hands the pending commands to the native display list; with nothing
// pending it does nothing.
function flush() {
    if (commandCount === 0)
        return;
    writeHeader();
    position = headerWords;
    commandCount = 0;
    native.nrUpdate(buffer);
}

// Makes room for a command of `words` words and gives the word it starts at
// (the caller writes it and calls end()), or -1 when the command can never
// fit: a command larger than the whole buffer is dropped with an error, or
// flushing would not end.
function begin(words, command) {
    if (buffer === null)
        activate();
    if (words > bufferWords - position) {
        if (words > bufferWords - headerWords) {
            console.error("native render: command " + command + " of " + words + " words does not fit in the "
                + bufferWords + "-word buffer; it is dropped");
            return -1;
        }
        flush();
    }
    return position;
}

function end(words) {
    position += words;
    ++commandCount;
}

// Words a text takes: its UTF-8 bytes and a NUL, padded to whole words.
function textWords(byteLength) {
    return (byteLength + 4) >> 2;
}

// Writes `text` (of `byteLength` UTF-8 bytes) from word `at` on and gives the
// word after it.
function writeText(at, text, byteLength) {
    var words = textWords(byteLength);
    var offset = at * 4;
    utf8.encode(text, u8, offset);
    for (var k = offset + byteLength; k < (at + words) * 4; ++k)
        u8[k] = 0;
    return at + words;
}

// The pad word before a run of f64 values whose first value would be at
// word `at`: one when `at` is odd, else none.
function padBefore(at) {
    return at & 1;
}

// Writes the numbers of `values` (an array or typed array) as f32 from word
// `at` on and gives the word after them.
function writeFloats(at, values, count) {
    for (var k = 0; k < count; ++k)
        f32[at + k] = values[k];
    return at + count;
}

function setActivation(callback) {
    activate = callback;
}

// Commands of fixed shape: the id, the target, then i32 or f32 operands.
function command0(command, target) {
    var at = begin(2, command);
    if (at < 0)
        return;
    i32[at] = command;
    i32[at + 1] = target;
    end(2);
}

function commandI(command, target, a) {
    var at = begin(3, command);
    if (at < 0)
        return;
    i32[at] = command;
    i32[at + 1] = target;
    i32[at + 2] = a;
    end(3);
}

function commandII(command, target, a, b) {
    var at = begin(4, command);
    if (at < 0)
        return;
    i32[at] = command;
    i32[at + 1] = target;
    i32[at + 2] = a;
    i32[at + 3] = b;
    end(4);
}

function commandF(command, target, a) {
    var at = begin(3, command);
    if (at < 0)
        return;
    i32[at] = command;
    i32[at + 1] = target;
    f32[at + 2] = a;
    end(3);
}

function commandF2(command, target, a, b) {
    var at = begin(4, command);
    if (at < 0)
        return;
    i32[at] = command;
    i32[at + 1] = target;
    f32[at + 2] = a;
    f32[at + 3] = b;
    end(4);
}

function commandF3(command, target, a, b, c) {
    var at = begin(5, command);
    if (at < 0)
        return;
    i32[at] = command;
    i32[at + 1] = target;
    f32[at + 2] = a;
    f32[at + 3] = b;
    f32[at + 4] = c;
    end(5);
}

function commandF4(command, target, a, b, c, d) {
    var at = begin(6, command);
    if (at < 0)
        return;
    i32[at] = command;
    i32[at + 1] = target;
    f32[at + 2] = a;
    f32[at + 3] = b;
    f32[at + 4] = c;
    f32[at + 5] = d;
    end(6);
}

function commandF6(command, target, a, b, c, d, e, f) {
    var at = begin(8, command);
    if (at < 0)
        return;
    i32[at] = command;
    i32[at + 1] = target;
    f32[at + 2] = a;
    f32[at + 3] = b;
    f32[at + 4] = c;
    f32[at + 5] = d;
    f32[at + 6] = e;
    f32[at + 7] = f;
    end(8);
}

// The id, the target, the number of values, then the values as f32. A
// missing array sends no values.
function commandFloats(command, target, values) {
    var count = values ? values.length >>> 0 : 0;
    var at = begin(3 + count, command);
    if (at < 0)
        return;
    i32[at] = command;
    i32[at + 1] = target;
    i32[at + 2] = count;
    writeFloats(at + 3, values, count);
    end(3 + count);
}

exports.allocate = allocate;
exports.setActivation = setActivation;
exports.flush = flush;
exports.begin = begin;
exports.end = end;
exports.textWords = textWords;
exports.writeText = writeText;
exports.padBefore = padBefore;
exports.writeFloats = writeFloats;
exports.views = views;
exports.command0 = command0;
exports.commandI = commandI;
exports.commandII = commandII;
exports.commandF = commandF;
exports.commandF2 = commandF2;
exports.commandF3 = commandF3;
exports.commandF4 = commandF4;
exports.commandF6 = commandF6;
exports.commandFloats = commandFloats;
