"use strict";
// The start of the mini-game: vorel_native.launch is wrapped to hide the
// runtime object (mode 1), lock wx, set sharedCanvas and require "game.js".
var native = require("../common/Native");
var moduleLoader = require("./ModuleLoader");
var hostApis = require("./HostApis");

// Every function member of `wx` becomes a getter; assigning logs and keeps it.
function lock(wx) {
    Object.keys(wx).forEach(function (name) {
        var fn = wx[name];
        if (typeof fn !== "function")
            return;
        Object.defineProperty(wx, name, {
            get: function () {
                return fn;
            },
            set: function () {
                console.warn("try to set readonly " + name);
            },
            enumerable: true,
            configurable: false
        });
    });
}

function install(wx) {
    var previous = native.launch;
    native.launch = function () {
        if (typeof previous === "function")
            previous.apply(native, arguments);
        if (native.mode === 1)
            Reflect.deleteProperty(global, "vorel_native");
        delete wx.customPromise;
        delete wx.onCustomEvent;
        delete wx.offCustomEvent;
        lock(wx);
        global.sharedCanvas = hostApis.getOpenDataContext().canvas;
        try {
            if (native.mode === 1)
                moduleLoader.requireFrom("launcher", "game.js");
        } finally {
            // A game that failed to start still hears that it is shown; its
            // error reaches the runtime's report on the way out.
            native.onResume();
        }
    };
}

// Games may not compile code from text: eval is gone, and Function only keeps
// the one idiom that asks for a global object.
function removeCodeFromText() {
    var original = Function;
    var replacement = function () {
        if (arguments.length > 0 && arguments[arguments.length - 1] === "return this") {
            return function () {
                return {};
            };
        }
        return undefined;
    };
    replacement.prototype = original.prototype;
    original.prototype.constructor = replacement;
    global.Function = replacement;
    global.eval = null;
}

exports.install = install;
exports.removeCodeFromText = removeCodeFromText;
