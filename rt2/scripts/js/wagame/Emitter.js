"use strict";
// The event emitter of host objects and of the shim's global events: a table
// from event name to one handler or a list of them.
function Emitter() {
    this.handlers = {};
}

Emitter.prototype.on = function (name, fn) {
    if (typeof name === "function")
        throw new Error("event type undefined");
    if (typeof fn !== "function")
        throw new Error("on only accepts instances of Function");
    var current = this.handlers[name];
    if (current === undefined)
        this.handlers[name] = fn;
    else if (typeof current === "function")
        this.handlers[name] = [current, fn];
    else
        current.push(fn);
    return this;
};

Emitter.prototype.off = function (name, fn) {
    var current = this.handlers[name];
    if (arguments.length < 2) {
        delete this.handlers[name];
        return this;
    }
    if (typeof fn !== "function")
        throw new Error("off only takes instances of Function");
    if (current === fn) {
        delete this.handlers[name];
    } else if (Array.isArray(current)) {
        var at = current.indexOf(fn);
        if (at >= 0)
            current.splice(at, 1);
        if (current.length === 0)
            delete this.handlers[name];
    }
    return this;
};

// The handlers of `name` as a fresh list, so handlers may add or remove
// handlers while it runs.
Emitter.prototype.listeners = function (name) {
    var current = this.handlers[name];
    if (current === undefined)
        return [];
    return typeof current === "function" ? [current] : current.slice();
};

Emitter.prototype.emit = function (name, a, b) {
    var list = this.listeners(name);
    if (list.length === 0) {
        if (name === "error")
            console.error("unhandled error event");
        return false;
    }
    for (var i = 0; i < list.length; ++i)
        list[i].call(this, a, b);
    return true;
};

Emitter.prototype.clear = function () {
    this.handlers = {};
};

exports.Emitter = Emitter;
// Events from the host and from the runtime, keyed by event name.
exports.globalEmitter = new Emitter();
