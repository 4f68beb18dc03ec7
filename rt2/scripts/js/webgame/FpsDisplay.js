"use strict";
// The game engine's FPS display drawn by the runtime's FPS board instead:
// installed once, at the first canvas set-up, when the engine has one.
var native = require("../common/Native");

var decided = false;

function nothing() {}

function replaceEngineDisplay(engine) {
    var DisplayObject = engine.DisplayObject;
    function FPSDisplay() {
        if (typeof DisplayObject === "function")
            DisplayObject.call(this);
        this.fpsValue = 0;
    }
    FPSDisplay.prototype = Object.create(typeof DisplayObject === "function" ? DisplayObject.prototype : Object.prototype);
    FPSDisplay.prototype.constructor = FPSDisplay;
    var proto = FPSDisplay.prototype;
    proto.updateInfo = function (text) {
        native.sendFpsLog(String(text), 0);
    };
    proto.updateWarn = function (text) {
        native.sendFpsLog(String(text), 1);
    };
    proto.updateError = function (text) {
        native.sendFpsLog(String(text), 2);
    };
    ["addFps", "addLog", "update", "$doAddChild", "$setParent", "$setFlags", "$propagateFlagsDown", "$onAddToStage",
        "$onRemoveFromStage", "$getRenderNode", "dispatchEventWith"].forEach(function (name) {
        proto[name] = nothing;
    });
    proto.$getFilters = function () {
        return null;
    };
    proto.$hitTest = function () {
        return null;
    };
    proto.$hasFlags = function () {
        return false;
    };
    engine.FPSDisplay = FPSDisplay;
}

function installOnce(window) {
    if (decided)
        return;
    decided = true;
    var engine = window.vorel;
    if (engine !== undefined && engine !== null && engine.FPSDisplay !== undefined)
        replaceEngineDisplay(engine);
}

exports.installOnce = installOnce;
