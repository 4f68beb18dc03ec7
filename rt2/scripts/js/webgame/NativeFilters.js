"use strict";
// Filters of native rendering: each engine filter gets a NativeFilter whose
// id becomes the filter's $id; its definition and uniform values go to the
// native side as commands. A blur filter travels as its separate x and y
// blur filters. A custom filter's uniforms, once sent, write their own
// update command whenever the engine changes them.
var native = require("../common/Native");
var utf8 = require("../common/Utf8");
var commandTable = require("./DisplayListCommands");
var writer = require("./DisplayListWriter");

var ids = commandTable.ids;
var lengths = commandTable.lengths;
var views = writer.views;
var kinds = { colorTransform: 1, blur: 2, glow: 3, custom: 4 };
var blurKind = 2;
var customKind = 4;

function filterIdOf(filter) {
    if (typeof filter === "number")
        return filter;
    return filter ? filter.$id | 0 : 0;
}

function kindOf(filter) {
    return Object.prototype.hasOwnProperty.call(kinds, filter.type) ? kinds[filter.type] : 0;
}

function isBlur(filter) {
    return filter.type === "blur" && (filter.blurXFilter || filter.blurYFilter);
}

// The directions of a blur that are sent: its x and y blur filters, each
// unless that direction's blur is 0.
function blurPartX(filter) {
    return filter.blurX !== 0 ? filter.blurXFilter || null : null;
}

function blurPartY(filter) {
    return filter.blurY !== 0 ? filter.blurYFilter || null : null;
}

// Gives `filter` its NativeFilter (kept alive by the filter) unless it has one.
function makeNative(filter) {
    if (!filter || filter.$nrFilter)
        return;
    filter.$nrFilter = new native.NativeFilter();
    filter.$id = filter.$nrFilter.nativeId;
}

function createFilter(filter) {
    if (!filter)
        return;
    makeNative(filter);
    if (filter.type === "blur") {
        makeNative(filter.blurXFilter);
        makeNative(filter.blurYFilter);
    }
}

function setFilterPadding(filter, top, bottom, left, right) {
    writer.commandF4(ids.setFilterPadding, filterIdOf(filter), top, bottom, left, right);
}

// setFilters: the node's filters by id, blurs by their directions.
function writeFilterList(nodeId, list) {
    var length = list ? list.length >>> 0 : 0;
    var count = 0;
    var k;
    for (k = 0; k < length; ++k) {
        var filter = list[k];
        if (!filter)
            continue;
        if (isBlur(filter))
            count += (blurPartX(filter) ? 1 : 0) + (blurPartY(filter) ? 1 : 0);
        else
            ++count;
    }
    var at = writer.begin(lengths.setFilters + count, ids.setFilters);
    if (at < 0)
        return;
    var i32 = views.i32;
    i32[at] = ids.setFilters;
    i32[at + 1] = nodeId;
    i32[at + 2] = count;
    var p = at + 3;
    for (k = 0; k < length; ++k) {
        var item = list[k];
        if (!item)
            continue;
        if (isBlur(item)) {
            if (blurPartX(item))
                i32[p++] = filterIdOf(blurPartX(item));
            if (blurPartY(item))
                i32[p++] = filterIdOf(blurPartY(item));
        } else {
            i32[p++] = filterIdOf(item);
        }
    }
    writer.end(lengths.setFilters + count);
}

function isArrayLike(value) {
    return value !== null && typeof value === "object" && typeof value.length === "number";
}

var vectorMembers = ["x", "y", "z", "w"];

// The members of a vector uniform (such as colorAdd) that are sent: its x, y,
// z and w that are numbers, always in that order. Before, every own member
// went in Object.keys order, so {w, z, y, x} put blue's offset in the green
// slot (pinned by NativeRenderWriterTest.VectorUniformsSendTheirNumbersInXyzwOrder).
function vectorMembersOf(value) {
    return vectorMembers.filter(function (name) {
        return typeof value[name] === "number";
    });
}

// The number of f64 values of one uniform: a number is one, an array its
// elements, an object (a vector such as {x, y}) its numeric x, y, z and w.
function valueCount(value) {
    if (typeof value === "number" || typeof value === "boolean")
        return 1;
    if (isArrayLike(value))
        return value.length >>> 0;
    if (value !== null && typeof value === "object")
        return vectorMembersOf(value).length;
    return 0;
}

function writeValues(f64, index, value) {
    if (typeof value === "number" || typeof value === "boolean") {
        f64[index] = +value;
        return index + 1;
    }
    var k;
    if (isArrayLike(value)) {
        var length = value.length >>> 0;
        for (k = 0; k < length; ++k)
            f64[index + k] = +value[k];
        return index + length;
    }
    if (value !== null && typeof value === "object") {
        var members = vectorMembersOf(value);
        for (k = 0; k < members.length; ++k)
            f64[index + k] = value[members[k]];
        return index + members.length;
    }
    return index;
}

