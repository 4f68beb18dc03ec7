"use strict";
// setTimeout and friends over the runtime's timer list. The runtime runs due
// timers once per frame, after onTick, so every timer callback runs inside a tick.
var native = require("./Native");

function timerCallback(handler, extraArguments) {
    // A text handler runs through the global eval at the time the timer fires;
    // once the mini-game shim has set eval to null that call fails, as it should.
    if (handler instanceof String || (typeof handler === "string" && global.eval !== undefined)) {
        var text = String(handler);
        return function () {
            (0, global.eval)(text);
        };
    }
    if (extraArguments.length > 0) {
        return function () {
            handler.apply(null, extraArguments);
        };
    }
    return handler;
}

function setTimeout(handler, delay) {
    return native.addTimer(timerCallback(handler, Array.prototype.slice.call(arguments, 2)), delay, false);
}

function setInterval(handler, delay) {
    return native.addTimer(timerCallback(handler, Array.prototype.slice.call(arguments, 2)), delay, true);
}

function clearTimeout(id) {
    native.removeTimer(id);
}

exports.setTimeout = setTimeout;
exports.setInterval = setInterval;
exports.clearTimeout = clearTimeout;
