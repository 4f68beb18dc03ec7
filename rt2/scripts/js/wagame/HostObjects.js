"use strict";
// Host objects: services only the host application gives (sign-in, dialogs,
// share, ads, ...). Each is announced to the host with "RTObjCreate", spoken
// to with "RTObjMsg" and retired with "RTObjDestroy"; the host answers through
// vorel_native.invokeCallback with "RTObjMsg" for one object or
// "RTGlobalEvent" for the global emitter.
var native = require("../common/Native");
var Emitter = require("./Emitter").Emitter;
var globalEmitter = require("./Emitter").globalEmitter;

var nextId = 1;
var registry = {};

function send(functionName, value) {
    native.sendInfoToPlugin(JSON.stringify({ functionName: functionName, value: JSON.stringify(value) }));
}

function objectOrEmpty(data) {
    return data !== null && typeof data === "object" ? data : {};
}

function HostObject(type, data, owner) {
    this.type = type;
    this.id = nextId++;
    this.emitter = new Emitter();
    this.destroyed = false;
    this.owner = owner;
    registry[this.id] = this;
    send("RTObjCreate", { type: type, obj: this.id, data: objectOrEmpty(data) });
}

HostObject.prototype.send = function (cmd, data) {
    if (this.destroyed)
        return;
    send("RTObjMsg", { obj: this.id, cmd: cmd, data: objectOrEmpty(data) });
};

HostObject.prototype.on = function (name, fn) {
    this.emitter.on(name, fn);
};

HostObject.prototype.off = function (name, fn) {
    if (arguments.length < 2)
        this.emitter.off(name);
    else
        this.emitter.off(name, fn);
};

HostObject.prototype.destroy = function () {
    if (this.destroyed)
        return;
    this.destroyed = true;
    this.emitter.clear();
    delete registry[this.id];
    send("RTObjDestroy", { obj: this.id });
};

function create(type, data, owner) {
    return new HostObject(type, data, owner);
}

// A one-shot call: the host's "success" or "fail" ends it, calls the options'
// callbacks and destroys the object. `done` (optional) sees the result first.
function oneShot(type, options, done) {
    var object = create(type, options);
    function finish(name) {
        return function (result) {
            object.destroy();
            if (done)
                done(name, result);
            if (options !== null && typeof options === "object") {
                if (typeof options[name] === "function")
                    options[name](result);
                if (typeof options.complete === "function")
                    options.complete(result);
            }
        };
    }
    object.on("success", finish("success"));
    object.on("fail", finish("fail"));
    return object;
}

// A one-shot call of the host's type "custom." + name, as a promise.
function customPromise(name, options) {
    return new Promise(function (resolve, reject) {
        oneShot("custom." + name, options, function (outcome, result) {
            if (outcome === "success")
                resolve(result);
            else
                reject(result);
        });
    });
}

// Calls every global handler of `cmd` and collects their results; a handler
// that throws gives undefined.
function answerGlobalEvent(cmd, data, id) {
    var list = globalEmitter.listeners(cmd);
    var results = [];
    for (var i = 0; i < list.length; ++i) {
        var result;
        try {
            result = list[i].call(globalEmitter, data);
        } catch (e) {
            console.error("global event " + cmd + ": " + e + (e && e.stack ? "\n" + e.stack : ""));
            result = undefined;
        }
        results.push(result);
    }
    // JSON keeps array holes as null; undefined results are sent that way.
    send("RTGlobalCallback", { cmd: cmd, id: id, ret: results });
}

// A game handler that throws here reaches the runtime's error report.
function receive(name, message) {
    if (name === "RTObjMsg") {
        var object = registry[message.obj];
        if (object === undefined) {
            console.warn("RTObjMsg: no host object " + message.obj);
            return;
        }
        object.emitter.emit(message.cmd, message.data);
    } else if (message.id !== undefined && message.id !== null) {
        answerGlobalEvent(message.cmd, message.data, message.id);
    } else {
        globalEmitter.emit(message.cmd, message.data);
    }
}

// vorel_native.invokeCallback of modes 1 and 2: host-object messages and
// global events; anything else goes to the function it replaced (the window
// shim's external interface in mode 2).
function install() {
    var previous = native.invokeCallback;
    native.invokeCallback = function (text) {
        var message;
        try {
            message = JSON.parse(text);
        } catch (e) {
            console.error("invokeCallback: not a message: " + text);
            return;
        }
        var name = message !== null && typeof message === "object" ? message.functionName : undefined;
        if (name !== "RTObjMsg" && name !== "RTGlobalEvent") {
            if (typeof previous === "function")
                previous.call(native, text);
            else
                console.error("invokeCallback: unknown message " + name);
            return;
        }
        var value;
        try {
            value = typeof message.value === "string" ? JSON.parse(message.value) : message.value;
        } catch (e) {
            value = undefined;
        }
        if (value === null || typeof value !== "object") {
            console.error("invokeCallback: " + name + " without an object: " + message.value);
            return;
        }
        receive(name, value);
    };
}

exports.create = create;
exports.oneShot = oneShot;
exports.customPromise = customPromise;
exports.send = send;
exports.install = install;
