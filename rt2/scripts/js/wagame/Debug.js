"use strict";
// Tools for the game's own diagnostics: garbage collection, a millisecond
// clock, a log manager with dated lines, and the runtime console switch.
var native = require("../common/Native");
var callbacks = require("./Callbacks");

function triggerGC() {
    native.gc();
}

var performance = {
    now: function () {
        return 1000 * native.performanceNow();
    }
};

function getPerformance() {
    return performance;
}

function argumentText(value) {
    if (typeof value === "number" || typeof value === "string")
        return String(value);
    try {
        var text = JSON.stringify(value);
        return text === undefined ? String(value) : text;
    } catch (e) {
        return String(value);
    }
}

// "2026-3-7 9:5:2 [info] a b": the date and time without zero padding.
function logLine(level, values, date) {
    var stamp = date.getFullYear() + "-" + (date.getMonth() + 1) + "-" + date.getDate() + " " + date.getHours() + ":"
        + date.getMinutes() + ":" + date.getSeconds();
    var parts = [stamp, "[" + level + "]"];
    for (var i = 0; i < values.length; ++i)
        parts.push(argumentText(values[i]));
    return parts.join(" ");
}

function levelWriter(level) {
    return function () {
        if (arguments.length === 0)
            return;
        console[level](logLine(level, arguments, new Date()));
    };
}

var logManager = {
    info: levelWriter("info"),
    debug: levelWriter("debug"),
    log: levelWriter("log"),
    warn: levelWriter("warn")
};

function getLogManager() {
    return logManager;
}

function setEnableDebug(options) {
    var enable = options !== null && typeof options === "object" ? options.enableDebug : undefined;
    native.enableConsole(!!enable);
    callbacks.deferredSuccess(options, {}, "setEnableDebug");
}

exports.triggerGC = triggerGC;
exports.getPerformance = getPerformance;
exports.getLogManager = getLogManager;
exports.setEnableDebug = setEnableDebug;
exports.logLine = logLine;
