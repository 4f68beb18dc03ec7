"use strict";
// vorel_native.encodeArgs: turns console arguments into plain data for the
// runtime's console bridge. Objects are written once each, as records in "o",
// and referred to by index, so cycles and shared objects stay finite; after
// 100 records further objects are referred to as -1.
var maxRecords = 100;

var typedArrayKinds = [
    [typeof Int8Array === "function" ? Int8Array : null, 31],
    [typeof Uint8Array === "function" ? Uint8Array : null, 32],
    [typeof Uint8ClampedArray === "function" ? Uint8ClampedArray : null, 33],
    [typeof Int16Array === "function" ? Int16Array : null, 34],
    [typeof Uint16Array === "function" ? Uint16Array : null, 35],
    [typeof Int32Array === "function" ? Int32Array : null, 36],
    [typeof Uint32Array === "function" ? Uint32Array : null, 37],
    [typeof Float32Array === "function" ? Float32Array : null, 38],
    [typeof Float64Array === "function" ? Float64Array : null, 39]
];

// The runtime's native classes have constructor objects, not functions.
function constructorName(object) {
    try {
        var constructor = object.constructor;
        var isConstructor = typeof constructor === "function"
            || (constructor !== null && typeof constructor === "object");
        return isConstructor && typeof constructor.name === "string" ? constructor.name : undefined;
    } catch (error) {
        return undefined;
    }
}

function exceptionText(error) {
    var message = error !== null && typeof error === "object" && "message" in error ? error.message : error;
    return "[Exception: " + String(message) + "]";
}

function Encoder() {
    this.references = new Map();
    this.records = [];
}

Encoder.prototype.encode = function (value) {
    switch (typeof value) {
    case "undefined":
        return { t: 0 };
    case "boolean":
    case "number":
    case "string":
        return value;
    case "function":
        return { t: 4, v: value.name };
    case "bigint":
        return { t: 7, v: value.toString() };
    case "symbol":
        return { t: 8, v: Symbol.keyFor(value) };
    case "object":
        return value === null ? null : { t: 6, v: this.reference(value) };
    }
    return { t: -1, v: String(value) };
};

Encoder.prototype.reference = function (object) {
    var index = this.references.get(object);
    if (index !== undefined)
        return index;
    if (this.records.length >= maxRecords)
        return -1;
    index = this.records.length;
    this.references.set(object, index);
    this.records.push(null); // keeps the index while the properties are encoded
    this.records[index] = this.record(object);
    return index;
};

Encoder.prototype.properties = function (object, keys) {
    var properties = {};
    for (var i = 0; i < keys.length; ++i) {
        var value;
        try {
            value = object[keys[i]];
        } catch (error) {
            properties[keys[i]] = exceptionText(error);
            continue;
        }
        properties[keys[i]] = this.encode(value);
    }
    return properties;
};

function writableOwnKeys(object) {
    return Object.getOwnPropertyNames(object).filter(function (key) {
        return Object.getOwnPropertyDescriptor(object, key).writable === true;
    });
}

function typedArrayKind(object) {
    for (var i = 0; i < typedArrayKinds.length; ++i) {
        if (typedArrayKinds[i][0] && object instanceof typedArrayKinds[i][0])
            return typedArrayKinds[i][1];
    }
    return 0;
}

Encoder.prototype.record = function (object) {
    if (object instanceof String)
        return { t: 3, v: object.valueOf(), p: this.properties(object, writableOwnKeys(object)) };
    var record;
    var kind;
    if (object instanceof Number)
        record = { t: 2, v: object.valueOf() };
    else if (object instanceof Boolean)
        record = { t: 1, v: object.valueOf() };
    else if (object instanceof Error)
        record = { t: 20, n: constructorName(object), m: object.message, s: object.stack };
    else if (object instanceof Date)
        record = { t: 4, v: object.getTime() };
    else if (object instanceof RegExp)
        record = { t: 5, s: object.source, f: object.flags };
    else if (Array.isArray(object))
        record = { t: 10, l: object.length };
    else if (object instanceof ArrayBuffer)
        record = { t: 30, l: object.byteLength };
    else if ((kind = typedArrayKind(object)) !== 0)
        record = { t: kind, l: object.length };
    else if (object instanceof DataView)
        record = { t: 40 };
    else if (object instanceof Set)
        record = { t: 11, s: object.size };
    else if (object instanceof Map)
        record = { t: 12, s: object.size };
    else if (object instanceof WeakSet)
        record = { t: 13 };
    else if (object instanceof WeakMap)
        record = { t: 14 };
    else {
        record = {};
        var name = constructorName(object);
        if (name !== undefined && name !== "Object")
            record.n = name;
    }
    record.p = this.properties(object, Object.keys(object));
    return record;
};

function encodeArgs() {
    var encoder = new Encoder();
    var encoded = [];
    for (var i = 0; i < arguments.length; ++i)
        encoded.push(encoder.encode(arguments[i]));
    var result = { a: encoded };
    if (encoder.records.length > 0)
        result.o = encoder.records;
    return result;
}

exports.encodeArgs = encodeArgs;
