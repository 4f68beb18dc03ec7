"use strict";
// The installer of the services every game needs from its global object:
// timers, animation frames, Promise, the console and the canvas, 2D and WebGL
// script layer. It also gives the runtime
// its per-tick entry points, vorel_native.onTick and tickPendingReject.
var native = require("./Native");
var timers = require("./Timers");
var animationFrames = require("./AnimationFrames");
var promise = require("./Promise");
var console = require("./Console");
var canvas = require("./Canvas");

function install(target) {
    target.requestAnimationFrame = animationFrames.requestAnimationFrame;
    target.cancelAnimationFrame = animationFrames.cancelAnimationFrame;
    target.setTimeout = timers.setTimeout;
    target.setInterval = timers.setInterval;
    target.clearTimeout = timers.clearTimeout;
    target.clearInterval = timers.clearTimeout;
    if (native.jsengine === "jsc")
        target.Promise = promise.Promise;
    native.onTick = animationFrames.onTick;
    native.tickPendingReject = promise.tickPendingReject;
    console.install(target);
    canvas.install(target);
}

exports.install = install;
