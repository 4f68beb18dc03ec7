"use strict";
// The keyboard bar of wx over vorel_native.textInput (mode 3). showKeyboard
// calls made before the bar reports its height wait in one batch: the first
// shows the bar, and all of them are answered when the height arrives. A hide
// moves a waiting batch to a queue, oldest answered first.
var native = require("../common/Native");
var callbacks = require("./Callbacks");
var globalEmitter = require("./Emitter").globalEmitter;

var keyboardBar = 3;
var height = 0;
var waiting = null;
var queued = [];

function textInput() {
    return native.textInput;
}

function showKeyboard(options) {
    if (height > 0 && waiting === null && queued.length === 0) {
        callbacks.deferredSuccess(options, { height: height }, "showKeyboard");
        return;
    }
    if (waiting !== null) {
        waiting.push(options);
        return;
    }
    waiting = [options];
    var shown = options !== null && typeof options === "object" ? options : {};
    textInput().show(keyboardBar, -1, JSON.stringify(shown));
}

function hideKeyboard(options) {
    if (waiting !== null) {
        queued.push(waiting);
        waiting = null;
    }
    textInput().hide();
    height = 0;
    callbacks.success(options, "hideKeyboard");
}

function updateKeyboard(options) {
    var value = options !== null && typeof options === "object" ? options.value : undefined;
    textInput().setText(value === undefined ? "" : String(value), 0);
    callbacks.success(options, "updateKeyboard");
}

function heightArrived(value) {
    height = Number(value) || 0;
    var batch;
    if (queued.length > 0) {
        batch = queued.shift();
    } else {
        batch = waiting;
        waiting = null;
    }
    if (batch === null)
        return;
    batch.forEach(function (options) {
        if (height > 0)
            callbacks.success(options, { height: height }, "showKeyboard");
        else
            callbacks.fail(options, { height: height }, "showKeyboard");
    });
}

function wxnotify(code, value) {
    switch (code) {
    case 1:
        heightArrived(value);
        break;
    case 2:
        globalEmitter.emit("keyboardInput", { value: value });
        break;
    case 3:
        globalEmitter.emit("keyboardConfirm", { value: value, inputId: 0 });
        break;
    case 4:
        height = 0;
        globalEmitter.emit("keyboardComplete", { value: value });
        break;
    }
}

function install() {
    var input = textInput();
    if (!input)
        return;
    var previous = input.wxnotify;
    input.wxnotify = function (code, value) {
        if (typeof previous === "function")
            previous.apply(input, arguments);
        wxnotify(code, value);
    };
}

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

var confirm = handlerPair("keyboardConfirm");
var input = handlerPair("keyboardInput");
var complete = handlerPair("keyboardComplete");

exports.showKeyboard = showKeyboard;
exports.hideKeyboard = hideKeyboard;
exports.updateKeyboard = updateKeyboard;
exports.onKeyboardConfirm = confirm.on;
exports.offKeyboardConfirm = confirm.off;
exports.onKeyboardInput = input.on;
exports.offKeyboardInput = input.off;
exports.onKeyboardComplete = complete.on;
exports.offKeyboardComplete = complete.off;
exports.install = install;
