"use strict";
// A Promises/A+ implementation that replaces the engine's Promise, so that
// promise callbacks run from the shim's queue inside the runtime's tick and
// unhandled rejections reach the runtime: a promise rejected while nothing is
// subscribed to it waits in a pending map until a then with a rejection
// handler is attached, and tickPendingReject (called by the runtime once per
// tick) reports what is still there, once.
var native = require("./Native");
var asap = require("./PromiseQueue").asap;

var PENDING = 0;
var FULFILLED = 1;
var REJECTED = 2;

var EnginePromise = global.Promise;
var pendingRejections = new Map();

function internal() {}

function Promise(resolver) {
    if (resolver !== internal) {
        if (typeof resolver !== "function")
            throw new TypeError("You must pass a resolver function as the first argument to the promise constructor");
        if (!(this instanceof Promise))
            throw new TypeError("Failed to construct 'Promise': Please use the 'new' operator, this object constructor cannot be called as a function.");
    }
    this._state = PENDING;
    this._result = undefined;
    this._subscribers = [];
    if (resolver !== internal)
        runResolver(this, resolver);
}

// Shim promises still count as the engine's promises: an engine promise sits
// in their prototype chain.
Promise.prototype = Object.create(EnginePromise ? EnginePromise.resolve() : Object.prototype);
Object.defineProperty(Promise.prototype, "constructor", { value: Promise, writable: true, configurable: true });

function runResolver(promise, resolver) {
    var done = false;
    try {
        resolver(function resolve(value) {
            if (done)
                return;
            done = true;
            resolvePromise(promise, value);
        }, function reject(reason) {
            if (done)
                return;
            done = true;
            rejectPromise(promise, reason);
        });
    } catch (error) {
        if (!done) {
            done = true;
            rejectPromise(promise, error);
        }
    }
}

function errorFor(reason) {
    if (reason instanceof Error)
        return reason;
    try {
        return new Error(String(reason));
    } catch (error) {
        return new Error();
    }
}

function fulfillPromise(promise, value) {
    if (promise._state !== PENDING)
        return;
    promise._state = FULFILLED;
    promise._result = value;
    if (promise._subscribers.length > 0)
        asap(publish, promise);
}

function rejectPromise(promise, reason) {
    if (promise._state !== PENDING)
        return;
    promise._state = REJECTED;
    promise._result = reason;
    if (promise._subscribers.length > 0)
        asap(publish, promise);
    else
        pendingRejections.set(promise, { reason: reason, stack: errorFor(reason) });
}

// Adopts a thenable's outcome; only the first of its callbacks counts, and an
// exception after one of them has been called is ignored.
function adoptThenable(promise, thenable, then) {
    asap(function () {
        var called = false;
        try {
            then.call(thenable, function (value) {
                if (called)
                    return;
                called = true;
                resolvePromise(promise, value);
            }, function (reason) {
                if (called)
                    return;
                called = true;
                rejectPromise(promise, reason);
            });
        } catch (error) {
            if (!called) {
                called = true;
                rejectPromise(promise, error);
            }
        }
    });
}

function resolvePromise(promise, value) {
    if (value === promise) {
        rejectPromise(promise, new TypeError("You cannot resolve a promise with itself"));
        return;
    }
    if (value !== null && (typeof value === "object" || typeof value === "function")) {
        var then;
        try {
            then = value.then;
        } catch (error) {
            rejectPromise(promise, error);
            return;
        }
        if (typeof then === "function") {
            adoptThenable(promise, value, then);
            return;
        }
    }
    fulfillPromise(promise, value);
}

function runHandler(state, derived, handler, result) {
    if (typeof handler !== "function") {
        if (state === FULFILLED)
            fulfillPromise(derived, result);
        else
            rejectPromise(derived, result);
        return;
    }
    var value;
    try {
        value = handler(result);
    } catch (error) {
        rejectPromise(derived, error);
        return;
    }
    if (value === derived) {
        rejectPromise(derived, new TypeError("A promises callback cannot return that same promise."));
        return;
    }
    resolvePromise(derived, value);
}

