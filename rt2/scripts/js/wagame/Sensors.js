"use strict";
// The sensor functions of wx over vorel_native.startSensor and stopSensor;
// readings arrive as the runtime's global events.
var native = require("../common/Native");
var callbacks = require("./Callbacks");
var globalEmitter = require("./Emitter").globalEmitter;

var ACCELEROMETER = 1;
var COMPASS = 2;
var DEVICE_MOTION = 3;
var GYROSCOPE = 4;

function speedOf(options) {
    var interval = options !== null && typeof options === "object" ? options.interval : undefined;
    if (interval === "game")
        return 1;
    if (interval === "ui")
        return 2;
    return 3;
}

function removeHandlers(eventName, fn, count) {
    if (count === 0)
        globalEmitter.off(eventName);
    else
        globalEmitter.off(eventName, fn);
}

// The accelerometer and the compass start once and stay started until
// stopped; their on functions start them too, and keep only the newest handler.
function startedSensor(kind, eventName, api, fixedSpeed) {
    var started = false;
    function start(speed) {
        if (started)
            return;
        started = true;
        native.startSensor(kind, speed);
    }
    return {
        on: function (fn) {
            if (typeof fn !== "function")
                throw new Error("on" + api + "Change should accepts a function instead of " + callbacks.typeName(fn));
            start(3);
            globalEmitter.off(eventName);
            globalEmitter.on(eventName, fn);
        },
        off: function (fn) {
            removeHandlers(eventName, fn, arguments.length);
        },
        start: function (options) {
            start(fixedSpeed === undefined ? speedOf(options) : fixedSpeed);
            callbacks.success(options, {}, "start" + api);
        },
        stop: function (options) {
            if (started) {
                started = false;
                native.stopSensor(kind);
            }
            callbacks.success(options, {}, "stop" + api);
        }
    };
}

// Device motion and the gyroscope start and stop at each call; their on
// functions only replace the handler.
function plainSensor(kind, eventName, startApi, stopApi) {
    return {
        on: function (fn) {
            globalEmitter.off(eventName);
            globalEmitter.on(eventName, fn);
        },
        off: function (fn) {
            removeHandlers(eventName, fn, arguments.length);
        },
        start: function (options) {
            native.startSensor(kind, speedOf(options));
            callbacks.success(options, {}, startApi);
        },
        stop: function (options) {
            native.stopSensor(kind);
            callbacks.success(options, {}, stopApi);
        }
    };
}

var accelerometer = startedSensor(ACCELEROMETER, "AccelerometerChange", "Accelerometer");
var compass = startedSensor(COMPASS, "CompassChange", "Compass", 3);
var deviceMotion = plainSensor(DEVICE_MOTION, "DeviceMotionChange", "startDeviceMotionListening",
    "stopDeviceMotionListening");
var gyroscope = plainSensor(GYROSCOPE, "GyroscopeChange", "startGyroscope", "stopGyroscope");

exports.onAccelerometerChange = accelerometer.on;
exports.offAccelerometerChange = accelerometer.off;
exports.startAccelerometer = accelerometer.start;
exports.stopAccelerometer = accelerometer.stop;
exports.onCompassChange = compass.on;
exports.offCompassChange = compass.off;
exports.startCompass = compass.start;
exports.stopCompass = compass.stop;
exports.onDeviceMotionChange = deviceMotion.on;
exports.offDeviceMotionChange = deviceMotion.off;
exports.startDeviceMotionListening = deviceMotion.start;
exports.stopDeviceMotionListening = deviceMotion.stop;
exports.onGyroscopeChange = gyroscope.on;
exports.offGyroscopeChange = gyroscope.off;
exports.startGyroscope = gyroscope.start;
exports.stopGyroscope = gyroscope.stop;
