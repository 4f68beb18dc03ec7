"use strict";
// The console bridge: vorel_native.encodeArgs for the runtime's own console,
// and, when the runtime has no console of its own and no inspector is
// attached, console methods that write to the runtime's log and then to the
// engine's console.
var native = require("./Native");
var encodeArgs = require("./ArgumentEncoder").encodeArgs;

var levels = { debug: 0, info: 1, log: 1, warn: 2, error: 3 };

function lineText(values) {
    var texts = [];
    for (var i = 0; i < values.length; ++i)
        texts.push(String(values[i]));
    return texts.join(" ");
}

function loggingMethod(engineConsole, level, engineMethod) {
    return function () {
        native.log(level, lineText(arguments));
        if (typeof engineMethod === "function")
            engineMethod.apply(engineConsole, arguments);
    };
}

function assertMethod(engineConsole, engineAssert) {
    return function (condition) {
        if (!condition) {
            var text = "Assertion failed:";
            for (var i = 1; i < arguments.length; ++i)
                text += " " + String(arguments[i]);
            native.log(3, text);
        }
        if (typeof engineAssert === "function")
            engineAssert.apply(engineConsole, arguments);
    };
}

function install(target) {
    native.encodeArgs = encodeArgs;
    if (native.nativeConsole || native.jsinspector)
        return;
    var console = target.console;
    if (console === null || typeof console !== "object")
        console = target.console = {};
    for (var name in levels)
        console[name] = loggingMethod(console, levels[name], console[name]);
    console.assert = assertMethod(console, console.assert);
}

exports.install = install;