// Subscribers are kept as (derived promise, fulfilment handler, rejection handler) triples.
function publish(promise) {
    var subscribers = promise._subscribers;
    promise._subscribers = [];
    for (var i = 0; i < subscribers.length; i += 3) {
        var handler = promise._state === FULFILLED ? subscribers[i + 1] : subscribers[i + 2];
        runHandler(promise._state, subscribers[i], handler, promise._result);
    }
}

function then(onFulfilled, onRejected) {
    var parent = this;
    var derived = new Promise(internal);
    if (parent._state === PENDING) {
        parent._subscribers.push(derived, onFulfilled, onRejected);
        return derived;
    }
    if (parent._state === REJECTED && typeof onRejected === "function")
        pendingRejections.delete(parent);
    var handler = parent._state === FULFILLED ? onFulfilled : onRejected;
    asap(function () {
        runHandler(parent._state, derived, handler, parent._result);
    });
    return derived;
}

function catchRejection(onRejected) {
    return this.then(undefined, onRejected);
}

function runFinally(callback) {
    if (typeof callback !== "function")
        return this.then(callback, callback);
    return this.then(function (value) {
        return Promise.resolve(callback()).then(function () {
            return value;
        });
    }, function (reason) {
        return Promise.resolve(callback()).then(function () {
            throw reason;
        });
    });
}

function resolve(value) {
    if (value instanceof Promise && value.constructor === Promise)
        return value;
    var promise = new Promise(internal);
    resolvePromise(promise, value);
    return promise;
}

function reject(reason) {
    var promise = new Promise(internal);
    rejectPromise(promise, reason);
    return promise;
}

function all(entries) {
    var result = new Promise(internal);
    if (!Array.isArray(entries)) {
        rejectPromise(result, new Error("Array Methods must be provided an Array"));
        return result;
    }
    var remaining = entries.length;
    var values = new Array(entries.length);
    if (remaining === 0) {
        fulfillPromise(result, values);
        return result;
    }
    function settleOne(index) {
        return function (value) {
            values[index] = value;
            if (--remaining === 0)
                fulfillPromise(result, values);
        };
    }
    function fail(reason) {
        rejectPromise(result, reason);
    }
    for (var i = 0; i < entries.length; ++i)
        resolve(entries[i]).then(settleOne(i), fail);
    return result;
}

function race(entries) {
    var result = new Promise(internal);
    if (!Array.isArray(entries)) {
        rejectPromise(result, new TypeError("You must pass an array to race."));
        return result;
    }
    function win(value) {
        resolvePromise(result, value);
    }
    function fail(reason) {
        rejectPromise(result, reason);
    }
    for (var i = 0; i < entries.length; ++i)
        resolve(entries[i]).then(win, fail);
    return result;
}

// The runtime calls this once per tick: every rejection still unhandled is
// reported to the runtime and then to the page's handler. An entry leaves the
// map before it is reported, so a handler that throws cannot make it report twice.
function tickPendingReject() {
    var entries = Array.from(pendingRejections);
    for (var i = 0; i < entries.length; ++i) {
        var promise = entries[i][0];
        var record = entries[i][1];
        if (!pendingRejections.has(promise))
            continue;
        pendingRejections.delete(promise);
        native.uncaughtPromise(promise, record.stack);
        if (typeof native.onUncaughtReject === "function")
            native.onUncaughtReject(promise, record.reason);
    }
}

function define(target, name, value) {
    Object.defineProperty(target, name, { value: value, writable: true, configurable: true });
}
define(Promise.prototype, "then", then);
define(Promise.prototype, "catch", catchRejection);
define(Promise.prototype, "finally", runFinally);
define(Promise, "resolve", resolve);
define(Promise, "reject", reject);
define(Promise, "all", all);
define(Promise, "race", race);

exports.Promise = Promise;
exports.tickPendingReject = tickPendingReject;