// setDataToFilter: the filter's kind, its shader sources (custom filters only)
// and its uniform names, each followed by a space: the display list reads a
// name up to its space, so a last name without one would have no slot
// (pinned by NativeRenderSceneTest.SceneBuiltThroughTheWriterDrawsFrameAfterFrame).
function writeDefinition(filter, kind, names) {
    var vertex = kind === customKind ? String(filter.$vertexSrc || "") : "";
    var fragment = kind === customKind ? String(filter.$fragmentSrc || "") : "";
    var nameText = names.map(function (name) {
        return name + " ";
    }).join("");
    var vertexBytes = utf8.byteLength(vertex);
    var fragmentBytes = utf8.byteLength(fragment);
    var nameBytes = utf8.byteLength(nameText);
    var words = lengths.setDataToFilter + writer.textWords(vertexBytes) + writer.textWords(fragmentBytes) + writer.textWords(nameBytes);
    var at = writer.begin(words, ids.setDataToFilter);
    if (at < 0)
        return;
    var i32 = views.i32;
    i32[at] = ids.setDataToFilter;
    i32[at + 1] = filter.$id | 0;
    i32[at + 2] = kind;
    var p = writer.writeText(at + 3, vertex, vertexBytes);
    p = writer.writeText(p, fragment, fragmentBytes);
    writer.writeText(p, nameText, nameBytes);
    writer.end(words);
}

// setFilterUniformValues: every uniform's count, then its values, as f64.
function writeAllValues(filter, uniforms, names) {
    var count = 0;
    var k;
    for (k = 0; k < names.length; ++k)
        count += 1 + valueCount(uniforms[names[k]]);
    var at = writer.begin(lengths.setFilterUniformValues + 1 + 2 * count, ids.setFilterUniformValues);
    if (at < 0)
        return;
    var pad = writer.padBefore(at + lengths.setFilterUniformValues);
    var i32 = views.i32;
    i32[at] = ids.setFilterUniformValues;
    i32[at + 1] = filter.$id | 0;
    i32[at + 2] = count;
    if (pad)
        i32[at + 3] = 0;
    var index = (at + 3 + pad) >> 1;
    for (k = 0; k < names.length; ++k) {
        var value = uniforms[names[k]];
        views.f64[index] = valueCount(value);
        index = writeValues(views.f64, index + 1, value);
    }
    writer.end(lengths.setFilterUniformValues + pad + 2 * count);
}

// setFilterUniform: one uniform's values, by its index in enumeration order.
function writeUniform(filter, uniformIndex, value) {
    var count = valueCount(value);
    var at = writer.begin(lengths.setFilterUniform + 1 + 2 * count, ids.setFilterUniform);
    if (at < 0)
        return;
    var pad = writer.padBefore(at + lengths.setFilterUniform);
    var i32 = views.i32;
    i32[at] = ids.setFilterUniform;
    i32[at + 1] = filter.$id | 0;
    i32[at + 2] = uniformIndex;
    i32[at + 3] = count;
    if (pad)
        i32[at + 4] = 0;
    writeValues(views.f64, (at + 4 + pad) >> 1, value);
    writer.end(lengths.setFilterUniform + pad + 2 * count);
}

// An array whose element setters send the whole array again when an element
// changes; setting an element to its current value sends nothing.
function watchedArray(filter, uniformIndex, source) {
    var values = Array.prototype.slice.call(source);
    var watched = new Array(values.length);
    values.forEach(function (unused, k) {
        Object.defineProperty(watched, k, {
            enumerable: true,
            get: function () {
                return values[k];
            },
            set: function (value) {
                if (values[k] === value)
                    return;
                values[k] = value;
                writeUniform(filter, uniformIndex, values);
            },
        });
    });
    return watched;
}

function watched(filter, uniformIndex, value) {
    return isArrayLike(value) ? watchedArray(filter, uniformIndex, value) : value;
}

// Turns each uniform of a custom filter's $uniforms into a property that
// keeps the new value and writes an update command for it.
function watchUniforms(filter, uniforms, names) {
    filter.$nrUniformsWatched = true;
    names.forEach(function (name, uniformIndex) {
        var current = watched(filter, uniformIndex, uniforms[name]);
        Object.defineProperty(uniforms, name, {
            enumerable: true,
            configurable: true,
            get: function () {
                return current;
            },
            set: function (value) {
                current = watched(filter, uniformIndex, value);
                writeUniform(filter, uniformIndex, value);
            },
        });
    });
}

function sendFilter(filter, kind) {
    makeNative(filter);
    var uniforms = filter.$uniforms || {};
    var names = Object.keys(uniforms);
    writeDefinition(filter, kind, names);
    writeAllValues(filter, uniforms, names);
    if (kind === customKind && !filter.$nrUniformsWatched)
        watchUniforms(filter, uniforms, names);
}

function setDataToFilter(filter) {
    if (!filter)
        return;
    if (isBlur(filter)) {
        var x = blurPartX(filter);
        var y = blurPartY(filter);
        if (x)
            sendFilter(x, blurKind);
        if (y)
            sendFilter(y, blurKind);
        return;
    }
    sendFilter(filter, kindOf(filter));
}

exports.createFilter = createFilter;
exports.setFilterPadding = setFilterPadding;
exports.setDataToFilter = setDataToFilter;
exports.writeFilterList = writeFilterList;
