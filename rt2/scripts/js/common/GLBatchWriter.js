"use strict";
// The GL command batch writer's buffer, used when vorel_native.nativeGLBatch
// is set: WebGL and 2D calls become commands in one shared buffer of 80,000
// words, handed to the native GLBatch in one call when the buffer is full,
// before every call that needs an answer or native data, and at the end of
// every tick. Command ids and lengths come from GLBatchCommands; the context
// methods that write them are in GLBatchWebGL and GLBatch2D.
//
// One writer serves every context; a command for another context than the
// last one is preceded by the select-context command with its batch id (nid).
// The buffer and its views are made once, so writing a command allocates
// nothing.
var native = require("./Native");
var utf8 = require("./Utf8");
var table = require("./GLBatchCommands");

var ids = table.ids;
var lengths = table.lengths;
var bufferWords = 80000;
var poolRefill = 50;
var selectContext = ids.selectContext;

var batch = null;
var u32 = null;
var f32 = null;
var u8 = null;
var position = 0;
var current = -1;
var pool = [];
// The handle of each BatchObject, so that an object a context answers (a
// binding from getParameter) is the one the page made.
var handles = new WeakMap();

function start() {
    batch = new native.GLBatch();
    var buffer = new ArrayBuffer(bufferWords * 4);
    u32 = new Uint32Array(buffer);
    f32 = new Float32Array(buffer);
    u8 = new Uint8Array(buffer);
}

// The batch id of `context`. Reading a property of a native object is slow,
// and most calls in a row address one context: its id is kept at hand until
// the next flush.
var lastContext = null;
var lastNid = -1;
// Every context the buffer holds commands for, kept until they have run: a
// context the page drops is torn down once collected, which must not come
// before the commands the page wrote for it. The flush lets them go, so that
// nothing the page dropped is kept alive here.
var selected = [];

function flush() {
    if (position > 0)
        batch.nativeFlushCmd(u32, position);
    position = 0;
    current = -1;
    lastContext = null;
    selected.length = 0;
}

// Whether a command of `words` words fits in an empty buffer with its select command.
function fits(words) {
    return words + 2 <= bufferWords;
}

function nidOf(context) {
    if (context !== lastContext) {
        lastContext = context;
        lastNid = context.nid;
    }
    return lastNid;
}

// Makes room for a command of `words` words for `context` and gives the word
// it starts at. REQUIRES: fits(words).
function reserve(context, words) {
    var nid = nidOf(context);
    if (nid !== current) {
        if (position + words + 2 > bufferWords)
            flush();
        u32[position] = selectContext;
        u32[position + 1] = nid;
        position += 2;
        current = nid;
        selected.push(context);
    } else if (position + words > bufferWords) {
        flush();
        u32[0] = selectContext;
        u32[1] = nid;
        position = 2;
        current = nid;
        selected.push(context);
    }
    var at = position;
    position += words;
    return at;
}

// Words of `text` as a stream string: its UTF-8 bytes and a NUL.
function stringWords(byteLength) {
    return (byteLength + 4) >> 2;
}

function writeString(at, text, byteLength) {
    var offset = at * 4;
    utf8.encode(text, u8, offset);
    u8[offset + byteLength] = 0;
}

// A WebGL object made through the batch: its id in the stream and the
// native BatchObject that the create command fills. Each kind prints as the
// WebGL class it stands for ("[object WebGLBuffer]"), as the direct objects do.
function BatchHandle(nativeObject, batchId) {
    this.nativeObject = nativeObject;
    this.batchId = batchId;
}

var handleClasses = {};
["WebGLBuffer", "WebGLFramebuffer", "WebGLProgram", "WebGLRenderbuffer", "WebGLShader", "WebGLTexture"].forEach(
    function (className) {
        function Handle(nativeObject, batchId) {
            BatchHandle.call(this, nativeObject, batchId);
        }
        Handle.prototype = Object.create(BatchHandle.prototype);
        Object.defineProperty(Handle.prototype, Symbol.toStringTag, { value: className });
        handleClasses[className] = Handle;
    });

function makeHandle(className, nativeObject, batchId) {
    var handle = new handleClasses[className](nativeObject, batchId);
    handles.set(nativeObject, handle);
    return handle;
}

