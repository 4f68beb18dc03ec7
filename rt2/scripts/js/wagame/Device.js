"use strict";
// The device functions of wx: battery, clipboard, network type and changes,
// screen, vibration and memory warnings, over the runtime's device functions.
var native = require("../common/Native");
var callbacks = require("./Callbacks");
var globalEmitter = require("./Emitter").globalEmitter;
var hosted = require("./HostApis").oneShotCalls;

function optionsObject(options) {
    return options !== null && typeof options === "object" ? options : {};
}

function parseObject(text) {
    try {
        var value = JSON.parse(text);
        return value !== null && typeof value === "object" ? value : null;
    } catch (e) {
        return null;
    }
}

// The runtime answers through onSuccess before it returns, whatever the flag.
function readBattery(async, answer) {
    native.getBatteryInfo({
        onSuccess: function (text) {
            var info = parseObject(text);
            answer(info === null ? null : { isCharging: info.isCharging, level: info.level });
        },
        onError: function () {
            answer(null);
        }
    }, async);
}

function getBatteryInfo(options) {
    readBattery(true, function (info) {
        if (info === null)
            callbacks.fail(options, {}, "getBatteryInfo");
        else
            callbacks.success(options, info, "getBatteryInfo");
    });
}

function getBatteryInfoSync() {
    var result = null;
    readBattery(false, function (info) {
        if (info !== null)
            result = { isCharging: info.isCharging, level: info.level, errMsg: "getBatteryInfoSync:ok" };
    });
    return result;
}

function setClipboardData(options) {
    var data = optionsObject(options).data;
    if (native.setClipboardData(data === undefined || data === null ? "" : String(data))) {
        hosted.showToast({ title: "内容已复制" });
        callbacks.success(options, {}, "setClipboardData");
    } else {
        callbacks.fail(options, {}, "setClipboardData");
    }
}

function getClipboardData(options) {
    callbacks.success(options, { data: native.getClipboardData(), errMsg: "getClipboardData:ok" });
}

var networkListenerRegistered = false;

function onNetworkStatusChange(fn) {
    if (!networkListenerRegistered) {
        networkListenerRegistered = true;
        native.onNetworkStatusChange({
            onChange: function (networkType, isConnected) {
                globalEmitter.emit("networkChange", { isConnected: isConnected, networkType: networkType });
            }
        });
    }
    globalEmitter.on("networkChange", fn);
}

function offNetworkStatusChange(fn) {
    if (arguments.length === 0)
        globalEmitter.off("networkChange");
    else
        globalEmitter.off("networkChange", fn);
}

function getNetworkType(options) {
    callbacks.success(options, { networkType: String(native.getNetworkType()), errMsg: "getNetworkType:ok" });
}

function setKeepScreenOn(options) {
    native.setKeepScreenOn(!!optionsObject(options).keepScreenOn);
    callbacks.success(options, {}, "setKeepScreenOn");
}

function setScreenBrightness(options) {
    var value = optionsObject(options).value;
    native.setScreenBrightness(value === undefined ? 0 : value);
    callbacks.success(options, {}, "setScreenBrightness");
}

function getScreenBrightness(options) {
    callbacks.success(options, { value: native.getScreenBrightness(), errMsg: "getScreenBrightness:ok" });
}

function vibrateShort(options) {
    native.vibrate(15);
    callbacks.success(options, {}, "vibrateShort");
}

function vibrateLong(options) {
    native.vibrate(400);
    callbacks.success(options, {}, "vibrateLong");
}

function nothing() {}

exports.getBatteryInfo = getBatteryInfo;
exports.getBatteryInfoSync = getBatteryInfoSync;
exports.setClipboardData = setClipboardData;
exports.getClipboardData = getClipboardData;
exports.onNetworkStatusChange = onNetworkStatusChange;
exports.offNetworkStatusChange = offNetworkStatusChange;
exports.getNetworkType = getNetworkType;
exports.setKeepScreenOn = setKeepScreenOn;
exports.setScreenBrightness = setScreenBrightness;
exports.getScreenBrightness = getScreenBrightness;
exports.vibrateShort = vibrateShort;
exports.vibrateLong = vibrateLong;
exports.onMemoryWarning = nothing;
exports.offMemoryWarning = nothing;
