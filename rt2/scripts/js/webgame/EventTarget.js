"use strict";
// Events of the page: Event and CustomEvent, the listener tables of every
// event target (window, nodes, the document) and firing.
var native = require("../common/Native");

// Each target's listeners: {type -> [listener, ...]}, kept beside the target
// so that a dropped node takes its listeners with it.
var tables = new WeakMap();

function Event(type, init) {
    this.bubbles = false;
    this.cancelBubble = false;
    this.cancelable = false;
    this.target = null;
    this.timeStamp = null;
    this.type = type;
    if (init !== null && typeof init === "object") {
        for (var key in init)
            this[key] = init[key];
    }
}
Event.prototype.initEvent = function (type, bubbles, cancelable) {
    this.type = type;
    this.cancelBubble = bubbles;
    this.cancelable = cancelable;
};
Event.prototype.preventDefault = function () {};
Event.prototype.stopPropagation = function () {};
Event.prototype.stopImmediatePropagation = function () {};
Event.prototype.initMouseEvent = function () {};

function CustomEvent(type, init) {
    Event.call(this, type, init);
}
CustomEvent.prototype = Object.create(Event.prototype);
CustomEvent.prototype.constructor = CustomEvent;
CustomEvent.prototype.initCustomEvent = function (type) {
    this.type = type;
};

function listenersOf(target, type) {
    var table = tables.get(target);
    return table !== undefined && table[type] !== undefined ? table[type] : null;
}

function hasListener(target, type) {
    var list = listenersOf(target, type);
    return list !== null && list.length > 0;
}

// The object a method acts on: as in browsers, a call without a receiver (a
// page's bare addEventListener(...) at the top level) acts on the window.
function receiverOf(self) {
    return self === undefined || self === null ? global : self;
}

function addEventListener(type, listener) {
    if (listener === null)
        return;
    if (typeof listener !== "function" && typeof listener !== "object")
        throw new Error("TypeError: Type error");
    var target = receiverOf(this);
    var table = tables.get(target);
    if (table === undefined) {
        table = Object.create(null);
        tables.set(target, table);
    }
    var list = table[type] || (table[type] = []);
    // As in browsers, the same listener is registered once.
    if (list.indexOf(listener) < 0)
        list.push(listener);
}

function removeEventListener(type, listener) {
    var list = listenersOf(receiverOf(this), type);
    if (list === null)
        return;
    var index = list.indexOf(listener);
    if (index >= 0)
        list.splice(index, 1);
}

// The "on" attribute text of an element, as a function of `event`.
function attributeHandler(target, type) {
    var elementClass = native.HTMLElement;
    if (!elementClass || !(target instanceof elementClass) || typeof target.getAttribute !== "function")
        return null;
    var text = target.getAttribute("on" + type);
    return typeof text === "string" ? new Function("event", text) : null;
}

// The on-property (unless `skipOnProperty`), then the listeners in order
// over a copy of the list.
function fire(target, event, skipOnProperty) {
    event.target = target;
    var type = event.type;
    var reached = false;
    if (!skipOnProperty) {
        var handler = target["on" + type];
        if (typeof handler !== "function")
            handler = attributeHandler(target, type);
        if (typeof handler === "function") {
            reached = true;
            handler.call(target, event);
        }
    }
    var list = listenersOf(target, type);
    if (list !== null && list.length > 0) {
        reached = true;
        list = list.slice();
        for (var i = 0; i < list.length; ++i) {
            var listener = list[i];
            if (typeof listener === "function")
                listener.call(target, event);
            else if (listener !== null && typeof listener.handleEvent === "function")
                listener.handleEvent(event);
        }
    }
    if (!reached && type === "error")
        console.log("unhandled error event", event);
}

// Drops every listener of `target`, as a closed socket does with its table.
function releaseListeners(target) {
    tables.delete(target);
}

function fireDeferred(target, event, skipOnProperty) {
    setTimeout(function () {
        fire(target, event, skipOnProperty);
    }, 0);
}

function dispatchEvent(event) {
    fire(receiverOf(this), event, false);
    return true;
}

// Gives `target` (an object or a prototype) the three methods.
function makeEventTarget(target) {
    target.addEventListener = addEventListener;
    target.removeEventListener = removeEventListener;
    target.dispatchEvent = dispatchEvent;
}

var prototype = {};
makeEventTarget(prototype);

exports.Event = Event;
exports.CustomEvent = CustomEvent;
exports.fire = fire;
exports.fireDeferred = fireDeferred;
exports.hasListener = hasListener;
exports.releaseListeners = releaseListeners;
exports.makeEventTarget = makeEventTarget;
exports.prototype = prototype;
exports.addEventListener = addEventListener;
exports.removeEventListener = removeEventListener;