// A new handle of class `className` (e.g. "WebGLBuffer") from the pool.
function take(className) {
    if (pool.length === 0)
        pool = batch.nativeCreateBatchObj(poolRefill);
    var batchId = pool.pop();
    var nativeObject = pool.pop();
    return makeHandle(className, nativeObject, batchId);
}

// The page's handle for a WebGL object that a context answered; null stays
// null. An object whose handle the page let go gets a new one.
function handleOf(object) {
    if (object === null || typeof object !== "object")
        return object;
    var pair = batch.batchObjectOf(object);
    if (pair === null)
        return object;
    var handle = handles.get(pair[0]);
    if (handle !== undefined)
        return handle;
    var className = Object.prototype.toString.call(object).slice(8, -1);
    return handleClasses[className] ? makeHandle(className, pair[0], pair[1]) : object;
}

function idOf(object) {
    return object instanceof BatchHandle ? object.batchId : 0;
}

function nativeOf(object) {
    return object instanceof BatchHandle ? object.nativeObject : null;
}

// Uniform locations are what the direct getUniformLocation answers: the GL
// location plus 1, so null, undefined and 0 all name location -1.
function locationOf(location) {
    return (location | 0) - 1;
}

// Letters of a shape, one per operand word (repeat counts expanded).
function expand(shape) {
    var letters = [];
    var repeat = 0;
    for (var i = 0; i < shape.length; ++i) {
        var c = shape.charAt(i);
        if (c >= "0" && c <= "9") {
            repeat = repeat * 10 + (c.charCodeAt(0) - 48);
            continue;
        }
        for (var k = 0; k < (repeat || 1); ++k)
            letters.push(c);
        repeat = 0;
    }
    return letters;
}

// A writer for a command whose operands are all numbers (u, i, b, t or f),
// taken from the call's arguments in order.
function numeric(name) {
    var id = ids[name];
    var words = lengths[name];
    var letters = expand(table.commands[name][1]);
    var isFloat = letters.map(function (letter) {
        return letter === "f";
    });
    var count = letters.length;
    switch (count) {
    case 0:
        return function () {
            u32[reserve(this, words)] = id;
        };
    case 1:
        if (isFloat[0]) {
            return function (a) {
                var at = reserve(this, words);
                u32[at] = id;
                f32[at + 1] = a;
            };
        }
        return function (a) {
            var at = reserve(this, words);
            u32[at] = id;
            u32[at + 1] = a;
        };
    default:
        return function () {
            var at = reserve(this, words);
            u32[at] = id;
            for (var k = 0; k < count; ++k) {
                if (isFloat[k])
                    f32[at + 1 + k] = arguments[k];
                else
                    u32[at + 1 + k] = arguments[k];
            }
        };
    }
}

// The functions among the own values of `proto` (accessors are not read).
function methodsOf(proto) {
    var methods = {};
    Object.getOwnPropertyNames(proto).forEach(function (name) {
        var descriptor = Object.getOwnPropertyDescriptor(proto, name);
        if (name !== "constructor" && descriptor && typeof descriptor.value === "function")
            methods[name] = descriptor.value;
    });
    return methods;
}

// Flushes, then runs the native method `method` of the context.
function flushed(method) {
    return function () {
        flush();
        return method.apply(this, arguments);
    };
}

// The buffer's views, made by start(); they never change afterwards.
function views() {
    return { u32: u32, f32: f32, u8: u8 };
}

function nativeBatch() {
    return batch;
}

function contextBatchId(context) {
    return batch.getContextBatchId(context);
}

exports.start = start;
exports.flush = flush;
exports.fits = fits;
exports.nidOf = nidOf;
exports.reserve = reserve;
exports.stringWords = stringWords;
exports.writeString = writeString;
exports.take = take;
exports.handleOf = handleOf;
exports.BatchHandle = BatchHandle;
exports.idOf = idOf;
exports.nativeOf = nativeOf;
exports.locationOf = locationOf;
exports.numeric = numeric;
exports.methodsOf = methodsOf;
exports.flushed = flushed;
exports.views = views;
exports.nativeBatch = nativeBatch;
exports.contextBatchId = contextBatchId;
