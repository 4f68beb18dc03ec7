"use strict";
// Lifecycle, error, resize and touch events: the runtime's entry points on
// vorel_native are wrapped (the previous function runs first) to emit the
// mini-game's global events, and wx gets the on/off pairs for them.
var native = require("../common/Native");
var globalEmitter = require("./Emitter").globalEmitter;
var systemInfo = require("./SystemInfo");

var startTime = Date.now();
var touchEvents = ["touchStart", "touchEnd", "touchMove", "touchCancel"];
var activeTouches = 0;
var touchRecord = {};

function handlerPair(eventName) {
    return {
        on: function (fn) {
            globalEmitter.on(eventName, fn);
        },
        off: function (fn) {
            if (arguments.length === 0)
                globalEmitter.off(eventName);
            else
                globalEmitter.off(eventName, fn);
        }
    };
}

function copyTouch(touch) {
    return {
        identifier: touch.identifier,
        clientX: touch.clientX,
        clientY: touch.clientY,
        pageX: touch.pageX,
        pageY: touch.pageY
    };
}

function emitTouch(kind, ids, xs, ys) {
    var changed = [];
    var count = ids ? ids.length : 0;
    for (var i = 0; i < count; ++i) {
        var touch = { identifier: ids[i], clientX: xs[i], clientY: ys[i], pageX: xs[i], pageY: ys[i] };
        changed.push(touch);
        if (kind === 0) {
            ++activeTouches;
            touchRecord[touch.identifier] = touch;
        } else if (kind === 2) {
            touchRecord[touch.identifier] = touch;
        } else {
            --activeTouches;
            delete touchRecord[touch.identifier];
        }
    }
    if (activeTouches <= 0) {
        activeTouches = 0;
        touchRecord = {};
    }
    var touches = [];
    for (var id in touchRecord)
        touches.push(copyTouch(touchRecord[id]));
    var type = touchEvents[kind];
    globalEmitter.emit(type, {
        type: type,
        touches: touches,
        changedTouches: changed,
        timeStamp: Date.now() - startTime
    });
}

function wrap(name, after) {
    var previous = native[name];
    native[name] = function () {
        var result;
        if (typeof previous === "function")
            result = previous.apply(native, arguments);
        return after(result, arguments);
    };
}

function errorText(error) {
    if (error !== null && typeof error === "object" && error.message !== undefined)
        return String(error.message);
    return String(error);
}

function install() {
    wrap("onResume", function () {
        globalEmitter.emit("show", systemInfo.getLaunchOptionsSync());
    });
    wrap("onPause", function () {
        globalEmitter.emit("hide");
    });
    var previousError = native.onError;
    native.onError = function (error) {
        if (typeof previousError === "function") {
            try {
                previousError.apply(native, arguments);
            } catch (e) {
                console.error("onError: " + errorText(e));
            }
        }
        var stack = error !== null && typeof error === "object" && typeof error.stack === "string" ? error.stack : "";
        globalEmitter.emit("error", { message: errorText(error), stack: stack });
    };
    wrap("onUncaughtReject", function (result, args) {
        globalEmitter.emit("unhandledRejection", { promise: args[0], reason: args[1] });
    });
    wrap("onResize", function (result, args) {
        globalEmitter.emit("windowResize", { windowWidth: args[0], windowHeight: args[1] });
    });
    wrap("onTouch", function (reached, args) {
        var kind = args[0];
        // The window shim's canvases take precedence (mode 2); clicks are not touches.
        if ((typeof reached === "number" && reached !== 0) || kind === 4)
            return reached;
        if (kind >= 0 && kind <= 3)
            emitTouch(kind, args[1], args[2], args[3]);
        return reached === undefined ? 0 : reached;
    });
}

function eventHandlers() {
    var events = [
        ["Show", "show"],
        ["Hide", "hide"],
        ["AudioInterruptionBegin", "AudioInterruptionBegin"],
        ["AudioInterruptionEnd", "AudioInterruptionEnd"],
        ["Error", "error"],
        ["UnhandledRejection", "unhandledRejection"],
        ["TouchStart", "touchStart"],
        ["TouchMove", "touchMove"],
        ["TouchEnd", "touchEnd"],
        ["TouchCancel", "touchCancel"],
        ["WindowResize", "windowResize"]
    ];
    var pairs = {};
    for (var i = 0; i < events.length; ++i) {
        var pair = handlerPair(events[i][1]);
        pairs["on" + events[i][0]] = pair.on;
        pairs["off" + events[i][0]] = pair.off;
    }
    return pairs;
}

exports.install = install;
exports.handlers = eventHandlers();
