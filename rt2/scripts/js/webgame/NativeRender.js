"use strict";
// Native rendering for a game engine that mirrors its scene into the native
// display list (installed when the runtime sets the global nativeRender): the
// engine's display objects, bitmaps, filters and render buffers get native
// counterparts here, every change becomes a command in one shared buffer, and
// the engine flushes that buffer once per frame with updateNativeRender.
var native = require("../common/Native");
var writer = require("./DisplayListWriter");
var NativeDisplayObject = require("./NativeDisplayObject");

var armatureDisplayType = 14;

var active = false;
var started = false;
var moduleCallbacks = [];
var lastTick = 0;

// Native rendering on: the native display list is prepared before the first
// command reaches it.
function activate() {
    if (active)
        return;
    active = true;
    native.nativeRenderActive = true;
    native.nrInit();
    writer.allocate();
}

function engineTime(engine) {
    return engine && typeof engine.getTimer === "function" ? +engine.getTimer() : 0;
}

function onEngineTick(timeStamp) {
    var now = typeof timeStamp === "number" && timeStamp === timeStamp ? timeStamp : engineTime(global.vorel);
    native.nrUpdateCallbackList(now - lastTick);
    lastTick = now;
    return false;
}

function initNativeRender() {
    if (started)
        return;
    started = true;
    activate();
    var engine = global.vorel;
    lastTick = engineTime(engine);
    var callbacks = moduleCallbacks;
    moduleCallbacks = [];
    callbacks.forEach(function (entry) {
        entry.callback.call(entry.thisObject);
    });
    if (engine && typeof engine.startTick === "function")
        engine.startTick(onEngineTick, null);
    else
        console.error("native render: the engine has no startTick; particle systems will not advance");
}

function updateNativeRender() {
    activate();
    writer.flush();
}

// Makes the render target of `buffer`'s surface current, or the screen when
// no buffer is given.
function activateBuffer(buffer) {
    var surface = buffer && buffer.surface;
    if (surface) {
        native.nrActiveBuffer(surface.$nrRenderTextureId, surface.width, surface.height);
        return;
    }
    var root = native.rootWebGLBuffer;
    native.nrActiveBuffer(0, root ? root.width : 0, root ? root.height : 0);
}

// A callback registered once native rendering has started runs at once, so
// that a module loaded late is not left waiting for a start that is past.
function addModuleCallback(callback, thisObject) {
    if (started)
        callback.call(thisObject);
    else
        moduleCallbacks.push({ callback: callback, thisObject: thisObject });
}

// The surface of an engine render buffer: the screen's (render texture 0)
// or a native render buffer of its own.
function NativeRenderSurface(renderBuffer, width, height, root) {
    this.renderBuffer = renderBuffer;
    this.width = width || 1;
    this.height = height || 1;
    if (root) {
        this.$nrRenderTextureId = 0;
    } else {
        this.$nrRenderBuffer = new native.NativeRenderBuffer();
        this.$nrRenderTextureId = this.$nrRenderBuffer.nativeId;
    }
}
NativeRenderSurface.prototype.resize = function (width, height) {
    this.width = width;
    this.height = height;
};

function install() {
    writer.setActivation(activate);
    // The runtime's classes are constructor objects, not functions.
    if (native.NativeBitmapData && native.NativeBitmapData.prototype) {
        native.NativeBitmapData.prototype.$init = function () {
            this.$id = this.nativeId;
        };
    }
    native.forHitTest = false;
    native.addModuleCallback = addModuleCallback;
    native.initNativeRender = initNativeRender;
    native.updateNativeRender = updateNativeRender;
    native.activateBuffer = activateBuffer;
    native.nrABIVersion = 5;
    native.nrMinVorelVersion = "5.2.14";
    native.nrParticleABIVersion = 1;
    native.NativeDisplayObject = NativeDisplayObject;
    native.NativeRenderSurface = NativeRenderSurface;
    native.nrCreateArmatureDisplay = function () {
        return new NativeDisplayObject(armatureDisplayType);
    };
}

exports.install = install;
