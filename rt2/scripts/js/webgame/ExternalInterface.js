"use strict";
// The page's line to the host: window.ExternalInterface sends messages to the
// host's plug-in, and vorel_native.invokeCallback brings the answers back, to
// the game engine's receiver when the engine (the global `vorel`) is present,
// else to the window function the message names.
var native = require("../common/Native");

function install(window) {
    window.ExternalInterface = {
        call: function (name, value) {
            native.sendInfoToPlugin(JSON.stringify({ functionName: name, value: value }));
        },
        addCallback: function (name, callback) {
            if (window.vorel !== undefined && window.vorel.ExternalInterface)
                window.vorel.ExternalInterface.addCallback(name, callback);
        }
    };

    // Tells the host the game has taken over from the loading view: through
    // the engine's external interface, or straight to the host without one.
    if (native.mode === 0) {
        window.closeLoadingView = function () {
            var engine = window.vorel;
            if (engine !== undefined && engine !== null && engine.ExternalInterface
                && typeof engine.ExternalInterface.call === "function")
                engine.ExternalInterface.call("@vorelCustomGameStarted", "1");
            else
                window.ExternalInterface.call("@vorelCustomGameStarted", "1");
        };
    }

    native.invokeCallback = function (text) {
        // The canvas layer makes a `vorel` of its own for font mappings: only
        // an engine that brought its receiver takes the messages.
        if (window.vorel !== undefined && typeof native.receivedPluginInfo === "function") {
            native.receivedPluginInfo(text);
            return;
        }
        var message;
        try {
            message = JSON.parse(text);
        } catch (e) {
            console.error("invokeCallback: not a message: " + text);
            return;
        }
        var name = message !== null && typeof message === "object" ? message.functionName : undefined;
        if (typeof name === "string" && typeof window[name] === "function")
            window[name](message.value);
        else
            console.error("window." + name + " is undefined!");
    };
}

exports.install = install;
